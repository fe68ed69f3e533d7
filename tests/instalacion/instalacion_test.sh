#!/usr/bin/env bash
# The install as a user gets it: `cmake --install` into a fresh prefix, then
# the installed programs run from an unrelated folder, with the prefix's
# bin/ first on the PATH. Checks the layout, --version, that the installed trelkin
# and osmavu-info work on the installed sample, that the installed viewer
# (offscreen, driven by the conductor library) finds its plug-in, icons and
# palettes and writes the same results as trelkin, that results go to the
# user's data folder when ./data cannot be made, the desktop entry, the file
# types and the association that opens a .dcm with the viewer.
#   instalacion_test.sh CMAKE BUILD VERSION CONDUCTOR
set -euo pipefail
cmake=$1 build=$2 version=$3 conductor=$4

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falla() { echo "FAIL: $*" >&2; exit 1; }

P=$tmp/prefijo
"$cmake" --install "$build" --prefix "$P" >/dev/null
for f in bin/osmavu bin/osmavu-info bin/trelkin bin/osmavu-convert lib/osmavu/trelkinFull.so \
         share/osmavu/images/orv.svg share/osmavu/images/open.png share/osmavu/fichero/fichero_datos \
         share/osmavu/sample/phantom.hdr share/osmavu/sample/phantom.img \
         share/applications/osmavu.desktop share/icons/hicolor/scalable/apps/osmavu.svg \
         share/mime/packages/osmavu.xml \
         share/man/man1/osmavu.1.gz share/man/man1/osmavu-info.1.gz share/man/man1/trelkin.1.gz \
         share/man/man1/osmavu-convert.1.gz; do
  [ -s "$P/$f" ] || falla "$f is not installed"
done
[ -e "$P/share/osmavu/data" ] && falla "the install holds a data folder; results are the user's"

# Nothing of the build within reach: no build path in what runs, the user's
# folders of their own, a working directory that holds nothing.
for f in "$P"/bin/* "$P"/lib/osmavu/*; do
  ! strings "$f" | grep -qF "$build/run" || falla "$f names the build folder"
done
export PATH="$P/bin:$PATH" HOME=$tmp/casa XDG_DATA_HOME=$tmp/casa/.local/share
export XDG_CONFIG_HOME=$tmp/casa/.config XDG_DATA_DIRS="$P/share:/usr/share"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
mkdir -p "$HOME"
muestra=$P/share/osmavu/sample/phantom.hdr
resultados=(dataLen.dat dataAng.dat histoLen.dat histoAng.dat)
iguales() {  # iguales DIR1 DIR2: the four result files, byte for byte
  for r in "${resultados[@]}"; do
    [ -s "$1/$r" ] || falla "$1/$r was not written"
    cmp -s "$1/$r" "$2/$r" || falla "$1/$r differs from $2/$r"
  done
}

for p in osmavu osmavu-info trelkin osmavu-convert; do
  v=$(env -u QT_QPA_PLATFORM DISPLAY= "$p" --version)
  [ "$v" = "$p $version" ] || falla "$p --version says '$v', not '$p $version'"
done
man -l "$P/share/man/man1/trelkin.1.gz" 2>/dev/null | grep -q -- '--data-dir' || falla "trelkin(1) does not read"

mkdir "$tmp/lejos" && cd "$tmp/lejos"
osmavu-info "$muestra" >info.txt || falla "osmavu-info on the installed sample"
grep -q 'Analyze' info.txt || falla "osmavu-info does not see an Analyze volume: $(cat info.txt)"
trelkin "$muestra" >/dev/null 2>trelkin.err || falla "trelkin: $(cat trelkin.err)"
! grep -q "^trelkin:" trelkin.err || falla "trelkin said: $(cat trelkin.err)"

# The viewer: offscreen, "Run" pressed, quits once its window is up.
visor() {
  LD_PRELOAD=$conductor "$@" >/dev/null 2>visor.err || falla "the viewer ended with $?: $(cat visor.err)"
  grep -q 'conductor: window shown' visor.err || falla "the viewer showed no window: $(cat visor.err)"
  ! grep -q 'palette' visor.err || falla "the viewer lacks its palettes: $(cat visor.err)"
}
mkdir "$tmp/visor" && cd "$tmp/visor"
visor osmavu "$muestra"
! grep -q 'conductor: message' visor.err || falla "the viewer said: $(cat visor.err)"
iguales "$tmp/visor/data" "$tmp/lejos/data"

# Where ./data cannot be made (a menu starts programs in "/"; here a file
# stands in its place, which stops root too), the results go to the user's
# data folder and the user is told.
usuario=$XDG_DATA_HOME/osmavu/data
mkdir "$tmp/sin-datos" && cd "$tmp/sin-datos" && : >data
trelkin "$muestra" >/dev/null 2>trelkin.err || falla "trelkin without ./data: $(cat trelkin.err)"
grep -qF "so the result files go to $usuario" trelkin.err || falla "trelkin did not say where: $(cat trelkin.err)"
iguales "$usuario" "$tmp/lejos/data"
rm -r "$usuario"
visor osmavu "$muestra"
grep -qF "conductor: message: $tmp/sin-datos/data cannot be created, so the result files were written to $usuario" \
  visor.err || falla "the viewer did not say where: $(cat visor.err)"
iguales "$usuario" "$tmp/lejos/data"
[ -f data ] || falla "./data was touched"

# The menu entry and the file types, as the system's tools read them.
salida=$(desktop-file-validate "$P/share/applications/osmavu.desktop") || falla "desktop entry: $salida"
[ -z "$salida" ] || falla "desktop entry: $salida"
update-mime-database "$P/share/mime" || falla "the MIME package does not load"
update-desktop-database "$P/share/applications"
mkdir "$tmp/tipos" && cd "$tmp/tipos"
cp "$muestra" escaner.hdr
printf 'x' | gzip >cabeza.nii.gz
: >placa.his
: >corte.dat
# A CT slice as a scanner exports it, written by Debian's own python with
# python3-pydicom; the same file without its extension is told by content.
/usr/bin/python3 - ct.dcm <<'PY' || falla "pydicom could not write ct.dcm"
import sys
import numpy as np
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import CTImageStorage, ExplicitVRLittleEndian, generate_uid
meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = CTImageStorage
meta.MediaStorageSOPInstanceUID = generate_uid()
meta.TransferSyntaxUID = ExplicitVRLittleEndian
ds = Dataset()
ds.file_meta, ds.preamble = meta, b"\0" * 128
ds.is_little_endian, ds.is_implicit_VR = True, False
ds.SOPClassUID, ds.SOPInstanceUID = CTImageStorage, meta.MediaStorageSOPInstanceUID
ds.Modality, ds.Rows, ds.Columns = "CT", 64, 64
ds.BitsAllocated = ds.BitsStored = 16
ds.HighBit, ds.PixelRepresentation, ds.SamplesPerPixel = 15, 0, 1
ds.PhotometricInterpretation = "MONOCHROME2"
ds.PixelSpacing, ds.SliceThickness = ["0.5", "0.5"], "1"
valores = np.full((64, 64), 100, np.uint16)
valores[20:24, 8:56] = 3000  # a bar for the detector to find
ds.PixelData = valores.astype("<u2").tobytes()
ds.save_as(sys.argv[1], write_like_original=False)
PY
cp ct.dcm sin-extension
for caso in escaner.hdr:image/x-analyze cabeza.nii.gz:image/x-nifti-gz placa.his:image/x-his \
            corte.dat:application/x-xdas-raw ct.dcm:application/dicom sin-extension:application/dicom; do
  tipo=$(xdg-mime query filetype "${caso%%:*}")
  [ "$tipo" = "${caso#*:}" ] || falla "${caso%%:*} is $tipo, not ${caso#*:}"
done
for tipo in application/dicom image/x-analyze image/x-nifti image/x-nifti-gz image/x-his application/x-xdas-raw; do
  [ "$(xdg-mime query default "$tipo")" = osmavu.desktop ] || falla "$tipo does not open with osmavu"
done

# A double click: xdg-open finds the type, the entry and the program.
mkdir "$tmp/doble-clic" && cd "$tmp/doble-clic"
DISPLAY=${DISPLAY:-:0} visor xdg-open "$tmp/tipos/ct.dcm"
for r in "${resultados[@]}"; do [ -s "data/$r" ] || falla "opening ct.dcm wrote no data/$r"; done
echo "installed into $P: layout, versions, tools, viewer, result folder, desktop entry, types: all good"

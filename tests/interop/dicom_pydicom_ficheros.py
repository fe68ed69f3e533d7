"""The DICOM test files Debian's python3-pydicom ships, read by osmavu-info.

Each kind users bring is here: dual-personality files whose preamble is a TIFF
header, implicit and big-endian encodings, deflated, JPEG (lossy, extended,
lossless), JPEG-LS, RLE, JPEG 2000 and multi-frame files. Every file must open
as DICOM with one slice a frame and Columns x Rows slices; a compressed file
must give exactly the display samples of DCMTK's own decompressed copy; and the
samples read must follow pydicom's array of that copy.
"""
import json
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

try:
    import numpy as np
    import pydicom
except ImportError as e:  # the tools are test dependencies only
    print(f"skipped: {e}")
    sys.exit(77)

INFO = sys.argv[1]
DATOS = Path(pydicom.__file__).parent / "data" / "test_files"
if not DATOS.is_dir():
    print(f"skipped: no pydicom test files in {DATOS}")
    sys.exit(77)

# file: the DCMTK tool that writes its uncompressed copy ("" when it is one,
# "=NAME" for a JPEG 2000 file whose uncompressed original pydicom ships too)
FICHEROS = {
    "CT_small.dcm": "",
    "MR_small.dcm": "",
    "MR_small_implicit.dcm": "",
    "MR_small_bigendian.dcm": "",
    "MR_small_expb.dcm": "",
    "image_dfl.dcm": "",
    "liver_1frame.dcm": "",
    "rtdose.dcm": "",
    "JPEG-lossy.dcm": "dcmdjpeg",
    "JPGExtended.dcm": "dcmdjpeg",
    "SC_rgb_jpeg_dcmtk.dcm": "dcmdjpeg",
    "SC_rgb_dcmtk_+eb+cr.dcm": "dcmdjpeg",
    "MR_small_jpeg_ls_lossless.dcm": "dcmdjpls",
    "MR_small_RLE.dcm": "dcmdrle",
    "rtdose_rle.dcm": "dcmdrle",
    "SC_rgb_rle_2frame.dcm": "dcmdrle",
    "MR_small_jp2klossless.dcm": "=MR_small.dcm",
    "JPEG2000.dcm": None,  # lossy: opened and sized only
    "693_J2KI.dcm": None,
}

fallos = []


def comprueba(cond, texto):
    if not cond:
        fallos.append(texto)


def abre(ruta, tmp, nombre):
    """osmavu-info's JSON and its raw samples (read and display) of one file."""
    leido, mostrado = Path(tmp) / f"{nombre}.read", Path(tmp) / f"{nombre}.display"
    salida = subprocess.run([INFO, "--json", "--raw-read", str(leido), "--raw-display", str(mostrado), str(ruta)],
                            capture_output=True, text=True)
    if salida.returncode != 0:
        return None, None, None
    return json.loads(salida.stdout), leido.read_bytes(), mostrado.read_bytes()


def cortes(bytes_, tipo, d):
    """The samples as (slices, Rows, Columns), from the storage order x * height + y."""
    a = np.frombuffer(bytes_, dtype=tipo).reshape(d["slices"], d["width"], d["height"])
    return a.transpose(0, 2, 1)


herramientas = [h for h in ("dcmdjpeg", "dcmdjpls", "dcmdrle") if shutil.which(h)]
if len(herramientas) < 3:
    print("skipped: DCMTK's command-line tools are not installed (scripts/deps installs them)")
    sys.exit(77)

with tempfile.TemporaryDirectory() as tmp:
    for nombre, equivalente in FICHEROS.items():
        ruta = DATOS / nombre
        if not ruta.exists():
            continue
        ds = pydicom.dcmread(str(ruta))
        j, leido, mostrado = abre(ruta, tmp, nombre)
        comprueba(j is not None, f"{nombre}: does not open")
        if j is None:
            continue
        d = j["display"]
        cuadros = int(getattr(ds, "NumberOfFrames", 1) or 1)
        comprueba(j["key"] == "Dicom", f"{nombre}: key {j['key']}")
        color = ds.get("SamplesPerPixel", 1) != 1
        # A colour image takes the first-component fallback, shown transposed.
        ancho, alto = (ds.Rows, ds.Columns) if color else (ds.Columns, ds.Rows)
        comprueba((d["width"], d["height"], d["slices"]) == (ancho, alto, cuadros),
                  f"{nombre}: extents {d['width']}x{d['height']}x{d['slices']}, "
                  f"expected {ancho}x{alto}x{cuadros}")
        if equivalente is None:
            continue

        # The uncompressed copy: DCMTK's own decompression, the file itself,
        # or the original pydicom ships beside it.
        if equivalente.startswith("="):
            copia = DATOS / equivalente[1:]
        elif equivalente:
            copia = Path(tmp) / f"{nombre}.dcmd"
            r = subprocess.run([equivalente, str(ruta), str(copia)], capture_output=True, text=True)
            comprueba(r.returncode == 0, f"{nombre}: {equivalente} failed: {r.stderr}")
            if r.returncode != 0:
                continue
        else:
            copia = ruta
        if copia != ruta:
            jc, leidoC, mostradoC = abre(copia, tmp, nombre + ".copia")
            comprueba(jc is not None and mostrado == mostradoC and leido == leidoC,
                      f"{nombre}: samples differ from its uncompressed copy {copia.name}")

        # pydicom's array of the uncompressed copy: the samples read follow it
        # (the toolkit's rendering maps the stored range onto 16 bits, a
        # non-decreasing map), and signed 16-bit samples are the stored value
        # plus the rescale intercept exactly.
        if color:
            continue
        dc = pydicom.dcmread(str(copia))
        arr = dc.pixel_array.reshape(cuadros, dc.Rows, dc.Columns).astype(np.int64)
        tipo = "<i2" if d["sliceType"] == "CorteShort" else "<u2"
        nuestro = cortes(leido, tipo, d).astype(np.int64)
        if dc.PixelRepresentation == 1 and dc.BitsStored == 16:
            b = int(float(getattr(dc, "RescaleIntercept", 0)))
            esperado = ((arr + b + 32768) % 65536) - 32768
            comprueba(np.array_equal(nuestro, esperado), f"{nombre}: samples are not stored value + intercept")
        orden = np.argsort(arr.ravel(), kind="stable")
        seguidos = nuestro.ravel()[orden]
        # Values of one stored sample must be one read sample, and larger
        # stored samples never read smaller (modulo the 16-bit wrap of the
        # intercept, which a test file here does not reach).
        comprueba(np.all(np.diff(seguidos) >= 0), f"{nombre}: samples do not follow pydicom's array")

for f in fallos:
    print("FAIL:", f)
sys.exit(1 if fallos else 0)

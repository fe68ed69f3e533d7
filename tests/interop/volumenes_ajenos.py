"""Volumes and stacks written by the field's own tools, read by osmavu-info.

nibabel writes NIfTI-1 and NIfTI-2 (.nii, .nii.gz, either byte order, 4-D) and
big-endian Analyze pairs; tifffile writes multi-page TIFF in either byte order,
tiled and compressed, float, and ImageJ hyperstacks. The display samples
osmavu-info gives must be the arrays the reference library reads, in the
project's storage order (x * height + y, slice after slice) and through the
display conversion of their type. osmavu-convert's NIfTI files must read back
in nibabel with the samples and pixel sizes of its Analyze pair.
"""
import json
import subprocess
import sys
import tempfile
from pathlib import Path

try:
    import nibabel as nib
    import numpy as np
    import tifffile
except ImportError as e:  # the tools are test dependencies only
    print(f"skipped: {e}")
    sys.exit(77)

INFO, CONVERT = sys.argv[1], sys.argv[2]
ZOOMS = (0.7, 0.8, 1.25)
fallos = []


def comprueba(cond, texto):
    if not cond:
        fallos.append(texto)


def info(ruta, carpeta):
    crudo = carpeta / "display.raw"
    salida = subprocess.run([INFO, "--json", "--raw-display", str(crudo), str(ruta)],
                            capture_output=True, text=True)
    if salida.returncode != 0:
        return None, None, salida.stderr
    return json.loads(salida.stdout), np.fromfile(crudo, dtype="<u2"), salida.stderr


def en_orden(volumen):
    """A (height, width, slices) array in storage order: x * height + y, slice after slice."""
    return np.concatenate([volumen[:, :, k].ravel(order="F") for k in range(volumen.shape[2])])


def regla_flotante(volumen):
    """The float rule: over the whole volume to 0..32767, single precision."""
    v = volumen.astype(np.float32)
    mx = np.float32(max(-999999.0, float(v.max())))
    mn = np.float32(min(999999.0, float(v.min())))
    if mx == mn:
        return np.zeros(v.shape, np.uint16)
    escala = np.float32(32767.0 / (np.float64(mx) - np.float64(mn)))
    return ((v - mn) * escala).astype(np.int32).astype(np.uint16)


def esperado(volumen):
    if volumen.dtype.kind == "f" or volumen.dtype.itemsize == 4:
        return regla_flotante(volumen)
    return volumen.astype(volumen.dtype.newbyteorder("=")).astype(np.int64).astype(np.uint16)


def compara(nombre, j, crudo, muestras, clave, cortes):
    if j is None:
        fallos.append(f"{nombre}: not opened: {crudo}")
        return
    comprueba(j["key"] == clave, f"{nombre}: key {j['key']}")
    d = j["display"]
    comprueba(d["slices"] == cortes, f"{nombre}: {d['slices']} slices, not {cortes}")
    comprueba(np.array_equal(crudo, en_orden(muestras)), f"{nombre}: samples differ")


with tempfile.TemporaryDirectory() as tmp:
    carpeta = Path(tmp)
    forma = (7, 5, 4)  # rows (nibabel's first axis), columns, slices; not square
    rng = np.random.default_rng(23)
    base = rng.integers(-30000, 30000, size=forma)

    # nibabel → osmavu-info: (name, image class, dtype, file, key)
    casos = [
        ("n1_s16", nib.Nifti1Image, "<i2", "v.nii", "Analyze"),
        ("n1_s16_be", nib.Nifti1Image, ">i2", "v.nii", "Analyze"),
        ("n1_u8_gz", nib.Nifti1Image, "u1", "v.nii.gz", "NIfTI"),
        ("n1_f32_be_gz", nib.Nifti1Image, ">f4", "v.nii.gz", "NIfTI"),
        ("n1_s32", nib.Nifti1Image, "<i4", "v.nii", "Analyze"),
        ("n1_f64_gz", nib.Nifti1Image, "<f8", "v.nii.gz", "NIfTI"),
        ("n2_u16", nib.Nifti2Image, "<u2", "v.nii", "NIfTI"),
        ("n2_s16_be_gz", nib.Nifti2Image, ">i2", "v.nii.gz", "NIfTI"),
        ("n2_f64_be", nib.Nifti2Image, ">f8", "v.nii", "NIfTI"),
        ("analyze_s16_be", nib.AnalyzeImage, ">i2", "v.hdr", "Analyze"),
        ("analyze_f32_be", nib.AnalyzeImage, ">f4", "v.hdr", "Analyze"),
    ]
    for nombre, clase, tipo, fichero, clave in casos:
        dt = np.dtype(tipo)
        datos = base % 256 if dt.kind == "u" and dt.itemsize == 1 else np.abs(base) * 2 if dt.kind == "u" else base
        if dt.kind == "f":
            datos = base * 0.37 - 5.0
        datos = datos.astype(dt)
        cabecera = clase.header_class(endianness=dt.byteorder if dt.byteorder in "<>" else "<")
        img = clase(datos, np.diag([*ZOOMS, 1.0]), header=cabecera)
        img.header.set_data_dtype(dt)
        img.header.set_zooms(ZOOMS)
        if hasattr(img.header, "set_slope_inter"):
            img.header.set_slope_inter(1.0, 0.0)
        sub = carpeta / nombre
        sub.mkdir()
        ruta = sub / fichero
        nib.save(img, str(ruta))
        leidos = np.asanyarray(nib.load(str(ruta)).dataobj)
        j, crudo, err = info(ruta, sub)
        compara(nombre, j, crudo if j else err, esperado(leidos), clave, forma[2])
        if j:
            a = j["display"]["attributes"]
            got = tuple(float(a[k]) for k in ("PixelDimx", "PixelDimy", "PixelDimz"))
            comprueba(np.allclose(got, ZOOMS), f"{nombre}: pixel sizes {got}")

    # A 4-D file gives its first volume and says so.
    sub = carpeta / "cuatro_d"
    sub.mkdir()
    cuatro = np.stack([base, base // 2, base // 3], axis=3).astype(np.int16)
    nib.save(nib.Nifti1Image(cuatro, np.eye(4)), str(sub / "v.nii.gz"))
    j, crudo, err = info(sub / "v.nii.gz", sub)
    compara("cuatro_d", j, crudo if j else err, esperado(cuatro[..., 0]), "NIfTI", forma[2])
    comprueba("holds 3 volumes" in err, f"cuatro_d: no word of the volumes: {err}")

    # tifffile → osmavu-info: pages are (rows, columns) each.
    paginas = rng.integers(0, 65536, size=(forma[2], forma[0], forma[1])).astype(np.uint16)
    flotantes = (paginas.astype(np.float32) / 7.0 - 1000.0).astype(np.float32)
    grises = (paginas % 256).astype(np.uint8)
    tiffs = [
        ("u16_be", paginas, dict(byteorder=">", photometric="minisblack")),
        ("u16_le_teselas_zlib", np.pad(paginas, ((0, 0), (0, 25), (0, 27))),
         dict(byteorder="<", photometric="minisblack", tile=(16, 16), compression="zlib")),
        ("u8_be", grises, dict(byteorder=">", photometric="minisblack")),
        ("f32_be", flotantes, dict(byteorder=">", photometric="minisblack")),
        ("f32_le_zlib", flotantes, dict(photometric="minisblack", compression="zlib")),
        ("imagej", paginas.reshape(2, 2, 1, forma[0], forma[1]), dict(imagej=True)),
    ]
    for nombre, datos, opciones in tiffs:
        sub = carpeta / nombre
        sub.mkdir()
        ruta = sub / "pila.tif"
        tifffile.imwrite(str(ruta), datos, **opciones)
        leidos = tifffile.imread(str(ruta)).reshape(-1, *datos.shape[-2:])
        volumen = np.moveaxis(leidos, 0, 2)  # (rows, columns, pages)
        if leidos.dtype == np.float32:
            muestras = regla_flotante(volumen)
        elif leidos.dtype == np.uint8:
            muestras = volumen.astype(np.uint16) * 257
        else:
            muestras = volumen
        j, crudo, err = info(ruta, sub)
        compara(nombre, j, crudo if j else err, muestras, "TIFF", volumen.shape[2])

    # osmavu-convert's NIfTI files read in nibabel as its Analyze pair does.
    sub = carpeta / "convert"
    sub.mkdir()
    fuente = nib.AnalyzeImage(base.astype(np.int16), np.diag([*ZOOMS, 1.0]))
    fuente.header.set_zooms(ZOOMS)
    nib.save(fuente, str(sub / "fuente.hdr"))
    for letra in "cusf":
        par = sub / f"par_{letra}.hdr"
        subprocess.run([CONVERT, "--type", letra, str(sub / "fuente.hdr"), str(par)], capture_output=True, check=True)
        # The pair's header gives four axes (the last of extent 1).
        referencia = np.asanyarray(nib.load(str(par)).dataobj).reshape(forma) if letra != "u" else None
        for fichero in (f"v_{letra}.nii", f"v_{letra}.nii.gz"):
            salida = sub / fichero
            r = subprocess.run([CONVERT, "--type", letra, str(sub / "fuente.hdr"), str(salida)], capture_output=True)
            if r.returncode != 0:
                fallos.append(f"convert {fichero}: {r.stderr.decode()}")
                continue
            img = nib.load(str(salida))
            comprueba(img.shape[:3] == forma, f"{fichero}: shape {img.shape}")
            comprueba(np.allclose(img.header.get_zooms()[:3], ZOOMS), f"{fichero}: zooms {img.header.get_zooms()}")
            crudos = np.asanyarray(img.dataobj)
            if letra == "u":
                comprueba(np.array_equal(crudos.astype(np.int64) & 0xFFFF, base.astype(np.int16).astype(np.int64) & 0xFFFF),
                          f"{fichero}: samples differ")
            else:
                comprueba(np.array_equal(crudos, referencia), f"{fichero}: samples differ from the Analyze pair")

for f in fallos:
    print("FAIL:", f)
sys.exit(1 if fallos else 0)

#!/usr/bin/env bash
# Times osmavu-info opening a 256 x 256 x 200 signed 16-bit .nii.gz against
# gzip -dc of the same file plus cat of its bytes (decompressing and reading
# it, nothing more), on three scenes: a CT-like phantom with noise, pure
# noise (the least compressible) and a mostly empty volume (the most).
#   bench/nifti_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
info="$build/run/osmavu-info"
[ -x "$info" ] || { echo "no $info: build the target osmavu-info first" >&2; exit 1; }
python=python3
"$python" -c 'import numpy' 2>/dev/null || python=/usr/bin/python3

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$python" - "$dir" <<'PY'
import gzip, struct, sys
import numpy as np
carpeta = sys.argv[1]
x, y, z = 256, 256, 200
h = bytearray(352)
struct.pack_into('<i', h, 0, 348)
struct.pack_into('<8h', h, 40, 3, x, y, z, 1, 1, 1, 1)
struct.pack_into('<hh', h, 70, 4, 16)
struct.pack_into('<4f', h, 76, 1.0, 0.5, 0.5, 1.0)
struct.pack_into('<ff', h, 108, 352.0, 1.0)
h[344:348] = b'n+1\0'
rng = np.random.default_rng(7)
i, j = np.meshgrid(np.arange(x), np.arange(y), indexing='ij')
escenas = {}
fantoma = np.zeros((z, y, x), np.int16)
for k in range(z):
    r = np.hypot(i - 128, j - 128 + 20 * np.sin(k / 30))
    corte = np.where(r < 100, 40, -1000) + np.where(r < 30, 900, 0)
    fantoma[k] = (corte.T + rng.normal(0, 12, (y, x))).astype(np.int16)
escenas['fantoma'] = fantoma
escenas['ruido'] = rng.integers(-32768, 32767, (z, y, x), dtype=np.int16)
vacio = np.zeros((z, y, x), np.int16)
vacio[:, 100:140, 100:140] = 500
escenas['vacio'] = vacio
for nombre, datos in escenas.items():
    with gzip.open(f'{carpeta}/{nombre}.nii.gz', 'wb', compresslevel=6) as f:
        f.write(bytes(h) + datos.astype('<i2').tobytes())
PY

. bench/medidas.sh

printf 'volume: 256 x 256 x 200 int16 .nii.gz; best of %d runs\n' "$runs"
printf '%-10s %10s %10s %10s %12s %8s\n' scene bytes "gzip -dc" cat osmavu-info ratio
for escena in fantoma ruido vacio; do
  f="$dir/$escena.nii.gz"
  cat "$f" >/dev/null  # warm the page cache
  t_gz=$(mejor gzip -dc "$f")
  t_cat=$(mejor cat "$f")
  t_info=$(mejor "$info" "$f")
  razon=$(echo "$t_info $t_gz $t_cat" | awk '{printf "%.2f", $1 / ($2 + $3)}')
  printf '%-10s %10d %10.3f %10.3f %12.3f %8s\n' "$escena" "$(stat -c %s "$f")" "$t_gz" "$t_cat" "$t_info" "$razon"
done
echo "ratio: osmavu-info / (gzip -dc + cat); the aim is at most 1.5"

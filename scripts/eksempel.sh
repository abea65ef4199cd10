#!/usr/bin/env bash
# Sets up, builds and runs lumo on the bundled example house. No network needed: the
# example uses a synthetic, Oslo-like weather year made here (for demonstration only).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/oppsett.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j2 --target lumo lag_eksempelklima
./build/lag_eksempelklima eksempler/eksempelklima.epw
./build/lumo beregn eksempler/enebolig.toml --ingen-pdf

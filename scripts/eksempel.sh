#!/usr/bin/env bash
# Sets up, builds and runs lumo on the bundled example house, ending with its report as
# PDF. Beyond the packages of the set-up nothing is downloaded: the example uses a
# synthetic, Oslo-like weather year made here (for demonstration only).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/oppsett.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j2 --target lumo lag_eksempelklima
./build/lag_eksempelklima eksempler/eksempelklima.epw
# The report's PDF is made with the Typst compiler in tools/typst (or an installed typst).
export PATH="$PWD/tools/typst:$PATH"
./build/lumo beregn eksempler/enebolig.toml

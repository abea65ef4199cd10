#!/usr/bin/env bash
# Sets up, builds and runs lumo on the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/oppsett.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j2 --target lumo
./build/lumo skala

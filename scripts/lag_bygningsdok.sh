#!/usr/bin/env bash
# Regenerates docs/bygning.md, the key reference of bygning.toml, from the table of keys
# in src/modell/nokler.cpp. Run it after changing a key; a test fails until you do.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j2 --target lag_bygningsdok
./build/lag_bygningsdok docs/bygning.md

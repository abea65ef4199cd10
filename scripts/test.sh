#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/oppsett.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j2
# The end-to-end report test uses the Typst compiler in tools/typst.
export PATH="$PWD/tools/typst:$PATH"
ctest --test-dir build --output-on-failure -j2

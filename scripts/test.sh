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
# Each fuzz harness briefly on its corpus (scripts/fuzz.sh runs them longer).
if command -v "${LUMO_FUZZ_CXX:-clang++-14}" >/dev/null; then
  bash scripts/fuzz.sh "${LUMO_FUZZ_SEKUNDER:-20}"
fi

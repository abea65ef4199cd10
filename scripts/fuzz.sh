#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each in turn for SECONDS (default 20) on a seed
# corpus made from the examples, the test data and the built-in data files.
#
#   scripts/fuzz.sh [SECONDS] [HARNESS...]
#
# New corpus entries are kept in build-fuzz/korpus/<harness>/; a crash stops the run and
# leaves its input in fuzz/funn/<harness>/, where the regression test replays it.
# Resource bombs are findings too: an input that takes more than 512 MB (-rss_limit_mb) or
# more than 10 s (-timeout) is kept as oom-* or timeout-*, like a crash. Inputs are at most
# 64 kB (500 kB for gbXML and IFC), so any real import stays far below both.
set -euo pipefail
cd "$(dirname "$0")/.."
sekunder="${1:-20}"
shift || true

bygg=build-fuzz
cxx="${LUMO_FUZZ_CXX:-clang++-14}"
if [ ! -f "$bygg/CMakeCache.txt" ]; then
  # libFuzzer's usual flags: light optimisation and line tables for the stack traces;
  # NDEBUG as in the release build (toml++ is compiled in here, with its own asserts).
  cmake -S . -B "$bygg" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only -fno-omit-frame-pointer -DNDEBUG" \
    -DCMAKE_CXX_COMPILER="$cxx" \
    -DLUMO_FUZZ=ON -DLUMO_TESTER=OFF -DLUMO_YTELSE=OFF \
    ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER} >/dev/null
fi
maal=("$@")
if [ ${#maal[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do maal+=("$(basename "$f" .cpp | sed 's/^fuzz_//')"); done
fi
cmake --build "$bygg" -j2 --target lag_eksempelklima $(printf 'fuzz_%s ' "${maal[@]}") >/dev/null

# Seed corpora, made afresh from the project's own files.
fro="$bygg/fro"
rm -rf "$fro"
mkdir -p "$fro"/{bygning,tillegg,datafil,epw,regneark,gbxml,ifc}
cp fuzz/fro/regneark/* "$fro/regneark/"
# The smaller gbXML samples beside the project, when they are there.
for f in ../shared/data/gbxml/*.xml; do
  [ -f "$f" ] && [ "$(stat -c %s "$f")" -le 500000 ] && cp "$f" "$fro/gbxml/"
done
for f in ../shared/data/ifc/*.ifc; do
  [ -f "$f" ] && [ "$(stat -c %s "$f")" -le 500000 ] && cp "$f" "$fro/ifc/"
done
cp fuzz/fro/ifc/* "$fro/ifc/"
printf '<?xml version="1.0"?>\n<gbXML xmlns="http://www.gbxml.org/schema"><Campus><Building buildingType="SingleFamily"><Area>120</Area></Building><Surface id="s1" surfaceType="ExteriorWall" constructionIdRef="c1"><RectangularGeometry><Azimuth>180</Azimuth><Tilt>90</Tilt><Height>2.5</Height><Width>10</Width></RectangularGeometry><Opening id="o1" openingType="OperableWindow"><RectangularGeometry><Height>1</Height><Width>1</Width></RectangularGeometry></Opening></Surface></Campus><Construction id="c1"><U-value unit="WPerSquareMeterK">0.2</U-value></Construction></gbXML>\n' >"$fro/gbxml/liten.xml"
cp eksempler/*.toml tests/data/modell/*.toml "$fro/bygning/"
cp eksempler/*.toml tests/data/modell/*.toml "$fro/tillegg/"
printf '[[vindu]]\nnavn = "V1"\nu_verdi = 0.8\n\n[[flate]]\nnavn = "*"\nslett = true\n\n[import]\nuoppvarmede_rom = ["Garasje*"]\n' >"$fro/tillegg/tillegg.toml"
i=0
for f in src/data/innebygd/materialer.toml src/data/innebygd/varmepumpe_spf.toml \
         src/data/innebygd/skala.toml src/data/innebygd/vekting.toml \
         src/data/innebygd/normerte/smaahus.toml src/data/innebygd/klimakorreksjon.csv; do
  { printf "\\x$(printf %02x $((48 + i)))"; cat "$f"; } >"$fro/datafil/$(basename "$f")"
  i=$((i + 1))
done
"$bygg/lag_eksempelklima" "$fro/epw/aar.epw" >/dev/null
head -20 "$fro/epw/aar.epw" >"$fro/epw/kort.epw"

# AddressSanitizer keeps 256 MB of freed memory in quarantine by default; with a corpus of
# large IFC files loaded that alone reaches the 512 MB limit, so it is made smaller.
export ASAN_OPTIONS="quarantine_size_mb=64${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
for m in "${maal[@]}"; do
  korpus="$bygg/korpus/$m"
  funn="fuzz/funn/$m"
  mkdir -p "$korpus" "$funn"
  grense=65536
  [ "$m" = epw ] && grense=1200000
  [ "$m" = gbxml ] || [ "$m" = ifc ] && grense=500000
  echo "== fuzz_$m i $sekunder s"
  nice "$bygg/fuzz/fuzz_$m" -max_total_time="$sekunder" -timeout=10 -rss_limit_mb=512 -malloc_limit_mb=512 \
    -max_len="$grense" -print_final_stats=1 -artifact_prefix="$funn/" \
    "$korpus" "$fro/$m" "$funn" 2>&1 | grep -E '^(stat::number_of_executed_units|stat::new_units_added|==|SUMMARY|INFO: Running|.*ERROR)' || true
  if compgen -G "$funn/crash-*" >/dev/null || compgen -G "$funn/leak-*" >/dev/null ||
     compgen -G "$funn/timeout-*" >/dev/null || compgen -G "$funn/oom-*" >/dev/null; then
    echo "Funn i $funn" >&2
    exit 1
  fi
done

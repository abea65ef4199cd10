#!/usr/bin/env bash
# Whole-process timings of `lumo beregn`, measured with /usr/bin/time:
#   1. the bundled example with its scenarios and time series, --ingen-pdf
#      (mean wall time of RUNDER runs);
#   2. the Resultatfiler and EttAlternativ benchmarks (Google Benchmark);
#   3. a portfolio of ANTALL generated buildings over several synthetic EPW files,
#      --ingen-pdf --ingen-timeserie (wall time and peak memory of the one process).
# Build first: cmake --build build -j2 --target lumo lumo_ytelse lag_portefolje
#   scripts/ytelse.sh [ANTALL]        (default 1000; set RUNDER for step 1, default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
antall=${1:-1000}
runder=${RUNDER:-20}
lumo=$PWD/build/lumo
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

echo "== Eksempelet med scenarioer og timeserie, --ingen-pdf ($runder kjøringer)"
[ -f eksempler/eksempelklima.epw ] || build/lag_eksempelklima eksempler/eksempelklima.epw >/dev/null
"$lumo" beregn eksempler/enebolig.toml --ingen-pdf -u "$tmp/eksempel" >/dev/null 2>&1
/usr/bin/time -f "%e" -o "$tmp/tid" bash -c \
  "for i in \$(seq $runder); do '$lumo' beregn eksempler/enebolig.toml --ingen-pdf -u '$tmp/eksempel' >/dev/null 2>&1; done"
awk -v n="$runder" '{ printf "  %.1f ms per kjøring (veggklokke)\n", $1 * 1000 / n }' "$tmp/tid"

echo "== Resultatfiler og EttAlternativ"
build/bench/lumo_ytelse --benchmark_filter='^(Resultatfiler|EttAlternativ)$' 2>/dev/null |
  grep -E '^(Resultatfiler|EttAlternativ)' | sed 's/^/  /'

echo "== Portefølje: $antall genererte bygninger, --ingen-pdf --ingen-timeserie"
build/lag_portefolje "$tmp/bygg" "$antall" >/dev/null
/usr/bin/time -f "  %e s veggklokke, %M KB største minnebruk, status %x" \
  "$lumo" beregn "$tmp"/bygg/*.toml -u "$tmp/ut" --ingen-pdf --ingen-timeserie >/dev/null 2>"$tmp/feil" || true
tail -1 "$tmp/feil"
echo "  $(($(wc -l <"$tmp/ut/oversikt.csv") - 1)) rader i oversikt.csv"

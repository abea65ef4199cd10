#!/usr/bin/env bash
# Installs everything lumo needs to build and test on Debian 12. Safe to run again.
set -euo pipefail

pakker=(
  build-essential cmake pkg-config git ca-certificates
  libcli11-dev libtomlplusplus-dev libfmt-dev
  libzip-dev libcurl4-openssl-dev libxml2-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  python3
)

mangler=()
for p in "${pakker[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || mangler+=("$p")
done

if [ ${#mangler[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${mangler[@]}"
fi

#!/usr/bin/env bash
# Installs whatever Debian package of debian-packages.txt is missing (apt-get update first), and
# the decimal-comma locale the number tests switch to.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
mapfile -t wanted < <(grep -v '^\s*#' "$top/debian-packages.txt" | awk 'NF{print $1}')
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# From the locales package's sources; without it the locale tests would skip themselves.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "generating the de_DE.UTF-8 locale"
  $sudo_cmd localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi

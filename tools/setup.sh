#!/usr/bin/env bash
# Installs the Debian packages of the groups named on the command line
# (default: build run) when any of them is missing. Safe to run again.
# The group windows also makes sure apt knows Debian's source packages (a
# deb-src line) and that the zh_CN.UTF-8 locale exists.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(build run)

wanted=()
for g in "${groups[@]}"; do
  while read -r group pkg; do
    [ "$group" = "$g" ] && wanted+=("$pkg")
  done < <(grep -v '^#' "$here/debian-packages.txt" | grep -v '^[[:space:]]*$')
done

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

wants_group() { printf '%s\n' "${groups[@]}" | grep -qx "$1"; }

# The Windows libraries are built from Debian's source packages
# (tools/windows-deps.sh), which apt only finds with a deb-src line.
has_deb_src() {
  grep -qsE '^Types:.*\bdeb-src\b' /etc/apt/sources.list.d/*.sources ||
    grep -qsE '^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list
}
if wants_group windows && ! has_deb_src; then
  echo "Adding the Debian source packages (deb-src) to apt's sources"
  $sudo tee /etc/apt/sources.list.d/ravelko-src.sources >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  $sudo apt-get update -qq
fi

# Wine takes its ANSI code page from the locale: zh_CN.UTF-8 gives 936 (GBK),
# the code page of the program's text.
if wants_group windows && ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf-\?8'; then
  echo "Generating the zh_CN.UTF-8 locale"
  $sudo sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi

#!/usr/bin/env bash
# Installs the Debian packages of the groups named on the command line
# (default: build run) when any of them is missing. Safe to run again.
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
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

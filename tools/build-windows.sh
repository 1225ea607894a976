#!/usr/bin/env bash
# Builds the Windows program and the download a host can use:
#
#   tools/build-windows.sh        -> build-windows/ravelko-<version>-windows-x86_64.zip
#
# The dependencies are built once from Debian's source packages and kept in
# build-windows/deps/ (tools/windows-deps.sh); the program is cross-built
# with mingw-w64 (static runtime: no DLL beside it but the skinning library it
# writes itself), in the same build as tools/windows-tests.sh, so neither
# rebuilds the other's work; the zip's copy goes without its debug symbols.
# The zip holds ravelko.exe, the clips, the licence, the clips' credits and
# licence texts, the licences of the libraries built into ravelko.exe, and
# 说明.txt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build=build-windows
tools/setup.sh build windows
tools/windows-deps.sh "$build/deps/prefix"

export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DRAVELKO_WINDOWS_DEPS="$root/$build/deps/prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$build" -j "$(nproc)"

bin=$build/bin
if [ ! -f "$bin/ravelko.exe" ]; then
  echo "build-windows: $bin/ravelko.exe was not built (the Windows program comes from app/win32.cmake);" \
    "no zip made" >&2
  exit 1
fi

version=$(sed -n 's/^project(Ravelko VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=ravelko-$version-windows-x86_64
stage=$build/package/$name
rm -rf "$build/package" && mkdir -p "$stage"
cp "$bin"/*.mp3 LICENSE "$stage/"
x86_64-w64-mingw32-strip -o "$stage/ravelko.exe" "$bin/ravelko.exe"
cp -r "$bin/doc" "$stage/doc"
# Each library linked into ravelko.exe, with its copyright and licence as
# Debian's source package states them (the upstream's own text where the
# package came without Debian's files).
notices=$stage/doc/third-party
mkdir -p "$notices"
for pkg in mpg123 libjpeg-turbo libogg flac libvorbis opus libsndfile libebur128; do
  source_dir=$build/deps/src/$pkg
  if [ -f "$source_dir/debian/copyright" ]; then
    cp "$source_dir/debian/copyright" "$notices/$pkg.txt"
  elif [ -f "$source_dir/COPYING" ]; then
    cp "$source_dir/COPYING" "$notices/$pkg.txt"
  else
    echo "build-windows: no licence text for $pkg in $source_dir; no zip made" >&2
    exit 1
  fi
done
# Notepad on every Windows version reads UTF-8 with its mark and CR LF lines.
{
  printf '\xEF\xBB\xBF'
  sed 's/$/\r/' packaging/windows/说明.txt
} >"$stage/说明.txt"

zip_file=$root/$build/$name.zip
rm -f "$zip_file"
# Python's zipfile marks names that are not ASCII as UTF-8 (the flag Windows'
# own unzipping and the usual archivers read); Info-ZIP's zip here does not.
python3 - "$zip_file" "$build/package" "$name" <<'PY'
import os
import sys
import zipfile

zip_path, base, top = sys.argv[1:]
with zipfile.ZipFile(zip_path, "w", zipfile.ZIP_DEFLATED) as archive:
    for folder, folders, files in os.walk(os.path.join(base, top)):
        folders.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            archive.write(path, os.path.relpath(path, base))
PY
echo "build-windows: $zip_file ($(du -h "$zip_file" | cut -f1))"

#!/usr/bin/env bash
# Cross-builds the static libraries the Windows program links, from Debian's
# own source packages, into one prefix:
#
#   tools/windows-deps.sh <prefix>        (default build-windows/deps/prefix)
#
# The sources land in <prefix>/../src, the build trees in <prefix>/../build,
# and one stamp per library in <prefix>/../stamps, so a second run only
# builds what is missing (remove a stamp to rebuild that library). Times go
# to <prefix>/../times.txt. Nothing is downloaded but Debian source packages
# (a deb-src line is needed: tools/setup.sh windows writes one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-$root/build-windows/deps/prefix}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
deps=$(dirname "$prefix")
src=$deps/src build=$deps/build stamps=$deps/stamps
mkdir -p "$src" "$build" "$stamps" "$prefix/lib/pkgconfig"

triplet=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=${RAVELKO_JOBS:-$(nproc)}
times=$deps/times.txt

die() { echo "windows-deps: $*" >&2; exit 1; }
for tool in $triplet-gcc-posix $triplet-g++-posix cmake ninja nasm pkg-config apt-get dpkg-source; do
  command -v "$tool" >/dev/null || die "$tool is missing (tools/setup.sh build windows installs it)"
done

# Only the prefix's own .pc files answer, whatever the host has installed.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
export RAVELKO_WINDOWS_DEPS=$prefix

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

# Unpacks a Debian source package (with Debian's patches applied) once into
# <src>/<package> and prints that folder. apt checks the .dsc against the
# signed archive index and dpkg-source checks every file against the .dsc; an
# upstream tarball signature (.asc) that the mirror does not serve is left
# out, as it adds nothing to that chain.
fetch() {  # source package name
  local pkg=$1 dir=$src/$1 dsc unpack=$src/$1.unpacking missing=()
  if [ ! -d "$dir" ]; then
    (cd "$src" && apt-get source --only-source --download-only "$pkg") >"$src/$pkg.log" 2>&1 || true
    dsc=$(find "$src" -maxdepth 1 -name "${pkg}_*.dsc" | sort | tail -n 1)
    [ -n "$dsc" ] || die "apt-get source $pkg fetched no .dsc (is there a deb-src line? see $src/$pkg.log)"
    local name
    for name in $(awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on { print $3 }' "$dsc"); do
      [ -f "$src/$name" ] || missing+=("$name")
    done
    local packaging=
    for name in "${missing[@]}"; do
      if [[ $name == *.debian.tar.* ]] && [[ " ${upstream_only_ok[*]} " == *" $pkg "* ]]; then
        packaging=$name
        continue
      fi
      [[ $name == *.asc ]] || die "apt-get source $pkg did not fetch $name (see $src/$pkg.log)"
    done
    if [ -n "$packaging" ]; then
      upstream_only "$pkg" "$dsc" "$dir" "$unpack"
      echo "$dir"
      return
    fi
    if [ ${#missing[@]} -gt 0 ]; then
      local trimmed=${dsc%.dsc}.no-upstream-signature.dsc
      grep -v -F -f <(printf ' %s\n' "${missing[@]}") "$dsc" >"$trimmed"
      dsc=$trimmed
    fi
    rm -rf "$unpack"
    dpkg-source -x "$dsc" "$unpack" >>"$src/$pkg.log" 2>&1 ||
      die "dpkg-source could not unpack $pkg (see $src/$pkg.log)"
    mv "$unpack" "$dir"
  fi
  echo "$dir"
}

# Packages whose Debian packaging carries no patches (their changelog lists
# none), so the upstream tarball alone is the same source: when the mirror
# does not serve their .debian.tar.*, fetch unpacks the upstream tarball
# after checking it against the .dsc, as dpkg-source would have.
upstream_only_ok=(libebur128)

upstream_only() {  # package, .dsc, destination folder, scratch folder
  local pkg=$1 dsc=$2 dir=$3 unpack=$4 name sum
  read -r sum name < <(awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 }
    on && $3 ~ /\.orig\.tar\./ { print $1, $3 }' "$dsc")
  [ -n "$name" ] && [ -f "$src/$name" ] || die "$pkg: no upstream tarball beside $dsc"
  echo "$sum  $src/$name" | sha256sum --check --quiet >>"$src/$pkg.log" 2>&1 ||
    die "$pkg: $name does not match its checksum in $dsc"
  rm -rf "$unpack" && mkdir -p "$unpack"
  tar -xf "$src/$name" -C "$unpack" --strip-components=1 >>"$src/$pkg.log" 2>&1 ||
    die "could not unpack $name (see $src/$pkg.log)"
  mv "$unpack" "$dir"
}

# The build functions take their source folder from fetch through an
# assignment of its own, so that set -e stops a step whose fetch failed.
cmake_build() {  # source folder, build name, cmake options...
  local from=$1 name=$2
  shift 2
  rm -rf "${build:?}/$name"
  cmake -S "$from" -B "$build/$name" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DRAVELKO_WINDOWS_DEPS="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@"
  cmake --build "$build/$name" -j "$jobs"
  cmake --install "$build/$name"
}

# Runs one step unless its stamp exists, with its output in a log and its
# time recorded.
step() {  # name, function
  local name=$1 fn=$2 log=$deps/$1.log start
  if [ -f "$stamps/$name" ]; then
    echo "windows-deps: $name already built"
    return
  fi
  echo "windows-deps: building $name (log: $log)"
  start=$(now)
  # A subshell outside any condition, so that set -e stops the step at its
  # first failing command.
  local status=0
  set +e
  (set -e; "$fn") >"$log" 2>&1
  status=$?
  set -e
  if [ $status -ne 0 ]; then
    tail -n 40 "$log" >&2
    die "$name failed; the whole log is $log"
  fi
  local took
  took=$(seconds "$start" "$(now)")
  echo "$name $took s" | tee -a "$times"
  touch "$stamps/$name"
}

autotools_build() {  # source folder, build name, configure options...
  local from=$1 name=$2
  shift 2
  rm -rf "${build:?}/$name" && mkdir -p "$build/$name"
  cd "$build/$name"
  CC=$triplet-gcc-posix "$from/configure" --host=$triplet --prefix="$prefix" --libdir="$prefix/lib" \
    --enable-static --disable-shared "$@"
  make -j "$jobs"
  make install
}

build_mpg123() {
  local dir
  dir=$(fetch mpg123)
  # Only the decoding library: no player, no output modules.
  local only_lib=()
  "$dir/configure" --help | grep -q -- '--disable-components' &&
    only_lib=(--disable-components --enable-libmpg123)
  autotools_build "$dir" mpg123 --with-cpu=x86-64 --with-audio=dummy --enable-modules=no \
    "${only_lib[@]}"
}

build_libjpeg() {
  # The libjpeg API of Debian's libjpeg62-turbo, with its SIMD code (nasm).
  # Its own install rules take a relative library folder from the current one.
  local dir
  dir=$(fetch libjpeg-turbo)
  cmake_build "$dir" libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DCMAKE_ASM_NASM_COMPILER=nasm -DCMAKE_INSTALL_LIBDIR="$prefix/lib"
}

build_ogg() {
  local dir
  dir=$(fetch libogg)
  cmake_build "$dir" libogg -DINSTALL_DOCS=OFF
}

build_flac() {
  # Without the stack protector: mingw would need libssp beside the program.
  local dir
  dir=$(fetch flac)
  cmake_build "$dir" flac -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DWITH_STACK_PROTECTOR=OFF
}

build_vorbis() {
  local dir
  dir=$(fetch libvorbis)
  cmake_build "$dir" libvorbis
}

build_opus() {
  # Autotools: the CMake files of this release lack one of their parts. No
  # stack protector and no _FORTIFY_SOURCE (its configure adds it unless it
  # is set): mingw would need libssp.
  local dir
  dir=$(fetch opus)
  autotools_build "$dir" opus --disable-doc --disable-extra-programs \
    --disable-stack-protector CPPFLAGS=-D_FORTIFY_SOURCE=0
}

build_sndfile() {
  # MP3 goes through libmpg123 in the program itself, as on Linux. FLAC's
  # headers name DLL imports unless told the library is static.
  local dir
  dir=$(fetch libsndfile)
  cmake_build "$dir" libsndfile -DCMAKE_C_FLAGS=-DFLAC__NO_DLL -DBUILD_PROGRAMS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_REGTEST=OFF -DENABLE_CPACK=OFF -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF \
    -DINSTALL_MANPAGES=OFF -DINSTALL_PKGCONFIG_MODULE=ON -DENABLE_PACKAGE_CONFIG=ON
  # The program links statically, so the .pc must name every codec library.
  local missing=()
  for lib in FLAC vorbisenc vorbis ogg opus; do
    pkg-config --static --libs sndfile | grep -q -- "-l$lib\b" || missing+=("$lib")
  done
  [ ${#missing[@]} -eq 0 ] || die "sndfile.pc does not list ${missing[*]} for static linking"
}

build_ebur128() {
  # The loudness meter of the import. Its test programs are off; it finds
  # no <sys/queue.h> in mingw and takes its own copy.
  local dir
  dir=$(fetch libebur128)
  cmake_build "$dir" libebur128 -DENABLE_TESTS=OFF -DCMAKE_INSTALL_LIBDIR=lib
  [ -f "$prefix/lib/pkgconfig/libebur128.pc" ] || die "libebur128 installed no libebur128.pc"
}

build_googletest() {
  [ -f /usr/src/googletest/CMakeLists.txt ] || die "/usr/src/googletest is missing (googletest package)"
  cmake_build /usr/src/googletest googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON \
    -Dgtest_disable_pthreads=ON
}

total_start=$(now)
step mpg123 build_mpg123
step libjpeg-turbo build_libjpeg
step libogg build_ogg
step flac build_flac
step libvorbis build_vorbis
step opus build_opus
step libsndfile build_sndfile
step googletest build_googletest
step ebur128 build_ebur128
echo "windows-deps: done in $(seconds "$total_start" "$(now)") s; prefix $prefix" | tee -a "$times"

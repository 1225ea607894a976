# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, so std::thread and std::jthread work) and runs the built .exe files
# through Wine, so ctest drives the Windows tests like the Linux ones.
#
#   cmake -S . -B build-windows -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#     -DRAVELKO_WINDOWS_DEPS=$PWD/build-windows/deps/prefix
#
# RAVELKO_WINDOWS_DEPS is the prefix tools/windows-deps.sh fills with the
# static libraries the program links (libmpg123, libjpeg-turbo, libsndfile
# and its codecs, GoogleTest).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RAVELKO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RAVELKO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RAVELKO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${RAVELKO_MINGW_TRIPLET}-windres)

# The toolchain file is read again for every try_compile; these carry the
# prefix into those projects.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RAVELKO_WINDOWS_DEPS)
if(NOT RAVELKO_WINDOWS_DEPS AND DEFINED ENV{RAVELKO_WINDOWS_DEPS})
  set(RAVELKO_WINDOWS_DEPS $ENV{RAVELKO_WINDOWS_DEPS})
endif()
set(RAVELKO_WINDOWS_DEPS "${RAVELKO_WINDOWS_DEPS}" CACHE PATH
  "Prefix holding the cross-built static libraries (tools/windows-deps.sh)")

# Headers and libraries come only from the mingw sysroot and our prefix, never
# from the Linux system; build tools still come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${RAVELKO_MINGW_TRIPLET})
if(RAVELKO_WINDOWS_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${RAVELKO_WINDOWS_DEPS})
  list(APPEND CMAKE_PREFIX_PATH ${RAVELKO_WINDOWS_DEPS})
  # pkg-config must not answer with the host's .pc files.
  set(ENV{PKG_CONFIG_LIBDIR} ${RAVELKO_WINDOWS_DEPS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static libraries only: a .exe must run with no DLL beside it but our own.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# The C and C++ runtimes and winpthreads are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR wine)

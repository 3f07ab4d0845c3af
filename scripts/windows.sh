# The Windows cross-build and its checks under Wine, shared by build-windows and test.
# shellcheck shell=bash

WINDOWS_BUILD="${ZARVEK_WINDOWS_BUILD_DIR:-$ROOT/build-windows}"
DEPENDENCIES="$WINDOWS_BUILD/dependencies"
MINGW_TRIPLE=x86_64-w64-mingw32

WINDOWS_APT_PACKAGES=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
    libz-mingw-w64-dev   # zlib for the PNG reader
    dpkg-dev             # apt-get source unpacks with dpkg-source
    wine wine64          # runs the Windows programs for the checks
)

install_windows_packages() {
    install_packages "${WINDOWS_APT_PACKAGES[@]}"
}

# apt with a private list of Debian source archives: the machine's own package
# sources, as source entries. The machine's configuration is left as it is.
# private_apt apt-get|apt-cache ARGUMENTS...
private_apt() {
    local tool="$1"
    shift
    "$tool" -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$DEPENDENCIES/apt/sources.list.d" \
        -o Dir::State::Lists="$DEPENDENCIES/apt/lists" -o Dir::Cache="$DEPENDENCIES/apt/cache" "$@"
}

source_archives() {
    mkdir -p "$DEPENDENCIES/apt/sources.list.d" "$DEPENDENCIES/apt/lists/partial" "$DEPENDENCIES/apt/cache"
    local found=0
    for list in /etc/apt/sources.list.d/*.sources; do
        [ -f "$list" ] || continue
        sed -E 's/^Types:.*\bdeb\b.*$/Types: deb-src/' "$list" > "$DEPENDENCIES/apt/sources.list.d/$(basename "$list")"
        found=1
    done
    if [ -f /etc/apt/sources.list ]; then
        sed -nE 's/^deb (.*)$/deb-src \1/p' /etc/apt/sources.list > "$DEPENDENCIES/apt/sources.list.d/sources.list"
        found=1
    fi
    [ "$found" -eq 1 ] || { echo "No apt sources to derive source archives from" >&2; return 1; }
    private_apt apt-get update -qq
}

# Unpacks a Debian source package (with Debian's patches) into $DEPENDENCIES/source/NAME:
# the newest version the archives offer that can still be fetched (a mirror may lag
# behind its index).
fetch_source() {
    local package="$1" name="$2"
    [ -d "$DEPENDENCIES/source/$name" ] && return 0
    mkdir -p "$DEPENDENCIES/download"
    local version
    for version in $(private_apt apt-cache -qq showsrc --only-source "$package" 2>/dev/null | sed -n 's/^Version: //p' | sort -rVu); do
        rm -rf "$DEPENDENCIES/download"/*
        if (cd "$DEPENDENCIES/download" && private_apt apt-get -qq source "$package=$version" >/dev/null 2>&1); then
            mkdir -p "$DEPENDENCIES/source"
            mv "$(find "$DEPENDENCIES/download" -mindepth 1 -maxdepth 1 -type d | head -n 1)" "$DEPENDENCIES/source/$name"
            echo "Using Debian's $package $version"
            return 0
        fi
    done
    echo "Cannot fetch the source of $package" >&2
    return 1
}

# Builds one static library of a source package for MinGW; the caller installs it.
build_static() {
    local name="$1" target="$2"
    shift 2
    cmake -S "$DEPENDENCIES/source/$name" -B "$DEPENDENCIES/build/$name" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$DEPENDENCIES/install" "$@" >/dev/null
    cmake --build "$DEPENDENCIES/build/$name" --parallel "$JOBS" --target "$target" >/dev/null
}

build_windows_dependencies() {
    build_image_libraries
    build_fftw
}

build_image_libraries() {
    local install="$DEPENDENCIES/install"
    [ -f "$install/lib/libpng.a" ] && [ -f "$install/lib/libjpeg.a" ] && return 0

    echo "Building libpng and libjpeg-turbo for MinGW from Debian's sources"
    source_archives
    fetch_source libpng1.6 png
    fetch_source libjpeg-turbo jpeg
    mkdir -p "$install/lib" "$install/include"

    build_static png png_static -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF
    cp "$DEPENDENCIES/build/png/libpng16.a" "$install/lib/libpng.a"
    cp "$DEPENDENCIES/source/png/"{png.h,pngconf.h} "$DEPENDENCIES/build/png/pnglibconf.h" "$install/include/"

    # JUCE only decodes pictures it embeds: the plain C decoder does (no assembler needed).
    build_static jpeg jpeg-static -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
    cp "$DEPENDENCIES/build/jpeg/libjpeg.a" "$install/lib/libjpeg.a"
    # JUCE's reader asks for the library's internals (jpegint.h).
    cp "$DEPENDENCIES/source/jpeg/"{jpeglib.h,jerror.h,jmorecfg.h,jpegint.h} "$DEPENDENCIES/build/jpeg/jconfig.h" "$install/include/"
    # It may also see <windows.h> first, which has its own guard for "boolean": the
    # typedef must stand either way (a second identical typedef is allowed).
    perl -0pi -e 's/#ifndef __RPCNDR_H__[^\n]*\n(typedef unsigned char boolean;)\n#endif/$1/' "$install/include/jconfig.h"
    grep -q '^typedef unsigned char boolean;' "$install/include/jconfig.h"
}

# FFTW in single precision for the BUS's convolution, with only what the BUS runs:
# static, without threads, and of the library's generated kernels (codelets) only those
# its plans take: one real transform of 128 samples each way, planned by estimate, on a
# processor with AVX2 (AVX2's 128-bit kernels, the plan a full library makes there, so
# the same samples) and on one without (the plain C kernels). FFTW's generic algorithms
# stay for any other plan. Its own configure, not its CMake build, which would compile
# the whole library for AVX2. Every object keeps its vector moves unaligned, as ours do
# (see cmake/ZarvekWindows.cmake); MinGW has no aligned malloc FFTW knows, so it aligns
# its own.
FFTW_CODELETS=(
    r2cf_2 r2cfII_2 hc2cfdft_2 n1_8 t2sv_8   # forward with AVX2: the real halves, then complex 8 x 8
    r2cb_2 r2cbIII_2 hc2cbdft_2 t3bv_8       # inverse with AVX2
    r2cf_128 r2cb_128                         # each way in one kernel, without AVX2
)
FFTW_CODELET_FOLDERS=(
    dft/scalar/codelets rdft/scalar/r2cf rdft/scalar/r2cb rdft/scalar/r2r
    dft/simd/avx2 dft/simd/avx2-128 rdft/simd/avx2 rdft/simd/avx2-128
)
FFTW_LIBRARY_FOLDERS=(kernel simd-support dft rdft reodft api)

build_fftw() {
    local install="$DEPENDENCIES/install" build="$DEPENDENCIES/build/fftw"
    [ -f "$install/lib/libfftw3f.a" ] && return 0

    echo "Building FFTW (single precision, the BUS's codelets) for MinGW from Debian's source"
    source_archives
    fetch_source fftw3 fftw
    mkdir -p "$install/lib" "$install/include" "$build"
    (cd "$build" &&
        "$DEPENDENCIES/source/fftw/configure" --host="$MINGW_TRIPLE" CC="$MINGW_TRIPLE-gcc-posix" \
            CFLAGS="-O3 -Wa,-muse-unaligned-vector-move" --enable-float --enable-avx2 \
            --enable-static --disable-shared --disable-threads --disable-openmp --disable-fortran --disable-doc \
            --with-our-malloc >/dev/null)
    local folder
    for folder in "${FFTW_CODELET_FOLDERS[@]}"; do
        keep_fftw_codelets "$build/$folder" "$DEPENDENCIES/source/fftw/$folder"
    done
    # The library alone: not its benchmark, tests and wisdom tool.
    for folder in "${FFTW_LIBRARY_FOLDERS[@]}"; do
        make -C "$build/$folder" -j "$JOBS" >/dev/null
    done
    make -C "$build" -j "$JOBS" libfftw3f.la >/dev/null
    cp "$build/.libs/libfftw3f.a" "$install/lib/libfftw3f.a"
    cp "$DEPENDENCIES/source/fftw/api/fftw3.h" "$install/include/"
}

# A value of a configured folder's Makefile.
# make_variable FOLDER NAME
make_variable() {
    printf 'zarvek-print-variable:\n\t@echo $(%s)\n' "$2" | make -s -C "$1" -f Makefile -f - zarvek-print-variable
}

# Builds a configured codelet folder's library from the codelets FFTW_CODELETS names
# and the folder's other files alone, with a codelet list (codlist.c, found in the
# build folder before the source) that registers only those.
# keep_fftw_codelets BUILD-FOLDER SOURCE-FOLDER
keep_fftw_codelets() {
    local build="$1" source="$2" library objects kept=() object name
    library="$(make_variable "$build" noinst_LTLIBRARIES)"
    objects="${library//[.-]/_}_OBJECTS"
    local list="$source/codlist.c"
    # A vector folder's list includes the one its instruction sets share.
    local shared
    shared="$(sed -n 's/^#include "\.\.\/common\/codlist\.c"$/..\/common\/codlist.c/p' "$list")"
    { grep -v '^#include "\.\./common/codlist\.c"$' "$list"
      [ -z "$shared" ] || cat "$source/$shared"
    } | awk -v keep=" ${FFTW_CODELETS[*]} " '
        match ($0, /codelet_[A-Za-z0-9_]+/) { if (index (keep, " " substr ($0, RSTART + 8, RLENGTH - 8) " ") == 0) next }
        { print }' > "$build/codlist.c"
    local codelets
    codelets=" $(grep -ho 'codelet_[A-Za-z0-9_]*' "$list" ${shared:+"$source/$shared"} | sed 's/^codelet_//' | tr '\n' ' ') "
    for object in $(make_variable "$build" "$objects"); do
        name="${object%.lo}"
        if [[ "$codelets" != *" $name "* ]] || [[ " ${FFTW_CODELETS[*]} " == *" $name "* ]]; then
            kept+=("$object")
        fi
    done
    printf 'override %s := %s\ninclude Makefile\n' "$objects" "${kept[*]}" > "$build/GNUmakefile"
}

configure_windows() {
    local juce_dir eigen_dir
    juce_dir="$(dirname "$(find /usr/lib -path '*/cmake/JUCE-*/JUCEConfig.cmake' | head -n 1)")"
    eigen_dir="$(dirname "$(find /usr/share /usr/lib -name Eigen3Config.cmake | head -n 1)")"
    cmake -S "$ROOT" -B "$WINDOWS_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DZARVEK_WINDOWS_DEPENDENCIES="$DEPENDENCIES/install" \
        -DJUCE_DIR="$juce_dir" -DEigen3_DIR="$eigen_dir"
}

# What the checks under Wine need: both bundles, the Windows host and console agent,
# and the test programs of the engine, the model host, the console link and the
# platform layer.
WINDOWS_TARGETS=(
    DadereRur_VST3 VuzizaDor_VST3 zarvek-host console-agent allocating_test_effect
    platform_tests platform-helper console_tests nam_tests nam_realtime_tests modelhost_tests preamp_nam_model_tests
)

# Wine's own prefix inside the Windows build, made before tests run side by side in
# it, and its server and background services kept running across the checks (they
# would start for every program), all on a private X display: Wine's desktop takes
# the screen it starts on for every window, so the editors must find the same one.
# Started here with no output to hold: a service started by a test program would
# keep that program's output pipe open.
start_wine() {
    export WINEPREFIX="$WINDOWS_BUILD/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    local number="$WINDOWS_BUILD/xvfb-display"
    rm -f "$number"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.1; done
    [ -s "$number" ] || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(cat "$number")"

    # The server that sets up a new prefix lingers a few seconds, and a second
    # one refuses to start beside it.
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot --init >/dev/null 2>&1 </dev/null
        wineserver --wait
    fi
    wineserver --persistent
    wineboot >/dev/null 2>&1 </dev/null
}

stop_wine() {
    wineserver --kill || true
    [ -z "${XVFB_PID:-}" ] || kill "$XVFB_PID" 2>/dev/null || true
}

# Shared by the scripts: where things are and how to get the build tools.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZARVEK_BUILD_DIR:-$ROOT/build}"
JOBS="${ZARVEK_JOBS:-$(nproc)}"
# Lets clones in different folders share compiler-cache hits.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"

APT_PACKAGES=(
    build-essential cmake ninja-build pkg-config ccache
    juce-modules-source juce-modules-source-data juce-tools
    libeigen3-dev nlohmann-json3-dev libgtest-dev
    libfftw3-dev     # the BUS's convolution
    libkissfft-dev   # only the convolution benchmark, against FFTW
    patch  # the plug-in client's one-line fix (cmake/juce-vst3-client.patch)
    xvfb libx11-dev libxtst-dev  # the window tests run on a display of their own, with input through its test extension
)

# Installs the Debian packages that are missing (the given ones, else APT_PACKAGES);
# needs root or sudo only then.
install_packages() {
    local wanted=("$@") missing=()
    [ ${#wanted[@]} -eq 0 ] && wanted=("${APT_PACKAGES[@]}")
    for package in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# How the plug-ins users install are built (scripts/setup); the suite builds the same,
# so that its tests run those bundles.
INSTALLED_CONFIGURATION=(-DZARVEK_LTO=ON)

configure() {
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
}

build() {
    cmake --build "$BUILD" --parallel "$JOBS" "$@"
}

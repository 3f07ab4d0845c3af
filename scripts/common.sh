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
    patch  # applies the framework's patches (cmake/*.patch, see docs/build.md)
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

# The steps a script ran, with their wall time and the processor time their programs
# took (job-seconds: on a loaded or shared machine, what a step costs). Programs that
# outlive their step (Wine's server, a display) are not counted.
STEP_TIMES=()

# step NAME COMMAND...: runs the command and notes its times; its status is the
# command's. Call it outside conditions, so that the scripts' errexit holds inside the
# command and a failing step ends the script.
step() {
    local name="$1" started=$SECONDS before after
    shift
    # The shell's own "times" (a command substitution would count another shell's):
    # the second line holds what the programs it waited for took.
    before="$(mktemp)" after="$(mktemp)"
    times > "$before"
    "$@"
    local status=$?
    times > "$after"
    STEP_TIMES+=("$(awk -v name="$name" -v wall=$((SECONDS - started)) '
        function seconds (text, parts) { split (text, parts, /[ms]/); return parts[1] * 60 + parts[2] }
        FNR == 2 { total[FILENAME] = seconds($1) + seconds($2) }
        END { printf "%-28s %6d s %8.0f job-s", name, wall, total[ARGV[2]] - total[ARGV[1]] }' "$before" "$after")")
    rm -f "$before" "$after"
    return "$status"
}

print_step_times() {
    [ ${#STEP_TIMES[@]} -eq 0 ] || printf '%s\n' "${STEP_TIMES[@]}"
}

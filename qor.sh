#!/usr/bin/env bash
# The project's one entry point: set-up, build, tests, demo and benchmarks.
#   bash qor.sh demo    run the command-line tool's demo (does all set-up)
#   bash qor.sh test    build and run the whole test suite (does all set-up)
#   bash qor.sh bench   build and run the benchmarks
#   bash qor.sh setup   install the Debian packages the project needs
set -euo pipefail
cd "$(dirname "$0")"
TOP=$PWD
JOBS=${QOR_JOBS:-$(nproc)}

LINUX_PACKAGES="build-essential cmake pkg-config libcjson-dev libboost-dev googletest libgtest-dev libgmock-dev libbenchmark-dev binutils"

missing_packages() {
    local l_Missing=""
    for l_Package in "$@"; do
        dpkg-query -W -f='${Status}' "$l_Package" 2>/dev/null | grep -q "install ok installed" || l_Missing="$l_Missing $l_Package"
    done
    echo "$l_Missing"
}

apt_install() {
    local l_Missing
    l_Missing=$(missing_packages "$@")
    [ -z "$l_Missing" ] && return 0
    if [ "$(id -u)" != 0 ]; then
        echo "missing Debian packages:$l_Missing (run as root to install them)" >&2
        exit 1
    fi
    if [ -z "${QOR_APT_UPDATED:-}" ]; then
        apt-get update -qq
        export QOR_APT_UPDATED=1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $l_Missing >/dev/null
}

setup_linux() {
    apt_install $LINUX_PACKAGES
}

# configure_and_build NAME [cmake options...]
configure_and_build() {
    local l_Name=$1
    shift
    cmake -S "$TOP" -B "$TOP/build/$l_Name" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$TOP/build/$l_Name" -j "$JOBS"
}

run_ctest() {
    local l_Name=$1
    shift
    echo "== tests: $l_Name"
    ctest --test-dir "$TOP/build/$l_Name" --output-on-failure -j "$JOBS" "$@"
}

cmd_setup() {
    setup_linux
}

cmd_test() {
    setup_linux
    configure_and_build linux -DQORPXITRM_WERROR=ON
    run_ctest linux
    configure_and_build asan -DQORPXITRM_WERROR=ON -DQORPXITRM_SANITIZE=ON -DQORPXITRM_BUILD_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 run_ctest asan
}

cmd_demo() {
    setup_linux
    configure_and_build linux >/dev/null
    "$TOP/build/linux/bin/pxitrig" demo "$@"
}

cmd_bench() {
    setup_linux
    configure_and_build linux -DCMAKE_BUILD_TYPE=Release >/dev/null
    "$TOP/build/linux/bin/qorpxitrm_bench" "$@"
}

case "${1:-}" in
    setup) cmd_setup ;;
    test) shift; cmd_test "$@" ;;
    demo) shift; cmd_demo "$@" ;;
    bench) shift; cmd_bench "$@" ;;
    *) sed -n '2,7p' "$0"; exit 2 ;;
esac

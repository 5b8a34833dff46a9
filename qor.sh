#!/usr/bin/env bash
# The project's one entry point: set-up, build, tests, demo and benchmarks.
#   bash qor.sh demo    run the command-line tool's demo (does all set-up)
#   bash qor.sh test    build and run the whole test suite (does all set-up)
#   bash qor.sh bench   build and run the benchmarks
#   bash qor.sh fuzz [SECONDS]  fuzz every reader, SECONDS per target (300)
#   bash qor.sh setup   install the Debian packages the project needs
set -euo pipefail
cd "$(dirname "$0")"
TOP=$PWD
JOBS=${QOR_JOBS:-$(nproc)}

LINUX_PACKAGES="build-essential cmake pkg-config libcjson-dev libboost-dev googletest libgtest-dev libgmock-dev libbenchmark-dev binutils clang libclang-rt-14-dev python3 python3-pytest mypy"
# The 32-bit Windows target: cross compilers, Wine (32-bit, architecture
# i386) and dpkg-dev for unpacking Debian's cjson source package.
WINDOWS_PACKAGES="g++-mingw-w64-i686 wine wine32:i386 dpkg-dev"
DEPS_DIR=$TOP/build/deps

missing_packages() {
    local l_Missing=""
    for l_Package in "$@"; do
        dpkg-query -W -f='${Status}' "$l_Package" 2>/dev/null | grep -q "install ok installed" || l_Missing="$l_Missing $l_Package"
    done
    echo "$l_Missing"
}

require_root() {
    if [ "$(id -u)" != 0 ]; then
        echo "missing: $* (run as root to install)" >&2
        exit 1
    fi
}

# Once per run, and again only when the sources changed since (QOR_APT_STALE).
apt_update_once() {
    if [ -z "${QOR_APT_UPDATED:-}" ] || [ -n "${QOR_APT_STALE:-}" ]; then
        apt-get update -qq
        export QOR_APT_UPDATED=1
        QOR_APT_STALE=""
    fi
}

apt_install() {
    local l_Missing
    l_Missing=$(missing_packages "$@")
    [ -z "$l_Missing" ] && return 0
    require_root "Debian packages$l_Missing"
    apt_update_once
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $l_Missing >/dev/null
}

setup_linux() {
    apt_install $LINUX_PACKAGES
}

has_deb_src() {
    grep -qsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources
}

cjson_source_dir() {
    ls -d "$DEPS_DIR"/cjson-*/ 2>/dev/null | head -n 1 | sed 's:/$::'
}

# The package sources the Windows target needs: the i386 architecture (for
# wine32) and a deb-src entry (for apt-get source cjson). Run before the
# first apt-get update, so that one update serves both targets.
prepare_windows_sources() {
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        require_root "the i386 architecture"
        dpkg --add-architecture i386
        QOR_APT_STALE=1
    fi
    if ! has_deb_src; then
        require_root "a deb-src entry"
        cat >/etc/apt/sources.list.d/qorpxitrm-src.sources <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
        QOR_APT_STALE=1
    fi
    if [ -z "$(cjson_source_dir)" ] && ! ls /var/lib/apt/lists/*_source_Sources* >/dev/null 2>&1; then
        QOR_APT_STALE=1
    fi
}

# Cross compilers, Wine, and Debian's cjson source unpacked in build/deps
# (the cross build compiles it; nothing of it is kept in the repository).
setup_windows() {
    prepare_windows_sources
    if [ -n "${QOR_APT_STALE:-}" ]; then
        require_root "the package lists"
        apt_update_once
    fi
    apt_install $WINDOWS_PACKAGES
    if [ -z "$(cjson_source_dir)" ]; then
        mkdir -p "$DEPS_DIR"
        (cd "$DEPS_DIR" && apt-get -o APT::Sandbox::User="$(id -un)" source -qq cjson >/dev/null) || {
            echo "apt-get source cjson failed" >&2
            exit 1
        }
    fi
}

# configure NAME [cmake options...]: the build folder build/NAME,
# RelWithDebInfo unless an option names another build type.
configure() {
    local l_Name=$1
    shift
    cmake -S "$TOP" -B "$TOP/build/$l_Name" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# build NAME [TARGET...]: all targets, or only the ones named.
build() {
    local l_Name=$1 l_Target
    local l_Targets=()
    shift
    for l_Target in "$@"; do
        l_Targets+=(--target "$l_Target")
    done
    cmake --build "$TOP/build/$l_Name" -j "$JOBS" "${l_Targets[@]}"
}

# configure_and_build NAME [cmake options...]
configure_and_build() {
    configure "$@"
    build "$1"
}

# configure_and_build_target NAME TARGET [cmake options...]
configure_and_build_target() {
    configure "$1" "${@:3}"
    build "$1" "$2"
}

# The libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer),
# each run for $1 seconds; any finding fails.
run_fuzzers() {
    configure_and_build_target fuzz qor_fuzzers -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DQORPXITRM_WERROR=ON -DQORPXITRM_SANITIZE=ON -DQORPXITRM_FUZZ=ON -DQORPXITRM_BUILD_BENCH=OFF
    echo "== fuzz: $1 s per target"
    bash "$TOP/tests/fuzz/runFuzzers.sh" "$TOP/build/fuzz" "$1" "$JOBS"
}

# The lock's own tests and the concurrent-clients stress program under
# ThreadSanitizer (clang).
run_tsan_stress() {
    local l_Flags=-fsanitize=thread
    configure tsan -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DQORPXITRM_WERROR=ON -DQORPXITRM_BUILD_BENCH=OFF \
        -DCMAKE_C_FLAGS=$l_Flags -DCMAKE_CXX_FLAGS=$l_Flags -DCMAKE_EXE_LINKER_FLAGS=$l_Flags \
        -DCMAKE_SHARED_LINKER_FLAGS=$l_Flags
    build tsan qorapal_tLock_test reliability_concurrent_clients_test
    echo "== tests: tsan"
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 LD_LIBRARY_PATH="$TOP/build/tsan/bin" \
        "$TOP/build/tsan/bin/qorapal_tLock_test"
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 LD_LIBRARY_PATH="$TOP/build/tsan/bin" \
        "$TOP/build/tsan/bin/reliability_concurrent_clients_test"
}

# The Python package's tests (python/tests: pytest, with a mypy --strict
# check) against the copy of the package in build/$1, with Debian's python3
# whatever python3 comes first on PATH. Any failure fails the run, pytest's
# "no tests collected" (exit code 5) included.
run_python_tests() {
    local l_Result=0
    echo "== tests: python ($1)"
    PYTHONPATH="$TOP/build/$1/python" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -m pytest -q -p no:cacheprovider \
        "$TOP/python/tests" || l_Result=$?
    if [ "$l_Result" != 0 ]; then
        echo "python tests ($1) failed: pytest exit code $l_Result" >&2
        return 1
    fi
}

run_ctest() {
    local l_Name=$1
    shift
    echo "== tests: $l_Name"
    ctest --test-dir "$TOP/build/$l_Name" --output-on-failure -j "$JOBS" "$@"
}

# The Windows build's tests run under Wine through CTest's cross-compiling
# emulator: a private prefix in the build folder, booted first, and one
# persistent Wine server with its input and output on /dev/null (otherwise
# each test process starts and stops a server, and CTest can wait forever
# on pipes that Wine's background services hold).
wine_start() {
    export WINEPREFIX="$TOP/build/$1/wineprefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset DISPLAY
    mkdir -p "$WINEPREFIX"
    wineserver -p </dev/null >/dev/null 2>&1
    wineboot </dev/null >/dev/null 2>&1
}

wine_stop() {
    wineserver -k </dev/null >/dev/null 2>&1 || true
}

# Wine 8.0 now and then (about 3 in 1000 processes) dies of SIGSEGV while a
# process exits with a thread still blocked in a wait, as GoogleTest's
# thread-local watcher thread on Windows is: the failed tests run once more,
# by name. A test that needed that in the previous run of the suite too is
# taken for a real fault: build/NAME/retried-tests.txt keeps the last run's
# retried tests.
run_ctest_retrying() {
    local l_Name=$1 l_Result=0 l_Retried="" l_Repeated=""
    shift
    local l_Build=$TOP/build/$l_Name
    local l_Record=$l_Build/retried-tests.txt
    local l_Failed=$l_Build/Testing/Temporary/LastTestsFailed.log
    rm -f "$l_Failed"
    if ! run_ctest "$l_Name" "$@"; then
        if [ ! -s "$l_Failed" ]; then
            return 1
        fi
        l_Retried=$(sed 's/^[0-9]*://' "$l_Failed")
        echo "== tests: $l_Name: running again the failed tests:" $l_Retried
        ctest --test-dir "$l_Build" --output-on-failure -j "$JOBS" --rerun-failed || l_Result=$?
    fi
    if [ -n "$l_Retried" ] && [ -f "$l_Record" ]; then
        l_Repeated=$(grep -Fx -f "$l_Record" <<<"$l_Retried" || true)
    fi
    printf '%s' "${l_Retried:+$l_Retried$'\n'}" >"$l_Record"
    if [ -n "$l_Repeated" ]; then
        echo "== tests: $l_Name: retried in the previous run as well:" $l_Repeated >&2
        l_Result=1
    fi
    return $l_Result
}

run_wine_ctest() {
    local l_Name=$1 l_Result=0
    shift
    wine_start "$l_Name"
    trap wine_stop EXIT
    run_ctest_retrying "$l_Name" "$@" || l_Result=$?
    wine_stop
    trap - EXIT
    return $l_Result
}

# Release: full debug information would triple the cross build's size and
# link time; the code meant for the controller gets line tables (-g1) for the
# debug files shipped beside the zip's stripped modules.
configure_and_build_windows() {
    configure_and_build win -DCMAKE_TOOLCHAIN_FILE="$TOP/cmake/mingw-w64-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DQOR_CJSON_SOURCE_DIR="$(cjson_source_dir)" -DQORPXITRM_BUILD_BENCH=OFF "$@"
}

# Both targets' packages and sources, with the Windows target's package
# sources added first so that one apt-get update serves both.
setup_all() {
    prepare_windows_sources
    setup_linux
    setup_windows
}

cmd_setup() {
    setup_all
}

# The installed packages as a user meets them: examples/consumer built against
# the installed Linux tree and the Windows zip (find_package and pkg-config),
# run on the simulated system; the Debian package's dependencies and its
# pxitrig demo (tests/packaging/consumer_check.sh).
consumer_check() {
    apt_install dpkg-dev file lintian
    bash "$TOP/tests/packaging/consumer_check.sh" linux "$TOP/build/linux" "$TOP/build/consumer-linux"
    bash "$TOP/tests/packaging/consumer_check.sh" windows "$TOP/build/win" "$TOP/build/consumer-win" \
        "$TOP/cmake/mingw-w64-i686.cmake"
}

cmd_test() {
    if [ $# -gt 0 ]; then
        echo "qor.sh test takes no arguments (given: $*)" >&2
        exit 2
    fi
    setup_all
    configure_and_build linux -DQORPXITRM_WERROR=ON
    run_ctest linux
    run_python_tests linux
    configure_and_build asan -DQORPXITRM_WERROR=ON -DQORPXITRM_SANITIZE=ON -DQORPXITRM_BUILD_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 run_ctest asan
    run_tsan_stress
    run_fuzzers "${QOR_FUZZ_SECONDS:-15}"
    configure_and_build_windows -DQORPXITRM_WERROR=ON
    run_wine_ctest win
    consumer_check
}

# Only what the demo runs is built: the library, the stand-ins it loads and
# pxitrig (the pxitrig target depends on them); the tests and benchmarks are
# left for 'qor.sh test' and 'qor.sh bench'. What it does goes to the error
# stream, so the demo's own output stays clean.
cmd_demo() {
    setup_linux
    echo "qor.sh demo: configuring the Linux build in build/linux" >&2
    configure linux
    echo "qor.sh demo: building the library, the stand-ins and pxitrig (the first time some 20 s on 8 cores;" \
        "the tests and benchmarks are not built)" >&2
    build linux pxitrig >/dev/null
    echo "qor.sh demo: running build/linux/bin/pxitrig demo" >&2
    "$TOP/build/linux/bin/pxitrig" demo "$@"
}

cmd_fuzz() {
    setup_linux
    run_fuzzers "${1:-300}"
}

# A build folder of their own (Release), so that switching between tests
# and benchmarks rebuilds nothing.
cmd_bench() {
    setup_linux
    configure_and_build bench -DCMAKE_BUILD_TYPE=Release -DQORPXITRM_BUILD_TESTS=OFF >/dev/null
    "$TOP/build/bench/bin/qorpxitrm_bench" "$@"
}

# The comment lines at the top of this file, without their "# ".
usage() {
    awk 'NR == 1 { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$0"
}

case "${1:-}" in
    setup) cmd_setup ;;
    test) shift; cmd_test "$@" ;;
    demo) shift; cmd_demo "$@" ;;
    bench) shift; cmd_bench "$@" ;;
    fuzz) shift; cmd_fuzz "$@" ;;
    *) usage; exit 2 ;;
esac

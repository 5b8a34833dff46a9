#!/usr/bin/env bash
# The project's one entry point: set-up, build, tests, demo and benchmarks.
#   bash qor.sh demo            run the command-line tool's demo (does its own set-up)
#   bash qor.sh test            build and run the whole test suite (does its own set-up)
#   bash qor.sh install PREFIX  build and install the library, pxitrig, the Python
#                               package and the stand-ins below PREFIX (e.g. /usr/local)
#   bash qor.sh bench           build and run the benchmarks
#   bash qor.sh fuzz [SECONDS]  fuzz every reader, SECONDS per target (300)
#   bash qor.sh screenshot      take docs/pxitrig-serve.png, the page of pxitrig serve
#   bash qor.sh setup           install the Debian packages the project needs
#   bash qor.sh --help          this text
# The build's output goes to build/log/STAGE.log; the console shows each
# stage, its summary and, for test, a last line with the verdict.
set -euo pipefail
cd "$(dirname "$0")"
TOP=$PWD
JOBS=${QOR_JOBS:-$(nproc)}
# The build folders' parent: QOR_BUILD_DIR for a fresh one elsewhere.
BUILD_ROOT=${QOR_BUILD_DIR:-$TOP/build}
LOG_DIR=$BUILD_ROOT/log
# The console: stages write their noise to their log and what the user
# should read to file descriptor 3 (see say).
exec 3>&1
# Set by stage for what it runs, never inherited (a nested qor.sh has its own).
unset QOR_STAGE

# groff-base: the manual page's check formats it (a minimal Debian has no groff).
LINUX_PACKAGES="build-essential cmake pkg-config libcjson-dev libboost-dev googletest libgtest-dev libgmock-dev libbenchmark-dev binutils clang libclang-rt-14-dev python3 python3-pytest mypy python3-venv python3-pip python3-setuptools python3-wheel groff-base"
# The 32-bit Windows target: cross compilers, Wine (32-bit, architecture
# i386) and dpkg-dev for unpacking Debian's cjson source package.
WINDOWS_PACKAGES="g++-mingw-w64-i686 wine wine32:i386 dpkg-dev"
# The browser tests of pxitrig serve: headless Chromium driven by selenium.
WEB_TEST_PACKAGES="chromium chromium-driver python3-selenium"
DEPS_DIR=$BUILD_ROOT/deps

missing_packages() {
    local l_Missing=""
    for l_Package in "$@"; do
        dpkg-query -W -f='${Status}' "$l_Package" 2>/dev/null | grep -q "install ok installed" || l_Missing="$l_Missing $l_Package"
    done
    echo "$l_Missing"
}

# say TEXT: a line for the user on the console (and in the stage's log).
say() {
    printf '%s\n' "$*" >&3
    if [ -n "${QOR_STAGE:-}" ]; then
        printf '%s\n' "$*" | tee -a "$LOG_DIR/$QOR_STAGE.said"
    fi
}

require_root() {
    if [ "$(id -u)" != 0 ]; then
        say "missing: $* (run as root to install)"
        exit 1
    fi
}

# Once per run, and again only when the sources changed since (QOR_APT_STALE).
apt_update_once() {
    if [ -z "${QOR_APT_UPDATED:-}" ] || [ -n "${QOR_APT_STALE:-}" ]; then
        say "set-up: apt-get update (reading Debian's package lists)"
        apt-get update -qq
        export QOR_APT_UPDATED=1
        QOR_APT_STALE=""
    fi
}

apt_install() {
    local l_Missing
    l_Missing=$(missing_packages "$@")
    if [ -z "$l_Missing" ]; then
        say "set-up: the $# Debian packages needed here are installed; nothing to change"
        return 0
    fi
    require_root "Debian packages$l_Missing"
    apt_update_once
    say "set-up: installing Debian packages:$l_Missing"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $l_Missing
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
        say "set-up: changing the system: dpkg --add-architecture i386 (wine32, the 32-bit Wine, is an i386 package)"
        dpkg --add-architecture i386
        QOR_APT_STALE=1
    fi
    if ! has_deb_src; then
        require_root "a deb-src entry"
        say "set-up: changing the system: adding the source-package entry" \
            "/etc/apt/sources.list.d/qorpxitrm-src.sources (for apt-get source cjson)"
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
        say "set-up: unpacking Debian's cjson source package in ${DEPS_DIR#$TOP/}"
        (cd "$DEPS_DIR" && apt-get -o APT::Sandbox::User="$(id -un)" source -qq cjson) || {
            say "apt-get source cjson failed"
            exit 1
        }
    fi
}

# configure NAME [cmake options...]: the build folder build/NAME,
# RelWithDebInfo unless an option names another build type.
configure() {
    local l_Name=$1
    shift
    cmake -S "$TOP" -B "$BUILD_ROOT/$l_Name" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

# build NAME [TARGET...]: all targets, or only the ones named.
build() {
    local l_Name=$1 l_Target
    local l_Targets=()
    shift
    for l_Target in "$@"; do
        l_Targets+=(--target "$l_Target")
    done
    cmake --build "$BUILD_ROOT/$l_Name" -j "$JOBS" "${l_Targets[@]}"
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
    echo "fuzz: $1 s per target"
    bash "$TOP/tests/fuzz/runFuzzers.sh" "$BUILD_ROOT/fuzz" "$1" "$JOBS"
}

# The lock's own tests and the concurrent-clients stress program under
# ThreadSanitizer (clang, which also checks the library's lock annotations:
# -Wthread-safety with -Werror).
run_tsan_stress() {
    local l_Flags=-fsanitize=thread
    configure tsan -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DQORPXITRM_WERROR=ON -DQORPXITRM_BUILD_BENCH=OFF \
        -DCMAKE_C_FLAGS=$l_Flags -DCMAKE_CXX_FLAGS=$l_Flags -DCMAKE_EXE_LINKER_FLAGS=$l_Flags \
        -DCMAKE_SHARED_LINKER_FLAGS=$l_Flags
    build tsan qorapal_tLock_test reliability_concurrent_clients_test
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 LD_LIBRARY_PATH="$BUILD_ROOT/tsan/bin" \
        "$BUILD_ROOT/tsan/bin/qorapal_tLock_test"
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 LD_LIBRARY_PATH="$BUILD_ROOT/tsan/bin" \
        "$BUILD_ROOT/tsan/bin/reliability_concurrent_clients_test"
}

# The Python package's tests (python/tests: pytest, with a mypy --strict
# check) against the copy of the package in build/$1, with Debian's python3
# whatever python3 comes first on PATH. Any failure fails the run, pytest's
# "no tests collected" (exit code 5) included.
run_python_tests() {
    local l_Result=0
    PYTHONPATH="$BUILD_ROOT/$1/python" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -m pytest -q -p no:cacheprovider \
        "$TOP/python/tests" || l_Result=$?
    if [ "$l_Result" != 0 ]; then
        echo "python tests ($1) failed: pytest exit code $l_Result"
        return 1
    fi
}

# The tests of pxitrig serve (tests/web): its JSON interface over HTTP and its
# page in headless Chromium, against build/$1, with Debian's python3.
run_web_tests() {
    local l_Result=0
    QOR_BUILD="$BUILD_ROOT/$1" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -m pytest -q -p no:cacheprovider \
        "$TOP/tests/web" "${@:2}" || l_Result=$?
    if [ "$l_Result" != 0 ]; then
        echo "web tests ($1) failed: pytest exit code $l_Result"
        return 1
    fi
}

run_ctest() {
    local l_Name=$1
    shift
    ctest --test-dir "$BUILD_ROOT/$l_Name" --output-on-failure -j "$JOBS" "$@"
}

# The Windows build's tests run under Wine through CTest's cross-compiling
# emulator: a private prefix in the build folder, booted first, and one
# persistent Wine server with its input and output on /dev/null (otherwise
# each test process starts and stops a server, and CTest can wait forever
# on pipes that Wine's background services hold).
wine_start() {
    export WINEPREFIX="$BUILD_ROOT/$1/wineprefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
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
    local l_Build=$BUILD_ROOT/$l_Name
    local l_Record=$l_Build/retried-tests.txt
    local l_Failed=$l_Build/Testing/Temporary/LastTestsFailed.log
    rm -f "$l_Failed"
    if ! run_ctest "$l_Name" "$@"; then
        if [ ! -s "$l_Failed" ]; then
            return 1
        fi
        l_Retried=$(sed 's/^[0-9]*://' "$l_Failed")
        say "$l_Name: running the failed tests once more (Wine now and then loses a process):" $l_Retried
        ctest --test-dir "$l_Build" --output-on-failure -j "$JOBS" --rerun-failed || l_Result=$?
    fi
    if [ -n "$l_Retried" ] && [ -f "$l_Record" ]; then
        l_Repeated=$(grep -Fx -f "$l_Record" <<<"$l_Retried" || true)
    fi
    printf '%s' "${l_Retried:+$l_Retried$'\n'}" >"$l_Record"
    if [ -n "$l_Repeated" ]; then
        say "$l_Name: retried in the previous run as well, so taken for a real fault:" $l_Repeated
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
    apt_install $WEB_TEST_PACKAGES
    say "set-up: done; both targets' packages and sources are in place"
}

# --- stages --------------------------------------------------------------------
# stage [-f] NAME COMMAND [ARGUMENTS...]: runs COMMAND (a function of this
# file or a program) with its output in build/log/NAME.log, then shows the
# stage's summary: the lines of ctest's, pytest's, GoogleTest's and the
# checks' own closing counts (SUMMARY_PATTERN), or else its last line. A
# failed stage shows the end of its log and is named in the verdict; with
# -f (what later stages need: the set-up, a build) the run stops there.
SUMMARY_PATTERN='^[0-9]+% tests passed|^=*[ ]*[0-9]+ (passed|failed)|^\[  PASSED  \]|^fuzz [^ ]+: |^[a-z-]+: [0-9]+ passed'
STAGES_PASSED=()
STAGES_FAILED=()
STAGES_SKIPPED=()
RUN_STOPPED=""

stage() {
    local l_Fatal="" l_Name l_Log l_Start l_Result l_Summary
    if [ "$1" = -f ]; then
        l_Fatal=1
        shift
    fi
    l_Name=$1
    shift
    if [ -n "$RUN_STOPPED" ]; then
        STAGES_SKIPPED+=("$l_Name")
        return 0
    fi
    mkdir -p "$LOG_DIR"
    l_Log=$LOG_DIR/$l_Name.log
    rm -f "$LOG_DIR/$l_Name.said"
    say "== $l_Name (output in ${l_Log#$TOP/})"
    l_Start=$SECONDS
    set +e
    (
        set -e
        export QOR_STAGE=$l_Name
        "$@"
    ) </dev/null >"$l_Log" 2>&1
    l_Result=$?
    set -e
    if [ "$l_Result" = 0 ]; then
        l_Summary=$(grep -E "$SUMMARY_PATTERN" "$l_Log" || grep -v '^[[:space:]]*$' "$l_Log" | tail -n 1 || true)
        # A last line the stage said already is not repeated.
        if [ -n "$l_Summary" ] && ! grep -qsxF -- "$l_Summary" "$LOG_DIR/$l_Name.said"; then
            printf '   %s\n' "${l_Summary//$'\n'/$'\n'   }" >&3
        fi
        say "== $l_Name: passed ($((SECONDS - l_Start)) s)"
        STAGES_PASSED+=("$l_Name")
        return 0
    fi
    say "-- the last 40 lines of ${l_Log#$TOP/}:"
    tail -n 40 "$l_Log" >&3
    say "== $l_Name: FAILED (exit status $l_Result, $((SECONDS - l_Start)) s; the whole output: ${l_Log#$TOP/})"
    STAGES_FAILED+=("$l_Name")
    if [ -n "$l_Fatal" ]; then
        RUN_STOPPED=$l_Name
    fi
}

# The run's last line: whether every stage passed, else which failed; the
# exit status is 0 only when all passed.
verdict() {
    local l_What=$1 l_Time
    l_Time="$((SECONDS / 60)) min $((SECONDS % 60)) s"
    if [ ${#STAGES_FAILED[@]} = 0 ]; then
        say "qor.sh $l_What: PASSED: all ${#STAGES_PASSED[@]} stages (${STAGES_PASSED[*]}) in $l_Time"
        return 0
    fi
    local l_Failed l_Text
    l_Failed=$(printf '%s, ' "${STAGES_FAILED[@]}")
    l_Text="qor.sh $l_What: FAILED: stage ${l_Failed%, } failed"
    [ ${#STAGES_FAILED[@]} -gt 1 ] && l_Text="qor.sh $l_What: FAILED: stages ${l_Failed%, } failed"
    [ -n "$RUN_STOPPED" ] && [ ${#STAGES_SKIPPED[@]} -gt 0 ] && l_Text="$l_Text; not run, as $RUN_STOPPED failed: ${STAGES_SKIPPED[*]}"
    say "$l_Text; ${#STAGES_PASSED[@]} passed; in $l_Time; logs in ${LOG_DIR#$TOP/}/"
    return 1
}

# --- what the stages run -------------------------------------------------------

# intercept_tls_get_addr=0: the runtime of GCC 12 and clang 14 takes a
# library's thread-local block that malloc happened to place 16 bytes into
# a page for an old glibc's block header and reads its start and size from
# the bytes before it; the leak check then ends in "Tracer caught signal
# 11" after the test passed (the tests that load the library with dlopen,
# now and then). The leak check still reaches those blocks through the
# thread's block table, which is on the heap.
run_asan_tests() {
    ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        run_ctest asan
}

# The installed packages as a user meets them: examples/consumer built against
# the installed Linux tree and the Windows zip (find_package and pkg-config),
# run on the simulated system; the Debian package's dependencies and its
# pxitrig demo (tests/packaging/consumer_check.sh).
packaging_check() {
    apt_install dpkg-dev file lintian unzip
    if [ "$1" = linux ]; then
        bash "$TOP/tests/packaging/consumer_check.sh" linux "$BUILD_ROOT/linux" "$BUILD_ROOT/consumer-linux"
    else
        bash "$TOP/tests/packaging/consumer_check.sh" windows "$BUILD_ROOT/win" "$BUILD_ROOT/consumer-win" \
            "$TOP/cmake/mingw-w64-i686.cmake"
    fi
}

# The README's order in a fresh build folder: the demo (which builds only what
# it runs), then 'qor.sh install PREFIX'; the installed pxitrig's demo must
# then print what the build's printed (tests/packaging/install_after_demo.sh).
install_check() {
    bash "$TOP/tests/packaging/install_after_demo.sh" "$TOP/qor.sh" "$BUILD_ROOT/install-check"
}

# --- commands --------------------------------------------------------------------

cmd_setup() {
    stage -f setup setup_all
    verdict setup
}

# One stage a line; a stage that later ones need takes -f.
cmd_test() {
    if [ $# -gt 0 ]; then
        echo "qor.sh test takes no arguments (given: $*)" >&2
        exit 2
    fi
    say "qor.sh test: set-up, then the Linux, sanitizer, fuzz and Windows builds and their tests," \
        "and the packaging checks; each stage's output goes to ${LOG_DIR#$TOP/}/STAGE.log"
    stage -f setup setup_all
    stage -f linux-build configure_and_build linux -DQORPXITRM_WERROR=ON
    stage linux-tests run_ctest linux
    stage python-tests run_python_tests linux
    stage web-tests run_web_tests linux
    stage -f asan-build configure_and_build asan -DQORPXITRM_WERROR=ON -DQORPXITRM_SANITIZE=ON -DQORPXITRM_BUILD_BENCH=OFF
    stage asan-tests run_asan_tests
    stage tsan-stress run_tsan_stress
    stage fuzz run_fuzzers "${QOR_FUZZ_SECONDS:-15}"
    stage -f win-build configure_and_build_windows -DQORPXITRM_WERROR=ON
    stage win-tests run_wine_ctest win
    stage packaging-linux packaging_check linux
    stage packaging-windows packaging_check windows
    stage install-after-demo install_check
    verdict test
}

# Only what the demo runs is built: the library, the stand-ins it loads and
# pxitrig (the pxitrig target depends on them); the tests and benchmarks are
# left for 'qor.sh test' and 'qor.sh bench'. What it does goes to the error
# stream, so the demo's own output stays clean.
cmd_demo() {
    exec 3>&2
    say "qor.sh demo: set-up and build (their output in ${LOG_DIR#$TOP/}/), then build/linux/bin/pxitrig demo"
    stage -f setup setup_linux
    [ -z "$RUN_STOPPED" ] || exit 1
    say "qor.sh demo: configuring the Linux build in ${BUILD_ROOT#$TOP/}/linux and building the library," \
        "the stand-ins and pxitrig (the first time some 20 s on 8 cores; the tests and benchmarks are not built)"
    stage -f demo-build configure_and_build_target linux pxitrig
    [ -z "$RUN_STOPPED" ] || exit 1
    say "qor.sh demo: running ${BUILD_ROOT#$TOP/}/linux/bin/pxitrig demo"
    local l_Exit=0
    "$BUILD_ROOT/linux/bin/pxitrig" demo "$@" || l_Exit=$?
    say "qor.sh demo: the same system as a web page: ${BUILD_ROOT#$TOP/}/linux/bin/pxitrig --sim pxitrig-demo.json" \
        "serve, then open http://127.0.0.1:8080/ in a browser (Ctrl-C stops the server)"
    exit $l_Exit
}

# The README's picture of the page, taken by the browser test on the demo
# system (tests/web/test_browser.py) and written to docs/pxitrig-serve.png.
cmd_screenshot() {
    stage -f setup setup_linux
    stage -f web-setup apt_install $WEB_TEST_PACKAGES
    stage -f screenshot-build configure_and_build_targets linux pxitrig qorpxitrm_quickclock
    stage screenshot take_screenshot
    verdict screenshot
}

configure_and_build_targets() {
    configure "$1"
    build "$@"
}

take_screenshot() {
    QOR_SCREENSHOT="$TOP/docs/pxitrig-serve.png" run_web_tests linux -k screenshot
    say "screenshot: docs/pxitrig-serve.png"
}

# A build of its own (build/install: no tests, no benchmarks, configured for
# PREFIX, so that below /usr the library goes to the multiarch folder), all
# of it installed: the default components and the stand-ins (component sim),
# which pxitrig demo and --sim need.
cmd_install() {
    if [ $# != 1 ]; then
        echo "usage: bash qor.sh install PREFIX   (for example /usr/local)" >&2
        exit 2
    fi
    local l_Prefix
    l_Prefix=$(realpath -m "$1")
    stage -f setup setup_linux
    stage -f install-build configure_and_build install -DCMAKE_INSTALL_PREFIX="$l_Prefix" \
        -DQORPXITRM_BUILD_TESTS=OFF -DQORPXITRM_BUILD_BENCH=OFF
    stage -f install install_all "$l_Prefix"
    verdict install
}

install_all() {
    say "installing below $1: the header, the library, pxitrig and its manual page, the CMake and pkg-config" \
        "files, the Python package, the documents, the stand-ins and the example systems"
    cmake --install "$BUILD_ROOT/install" --prefix "$1"
    cmake --install "$BUILD_ROOT/install" --prefix "$1" --component sim
    local l_LibDir
    l_LibDir=$1/$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$BUILD_ROOT/install/CMakeCache.txt")
    if grep -qsxF -- "$l_LibDir" /etc/ld.so.conf /etc/ld.so.conf.d/*.conf || [ "$l_LibDir" = /usr/lib ]; then
        if [ "$(id -u)" = 0 ]; then
            say "changing the system: ldconfig, so that the loader's cache knows $l_LibDir/libqorpxitrm.so.4"
            ldconfig
        else
            say "run ldconfig as root, so that programs linked with -lqorpxitrm find $l_LibDir/libqorpxitrm.so.4"
        fi
    else
        say "$l_LibDir is not a folder the loader searches: programs linked with -lqorpxitrm need" \
            "-Wl,-rpath,$l_LibDir or LD_LIBRARY_PATH (pxitrig finds the library itself)"
    fi
    say "installed below $1; try: $1/bin/pxitrig demo"
}

cmd_fuzz() {
    stage -f setup setup_linux
    stage fuzz run_fuzzers "${1:-300}"
    verdict fuzz
}

# A build folder of their own (Release), so that switching between tests
# and benchmarks rebuilds nothing. The benchmarks' tables go to the console.
cmd_bench() {
    stage -f setup setup_linux
    stage -f bench-build configure_and_build bench -DCMAKE_BUILD_TYPE=Release -DQORPXITRM_BUILD_TESTS=OFF
    [ -z "$RUN_STOPPED" ] || exit 1
    "$BUILD_ROOT/bench/bin/qorpxitrm_bench" "$@"
}

# The comment lines at the top of this file, without their "# ".
usage() {
    awk 'NR == 1 { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$0"
}

case "${1:-}" in
    setup) cmd_setup ;;
    test) shift; cmd_test "$@" ;;
    demo) shift; cmd_demo "$@" ;;
    install) shift; cmd_install "$@" ;;
    bench) shift; cmd_bench "$@" ;;
    fuzz) shift; cmd_fuzz "$@" ;;
    screenshot) cmd_screenshot ;;
    -h | --help | help) usage ;;
    *) usage >&2; exit 2 ;;
esac

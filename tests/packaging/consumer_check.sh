#!/usr/bin/env bash
# The installed package as a user meets it. For each target: install the
# build (with the component sim) and package it (Debian package / zip), build
# examples/consumer against the installed tree with find_package and with
# pkg-config, and run both programs on the simulated system (the Windows
# ones under Wine). The Debian package's dependencies are checked against
# what its ELF files load.
#   consumer_check.sh linux BUILD_DIR WORK_DIR
#   consumer_check.sh windows BUILD_DIR WORK_DIR TOOLCHAIN_FILE
set -euo pipefail

TOP=$(cd "$(dirname "$0")/../.." && pwd)
CONSUMER=$TOP/examples/consumer
SYSTEM=qor-3segment.json
TARGET=$1
BUILD=$2
WORK=$3

say() {
    echo "== consumer ($TARGET): $*"
}

fail() {
    echo "consumer check ($TARGET) failed: $*" >&2
    exit 1
}

# run_consumer NAME COMMAND...: runs a consumer, shows its transcript on failure.
run_consumer() {
    local l_Name=$1
    shift
    if "$@" >"$WORK/$l_Name.log" 2>&1 && grep -q "^consumer ok" "$WORK/$l_Name.log"; then
        say "$l_Name: $(tail -n 1 "$WORK/$l_Name.log")"
    else
        cat "$WORK/$l_Name.log" >&2
        fail "$l_Name did not run as expected"
    fi
}

# Every system library that an ELF file of the unpacked package loads must
# belong to a package named in the Depends field.
check_deb_dependencies() {
    local l_Deb=$1 l_Root=$WORK/deb-root l_Depends l_File l_Library l_Owner l_Missing=""
    rm -rf "$l_Root"
    dpkg-deb -x "$l_Deb" "$l_Root"
    say "Depends: $(dpkg-deb -f "$l_Deb" Depends)"
    # The package names of Depends, one a line, without versions.
    l_Depends=$(dpkg-deb -f "$l_Deb" Depends | tr ',|' '\n\n' | sed 's/(.*//; s/[[:space:]]//g' | grep -v '^$')
    for l_Package in libc6 libcjson1; do
        echo "$l_Depends" | grep -Fxq "$l_Package" || fail "Depends lacks $l_Package"
    done
    # The library carries its C++ runtime: it must not need libstdc++.
    if readelf -d "$l_Root"/usr/lib/libqorpxitrm.so.* | grep -q 'NEEDED.*libstdc++'; then
        fail "libqorpxitrm.so links libstdc++ dynamically"
    fi
    while IFS= read -r l_File; do
        file -b "$l_File" | grep -q '^ELF' || continue
        while IFS= read -r l_Library; do
            case "$l_Library" in
                "$l_Root"/*) continue ;;
            esac
            l_Owner=$(dpkg -S "$l_Library" 2>/dev/null || dpkg -S "$(readlink -f "$l_Library")" 2>/dev/null ||
                      dpkg -S "${l_Library#/usr}" 2>/dev/null || dpkg -S "/usr$l_Library" 2>/dev/null || true)
            l_Owner=${l_Owner%%:*}
            [ -n "$l_Owner" ] || fail "no package owns $l_Library (needed by ${l_File#$l_Root})"
            echo "$l_Depends" | grep -Fxq "$l_Owner" || l_Missing="$l_Missing $l_Owner(${l_File#$l_Root})"
        done < <(LD_LIBRARY_PATH="$l_Root/usr/lib" ldd "$l_File" 2>/dev/null | awk '/=> \// { print $3 } /^\t\/.*\(0x/ { print $1 }')
    done < <(find "$l_Root" -type f)
    [ -z "$l_Missing" ] || fail "Depends lacks:$l_Missing"
    say "every library the package's programs load is in Depends"
}

linux_check() {
    local l_Prefix=$WORK/prefix l_Deb
    rm -rf "$WORK"
    mkdir -p "$WORK/pkgconfig"
    say "cmake --install $BUILD --prefix $l_Prefix (and --component sim)"
    cmake --install "$BUILD" --prefix "$l_Prefix" >"$WORK/install.log"
    cmake --install "$BUILD" --prefix "$l_Prefix" --component sim >>"$WORK/install.log"

    say "find_package(qorpxitrm)"
    cmake -S "$CONSUMER" -B "$WORK/cmake" -DCMAKE_PREFIX_PATH="$l_Prefix" >"$WORK/cmake.log"
    cmake --build "$WORK/cmake" >>"$WORK/cmake.log" || { cat "$WORK/cmake.log" >&2; fail "find_package build"; }
    say "pkg-config qorpxitrm"
    cp "$CONSUMER/consumer.c" "$CONSUMER/Makefile" "$WORK/pkgconfig/"
    make -s -C "$WORK/pkgconfig" PKG_CONFIG_PATH="$l_Prefix/lib/pkgconfig" >"$WORK/make.log" 2>&1 ||
        { cat "$WORK/make.log" >&2; fail "pkg-config build"; }

    # The controller disk of the example system, written by the installed tool.
    env -u QOR_RT_ROOT -u QOR_SIM_SYSTEM "$l_Prefix/bin/pxitrig" --sim "$SYSTEM" --root "$WORK/disk" chassis \
        >"$WORK/disk.log" 2>&1 || { cat "$WORK/disk.log" >&2; fail "pxitrig could not build the disk"; }
    local l_Environment=(QOR_RT_ROOT="$WORK/disk"
                         QOR_SIM_SYSTEM="$l_Prefix/share/qorpxitrm/examples/$SYSTEM"
                         LD_LIBRARY_PATH="$l_Prefix/lib/qorpxitrm/sim:$l_Prefix/lib")
    run_consumer find_package env "${l_Environment[@]}" "$WORK/cmake/consumer"
    run_consumer pkg-config env "${l_Environment[@]}" "$WORK/pkgconfig/consumer"

    say "cpack -G DEB"
    (cd "$BUILD" && rm -f qorpxitrm_*.deb && cpack -G DEB -Wno-dev >"$WORK/cpack.log" 2>&1) ||
        { cat "$WORK/cpack.log" >&2; fail "cpack"; }
    l_Deb=$(ls "$BUILD"/qorpxitrm_*.deb)
    say "$(basename "$l_Deb")"
    check_deb_dependencies "$l_Deb"
    for l_File in usr/bin/pxitrig usr/include/qorpxitrm.h usr/lib/libqorpxitrm.so.4 usr/lib/cmake/qorpxitrm/qorpxitrmConfig.cmake \
                  usr/lib/pkgconfig/qorpxitrm.pc usr/lib/qorpxitrm/sim/qorqpxi.dll usr/share/man/man1/pxitrig.1 \
                  usr/share/qorpxitrm/examples/$SYSTEM usr/share/doc/qorpxitrm/api.md; do
        [ -e "$WORK/deb-root/$l_File" ] || fail "the Debian package lacks /$l_File"
    done
    # The packaged tool's demo, from the unpacked package.
    env -u QOR_RT_ROOT -u QOR_SIM_SYSTEM -u LD_LIBRARY_PATH "$WORK/deb-root/usr/bin/pxitrig" demo \
        >"$WORK/deb-demo.log" 2>&1 || { cat "$WORK/deb-demo.log" >&2; fail "the packaged pxitrig demo"; }
    say "packaged pxitrig demo: $(tail -n 1 "$WORK/deb-demo.log")"
    echo "consumer-linux: 4 passed, 0 failed"
}

windows_check() {
    local l_Toolchain=$4 l_Zip l_Prefix
    rm -rf "$WORK"
    mkdir -p "$WORK/pkgconfig"
    say "cpack -G ZIP"
    (cd "$BUILD" && rm -f qorpxitrm-*-win32.zip && cpack -G ZIP >"$WORK/cpack.log" 2>&1) ||
        { cat "$WORK/cpack.log" >&2; fail "cpack"; }
    l_Zip=$(ls "$BUILD"/qorpxitrm-*-win32.zip)
    say "$(basename "$l_Zip")"
    (cd "$WORK" && cmake -E tar xf "$l_Zip")
    l_Prefix=$WORK/$(basename "$l_Zip" .zip)
    for l_File in bin/qorpxitrm.dll bin/pxitrig.exe lib/libqorpxitrm.dll.a include/qorpxitrm.h \
                  lib/cmake/qorpxitrm/qorpxitrmConfig.cmake lib/pkgconfig/qorpxitrm.pc lib/qorpxitrm/sim/qorqpxi.dll \
                  share/man/man1/pxitrig.1 share/qorpxitrm/examples/$SYSTEM share/doc/qorpxitrm/api.md; do
        [ -f "$l_Prefix/$l_File" ] || fail "the zip lacks $l_File"
    done

    say "find_package(qorpxitrm) with the cross toolchain"
    cmake -S "$CONSUMER" -B "$WORK/cmake" -DCMAKE_TOOLCHAIN_FILE="$l_Toolchain" \
        -Dqorpxitrm_DIR="$l_Prefix/lib/cmake/qorpxitrm" >"$WORK/cmake.log"
    cmake --build "$WORK/cmake" >>"$WORK/cmake.log" || { cat "$WORK/cmake.log" >&2; fail "find_package build"; }
    say "pkg-config qorpxitrm with the cross compiler"
    cp "$CONSUMER/consumer.c" "$CONSUMER/Makefile" "$WORK/pkgconfig/"
    make -s -C "$WORK/pkgconfig" CC=i686-w64-mingw32-gcc-posix EXE=.exe PKG_CONFIG_PATH="$l_Prefix/lib/pkgconfig" \
        >"$WORK/make.log" 2>&1 || { cat "$WORK/make.log" >&2; fail "pkg-config build"; }

    # A private Wine prefix and one persistent server, detached from our pipes.
    export WINEPREFIX="$WORK/wineprefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset DISPLAY
    mkdir -p "$WINEPREFIX"
    wineserver -p </dev/null >/dev/null 2>&1
    wineboot </dev/null >/dev/null 2>&1
    trap 'wineserver -k </dev/null >/dev/null 2>&1 || true' EXIT
    env -u QOR_RT_ROOT -u QOR_SIM_SYSTEM wine "$l_Prefix/bin/pxitrig.exe" --sim "$SYSTEM" --root "$(winepath -w "$WORK/disk")" chassis \
        </dev/null >"$WORK/disk.log" 2>&1 || { cat "$WORK/disk.log" >&2; fail "pxitrig.exe could not build the disk"; }
    local l_Environment=(QOR_RT_ROOT="$(winepath -w "$WORK/disk")"
                         QOR_SIM_SYSTEM="$(winepath -w "$l_Prefix/share/qorpxitrm/examples/$SYSTEM")"
                         WINEPATH="$(winepath -w "$l_Prefix/bin");$(winepath -w "$l_Prefix/lib/qorpxitrm/sim")")
    run_consumer find_package env "${l_Environment[@]}" wine "$WORK/cmake/consumer.exe" </dev/null
    run_consumer pkg-config env "${l_Environment[@]}" wine "$WORK/pkgconfig/consumer.exe" </dev/null
    wineserver -k </dev/null >/dev/null 2>&1 || true
    trap - EXIT
    echo "consumer-windows: 3 passed, 0 failed"
}

case "$TARGET" in
    linux) linux_check ;;
    windows) windows_check "$@" ;;
    *) fail "unknown target $TARGET" ;;
esac

#!/usr/bin/env bash
# The installed package as a user meets it. For each target: install the
# build (with the component sim) and package it (Debian package / zip), build
# examples/consumer against the installed tree with find_package and with
# pkg-config, and run both programs on the simulated system (the Windows
# ones under Wine). The Debian packages: each holds its files, a copyright
# file and a changelog, stripped binaries whose debug information is in its
# -dbgsym package, dependencies that cover what its ELF files load, and
# lintian reports no error on any of them.
#   consumer_check.sh linux BUILD_DIR WORK_DIR
#   consumer_check.sh windows BUILD_DIR WORK_DIR TOOLCHAIN_FILE
set -euo pipefail

TOP=$(cd "$(dirname "$0")/../.." && pwd)
CONSUMER=$TOP/examples/consumer
SYSTEM=qor-3segment.json
# Debian's multiarch folder (x86_64-linux-gnu): the library's folder below a
# Linux prefix.
MULTIARCH=$(gcc -print-multiarch)
LIBDIR=lib/$MULTIARCH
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

# The Debian packages, as the distribution splits a library, and the files
# each must hold. A new package is one more row here and in cmake/Install.cmake.
DEB_PACKAGES="libqorpxitrm4 libqorpxitrm-dev pxitrig qorpxitrm-sim python3-qorpxitrm"
deb_files() {
    case "$1" in
        libqorpxitrm4) echo "usr/$LIBDIR/libqorpxitrm.so.4" ;;
        libqorpxitrm-dev) echo "usr/include/qorpxitrm.h usr/$LIBDIR/libqorpxitrm.so usr/$LIBDIR/cmake/qorpxitrm/qorpxitrmConfig.cmake
                               usr/$LIBDIR/pkgconfig/qorpxitrm.pc usr/share/doc/qorpxitrm/api.md" ;;
        pxitrig) echo "usr/bin/pxitrig usr/share/man/man1/pxitrig.1.gz" ;;
        qorpxitrm-sim) echo "usr/$LIBDIR/qorpxitrm/sim/qorqpxi.dll usr/share/qorpxitrm/examples/$SYSTEM" ;;
        python3-qorpxitrm) echo "usr/lib/python3/dist-packages/qorpxitrm/__init__.py usr/lib/python3/dist-packages/qorpxitrm/py.typed
                                usr/lib/python3/dist-packages/qorpxitrm/_codes.py usr/lib/python3/dist-packages/qorpxitrm/_layout.py" ;;
    esac
}

# The package names of a package's Depends field, one a line, without versions.
deb_depends() {
    dpkg-deb -f "$1" Depends | tr ',|' '\n\n' | sed 's/(.*//; s/[[:space:]]//g' | grep -v '^$' || true
}

# check_deb_dependencies DEB ROOT: every library that an ELF file of the
# package loads (found in ROOT, where every package is unpacked, or on the
# system) belongs to a package named in its Depends field.
check_deb_dependencies() {
    local l_Deb=$1 l_Root=$2 l_Own=$WORK/own l_Depends l_File l_Library l_Owner l_Missing=""
    l_Depends=$(deb_depends "$l_Deb")
    rm -rf "$l_Own"
    dpkg-deb -x "$l_Deb" "$l_Own"
    while IFS= read -r l_File; do
        file -b "$l_File" | grep -q '^ELF' || continue
        while IFS= read -r l_Library; do
            case "$l_Library" in
                "$l_Root"/*)
                    l_Owner=$(grep -lFx "./${l_Library#$l_Root/}" "$WORK"/*.contents | head -n 1)
                    l_Owner=$(basename "${l_Owner%.contents}")
                    [ "$l_Owner" != "$(dpkg-deb -f "$l_Deb" Package)" ] || continue ;;
                *)
                    l_Owner=$(dpkg -S "$l_Library" 2>/dev/null || dpkg -S "$(readlink -f "$l_Library")" 2>/dev/null ||
                              dpkg -S "${l_Library#/usr}" 2>/dev/null || dpkg -S "/usr$l_Library" 2>/dev/null || true)
                    l_Owner=${l_Owner%%:*} ;;
            esac
            [ -n "$l_Owner" ] || fail "no package owns $l_Library (needed by ${l_File#$l_Own})"
            echo "$l_Depends" | grep -Fxq "$l_Owner" || l_Missing="$l_Missing $l_Owner(${l_File#$l_Own})"
        done < <(LD_LIBRARY_PATH="$l_Root/usr/$LIBDIR" ldd "$l_File" 2>/dev/null | awk '/=> \// { print $3 } /^\t\/.*\(0x/ { print $1 }')
    done < <(find "$l_Own" -type f)
    [ -z "$l_Missing" ] || fail "$(basename "$l_Deb"): Depends lacks:$l_Missing"
}

# check_debian_packages BUILD: the packages of one cpack run, unpacked
# together into $WORK/deb-root as an installation of all of them would be.
check_debian_packages() {
    local l_Build=$1 l_Root=$WORK/deb-root l_Package l_Deb l_Ddeb l_File l_Id l_Version l_Errors
    rm -rf "$l_Root"
    mkdir -p "$l_Root"
    for l_Package in $DEB_PACKAGES; do
        l_Deb=$(ls "$l_Build/${l_Package}_"*.deb 2>/dev/null) || fail "cpack made no package $l_Package"
        dpkg-deb -x "$l_Deb" "$l_Root"
        dpkg-deb -c "$l_Deb" | awk '{ print $6 }' | sed 's,/$,,' >"$WORK/$l_Package.contents"
    done
    l_Version=$(dpkg-deb -f "$(ls "$l_Build"/libqorpxitrm4_*.deb)" Version)
    for l_Package in $DEB_PACKAGES; do
        l_Deb=$(ls "$l_Build/${l_Package}_"*.deb)
        say "$(basename "$l_Deb"): Depends: $(dpkg-deb -f "$l_Deb" Depends)"
        for l_File in $(deb_files "$l_Package") usr/share/doc/$l_Package/copyright usr/share/doc/$l_Package/changelog.gz; do
            grep -Fxq "./$l_File" "$WORK/$l_Package.contents" || fail "$l_Package lacks /$l_File"
        done
        # The changelog's latest entry is this version.
        zcat "$l_Root/usr/share/doc/$l_Package/changelog.gz" >"$WORK/changelog"
        [ "$(dpkg-parsechangelog -l "$WORK/changelog" -S Version)" = "$l_Version" ] ||
            fail "$l_Package: the changelog's latest version is not $l_Version"
        check_deb_dependencies "$l_Deb" "$l_Root"
        # Binaries are stripped; their debug information is in PACKAGE-dbgsym
        # under their build ID, where gdb looks for it.
        l_Ddeb=$(ls "$l_Build/${l_Package}-dbgsym_"*.ddeb 2>/dev/null || true)
        : >"$WORK/dbgsym.contents"
        [ -z "$l_Ddeb" ] || dpkg-deb -c "$l_Ddeb" | awk '{ print $6 }' >"$WORK/dbgsym.contents"
        while IFS= read -r l_File; do
            file -b "$l_Root/$l_File" | grep -q '^ELF' || continue
            file -b "$l_Root/$l_File" | grep -q ', stripped' || fail "$l_Package: /$l_File is not stripped"
            l_Id=$(readelf -n "$l_Root/$l_File" | sed -n 's/.*Build ID: *//p')
            [ -n "$l_Id" ] && grep -Fxq "./usr/lib/debug/.build-id/${l_Id:0:2}/${l_Id:2}.debug" "$WORK/dbgsym.contents" ||
                fail "$l_Package: no debug information for /$l_File in a ${l_Package}-dbgsym package"
        done < <(sed -n 's,^\./,,p' "$WORK/$l_Package.contents")
    done
    # The dynamic loader's cache is renewed through dpkg's ldconfig trigger.
    dpkg-deb --ctrl-tarfile "$(ls "$l_Build"/libqorpxitrm4_*.deb)" | tar -xO ./triggers >"$WORK/triggers" 2>/dev/null || true
    grep -qx 'activate-noawait ldconfig' "$WORK/triggers" || fail "libqorpxitrm4 does not activate the ldconfig trigger"
    # The library carries its C++ runtime: it must not need libstdc++.
    if readelf -d "$l_Root/usr/$LIBDIR/libqorpxitrm.so.4" | grep -q 'NEEDED.*libstdc++'; then
        fail "libqorpxitrm.so links libstdc++ dynamically"
    fi
    # The manual page is compressed and is the page the build wrote.
    zcat "$l_Root/usr/share/man/man1/pxitrig.1.gz" >"$WORK/pxitrig.1"
    cmp -s "$WORK/pxitrig.1" "$l_Build/tools/pxitrig/man/pxitrig.1" ||
        fail "/usr/share/man/man1/pxitrig.1.gz is not the compressed manual page"
    say "every package holds its files, copyright and changelog, stripped binaries with their debug packages"
    check_debian_conventions "$l_Build" "$l_Root"
    say "lintian --pedantic"
    lintian --pedantic --display-info --tag-display-limit 0 "$l_Build"/*.deb "$l_Build"/*.ddeb >"$WORK/lintian.log" 2>&1 || true
    l_Errors=$(grep -E '^[EWPIXOC]: ' "$WORK/lintian.log" | grep -vE -f <(printf '%s\n' "$LINTIAN_ACCEPTED") || true)
    [ -z "$l_Errors" ] || { cat "$WORK/lintian.log" >&2; fail "lintian reports:"$'\n'"$l_Errors"; }
    say "lintian --pedantic: no error, no warning, no tag but the $(grep -cE '^[EWPIXOC]: ' "$WORK/lintian.log" || true)" \
        "accepted info tags: $(grep -E '^[EWPIXOC]: ' "$WORK/lintian.log" | awk '{ print $3 }' | sort -u | tr '\n' ' ')"
}

# The lintian tags the packages keep, each an extended regular expression
# of a line of lintian's output, for its reason (any other tag, error,
# warning, pedantic or info, fails the check):
# - cannot-check-whether-usr-share-doc-symlink-points-to-foreign-package:
#   each PACKAGE-dbgsym links /usr/share/doc/PACKAGE-dbgsym to the folder of
#   PACKAGE, on which it depends with the same version, as debhelper makes
#   debug packages; lintian looks at one package at a time and cannot see
#   that folder.
# - hardening-no-fortify-functions of the stand-ins only: they are compiled
#   with -D_FORTIFY_SOURCE=2 like every binary, but none of their calls of
#   libc has a buffer whose size the compiler knows (memcpy, fread of sizes
#   known at run time), so no call could be checked; the tag would show a
#   missing flag of the library or pxitrig.
LINTIAN_ACCEPTED='^I: [a-z0-9.+-]+-dbgsym: cannot-check-whether-usr-share-doc-symlink-points-to-foreign-package$
^I: qorpxitrm-sim: hardening-no-fortify-functions \[usr/lib/[^/]+/qorpxitrm/sim/[^/]+\]$'

# The package descriptions whole: texts with a ';' lost their ends to CMake's
# list separator ("PACKAGE|words its description holds").
DESCRIPTION_CASES="libqorpxitrm4|clear what they hold; requests can be stored and made again at every start.
qorpxitrm-sim|without PXI hardware; pxitrig demo needs them."

# check_debian_conventions BUILD ROOT: the packages as Debian's own are made:
# whole descriptions; a symbols file for the library naming exactly its
# exports; qorpxitrm.pc with the prefix /usr, so that pkg-config prints no
# system folder; and every binary with relocations read-only after an
# immediate binding and, where it calls one, libc's checked calls.
check_debian_conventions() {
    local l_Build=$1 l_Root=$2 l_Case l_Package l_Text l_Deb l_File l_Flags l_Symbols l_Exports l_Count=0
    while IFS= read -r l_Case; do
        l_Package=${l_Case%%|*}
        l_Text=${l_Case#*|}
        l_Deb=$(ls "$l_Build/${l_Package}_"*.deb)
        dpkg-deb -f "$l_Deb" Description | sed '1d; s/^ //' | tr '\n' ' ' | grep -qF -- "$l_Text" ||
            fail "$l_Package: the description lacks '$l_Text': $(dpkg-deb -f "$l_Deb" Description)"
    done <<<"$DESCRIPTION_CASES"
    l_Deb=$(ls "$l_Build"/libqorpxitrm4_*.deb)
    l_Symbols=$(dpkg-deb --ctrl-tarfile "$l_Deb" | tar -xO ./symbols 2>/dev/null | sed -n 's/^ \([^@]*\)@Base .*/\1/p' | sort)
    l_Exports=$(nm -D --defined-only "$l_Root/usr/$LIBDIR/libqorpxitrm.so.4" | awk '{ print $3 }' | sort)
    [ -n "$l_Symbols" ] && [ "$l_Symbols" = "$l_Exports" ] ||
        fail "libqorpxitrm4's symbols file names '$(echo $l_Symbols)', the library exports '$(echo $l_Exports)'"
    grep -qx 'prefix=/usr' "$l_Root/usr/$LIBDIR/pkgconfig/qorpxitrm.pc" ||
        fail "the packaged qorpxitrm.pc does not say prefix=/usr: $(head -n 1 "$l_Root/usr/$LIBDIR/pkgconfig/qorpxitrm.pc")"
    l_Flags=$(PKG_CONFIG_PATH= PKG_CONFIG_LIBDIR="$l_Root/usr/$LIBDIR/pkgconfig" pkg-config --cflags --libs qorpxitrm)
    [ "$(echo $l_Flags)" = "-lqorpxitrm" ] || fail "pkg-config --cflags --libs qorpxitrm prints '$l_Flags', not -lqorpxitrm alone"
    while IFS= read -r l_File; do
        file -b "$l_File" | grep -q '^ELF' || continue
        readelf -lW "$l_File" | grep -q 'GNU_RELRO' || fail "${l_File#$l_Root} has no read-only relocations (-z relro)"
        readelf -dW "$l_File" | grep -qE '\(BIND_NOW\)|\(FLAGS\).*BIND_NOW' || fail "${l_File#$l_Root} is not bound at once (-z now)"
        l_Count=$((l_Count + 1))
    done < <(find "$l_Root" -type f ! -path '*/usr/lib/debug/*')
    say "descriptions whole, symbols file of the $(echo "$l_Exports" | wc -l) exports, pkg-config: $(echo $l_Flags)," \
        "$l_Count binaries with relro and bind-now"
}

linux_check() {
    local l_Prefix=$WORK/prefix
    rm -rf "$WORK"
    mkdir -p "$WORK/pkgconfig"
    say "cmake --install $BUILD --prefix $l_Prefix (and --component sim)"
    cmake --install "$BUILD" --prefix "$l_Prefix" >"$WORK/install.log"
    cmake --install "$BUILD" --prefix "$l_Prefix" --component sim >>"$WORK/install.log"

    # As the README says: a plain install leaves out the stand-ins, and the
    # demo and --sim then stop with exit status 3, saying that the stand-ins
    # are not installed and how to get them.
    cmake --install "$BUILD" --prefix "$WORK/prefix-nosim" >>"$WORK/install.log"
    local l_Status
    for l_Command in "demo" "--sim qor-3segment.json chassis"; do
        l_Status=0
        # shellcheck disable=SC2086 # the command's words
        env -u QOR_RT_ROOT -u QOR_SIM_SYSTEM "$WORK/prefix-nosim/bin/pxitrig" $l_Command >"$WORK/nosim.log" 2>&1 ||
            l_Status=$?
        if [ "$l_Status" != 3 ] || ! grep -q "the simulated system's stand-ins are not installed" "$WORK/nosim.log" ||
            ! grep -q 'qorpxitrm-sim' "$WORK/nosim.log" || ! grep -q -- '--component sim' "$WORK/nosim.log"; then
            cat "$WORK/nosim.log" >&2
            fail "pxitrig $l_Command without the component sim did not say that the stand-ins are missing (exit $l_Status)"
        fi
    done
    rm -rf "$WORK/prefix-nosim"

    say "find_package(qorpxitrm)"
    cmake -S "$CONSUMER" -B "$WORK/cmake" -DCMAKE_PREFIX_PATH="$l_Prefix" >"$WORK/cmake.log"
    cmake --build "$WORK/cmake" >>"$WORK/cmake.log" || { cat "$WORK/cmake.log" >&2; fail "find_package build"; }
    say "pkg-config qorpxitrm"
    cp "$CONSUMER/consumer.c" "$CONSUMER/Makefile" "$WORK/pkgconfig/"
    make -s -C "$WORK/pkgconfig" PKG_CONFIG_PATH="$l_Prefix/$LIBDIR/pkgconfig" >"$WORK/make.log" 2>&1 ||
        { cat "$WORK/make.log" >&2; fail "pkg-config build"; }

    # The controller disk of the example system, written by the installed tool.
    env -u QOR_RT_ROOT -u QOR_SIM_SYSTEM "$l_Prefix/bin/pxitrig" --sim "$SYSTEM" --root "$WORK/disk" chassis \
        >"$WORK/disk.log" 2>&1 || { cat "$WORK/disk.log" >&2; fail "pxitrig could not build the disk"; }
    local l_Environment=(QOR_RT_ROOT="$WORK/disk"
                         QOR_SIM_SYSTEM="$l_Prefix/share/qorpxitrm/examples/$SYSTEM"
                         LD_LIBRARY_PATH="$l_Prefix/$LIBDIR/qorpxitrm/sim:$l_Prefix/$LIBDIR")
    run_consumer find_package env "${l_Environment[@]}" "$WORK/cmake/consumer"
    run_consumer pkg-config env "${l_Environment[@]}" "$WORK/pkgconfig/consumer"

    say "cpack -G DEB"
    (cd "$BUILD" && rm -f ./*.deb ./*.ddeb && cpack -G DEB -Wno-dev >"$WORK/cpack.log" 2>&1) ||
        { cat "$WORK/cpack.log" >&2; fail "cpack"; }
    say "$(cd "$BUILD" && echo ./*.deb ./*.ddeb | sed 's,\./,,g')"
    check_debian_packages "$BUILD"
    # The packaged tool's demo, from the unpacked packages; the tool loads the
    # library by its soname, so the demo runs without the development package.
    rm -f "$WORK/deb-root/usr/$LIBDIR/libqorpxitrm.so"
    env -u QOR_RT_ROOT -u QOR_SIM_SYSTEM -u LD_LIBRARY_PATH "$WORK/deb-root/usr/bin/pxitrig" demo \
        >"$WORK/deb-demo.log" 2>&1 || { cat "$WORK/deb-demo.log" >&2; fail "the packaged pxitrig demo"; }
    say "packaged pxitrig demo: $(tail -n 1 "$WORK/deb-demo.log")"
    # The packaged Python package, from the unpacked packages: it loads their
    # library and stand-ins, found from its own folder.
    (cd "$WORK" && env -u QOR_RT_ROOT -u QOR_SIM_SYSTEM -u LD_LIBRARY_PATH PYTHONDONTWRITEBYTECODE=1 \
        PYTHONPATH="$WORK/deb-root/usr/lib/python3/dist-packages" /usr/bin/python3 -c '
import qorpxitrm
from qorpxitrm import Service, simulated_system
assert qorpxitrm.default_library().path.startswith("'"$WORK/deb-root/"'"), qorpxitrm.default_library().path
with simulated_system("'"$SYSTEM"'"), Service() as service, service.open(1, "alice") as alice:
    alice.reserve("2.0")
    alice.route("1.0", "2.0")
    print("python package:", alice.line(2, 0))
') >"$WORK/deb-python.log" 2>&1 || { cat "$WORK/deb-python.log" >&2; fail "the packaged Python package"; }
    say "$(tail -n 1 "$WORK/deb-python.log")"
    echo "consumer-linux: 6 passed, 0 failed"
}

# Every module of the unpacked zip is stripped (no debug section, no symbol
# table) and names its debug file beside it through .gnu_debuglink; that file
# holds the symbols. No module holds a folder of the build machine.
check_stripped_modules() {
    local l_Prefix=$1 l_Module l_Name l_Link l_Count=0
    while IFS= read -r l_Module; do
        l_Name=$(basename "$l_Module")
        if i686-w64-mingw32-objdump -h "$l_Module" | grep -q ' \.debug_'; then
            fail "$l_Name carries debug sections"
        fi
        if [ -n "$(i686-w64-mingw32-nm "$l_Module" 2>/dev/null)" ]; then
            fail "$l_Name carries a symbol table"
        fi
        l_Link=$(i686-w64-mingw32-objcopy --dump-section .gnu_debuglink=/dev/stdout "$l_Module" 2>/dev/null |
                 tr '\0' '\n' | head -n 1)
        [ "$l_Link" = "$l_Name.debug" ] || fail "$l_Name links to the debug file '$l_Link', not $l_Name.debug"
        [ -f "$(dirname "$l_Module")/$l_Link" ] || fail "$l_Name: its debug file $l_Link is not beside it"
        [ -n "$(i686-w64-mingw32-nm "$(dirname "$l_Module")/$l_Link" 2>/dev/null)" ] ||
            fail "$l_Link holds no symbols"
        if grep -Fq -e "$TOP/" -e "$BUILD/" "$l_Module"; then
            fail "$l_Name holds a folder of the build machine ($TOP or $BUILD)"
        fi
        l_Count=$((l_Count + 1))
    done < <(find "$l_Prefix" -type f \( -name '*.dll' -o -name '*.exe' \))
    [ "$l_Count" -gt 0 ] || fail "no module in the zip"
    say "$l_Count modules stripped, each with its debug file beside it"
}

# check_zip_listing ZIP SYMBOLS_ZIP: the zip lists each folder and file once,
# holds no Unix manual page and no debug file; the symbols zip holds the
# debug files alone, under the same top folder.
check_zip_listing() {
    local l_Zip=$1 l_Symbols=$2 l_Twice l_Top
    l_Top=$(basename "$l_Zip" .zip)/
    l_Twice=$(unzip -Z1 "$l_Zip" | sort | uniq -d)
    [ -z "$l_Twice" ] || fail "$(basename "$l_Zip") lists more than once:" $l_Twice
    ! unzip -Z1 "$l_Zip" | grep -E '(^|/)man[0-9]?/|\.[1-9]$' || fail "$(basename "$l_Zip") holds a Unix manual page"
    ! unzip -Z1 "$l_Zip" | grep -E '\.debug$' || fail "$(basename "$l_Zip") holds debug files"
    ! unzip -Z1 "$l_Zip" | grep -vF "$l_Top" || fail "$(basename "$l_Zip") holds files outside $l_Top"
    unzip -Z1 "$l_Symbols" | grep -qE '\.debug$' || fail "$(basename "$l_Symbols") holds no debug file"
    ! unzip -Z1 "$l_Symbols" | grep -vE '/$|\.debug$' || fail "$(basename "$l_Symbols") holds more than debug files"
    ! unzip -Z1 "$l_Symbols" | grep -vF "$l_Top" || fail "$(basename "$l_Symbols") holds files outside $l_Top"
    say "$(unzip -Z1 "$l_Zip" | wc -l) entries, each once, no manual page, no debug file;" \
        "$(unzip -Z1 "$l_Symbols" | grep -c '\.debug$') debug files in the symbols zip"
}

windows_check() {
    local l_Toolchain=$4 l_Zip l_Symbols l_Prefix
    rm -rf "$WORK"
    mkdir -p "$WORK/pkgconfig"
    say "cpack -G ZIP"
    (cd "$BUILD" && rm -f qorpxitrm-*-win32.zip qorpxitrm-*-win32-symbols.zip && cpack -G ZIP >"$WORK/cpack.log" 2>&1) ||
        { cat "$WORK/cpack.log" >&2; fail "cpack"; }
    l_Zip=$(ls "$BUILD"/qorpxitrm-*-win32.zip)
    l_Symbols=${l_Zip%.zip}-symbols.zip
    [ -f "$l_Symbols" ] || fail "no zip of symbols $(basename "$l_Symbols") beside $(basename "$l_Zip")"
    say "$(basename "$l_Zip"), $(basename "$l_Symbols")"
    check_zip_listing "$l_Zip" "$l_Symbols"
    # Unpacked, then moved: nothing may depend on where it was unpacked.
    mkdir -p "$WORK/unpacked" "$WORK/moved"
    (cd "$WORK/unpacked" && cmake -E tar xf "$l_Zip")
    mv "$WORK/unpacked/$(basename "$l_Zip" .zip)" "$WORK/moved/"
    l_Prefix=$WORK/moved/$(basename "$l_Zip" .zip)
    for l_File in bin/qorpxitrm.dll bin/pxitrig.exe lib/libqorpxitrm.dll.a include/qorpxitrm.h \
                  lib/cmake/qorpxitrm/qorpxitrmConfig.cmake lib/pkgconfig/qorpxitrm.pc lib/qorpxitrm/sim/qorqpxi.dll \
                  LICENSE README.txt share/qorpxitrm/examples/$SYSTEM share/doc/qorpxitrm/api.md; do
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
    # The moved tool's demo, started from another folder: it finds the
    # library, the stand-ins and the examples from its own location.
    mkdir -p "$WORK/elsewhere"
    (cd "$WORK/elsewhere" && env -u QOR_RT_ROOT -u QOR_SIM_SYSTEM -u WINEPATH wine "$l_Prefix/bin/pxitrig.exe" demo \
        </dev/null >"$WORK/demo.log" 2>&1) || { cat "$WORK/demo.log" >&2; fail "the moved pxitrig.exe demo"; }
    grep -q 'kPXISA_ErrorLineReservedByOther' "$WORK/demo.log" || { cat "$WORK/demo.log" >&2; fail "the demo did not run its story"; }
    say "moved pxitrig.exe demo: $(tail -n 1 "$WORK/demo.log")"
    wineserver -k </dev/null >/dev/null 2>&1 || true
    trap - EXIT
    # The symbols zip, unpacked into the same place, puts each module's
    # debug file beside it.
    (cd "$WORK/moved" && cmake -E tar xf "$l_Symbols")
    check_stripped_modules "$l_Prefix"
    echo "consumer-windows: 6 passed, 0 failed"
}

case "$TARGET" in
    linux) linux_check ;;
    windows) windows_check "$@" ;;
    *) fail "unknown target $TARGET" ;;
esac

"""The code table: the same as the header's list as the C compiler sees it;
error codes raise, warning codes do not; the header reader's refusals."""

from __future__ import annotations

import ctypes
import re
import shutil
import subprocess
import warnings
from pathlib import Path

import pytest

import generate_codes
import qorheader as _header
import qorpxitrm
from conftest import BUILD_DIR, PACKAGE_DIR, SOURCE_DIR, VENDOR_KEY
from qorpxitrm import Service, SimulatedSystem, TriggerError, TriggerWarning, code_meaning, code_name
from qorpxitrm import _code_classes, _codes, _library

PRINT_TABLE_C = r"""
#include <stdio.h>
#include "qorpxitrm.h"
#define PRINT(name, value, text) printf("%d\t%s\t%s\n", (int)(value), #name, text);
int main(int argc, char** argv) {
    (void)argv;
    if (argc == 1) { QORPXITRM_CODES(PRINT) } else { QORPXITRM_VALUES(PRINT) }
    return 0;
}
"""


def _compiled_table(tmp_path: Path, values: bool = False) -> list[tuple[int, str, str]]:
    compiler = shutil.which("cc") or shutil.which("gcc")
    assert compiler is not None, "no C compiler"
    source = tmp_path / "table.c"
    source.write_text(PRINT_TABLE_C)
    program = tmp_path / "table"
    subprocess.run([compiler, "-I", str(SOURCE_DIR / "include"), str(source), "-o", str(program)], check=True)
    output = subprocess.run([str(program)] + (["values"] if values else []), check=True, capture_output=True,
                            text=True).stdout
    rows = []
    for line in output.splitlines():
        value, name, meaning = line.split("\t")
        rows.append((int(value), name, meaning))
    return rows


def test_every_code_of_the_header_has_its_name_and_meaning(tmp_path: Path) -> None:
    compiled = _compiled_table(tmp_path)
    assert len(compiled) >= 30
    assert [(value, name, meaning) for name, value, meaning in _codes.CODES] == compiled
    for value, name, meaning in compiled:
        error = TriggerError(value, "a call")
        assert (error.code, error.name, error.meaning) == (value, name, meaning)
        assert (code_name(value), code_meaning(value)) == (name, meaning)


def test_the_values_callers_pass_or_read_are_the_headers(tmp_path: Path) -> None:
    from qorpxitrm import LineState, RouteMode
    from qorpxitrm.service import _LABEL_BUFFER_SIZE, _OPEN_PERSISTENT, _OPEN_STANDARD, _RELEASE, _RESERVE

    compiled = _compiled_table(tmp_path, values=True)
    assert [(value, name, meaning) for name, value, meaning in _codes.VALUES] == compiled
    named = {name: value for value, name, _ in compiled}
    assert [int(state) for state in LineState] == [named["kQorPxiTrm_LineStateNotReserved"],
                                                   named["kQorPxiTrm_LineStateReserved"],
                                                   named["kQorPxiTrm_LineStateDriven"]]
    assert [int(mode) for mode in RouteMode] == [named["kQorPxiTrm_RouteModeOneSource"],
                                                 named["kQorPxiTrm_RouteModeTwoSources"]]
    assert (_LABEL_BUFFER_SIZE, _OPEN_STANDARD, _OPEN_PERSISTENT, _RESERVE, _RELEASE) == (
        named["kQorPxiTrm_ClientLabelBufferSize"], named["kQorPxiTrm_OpenStandard"],
        named["kQorPxiTrm_OpenPersistent"], named["kQorPxiTrm_Reserve"], named["kQorPxiTrm_Release"])


def test_a_code_of_an_outside_library_raises_with_an_empty_name(demo: tuple[SimulatedSystem, Service]) -> None:
    system, service = demo
    with service.open_key(VENDOR_KEY, "dave", persistent=True) as dave:
        system.stand_in("vendortrigman.dll").QorSimVendor_SetResult(b"PXISA_ChassisTrig_SetReservation", -4711)
        with pytest.raises(TriggerError) as refusal:
            dave.reserve("2.3")
        assert (refusal.value.code, refusal.value.name) == (-4711, "")
        assert refusal.value.meaning == "passed up unchanged from an outside library"
        assert "code -4711" in str(refusal.value)


def test_a_warning_code_does_not_raise(demo: tuple[SimulatedSystem, Service]) -> None:
    system, service = demo
    warning = _codes.CODES[-1][1]
    assert warning > 0, "the header's list ends with a warning code"
    with service.open_key(VENDOR_KEY, "dave", persistent=True) as dave:
        system.stand_in("vendortrigman.dll").QorSimVendor_SetResult(b"PXISA_ChassisTrig_SetReservation", warning)
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            dave.reserve("2.4")
        assert [type(item.message) for item in caught] == [qorpxitrm.FsNoMatch]
        message = caught[0].message
        assert isinstance(message, TriggerWarning)
        assert (message.code, message.name) == (warning, code_name(warning))
        # The call worked.
        assert dave.line(2, 4).owner == "dave"


HEADER = """
#define QORPXITRM_CODES(X) \\
    X(kA_Success, 0, "success") \\
    X(kA_Error, -0x10, "an \\"error\\"") \\
    X(kA_Warning, 7, "a warning")
#define QOR_SIZE 256
#define QOR_HEX (0x1F) /* a hex value */
enum { kQor_Free = 0, kQor_Busy = 2 };
enum tNamed { kQor_Negative = -3 /* comment */, kQor_Other = 4u };
#define QOR_NOT_A_NUMBER __cdecl
"""


def test_header_reader_reads_codes_and_constants() -> None:
    table = _header.parse_header(HEADER)
    assert [(code.name, code.value, code.meaning) for code in table.codes] == [
        ("kA_Success", 0, "success"), ("kA_Error", -16, 'an "error"'), ("kA_Warning", 7, "a warning")]
    assert table.values == ()
    assert table.constants == {"QOR_SIZE": 256, "QOR_HEX": 31, "kQor_Free": 0, "kQor_Busy": 2,
                               "kQor_Negative": -3, "kQor_Other": 4}


@pytest.mark.parametrize("text, reason", [
    ("#define OTHER 1\n", "no QORPXITRM_CODES"),
    ('#define QORPXITRM_CODES(X) \\\n    X(kA, 0, "a") \\\n    X(kB, FIVE, "b")\n', "read 1 of the 2"),
    ('#define QORPXITRM_CODES(X) \\\n    X(kA, 0, "a") \\\n    X(kA, 1, "b")\n', "twice"),
    ('#define QORPXITRM_CODES(X) \\\n    X(kA, 0, "a") \\\n    X(kB, 0, "b")\n', "twice"),
    ("#define QORPXITRM_CODES(X)\n", "read 0 of the 0"),
    ('#define QORPXITRM_CODES(X) X(kA, 0, "a")\n#define QORPXITRM_VALUES(X) \\\n    X(kV, 1, "v") \\\n'
     '    X(kV, 2, "w")\n', "QORPXITRM_VALUES names a constant twice"),
    ('#define QORPXITRM_CODES(X) X(kA, 0, "a")\n#define QORPXITRM_VALUES(X) X(kV, 1, "v") X(kW, TWO, "w")\n',
     "read 1 of the 2 entries of QORPXITRM_VALUES"),
    ('#define QORPXITRM_CODES(X) X(kA, 0, "a")\n#define QORPXITRM_VALUES(X) X(kV, 1, "v")\nenum { kV = 2 };\n',
     "kV is 2"),
])
def test_header_reader_refuses_a_list_it_cannot_read_whole(text: str, reason: str) -> None:
    with pytest.raises(_header.HeaderError, match=reason):
        _header.parse_header(text)


_C_TYPES = {
    "void": None, "int32_t": ctypes.c_int32, "uint32_t": ctypes.c_uint32, "const char*": ctypes.c_char_p,
    "char*": ctypes.c_char_p, "int32_t*": ctypes.POINTER(ctypes.c_int32),
    "const int32_t*": ctypes.POINTER(ctypes.c_int32), "uint32_t*": ctypes.POINTER(ctypes.c_uint32),
}


def test_the_fifteen_prototypes_are_the_headers() -> None:
    header = (SOURCE_DIR / "include" / "qorpxitrm.h").read_text()
    declared = re.findall(r"QORPXITRM_EXPORT\s+(\w+)\s+QORPXITRM_CALL\s+(\w+)\(([^)]*)\);", header)
    assert len(declared) == 15
    from_header = []
    for result, name, arguments in declared:
        types = [] if arguments.strip() == "void" else [
            _C_TYPES[re.sub(r"\s*\*", "*", argument.strip()).rsplit(" ", 1)[0].strip()]
            for argument in arguments.split(",")]
        from_header.append((name, _C_TYPES[result], tuple(types)))
    assert list(_library._PROTOTYPES) == from_header
    assert set(_library.EXPORTS) == {name for name, _, _ in from_header}


def test_an_error_survives_pickling_with_its_code_and_index() -> None:
    import pickle

    error = TriggerError(-7, "reserve 3.6 2.1", 1)
    copy = pickle.loads(pickle.dumps(error))
    assert (type(copy), copy.code, copy.name, copy.call, copy.index, str(copy)) == (
        qorpxitrm.LineReservedByOther, -7, "kPXISA_ErrorLineReservedByOther", "reserve 3.6 2.1", 1, str(error))


def test_a_line_state_the_header_does_not_name_is_an_error() -> None:
    from qorpxitrm import LineState

    with pytest.raises(ValueError):
        LineState(5)
    # Asking made no member.
    assert [int(member) for member in LineState] == [0, 1, 2]
    assert 5 not in LineState._value2member_map_


def test_header_reader_reads_the_values_list() -> None:
    table = _header.parse_header(HEADER + '#define QORPXITRM_VALUES(X) \\\n    X(kV_Size, 0x100, "bytes") \\\n'
                                 '    X(kV_None, -1, "none")\n')
    assert [(value.name, value.value, value.meaning) for value in table.values] == [
        ("kV_Size", 256, "bytes"), ("kV_None", -1, "none")]
    assert table.constants["kV_Size"] == 256 and table.constants["kV_None"] == -1


def test_the_kept_code_modules_are_the_headers() -> None:
    # Written by python/tools/generate_codes.py; a change of the header's
    # codes, values or version needs it run again.
    for name, text in generate_codes.texts(SOURCE_DIR / "include" / "qorpxitrm.h").items():
        kept = SOURCE_DIR / "python" / "qorpxitrm" / name
        assert kept.read_text(encoding="utf-8") == text, (
            f"{kept} is not the header's: run python3 python/tools/generate_codes.py include/qorpxitrm.h "
            "python/qorpxitrm")
        assert (PACKAGE_DIR / name).read_text(encoding="utf-8") == text


def test_the_version_is_the_librarys() -> None:
    cache = (BUILD_DIR / "CMakeCache.txt").read_text()
    match = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache, re.MULTILINE)
    assert match is not None
    assert qorpxitrm.__version__ == match.group(1)
    major = _codes.CONSTANTS["QORPXITRM_VERSION_MAJOR"]
    assert qorpxitrm.__version__ == f"{major}.{_codes.CONSTANTS['QORPXITRM_VERSION_MINOR']}." \
                                    f"{_codes.CONSTANTS['QORPXITRM_VERSION_PATCH']}"
    # The library this package loads carries the same major version.
    assert Path(qorpxitrm.default_library().path).name.endswith(f".so.{major}") or \
        qorpxitrm.default_library().path.endswith(".dll")


def test_every_code_has_a_class_of_its_name(tmp_path: Path) -> None:
    classes = set()
    for value, name, _ in _compiled_table(tmp_path):
        if value == 0:
            continue
        error = TriggerError(value, "a call") if value < 0 else TriggerWarning(value, "a call")
        named = type(error)
        assert named is not TriggerError and named is not TriggerWarning, name
        assert named.CODE == value  # type: ignore[attr-defined]
        assert getattr(qorpxitrm, named.__name__) is named
        assert name.endswith(named.__name__.removeprefix("QorPxiTrm").removeprefix("Ini").removeprefix("Fs")
                             .removeprefix("Db").removeprefix("PciBrd").removeprefix("Text")), (name, named)
        classes.add(named)
    assert len(classes) == len(_code_classes.__all__)
    # A code of an outside library has none.
    assert type(TriggerError(-4711)) is TriggerError


def test_a_refusal_is_caught_by_its_name(demo: tuple[SimulatedSystem, Service]) -> None:
    _, service = demo
    with service.open(1, "alice") as alice, service.open(1, "bob") as bob:
        alice.reserve("2.0")
        with pytest.raises(qorpxitrm.LineReservedByOther) as refusal:
            bob.reserve("2.0")
        assert refusal.value.code == -7 and isinstance(refusal.value, TriggerError)
        with pytest.raises(qorpxitrm.LineNotReserved):
            bob.release("2.5")

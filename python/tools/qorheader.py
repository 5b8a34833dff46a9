"""Reading the public header's result codes and named constants: a build
tool of the Python package, not a part of it.

The header is the one place where the codes are written: its
``QORPXITRM_CODES`` list gives each code's constant name, value and meaning.
``generate_codes.py`` runs this reader over the header and writes the
package's ``qorpxitrm/_codes.py`` from it, so that no second list of codes
is kept by hand; the file is kept in the source tree (the package imports
without a build) and a test checks that it is the header's.
"""

from __future__ import annotations

import dataclasses
import re

__all__ = ["CodeEntry", "HeaderError", "HeaderTable", "class_module_text", "module_text", "python_names", "parse_header"]


class HeaderError(ValueError):
    """The header does not hold a code list that can be read."""


@dataclasses.dataclass(frozen=True)
class CodeEntry:
    name: str
    value: int
    meaning: str


@dataclasses.dataclass(frozen=True)
class HeaderTable:
    codes: tuple[CodeEntry, ...]
    # The values a caller passes or reads, named by QORPXITRM_VALUES.
    values: tuple[CodeEntry, ...]
    # Every other integer constant the header names: "#define NAME 12" and
    # "enum { NAME = 12 }" (or a list of them), values in decimal or hex.
    constants: dict[str, int]


_ENTRY = re.compile(r'X\(\s*([A-Za-z_][A-Za-z0-9_]*)\s*,\s*(-?\s*(?:0[xX][0-9A-Fa-f]+|[0-9]+))\s*,\s*"((?:[^"\\]|\\.)*)"\s*\)')
_DEFINE = re.compile(r"^[ \t]*#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]+\(?[ \t]*(-?[ \t]*(?:0[xX][0-9A-Fa-f]+|[0-9]+))[uUlL]*[ \t]*\)?[ \t]*(?:/\*.*?\*/[ \t]*|//.*)?$",
                     re.MULTILINE)
_ENUM = re.compile(r"\benum\b[^{;]*\{([^}]*)\}")
_ENUMERATOR = re.compile(r"^\s*([A-Za-z_][A-Za-z0-9_]*)\s*=\s*\(?\s*(-?\s*(?:0[xX][0-9A-Fa-f]+|[0-9]+))[uUlL]*\s*\)?\s*$")
_COMMENT = re.compile(r"/\*.*?\*/|//[^\n]*", re.DOTALL)


def _number(text: str) -> int:
    return int(text.replace(" ", "").replace("\t", ""), 0)


def _x_list(text: str, macro: str) -> str | None:
    """The text of the X-macro list MACRO: its first line and every
    continued line after it; None when the header has no such list."""
    match = re.search(r"#\s*define\s+" + macro + r"\s*\(\s*X\s*\)", text)
    if match is None:
        return None
    lines: list[str] = []
    for line in text[match.end():].splitlines():
        lines.append(line)
        if not line.rstrip().endswith("\\"):
            break
    return "\n".join(lines)


def _entries(text: str, macro: str) -> tuple[CodeEntry, ...]:
    """Every X(name, value, "meaning") of a list, none left unread."""
    entries: list[CodeEntry] = []
    for entry in _ENTRY.finditer(text):
        meaning = re.sub(r"\\(.)", r"\1", entry.group(3))
        entries.append(CodeEntry(entry.group(1), _number(entry.group(2)), meaning))
    # Every X( of the list must have been read: an entry in a shape the
    # reader does not know would otherwise vanish from the table.
    written = len(re.findall(r"\bX\(", text))
    if written != len(entries) or not entries:
        raise HeaderError(f"read {len(entries)} of the {written} entries of {macro}")
    names = [entry.name for entry in entries]
    if len(set(names)) != len(names):
        raise HeaderError(f"{macro} names a constant twice")
    return tuple(entries)


def parse_header(text: str) -> HeaderTable:
    """The code list, the list of named values (when the header has one)
    and the integer constants of the header text."""
    code_list = _x_list(text, "QORPXITRM_CODES")
    if code_list is None:
        raise HeaderError("the header has no QORPXITRM_CODES list")
    codes = _entries(code_list, "QORPXITRM_CODES")
    if len({code.value for code in codes}) != len(codes):
        raise HeaderError("QORPXITRM_CODES names a value twice")
    value_list = _x_list(text, "QORPXITRM_VALUES")
    values = () if value_list is None else _entries(value_list, "QORPXITRM_VALUES")

    constants: dict[str, int] = {}
    for define in _DEFINE.finditer(text):
        constants[define.group(1)] = _number(define.group(2))
    for block in _ENUM.finditer(_COMMENT.sub(" ", text)):
        for item in block.group(1).split(","):
            enumerator = _ENUMERATOR.match(item)
            if enumerator is not None:
                constants[enumerator.group(1)] = _number(enumerator.group(2))
    for code in codes:
        constants.pop(code.name, None)
    for value in values:
        if constants.setdefault(value.name, value.value) != value.value:
            raise HeaderError(f"{value.name} is {constants[value.name]} and, in QORPXITRM_VALUES, {value.value}")
    return HeaderTable(codes, values, constants)


def module_text(table: HeaderTable, source: str) -> str:
    """The Python module that carries the table into the package."""
    lines = [
        f'"""Result codes and named constants of {source}, written by tools/generate_codes.py."""',
        "",
        "from typing import Final",
        "",
        "# (constant name, value, meaning), in the header's order.",
        "CODES: Final[tuple[tuple[str, int, str], ...]] = (",
    ]
    for code in table.codes:
        lines.append(f"    ({code.name!r}, {code.value}, {code.meaning!r}),")
    lines.append(")")
    lines.append("")
    lines.append("# (constant name, value, meaning) of the values a caller passes or reads.")
    lines.append("VALUES: Final[tuple[tuple[str, int, str], ...]] = (")
    for value in table.values:
        lines.append(f"    ({value.name!r}, {value.value}, {value.meaning!r}),")
    lines.append(")")
    lines.append("")
    lines.append("# Every integer constant of the header but the codes, the values included.")
    lines.append("CONSTANTS: Final[dict[str, int]] = {")
    for name, number in sorted(table.constants.items()):
        lines.append(f"    {name!r}: {number},")
    lines.append("}")
    version = [table.constants.get(f"QORPXITRM_VERSION_{part}") for part in ("MAJOR", "MINOR", "PATCH")]
    if None in version:
        raise HeaderError("the header has no QORPXITRM_VERSION_MAJOR, _MINOR and _PATCH")
    lines.append("")
    lines.append("# The library's version, as the header's version macros give it.")
    lines.append(f"VERSION = {'.'.join(str(part) for part in version)!r}")
    return "\n".join(lines) + "\n"


_NAME = re.compile(r"^k([A-Za-z0-9]+)_(Error|Warning|Success)([A-Za-z0-9]*)$")
# The groups whose codes keep the name after "Error" alone: the standard's
# and the library's own. The others (the libraries and helpers whose codes
# the library passes up) keep their group in front: IniReadOnly.
_PLAIN_GROUPS = ("PXISA", "QorPxiTrm")


def python_names(table: HeaderTable) -> dict[int, str]:
    """The Python class name of each error and warning code: the header's
    name without its "k...Error" or "k...Warning" prefix (LineDriven); a
    library's own code whose name the standard's codes already take gets
    its group in front (QorPxiTrmInvalidParameter)."""
    names: dict[int, str] = {}
    taken: set[str] = set()
    for group_first in (True, False):
        for code in table.codes:
            match = _NAME.match(code.name)
            if code.value == 0 or match is None:
                if code.value != 0 and group_first:
                    raise HeaderError(f"{code.name} is not named k<Group>_Error... or k<Group>_Warning...")
                continue
            group, rest = match.group(1), match.group(3)
            if (group == "PXISA") != group_first:
                continue
            name = rest if group in _PLAIN_GROUPS else group.removeprefix("Qor") + rest
            if name in taken:
                name = group + rest
            if name in taken or not name.isidentifier():
                raise HeaderError(f"no Python name for {code.name}")
            taken.add(name)
            names[code.value] = name
    return names


def class_module_text(table: HeaderTable, source: str) -> str:
    """The Python module with one exception (or warning) class per code."""
    names = python_names(table)
    lines = [
        '"' * 3 + f"One class per result code of {source}, written by tools/generate_codes.py:",
        "catch a refusal by its name (except qorpxitrm.LineDriven)." + '"' * 3,
        "",
        "from typing import Final",
        "",
        "from .errors import TriggerError, TriggerWarning",
        "",
        "__all__ = [",
    ]
    ordered = [code for code in table.codes if code.value in names]
    for code in ordered:
        lines.append(f"    {names[code.value]!r},")
    lines.append("]")
    for code in ordered:
        base = "TriggerWarning" if code.value > 0 else "TriggerError"
        lines += ["", "", f"class {names[code.value]}({base}):",
                  "    " + repr(f"{code.value} {code.name}: {code.meaning}."),
                  "", f"    CODE = {code.value}"]
    lines += ["", "", "# Every class above, by its code.", "BY_CODE: Final[dict[int, type[TriggerError] | type[TriggerWarning]]] = {"]
    for code in ordered:
        lines.append(f"    {code.value}: {names[code.value]},")
    lines.append("}")
    return "\n".join(lines) + "\n"

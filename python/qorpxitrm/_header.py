"""Reading the public header's result codes and named constants.

The header is the one place where the codes are written: its
``QORPXITRM_CODES`` list gives each code's constant name, value and meaning.
The build runs this reader over the header and writes the package's
``_codes.py`` from it, so that no second list of codes is kept by hand.
"""

from __future__ import annotations

import dataclasses
import re

__all__ = ["CodeEntry", "HeaderError", "HeaderTable", "parse_header", "module_text"]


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
        f'"""Result codes and named constants of {source}, written by the build."""',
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
    return "\n".join(lines) + "\n"

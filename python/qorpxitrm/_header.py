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
    # Every other integer constant the header names: "#define NAME 12" and
    # "enum { NAME = 12 }" (or a list of them), values in decimal or hex.
    constants: dict[str, int]


_LIST_START = re.compile(r"#\s*define\s+QORPXITRM_CODES\s*\(\s*X\s*\)")
_ENTRY = re.compile(r'X\(\s*([A-Za-z_][A-Za-z0-9_]*)\s*,\s*(-?\s*(?:0[xX][0-9A-Fa-f]+|[0-9]+))\s*,\s*"((?:[^"\\]|\\.)*)"\s*\)')
_DEFINE = re.compile(r"^[ \t]*#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]+\(?[ \t]*(-?[ \t]*(?:0[xX][0-9A-Fa-f]+|[0-9]+))[uUlL]*[ \t]*\)?[ \t]*(?:/\*.*?\*/[ \t]*|//.*)?$",
                     re.MULTILINE)
_ENUM = re.compile(r"\benum\b[^{;]*\{([^}]*)\}")
_ENUMERATOR = re.compile(r"^\s*([A-Za-z_][A-Za-z0-9_]*)\s*=\s*\(?\s*(-?\s*(?:0[xX][0-9A-Fa-f]+|[0-9]+))[uUlL]*\s*\)?\s*$")
_COMMENT = re.compile(r"/\*.*?\*/|//[^\n]*", re.DOTALL)


def _number(text: str) -> int:
    return int(text.replace(" ", "").replace("\t", ""), 0)


def _code_list(text: str) -> str:
    """The text of the QORPXITRM_CODES macro: its first line and every
    continued line after it."""
    match = _LIST_START.search(text)
    if match is None:
        raise HeaderError("the header has no QORPXITRM_CODES list")
    lines: list[str] = []
    for line in text[match.end():].splitlines():
        lines.append(line)
        if not line.rstrip().endswith("\\"):
            break
    return "\n".join(lines)


def parse_header(text: str) -> HeaderTable:
    """The code list and the integer constants of the header text."""
    code_list = _code_list(text)
    codes: list[CodeEntry] = []
    for entry in _ENTRY.finditer(code_list):
        meaning = re.sub(r"\\(.)", r"\1", entry.group(3))
        codes.append(CodeEntry(entry.group(1), _number(entry.group(2)), meaning))
    # Every X( of the list must have been read: an entry in a shape the
    # reader does not know would otherwise vanish from the table.
    written = len(re.findall(r"\bX\(", code_list))
    if written != len(codes) or not codes:
        raise HeaderError(f"read {len(codes)} of the {written} entries of QORPXITRM_CODES")
    names = [code.name for code in codes]
    values = [code.value for code in codes]
    if len(set(names)) != len(names) or len(set(values)) != len(values):
        raise HeaderError("QORPXITRM_CODES names a code or a value twice")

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
    return HeaderTable(tuple(codes), constants)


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
    lines.append("CONSTANTS: Final[dict[str, int]] = {")
    for name, value in sorted(table.constants.items()):
        lines.append(f"    {name!r}: {value},")
    lines.append("}")
    return "\n".join(lines) + "\n"

"""Whether a library file is a whole shared object of this system before
ctypes hands it to the system loader: a file cut short (an interrupted
copy, a full disk during an update) passes the loader's first checks and
then faults the process (SIGBUS) when a page past the file's end is
touched. The same check as the library's own loader makes: ELF program
headers, segments, section headers and sections, or the PE headers,
sections and COFF symbol table, all within the file."""

from __future__ import annotations

import ctypes
import enum
import os
import stat
import sys
from typing import BinaryIO

__all__ = ["Verdict", "examine", "examine_file"]


class Verdict(enum.Enum):
    COMPLETE = "complete"
    TRUNCATED = "truncated"
    FOREIGN = "foreign"


_WIDE = ctypes.sizeof(ctypes.c_void_p) == 8


def _within(offset: int, length: int, size: int) -> bool:
    return 0 <= offset <= size and 0 <= length <= size - offset


class _Reader:
    def __init__(self, stream: BinaryIO, size: int) -> None:
        self.stream = stream
        self.size = size

    def read(self, offset: int, length: int) -> bytes | None:
        self.stream.seek(offset)
        data = self.stream.read(length)
        return data if len(data) == length else None


def _field(data: bytes, offset: int, width: int, big: bool) -> int:
    return int.from_bytes(data[offset:offset + width], "big" if big else "little")


def _examine_elf(reader: _Reader) -> Verdict:
    size = reader.size
    head = reader.read(0, min(size, 64)) or b""
    if not b"\x7fELF".startswith(head[:4]) or (len(head) >= 4 and head[:4] != b"\x7fELF"):
        return Verdict.FOREIGN
    if len(head) < 6:
        return Verdict.TRUNCATED
    wide, big = head[4] == 2, head[5] == 2
    if head[4] not in (1, 2) or head[5] not in (1, 2) or wide != _WIDE:
        return Verdict.FOREIGN
    if size < (64 if wide else 52):
        return Verdict.TRUNCATED
    word = 8 if wide else 4
    ph_offset = _field(head, 32 if wide else 28, word, big)
    sh_offset = _field(head, 40 if wide else 32, word, big)
    ph_size = _field(head, 54 if wide else 42, 2, big)
    ph_count = _field(head, 56 if wide else 44, 2, big)
    sh_size = _field(head, 58 if wide else 46, 2, big)
    sh_count = _field(head, 60 if wide else 48, 2, big)
    ph_least, sh_least = (56, 64) if wide else (32, 40)
    if _field(head, 16, 2, big) != 3 or ph_count == 0 or ph_size < ph_least:
        return Verdict.FOREIGN
    if not _within(ph_offset, ph_count * ph_size, size):
        return Verdict.TRUNCATED
    for index in range(ph_count):
        entry = reader.read(ph_offset + index * ph_size, ph_least)
        if entry is None:
            return Verdict.FOREIGN
        offset = _field(entry, 8 if wide else 4, word, big)
        file_bytes = _field(entry, 32 if wide else 16, word, big)
        if file_bytes > 0 and not _within(offset, file_bytes, size):
            return Verdict.TRUNCATED
    if sh_offset == 0:
        return Verdict.COMPLETE
    if sh_size < sh_least or not _within(sh_offset, sh_least, size):
        return Verdict.FOREIGN if sh_size < sh_least and sh_count > 0 else Verdict.TRUNCATED
    if sh_count == 0:
        first = reader.read(sh_offset, sh_least)
        if first is None:
            return Verdict.FOREIGN
        sh_count = _field(first, 32 if wide else 20, word, big)
    if not _within(sh_offset, sh_count * sh_size, size):
        return Verdict.TRUNCATED
    for index in range(sh_count):
        entry = reader.read(sh_offset + index * sh_size, sh_least)
        if entry is None:
            return Verdict.FOREIGN
        kind = _field(entry, 4, 4, big)
        offset = _field(entry, 24 if wide else 16, word, big)
        length = _field(entry, 32 if wide else 20, word, big)
        if kind not in (0, 8) and length > 0 and not _within(offset, length, size):
            return Verdict.TRUNCATED
    return Verdict.COMPLETE


def _examine_pe(reader: _Reader) -> Verdict:
    size = reader.size
    head = reader.read(0, min(size, 64)) or b""
    if not b"MZ".startswith(head[:2]) or (len(head) >= 2 and head[:2] != b"MZ"):
        return Verdict.FOREIGN
    if size < 64:
        return Verdict.TRUNCATED
    pe_offset = _field(head, 0x3C, 4, False)
    if not _within(pe_offset, 24 + 64, size):
        return Verdict.TRUNCATED
    pe = reader.read(pe_offset, 24 + 64)
    if pe is None or pe[:4] != b"PE\0\0":
        return Verdict.FOREIGN
    machine, sections = _field(pe, 4, 2, False), _field(pe, 6, 2, False)
    symbols, symbol_count = _field(pe, 12, 4, False), _field(pe, 16, 4, False)
    optional_size, magic = _field(pe, 20, 2, False), _field(pe, 24, 2, False)
    if machine != (0x8664 if _WIDE else 0x14C) or magic != (0x20B if _WIDE else 0x10B) or optional_size < 64:
        return Verdict.FOREIGN
    table = pe_offset + 24 + optional_size
    if not _within(0, _field(pe, 24 + 60, 4, False), size) or not _within(table, sections * 40, size):
        return Verdict.TRUNCATED
    for index in range(sections):
        section = reader.read(table + index * 40, 40)
        if section is None:
            return Verdict.FOREIGN
        raw_size, raw_offset = _field(section, 16, 4, False), _field(section, 20, 4, False)
        if raw_size > 0 and not _within(raw_offset, raw_size, size):
            return Verdict.TRUNCATED
    if symbols != 0:
        strings = symbols + symbol_count * 18
        if not _within(strings, 4, size):
            return Verdict.TRUNCATED
        length = reader.read(strings, 4)
        if length is None:
            return Verdict.FOREIGN
        if not _within(strings, _field(length, 0, 4, False), size):
            return Verdict.TRUNCATED
    return Verdict.COMPLETE


def examine(stream: BinaryIO, size: int, pe: bool = sys.platform == "win32") -> Verdict:
    """The verdict on a file of SIZE bytes read from STREAM: a PE image on
    Windows, an ELF image elsewhere, of this interpreter's word size."""
    reader = _Reader(stream, size)
    return _examine_pe(reader) if pe else _examine_elf(reader)


def examine_file(path: str | os.PathLike[str]) -> Verdict:
    """The verdict on the library file at PATH; FOREIGN when it cannot be
    read as a regular file."""
    try:
        # Examined before it is opened, so that a FIFO cannot block the open.
        if not stat.S_ISREG(os.stat(path).st_mode):
            return Verdict.FOREIGN
        with open(path, "rb") as stream:
            return examine(stream, os.fstat(stream.fileno()).st_size)
    except OSError:
        return Verdict.FOREIGN

"""Writes the package's modules read from the public header: _codes.py (the
codes, values, constants and version) and _code_classes.py (a class per
code).
    python3 python/tools/generate_codes.py include/qorpxitrm.h python/qorpxitrm
Run it after a change of the header's codes, values or version; a test of
the package fails until the files are written again."""

import sys
from pathlib import Path

import qorheader


def texts(header: Path) -> dict[str, str]:
    """The modules' texts by file name."""
    table = qorheader.parse_header(header.read_text(encoding="utf-8"))
    return {"_codes.py": qorheader.module_text(table, header.name),
            "_code_classes.py": qorheader.class_module_text(table, header.name)}


def main() -> int:
    header, folder = Path(sys.argv[1]), Path(sys.argv[2])
    try:
        modules = texts(header)
    except qorheader.HeaderError as error:
        print(f"{header}: {error}", file=sys.stderr)
        return 1
    for name, text in modules.items():
        output = folder / name
        if not output.is_file() or output.read_text(encoding="utf-8") != text:
            output.parent.mkdir(parents=True, exist_ok=True)
            output.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())

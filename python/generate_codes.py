"""Writes the package's _codes module from the public header.
    generate_codes.py HEADER OUTPUT"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent / "qorpxitrm"))
import _header  # noqa: E402  (the reader alone, without the package)


def main() -> int:
    header, output = Path(sys.argv[1]), Path(sys.argv[2])
    try:
        table = _header.parse_header(header.read_text(encoding="utf-8"))
    except _header.HeaderError as error:
        print(f"{header}: {error}", file=sys.stderr)
        return 1
    text = _header.module_text(table, header.name)
    if not output.is_file() or output.read_text(encoding="utf-8") != text:
        output.parent.mkdir(parents=True, exist_ok=True)
        output.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())

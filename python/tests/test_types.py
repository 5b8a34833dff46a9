"""The package's annotations hold: mypy --strict over the package and over
these tests, which use it as a client does (when Debian's mypy is there)."""

from __future__ import annotations

import os
import subprocess
import sys
from pathlib import Path

import pytest

from conftest import BUILD_DIR, PACKAGE_DIR, TOOLS_DIR


def test_mypy_strict() -> None:
    pytest.importorskip("mypy")
    assert (PACKAGE_DIR / "py.typed").is_file()
    tests = Path(__file__).resolve().parent
    result = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--cache-dir", str(BUILD_DIR / "python" / ".mypy_cache"),
         str(PACKAGE_DIR), *sorted(str(path) for path in tests.glob("*.py")),
         *sorted(str(path) for path in TOOLS_DIR.glob("*.py"))],
        cwd=PACKAGE_DIR.parent, capture_output=True, text=True, timeout=240,
        env={**os.environ, "MYPYPATH": str(TOOLS_DIR)})
    assert result.returncode == 0, result.stdout + result.stderr

"""The package as a user meets it: imported from the build tree, and
installed with cmake --install (components library, sim and python) into a
prefix, where it finds that prefix's library, stand-ins and examples."""

from __future__ import annotations

import os
import subprocess
import sys
from pathlib import Path

from conftest import BUILD_DIR, PACKAGE_DIR, SOURCE_DIR

STORY = """
import qorpxitrm
from qorpxitrm import Service, simulated_system
print(qorpxitrm.default_library().path)
print(qorpxitrm.stand_in_folder().resolve())
with simulated_system("qor-3segment.json"), Service() as service, service.open(1, "alice") as alice:
    alice.reserve("2.0")
    alice.route("1.0", "2.0")
    print(alice.line(2, 0))
"""


def _python(code: str, python_path: Path, cwd: Path) -> list[str]:
    environment = {name: value for name, value in os.environ.items()
                   if name not in ("PYTHONPATH", "LD_LIBRARY_PATH", "QOR_RT_ROOT", "QOR_SIM_SYSTEM")}
    environment["PYTHONPATH"] = str(python_path)
    environment["PYTHONDONTWRITEBYTECODE"] = "1"
    result = subprocess.run([sys.executable, "-c", code], cwd=cwd, env=environment, capture_output=True,
                            text=True, timeout=60)
    assert result.returncode == 0, result.stderr
    return result.stdout.splitlines()


def test_import_from_the_build_tree(tmp_path: Path) -> None:
    assert _python("import qorpxitrm", PACKAGE_DIR.parent, tmp_path) == []
    library, stand_ins, line = _python(STORY, PACKAGE_DIR.parent, tmp_path)
    assert Path(library).resolve().parent == (BUILD_DIR / "bin").resolve()
    assert line == "LineInfo(state=<LineState.DRIVEN: 2>, source=Line(bus=1, line=0), owner='alice')"


def _install_libdir() -> str:
    """The library folder below the prefix, as the build installs it (Debian's multiarch folder)."""
    for line in (BUILD_DIR / "CMakeCache.txt").read_text().splitlines():
        if line.startswith("CMAKE_INSTALL_LIBDIR:"):
            return line.split("=", 1)[1]
    raise AssertionError("the build's CMakeCache.txt names no CMAKE_INSTALL_LIBDIR")


def test_installed_package_uses_the_installed_library(tmp_path: Path) -> None:
    prefix = tmp_path / "prefix"
    for component in ("library", "sim", "python"):
        subprocess.run(["cmake", "--install", str(BUILD_DIR), "--prefix", str(prefix), "--component", component],
                       check=True, capture_output=True, timeout=120)
    site = prefix / "lib" / "python3" / "dist-packages"
    installed = {path.name for path in (site / "qorpxitrm").iterdir()}
    expected = {path.name for path in (SOURCE_DIR / "python" / "qorpxitrm").iterdir() if path.suffix != ".in"}
    assert installed == expected | {"_codes.py", "_layout.py"}
    assert _python("import qorpxitrm", site, tmp_path) == []
    library, stand_ins, line = _python(STORY, site, tmp_path)
    assert Path(library).resolve() == (prefix / _install_libdir() / "libqorpxitrm.so.4").resolve()
    assert Path(stand_ins) == (prefix / _install_libdir() / "qorpxitrm" / "sim").resolve()
    assert line == "LineInfo(state=<LineState.DRIVEN: 2>, source=Line(bus=1, line=0), owner='alice')"

"""The package as a user meets it: imported from the build tree, and
installed with cmake --install (components library, sim and python) into a
prefix, where it finds that prefix's library, stand-ins and examples."""

from __future__ import annotations

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import qorpxitrm
from conftest import BUILD_DIR, PACKAGE_DIR, SOURCE_DIR
from qorpxitrm import default_library, stand_in_folder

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
    expected = {path.name for path in (SOURCE_DIR / "python" / "qorpxitrm").iterdir() if path.name != "__pycache__"}
    assert installed == expected
    # The header reader is a build tool, not part of the package.
    assert not any(name.startswith("_header") or name.startswith("qorheader") for name in installed)
    assert _python("import qorpxitrm", site, tmp_path) == []
    library, stand_ins, line = _python(STORY, site, tmp_path)
    assert Path(library).resolve() == (prefix / _install_libdir() / "libqorpxitrm.so.4").resolve()
    assert Path(stand_ins) == (prefix / _install_libdir() / "qorpxitrm" / "sim").resolve()
    assert line == "LineInfo(state=<LineState.DRIVEN: 2>, source=Line(bus=1, line=0), owner='alice')"


def _readme_example() -> tuple[str, list[str]]:
    readme = (SOURCE_DIR / "README.md").read_text()
    section = readme[readme.index("\n## Python\n"):]
    match = re.search(r"```python\n(.*?)```\s*prints\s*```\n(.*?)```", section, re.DOTALL)
    assert match is not None, "the README's Python section has no example and output"
    return match.group(1), match.group(2).splitlines()


def _without_a_build(python_path: Path | None) -> dict[str, str]:
    """This process' environment with the build's library, stand-ins and
    examples named by the package's variables, and no path to the build's
    copy of the package."""
    environment = {name: value for name, value in os.environ.items()
                   if name not in ("PYTHONPATH", "LD_LIBRARY_PATH", "QOR_RT_ROOT", "QOR_SIM_SYSTEM")}
    environment["QORPXITRM_LIBRARY"] = str(Path(default_library().path).resolve())
    environment["QORPXITRM_STAND_INS"] = str(stand_in_folder().resolve())
    environment["QORPXITRM_EXAMPLES"] = str(SOURCE_DIR / "examples")
    environment["PYTHONDONTWRITEBYTECODE"] = "1"
    if python_path is not None:
        environment["PYTHONPATH"] = str(python_path)
    return environment


def test_the_source_folder_imports_without_a_build(tmp_path: Path) -> None:
    result = subprocess.run([sys.executable, "-c", STORY], cwd=tmp_path, env=_without_a_build(SOURCE_DIR / "python"),
                            capture_output=True, text=True, timeout=60)
    assert result.returncode == 0, result.stderr
    library, stand_ins, line = result.stdout.splitlines()
    assert library == str(Path(default_library().path).resolve())
    assert line == "LineInfo(state=<LineState.DRIVEN: 2>, source=Line(bus=1, line=0), owner='alice')"


def test_pip_installs_into_a_fresh_virtual_environment_that_runs_the_readme_example(tmp_path: Path) -> None:
    if subprocess.run([sys.executable, "-c", "import ensurepip, setuptools, wheel"], capture_output=True).returncode:
        pytest.fail("python3-venv, python3-setuptools and python3-wheel are needed (bash qor.sh setup)")
    # A copy, so that the build pip makes leaves the source tree alone.
    source = tmp_path / "python"
    shutil.copytree(SOURCE_DIR / "python", source,
                    ignore=shutil.ignore_patterns("tests", "build", "*.egg-info", "__pycache__"))
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], check=True,
                   capture_output=True, timeout=120)
    python = venv / ("Scripts" if os.name == "nt" else "bin") / "python"
    offline = {**_without_a_build(None), "PIP_NO_INDEX": "1", "PIP_DISABLE_PIP_VERSION_CHECK": "1"}
    install = subprocess.run([str(python), "-m", "pip", "install", "--no-build-isolation", "--no-index", str(source)],
                             env=offline, capture_output=True, text=True, timeout=300)
    assert install.returncode == 0, install.stdout + install.stderr
    where = subprocess.run([str(python), "-c", "import qorpxitrm; print(qorpxitrm.__file__, qorpxitrm.__version__)"],
                           cwd=tmp_path, env=offline, capture_output=True, text=True, timeout=60)
    assert where.returncode == 0, where.stderr
    location, version = where.stdout.split()
    assert Path(location).resolve().is_relative_to(venv.resolve())
    assert version == qorpxitrm.__version__
    installed = {path.name for path in Path(location).parent.iterdir()}
    assert "_layout.py" in installed and not any(name.startswith("qorheader") for name in installed)
    example, output = _readme_example()
    run = subprocess.run([str(python), "-c", example], cwd=tmp_path, env=offline, capture_output=True, text=True,
                         timeout=60)
    assert run.returncode == 0, run.stderr
    assert run.stdout.splitlines() == output

"""Fixtures of the Python package's tests. They run against the package
copy of a build tree (PYTHONPATH=BUILD/python), which uses that build's
library, stand-ins and the source tree's example systems."""

from __future__ import annotations

import os
import sys
from collections.abc import Iterator
from pathlib import Path

import pytest

import qorpxitrm

SOURCE_DIR = Path(__file__).resolve().parents[2]
# The package's build tools (the header reader), which are not part of it.
TOOLS_DIR = SOURCE_DIR / "python" / "tools"
sys.path.insert(0, str(TOOLS_DIR))
PACKAGE_DIR = Path(qorpxitrm.__file__).resolve().parent
BUILD_DIR = PACKAGE_DIR.parents[1]

DEMO_KEY = "PXIeChassis(QC18-000123, Qor, QorChassis-18)"
VENDOR_KEY = "PXIeChassis(AC4-0077, Acme Instruments, PXIe-4000)"
STORAGE_FILE = r"C:\QOR-RT\SYSTEM\pxi\pxitriggers.json"


def pytest_configure(config: pytest.Config) -> None:
    if not (BUILD_DIR / "CMakeCache.txt").is_file():
        raise pytest.UsageError(f"qorpxitrm was imported from {PACKAGE_DIR}, not from a build tree's "
                                "python folder: run with PYTHONPATH=BUILD/python")


@pytest.fixture
def demo() -> Iterator[tuple[qorpxitrm.SimulatedSystem, qorpxitrm.Service]]:
    """The demo's system (own chassis 1, another vendor's chassis 2) on a
    temporary disk, with the service initialised."""
    with qorpxitrm.simulated_system("pxitrig-demo.json") as system, qorpxitrm.Service() as service:
        yield system, service


@pytest.fixture
def chassis(demo: tuple[qorpxitrm.SimulatedSystem, qorpxitrm.Service]) -> Iterator[qorpxitrm.Chassis]:
    """Chassis 1 of the demo opened for "alice"."""
    with demo[1].open(1, "alice") as handle:
        yield handle


@pytest.fixture
def clean_environment() -> Iterator[None]:
    """The simulated system's variables as the test found them, afterwards."""
    saved = {name: os.environ.get(name) for name in ("QOR_RT_ROOT", "QOR_SIM_SYSTEM")}
    yield
    for name, value in saved.items():
        if value is None:
            os.environ.pop(name, None)
        else:
            os.environ[name] = value

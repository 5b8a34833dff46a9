"""Fixtures of the tests of 'pxitrig serve': a server on the demo system on a
controller disk of the test's own, stopped with Ctrl-C at the end."""

from __future__ import annotations

from collections.abc import Iterator
from pathlib import Path

import pytest

from serve_harness import STOPPED, QUICKCLOCK, TOOL, Server


def pytest_configure(config: pytest.Config) -> None:
    if not TOOL.is_file():
        raise pytest.UsageError(f"no pxitrig at {TOOL}: build it, or set QOR_BUILD or QOR_PXITRIG")
    if not QUICKCLOCK.is_file():
        raise pytest.UsageError(f"no quick-clock library at {QUICKCLOCK}: build the tests, or set QOR_QUICKCLOCK")


@pytest.fixture
def server(tmp_path: Path) -> Iterator[Server]:
    running = Server(tmp_path / "disk")
    try:
        yield running
    finally:
        status, out, errors = running.stop()
        assert status == STOPPED, out + errors

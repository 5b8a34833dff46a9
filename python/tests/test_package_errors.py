"""The refusals the package adds in front of the library: arguments that
the C calls could not carry faithfully, handles that are no longer the
caller's, a service held twice, and the simulated system's own failures.
Each refusal happens before any call reaches the library."""

from __future__ import annotations

import os
import tempfile
from pathlib import Path
from typing import Any, Callable

import pytest

from conftest import BUILD_DIR, DEMO_KEY
from qorpxitrm import (Chassis, Library, LineInfo, LineState, Service, SimulatedSystem, TriggerError,
                       default_library, simulated_system)

FREE = LineInfo(LineState.FREE, None, "")


@pytest.mark.parametrize("spec, error", [
    ("2", ValueError), ("2.", ValueError), ("2.x", ValueError), ("2.0.1", ValueError), ("", ValueError),
    ("2,0", ValueError), ((2,), TypeError), ((2, 0, 1), TypeError), ((2, "0"), TypeError),
    ((True, 0), TypeError), ((2.0, 0), TypeError), ([2, 0], TypeError), (None, TypeError), (20, TypeError),
    ((2**31, 0), ValueError), ((0, -2**31 - 1), ValueError), ("2147483648.0", ValueError),
])
def test_a_line_the_package_cannot_read_is_refused_before_any_call(
        chassis: Chassis, spec: Any, error: type[Exception]) -> None:
    # A well-formed line before it in the same request is not reserved.
    with pytest.raises(error):
        chassis.reserve("2.0", spec)
    assert chassis.line(2, 0) == FREE
    with pytest.raises(error):
        chassis.route("1.0", spec)
    with pytest.raises(error):
        chassis.line(spec)


def test_lines_out_of_range_for_the_chassis_reach_the_library(chassis: Chassis) -> None:
    # Only the library knows the chassis: line 8 and bus 9 are its refusals.
    for spec in ("2.8", "9.0", "-1.0"):
        with pytest.raises(TriggerError) as refusal:
            chassis.reserve(spec)
        assert refusal.value.code == -3


@pytest.mark.parametrize("call", [
    lambda c: c.reserve(), lambda c: c.release(),
], ids=["reserve", "release"])
def test_reserve_and_release_need_a_line(chassis: Chassis, call: Callable[[Chassis], None]) -> None:
    with pytest.raises(ValueError, match="at least one line"):
        call(chassis)


def test_route_mode_must_be_a_32_bit_integer(chassis: Chassis) -> None:
    chassis.reserve("2.0")
    for mode, error in ((2**31, ValueError), ("1", TypeError), (True, TypeError)):
        with pytest.raises(error):
            chassis.route("1.0", "2.0", mode=mode)  # type: ignore[arg-type]
    assert chassis.line(2, 0) == LineInfo(LineState.RESERVED, None, "alice")


@pytest.mark.parametrize("label, error", [
    ("al\0ice", ValueError), (b"al\0ice", ValueError), (None, TypeError), (7, TypeError),
])
def test_a_label_the_c_text_cannot_carry_is_refused(
        demo: tuple[SimulatedSystem, Service], label: Any, error: type[Exception]) -> None:
    _, service = demo
    with pytest.raises(error):
        service.open(1, label)
    with pytest.raises(error):
        service.open_key(DEMO_KEY, label)
    with pytest.raises(error):
        service.open_key(label, "alice")


@pytest.mark.parametrize("number, error", [(-1, ValueError), (2**32, ValueError), (True, TypeError),
                                           ("1", TypeError)])
def test_a_chassis_number_outside_32_bits_is_refused(
        demo: tuple[SimulatedSystem, Service], number: Any, error: type[Exception]) -> None:
    _, service = demo
    with pytest.raises(error):
        service.open(number, "alice")


def test_labels_are_utf8_and_undecodable_bytes_come_back_unchanged(demo: tuple[SimulatedSystem, Service]) -> None:
    _, service = demo
    with service.open(1, "Zoë") as zoe, service.open(1, b"raw\xff") as raw:
        zoe.reserve("2.0")
        raw.reserve("2.1")
        assert zoe.line(2, 0).owner == "Zoë"
        owner = zoe.line(2, 1).owner
        assert owner.encode("utf-8", "surrogateescape") == b"raw\xff"
        # The label read back names the same client.
        with service.open(1, owner) as again:
            again.release("2.1")
        assert zoe.line(2, 1) == FREE


def test_a_closed_handle_is_never_used_again(demo: tuple[SimulatedSystem, Service]) -> None:
    _, service = demo
    alice = service.open(1, "alice")
    number = alice.handle
    alice.close()
    alice.close()
    # The library gives the freed number to the next open.
    with service.open(1, "bob") as bob:
        assert bob.handle == number
        calls: list[Callable[[], object]] = [
            lambda: alice.reserve("2.0"), lambda: alice.line(2, 0), lambda: alice.clear(),
            lambda: alice.route("1.0", "2.0"), lambda: alice.unroute("2.0"), lambda: alice.release("2.0")]
        for call in calls:
            with pytest.raises(ValueError, match="closed"):
                call()
        bob.reserve("2.0")
        alice.close()
        assert bob.line(2, 0).owner == "bob"
        assert bob.line(2, 1) == FREE
    assert alice.closed and bob.closed


def test_finalising_closes_every_chassis_of_the_service(demo: tuple[SimulatedSystem, Service]) -> None:
    _, service = demo
    old = service.open(1, "alice")
    service.finalize()
    with pytest.raises(ValueError, match="not initialised"):
        service.open(1, "alice")
    service.initialize()
    new = service.open(1, "bob")
    assert old.closed and new.handle == 1
    with pytest.raises(ValueError, match="closed"):
        old.reserve("2.0")
    old.close()
    new.reserve("2.0")
    assert new.line(2, 0).owner == "bob"
    new.close()


def test_one_service_at_a_time_holds_the_library(demo: tuple[SimulatedSystem, Service]) -> None:
    _, service = demo
    # A second Library object of the same file is the same module.
    same = Library(default_library().path)
    for library in (None, same):
        with pytest.raises(RuntimeError, match="already held"):
            Service(library).initialize()
    with pytest.raises(RuntimeError, match="already initialised"):
        service.initialize()
    # The first one still works.
    with service.open(1, "alice") as alice:
        alice.reserve("2.0")
    service.finalize()
    with Service(same) as second, second.open(1, "bob") as bob:
        assert bob.line(2, 0) == FREE
    service.initialize()


def test_a_failed_initialisation_raises_and_leaves_the_service_finalised(tmp_path: Path) -> None:
    system = (Path(__file__).resolve().parents[2] / "examples" / "qor-3segment.json").read_text()
    failing = tmp_path / "failing.json"
    failing.write_text(system.replace('"chassis": [', '"faults": [{"entry": "qorqpxi_openPXISession", '
                                      '"code": -380702}],\n  "chassis": [', 1))
    with simulated_system(failing) as disk:
        service = Service()
        with pytest.raises(TriggerError) as failure:
            service.initialize()
        assert failure.value.code < 0 and failure.value.call == "initialise the service"
        assert not service.initialized
        with pytest.raises(ValueError, match="not initialised"):
            service.open(1, "alice")
        # The library is not left holding a service: once the fault is
        # gone, a new Service starts.
        disk.system_file.write_text(system)
        with Service() as working, working.open(1, "alice") as alice:
            assert alice.line(2, 0) == FREE


def test_a_library_that_cannot_be_loaded(tmp_path: Path) -> None:
    with pytest.raises(OSError, match="no such file"):
        Library(tmp_path / "libqorpxitrm.so.4")
    with pytest.raises(OSError, match="lacks PXISA_ChassisTrig_OpenChassis"):
        Library(BUILD_DIR / "bin" / "qorpcibrd.dll")


def test_simulated_system_refusals_leave_the_environment_alone(tmp_path: Path, clean_environment: None,
                                                              monkeypatch: pytest.MonkeyPatch) -> None:
    # Temporary disks in a folder of this test's own, to see that none stays.
    temporary = tmp_path / "temporary"
    temporary.mkdir()
    monkeypatch.setattr(tempfile, "tempdir", str(temporary))
    os.environ["QOR_RT_ROOT"] = "/before"
    os.environ.pop("QOR_SIM_SYSTEM", None)
    not_json = tmp_path / "not.json"
    not_json.write_text("{ no")
    array = tmp_path / "array.json"
    array.write_text("[1, 2]")
    climbing = tmp_path / "climbing.json"
    climbing.write_text('{"files": [{"path": "/qor-rt/../../outside", "text": "x"}]}')
    missing_stand_in = tmp_path / "driver.json"
    missing_stand_in.write_text('{"routerDrivers": ["no-such-driver"]}')
    cases: list[tuple[str | Path, type[Exception]]] = [
        (tmp_path / "absent.json", FileNotFoundError), ("no-such-example.json", FileNotFoundError),
        (not_json, ValueError), (array, ValueError), (climbing, ValueError), (missing_stand_in, FileNotFoundError)]
    for name, error in cases:
        with pytest.raises(error):
            with simulated_system(name):
                pass
        assert os.environ["QOR_RT_ROOT"] == "/before" and "QOR_SIM_SYSTEM" not in os.environ
    # A kept disk without a system of its own.
    with pytest.raises(FileNotFoundError, match="no simulated system on the disk"):
        with simulated_system(None, root=tmp_path / "empty"):
            pass
    assert not (tmp_path / "outside").exists()
    assert list(temporary.iterdir()) == []


def test_simulated_system_sets_and_restores_the_environment(clean_environment: None) -> None:
    os.environ["QOR_RT_ROOT"] = "/before"
    os.environ.pop("QOR_SIM_SYSTEM", None)
    with simulated_system("qor-3segment.json") as system:
        assert os.environ["QOR_RT_ROOT"] == str(system.root)
        assert os.environ["QOR_SIM_SYSTEM"] == str(system.system_file)
        with pytest.raises(RuntimeError, match="already in use"):
            with simulated_system("qor-3segment.json"):
                pass
        assert os.environ["QOR_RT_ROOT"] == str(system.root)
    assert os.environ["QOR_RT_ROOT"] == "/before" and "QOR_SIM_SYSTEM" not in os.environ
    assert not system.root.exists()

"""The demo's story through the package: two clients' reservations, a
refusal as an exception with its name, mode-1 routes, persistence across a
reboot, another vendor's chassis."""

from __future__ import annotations

import ctypes
import json
from pathlib import Path

import pytest

from conftest import DEMO_KEY, STORAGE_FILE, VENDOR_KEY
from qorpxitrm import Line, LineInfo, LineState, Service, SimulatedSystem, TriggerError, simulated_system

FREE = LineInfo(LineState.FREE, None, "")


def test_reservations_of_two_clients_and_a_refusal(demo: tuple[SimulatedSystem, Service]) -> None:
    _, service = demo
    with service.open(1, "alice") as alice, service.open(1, "bob") as bob:
        alice.reserve("2.0", (2, 1))
        bob.reserve("3.5")
        with pytest.raises(TriggerError) as refusal:
            bob.reserve("2.1")
        assert (refusal.value.code, refusal.value.name) == (-7, "kPXISA_ErrorLineReservedByOther")
        assert refusal.value.meaning == "the line is reserved by another client"
        assert "kPXISA_ErrorLineReservedByOther (-7)" in str(refusal.value)
        # Any client reads any line.
        assert bob.line(2, 0) == LineInfo(LineState.RESERVED, None, "alice")
        assert alice.line("2.1") == LineInfo(LineState.RESERVED, None, "alice")
        assert alice.line((3, 5)) == LineInfo(LineState.RESERVED, None, "bob")
        assert alice.line(Line(3, 6)) == FREE
        # The same client twice: -5.
        with pytest.raises(TriggerError) as again:
            alice.reserve("2.0")
        assert again.value.name == "kPXISA_ErrorLineAlreadyReserved"


def test_reserving_several_lines_is_all_or_nothing_and_names_the_failed_line(
        demo: tuple[SimulatedSystem, Service]) -> None:
    _, service = demo
    with service.open(1, "alice") as alice, service.open(1, "bob") as bob:
        alice.reserve("2.1")
        with pytest.raises(TriggerError) as refusal:
            bob.reserve("3.6", "3.7", "2.1", "3.4")
        assert refusal.value.code == -7
        assert refusal.value.index == 2
        assert "line 2 of the request" in str(refusal.value)
        for line in ("3.6", "3.7", "3.4"):
            assert bob.line(line) == FREE
        # A single reservation has no index.
        with pytest.raises(TriggerError) as single:
            bob.reserve("2.1")
        assert single.value.index is None


def test_release_frees_the_clients_lines_and_refuses_another_clients(
        demo: tuple[SimulatedSystem, Service]) -> None:
    _, service = demo
    with service.open(1, "alice") as alice, service.open(1, "bob") as bob:
        alice.reserve("2.0", "2.1", "2.2")
        bob.reserve("3.0")
        alice.release("2.0", "2.1")
        assert alice.line(2, 0) == FREE and alice.line(2, 1) == FREE
        assert alice.line(2, 2).owner == "alice"
        with pytest.raises(TriggerError) as refusal:
            alice.release("2.2", "3.0")
        assert (refusal.value.code, refusal.value.index) == (-7, 1)
        # One call a line, in order: the line before the refused one is free.
        assert alice.line(2, 2) == FREE
        assert alice.line(3, 0).owner == "bob"


def test_routes_in_mode_0_and_mode_1(demo: tuple[SimulatedSystem, Service]) -> None:
    _, service = demo
    with service.open(1, "alice") as alice:
        alice.reserve("2.0", "2.1")
        alice.route("1.0", "2.0")
        assert alice.line(2, 0) == LineInfo(LineState.DRIVEN, Line(1, 0), "alice")
        # Mode 0: one source only.
        with pytest.raises(TriggerError) as driven:
            alice.route("3.0", "2.0")
        assert driven.value.name == "kPXISA_ErrorLineDriven"
        # Mode 1: a second source that also uses mode 1; the line reports the first.
        alice.route("1.1", "2.1", mode=1)
        alice.route("3.1", "2.1", mode=1)
        assert alice.line(2, 1) == LineInfo(LineState.DRIVEN, Line(1, 1), "alice")
        # Clearing one source by name leaves the other.
        alice.unroute("2.1", source="1.1")
        assert alice.line(2, 1) == LineInfo(LineState.DRIVEN, Line(3, 1), "alice")
        alice.unroute("2.1")
        assert alice.line(2, 1) == LineInfo(LineState.RESERVED, None, "alice")
        # A destination the client does not hold.
        with pytest.raises(TriggerError) as unreserved:
            alice.route("1.0", "3.3")
        assert unreserved.value.name == "kPXISA_ErrorLineNotReserved"


def test_clear_drops_only_the_clients_routes_and_reservations(demo: tuple[SimulatedSystem, Service]) -> None:
    _, service = demo
    with service.open(1, "alice") as alice, service.open(1, "bob") as bob:
        alice.reserve("2.0", "2.1")
        alice.route("1.0", "2.0")
        bob.reserve("3.5")
        alice.clear()
        assert alice.line(2, 0) == FREE and alice.line(2, 1) == FREE
        assert bob.line(3, 5) == LineInfo(LineState.RESERVED, None, "bob")


def test_reservations_outlive_the_handle_and_belong_to_the_label(demo: tuple[SimulatedSystem, Service]) -> None:
    _, service = demo
    with service.open(1, "alice") as first:
        first.reserve("2.4")
    with service.open(1, "alice") as second:
        assert second.line(2, 4).owner == "alice"
        second.release("2.4")
        assert second.line(2, 4) == FREE


def _stored(system: SimulatedSystem) -> list[dict[str, object]]:
    entries = json.loads(system.path(STORAGE_FILE).read_text())["ChassisTriggerEntry"]
    assert isinstance(entries, list)
    return entries


def test_persistent_requests_survive_a_reboot_and_the_others_do_not(demo: tuple[SimulatedSystem, Service]) -> None:
    system, service = demo
    with service.open(1, "alice") as alice:
        alice.reserve("2.0")
        alice.route("1.0", "2.0")
    with service.open_key(DEMO_KEY, "carol", persistent=True) as carol:
        assert carol.persistent
        carol.reserve("3.7")
        carol.route("2.7", "3.7")
        # A persistent route is always of mode 0.
        with pytest.raises(TriggerError) as mode:
            carol.route("1.7", "3.7", mode=1)
        assert mode.value.code == -3
    [entry] = _stored(system)
    assert entry["ChassisID"] == DEMO_KEY
    assert entry["Reservations"] == [{"ClientLabel": "carol", "Bus": 3, "Line": 7}]

    service.finalize()
    service.initialize()
    with service.open(1, "someone") as reader:
        assert reader.line(3, 7) == LineInfo(LineState.DRIVEN, Line(2, 7), "carol")
        assert reader.line(2, 0) == FREE


def test_stored_settings_stay_on_a_kept_disk(tmp_path: Path) -> None:

    root = tmp_path / "disk"
    with simulated_system("qor-3segment.json", root=root), Service() as service:
        with service.open_key(DEMO_KEY, "carol", persistent=True) as carol:
            carol.reserve("2.2")
    # The same disk again, its own system kept: the controller boots anew.
    with simulated_system(None, root=root) as system, Service() as service:
        assert system.root == root
        with service.open(1, "reader") as reader:
            assert reader.line(2, 2) == LineInfo(LineState.RESERVED, None, "carol")


def test_another_vendors_chassis_opens_only_persistently(demo: tuple[SimulatedSystem, Service]) -> None:
    system, service = demo
    with pytest.raises(TriggerError) as refusal:
        service.open(2, "dave")
    assert refusal.value.name == "kPXISA_ErrorUnsupported"
    with service.open_key(VENDOR_KEY, "dave", persistent=True) as dave:
        dave.reserve("2.3")
        dave.route("1.3", "2.3")
        assert dave.line(2, 3) == LineInfo(LineState.DRIVEN, Line(1, 3), "dave")
    # The vendor's library did the work.
    vendor = system.stand_in("vendortrigman.dll")
    assert vendor.QorSimVendor_CallCount(b"PXISA_ChassisTrig_SetRoute") == 1
    assert any(entry["ChassisID"] == VENDOR_KEY for entry in _stored(system))


def test_a_kept_disk_gets_its_first_files_once(tmp_path: Path) -> None:

    root = tmp_path / "disk"
    ident = "/qor-rt/system/pxi/pxiident.ini"
    with simulated_system("legacy-ident.json", root=root) as system:
        assert system.path(ident).is_file()
        with Service() as service, service.open(1, "reader") as reader:
            # The identification file was converted (and deleted): its
            # reservation of 1.1 is a stored one now.
            assert not system.path(ident).exists()
            assert reader.line(1, 1).state == LineState.RESERVED
            stored = system.path(STORAGE_FILE).read_bytes()
    # Built again over itself: the converted file does not come back, the
    # stored settings stay.
    with simulated_system("legacy-ident.json", root=root) as system:
        assert not system.path(ident).exists()
        assert system.path(STORAGE_FILE).read_bytes() == stored
        with Service() as service, service.open(1, "reader") as reader:
            assert reader.line(1, 1).state == LineState.RESERVED


def test_reloading_the_stand_ins_forgets_what_another_vendors_library_held(
        demo: tuple[SimulatedSystem, Service]) -> None:
    system, service = demo

    def vendor_state(bus: int, line: int) -> int:
        vendor = system.stand_in("vendortrigman.dll")
        vendor.QorSimVendor_GetLine.restype = ctypes.c_int32
        return int(vendor.QorSimVendor_GetLine(2, bus, line, None, None, None))

    with service.open_key(VENDOR_KEY, "dave", persistent=True) as dave:
        dave.reserve("2.3")
    assert vendor_state(2, 3) == LineState.RESERVED
    service.finalize()
    # A finalised service alone does not reset the vendor's library: the
    # package's load of it keeps it (and its lines) in the process.
    assert vendor_state(2, 3) == LineState.RESERVED
    system.reload_stand_ins()
    assert vendor_state(2, 3) == LineState.FREE
    service.initialize()

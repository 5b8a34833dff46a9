"""The low-level class and the service over it: the buffers the library
writes are sized by the package, values outside the C types are refused
before any call, a library file cut short is refused before the system
loader maps it, and a failed start leaves nothing behind."""

from __future__ import annotations

import os
from pathlib import Path
from typing import Any, Callable

import pytest

from conftest import BUILD_DIR
from qorpxitrm import (Chassis, Library, LineState, Service, SimulatedSystem, TriggerError, default_library,
                       simulated_system)
from qorpxitrm import _image

LABEL_255 = "x" * 255


def test_line_information_sizes_its_own_buffer(chassis: Chassis) -> None:
    library = chassis.service.library
    chassis.service.open(1, LABEL_255).reserve("2.3")
    code, state, _, _, owner = library.get_line_information(chassis.handle, 2, 3)
    assert (code, state, owner) == (0, LineState.RESERVED, LABEL_255.encode())
    # No size is taken from the caller, so none can be too small.
    call: Callable[..., Any] = library.get_line_information
    with pytest.raises(TypeError):
        call(chassis.handle, 2, 3, 1)


@pytest.mark.parametrize("call", [
    lambda library, handle: library.set_reservation(2**32 + handle, 2, 0, 1),
    lambda library, handle: library.set_reservation(-1, 2, 0, 1),
    lambda library, handle: library.set_reservation(handle, 2**31, 0, 1),
    lambda library, handle: library.set_reservation(handle, 2, -(2**31) - 1, 1),
    lambda library, handle: library.set_reservation_multiple(2**32 + handle, [2], [0]),
    lambda library, handle: library.set_reservation_multiple(handle, [2, 2**32], [0, 1]),
    lambda library, handle: library.set_route(2**32 + handle, 1, 0, 2, 0),
    lambda library, handle: library.set_route_with_mode(handle, 1, 0, 2, 0, 2**31),
    lambda library, handle: library.clear_route(2**32 + handle, 2, 0),
    lambda library, handle: library.clear_route_from(2**32 + handle, 1, 0, 2, 0),
    lambda library, handle: library.get_line_information(2**32 + handle, 2, 0),
    lambda library, handle: library.clear_all(2**33 + handle),
    lambda library, handle: library.close_chassis(2**32 + handle),
    lambda library, handle: library.open_chassis(2**32 + 1, b"alice"),
    lambda library, handle: library.open_chassis_by_id(b"key", b"alice", 2**32 + 1),
])
def test_values_outside_their_c_type_are_refused_before_any_call(
        chassis: Chassis, call: Callable[[Library, int], object]) -> None:
    chassis.reserve("2.0")
    library = chassis.service.library
    with pytest.raises(ValueError, match="outside the (un)?signed 32-bit range"):
        call(library, chassis.handle)
    # Nothing reached the handle the low 32 bits name.
    assert chassis.line(2, 0).owner == "alice"
    assert not chassis.closed and chassis.line(2, 1).state == LineState.FREE


def test_the_largest_chassis_number_reaches_the_library(demo: tuple[SimulatedSystem, Service]) -> None:
    _, service = demo
    with pytest.raises(TriggerError) as refusal:
        service.open(2**32 - 1, "alice")
    # No chassis has that number: the library says so; it was not refused
    # as a number outside 32 bits.
    assert refusal.value.code == -3 and "open chassis 4294967295" in str(refusal.value)
    with pytest.raises(ValueError):
        service.open(2**32, "alice")


def test_a_refused_single_release_has_no_index_and_a_first_line_has_index_0(chassis: Chassis) -> None:
    with pytest.raises(TriggerError) as single:
        chassis.release("2.6")
    assert single.value.index is None and "of the request" not in str(single.value)
    chassis.reserve("2.5")
    with pytest.raises(TriggerError) as first:
        chassis.release("2.6", "2.5")
    assert first.value.index == 0
    assert "(line 0 of the request)" in str(first.value)
    # The line after the refused one was not released.
    assert chassis.line(2, 5).owner == "alice"


class _FailingStart(Library):
    """The built library whose initialisation answers an error while it
    leaves a manager in place (as a failed device database does)."""

    def __init__(self) -> None:
        super().__init__(default_library().path)
        self.calls: list[str] = []

    def initialize_service(self) -> int:
        self.calls.append("initialize")
        super().initialize_service()
        return -52000

    def finalize_service(self) -> None:
        self.calls.append("finalize")
        super().finalize_service()


def test_a_failed_start_that_leaves_a_manager_is_undone() -> None:
    with simulated_system("qor-3segment.json"):
        failing = _FailingStart()
        service = Service(failing)
        with pytest.raises(TriggerError) as failure:
            service.initialize()
        assert failure.value.code == -52000
        assert failing.calls == ["initialize", "finalize"]
        assert not service.initialized
        # The library holds no service: a handle of it would be refused.
        assert failing.open_chassis(1, b"alice")[0] == -52003
        with Service() as working, working.open(1, "alice") as alice:
            assert alice.line(2, 0).state == LineState.FREE


def test_a_start_without_any_disk_says_what_is_missing(tmp_path: Path, clean_environment: None) -> None:
    os.environ.pop("QOR_SIM_SYSTEM", None)
    os.environ["QOR_RT_ROOT"] = str(tmp_path)
    with pytest.raises(TriggerError) as failure:
        Service().initialize()
    text = str(failure.value)
    assert failure.value.code == -52003
    assert "no simulated system (QOR_SIM_SYSTEM is not set)" in text
    assert str(tmp_path / "qor-rt" / "system" / "pxi") in text
    assert "qorpxitrm.simulated_system(" in text


class _OddState(Library):
    def __init__(self) -> None:
        super().__init__(default_library().path)

    def get_line_information(self, handle: int, bus: int, line: int) -> tuple[int, int, int, int, bytes]:
        return 0, 5, -1, -1, b"dave"


def test_a_line_state_the_header_does_not_name_is_said_as_it_came() -> None:
    with simulated_system("qor-3segment.json"), Service(_OddState()) as service, service.open(1, "dave") as dave:
        with pytest.raises(ValueError, match="line state 5, which the header does not name"):
            dave.line(2, 0)
    assert len(LineState) == 3


def _cut_points(image: bytes) -> list[tuple[str, int]]:
    """Empty, the header only, the middle of each loaded segment and one
    byte short: the ELF program headers of type PT_LOAD, read here."""
    wide = image[4] == 2
    word = 8 if wide else 4
    table = int.from_bytes(image[32 if wide else 28:][:word], "little")
    entry_size = int.from_bytes(image[54 if wide else 42:][:2], "little")
    count = int.from_bytes(image[56 if wide else 44:][:2], "little")
    cuts = [("empty", 0), ("the header only", 64 if wide else 52), ("one byte short", len(image) - 1)]
    for index in range(count):
        entry = image[table + index * entry_size:][:entry_size]
        if int.from_bytes(entry[:4], "little") == 1:
            offset = int.from_bytes(entry[8 if wide else 4:][:word], "little")
            size = int.from_bytes(entry[32 if wide else 16:][:word], "little")
            cuts.append((f"the middle of loaded segment {index}", offset + size // 2))
    return cuts


def test_a_library_file_cut_short_is_refused_before_it_is_loaded(tmp_path: Path) -> None:
    image = Path(default_library().path).read_bytes()
    if image[:4] != b"\x7fELF":
        pytest.skip("the cut points are read from an ELF file")
    cuts = _cut_points(image)
    assert len(cuts) > 4
    for name, size in cuts:
        cut = tmp_path / f"cut-{size}.so"
        cut.write_bytes(image[:size])
        assert _image.examine_file(cut) is _image.Verdict.TRUNCATED, name
        with pytest.raises(OSError, match="truncated"):
            Library(cut)
    whole = tmp_path / "whole.so"
    whole.write_bytes(image)
    assert _image.examine_file(whole) is _image.Verdict.COMPLETE
    assert _image.examine_file(BUILD_DIR / "bin") is _image.Verdict.FOREIGN

"""The library itself: where it is found, and the fifteen calls declared once."""

from __future__ import annotations

import ctypes
import os
import threading
from pathlib import Path
from typing import Any, Callable, Final

from . import _codes, _image, _layout

__all__ = ["Library", "default_library", "package_path"]

_I32 = ctypes.c_int32
_U32 = ctypes.c_uint32
_TEXT = ctypes.c_char_p
_PI32 = ctypes.POINTER(ctypes.c_int32)
_PU32 = ctypes.POINTER(ctypes.c_uint32)

# (exported name, result type or None, argument types): the header's
# prototypes, in its order.
_PROTOTYPES: Final[tuple[tuple[str, Any, tuple[Any, ...]], ...]] = (
    ("PXISA_ChassisTrig_OpenChassis", _I32, (_U32, _TEXT, _PU32)),
    ("PXISA_ChassisTrig_CloseChassis", None, (_U32,)),
    ("PXISA_ChassisTrig_SetReservation", _I32, (_U32, _I32, _I32, _I32)),
    ("PXISA_ChassisTrig_SetReservationMultiple", _I32, (_U32, _I32, _PI32, _PI32, _PI32)),
    ("PXISA_ChassisTrig_SetRoute", _I32, (_U32, _I32, _I32, _I32, _I32)),
    ("PXISA_ChassisTrig_ClearRoute", _I32, (_U32, _I32, _I32)),
    ("PXISA_ChassisTrig_GetLineInformation", _I32, (_U32, _I32, _I32, _PI32, _PI32, _PI32, _TEXT)),
    ("PXISA_ChassisTrig_ClearAllRoutesAndReservations", _I32, (_U32,)),
    ("QORPXI_ChassisTrig_OpenChassis", _I32, (_TEXT, _TEXT, _PU32, _U32)),
    ("QORPXI_ChassisTrig_SetRoute", _I32, (_U32, _I32, _I32, _I32, _I32, _I32)),
    ("QORPXI_ChassisTrig_ClearRoute", _I32, (_U32, _I32, _I32, _I32, _I32)),
    ("QORPXI_ChassisTrig_InitializeService", _I32, ()),
    ("QORPXI_ChassisTrig_StartService", _I32, ()),
    ("QORPXI_ChassisTrig_StopService", None, ()),
    ("QORPXI_ChassisTrig_FinalizeService", None, ()),
)

EXPORTS: Final[tuple[str, ...]] = tuple(name for name, _, _ in _PROTOTYPES)

# The variable that names the library file to load instead of this
# package's own.
LIBRARY_VARIABLE: Final = "QORPXITRM_LIBRARY"

_LABEL_BUFFER_SIZE: Final = _codes.CONSTANTS["kQorPxiTrm_ClientLabelBufferSize"]
_NO_FAILED_INDEX: Final = _codes.CONSTANTS["kQorPxiTrm_NoFailedIndex"]


def _u32(value: int, what: str) -> int:
    """A value the library receives as an unsigned 32-bit number; ctypes
    would silently keep its low 32 bits (2**32 + 1 would name handle 1)."""
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"{what} must be an integer, not {type(value).__name__}")
    if not 0 <= value <= 2**32 - 1:
        raise ValueError(f"{what} {value} is outside the unsigned 32-bit range")
    return value


def _i32(value: int, what: str) -> int:
    """A value the library receives as a signed 32-bit number."""
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"{what} must be an integer, not {type(value).__name__}")
    if not -(2**31) <= value <= 2**31 - 1:
        raise ValueError(f"{what} {value} is outside the signed 32-bit range")
    return value


def package_path(entry: str) -> Path:
    """A path of the layout: absolute as it stands, else relative to this
    package's folder."""
    path = Path(entry)
    return path if path.is_absolute() else (Path(__file__).resolve().parent / path)


def _candidates() -> list[str]:
    """Where the library is looked for: the file QORPXITRM_LIBRARY names,
    alone, when it is set; else the files of the layout (the build tree's
    library, or the installed one beside this package), then its file name
    for the system's loader."""
    named = os.environ.get(LIBRARY_VARIABLE)
    if named:
        return [named]
    names: list[str] = []
    for entry in _layout.LIBRARY_FILES:
        if os.sep in entry or "/" in entry:
            names.append(str(package_path(entry)))
        else:
            names.append(entry)
    return names


class Library:
    """The loaded trigger manager library, with its fifteen calls declared.

    ``Library()`` finds the library of this package's build or installation
    (or the file QORPXITRM_LIBRARY names); ``Library(path)`` loads the given
    file. A file cut short is refused before the system loader sees it. One
    process holds one service per loaded library: the library keeps it
    process-wide.

    The calls are the C calls, typed: each argument is checked against the
    C type it becomes (a handle or chassis number of 32 bits unsigned, the
    others of 32 bits signed), and the buffers the library writes are
    sized here."""

    path: str
    _dll: ctypes.CDLL
    _calls: dict[str, Callable[..., Any]]

    def __init__(self, path: str | os.PathLike[str] | None = None) -> None:
        tried: list[str] = []
        dll: ctypes.CDLL | None = None
        names = [os.fspath(path)] if path is not None else _candidates()
        for name in names:
            if name != os.path.basename(name):
                if not os.path.exists(name):
                    tried.append(f"{name}: no such file")
                    continue
                verdict = _image.examine_file(name)
                if verdict is _image.Verdict.TRUNCATED:
                    tried.append(f"{name}: the file is truncated (it ends before the parts its headers place in it)")
                    continue
                if verdict is _image.Verdict.FOREIGN:
                    tried.append(f"{name}: not a library of this system")
                    continue
            try:
                dll = ctypes.CDLL(name)
            except OSError as error:
                tried.append(str(error))
                continue
            self.path = name
            break
        if dll is None:
            raise OSError("cannot load the trigger manager library: " + "; ".join(tried))
        self._dll = dll
        self._calls = {}
        for name, result, arguments in _PROTOTYPES:
            try:
                function = getattr(dll, name)
            except AttributeError:
                raise OSError(f"{self.path} is not the trigger manager library: it lacks {name}") from None
            function.restype = result
            function.argtypes = arguments
            self._calls[name] = function

    def __repr__(self) -> str:
        return f"Library({self.path!r})"

    @property
    def module_key(self) -> int:
        """The loader's handle of the module: two Library objects of one file
        share it, and with it the library's process-wide service."""
        return int(self._dll._handle)

    # --- the fifteen calls, typed --------------------------------------

    def open_chassis(self, number: int, label: bytes) -> tuple[int, int]:
        handle = ctypes.c_uint32(0)
        code = self._calls["PXISA_ChassisTrig_OpenChassis"](_u32(number, "the chassis number"), label,
                                                             ctypes.byref(handle))
        return int(code), int(handle.value)

    def open_chassis_by_id(self, key: bytes, label: bytes, options: int) -> tuple[int, int]:
        handle = ctypes.c_uint32(0)
        code = self._calls["QORPXI_ChassisTrig_OpenChassis"](key, label, ctypes.byref(handle),
                                                              _u32(options, "the options"))
        return int(code), int(handle.value)

    def close_chassis(self, handle: int) -> None:
        self._calls["PXISA_ChassisTrig_CloseChassis"](_u32(handle, "the handle"))

    def set_reservation(self, handle: int, bus: int, line: int, reserve: int) -> int:
        return int(self._calls["PXISA_ChassisTrig_SetReservation"](
            _u32(handle, "the handle"), _i32(bus, "the bus"), _i32(line, "the line"), _i32(reserve, "reserve")))

    def set_reservation_multiple(self, handle: int, buses: list[int], lines: list[int]) -> tuple[int, int]:
        if len(buses) != len(lines):
            raise ValueError(f"{len(buses)} buses and {len(lines)} lines: one of each per line")
        count = _i32(len(buses), "the count")
        bus_array = (ctypes.c_int32 * count)(*[_i32(bus, "a bus") for bus in buses])
        line_array = (ctypes.c_int32 * count)(*[_i32(line, "a line") for line in lines])
        failed = ctypes.c_int32(_NO_FAILED_INDEX)
        code = self._calls["PXISA_ChassisTrig_SetReservationMultiple"](
            _u32(handle, "the handle"), count, bus_array, line_array, ctypes.byref(failed))
        return int(code), int(failed.value)

    def set_route(self, handle: int, source_bus: int, source_line: int, bus: int, line: int) -> int:
        return int(self._calls["PXISA_ChassisTrig_SetRoute"](
            _u32(handle, "the handle"), _i32(source_bus, "the source bus"), _i32(source_line, "the source line"),
            _i32(bus, "the bus"), _i32(line, "the line")))

    def set_route_with_mode(self, handle: int, source_bus: int, source_line: int, bus: int, line: int,
                            mode: int) -> int:
        return int(self._calls["QORPXI_ChassisTrig_SetRoute"](
            _u32(handle, "the handle"), _i32(source_bus, "the source bus"), _i32(source_line, "the source line"),
            _i32(bus, "the bus"), _i32(line, "the line"), _i32(mode, "the route mode")))

    def clear_route(self, handle: int, bus: int, line: int) -> int:
        return int(self._calls["PXISA_ChassisTrig_ClearRoute"](_u32(handle, "the handle"), _i32(bus, "the bus"),
                                                               _i32(line, "the line")))

    def clear_route_from(self, handle: int, source_bus: int, source_line: int, bus: int, line: int) -> int:
        return int(self._calls["QORPXI_ChassisTrig_ClearRoute"](
            _u32(handle, "the handle"), _i32(source_bus, "the source bus"), _i32(source_line, "the source line"),
            _i32(bus, "the bus"), _i32(line, "the line")))

    def get_line_information(self, handle: int, bus: int, line: int) -> tuple[int, int, int, int, bytes]:
        """(code, state, source bus, source line, client label). The label
        buffer has the size the header names: the library writes up to that
        many bytes into it."""
        state = ctypes.c_int32(-1)
        source_bus = ctypes.c_int32(-1)
        source_line = ctypes.c_int32(-1)
        label = ctypes.create_string_buffer(_LABEL_BUFFER_SIZE)
        code = self._calls["PXISA_ChassisTrig_GetLineInformation"](
            _u32(handle, "the handle"), _i32(bus, "the bus"), _i32(line, "the line"), ctypes.byref(state),
            ctypes.byref(source_bus), ctypes.byref(source_line), label)
        return int(code), int(state.value), int(source_bus.value), int(source_line.value), bytes(label.value)

    def clear_all(self, handle: int) -> int:
        return int(self._calls["PXISA_ChassisTrig_ClearAllRoutesAndReservations"](_u32(handle, "the handle")))

    def initialize_service(self) -> int:
        return int(self._calls["QORPXI_ChassisTrig_InitializeService"]())

    def start_service(self) -> int:
        return int(self._calls["QORPXI_ChassisTrig_StartService"]())

    def stop_service(self) -> None:
        self._calls["QORPXI_ChassisTrig_StopService"]()

    def finalize_service(self) -> None:
        self._calls["QORPXI_ChassisTrig_FinalizeService"]()


_DEFAULT: Library | None = None
_DEFAULT_LOCK: Final = threading.Lock()


def default_library() -> Library:
    """The library of this package's build or installation, loaded once."""
    global _DEFAULT
    with _DEFAULT_LOCK:
        if _DEFAULT is None:
            _DEFAULT = Library()
        return _DEFAULT

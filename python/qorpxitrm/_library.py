"""The library itself: where it is found, and the fifteen calls declared once."""

from __future__ import annotations

import ctypes
import os
import threading
from pathlib import Path
from typing import Any, Callable, Final

from . import _codes, _layout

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


def package_path(entry: str) -> Path:
    """A path of the layout: absolute as it stands, else relative to this
    package's folder."""
    path = Path(entry)
    return path if path.is_absolute() else (Path(__file__).resolve().parent / path)


def _candidates() -> list[str]:
    """Where the library is looked for: the files of the layout (the build
    tree's library, or the installed one beside this package), then its
    file name for the system's loader."""
    names: list[str] = []
    for entry in _layout.LIBRARY_FILES:
        if os.sep in entry or "/" in entry:
            names.append(str(package_path(entry)))
        else:
            names.append(entry)
    return names


class Library:
    """The loaded trigger manager library, with its fifteen calls declared.

    ``Library()`` finds the library of this package's build or installation;
    ``Library(path)`` loads the given file. One process holds one service
    per loaded library: the library keeps it process-wide."""

    path: str
    _dll: ctypes.CDLL
    _calls: dict[str, Callable[..., Any]]

    def __init__(self, path: str | os.PathLike[str] | None = None) -> None:
        tried: list[str] = []
        dll: ctypes.CDLL | None = None
        names = [os.fspath(path)] if path is not None else _candidates()
        for name in names:
            if name != os.path.basename(name) and not os.path.exists(name):
                tried.append(f"{name}: no such file")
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
        code = self._calls["PXISA_ChassisTrig_OpenChassis"](number, label, ctypes.byref(handle))
        return int(code), int(handle.value)

    def open_chassis_by_id(self, key: bytes, label: bytes, options: int) -> tuple[int, int]:
        handle = ctypes.c_uint32(0)
        code = self._calls["QORPXI_ChassisTrig_OpenChassis"](key, label, ctypes.byref(handle), options)
        return int(code), int(handle.value)

    def close_chassis(self, handle: int) -> None:
        self._calls["PXISA_ChassisTrig_CloseChassis"](handle)

    def set_reservation(self, handle: int, bus: int, line: int, reserve: int) -> int:
        return int(self._calls["PXISA_ChassisTrig_SetReservation"](handle, bus, line, reserve))

    def set_reservation_multiple(self, handle: int, buses: list[int], lines: list[int]) -> tuple[int, int]:
        count = len(buses)
        bus_array = (ctypes.c_int32 * count)(*buses)
        line_array = (ctypes.c_int32 * count)(*lines)
        failed = ctypes.c_int32(_codes.CONSTANTS["kQorPxiTrm_NoFailedIndex"])
        code = self._calls["PXISA_ChassisTrig_SetReservationMultiple"](
            handle, count, bus_array, line_array, ctypes.byref(failed))
        return int(code), int(failed.value)

    def set_route(self, handle: int, source_bus: int, source_line: int, bus: int, line: int) -> int:
        return int(self._calls["PXISA_ChassisTrig_SetRoute"](handle, source_bus, source_line, bus, line))

    def set_route_with_mode(self, handle: int, source_bus: int, source_line: int, bus: int, line: int,
                            mode: int) -> int:
        return int(self._calls["QORPXI_ChassisTrig_SetRoute"](handle, source_bus, source_line, bus, line, mode))

    def clear_route(self, handle: int, bus: int, line: int) -> int:
        return int(self._calls["PXISA_ChassisTrig_ClearRoute"](handle, bus, line))

    def clear_route_from(self, handle: int, source_bus: int, source_line: int, bus: int, line: int) -> int:
        return int(self._calls["QORPXI_ChassisTrig_ClearRoute"](handle, source_bus, source_line, bus, line))

    def get_line_information(self, handle: int, bus: int, line: int,
                             label_size: int) -> tuple[int, int, int, int, bytes]:
        state = ctypes.c_int32(-1)
        source_bus = ctypes.c_int32(-1)
        source_line = ctypes.c_int32(-1)
        label = ctypes.create_string_buffer(label_size)
        code = self._calls["PXISA_ChassisTrig_GetLineInformation"](
            handle, bus, line, ctypes.byref(state), ctypes.byref(source_bus), ctypes.byref(source_line), label)
        return int(code), int(state.value), int(source_bus.value), int(source_line.value), bytes(label.value)

    def clear_all(self, handle: int) -> int:
        return int(self._calls["PXISA_ChassisTrig_ClearAllRoutesAndReservations"](handle))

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

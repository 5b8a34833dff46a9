"""A simulated PXI system: a private controller disk built from a
simulated-system file (the format of docs/simulated-system.md's "The system file"
section, the files of the examples folder), with the stand-ins of the
outside libraries installed on it and the process pointed at them.

The disk is built by the simulated disk library of the stand-in folder
(libqorsimdisk.so, the same one the C tests, pxitrig and the benchmarks
build their disks with), called through ctypes; its layout and rules are
that library's. The trigger manager finds its files below the folder named
by QOR_RT_ROOT, and the stand-ins read the system file named by
QOR_SIM_SYSTEM; both are read at call time, so they are set here, as the
library tells. The PXI query library and other vendors' trigger managers
are loaded by the trigger manager by bare name, which the system loader
would look for along LD_LIBRARY_PATH, read only when the process started.
Instead each of them is loaded here from the disk by its full path: the
loader then finds the loaded module by its soname (its file name) when the
trigger manager asks for the bare name. They are loaded without making
their symbols global, so another vendor's PXISA_ChassisTrig_* calls never
stand in for the trigger manager's own.
"""

from __future__ import annotations

import contextlib
import ctypes
import os
import tempfile
import threading
from collections.abc import Iterator
from pathlib import Path
from typing import Any, Final

from . import _layout
from ._library import package_path

__all__ = ["SimulatedSystem", "simulated_system", "examples_folder", "stand_in_folder"]

_DISK_LIBRARY: Final = "libqorsimdisk.so"
_ERROR_SIZE: Final = 2048

# The results of the disk library (sim/qorsimdisk/QorSimDisk.h).
_OK: Final = 0
_ERROR_SYSTEM: Final = -1
_ERROR_NO_SYSTEM: Final = -2
_ERROR_STAND_IN: Final = -3
_ERROR_REFUSED: Final = -4
_TEMPORARY: Final = 1
_ROOT: Final = 0
_SYSTEM: Final = 1
_STAND_IN_FOLDER: Final = 2


def examples_folder() -> Path:
    """The example systems of this package's build or installation."""
    return package_path(_layout.EXAMPLES_FOLDER)


def stand_in_folder() -> Path:
    """The stand-ins of this package's build or installation."""
    return package_path(_layout.STAND_IN_FOLDER)


def _system_path(name: str | os.PathLike[str]) -> Path:
    """A path as given, or a file of the examples folder (a bare name)."""
    path = Path(name)
    if path.is_file():
        return path
    if path.parent == Path(".") and (examples_folder() / path).is_file():
        return examples_folder() / path
    raise FileNotFoundError(f"no simulated system {os.fspath(name)!r} (neither a file nor one of "
                            f"the examples in {examples_folder()})")


def _ascii_lower(text: str) -> str:
    return "".join(chr(ord(char) + 32) if "A" <= char <= "Z" else char for char in text)


def _relative_system_path(path: str) -> list[str]:
    """A system path ("C:\\QOR-RT\\...", "/qor-rt/...") as components below the root."""
    if len(path) >= 2 and path[1] == ":":
        path = path[2:]
    return [part for part in path.replace("\\", "/").split("/") if part and part != "."]


class _DiskLibrary:
    """The simulated disk library of a stand-in folder, its calls typed."""

    def __init__(self, stand_ins: Path) -> None:
        path = stand_ins / _DISK_LIBRARY
        if not path.is_file():
            raise FileNotFoundError(f"the simulated system's stand-ins are not installed ({stand_ins} lacks "
                                    f"{_DISK_LIBRARY}); install the Debian package qorpxitrm-sim, or the install "
                                    f"component sim of a build")
        library = ctypes.CDLL(str(path))
        text, size = ctypes.c_char_p, ctypes.c_uint32
        library.QorSimDisk_ReadSystem.argtypes = (text, ctypes.c_char_p, size, ctypes.POINTER(size), ctypes.c_char_p,
                                                  size)
        library.QorSimDisk_ReadSystem.restype = ctypes.c_int32
        library.QorSimDisk_Create.argtypes = (text, size, text, text, ctypes.POINTER(ctypes.c_void_p),
                                              ctypes.c_char_p, size)
        library.QorSimDisk_Create.restype = ctypes.c_int32
        library.QorSimDisk_Path.argtypes = (ctypes.c_void_p, size)
        library.QorSimDisk_Path.restype = ctypes.c_char_p
        library.QorSimDisk_StandIn.argtypes = (ctypes.c_void_p, size)
        library.QorSimDisk_StandIn.restype = ctypes.c_char_p
        library.QorSimDisk_Variable.argtypes = (ctypes.c_void_p, size, ctypes.POINTER(ctypes.c_char_p),
                                                ctypes.POINTER(ctypes.c_char_p))
        library.QorSimDisk_Variable.restype = ctypes.c_int32
        library.QorSimDisk_Destroy.argtypes = (ctypes.c_void_p,)
        library.QorSimDisk_Destroy.restype = None
        self.calls = library

    @staticmethod
    def raise_for(code: int, error: bytes) -> None:
        """The library's failure as the Python error it is."""
        text = error.decode("utf-8", "replace")
        if code in (_ERROR_SYSTEM,):
            raise ValueError(text)
        if code in (_ERROR_NO_SYSTEM, _ERROR_STAND_IN):
            raise FileNotFoundError(text)
        if code == _ERROR_REFUSED:
            raise PermissionError(text)
        raise OSError(text)

    def read_system(self, path: Path) -> bytes:
        """A system file, read as the library reads one (a regular file of
        a bounded size)."""
        error = ctypes.create_string_buffer(_ERROR_SIZE)
        length = ctypes.c_uint32(0)
        encoded = os.fsencode(path)
        code = self.calls.QorSimDisk_ReadSystem(encoded, None, 0, ctypes.byref(length), error, _ERROR_SIZE)
        if code != _OK:
            self.raise_for(code, error.value)
        buffer = ctypes.create_string_buffer(length.value + 1)
        code = self.calls.QorSimDisk_ReadSystem(encoded, buffer, length.value + 1, ctypes.byref(length), error,
                                                _ERROR_SIZE)
        if code != _OK:
            self.raise_for(code, error.value)
        return buffer.raw[:length.value]


def _dlclose() -> Any:
    libc = ctypes.CDLL(None)
    function = getattr(libc, "dlclose", None)
    if function is not None:
        function.argtypes = (ctypes.c_void_p,)
        function.restype = ctypes.c_int
    return function


class SimulatedSystem:
    """The disk of a simulated system and the stand-ins loaded for it."""

    root: Path
    system_file: Path
    temporary: bool

    def __init__(self, library: _DiskLibrary, disk: ctypes.c_void_p, temporary: bool) -> None:
        self._library = library
        self._disk: ctypes.c_void_p | None = disk
        self.root = Path(os.fsdecode(library.calls.QorSimDisk_Path(disk, _ROOT)))
        self.system_file = Path(os.fsdecode(library.calls.QorSimDisk_Path(disk, _SYSTEM)))
        self.temporary = temporary
        self._stand_in_folder = Path(os.fsdecode(library.calls.QorSimDisk_Path(disk, _STAND_IN_FOLDER)))
        self._stand_in_names: list[str] = []
        index = 0
        while (name := library.calls.QorSimDisk_StandIn(disk, index)) is not None:
            self._stand_in_names.append(os.fsdecode(name))
            index += 1
        self._loaded: dict[str, ctypes.CDLL] = {}

    def __repr__(self) -> str:
        return f"<SimulatedSystem on {self.root}>"

    def path(self, system_path: str) -> Path:
        """Where a path of the controller ("C:\\QOR-RT\\SYSTEM\\pxi\\...")
        lies on this disk. As the library does, each component that exists
        is matched exactly, else without regard to ASCII case; one that does
        not exist keeps the spelling given."""
        path = self.root
        for part in _relative_system_path(system_path):
            if not (path / part).exists() and path.is_dir():
                matches = sorted(entry.name for entry in path.iterdir() if _ascii_lower(entry.name) == _ascii_lower(part))
                if matches:
                    part = matches[0]
            path = path / part
        return path

    def stand_in(self, name: str) -> ctypes.CDLL:
        """A loaded stand-in by its file name ("qorqpxi.dll",
        "vendortrigman.dll"), for its control calls."""
        return self._loaded[name]

    def reload_stand_ins(self) -> None:
        """Unloads and loads the stand-ins again: what they held (another
        vendor's lines) is forgotten, as in a reboot of the controller. Call
        it while the service is finalised, when nothing else holds them."""
        self._unload()
        self._load()

    def _variables(self) -> dict[str, str]:
        """The environment that points a process at the disk, as the disk
        library tells it."""
        variables: dict[str, str] = {}
        name, value = ctypes.c_char_p(), ctypes.c_char_p()
        index = 0
        while self._library.calls.QorSimDisk_Variable(self._disk, index, ctypes.byref(name),
                                                      ctypes.byref(value)) == _OK:
            variables[os.fsdecode(name.value or b"")] = os.fsdecode(value.value or b"")
            index += 1
        return variables

    def _load(self) -> None:
        for name in self._stand_in_names:
            if name not in self._loaded:
                self._loaded[name] = ctypes.CDLL(str(self._stand_in_folder / name))

    def _unload(self) -> None:
        dlclose = _dlclose()
        while self._loaded:
            _, module = self._loaded.popitem()
            if dlclose is not None:
                dlclose(module._handle)

    def _destroy(self) -> None:
        """Frees the disk; the library removes a temporary one."""
        if self._disk is not None:
            self._library.calls.QorSimDisk_Destroy(self._disk)
            self._disk = None


_ATTACHED_LOCK: Final = threading.Lock()
_attached: SimulatedSystem | None = None


def _create(library: _DiskLibrary, text: bytes | None, root: str | os.PathLike[str] | None,
            stand_ins: Path) -> SimulatedSystem:
    """The disk built by the library: in ROOT, or in a fresh folder of the
    temporary folder."""
    temporary = root is None
    folder = os.fsencode(tempfile.gettempdir() if root is None else Path(root).absolute())
    disk = ctypes.c_void_p()
    error = ctypes.create_string_buffer(_ERROR_SIZE)
    code = library.calls.QorSimDisk_Create(folder, _TEMPORARY if temporary else 0, text, os.fsencode(stand_ins),
                                           ctypes.byref(disk), error, _ERROR_SIZE)
    if code < 0:
        library.raise_for(code, error.value)
    return SimulatedSystem(library, disk, temporary)


@contextlib.contextmanager
def simulated_system(system_file: str | os.PathLike[str] | None,
                     root: str | os.PathLike[str] | None = None,
                     stand_ins: str | os.PathLike[str] | None = None) -> Iterator[SimulatedSystem]:
    """Builds the controller disk of SYSTEM_FILE (a path, or the name of one
    of the example systems) and points this process at it for the block.

    Without ROOT the disk is a temporary folder, removed at the end. With
    ROOT it is kept there and built again over itself at each use (the
    description files, drivers and stand-ins refreshed; the stored settings
    and every other file the library wrote stay); SYSTEM_FILE None then
    keeps the system of the existing disk. STAND_INS: the folder of the
    stand-ins (default: this package's build or installation).

    One simulated system at a time: the environment it sets is the
    process's. Finalise the service inside the block."""
    global _attached
    stand_in_path = Path(stand_ins) if stand_ins is not None else stand_in_folder()
    library = _DiskLibrary(stand_in_path)
    text = None if system_file is None else library.read_system(_system_path(system_file))
    with _ATTACHED_LOCK:
        if _attached is not None:
            raise RuntimeError(f"a simulated system is already in use ({_attached.root})")
        system = _create(library, text, root, stand_in_path)
        variables = system._variables()
        saved = {name: os.environ.get(name) for name in variables}
        try:
            os.environ.update(variables)
            system._load()
        except BaseException:
            _restore(saved)
            system._unload()
            system._destroy()
            raise
        _attached = system
    try:
        yield system
    finally:
        with _ATTACHED_LOCK:
            _attached = None
            _restore(saved)
            system._unload()
            system._destroy()


def _restore(saved: dict[str, str | None]) -> None:
    for name, value in saved.items():
        if value is None:
            os.environ.pop(name, None)
        else:
            os.environ[name] = value

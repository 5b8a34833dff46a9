"""A simulated PXI system: a private controller disk built from a
simulated-system file (the format of docs/simulated-system.md's "The system file"
section, the files of the examples folder), with the stand-ins of the
outside libraries installed on it and the process pointed at them.

The library finds its files below the folder named by QOR_RT_ROOT, and the
stand-ins read the system file named by QOR_SIM_SYSTEM; both are read at
call time, so they are set here. The PXI query library and other vendors'
trigger managers are loaded by the library by bare name, which the system
loader would look for along LD_LIBRARY_PATH, read only when the process
started. Instead each of them is loaded here by its full path: the loader
then finds the loaded module by its soname (its file name) when the library
asks for the bare name. They are loaded without making their symbols
global, so another vendor's PXISA_ChassisTrig_* calls never stand in for
the library's own.
"""

from __future__ import annotations

import contextlib
import ctypes
import json
import os
import shutil
import tempfile
import threading
from collections.abc import Iterator
from pathlib import Path
from typing import Any, Final

from . import _layout
from ._library import package_path

__all__ = ["SimulatedSystem", "simulated_system", "examples_folder", "stand_in_folder"]

_SYSTEM_FILE: Final = Path("qorsim") / "system.json"
_STAND_IN_FOLDER: Final = Path("qorsim") / "bin"
_PXI_FOLDER: Final = Path("qor-rt") / "system" / "pxi"
_QUERY_LIBRARY: Final = "qorqpxi.dll"
_VENDOR_LIBRARY_ATTRIBUTE: Final = "0x1003"
_ROOT_VARIABLE: Final = "QOR_RT_ROOT"
_SYSTEM_VARIABLE: Final = "QOR_SIM_SYSTEM"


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


def _content(entry: dict[str, Any]) -> bytes:
    text = entry.get("text")
    if isinstance(text, str):
        return text.encode("utf-8")
    lines = entry.get("lines")
    if not isinstance(lines, list):
        return b""
    return b"".join(line.encode("utf-8") + b"\n" for line in lines if isinstance(line, str))


def _relative_system_path(path: str) -> Path:
    """A system path ("C:\\QOR-RT\\...", "/qor-rt/...") below the root."""
    if len(path) >= 2 and path[1] == ":":
        path = path[2:]
    parts = [part for part in path.replace("\\", "/").split("/") if part]
    if any(part == ".." for part in parts):
        raise ValueError(f"the file path {path!r} leaves the controller disk")
    return Path(*parts)


def _ascii_lower(text: str) -> str:
    return "".join(chr(ord(char) + 32) if "A" <= char <= "Z" else char for char in text)


def _write(path: Path, data: bytes) -> None:
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


def _copy_module(source: Path, target: Path) -> None:
    if not source.is_file():
        raise FileNotFoundError(f"no stand-in {source}")
    target.parent.mkdir(parents=True, exist_ok=True)
    # Removed first: a process that still maps the old file keeps its copy.
    target.unlink(missing_ok=True)
    shutil.copyfile(source, target)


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

    def __init__(self, root: Path, temporary: bool) -> None:
        self.root = root
        self.system_file = root / _SYSTEM_FILE
        self.temporary = temporary
        self._stand_in_names: list[str] = []
        self._loaded: dict[str, ctypes.CDLL] = {}

    def __repr__(self) -> str:
        return f"<SimulatedSystem on {self.root}>"

    def path(self, system_path: str) -> Path:
        """Where a path of the controller ("C:\\QOR-RT\\SYSTEM\\pxi\\...")
        lies on this disk. As the library does, each component that exists
        is matched exactly, else without regard to ASCII case; one that does
        not exist keeps the spelling given."""
        path = self.root
        for part in _relative_system_path(system_path).parts:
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

    def _build(self, text: bytes | None, stand_ins: Path) -> None:
        new_disk = not self.system_file.is_file()
        if text is None:
            if new_disk:
                raise FileNotFoundError(f"no simulated system on the disk {self.root} (give a system file)")
            text = self.system_file.read_bytes()
        try:
            system = json.loads(text.decode("utf-8"))
        except (UnicodeDecodeError, json.JSONDecodeError) as error:
            raise ValueError(f"the simulated system is not JSON: {error}") from None
        if not isinstance(system, dict):
            raise ValueError("the simulated system is not a JSON object")

        _write(self.system_file, text)
        (self.root / _PXI_FOLDER).mkdir(parents=True, exist_ok=True)
        for entry in _objects(system.get("chassisDescriptions")):
            name = entry.get("file")
            if isinstance(name, str) and name:
                _write(self.root / _PXI_FOLDER / "chassis" / _relative_system_path(name), _content(entry))
        if new_disk:
            # The first content of a controller's disk: written once, then
            # the library's to change.
            for entry in _objects(system.get("files")):
                path = entry.get("path")
                if isinstance(path, str) and _relative_system_path(path).parts:
                    _write(self.path(path), _content(entry))
        for driver in system.get("routerDrivers") or []:
            if isinstance(driver, str):
                name, source = driver, driver
            elif isinstance(driver, dict):
                given_name, given_source = driver.get("name"), driver.get("from")
                name = given_name if isinstance(given_name, str) else ""
                source = given_source if isinstance(given_source, str) and given_source else name
            else:
                continue
            if name:
                _copy_module(stand_ins / f"{source}.dll", self.root / _PXI_FOLDER / "drivers" / f"{name}.dll")
        bridge = system.get("pciBridge")
        library: object = "qorpcibrd"
        if isinstance(bridge, dict) and "library" in bridge:
            library = bridge["library"] if isinstance(bridge["library"], str) else ""
        if isinstance(library, str) and library:
            _copy_module(stand_ins / f"{library}.dll", self.root / "qor-rt" / "system" / "qorpcibrd.dll")

        # The libraries the library loads by bare name: the query library
        # and the vendors' trigger managers that the stand-ins provide.
        names = [_QUERY_LIBRARY]
        for chassis in _objects(system.get("chassis")):
            strings = chassis.get("strings")
            vendor = strings.get(_VENDOR_LIBRARY_ATTRIBUTE) if isinstance(strings, dict) else None
            if isinstance(vendor, str) and vendor and vendor not in names and (stand_ins / vendor).is_file():
                names.append(vendor)
        for name in names:
            _copy_module(stand_ins / name, self.root / _STAND_IN_FOLDER / name)
        self._stand_in_names = names

    def _load(self) -> None:
        for name in self._stand_in_names:
            if name not in self._loaded:
                self._loaded[name] = ctypes.CDLL(str(self.root / _STAND_IN_FOLDER / name))

    def _unload(self) -> None:
        dlclose = _dlclose()
        while self._loaded:
            _, module = self._loaded.popitem()
            if dlclose is not None:
                dlclose(module._handle)


def _objects(value: object) -> list[dict[str, Any]]:
    return [item for item in value if isinstance(item, dict)] if isinstance(value, list) else []


_ATTACHED_LOCK: Final = threading.Lock()
_attached: SimulatedSystem | None = None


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
    text = None if system_file is None else _system_path(system_file).read_bytes()
    stand_in_path = Path(stand_ins) if stand_ins is not None else stand_in_folder()
    with _ATTACHED_LOCK:
        if _attached is not None:
            raise RuntimeError(f"a simulated system is already in use ({_attached.root})")
        temporary = root is None
        if root is None:
            folder = Path(tempfile.mkdtemp(prefix="qorpxitrm-sim-"))
        else:
            folder = Path(root).absolute()
            folder.mkdir(parents=True, exist_ok=True)
        system = SimulatedSystem(folder, temporary)
        saved = {name: os.environ.get(name) for name in (_ROOT_VARIABLE, _SYSTEM_VARIABLE)}
        try:
            system._build(text, stand_in_path)
            os.environ[_ROOT_VARIABLE] = str(folder)
            os.environ[_SYSTEM_VARIABLE] = str(system.system_file)
            system._load()
        except BaseException:
            _restore(saved)
            system._unload()
            if temporary:
                shutil.rmtree(folder, ignore_errors=True)
            raise
        _attached = system
    try:
        yield system
    finally:
        with _ATTACHED_LOCK:
            _attached = None
            _restore(saved)
            system._unload()
            if temporary:
                shutil.rmtree(folder, ignore_errors=True)


def _restore(saved: dict[str, str | None]) -> None:
    for name, value in saved.items():
        if value is None:
            os.environ.pop(name, None)
        else:
            os.environ[name] = value

"""The service and its chassis handles."""

from __future__ import annotations

import dataclasses
import enum
import os
import re
import threading
import weakref
from types import TracebackType
from typing import Any, Final, NamedTuple, Union

from . import _codes, _explanations
from ._library import Library, default_library
from .errors import TriggerError, check

__all__ = ["Chassis", "Line", "LineInfo", "LineSpec", "LineState", "RouteMode", "Service"]


def _value(name: str) -> int:
    """A value the header names (its QORPXITRM_VALUES list)."""
    try:
        return _codes.CONSTANTS[name]
    except KeyError:
        raise ImportError(f"the header this package was built from does not name {name}") from None


# Values a caller passes or reads, as the header names them.
_LABEL_BUFFER_SIZE: Final = _value("kQorPxiTrm_ClientLabelBufferSize")
_LABEL_LIMIT: Final = _value("kQorPxiTrm_ClientLabelMaxLength")
_LINES_PER_BUS: Final = _value("kQorPxiTrm_LinesPerBus")
_OPEN_STANDARD: Final = _value("kQorPxiTrm_OpenStandard")
_OPEN_PERSISTENT: Final = _value("kQorPxiTrm_OpenPersistent")
_RESERVE: Final = _value("kQorPxiTrm_Reserve")
_RELEASE: Final = _value("kQorPxiTrm_Release")

_NOT_INITIALIZED: Final = next(value for name, value, _ in _codes.CODES if name == "kQorPxiTrm_ErrorNotInitialized")
# The storage folder of the controller disk, which the service locks at
# its start, below QOR_RT_ROOT (unset: the root of the file system).
_STORAGE_FOLDER: Final = ("qor-rt", "system", "pxi")

_INT32_MIN: Final = -(2**31)
_INT32_MAX: Final = 2**31 - 1
_UINT32_MAX: Final = 2**32 - 1


class LineState(enum.IntEnum):
    """The state of a trigger line, as line information reports it."""

    FREE = _value("kQorPxiTrm_LineStateNotReserved")
    RESERVED = _value("kQorPxiTrm_LineStateReserved")
    DRIVEN = _value("kQorPxiTrm_LineStateDriven")



class RouteMode(enum.IntEnum):
    """How a route drives its destination."""

    # The destination has exactly this one source.
    ONE_SOURCE = _value("kQorPxiTrm_RouteModeOneSource")
    # The destination may take a second source that also uses this mode.
    TWO_SOURCES = _value("kQorPxiTrm_RouteModeTwoSources")


class Line(NamedTuple):
    """A trigger line: its bus (segment) and its line number (0 to 7)."""

    bus: int
    line: int

    def __str__(self) -> str:
        return f"{self.bus}.{self.line}"


LineSpec = Union[Line, tuple[int, int], str]

_LINE_TEXT: Final = re.compile(r"\s*(-?[0-9]+)\.(-?[0-9]+)\s*")


def _int32(value: object, what: str) -> int:
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"{what} must be an integer, not {type(value).__name__}")
    if not _INT32_MIN <= value <= _INT32_MAX:
        raise ValueError(f"{what} {value} is outside the signed 32-bit range")
    return value


def _line(spec: object) -> Line:
    """A line from (bus, line), Line or "bus.line"."""
    if isinstance(spec, str):
        match = _LINE_TEXT.fullmatch(spec)
        if match is None:
            raise ValueError(f"not a trigger line: {spec!r} (write bus.line, for example \"2.0\")")
        return Line(_int32(int(match.group(1)), "bus"), _int32(int(match.group(2)), "line"))
    if isinstance(spec, tuple) and len(spec) == 2:
        return Line(_int32(spec[0], "bus"), _int32(spec[1], "line"))
    raise TypeError(f"a trigger line is (bus, line) or \"bus.line\", not {spec!r}")


def _text(value: object, what: str) -> bytes:
    """The 8-bit text the library receives: a str as UTF-8 (bytes that came
    undecodable from the library go back as they were), bytes as given."""
    if isinstance(value, str):
        data = value.encode("utf-8", "surrogateescape")
    elif isinstance(value, bytes):
        data = value
    else:
        raise TypeError(f"{what} must be str or bytes, not {type(value).__name__}")
    if b"\0" in data:
        # The library would see only the text before it.
        raise ValueError(f"{what} contains a NUL character")
    return data


def _decoded(data: bytes) -> str:
    return data.decode("utf-8", "surrogateescape")


@dataclasses.dataclass(frozen=True)
class LineInfo:
    """What line information reports: the state, the line that drives it
    (only for a driven line) and the client that holds it ("" when free)."""

    state: LineState
    source: Line | None
    owner: str


class Service:
    """The library's service, initialised on entry and finalised on exit.

    The service is process-wide: one Service at a time may hold it for a
    library. Finalising drops every handle; a Service may be entered again
    afterwards, which is what a reboot of the controller does."""

    library: Library
    _chassis: weakref.WeakSet[Chassis]

    def __init__(self, library: Library | str | os.PathLike[str] | None = None) -> None:
        if library is None:
            self.library = default_library()
        elif isinstance(library, Library):
            self.library = library
        else:
            self.library = Library(library)
        self._chassis = weakref.WeakSet()
        self._initialized = False

    @property
    def initialized(self) -> bool:
        return self._initialized

    def initialize(self) -> None:
        """Initialises and starts the service. Raises TriggerError when
        initialisation fails; the service is then left finalised."""
        if self._initialized:
            raise RuntimeError("this Service is already initialised")
        key = self.library.module_key
        with _ACTIVE_LOCK:
            if key in _ACTIVE:
                raise RuntimeError("the library's service is already held by another Service")
            _ACTIVE[key] = self
        try:
            for call, function in (("initialise the service", self.library.initialize_service),
                                   ("start the service", self.library.start_service)):
                code = function()
                if code < 0:
                    # A manager may exist beside the error (its device
                    # database failed): leave nothing half made.
                    self.library.stop_service()
                    self.library.finalize_service()
                    missing = _missing_disk() if code == _NOT_INITIALIZED else ""
                    if missing:
                        raise TriggerError(code, f"{call}: {missing}")
                check(code, call)
        except BaseException:
            with _ACTIVE_LOCK:
                _ACTIVE.pop(key, None)
            raise
        self._initialized = True

    def finalize(self) -> None:
        """Stops and finalises the service; every Chassis of it is closed.
        Does nothing when the service is not initialised."""
        if not self._initialized:
            return
        for chassis in list(self._chassis):
            chassis._forget()
        self._chassis.clear()
        self.library.stop_service()
        self.library.finalize_service()
        self._initialized = False
        with _ACTIVE_LOCK:
            _ACTIVE.pop(self.library.module_key, None)

    def __enter__(self) -> Service:
        self.initialize()
        return self

    def __exit__(self, kind: type[BaseException] | None, value: BaseException | None,
                 trace: TracebackType | None) -> None:
        self.finalize()

    def _require(self) -> None:
        if not self._initialized:
            raise ValueError("the service is not initialised (use it inside 'with Service()')")

    def open(self, number: int, label: str | bytes) -> Chassis:
        """Opens chassis NUMBER for the client LABEL (the standard open)."""
        self._require()
        if isinstance(number, bool) or not isinstance(number, int):
            raise TypeError(f"the chassis number must be an integer, not {type(number).__name__}")
        if not 0 <= number <= _UINT32_MAX:
            raise ValueError(f"the chassis number {number} is outside the unsigned 32-bit range")
        label_text = _text(label, "the client label")
        code, handle = self.library.open_chassis(number, label_text)
        check(code, f"open chassis {number}",
              explained=lambda answered: _explain_open("open", answered, label_text, f"chassis {number}"))
        return self._adopt(Chassis(self, handle, str(number), label_text, False, by_number=True))

    def open_key(self, key: str | bytes, label: str | bytes, persistent: bool = False) -> Chassis:
        """Opens the chassis named by its KEY for the client LABEL; with
        PERSISTENT every request of the handle is also stored for the next
        boot."""
        self._require()
        key_text = _text(key, "the chassis key")
        label_text = _text(label, "the client label")
        options = _OPEN_PERSISTENT if persistent else _OPEN_STANDARD
        code, handle = self.library.open_chassis_by_id(key_text, label_text, options)
        check(code, f"open chassis {_decoded(key_text)}",
              explained=lambda answered: _explain_open("openById", answered, label_text,
                                                       f'chassis "{_decoded(key_text)}"', bool(persistent)))
        return self._adopt(Chassis(self, handle, _decoded(key_text), label_text, bool(persistent)))

    def _adopt(self, chassis: Chassis) -> Chassis:
        self._chassis.add(chassis)
        return chassis

    def _closed(self, chassis: Chassis) -> None:
        self._chassis.discard(chassis)


def _missing_disk() -> str:
    """What a start lacks when it has neither a simulated system
    (QOR_SIM_SYSTEM) nor a controller disk with its storage folder, and how
    to make a simulated one; empty when it has either."""
    if os.environ.get("QOR_SIM_SYSTEM"):
        return ""
    root = os.environ.get("QOR_RT_ROOT") or os.sep
    folder = os.path.join(root, *_STORAGE_FOLDER)
    if os.path.isdir(folder):
        return ""
    return (f"no simulated system (QOR_SIM_SYSTEM is not set) and no controller disk ({folder} is not there); "
            "to run on a simulated system, start the service inside "
            "'with qorpxitrm.simulated_system(\"qor-3segment.json\"):' (or 'pxitrig --sim qor-3segment.json ...' "
            "from the shell)")


def _explain_open(request: str, code: int, label: bytes, chassis: str,
                  persistent: bool = False) -> tuple[str, str] | None:
    """The table's explanation of a refused open, from its label."""
    facts: dict[str, bool | None] = {
        "labelOneBlank": label == b" ",
        "labelTooLong": len(label) > _LABEL_LIMIT,
        "labelHasQuote": b'"' in label,
        "labelEmpty": len(label) == 0,
        "persistent": persistent,
    }
    fields = {"chassis": chassis, "labelLength": str(len(label))}
    return _explanations.explain(request, code, facts, fields)


_ACTIVE: Final[dict[int, Service]] = {}
_ACTIVE_LOCK: Final = threading.Lock()


class Chassis:
    """An open chassis handle; closed on exit of its with block, by close(),
    or when its service is finalised. A closed handle is never used again:
    the library hands its number to the next open."""

    service: Service
    name: str
    persistent: bool

    def __init__(self, service: Service, handle: int, name: str, label: bytes, persistent: bool,
                 by_number: bool = False) -> None:
        self.service = service
        # Only the maker's own chassis opens by its number without being
        # persistent; a chassis opened by its key may be another vendor's.
        self._makers: bool | None = True if by_number else None
        self._library = service.library
        self._handle: int | None = handle
        self.name = name
        self._label = label
        self.persistent = persistent

    def __repr__(self) -> str:
        state = "closed" if self._handle is None else f"handle {self._handle}"
        return f"<Chassis {self.name} for {self.label!r}, {state}>"

    @property
    def label(self) -> str:
        return _decoded(self._label)

    @property
    def handle(self) -> int:
        """The library's handle number; ValueError once closed."""
        if self._handle is None:
            raise ValueError("the chassis handle is closed")
        return self._handle

    @property
    def closed(self) -> bool:
        return self._handle is None

    def close(self) -> None:
        """Closes the handle. Reservations and routes stay: they belong to
        the client label, not to the handle."""
        if self._handle is None:
            return
        handle = self._handle
        self._handle = None
        self.service._closed(self)
        self._library.close_chassis(handle)

    def _forget(self) -> None:
        # The service is being finalised, which drops every handle.
        self._handle = None

    def __enter__(self) -> Chassis:
        return self

    def __exit__(self, kind: type[BaseException] | None, value: BaseException | None,
                 trace: TracebackType | None) -> None:
        self.close()

    def _explainer(self, request: str, lines: list[Line], source: Line | None = None,
                   destination: Line | None = None, twice: str | None = None, **known: bool | None) -> Any:
        """What explains a refused request on LINES, as the table says:
        the facts the package can tell, read from the request and, for its
        destination, from the line information."""
        def explained(code: int) -> tuple[str, str] | None:
            try:
                return self._explain(code, request, lines, source, destination, known, twice)
            except (TriggerError, ValueError):
                return None
        return explained

    def _explain(self, code: int, request: str, lines: list[Line], source: Line | None, destination: Line | None,
                 known: dict[str, bool | None], twice: str | None) -> tuple[str, str] | None:
        handle = self.handle
        fields = {"chassis": f"chassis {self.name}" if self._makers else f'chassis "{self.name}"', "name": self.name,
                  "label": f'"{self.label}"'}
        if twice is not None:
            fields["twice"] = twice
        facts: dict[str, bool | None] = {"persistent": self.persistent, "makersChassis": self._makers,
                                         "storedReservation": None, **known}
        # The first line the chassis lacks: on a bus it does not have, or a
        # number outside 0 to 7.
        facts["busMissing"] = facts["lineOutOfRange"] = False
        buses_present = True
        for line in lines:
            if not 0 <= line.line < _LINES_PER_BUS:
                facts["lineOutOfRange"] = True
                fields.update(bus=str(line.bus), line=str(line.line))
                break
            if self._library.get_line_information(handle, line.bus, 0)[0] < 0:
                facts["busMissing"] = True
                buses_present = False
                fields.update(bus=str(line.bus), line=str(line.line))
                break
        if destination is not None:
            fields["destination"] = str(destination)
            answered, state, source_bus, source_line, owner = self._library.get_line_information(
                handle, destination.bus, destination.line)
            if answered == 0:
                facts["lineFree"] = state == LineState.FREE
                facts["lineOwn"] = state != LineState.FREE and owner == self._label
                facts["lineDriven"] = state == LineState.DRIVEN
                facts["sourceDrives"] = source is not None and state == LineState.DRIVEN and \
                    (source_bus, source_line) == (source.bus, source.line)
        if source is not None and destination is not None:
            fields.update(source=str(source), sourceBus=str(source.bus), reverse=str(Line(source.bus, destination.line)))
            facts["sameBus"] = source.bus == destination.bus
            # Two buses that exist and differ: the chassis has two segments.
            facts["singleSegment"] = False if buses_present and not facts["sameBus"] else None
            answered, state, source_bus, source_line, _ = self._library.get_line_information(
                handle, source.bus, destination.line)
            facts["reverseRoute"] = answered == 0 and state == LineState.DRIVEN and \
                (source_bus, source_line) == (destination.bus, destination.line)
        elif request == "unroute":
            facts["singleSegment"] = None
        return _explanations.explain(request, code, facts, fields)

    def reserve(self, *lines: LineSpec) -> None:
        """Reserves the lines for this client: one line alone, several in
        one call that reserves all or none (TriggerError.index names the
        line that failed)."""
        parsed = [_line(spec) for spec in lines]
        if not parsed:
            raise ValueError("reserve needs at least one line")
        handle = self.handle
        if len(parsed) == 1:
            check(self._library.set_reservation(handle, parsed[0].bus, parsed[0].line, _RESERVE),
                  f"reserve {parsed[0]}", explained=self._explainer("reserve", parsed, twiceInARow=False))
            return
        code, failed = self._library.set_reservation_multiple(
            handle, [line.bus for line in parsed], [line.line for line in parsed])
        twice = next((line for first, line in zip(parsed, parsed[1:]) if first == line), None)
        check(code, "reserve " + " ".join(str(line) for line in parsed), failed,
              explained=self._explainer("reserve", parsed, twiceInARow=twice is not None,
                                        twice=str(twice) if twice is not None else None))

    def release(self, *lines: LineSpec) -> None:
        """Releases the lines, one call each, in order. On a refusal
        TriggerError.index is the position of the refused line; the lines
        before it are released."""
        parsed = [_line(spec) for spec in lines]
        if not parsed:
            raise ValueError("release needs at least one line")
        handle = self.handle
        for index, line in enumerate(parsed):
            check(self._library.set_reservation(handle, line.bus, line.line, _RELEASE), f"release {line}",
                  index if len(parsed) > 1 else None,
                  explained=self._explainer("release", [line], destination=line))

    def route(self, source: LineSpec, destination: LineSpec, mode: int = RouteMode.ONE_SOURCE) -> None:
        """Drives DESTINATION (reserved by this client) from SOURCE. Mode 0
        (RouteMode.ONE_SOURCE): the destination has this one source; mode 1
        (RouteMode.TWO_SOURCES): it may take a second source that also uses
        mode 1. Mode 0 is the standard set-route call, any other mode the
        extension call."""
        from_line = _line(source)
        to_line = _line(destination)
        mode = _int32(mode, "the route mode")
        handle = self.handle
        call = f"route {from_line} -> {to_line}"
        explained = self._explainer("route", [from_line, to_line], from_line, to_line,
                                    modeOne=mode == RouteMode.TWO_SOURCES)
        if mode == RouteMode.ONE_SOURCE:
            check(self._library.set_route(handle, from_line.bus, from_line.line, to_line.bus, to_line.line), call,
                  explained=explained)
        else:
            check(self._library.set_route_with_mode(handle, from_line.bus, from_line.line, to_line.bus,
                                                    to_line.line, mode), f"{call} in mode {mode}", explained=explained)

    def unroute(self, destination: LineSpec, source: LineSpec | None = None) -> None:
        """Clears the route onto DESTINATION: whatever drives it, or only the
        one from SOURCE."""
        to_line = _line(destination)
        from_line = None if source is None else _line(source)
        handle = self.handle
        if from_line is None:
            check(self._library.clear_route(handle, to_line.bus, to_line.line), f"unroute {to_line}",
                  explained=self._explainer("unroute", [to_line], destination=to_line, sourceGiven=False))
        else:
            check(self._library.clear_route_from(handle, from_line.bus, from_line.line, to_line.bus, to_line.line),
                  f"unroute {from_line} -> {to_line}",
                  explained=self._explainer("unroute", [from_line, to_line], from_line, to_line, sourceGiven=True))

    def line(self, bus: LineSpec | int, line: int | None = None) -> LineInfo:
        """The state of a line: line(2, 0), line("2.0") or line((2, 0))."""
        where = _line((bus, line) if line is not None else bus)
        code, state, source_bus, source_line, owner = self._library.get_line_information(
            self.handle, where.bus, where.line)
        check(code, f"line information of {where}")
        try:
            value = LineState(state)
        except ValueError:
            # Another vendor's library may answer a state the header does
            # not name: said as it came, not made a member of the enum.
            raise ValueError(f"line information of {where}: the library answered the line state {state}, which "
                             f"the header does not name") from None
        source = Line(source_bus, source_line) if value == LineState.DRIVEN else None
        return LineInfo(value, source, _decoded(owner))

    def clear(self) -> None:
        """Clears every route and reservation of this client on the chassis."""
        check(self._library.clear_all(self.handle), "clear all")

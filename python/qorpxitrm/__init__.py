"""qorpxitrm: the PXI trigger manager library from Python.

    from qorpxitrm import Service, simulated_system

    with simulated_system("qor-3segment.json"), Service() as service:
        with service.open(1, "alice") as chassis:
            chassis.reserve("2.0", "2.1")
            chassis.route("1.0", "2.0")
            print(chassis.line(2, 0))

Every call of the library that answers with an error code raises
TriggerError (its code, the header's name for it and its meaning), as the
class of that code (``except qorpxitrm.LineReservedByOther``); a warning
code is reported as a TriggerWarning and does not raise.
``qorpxitrm.__version__`` is the library's version as its header gives it.
"""

from ._code_classes import *  # noqa: F401,F403  (a class per code: LineDriven, ...)
from ._code_classes import __all__ as _code_class_names
from . import _codes
from ._library import Library, default_library
from .errors import TriggerError, TriggerWarning, code_meaning, code_name
from .service import Chassis, Line, LineInfo, LineSpec, LineState, RouteMode, Service
from .simulated import SimulatedSystem, examples_folder, simulated_system, stand_in_folder

# The library's version, as its header gives it.
__version__ = _codes.VERSION

__all__ = [
    "Chassis",
    "Library",
    "Line",
    "LineInfo",
    "LineSpec",
    "LineState",
    "RouteMode",
    "Service",
    "SimulatedSystem",
    "TriggerError",
    "TriggerWarning",
    "code_meaning",
    "code_name",
    "default_library",
    "examples_folder",
    "simulated_system",
    "stand_in_folder",
    *_code_class_names,
]

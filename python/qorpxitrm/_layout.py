"""Where this copy of the package finds the library and its companions
when no build wrote this file: the source folder itself, or the package
installed with pip. The library goes by its file name to the system's
loader (an installed libqorpxitrm, or the one QORPXITRM_LIBRARY names);
the stand-ins and example systems are those of the installed simulation
package, or the folders QORPXITRM_STAND_INS and QORPXITRM_EXAMPLES name.
The CMake build and its installation write a copy of their own with their
paths. A relative path is taken from the package's folder."""

import os
import sys
import sysconfig
from typing import Final

from ._codes import VERSION


def _installed(*candidates: str) -> str:
    """The first of the folders that exists, else the first."""
    for candidate in candidates:
        if os.path.isdir(candidate):
            return candidate
    return candidates[0]


_MULTIARCH: Final[str] = sysconfig.get_config_var("MULTIARCH") or ""

LIBRARY_FILES: Final[tuple[str, ...]] = (
    ("qorpxitrm.dll",) if sys.platform == "win32" else (f"libqorpxitrm.so.{VERSION.split('.')[0]}",))
STAND_IN_FOLDER: Final[str] = os.environ.get("QORPXITRM_STAND_INS") or _installed(
    "/usr/lib/qorpxitrm/sim", f"/usr/lib/{_MULTIARCH}/qorpxitrm/sim")
EXAMPLES_FOLDER: Final[str] = os.environ.get("QORPXITRM_EXAMPLES") or "/usr/share/qorpxitrm/examples"

"""Result codes as Python exceptions and warnings.

Names and meanings come from the public header's code list (through the
generated ``_codes`` module). Each code has a class of its own
(``_code_classes``): ``TriggerError(-7)`` is a ``LineReservedByOther``, so
a caller catches a refusal by its name. A code the list does not hold is
one that the library passed up unchanged from an outside library (a router
driver, another vendor's trigger manager, the PCI bridge or PXI query
library); it raises TriggerError itself.
"""

from __future__ import annotations

import warnings
from typing import Any, Callable, Final

from ._codes import CODES

__all__ = ["TriggerError", "TriggerWarning", "code_name", "code_meaning", "check"]

_BY_VALUE: Final[dict[int, tuple[str, str]]] = {value: (name, meaning) for name, value, meaning in CODES}

_OUTSIDE_NAME: Final = ""
_OUTSIDE_MEANING: Final = "passed up unchanged from an outside library"


def code_name(code: int) -> str:
    """The header's constant name of a code ("kPXISA_ErrorLineReservedByOther"),
    or the empty text for a code of an outside library."""
    return _BY_VALUE.get(code, (_OUTSIDE_NAME, _OUTSIDE_MEANING))[0]


def code_meaning(code: int) -> str:
    """What the code means, as the header says it."""
    return _BY_VALUE.get(code, (_OUTSIDE_NAME, _OUTSIDE_MEANING))[1]


def _describe(code: int, call: str) -> str:
    name = code_name(code)
    label = f"{name} ({code})" if name else f"code {code}"
    text = f"{label}: {code_meaning(code)}"
    return f"{call}: {text}" if call else text


class TriggerError(Exception):
    """A call of the library answered with an error code (negative).

    ``index`` is set for a reservation of several lines in one call: the
    position of the line that made it fail (the library then reserved none
    of them), or -1 when the library named none; it is None otherwise."""

    code: int
    name: str
    meaning: str
    call: str
    index: int | None
    # Why the library refused, in the words pxitrig gives (the table of
    # explanations), where the package can tell which rule it was; "".
    explanation: str
    rule: str

    def __new__(cls, code: int, call: str = "", index: int | None = None, *rest: Any, **options: Any) -> TriggerError:
        # The class of the code, for a code the header names.
        if cls is TriggerError:
            named = _error_class(code)
            if named is not None:
                cls = named
        return super().__new__(cls)

    def __init__(self, code: int, call: str = "", index: int | None = None, explanation: str = "",
                 rule: str = "") -> None:
        text = _describe(code, call)
        if index is not None and index >= 0:
            text += f" (line {index} of the request)"
        if explanation:
            text += f"; {explanation}"
        super().__init__(text)
        self.code = code
        self.name = code_name(code)
        self.meaning = code_meaning(code)
        self.call = call
        self.index = index
        self.explanation = explanation
        self.rule = rule

    def __reduce__(self) -> tuple[type[TriggerError], tuple[int, str, int | None, str, str]]:
        return (type(self), (self.code, self.call, self.index, self.explanation, self.rule))


class TriggerWarning(UserWarning):
    """A call worked and answered with a warning code (positive)."""

    code: int
    name: str
    meaning: str

    def __new__(cls, code: int, call: str = "", *rest: Any) -> TriggerWarning:
        if cls is TriggerWarning:
            named = _code_classes.BY_CODE.get(code)
            if named is not None and issubclass(named, TriggerWarning):
                cls = named
        return super().__new__(cls)

    def __init__(self, code: int, call: str = "") -> None:
        super().__init__(_describe(code, call))
        self.code = code
        self.name = code_name(code)
        self.meaning = code_meaning(code)


def check(code: int, call: str, index: int | None = None,
          explained: Callable[[int], tuple[str, str] | None] | None = None) -> int:
    """Raises TriggerError for an error code, with the explanation that
    EXPLAINED(code) gives as (rule, text) when it gives one; a warning code
    is reported as a TriggerWarning and does not raise. Returns the code."""
    if code < 0:
        found = explained(code) if explained is not None else None
        if found is not None:
            raise TriggerError(code, call, index, found[1], found[0])
        raise TriggerError(code, call, index)
    if code > 0:
        warnings.warn(TriggerWarning(code, call), stacklevel=3)
    return code


def _error_class(code: int) -> type[TriggerError] | None:
    named = _code_classes.BY_CODE.get(code)
    return named if named is not None and issubclass(named, TriggerError) else None


# Last: the classes derive from the two above.
from . import _code_classes  # noqa: E402

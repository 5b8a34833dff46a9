"""Why the library refused a request, in the words pxitrig gives: the one
table of explanations (refusal-explanations.json, the tool's own file)
read as the tool reads it. For a refused request the rules of that request
are taken in the table's order (the library's order of checks) and the
first whose facts all hold names the refusal; its text is given only when
the library answered that rule's code. The package knows fewer facts than
the tool, which reads the controller disk: where a rule needs a fact the
package cannot tell, no later rule is taken, and the error keeps the code's
meaning alone."""

from __future__ import annotations

import json
import re
from pathlib import Path
from typing import Any, Final, Mapping

from . import _codes

__all__ = ["explain", "rules"]

_TABLE: Final = Path(__file__).resolve().parent / "refusal-explanations.json"
_FIELD: Final = re.compile(r"\{([A-Za-z]+)\}")
_CODE_VALUES: Final[dict[str, int]] = {name: value for name, value, _ in _codes.CODES}

_loaded: list[dict[str, Any]] | None = None


def rules() -> list[dict[str, Any]]:
    """The table's rules, in its order; empty when the table is not there."""
    global _loaded
    if _loaded is None:
        try:
            _loaded = list(json.loads(_TABLE.read_text(encoding="utf-8"))["rules"])
        except (OSError, ValueError, KeyError, TypeError):
            _loaded = []
    return _loaded


def _in_words(milliseconds: int) -> str:
    return f"{milliseconds // 60000} min" if milliseconds % 60000 == 0 else f"{milliseconds // 1000} s"


_COMMON_FIELDS: Final[dict[str, str]] = {
    "firstAttempt": _in_words(_codes.CONSTANTS["kQorPxiTrm_StoredSettingsTaskFirstAttemptMs"]),
    "givesUp": _in_words(_codes.CONSTANTS["kQorPxiTrm_StoredSettingsTaskGivesUpMs"]),
    "labelLimit": str(_codes.CONSTANTS["kQorPxiTrm_ClientLabelMaxLength"]),
}


def explain(request: str, code: int, facts: Mapping[str, bool | None],
            fields: Mapping[str, str]) -> tuple[str, str] | None:
    """(rule, text) that explains CODE answered to REQUEST ("open", "reserve",
    "release", "route", "unroute", "start"), or None. FACTS maps a fact to
    whether it holds; a fact missing or None is one the caller cannot tell."""
    for rule in rules():
        if request not in rule.get("requests", ()):
            continue
        holds = True
        for condition in rule.get("when", ()):
            name = condition.lstrip("!")
            value = facts.get(name)
            if value is None:
                # Undecided: this rule or a later one may apply.
                return None
            if value == condition.startswith("!"):
                holds = False
                break
        if not holds:
            continue
        if _CODE_VALUES.get(rule.get("code", "")) != code:
            return None
        values = {**_COMMON_FIELDS, **fields}
        text = str(rule.get("text", ""))
        if any(name not in values for name in _FIELD.findall(text)):
            # A field the package cannot fill (the chassis' buses): the
            # text would be only half the tool's.
            return None
        return str(rule.get("rule", "")), _FIELD.sub(lambda match: values[match.group(1)], text)
    return None

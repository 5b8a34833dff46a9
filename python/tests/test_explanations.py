"""A refusal's error says why in the words pxitrig gives, from the one
table both read (tools/pxitrig/refusal-explanations.json): the rule the
package names answers the code the library gave, and its text is the
tool's for the same refusal."""

from __future__ import annotations

import json
import subprocess
from pathlib import Path
from typing import Callable

import pytest

from conftest import BUILD_DIR, SOURCE_DIR
from qorpxitrm import Chassis, Service, SimulatedSystem, TriggerError, _codes

TABLE = json.loads((SOURCE_DIR / "tools" / "pxitrig" / "refusal-explanations.json").read_text())
RULES = {rule["rule"]: rule for rule in TABLE["rules"]}
CODES = {name: value for name, value, _ in _codes.CODES}

# (what is refused, the pxitrig command that is refused the same way or
# None, the rule that explains it)
CASES: list[tuple[str, Callable[[Service, Chassis], object], list[str] | None, str]] = [
    ("a line number outside 0 to 7", lambda service, alice: alice.reserve("2.9"),
     ["reserve", "1", "2.9", "--label", "alice"], "no-such-line"),
    ("a line named twice in a row", lambda service, alice: alice.reserve("2.4", "2.4"),
     ["reserve", "1", "2.4", "2.4", "--label", "alice"], "line-twice-in-a-row"),
    ("a route onto a line the client does not hold", lambda service, alice: alice.route("1.0", "2.3"),
     ["route", "1", "1.0", "2.3", "--label", "alice"], "route-not-reserved"),
    ("the label of one blank", lambda service, alice: service.open(1, " "), None, "label-one-blank"),
    ("a label of 300 characters", lambda service, alice: service.open(1, "x" * 300), None, "label-too-long"),
    ("a label with a double quote", lambda service, alice: service.open(1, 'a"b'), None, "label-quote"),
]


@pytest.mark.parametrize("what, request_, command, rule", CASES, ids=[case[0] for case in CASES])
def test_a_refusal_says_why_as_pxitrig_does(demo: tuple[SimulatedSystem, Service], what: str,
                                             request_: Callable[[Service, Chassis], object],
                                             command: list[str] | None, rule: str) -> None:
    system, service = demo
    with service.open(1, "alice") as alice:
        with pytest.raises(TriggerError) as refusal:
            request_(service, alice)
    error = refusal.value
    assert error.rule == rule
    # The library answered the code of the rule named.
    assert error.code == CODES[RULES[rule]["code"]]
    assert error.explanation and str(error).endswith("; " + error.explanation)
    if command is not None:
        tool = subprocess.run([str(BUILD_DIR / "bin" / "pxitrig"), "--sim", str(system.system_file), *command],
                              capture_output=True, text=True, timeout=60)
        assert tool.returncode != 0
        assert f": {error.explanation}; the library answered" in tool.stderr, tool.stderr


def test_a_refusal_the_package_cannot_tell_keeps_the_codes_meaning(chassis: Chassis) -> None:
    # Whether the chassis has one segment only the disk tells: a route
    # within one bus is not explained rather than explained wrongly.
    with pytest.raises(TriggerError) as refusal:
        chassis.route("2.1", "2.0")
    assert (refusal.value.rule, refusal.value.explanation) == ("", "")
    assert str(refusal.value).endswith(refusal.value.meaning)

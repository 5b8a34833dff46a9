"""The README's Python example runs and prints what the README says."""

from __future__ import annotations

import re
from pathlib import Path

from conftest import PACKAGE_DIR, SOURCE_DIR
from test_install import _python


def test_readme_example_prints_what_the_readme_shows(tmp_path: Path) -> None:
    readme = (SOURCE_DIR / "README.md").read_text()
    section = readme[readme.index("\n## Python\n"):]
    match = re.search(r"```python\n(.*?)```\s*prints\s*```\n(.*?)```", section, re.DOTALL)
    assert match is not None, "the README's Python section has no example and output"
    example, output = match.group(1), match.group(2)
    assert len([line for line in example.splitlines() if line.strip()]) <= 10
    assert _python(example, PACKAGE_DIR.parent, tmp_path) == output.splitlines()

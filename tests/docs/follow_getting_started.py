"""Follows docs/getting-started.md from its section 2 on, as a reader would,
with the build instead of an installation: every ```c and ```python block is
saved under the name the text before it gives (route.c, route.py), every
command of a ```console block runs in a shell in a work folder, and its
output must be the lines the page shows after it. The build stands in for
the installed files: its bin folder is on PATH, a stand-in pkg-config names
the build's header and library, the build's Python package replaces the
installed one, and the page's folders below /tmp become folders of the work
folder.

    python3 follow_getting_started.py PAGE BIN_DIR INCLUDE_DIR PYTHON_DIR WORK_DIR
"""

from __future__ import annotations

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path


def main(page: Path, bin_dir: Path, include_dir: Path, python_dir: Path, work: Path) -> int:
    shutil.rmtree(work, ignore_errors=True)
    fake_bin = work / "fakebin"
    run_dir = work / "run"
    fake_bin.mkdir(parents=True)
    run_dir.mkdir()
    pkg_config = fake_bin / "pkg-config"
    pkg_config.write_text(f"#!/bin/sh\necho '-I{include_dir} -L{bin_dir} -Wl,-rpath,{bin_dir} -lqorpxitrm'\n")
    pkg_config.chmod(0o755)
    environment = {name: value for name, value in os.environ.items()
                   if name not in ("QOR_RT_ROOT", "QOR_SIM_SYSTEM", "LD_LIBRARY_PATH", "PYTHONPATH",
                                   "QORPXITRM_LOG")}
    environment["PATH"] = f"{fake_bin}:{bin_dir}:{environment.get('PATH', '/usr/bin:/bin')}"
    environment["PYTHONDONTWRITEBYTECODE"] = "1"

    def local(text: str) -> str:
        text = text.replace("/usr/local/lib/python3/dist-packages", str(python_dir))
        return re.sub(r"/tmp/(ctl[\w-]*)", lambda match: str(work / match.group(1)), text)

    lines = page.read_text().splitlines()
    start = lines.index(next(line for line in lines if line.startswith("## 2.")))
    commands = 0
    files = 0
    index = start
    save_as = ""
    while index < len(lines):
        line = lines[index]
        named = re.search(r"Save this as `([^`]+)`", line)
        if named:
            save_as = named.group(1)
        fence = re.match(r"^```(\w+)$", line)
        if not fence:
            index += 1
            continue
        end = lines.index("```", index + 1)
        block = lines[index + 1:end]
        index = end + 1
        if fence.group(1) in ("c", "python"):
            if not save_as:
                print(f"{page}: a {fence.group(1)} block without 'Save this as' before it", file=sys.stderr)
                return 1
            (run_dir / save_as).write_text(local("\n".join(block) + "\n"))
            files += 1
            save_as = ""
            continue
        if fence.group(1) != "console":
            continue
        position = 0
        while position < len(block):
            if not block[position].startswith("$ "):
                print(f"{page}: '{block[position]}' is neither a command nor after one", file=sys.stderr)
                return 1
            command = block[position][2:]
            position += 1
            expected = []
            while position < len(block) and not block[position].startswith("$ "):
                expected.append(block[position])
                position += 1
            result = subprocess.run(["bash", "-c", local(command)], cwd=run_dir, env=environment,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
            actual = result.stdout.splitlines()
            if actual != [local(line) for line in expected]:
                print(f"{page}: '{command}' printed (exit status {result.returncode}):", file=sys.stderr)
                print("\n".join(actual), file=sys.stderr)
                print("where the page shows:", file=sys.stderr)
                print("\n".join(expected), file=sys.stderr)
                return 1
            commands += 1
    if commands == 0 or files == 0:
        print(f"{page}: no commands or no program found after section 2", file=sys.stderr)
        return 1
    print(f"{page}: {commands} commands and {files} programs, each as the page shows")
    return 0


if __name__ == "__main__":
    sys.exit(main(*(Path(argument) for argument in sys.argv[1:6])))

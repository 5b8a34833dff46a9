"""Starting and stopping 'pxitrig serve' on a simulated system, and a small
HTTP client for it. Every request goes to a loopback address and is bounded
in time; every wait is bounded too."""

from __future__ import annotations

import http.client
import json
import os
import re
import signal
import subprocess
import time
from pathlib import Path
from typing import Any, Optional

SOURCE_DIR = Path(__file__).resolve().parents[2]
BUILD_DIR = Path(os.environ.get("QOR_BUILD", SOURCE_DIR / "build" / "linux")).resolve()
TOOL = Path(os.environ.get("QOR_PXITRIG", BUILD_DIR / "bin" / "pxitrig"))
# The library's twin whose clock runs ten times faster: the background task
# of another vendor's chassis then starts after 3 s instead of 30 s.
QUICKCLOCK = Path(os.environ.get("QOR_QUICKCLOCK", BUILD_DIR / "bin" / "libqorpxitrm_quickclock.so"))
START_SECONDS = 30
REQUEST_SECONDS = 10
# How a server stopped with Ctrl-C ends: like every pxitrig command, it
# finalises the service and then ends by the signal.
STOPPED = -signal.SIGINT


class Answer:
    def __init__(self, status: int, headers: dict[str, str], body: bytes) -> None:
        self.status = status
        self.headers = headers
        self.body = body

    def json(self) -> Any:
        return json.loads(self.body.decode("utf-8", "replace"))


class Server:
    """One 'pxitrig --sim SYSTEM --root ROOT serve' process."""

    def __init__(self, root: Path, *, system: Optional[str] = "pxitrig-demo.json", quick_clock: bool = False,
                 listen: str = "127.0.0.1:0", extra: tuple[str, ...] = (), emulator: tuple[str, ...] = (),
                 tool: Path = TOOL) -> None:
        command = [*emulator, str(tool)]
        if system is not None:
            command += ["--sim", system]
        command += ["--root", str(root)]
        if quick_clock:
            command += ["--library", str(QUICKCLOCK)]
        command += ["serve", "--listen", listen, *extra]
        self.root = root
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.lines: list[str] = []
        deadline = time.monotonic() + START_SECONDS
        self.base = ""
        assert self.process.stdout is not None
        while time.monotonic() < deadline:
            line = self.process.stdout.readline()
            if not line:
                break
            self.lines.append(line)
            match = re.search(r"open (http://[^/ ]+/)(#token=[^ \n]+)?", line)
            if match:
                self.base = match.group(1)
                self.fragment = match.group(2) or ""
            if "Ctrl-C" in line:
                break
        if not self.base:
            self.process.kill()
            _, errors = self.process.communicate(timeout=START_SECONDS)
            raise AssertionError("pxitrig serve did not print its address: " + "".join(self.lines) + errors)
        self.token = self.fragment[len("#token="):]
        hostport = self.base[len("http://"):-1]
        self.host, port = hostport.rsplit(":", 1)
        self.port = int(port)

    @property
    def hostport(self) -> str:
        return f"{self.host}:{self.port}"

    def request(self, method: str, path: str, body: Any = None, *, headers: Optional[dict[str, str]] = None,
                raw: Optional[bytes] = None, token: Optional[str] = None) -> Answer:
        sent = dict(headers or {})
        data: Optional[bytes] = raw
        if body is not None:
            data = json.dumps(body).encode("utf-8")
        if data is not None and not any(name.lower() == "content-type" for name in sent):
            sent["Content-Type"] = "application/json"
        if token is not None:
            sent["Authorization"] = "Bearer " + token
        connection = http.client.HTTPConnection(self.host, self.port, timeout=REQUEST_SECONDS)
        try:
            connection.request(method, path, body=data, headers=sent)
            response = connection.getresponse()
            return Answer(response.status, {k.lower(): v for k, v in response.getheaders()}, response.read())
        finally:
            connection.close()

    def stop(self, how: int = signal.SIGINT) -> tuple[int, str, str]:
        """Stops the server with the signal; its exit status and the rest of
        its output."""
        if self.process.poll() is None:
            self.process.send_signal(how)
        return self.wait()

    def wait(self) -> tuple[int, str, str]:
        """Waits for the end of a server that was told to stop (a second
        Ctrl-C would end it at once); its exit status and the rest of its
        output."""
        out, errors = self.process.communicate(timeout=START_SECONDS)
        return self.process.returncode, "".join(self.lines) + out, errors

    def kill(self) -> None:
        if self.process.poll() is None:
            self.process.kill()
            self.process.communicate(timeout=START_SECONDS)


def storage_file(root: Path) -> Path:
    """The library's storage file on a simulated controller disk."""
    return root / "qor-rt" / "system" / "pxi" / "pxitriggers.json"


def pxitrig(root: Path, *words: str) -> subprocess.CompletedProcess[str]:
    """One invocation of the tool on the controller disk ROOT."""
    return subprocess.run([str(TOOL), "--root", str(root), *words], capture_output=True, text=True,
                          timeout=START_SECONDS)


def cell(document: dict[str, Any], bus: int, line: int) -> dict[str, Any]:
    """One line's object in a document of GET /api/chassis/N."""
    for row in document["buses"]:
        for item in row["lines"]:
            if item["bus"] == bus and item["line"] == line:
                return item
    raise KeyError(f"{bus}.{line}")

"""One smoke case of 'pxitrig serve' for a build of either target (run by
CTest; under Wine for the Windows build): the server starts on the demo
system on loopback, answers the interface and makes a reservation.
    serve_smoke.py TOOL WORK [EMULATOR...]"""

from __future__ import annotations

import json
import shutil
import sys
from pathlib import Path

from serve_harness import STOPPED, Server


def main() -> int:
    tool, work, emulator = Path(sys.argv[1]), Path(sys.argv[2]), tuple(word for word in sys.argv[3:] if word)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    running = Server(work / "disk", tool=tool, emulator=emulator)
    try:
        listed = running.request("GET", "/api/chassis")
        assert listed.status == 200, listed.body
        assert [item["number"] for item in listed.json()["chassis"]] == [1, 2], listed.body
        reserved = running.request("POST", "/api/chassis/1/reserve",
                                   {"label": "smoke", "lines": [{"bus": 2, "line": 0}, {"bus": 2, "line": 1}]})
        assert reserved.status == 200, reserved.body
        shown = running.request("GET", "/api/chassis/1").json()
        owners = [item.get("owner") for row in shown["buses"] if row["bus"] == 2 for item in row["lines"][:2]]
        assert owners == ["smoke", "smoke"], json.dumps(shown)
        refused = running.request("POST", "/api/chassis/1/reserve", {"label": "other", "lines": [{"bus": 2, "line": 0}]})
        assert refused.status == 409 and refused.json()["error"]["constant"] == "kPXISA_ErrorLineReservedByOther"
        page = running.request("GET", "/")
        assert page.status == 200 and b"app.js" in page.body
    finally:
        if emulator:
            # Wine turns no signal into Ctrl-C: the native tests check the
            # orderly stop.
            running.kill()
        else:
            status, out, errors = running.stop()
            assert status == STOPPED, out + errors
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

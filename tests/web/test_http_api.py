"""The JSON interface of 'pxitrig serve' without a browser: every action and
every refusal, the shape shared with pxitrig --json, the token and
Origin/Host rules, oversized and malformed requests, many slow clients, and
Ctrl-C during a request."""

from __future__ import annotations

import json
import os
import signal
import socket
import subprocess
import time
from pathlib import Path
from typing import Any, Optional

import pytest

from serve_harness import STOPPED, REQUEST_SECONDS, TOOL, Server, cell, pxitrig, storage_file

DEMO_KEY = "PXIeChassis(QC18-000123, Qor, QorChassis-18)"


def lines(*names: str) -> list[dict[str, int]]:
    return [{"bus": int(name.split(".")[0]), "line": int(name.split(".")[1])} for name in names]


def point(name: str) -> dict[str, int]:
    return lines(name)[0]


# One session on the demo system, in order: (what, path, body, status,
# expected members of the answer, then the state of chassis 1 afterwards as
# {line: (state, owner, source)} for the lines the step is about).
STEPS: list[tuple[str, str, Any, int, dict[str, Any], dict[str, tuple[str, Optional[str], Optional[str]]]]] = [
    ("alice reserves two lines at once", "/api/chassis/1/reserve", {"label": "alice", "lines": lines("2.0", "2.1")},
     200, {"code": 0, "command": "reserve 1 2.0 2.1 --label alice"},
     {"2.0": ("reserved", "alice", None), "2.1": ("reserved", "alice", None)}),
    ("bob asks for alice's line", "/api/chassis/1/reserve", {"label": "bob", "lines": lines("2.1")},
     409, {"code": -7, "error.constant": "kPXISA_ErrorLineReservedByOther",
           "error.message": 'reserve 2.1 on chassis 1 for "bob": kPXISA_ErrorLineReservedByOther (-7): '
                            "the line is reserved by another client"},
     {"2.1": ("reserved", "alice", None)}),
    ("a multiple reservation is all or none", "/api/chassis/1/reserve", {"label": "bob", "lines": lines("3.0", "2.0")},
     409, {"code": -7, "error.message": 'reserve 3.0 2.0 on chassis 1 for "bob" (refused at 2.0): '
                                        "kPXISA_ErrorLineReservedByOther (-7): the line is reserved by another client"},
     {"3.0": ("free", None, None), "2.0": ("reserved", "alice", None)}),
    ("alice drives 2.0 from 1.0", "/api/chassis/1/route",
     {"label": "alice", "source": point("1.0"), "destination": point("2.0")},
     200, {"code": 0, "result.source": point("1.0"), "result.destination": point("2.0")},
     {"2.0": ("driven", "alice", "1.0")}),
    ("a route within one bus", "/api/chassis/1/route",
     {"label": "alice", "source": point("2.3"), "destination": point("2.1")},
     409, {"error.constant": "kPXISA_ErrorUnsupported",
           "error.explanation": "source 2.3 and destination 2.1 are on the same bus 2; a route joins lines of two "
                                "bus segments"},
     {"2.1": ("reserved", "alice", None)}),
    ("a route to a line alice does not hold", "/api/chassis/1/route",
     {"label": "alice", "source": point("1.2"), "destination": point("3.2")},
     409, {"error.constant": "kPXISA_ErrorLineNotReserved",
           "error.explanation": 'the destination 3.2 is not reserved by "alice"; reserve it first (the source needs '
                                "no reservation)"},
     {"3.2": ("free", None, None)}),
    ("a second source needs mode 1", "/api/chassis/1/route",
     {"label": "alice", "source": point("3.0"), "destination": point("2.0")},
     409, {"error.constant": "kPXISA_ErrorLineDriven"}, {"2.0": ("driven", "alice", "1.0")}),
    ("a driven line cannot be released", "/api/chassis/1/release", {"label": "alice", "lines": lines("2.0")},
     409, {"error.explanation": "2.0 is still driven by a route; remove the route first (unroute)"},
     {"2.0": ("driven", "alice", "1.0")}),
    ("unroute by the destination", "/api/chassis/1/unroute", {"label": "alice", "destination": point("2.0")},
     200, {"code": 0}, {"2.0": ("reserved", "alice", None)}),
    ("unroute of a line nothing drives", "/api/chassis/1/unroute",
     {"label": "alice", "source": point("1.0"), "destination": point("2.0")},
     409, {"error.explanation": "1.0 does not drive 2.0"}, {"2.0": ("reserved", "alice", None)}),
    ("release", "/api/chassis/1/release", {"label": "alice", "lines": lines("2.0")},
     200, {"result.released": lines("2.0")}, {"2.0": ("free", None, None)}),
    ("a persistent reservation", "/api/chassis/1/reserve", {"label": "carol", "persistent": True, "lines": lines("3.7")},
     200, {"result.persistent": True}, {"3.7": ("reserved", "carol", None)}),
    ("a persistent route in mode 1", "/api/chassis/1/route",
     {"label": "carol", "persistent": True, "source": point("2.7"), "destination": point("3.7"), "mode": 1},
     409, {"error.explanation": "a route stored for the next boot always has mode 0; a mode-1 route cannot be "
                                "--persistent"},
     {"3.7": ("reserved", "carol", None)}),
    ("a persistent route", "/api/chassis/1/route",
     {"label": "carol", "persistent": True, "source": point("2.7"), "destination": point("3.7")},
     200, {"code": 0}, {"3.7": ("driven", "carol", "2.7")}),
    ("a label the open refuses", "/api/chassis/1/reserve", {"label": 'say "hi"', "lines": lines("1.5")},
     409, {"error.explanation": 'a client label may not contain a double quote (")'}, {"1.5": ("free", None, None)}),
    ("clear everything of a label", "/api/chassis/1/clear", {"label": "alice"},
     200, {"code": 0}, {"2.1": ("free", None, None), "3.7": ("driven", "carol", "2.7")}),
    ("another vendor's chassis opens only persistently", "/api/chassis/2/reserve",
     {"label": "dave", "lines": lines("2.3")},
     409, {"error.constant": "kPXISA_ErrorUnsupported",
           "notes": ["chassis 2 is another vendor's chassis: it opens only with --persistent, and every request "
                     "there is stored for the next boot"]},
     {}),
    ("forwarded to the vendor's trigger manager", "/api/chassis/2/reserve",
     {"label": "dave", "persistent": True, "lines": lines("2.3")}, 200, {"code": 0}, {}),
    ("a chassis that is not present", "/api/chassis/9/reserve", {"label": "x", "lines": lines("1.0")},
     404, {"error.message": "no chassis 9 is present; the present chassis are 1 and 2 ('pxitrig chassis' lists them)",
           "error.rule": "chassis-missing"}, {}),
    ("a bus the chassis lacks", "/api/chassis/1/reserve", {"label": "x", "lines": lines("4.0")},
     400, {"error.message": "chassis 1 has no trigger bus 4; its buses are 1, 2 and 3, each with lines 0 to 7",
           "error.rule": "no-such-bus"}, {}),
    ("a line out of range", "/api/chassis/1/route", {"source": point("1.0"), "destination": point("2.8")},
     400, {"error.message": "there is no line 8 on bus 2; a trigger bus has lines 0 to 7"}, {}),
    ("a label over the library's limit", "/api/chassis/1/reserve", {"label": "x" * 256, "lines": lines("1.0")},
     400, {"error.message": "a client label has at most 255 characters, this one 256"},
     {"1.0": ("free", None, None)}),
    ("a wrong type", "/api/chassis/1/reserve", {"label": "x", "lines": [{"bus": "1", "line": 0}]},
     400, {"error.message": "lines[0].bus is a number"}, {"1.0": ("free", None, None)}),
    ("an unknown member", "/api/chassis/1/clear", {"label": "carol", "everything": True},
     400, {"error.message": 'unknown member "everything"'}, {"3.7": ("driven", "carol", "2.7")}),
]


def member(document: Any, path: str) -> Any:
    for part in path.split("."):
        document = document[part]
    return document


def line_state(document: dict[str, Any], name: str) -> tuple[str, Optional[str], Optional[str]]:
    bus, line = (int(part) for part in name.split("."))
    item = cell(document, bus, line)
    source = item.get("source")
    return item["state"], item.get("owner"), f"{source['bus']}.{source['line']}" if source else None


def test_every_action_and_refusal(server: Server) -> None:
    for what, path, body, status, members, after in STEPS:
        before = server.request("GET", "/api/chassis/1").json()
        answer = server.request("POST", path, body)
        assert answer.status == status, (what, answer.body)
        document = answer.json()
        assert document["format"] == 1, what
        for name, value in members.items():
            assert member(document, name) == value, (what, name, document)
        if status != 200:
            # A release refused part way names what it released before.
            assert "error" in document, what
            assert "result" not in document or document["result"].get("released") == [], what
        shown = server.request("GET", "/api/chassis/1").json()
        for name, state in after.items():
            assert line_state(shown, name) == state, (what, name)
        if status != 200:
            # A refusal changes nothing.
            assert shown == before, what


def test_reboot_keeps_only_what_is_stored(server: Server) -> None:
    assert server.request("POST", "/api/chassis/1/reserve", {"label": "a", "lines": lines("1.1")}).status == 200
    assert server.request("POST", "/api/chassis/1/reserve",
                          {"label": "c", "persistent": True, "lines": lines("3.3")}).status == 200
    stored = server.request("GET", "/api/chassis/1/stored").json()["stored"]
    assert stored["reservations"] == [{"owner": "c", "bus": 3, "line": 3}]
    answer = server.request("POST", "/api/reboot", {})
    assert answer.status == 200, answer.body
    assert answer.json()["result"] == {"format": 1, "command": "reboot"}
    shown = server.request("GET", "/api/chassis/1").json()
    assert line_state(shown, "1.1") == ("free", None, None)
    assert line_state(shown, "3.3") == ("reserved", "c", None)
    assert cell(shown, 3, 3)["stored"] is True


def without_format(document: Any) -> Any:
    return {name: value for name, value in document.items() if name != "format"}


def test_documents_have_the_members_of_pxitrig_json(server: Server, tmp_path: Path) -> None:
    """The same facts in the same shape as 'pxitrig --json' prints them."""
    other = tmp_path / "other"
    for words in (["reserve", "1", "2.2", "--label", "eve", "--persistent"],):
        assert server.request("POST", "/api/chassis/1/reserve",
                              {"label": "eve", "persistent": True, "lines": lines("2.2")}).status == 200
        assert pxitrig(other, "--sim", "pxitrig-demo.json", *words).returncode == 0
    shown = pxitrig(other, "show", "1", "--json")
    assert shown.returncode == 0, shown.stderr
    assert without_format(server.request("GET", "/api/chassis/1").json()) == without_format(json.loads(shown.stdout))
    listed = json.loads(pxitrig(other, "chassis", "--json").stdout)
    served = server.request("GET", "/api/chassis").json()
    assert served == listed
    assert served["chassis"][0]["segments"] == [{"bus": 1, "slots": [1, 2, 3, 4, 5, 6]}, {"bus": 2, "slots": [7, 8, 9, 10, 11, 12]},
                                     {"bus": 3, "slots": [13, 14, 15, 16, 17, 18]}]


def test_labels_are_any_text_and_come_back_as_given(server: Server) -> None:
    label = "<img src=x onerror=alert(1)> & ' \u00e9"
    assert server.request("POST", "/api/chassis/1/reserve", {"label": label, "lines": lines("1.4")}).status == 200
    assert line_state(server.request("GET", "/api/chassis/1").json(), "1.4") == ("reserved", label, None)
    # A NUL would reach the library as a shorter label: refused whole.
    answer = server.request("POST", "/api/chassis/1/reserve", raw=b'{"label":"ab\\u0000cd","lines":[{"bus":1,"line":5}]}')
    assert answer.status == 400 and "NUL" in answer.json()["error"]["message"]
    assert line_state(server.request("GET", "/api/chassis/1").json(), "1.5") == ("free", None, None)


@pytest.mark.parametrize("method,path,headers,raw,status,reason", [
    ("GET", "/api/chassis/1/reserve", {}, None, 405, "takes POST only"),
    ("POST", "/api/chassis/1", {"Content-Type": "application/json"}, b"{}", 405, "takes GET only"),
    ("POST", "/api/chassis/1/reserve", {"Content-Type": "text/plain"}, b'{"lines":[{"bus":1,"line":0}]}', 415,
     "application/json"),
    ("POST", "/api/chassis/1/reserve", {"Content-Type": "application/x-www-form-urlencoded"}, b"lines=1.0", 415,
     "application/json"),
    ("POST", "/api/chassis/1/reserve", {"Content-Type": "application/jsonlines"}, b'{"lines":[{"bus":1,"line":0}]}',
     415, "application/json"),
    ("POST", "/api/chassis/1/reserve", {}, b'{"lines":[{"bus":1,"line":0}', 400, "not JSON"),
    ("POST", "/api/chassis/1/reserve", {}, b"[1, 2]", 400, "JSON object"),
    ("POST", "/api/reboot", {}, b'{"hard":true}', 400, 'unknown member "hard"'),
    ("GET", "/api/nothing", {}, None, 404, "no resource"),
    ("GET", "/etc/passwd", {}, None, 404, "no resource"),
    ("POST", "/api/chassis/1/reserve", {}, b"{" + b" " * (70 * 1024) + b"}", 413, "exceeds 65536 bytes"),
    ("GET", "/api/chassis", {"X-Padding": "p" * 9000}, None, 431, "exceed 8192 bytes"),
])
def test_malformed_and_oversized_requests(server: Server, method: str, path: str, headers: dict[str, str],
                                          raw: Optional[bytes], status: int, reason: str) -> None:
    before = server.request("GET", "/api/chassis/1").json()
    sent = dict(headers)
    if raw is not None and "Content-Type" not in sent:
        sent["Content-Type"] = "application/json"
    answer = server.request(method, path, headers=sent, raw=raw)
    assert answer.status == status, answer.body
    assert reason in answer.json()["error"]["message"]
    assert server.request("GET", "/api/chassis/1").json() == before


def test_json_body_type_is_taken_in_any_letter_case_and_with_parameters(server: Server) -> None:
    answer = server.request("POST", "/api/chassis/1/reserve", {"label": "t", "lines": lines("2.6")},
                            headers={"Content-Type": "Application/JSON ; charset=utf-8"})
    assert answer.status == 200, answer.body
    assert line_state(server.request("GET", "/api/chassis/1").json(), "2.6") == ("reserved", "t", None)


@pytest.mark.parametrize("headers,status", [
    ({"Origin": "http://evil.example"}, 403),
    ({"Origin": "null"}, 403),
    ({"Host": "evil.example"}, 403),
    ({"Host": "rebound.example:{port}"}, 403),
    ({"Origin": "http://127.0.0.1:{port}"}, 200),
    ({"Origin": "http://localhost:{port}", "Host": "localhost:{port}"}, 200),
])
def test_foreign_origin_and_host(server: Server, headers: dict[str, str], status: int) -> None:
    sent = {name: value.format(port=server.port) for name, value in headers.items()}
    for method, path, body in (("GET", "/api/chassis/1", None),
                               ("POST", "/api/chassis/1/reserve", {"label": "m", "lines": lines("1.6")}),
                               ("GET", "/", None)):
        answer = server.request(method, path, body, headers=sent)
        assert answer.status == status, (method, path, answer.body)
    expected = ("reserved", "m", None) if status == 200 else ("free", None, None)
    assert line_state(server.request("GET", "/api/chassis/1").json(), "1.6") == expected


def test_a_token_file_guards_everything_but_the_page(tmp_path: Path) -> None:
    token = "s3cret-token-0123456789"
    token_file = tmp_path / "token"
    token_file.write_text(token + "\n")
    running = Server(tmp_path / "disk", extra=("--token-file", str(token_file)))
    try:
        assert running.fragment == "#token=" + token
        assert running.request("GET", "/").status == 200
        assert running.request("GET", "/app.js").status == 200
        for wrong in (None, "", token[:-1], token + "x", token.upper()):
            for method, path, body in (("GET", "/api/chassis", None), ("GET", "/api/", None),
                                       ("POST", "/api/chassis/1/reserve", {"lines": lines("1.0")})):
                answer = running.request(method, path, body, token=wrong)
                assert answer.status == 401, (wrong, path)
                assert "access token" in answer.json()["error"]["message"]
        assert running.request("GET", "/api/chassis/1", token=token).status == 200
        assert running.request("POST", "/api/chassis/1/reserve", {"lines": lines("1.0")}, token=token).status == 200
    finally:
        status, out, errors = running.stop()
    assert status == STOPPED, errors
    assert out.count(token) == 1, "the token is printed once, in the address"


@pytest.mark.parametrize("kind", ["device", "fifo", "large"])
def test_a_token_file_is_read_only_when_regular_and_small(tmp_path: Path, kind: str) -> None:
    # A device without end, a FIFO nobody writes to, or a huge file: the
    # tool refuses it at once instead of reading without bound or waiting.
    if kind == "device":
        path = Path("/dev/zero")
        reason = "not a regular file"
    elif kind == "fifo":
        path = tmp_path / "token"
        os.mkfifo(path)
        reason = "not a regular file"
    else:
        path = tmp_path / "token"
        path.write_text("t" * 32 + "\n" + "x" * (64 * 1024))
        reason = "too large"
    done = subprocess.run([str(TOOL), "--sim", "qor-3segment.json", "--root", str(tmp_path / "disk"), "serve",
                           "--listen", "0.0.0.0:0", "--token-file", str(path)],
                          capture_output=True, text=True, timeout=REQUEST_SECONDS)
    assert done.returncode == 2, done.stderr
    assert str(path) in done.stderr and reason in done.stderr, done.stderr


def test_another_address_than_loopback_needs_a_token(tmp_path: Path) -> None:
    # Every interface, reached here through loopback only.
    running = Server(tmp_path / "disk", listen="0.0.0.0:0")
    try:
        token = running.token
        assert len(token) == 32, running.lines
        assert "".join(running.lines).count(token) == 1, "printed once"
        running.host = "127.0.0.1"
        assert running.request("GET", "/api/chassis").status == 401
        assert running.request("GET", "/api/chassis", token=token).status == 200
    finally:
        status, _, errors = running.stop()
    assert status == STOPPED, errors


def test_many_slow_connections_do_not_keep_a_normal_request_out(server: Server) -> None:
    slow: list[socket.socket] = []
    try:
        # Twice the server's 32 connections, each sending half a request.
        for _ in range(64):
            connection = socket.create_connection((server.host, server.port), timeout=REQUEST_SECONDS)
            connection.sendall(b"GET /api/chassis HTTP/1.1\r\nHost: ")
            slow.append(connection)
        started = time.monotonic()
        answer = server.request("GET", "/api/chassis/1")
        elapsed = time.monotonic() - started
        assert answer.status == 200
        assert elapsed < 2.0, f"answered after {elapsed:.1f} s"
    finally:
        for connection in slow:
            connection.close()


def test_ctrl_c_during_a_request_finalises_and_keeps_the_storage_file(tmp_path: Path) -> None:
    root = tmp_path / "disk"
    running = Server(root)
    try:
        assert running.request("POST", "/api/chassis/1/reserve",
                               {"label": "keep", "persistent": True, "lines": lines("1.2")}).status == 200
        # A persistent request on its way when Ctrl-C comes.
        connection = socket.create_connection((running.host, running.port), timeout=REQUEST_SECONDS)
        body = json.dumps({"label": "late", "persistent": True, "lines": lines("3.4")}).encode()
        connection.sendall(b"POST /api/chassis/1/reserve HTTP/1.1\r\nHost: " + running.hostport.encode() +
                           b"\r\nContent-Type: application/json\r\nContent-Length: " + str(len(body)).encode() +
                           b"\r\n\r\n" + body)
        running.process.send_signal(signal.SIGINT)
        status, out, errors = running.wait()
        connection.close()
    finally:
        running.kill()
    assert status == STOPPED, errors
    assert "pxitrig serve: stopped; finalising the service" in out
    stored = json.loads(storage_file(root).read_text())
    assert stored, "the storage file is whole JSON"
    # The next service on the disk starts from it.
    again = pxitrig(root, "show", "1", "--json")
    assert again.returncode == 0, again.stderr
    document = json.loads(again.stdout)
    assert cell(document, 1, 2)["owner"] == "keep"
    assert "problem" not in document["stored"]


def test_sigterm_stops_the_server_too(tmp_path: Path) -> None:
    running = Server(tmp_path / "disk")
    assert running.request("GET", "/api/chassis").status == 200
    status, out, _ = running.stop(signal.SIGTERM)
    assert status == -signal.SIGTERM, "the tool ends as the signal asked, after finalising"
    assert "pxitrig serve: stopped; finalising the service" in out


def test_the_listen_address_is_checked(tmp_path: Path) -> None:
    for listen in ("localhost:8080", "127.0.0.1:99999", "nonsense"):
        result = subprocess.run([str(TOOL), "--sim", "pxitrig-demo.json", "serve",
                                 "--listen", listen], capture_output=True, text=True, timeout=30)
        assert result.returncode == 2, (listen, result.stderr)
        assert "--listen" in result.stderr

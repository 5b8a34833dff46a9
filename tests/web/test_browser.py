"""The page of 'pxitrig serve' in a real browser: headless Chromium (Debian's
chromium and chromium-driver) driven through selenium, as a person uses it.
Chromium is found on PATH or through QOR_CHROMIUM, its driver on PATH or
through QOR_CHROMEDRIVER."""

from __future__ import annotations

import os
import shutil
import subprocess
import tempfile
import time
from collections.abc import Iterator
from pathlib import Path
from typing import Any, Callable

import pytest
from selenium import webdriver
from selenium.common.exceptions import StaleElementReferenceException, TimeoutException
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service as DriverService
from selenium.webdriver.common.by import By
from selenium.webdriver.remote.webdriver import WebDriver
from selenium.webdriver.remote.webelement import WebElement
from selenium.webdriver.support.ui import WebDriverWait

from serve_harness import STOPPED, TOOL, Server, cell

WAIT_SECONDS = 10
# The busy chassis: the quick clock's task starts after 3 s and tries for 18 s.
BUSY_SECONDS = 25


def browser_paths() -> tuple[str, str]:
    chromium = os.environ.get("QOR_CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    driver = os.environ.get("QOR_CHROMEDRIVER") or shutil.which("chromedriver")
    if not chromium or not driver:
        pytest.fail("no chromium or chromedriver on PATH (bash qor.sh test installs Debian's chromium and "
                    "chromium-driver); QOR_CHROMIUM and QOR_CHROMEDRIVER name others")
    return chromium, driver


def start_browser(profile: Path) -> WebDriver:
    chromium, driver = browser_paths()
    options = Options()
    options.binary_location = chromium
    for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--window-size=1440,1300", f"--user-data-dir={profile}"):
        options.add_argument(flag)
    # Chromium refuses to start as root with its sandbox; a user's run keeps it.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    browser = webdriver.Chrome(service=DriverService(executable_path=driver), options=options)
    browser.set_page_load_timeout(WAIT_SECONDS)
    browser.set_script_timeout(WAIT_SECONDS)
    return browser


@pytest.fixture(scope="module")
def browsers() -> Iterator[list[WebDriver]]:
    """Two independent browsers (two people at two screens)."""
    started: list[WebDriver] = []
    with tempfile.TemporaryDirectory() as profiles:
        try:
            for index in range(2):
                started.append(start_browser(Path(profiles) / str(index)))
            yield started
        finally:
            for browser in started:
                browser.quit()


@pytest.fixture
def browser(browsers: list[WebDriver]) -> WebDriver:
    return browsers[0]


def wait_for(browser: WebDriver, condition: Callable[[], Any], seconds: float = WAIT_SECONDS) -> Any:
    def attempt(_: WebDriver) -> Any:
        try:
            return condition()
        except StaleElementReferenceException:
            return False
    return WebDriverWait(browser, seconds, poll_frequency=0.05).until(attempt)


def open_page(browser: WebDriver, server: Server) -> None:
    browser.get(server.base + server.fragment)
    wait_for(browser, lambda: browser.find_elements(By.CSS_SELECTOR, "#chassis-1 td.cell"))


def line(browser: WebDriver, chassis: int, bus: int, number: int) -> WebElement:
    return browser.find_element(By.CSS_SELECTOR, f'#chassis-{chassis} td.cell[data-bus="{bus}"][data-line="{number}"]')


def state_of(browser: WebDriver, chassis: int, bus: int, number: int) -> tuple[str, str]:
    item = line(browser, chassis, bus, number)
    return item.get_attribute("data-state") or "", item.get_attribute("data-owner") or ""


def choose_client(browser: WebDriver, label: str, persistent: bool = False) -> None:
    field = browser.find_element(By.ID, "label")
    field.clear()
    field.send_keys(label)
    box = browser.find_element(By.ID, "persistent")
    if box.is_selected() != persistent:
        box.click()


def act(browser: WebDriver, chassis: int, action: str, *names: str) -> str:
    """Selects the lines in order, presses the action's button and returns
    the message the page shows."""
    for name in names:
        bus, number = (int(part) for part in name.split("."))
        line(browser, chassis, bus, number).click()
    message = browser.find_element(By.ID, "message")
    message_before = message.text
    browser.execute_script("document.getElementById('message').textContent = ''")
    browser.find_element(By.CSS_SELECTOR, f'#chassis-{chassis} button[data-action="{action}"]').click()
    wait_for(browser, lambda: browser.find_element(By.ID, "message").text not in ("", None))
    del message_before
    return browser.find_element(By.ID, "message").text


def matrix(browser: WebDriver, chassis: int) -> list[tuple[str, str, str, str]]:
    cells = browser.find_elements(By.CSS_SELECTOR, f"#chassis-{chassis} td.cell")
    return [(c.get_attribute("data-bus") or "", c.get_attribute("data-line") or "", c.get_attribute("data-state") or "",
             c.get_attribute("data-owner") or "") for c in cells]


@pytest.fixture
def server(tmp_path: Path) -> Iterator[Server]:
    running = Server(tmp_path / "disk")
    try:
        yield running
    finally:
        status, out, errors = running.stop()
        assert status == STOPPED, out + errors


def test_the_page_shows_the_demo_systems_two_chassis(browser: WebDriver, server: Server) -> None:
    open_page(browser, server)
    sections = browser.find_elements(By.CSS_SELECTOR, "section.chassis")
    assert [section.get_attribute("id") for section in sections] == ["chassis-1", "chassis-2"]
    first = browser.find_element(By.ID, "chassis-1").text
    assert "PXIeChassis(QC18-000123, Qor, QorChassis-18)" in first
    assert "QorChassis-18" in first and "the maker's chassis: this trigger manager keeps its lines" in first
    assert "1 (slots 1-6), 2 (slots 7-12), 3 (slots 13-18)" in first
    second = browser.find_element(By.ID, "chassis-2").text
    assert "Acme Instruments" in second
    assert "forwarded to Acme's trigger manager vendortrigman.dll" in second
    assert len(browser.find_elements(By.CSS_SELECTOR, "#chassis-1 td.cell")) == 24
    assert len(browser.find_elements(By.CSS_SELECTOR, "#chassis-2 td.cell")) == 16
    assert {state for _, _, state, _ in matrix(browser, 1)} == {"free"}


def test_reserving_two_lines_shows_them_and_pxitrig_agrees(browser: WebDriver, server: Server) -> None:
    open_page(browser, server)
    choose_client(browser, "alice")
    message = act(browser, 1, "reserve", "2.0", "2.1")
    assert message == "done: reserve 1 2.0 2.1 --label alice"
    wait_for(browser, lambda: state_of(browser, 1, 2, 1) == ("reserved", "alice"))
    assert state_of(browser, 1, 2, 0) == ("reserved", "alice")
    document = server.request("GET", "/api/chassis/1").json()
    assert cell(document, 2, 0)["owner"] == "alice" and cell(document, 2, 1)["owner"] == "alice"
    assert [item for item in matrix(browser, 1) if item[2] != "free"] == [("2", "0", "reserved", "alice"),
                                                                          ("2", "1", "reserved", "alice")]


def test_a_route_appears_as_an_arrow(browser: WebDriver, server: Server) -> None:
    open_page(browser, server)
    choose_client(browser, "alice")
    act(browser, 1, "reserve", "2.0")
    wait_for(browser, lambda: state_of(browser, 1, 2, 0)[0] == "reserved")
    assert act(browser, 1, "route", "1.0", "2.0") == "done: route 1 1.0 2.0 --label alice"
    arrow = wait_for(browser, lambda: browser.find_elements(
        By.CSS_SELECTOR, '#chassis-1 svg.routes path.route[data-source="1.0"][data-destination="2.0"]'))[0]
    assert state_of(browser, 1, 2, 0) == ("driven", "alice")
    # From the source line's cell to the destination's.
    box = arrow.rect
    source = line(browser, 1, 1, 0).rect
    destination = line(browser, 1, 2, 0).rect
    assert box["height"] >= destination["y"] - (source["y"] + source["height"]) - 2
    assert "from 1.0" in line(browser, 1, 2, 0).text


def test_a_persistent_reservation_survives_a_reboot_from_the_page(browser: WebDriver, server: Server) -> None:
    open_page(browser, server)
    choose_client(browser, "carol", persistent=True)
    act(browser, 1, "reserve", "3.7")
    choose_client(browser, "alice", persistent=False)
    act(browser, 1, "reserve", "1.1")
    wait_for(browser, lambda: state_of(browser, 1, 1, 1)[0] == "reserved")
    stored = browser.find_element(By.CSS_SELECTOR, "#chassis-1 aside.stored").text
    assert "reservation 3.7 for carol" in stored
    browser.execute_script("document.getElementById('message').textContent = ''")
    browser.find_element(By.ID, "reboot").click()
    wait_for(browser, lambda: "rebooted" in browser.find_element(By.ID, "message").text)
    wait_for(browser, lambda: state_of(browser, 1, 1, 1)[0] == "free")
    assert state_of(browser, 1, 3, 7) == ("reserved", "carol")
    assert line(browser, 1, 3, 7).get_attribute("data-stored") == "true"


def test_a_refused_route_shows_pxitrigs_words_and_changes_nothing(browser: WebDriver, server: Server,
                                                                   tmp_path: Path) -> None:
    open_page(browser, server)
    choose_client(browser, "web")
    before = matrix(browser, 1)
    message = act(browser, 1, "route", "1.2", "3.2")
    # The same refusal from the command line, on a disk of its own.
    command = subprocess.run([str(TOOL), "--sim", "pxitrig-demo.json", "--root", str(tmp_path / "cli"), "route", "1",
                              "1.2", "3.2", "--label", "web"], capture_output=True, text=True, timeout=30)
    assert command.returncode == 1
    words = command.stderr.splitlines()[0].removeprefix("pxitrig: ")
    assert "kPXISA_ErrorLineNotReserved (-4)" in words
    assert message.splitlines()[0] == "refused: " + words
    assert browser.find_element(By.ID, "message").get_attribute("data-kind") == "error"
    time.sleep(0.6)  # one poll of the page later
    assert matrix(browser, 1) == before


def test_a_second_page_sees_the_first_ones_change_within_a_second(browsers: list[WebDriver], server: Server) -> None:
    first, second = browsers
    open_page(first, server)
    open_page(second, server)
    choose_client(first, "alice")
    act(first, 1, "reserve", "3.3")
    changed = time.monotonic()
    wait_for(second, lambda: state_of(second, 1, 3, 3) == ("reserved", "alice"), seconds=1.0)
    assert time.monotonic() - changed < 1.0
    # A change through the interface by another label, too.
    server.request("POST", "/api/chassis/1/reserve", {"label": "bob", "lines": [{"bus": 1, "line": 4}]})
    changed = time.monotonic()
    wait_for(first, lambda: state_of(first, 1, 1, 4) == ("reserved", "bob"), seconds=1.0)
    wait_for(second, lambda: state_of(second, 1, 1, 4) == ("reserved", "bob"), seconds=1.0)
    assert time.monotonic() - changed < 1.0


def test_labels_are_shown_as_text(browser: WebDriver, server: Server) -> None:
    label = "<b id='injected'>x</b><script>document.title='owned'</script> &amp;"
    answer = server.request("POST", "/api/chassis/1/reserve", {"label": label, "lines": [{"bus": 1, "line": 6}]})
    assert answer.status == 200, answer.body
    open_page(browser, server)
    wait_for(browser, lambda: state_of(browser, 1, 1, 6)[0] == "reserved")
    assert line(browser, 1, 1, 6).get_attribute("data-owner") == label
    assert label in line(browser, 1, 1, 6).text.replace("\n", "")
    assert browser.find_elements(By.ID, "injected") == []
    assert browser.title != "owned"


def test_the_busy_chassis_of_the_other_vendor_is_shown_busy_then_usable(browser: WebDriver, tmp_path: Path) -> None:
    running = Server(tmp_path / "disk", quick_clock=True)
    try:
        assert running.request("POST", "/api/chassis/2/reserve",
                               {"label": "dave", "persistent": True, "lines": [{"bus": 2, "line": 3}]}).status == 200
        open_page(browser, running)
        browser.find_element(By.ID, "reboot").click()
        busy = wait_for(browser, lambda: browser.find_elements(By.CSS_SELECTOR, "#chassis-2 .busy"))[0]
        assert "busy: a background task applies the chassis' stored settings; waited" in busy.text
        assert "reservation 2.3 for dave" in browser.find_element(By.CSS_SELECTOR, "#chassis-2 aside.stored").text
        # Shown as busy, not as a refusal.
        assert browser.find_element(By.ID, "message").get_attribute("data-kind") != "error"
        wait_for(browser, lambda: browser.find_elements(By.CSS_SELECTOR, '#chassis-2 td.cell[data-bus="2"]'),
                 seconds=BUSY_SECONDS)
        assert state_of(browser, 2, 2, 3) == ("reserved", "dave")
        assert browser.find_elements(By.CSS_SELECTOR, "#chassis-2 .busy") == []
        choose_client(browser, "dave", persistent=True)
        assert act(browser, 2, "reserve", "1.3") == "done: reserve 2 1.3 --label dave --persistent"
    finally:
        status, out, errors = running.stop()
    assert status == STOPPED, out + errors


def test_screenshot_of_the_demo_system(browser: WebDriver, server: Server, tmp_path: Path) -> None:
    """The README's picture: the demo's session on the page. QOR_SCREENSHOT
    names where it goes (bash qor.sh screenshot); else a temporary file."""
    steps = [
        ("reserve", {"label": "alice", "lines": [{"bus": 2, "line": 0}, {"bus": 2, "line": 1}]}),
        ("reserve", {"label": "bob", "lines": [{"bus": 3, "line": 5}]}),
        ("route", {"label": "alice", "source": {"bus": 1, "line": 0}, "destination": {"bus": 2, "line": 0}}),
        ("route", {"label": "alice", "source": {"bus": 1, "line": 1}, "destination": {"bus": 2, "line": 1},
                   "mode": 1}),
        ("reserve", {"label": "carol", "persistent": True, "lines": [{"bus": 3, "line": 7}]}),
        ("route", {"label": "carol", "persistent": True, "source": {"bus": 2, "line": 7},
                   "destination": {"bus": 3, "line": 7}}),
    ]
    for action, body in steps:
        assert server.request("POST", "/api/chassis/1/" + action, body).status == 200, (action, body)
    browser.set_window_size(1440, 1300)
    open_page(browser, server)
    wait_for(browser, lambda: len(browser.find_elements(By.CSS_SELECTOR, "#chassis-1 path.route")) == 3)
    choose_client(browser, "dave", persistent=True)
    target = Path(os.environ.get("QOR_SCREENSHOT") or tmp_path / "pxitrig-serve.png")
    target.parent.mkdir(parents=True, exist_ok=True)
    assert browser.save_screenshot(str(target))
    assert target.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"

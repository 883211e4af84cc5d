#!/usr/bin/env python3
"""End-to-end runner: a real window under Xvfb + openbox, a test page on 127.0.0.1:7006.

    run_e2e.py --app PATH --scenario NAME [--page-dir DIR]

Starts a private X server on a free display and a window manager, serves the scenario's test
page and records what the page reports (GET /report?kind=..&value=..), starts the program,
drives it with xdotool / wmctrl and checks what happened. Pages that need the runner to say
when to do something ask for their next step with GET /next (JSON, or 204 when none came). Every wait is bounded; every process this
script starts is ended by its PID on the way out.
"""
import argparse
import http.server
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

ORIGIN = "http://127.0.0.1:7006/"
PORT = 7006
# A second origin that the application does not own.
OTHER_ORIGIN = "http://127.0.0.1:7007/"
OTHER_PORT = 7007
HERE = os.path.dirname(os.path.abspath(__file__))
WINDOW_TITLE = "Zelvar"


class Failure(Exception):
    pass


# ----------------------------------------------------------------------------------------
# The page server.

class Recorder:
    def __init__(self):
        self.lock = threading.Condition()
        self.reports = []  # (kind, value) in arrival order
        self.paths = []    # every requested path
        self.steps = []    # steps for the page, oldest first

    def add(self, path, kind=None, value=None):
        with self.lock:
            self.paths.append(path)
            if kind is not None:
                self.reports.append((kind, value))
            self.lock.notify_all()

    def mark(self):
        """A position in the reports; wait_for(since=mark) looks only at later ones."""
        with self.lock:
            return len(self.reports)

    def wait_for(self, kind, timeout, predicate=lambda v: True, since=0):
        deadline = time.monotonic() + timeout
        with self.lock:
            while True:
                for k, v in self.reports[since:]:
                    if k == kind and predicate(v):
                        return v
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    raise Failure(f"no '{kind}' report within {timeout}s; got {self.reports}")
                self.lock.wait(remaining)

    def values(self, kind, since=0):
        with self.lock:
            return [v for k, v in self.reports[since:] if k == kind]

    def send(self, step):
        with self.lock:
            self.steps.append(step)
            self.lock.notify_all()

    def next_step(self, timeout):
        deadline = time.monotonic() + timeout
        with self.lock:
            while not self.steps:
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    return None
                self.lock.wait(remaining)
            return self.steps.pop(0)

    def requested(self, path):
        with self.lock:
            return any(p.split("?")[0] == path for p in self.paths)


def make_server(page_dir, recorder, port=PORT):
    # The pages of a directory by their plain file names; nothing outside it is served.
    pages = {"/" + name: os.path.join(page_dir, name) for name in os.listdir(page_dir)
             if name.endswith(".html")}
    pages["/"] = os.path.join(page_dir, "index.html")

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            url = urllib.parse.urlsplit(self.path)
            if url.path == "/report":
                query = urllib.parse.parse_qs(url.query)
                recorder.add(url.path, query.get("kind", [""])[0], query.get("value", [""])[0])
                self._send(204, b"", "text/plain")
                return
            if url.path == "/next":
                step = recorder.next_step(2)
                if step is None:
                    self._send(204, b"", "text/plain")
                else:
                    self._send(200, json.dumps(step).encode(), "application/json")
                return
            recorder.add(url.path)
            if url.path in pages:
                with open(pages[url.path], "rb") as page:
                    self._send(200, page.read(), "text/html; charset=utf-8")
                return
            self._send(404, b"not found", "text/plain")

        def _send(self, status, body, content_type):
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

        def handle(self):
            try:
                super().handle()
            except (BrokenPipeError, ConnectionResetError):
                pass  # the page navigated away while a step was pending

    http.server.ThreadingHTTPServer.allow_reuse_address = True
    return http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)


class Served:
    """A page server running on its own thread until the block ends."""

    def __init__(self, page_dir, recorder, port):
        self.server = make_server(page_dir, recorder, port)

    def __enter__(self):
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()


# ----------------------------------------------------------------------------------------
# Processes.

class Session:
    def __init__(self):
        self.processes = []  # (name, Popen) in start order
        self.env = dict(os.environ)
        self.scratch = tempfile.mkdtemp(prefix="zelvar-e2e-")

    def start(self, name, argv, **kwargs):
        log = open(os.path.join(self.scratch, name + ".log"), "wb")
        process = subprocess.Popen(argv, env=self.env, stdout=kwargs.pop("stdout", log),
                                   stderr=subprocess.STDOUT, **kwargs)
        self.processes.append((name, process))
        return process

    def log(self, name):
        try:
            with open(os.path.join(self.scratch, name + ".log"), "rb") as f:
                return f.read().decode(errors="replace")
        except OSError:
            return ""

    def stop(self, process):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(timeout=5)

    def run(self, argv, timeout=10):
        return subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=timeout)

    def close(self):
        for _, process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait(timeout=5)
        shutil.rmtree(self.scratch, ignore_errors=True)


def poll(what, timeout, probe, interval=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = probe()
        if result:
            return result
        time.sleep(interval)
    raise Failure(f"timed out after {timeout}s waiting for {what}")


def free_display():
    for number in range(120, 400):
        if not os.path.exists(f"/tmp/.X{number}-lock") and \
                not os.path.exists(f"/tmp/.X11-unix/X{number}"):
            return number
    raise Failure("no free X display number")


def start_window_manager(session, attempts=3):
    """openbox, once it manages the screen. On a loaded machine it has been seen not to come
    up within 15 s, so it gets longer and, should it exit, another try."""
    for attempt in range(attempts):
        name = "openbox" if attempt == 0 else f"openbox-{attempt}"
        wm = session.start(name, ["openbox"])
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and wm.poll() is None:
            if session.run(["wmctrl", "-m"]).returncode == 0:
                return
            time.sleep(0.1)
        session.stop(wm)
    raise Failure(f"no window manager after {attempts} tries; its output: {session.log('openbox')}")


def start_desktop(session):
    number = free_display()
    display = f":{number}"
    session.start("xvfb", ["Xvfb", display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"])
    session.env["DISPLAY"] = display
    # A connection, not just the socket: the server may not answer yet when the socket appears.
    poll("the X server", 15, lambda: os.path.exists(f"/tmp/.X11-unix/X{number}") and
         session.run(["xdpyinfo"]).returncode == 0)
    start_window_manager(session)
    # Per-run data directories: no state leaks between runs or into the user's home.
    for var in ("XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"):
        path = os.path.join(session.scratch, var.lower())
        os.makedirs(path, exist_ok=True)
        session.env[var] = path


def find_window(session, timeout=30):
    def probe():
        out = session.run(["xdotool", "search", "--onlyvisible", "--name",
                           f"^{WINDOW_TITLE}$"]).stdout.split()
        return out
    return poll(f"a window titled {WINDOW_TITLE!r}", timeout, probe)


def window_size(session, window):
    out = session.run(["xwininfo", "-id", window]).stdout
    fields = {}
    for line in out.splitlines():
        if ":" in line:
            key, _, value = line.strip().partition(":")
            fields[key.strip()] = value.strip()
    return int(fields["Width"]), int(fields["Height"])


def wait_exit(process, timeout):
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure(f"the program did not exit within {timeout}s")


def check(condition, message):
    if not condition:
        raise Failure(message)


def key(session, window, keys):
    session.run(["xdotool", "windowactivate", "--sync", window], timeout=10)
    session.run(["xdotool", "key", "--clearmodifiers", keys])


# ----------------------------------------------------------------------------------------
# Scenarios.

def check_loaded(recorder, session, window):
    loaded = json.loads(recorder.wait_for("loaded", 45))
    check(loaded["href"] == ORIGIN, f"page loaded {loaded['href']!r}, not the origin {ORIGIN!r}")
    check((loaded["width"], loaded["height"]) == (1280, 800),
          f"content area is {loaded['width']}x{loaded['height']}, not 1280x800")
    width, _ = window_size(session, window)
    check(width == 1280, f"window is {width} wide, not 1280")
    # The document has a title of its own; the window keeps its own.
    check(find_window(session, 5), "the window title changed after the page loaded")
    return loaded


def scenario_app(session, recorder, app):
    process = session.start("app", [app])
    window = find_window(session)[0]
    check_loaded(recorder, session, window)
    # The user cannot shrink the content below 800 by 600.
    _, full_height = window_size(session, window)
    menu_bar = full_height - 800
    session.run(["xdotool", "windowsize", "--sync", window, "400", "300"])
    size = poll("the resize to settle", 10,
                lambda: (lambda s: s if s != (1280, full_height) else None)(
                    window_size(session, window)))
    check(size[0] >= 800 and size[1] - menu_bar >= 600,
          f"window shrank to {size[0]}x{size[1]} with a {menu_bar}-pixel menu bar")
    session.run(["wmctrl", "-c", WINDOW_TITLE])
    code = wait_exit(process, 20)
    check(code == 0, f"exit code {code} after the window was closed, expected 0")


def scenario_app_quit(session, recorder, app):
    process = session.start("app", [app])
    window = find_window(session)[0]
    check_loaded(recorder, session, window)
    # Quit of the application menu: Command-Q, which is Ctrl+Q here.
    key(session, window, "ctrl+q")
    code = wait_exit(process, 20)
    check(code == 0, f"exit code {code} after Quit, expected 0")


def start_smoke(session, app):
    return session.start("app", [app, ORIGIN])


def scenario_platform(session, recorder, app):
    process = start_smoke(session, app)
    window = find_window(session)[0]
    loaded = check_loaded(recorder, session, window)
    check(loaded["order"] == "ab", f"user scripts ran as {loaded['order']!r}, expected 'ab'")

    scheme = recorder.wait_for("scheme", 20)
    check(scheme == "200 POST 9 probe-value smoke", f"scheme round trip gave {scheme!r}")
    later = recorder.wait_for("scheme-later", 20)
    check(later == "200 POST 200000  smoke", f"chunked body / threaded reply gave {later!r}")
    message = recorder.wait_for("message", 20)
    check(message == "hello-from-page|" + ORIGIN, f"script message arrived as {message!r}")
    recorder.wait_for("posted", 20)
    geometry = recorder.wait_for("geometry", 20)
    for expected in ("content=1280x800+", "webview=1280x800+0+0", "title=Zelvar",
                     "resizable=1", "visible=1", "first=Monitor #1", "scale=1"):
        check(expected in geometry, f"geometry {geometry!r} lacks {expected!r}")

    # A menu item's shortcut: CmdOrCtrl+P is Ctrl+P here.
    key(session, window, "ctrl+p")
    recorder.wait_for("menu", 15, lambda v: v == "7")

    # A context menu at a given point; its item's activation reaches the application.
    before = set(popup_windows(session))
    session.run(["xdotool", "mousemove", "--window", window, "640", "400"])
    session.run(["xdotool", "click", "3"])  # the page asks for the menu on "contextmenu"
    recorder.wait_for("popup", 15)
    # Keys reach the menu once it is on screen and has taken the keyboard.
    poll("the context menu", 10, lambda: [w for w in popup_windows(session) if w not in before])
    time.sleep(0.3)
    session.run(["xdotool", "key", "Down", "Return"])
    recorder.wait_for("menu", 15, lambda v: v == "9")
    check("11" not in recorder.values("menu"),
          "building a checked item counted as choosing it")

    # A link that wants a new window does nothing; the back button reaches the shell, not the
    # page's history.
    session.run(["xdotool", "mousemove", "--window", window, "640", "400"])
    session.run(["xdotool", "click", "1"])
    session.run(["xdotool", "click", "8"])
    recorder.wait_for("mouse", 15, lambda v: v.startswith("3 down"))
    recorder.wait_for("mouse", 15, lambda v: v.startswith("3 up"))
    downs = [v for v in recorder.values("mouse") if v.startswith("3 down")]
    check(downs[0] == "3 down 8", f"back button press reported as {downs[0]!r}")
    check(not recorder.requested("/popup"), "the new-window link was followed")
    check(len(recorder.values("loaded")) == 1, "the page navigated or reloaded")
    check(len(find_window(session, 5)) == 1, "a second window appeared")

    # Close Window's shortcut is a close request like the close button.
    key(session, window, "ctrl+w")
    code = wait_exit(process, 20)
    output = session.log("app")
    check(code == 0, f"exit code {code} after Ctrl+W, expected 0; output:\n{output}")
    check("close-requested" in output and "destroyed" in output,
          f"no close request / destruction seen:\n{output}")


def scenario_platform_close_button(session, recorder, app):
    process = start_smoke(session, app)
    window = find_window(session)[0]
    check_loaded(recorder, session, window)
    session.run(["wmctrl", "-c", WINDOW_TITLE])
    code = wait_exit(process, 20)
    output = session.log("app")
    check(code == 0, f"exit code {code} after the close button, expected 0; output:\n{output}")
    check("close-requested" in output, f"the close was not a request:\n{output}")


def scenario_platform_quit(session, recorder, app):
    process = start_smoke(session, app)
    window = find_window(session)[0]
    check_loaded(recorder, session, window)
    key(session, window, "ctrl+q")
    code = wait_exit(process, 20)
    output = session.log("app")
    check(code == 0, f"exit code {code} after Quit, expected 0; output:\n{output}")
    check("terminate" in output, f"Quit did not terminate:\n{output}")
    check("close-requested" not in output, f"Quit raised a close request:\n{output}")


# ----------------------------------------------------------------------------------------
# Scenarios of the application's page bridge, events, window queries and menus.

def report_json(recorder, kind, timeout, since=0, predicate=lambda v: True):
    return json.loads(recorder.wait_for(kind, timeout, lambda v: predicate(json.loads(v)), since))


def wait_page(recorder, session, process):
    loaded = report_json(recorder, "loaded", 45)
    check(loaded == {"href": ORIGIN, "internals": "object"},
          f"the page loaded as {loaded}, expected the origin with the bridge in place")
    return find_window(session)[0]


def x_geometry(session, window):
    """The window's client area and its frame, as the X server and the window manager see it."""
    fields = {}
    for line in session.run(["xwininfo", "-id", window]).stdout.splitlines():
        key_, _, value = line.strip().partition(":")
        fields[key_.strip()] = value.strip()
    extents = session.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"]).stdout
    left, right, top, bottom = ([int(v) for v in extents.split("=")[1].split(",")]
                                if "=" in extents else [0, 0, 0, 0])
    return {
        "x": int(fields["Absolute upper-left X"]), "y": int(fields["Absolute upper-left Y"]),
        "width": int(fields["Width"]), "height": int(fields["Height"]),
        "left": left, "right": right, "top": top, "bottom": bottom,
    }


def listen(recorder, event, target):
    since = recorder.mark()
    recorder.send({"do": "listen", "event": event, "target": target})
    recorder.wait_for("listening", 20, lambda v: v == event, since)
    check(not recorder.values("error", since), f"listen failed: {recorder.values('error', since)}")


def page_event(recorder, name, timeout, since, payload=lambda p: True):
    return report_json(recorder, "event", timeout, since,
                       lambda e: e["event"] == name and payload(e["payload"]))["payload"]


def window_facts(recorder):
    since = recorder.mark()
    recorder.send({"do": "facts"})
    recorder.wait_for("facts", 30, since=since)
    errors = recorder.values("error", since)
    check(not errors, f"window queries failed: {errors}")
    return json.loads(recorder.values("facts", since)[0])


MAIN_WINDOW = {"kind": "Window", "label": "main"}

# The bridge's answers, the same on both routes.
BRIDGE_CALLS = {
    "version": {"settled": True, "ok": True, "value": "1.0.0"},
    "windowClose": {"settled": True, "ok": False,
                    "value": "Command plugin:window|close not allowed by ACL"},
    "tray": {"settled": True, "ok": False, "value": "plugin tray not found"},
    "greet": {"settled": True, "ok": False, "value": "Command greet not found"},
}


def scenario_bridge(session, recorder, app):
    with Served(os.path.join(HERE, "page-remote"), recorder, OTHER_PORT):
        process = session.start("app", [app])
        window = wait_page(recorder, session, process)

        frame = report_json(recorder, "frame", 20)
        check(frame["internals"] == "undefined",
              f"an embedded frame sees the bridge: {frame}")

        for route in ("scheme", "channel"):
            calls = report_json(recorder, "calls-" + route, 60)
            for name, expected in BRIDGE_CALLS.items():
                check(calls[name] == expected,
                      f"{name} through the {route} route answered {calls[name]}, "
                      f"expected {expected}")
        # One forced scheme failure, after which no call used the scheme again.
        check(calls["schemeFetches"] == 1,
              f"{calls['schemeFetches']} scheme requests after the forced failure, expected 1")

        # Links and scripts that want a new window get none. Coordinates are relative to
        # the client window, whose top holds the menu bar; the page's controls sit mid-height.
        recorder.wait_for("ready", 20)
        session.run(["xdotool", "windowactivate", "--sync", window])
        for x, seen in ((200, "link"), (640, "open:")):
            session.run(["xdotool", "mousemove", "--window", window, str(x), "400"])
            session.run(["xdotool", "click", "1"])
            recorder.wait_for("clicked", 15, lambda v: v.startswith(seen))
        time.sleep(1.5)  # a new window or navigation would have begun by now
        check(not recorder.requested("/popup"), "the target=_blank link was followed")
        check(not recorder.requested("/opened"), "window.open loaded its page")
        visible = session.run(["xdotool", "search", "--onlyvisible", "--pid",
                               str(process.pid)]).stdout.split()
        check(visible == [window], f"the program shows the windows {visible}, not only {window}")
        check(len(recorder.values("loaded")) == 1, "the page navigated or reloaded")

        # The same window on an origin the application does not own: calls are refused.
        session.run(["xdotool", "mousemove", "--window", window, "1060", "400"])
        session.run(["xdotool", "click", "1"])
        remote = report_json(recorder, "remote", 45)
        check(remote["origin"] == OTHER_ORIGIN.rstrip("/"), f"remote page reported {remote}")
        check(remote.get("version") == {
            "settled": True, "ok": False,
            "value": "Command plugin:app|version not allowed by ACL"},
            f"the other origin's version call: {remote.get('version')}")
        check(remote.get("innerSize") == {
            "settled": True, "ok": False,
            "value": "Command plugin:window|inner_size not allowed by ACL"},
            f"the other origin's inner_size call: {remote.get('innerSize')}")

        session.run(["wmctrl", "-c", WINDOW_TITLE])
        code = wait_exit(process, 20)
        check(code == 0, f"exit code {code} after the window was closed, expected 0")


def check_facts(session, window, facts):
    x = x_geometry(session, window)
    # The content area (the web view) is the client window below the menu bar, which GTK
    # draws inside the client window; its height is the one fixed offset between the two.
    bar = facts["inner_position"]["y"] - x["y"]
    check(0 < bar < 80, f"content starts {bar} pixels below the client window's top")
    expected = {
        "inner_size": {"width": x["width"], "height": x["height"] - bar},
        "inner_position": {"x": x["x"], "y": x["y"] + bar},
        "outer_size": {"width": x["width"] + x["left"] + x["right"],
                       "height": x["height"] + x["top"] + x["bottom"]},
        "outer_position": {"x": x["x"] - x["left"], "y": x["y"] - x["top"]},
        "scale_factor": 1,
        "title": WINDOW_TITLE,
        "is_fullscreen": False, "is_minimized": False, "is_maximized": False,
        "is_decorated": True, "is_resizable": True, "is_maximizable": True,
        "is_minimizable": True, "is_closable": True, "is_visible": True, "is_enabled": True,
        "is_always_on_top": False,
    }
    for name, value in expected.items():
        check(facts[name] == value, f"{name} is {facts[name]}, the X server says {value}")
    check(facts["document"] == facts["inner_size"],
          f"the page's viewport {facts['document']} is not the content area "
          f"{facts['inner_size']}")
    name = session.run(["xdotool", "getwindowname", window]).stdout.strip()
    check(name == facts["title"], f"title {facts['title']!r}, X window name {name!r}")
    check(facts["theme"] in ("light", "dark"), f"theme {facts['theme']!r}")

    monitors = facts["available_monitors"]
    check(len(monitors) == 1, f"one screen under Xvfb, got {monitors}")
    monitor = monitors[0]
    check(monitor["size"] == {"width": 1920, "height": 1080} and
          monitor["position"] == {"x": 0, "y": 0} and monitor["scaleFactor"] == 1,
          f"the Xvfb screen is 1920x1080 at 0,0 scale 1, got {monitor}")
    area = monitor["workArea"]
    check(area["position"]["x"] >= 0 and area["position"]["y"] >= 0 and
          area["position"]["x"] + area["size"]["width"] <= 1920 and
          area["position"]["y"] + area["size"]["height"] <= 1080 and
          area["size"]["width"] > 0 and area["size"]["height"] > 0,
          f"work area {area} is not inside the screen")
    check(facts["current_monitor"] == monitor, f"current monitor {facts['current_monitor']}")
    check(facts["primary_monitor"] == monitor, f"primary monitor {facts['primary_monitor']}")


def scenario_events(session, recorder, app):
    process = session.start("app", [app])
    window = wait_page(recorder, session, process)
    for suffix in ("resize", "move", "focus", "blur", "close-requested"):
        listen(recorder, "zelvar://" + suffix, MAIN_WINDOW)

    # What the page reads agrees with what X reports.
    session.run(["xdotool", "windowactivate", "--sync", window])
    session.run(["xdotool", "mousemove", "123", "234"])
    facts = window_facts(recorder)
    check_facts(session, window, facts)
    check(facts["is_focused"] is True, "the active window reads as not focused")
    check(facts["cursor_position"] == {"x": 123, "y": 234},
          f"pointer at 123,234 read as {facts['cursor_position']}")
    bar = facts["inner_position"]["y"] - x_geometry(session, window)["y"]

    # Resize: the page hears the new content size (the client size less the menu bar).
    since = recorder.mark()
    session.run(["xdotool", "windowsize", "--sync", window, "1000", "700"])
    page_event(recorder, "zelvar://resize", 15, since,
               lambda p: p == {"width": 1000, "height": 700 - bar})
    check_facts(session, window, window_facts(recorder))

    # Move: the page hears where the content area went.
    since = recorder.mark()
    session.run(["xdotool", "windowmove", "--sync", window, "200", "150"])
    poll("the window to move", 10, lambda: x_geometry(session, window)["x"] != facts[
        "inner_position"]["x"] or x_geometry(session, window)["y"] + bar != facts[
        "inner_position"]["y"])
    time.sleep(0.5)
    x = x_geometry(session, window)
    page_event(recorder, "zelvar://move", 15, since,
               lambda p: p == {"x": x["x"], "y": x["y"] + bar})
    check_facts(session, window, window_facts(recorder))

    # Focus goes to another X client and comes back.
    since = recorder.mark()
    other = session.start("xmessage", ["xmessage", "-title", "Other", "another window"])
    other_window = poll("the other window", 15, lambda: session.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^Other$"]).stdout.split())[0]
    session.run(["xdotool", "windowactivate", "--sync", other_window])
    page_event(recorder, "zelvar://blur", 15, since, lambda p: p is None)
    check(window_facts(recorder)["is_focused"] is False, "reads as focused after the blur")
    since = recorder.mark()
    session.run(["xdotool", "windowactivate", "--sync", window])
    page_event(recorder, "zelvar://focus", 15, since, lambda p: p is None)
    session.stop(other)

    # With a close-requested listener for the window, neither the close button nor Close
    # Window closes it; the page hears both.
    for how in ("close button", "ctrl+w"):
        since = recorder.mark()
        if how == "ctrl+w":
            key(session, window, "ctrl+w")
        else:
            session.run(["wmctrl", "-c", WINDOW_TITLE])
        page_event(recorder, "zelvar://close-requested", 15, since, lambda p: p is None)
        time.sleep(1.5)
        check(process.poll() is None, f"the program ended after the {how}")
        check(find_window(session, 5) == [window], f"the window went away after the {how}")

    # Quit cannot be cancelled by the page, and raises no close request.
    since = recorder.mark()
    key(session, window, "ctrl+q")
    code = wait_exit(process, 20)
    check(code == 0, f"exit code {code} after Quit, expected 0")
    closes = [e for e in recorder.values("event", since)
              if json.loads(e)["event"] == "zelvar://close-requested"]
    check(not closes, f"Quit raised a close request: {closes}")


def scenario_close_unprevented(session, recorder, app):
    process = session.start("app", [app])
    window = wait_page(recorder, session, process)
    # Only a listener for this window itself keeps it open; these do not.
    for target in ({"kind": "Any"}, {"kind": "AnyLabel", "label": "main"},
                   {"kind": "Webview", "label": "main"}, {"kind": "Window", "label": "other"}):
        listen(recorder, "zelvar://close-requested", target)
    session.run(["wmctrl", "-c", WINDOW_TITLE])
    code = wait_exit(process, 20)
    check(code == 0, f"exit code {code} after the window was closed, expected 0")
    del window


def popup_windows(session):
    """Top-level windows that are mapped and placed by no window manager: menus, tooltips."""
    found = []
    tree = session.run(["xwininfo", "-root", "-children"]).stdout
    for line in tree.splitlines():
        line = line.strip()
        if not line.startswith("0x"):
            continue
        child = line.split()[0]
        info = session.run(["xwininfo", "-id", child]).stdout
        if "Map State: IsViewable" in info and "Override Redirect State: yes" in info:
            found.append(child)
    return found


def scenario_menus(session, recorder, app):
    process = session.start("app", [app])
    window = wait_page(recorder, session, process)

    since = recorder.mark()
    recorder.send({"do": "appMenu"})
    installed = report_json(recorder, "app-menu", 20, since)
    check(not recorder.values("error", since), f"menu set-up failed: {recorder.values('error')}")
    check(installed == {"replacedDefault": True, "checked": False},
          f"installing the menu gave {installed}")

    # Accelerators of the page's menu reach the page's channel.
    since = recorder.mark()
    key(session, window, "ctrl+shift+h")
    recorder.wait_for("menu", 15, lambda v: v == "hello", since)
    for expected in ("true", "false"):
        since = recorder.mark()
        key(session, window, "ctrl+shift+k")
        recorder.wait_for("menu", 15, lambda v: v == "check", since)
        checked = recorder.wait_for("checked", 15, since=since)
        check(checked == expected, f"the check item reads {checked} after its shortcut, "
                                   f"expected {expected}")
    check(recorder.values("menu").count("hello") == 1, "one Hello press counted twice")

    # A context menu appears over the window, goes away with Escape without choosing...
    before = set(popup_windows(session))
    since = recorder.mark()
    recorder.send({"do": "popup"})
    recorder.wait_for("popup", 20, lambda v: v == "null", since)
    shown = poll("the context menu", 10,
                 lambda: [w for w in popup_windows(session) if w not in before])
    session.run(["xdotool", "key", "Escape"])
    poll("the context menu to close", 10,
         lambda: not any(w in popup_windows(session) for w in shown))
    # ...and its item reaches the page when chosen.
    recorder.send({"do": "popup"})
    poll("the context menu again", 10,
         lambda: [w for w in popup_windows(session) if w not in before])
    time.sleep(0.3)
    session.run(["xdotool", "key", "Down", "Return"])
    recorder.wait_for("menu", 15, lambda v: v == "popup-item", since)
    check(recorder.values("menu", since).count("popup-item") == 1,
          "the item was chosen twice, or Escape chose it")

    # The page's own menu carries Quit.
    key(session, window, "ctrl+q")
    code = wait_exit(process, 20)
    check(code == 0, f"exit code {code} after Quit, expected 0")


def scenario_menus_close_window(session, recorder, app):
    process = session.start("app", [app])
    window = wait_page(recorder, session, process)
    # The default menu's Close Window, with no page listener: the window closes and the
    # program ends.
    key(session, window, "ctrl+w")
    code = wait_exit(process, 20)
    check(code == 0, f"exit code {code} after Close Window, expected 0")


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise Failure(f"no resident size for process {pid}")


# The soak's size; ZELVAR_SOAK_CALLS makes a quick local run shorter.
SOAK_CALLS = int(os.environ.get("ZELVAR_SOAK_CALLS", "100000"))
SOAK_IN_FLIGHT = 1000
# The program's resident size wanders by a few MiB either way (the toolkit's and the web
# engine's own caches), so flatness compares means of three readings: just after warm-up
# (20 to 40 % of the calls) and at the end (80 to 100 %). Growth beyond this bound is a leak
# of roughly 140 bytes or more per call in the full run; the exact leak check is the headless
# soak under LeakSanitizer.
SOAK_GROWTH_KIB = 8192


def scenario_soak(session, recorder, app):
    """Many calls, many in flight, from the real page: each answered once and rightly, and
    the program's memory flat once warmed up."""
    process = session.start("app", [app])
    wait_page(recorder, session, process)
    checkpoints = [SOAK_CALLS * k // 10 for k in range(1, 11)]
    since = recorder.mark()
    recorder.send({"calls": SOAK_CALLS, "inFlight": SOAK_IN_FLIGHT, "checkpoints": checkpoints})
    resident = []
    for point in checkpoints:
        recorder.wait_for("checkpoint", 120, lambda v, p=point: int(v) == p, since)
        resident.append(resident_kib(process.pid))
    result = report_json(recorder, "soak", 60, since)
    errors = recorder.values("error", since)
    check(not errors, f"the soak page failed: {errors}")
    check(result == {"calls": SOAK_CALLS, "settled": SOAK_CALLS, "wrong": [], "lateReplies": 0,
                     "registered": 0},
          f"soak result {result}")
    growth = sum(resident[-3:]) // 3 - sum(resident[1:4]) // 3
    print(f"e2e soak: resident KiB at each tenth of the calls: {resident}")
    check(growth <= SOAK_GROWTH_KIB,
          f"resident size grew by {growth} KiB after warm-up (allowed {SOAK_GROWTH_KIB}): "
          f"{resident}")
    session.run(["wmctrl", "-c", WINDOW_TITLE])
    code = wait_exit(process, 20)
    check(code == 0, f"exit code {code} after the window was closed, expected 0")


SCENARIO_PAGES = {
    "soak": "page-soak",
    "bridge": "page-bridge",
    "events": "page-driven",
    "close-unprevented": "page-driven",
    "menus": "page-driven",
    "menus-close-window": "page-driven",
}


SCENARIOS = {
    "app": scenario_app,
    "app-quit": scenario_app_quit,
    "bridge": scenario_bridge,
    "events": scenario_events,
    "close-unprevented": scenario_close_unprevented,
    "menus": scenario_menus,
    "menus-close-window": scenario_menus_close_window,
    "soak": scenario_soak,
    "platform": scenario_platform,
    "platform-close-button": scenario_platform_close_button,
    "platform-quit": scenario_platform_quit,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--scenario", required=True, choices=sorted(SCENARIOS))
    parser.add_argument("--page-dir", help="the page to serve (default: the scenario's own)")
    parser.add_argument("--verbose", action="store_true", help="print the page's reports")
    args = parser.parse_args()

    page_dir = args.page_dir or os.path.join(HERE, SCENARIO_PAGES.get(args.scenario, "page"))
    recorder = Recorder()
    try:
        server = make_server(page_dir, recorder)
    except OSError as error:
        print(f"e2e: cannot serve on 127.0.0.1:{PORT}: {error}", file=sys.stderr)
        return 1
    threading.Thread(target=server.serve_forever, daemon=True).start()

    session = Session()
    try:
        start_desktop(session)
        SCENARIOS[args.scenario](session, recorder, os.path.abspath(args.app))
        print(f"e2e {args.scenario}: ok")
        if args.verbose:
            print("\n".join(f"{k}: {v}" for k, v in recorder.reports))
            print("--- program output ---\n" + session.log("app"))
        return 0
    except (Failure, subprocess.TimeoutExpired) as failure:
        print(f"e2e {args.scenario}: FAILED: {failure}", file=sys.stderr)
        print("--- program output ---\n" + session.log("app"), file=sys.stderr)
        return 1
    finally:
        session.close()
        server.shutdown()
        server.server_close()


if __name__ == "__main__":
    sys.exit(main())

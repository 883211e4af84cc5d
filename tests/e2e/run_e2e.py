#!/usr/bin/env python3
"""End-to-end runner: a real window under Xvfb + openbox, a test page on 127.0.0.1:7006.

    run_e2e.py --app PATH --scenario NAME [--page-dir DIR]

Starts a private X server on a free display and a window manager, serves the test page and
records what the page reports (GET /report?kind=..&value=..), starts the program, drives it
with xdotool / wmctrl and checks what happened. Every wait is bounded; every process this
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

    def add(self, path, kind=None, value=None):
        with self.lock:
            self.paths.append(path)
            if kind is not None:
                self.reports.append((kind, value))
            self.lock.notify_all()

    def wait_for(self, kind, timeout, predicate=lambda v: True):
        deadline = time.monotonic() + timeout
        with self.lock:
            while True:
                for k, v in self.reports:
                    if k == kind and predicate(v):
                        return v
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    raise Failure(f"no '{kind}' report within {timeout}s; got {self.reports}")
                self.lock.wait(remaining)

    def values(self, kind):
        with self.lock:
            return [v for k, v in self.reports if k == kind]

    def requested(self, path):
        with self.lock:
            return any(p.split("?")[0] == path for p in self.paths)


def make_server(page_dir, recorder):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            url = urllib.parse.urlsplit(self.path)
            if url.path == "/report":
                query = urllib.parse.parse_qs(url.query)
                recorder.add(url.path, query.get("kind", [""])[0], query.get("value", [""])[0])
                self._send(204, b"", "text/plain")
                return
            recorder.add(url.path)
            if url.path == "/":
                with open(os.path.join(page_dir, "index.html"), "rb") as page:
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

    http.server.ThreadingHTTPServer.allow_reuse_address = True
    return http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Handler)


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


def start_desktop(session):
    number = free_display()
    display = f":{number}"
    session.start("xvfb", ["Xvfb", display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"])
    session.env["DISPLAY"] = display
    poll("the X server", 15, lambda: os.path.exists(f"/tmp/.X11-unix/X{number}"))
    session.start("openbox", ["openbox"])
    poll("the window manager", 15,
         lambda: session.run(["wmctrl", "-m"]).returncode == 0)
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
    session.run(["xdotool", "mousemove", "--window", window, "640", "400"])
    session.run(["xdotool", "click", "3"])  # the page asks for the menu on "contextmenu"
    recorder.wait_for("popup", 15)
    time.sleep(0.5)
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


SCENARIOS = {
    "app": scenario_app,
    "app-quit": scenario_app_quit,
    "platform": scenario_platform,
    "platform-close-button": scenario_platform_close_button,
    "platform-quit": scenario_platform_quit,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--scenario", required=True, choices=sorted(SCENARIOS))
    parser.add_argument("--page-dir", default=os.path.join(os.path.dirname(__file__), "page"))
    parser.add_argument("--verbose", action="store_true", help="print the page's reports")
    args = parser.parse_args()

    recorder = Recorder()
    try:
        server = make_server(args.page_dir, recorder)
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

#!/usr/bin/env python3
"""End-to-end test of the real window under Xvfb with openbox.

Starts a private X server and window manager, then WebKitWebDriver, which
starts the test launcher (through a small recorder that keeps its PID and exit
code). Checks the window's form with xdotool/xprop, drives the page through
execute/sync, closes the window with wmctrl and expects exit code 0.

  window_e2e.py --app build/tests/tindral_automation --shipped build/tindral --output tests/output/e2e

Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing; the reason is
printed).
"""

import argparse
import base64
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

TITLE = "Tindral \u2014 Spotlight HUD"
TOOLS = ["Xvfb", "openbox", "WebKitWebDriver", "xdotool", "xprop", "wmctrl"]

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def wait_for(predicate, what, timeout=30.0, step=0.1):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    raise RuntimeError("gave up waiting for " + what)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run(args, env):
    return subprocess.run(args, env=env, capture_output=True, text=True, timeout=30)


class Driver:
    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}"
        self.session = None

    def request(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.loads(r.read() or b"{}").get("value")
        except urllib.error.HTTPError as e:
            raise RuntimeError(f"{method} {path}: {e.code} {e.read()[:500]!r}")

    def start(self, binary, args):
        caps = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": binary, "args": args}}}}
        value = self.request("POST", "/session", caps)
        self.session = value["sessionId"]

    def execute(self, script, args=None):
        return self.request("POST", f"/session/{self.session}/execute/sync",
                            {"script": script, "args": args or []})

    def get(self, what):
        return self.request("GET", f"/session/{self.session}/{what}")

    def navigate(self, url):
        self.request("POST", f"/session/{self.session}/url", {"url": url})


# A call through the page's bridge; execute/sync awaits the promise.
INVOKE = """
return window.__TINDRAL_INTERNALS__.invoke(arguments[0], arguments[1])
  .then(v => ({ok: true, value: v}), e => ({ok: false, error: e}));
"""

# A message posted straight to the channel, without the bridge.
POST_RAW = """
const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tindral;
if (!h) return {posted: false};
return h.postMessage(arguments[0]).then(a => ({posted: true, answer: String(a)}),
                                         e => ({posted: true, error: String(e)}));
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--shipped", required=True, help="the shipped program, build/.../tindral")
    parser.add_argument("--output", required=True)
    args = parser.parse_args()

    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        print("SKIPPED: missing " + ", ".join(missing) + " (scripts/install-deps installs them)")
        return 77
    if not os.access(args.app, os.X_OK):
        print("FAIL: no test launcher at " + args.app)
        return 1
    os.makedirs(args.output, exist_ok=True)
    check_launch_failure(args.shipped)

    work = tempfile.mkdtemp(prefix="tindral-e2e-")
    procs = []
    app_pid = None
    env = dict(os.environ)
    env.pop("WAYLAND_DISPLAY", None)
    try:
        # The X server picks a free display and tells it through the pipe.
        r, w = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(xvfb)
        os.close(w)
        display = b""
        while not display.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            display += chunk
        os.close(r)
        env["DISPLAY"] = ":" + display.decode().strip()
        env["XDG_RUNTIME_DIR"] = work
        env["HOME"] = work
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)

        openbox_log = open(os.path.join(work, "openbox.log"), "w")
        openbox = subprocess.Popen(["openbox"], env=env, stdout=openbox_log, stderr=subprocess.STDOUT)
        procs.append(openbox)
        try:
            wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in
                     run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env).stdout, "openbox", timeout=60)
        except RuntimeError:
            with open(os.path.join(work, "openbox.log")) as f:
                print(f"openbox (exit {openbox.poll()}): " + f.read()[-2000:])
            raise

        # The recorder: the driver starts it, it starts the app and keeps
        # the app's PID and exit code where this harness can read them.
        recorder = os.path.join(work, "recorder.sh")
        with open(recorder, "w") as f:
            f.write("#!/bin/sh\n"
                    f"'{os.path.abspath(args.app)}' \"$@\" &\n"
                    f"echo $! > '{work}/app.pid'\n"
                    "wait $!\ncode=$?\n"
                    f"echo $code > '{work}/app.rc'\n"
                    "exit $code\n")
        os.chmod(recorder, 0o755)

        port = free_port()
        driver_proc = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(driver_proc)
        driver = Driver(port)
        wait_for(lambda: _ready(driver), "WebKitWebDriver")
        driver.start(recorder, ["--tindral-allow-automation"])
        app_pid = int(wait_for(lambda: _read(os.path.join(work, "app.pid")), "the app's PID"))

        # The window's form, as the window manager sees it.
        win = wait_for(lambda: run(["xdotool", "search", "--name", TITLE], env).stdout.split(), "the window")[0]
        geometry = run(["xdotool", "getwindowgeometry", win], env).stdout
        check("Geometry: 720x520" in geometry, "the window is 720x520: " + geometry.strip().replace("\n", " "))
        motif = run(["xprop", "-id", win, "_MOTIF_WM_HINTS"], env).stdout
        fields = [f.strip() for f in motif.split("=")[-1].split(",")]
        check(len(fields) >= 3 and int(fields[0], 16) & 2 and int(fields[2], 16) == 0,
              "no decorations: " + motif.strip())
        state = run(["xprop", "-id", win, "_NET_WM_STATE"], env).stdout
        check("_NET_WM_STATE_ABOVE" in state, "above other windows: " + state.strip())
        check("_NET_WM_STATE_SKIP_TASKBAR" not in state, "has a taskbar entry")
        name = run(["xprop", "-id", win, "_NET_WM_NAME"], env).stdout
        check(f'"{TITLE}"' in name, "the title: " + name.strip())

        # The page comes from the asset set under the application's origin.
        wait_for(lambda: driver.execute("return document.readyState") == "complete", "the page")
        url = driver.get("url")
        check(url == "tindral://localhost/index.html", "the page's URL: " + str(url))
        fetched = driver.execute("return fetch('/index.html').then(r => r.text())")
        check("<html" in fetched.lower(), "the document is served from the asset set")
        missing_asset = driver.execute("return fetch('/favicon.svg').then(r => r.status)")
        check(missing_asset == 404, f"a path that is not in the set is not found ({missing_asset})")

        # Own commands reach command_handler through the bridge.
        drives = driver.execute(INVOKE, ["list_connected_drives", {}])
        check(drives.get("ok") is True and isinstance(drives.get("value"), list) and drives["value"]
              and drives["value"][0].get("letter") == "/", "list_connected_drives answers: " + json.dumps(drives))
        unknown = driver.execute(INVOKE, ["no_such_command", {}])
        check(unknown == {"ok": False, "error": "Command no_such_command not found"},
              "an unknown command is not found: " + json.dumps(unknown))

        # A message without the run's key is refused.
        wrong = driver.execute(POST_RAW, [json.dumps({"key": "0" * 64, "command": "list_connected_drives",
                                                       "args": {}})])
        check(wrong.get("posted") and wrong.get("answer", "").startswith("eCall refused"),
              "a wrong key is refused: " + json.dumps(wrong))

        png = driver.get("screenshot")
        with open(os.path.join(args.output, "window.png"), "wb") as f:
            f.write(base64.b64decode(png))
        print("screenshot: " + os.path.join(args.output, "window.png"))

        # A foreign page gets no bridge, and its messages are refused.
        driver.navigate("data:text/html,<title>foreign</title><p>foreign</p>")
        wait_for(lambda: driver.execute("return document.title") == "foreign", "the foreign page")
        check(driver.execute("return typeof window.__TINDRAL_INTERNALS__") == "undefined",
              "a foreign page has no bridge")
        foreign = driver.execute(POST_RAW, [json.dumps({"key": "0" * 64, "command": "list_connected_drives",
                                                         "args": {}})])
        check(foreign.get("answer") == "eCall refused: the page is not the application's own",
              "a foreign page's call is refused: " + json.dumps(foreign))

        # The window manager's close request ends the process with code 0.
        run(["wmctrl", "-c", TITLE], env)
        code = wait_for(lambda: _read(os.path.join(work, "app.rc")), "the app to exit")
        check(code.strip() == "0", "closing the window exits with 0 (got " + code.strip() + ")")
        app_pid = None
    except Exception as e:  # noqa: BLE001 - any harness failure fails the test
        check(False, "harness: " + str(e))
    finally:
        # The app is the driver's child: if the driver died first it would
        # stay, so it is ended by its own PID.
        if app_pid is not None:
            try:
                os.kill(app_pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        for p in reversed(procs):
            p.terminate()
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(work, ignore_errors=True)

    print(f"{len(failures)} failure(s)")
    return 1 if failures else 0


def check_launch_failure(shipped):
    """Without a display the application cannot be built: one report, then abort."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    p = subprocess.run([shipped, "--ignored-argument"], env=env, capture_output=True, text=True, timeout=60)
    lines = [l for l in p.stderr.splitlines() if "Failed to launch Tindral" in l]
    check(p.returncode == -signal.SIGABRT, f"a launch failure aborts (status {p.returncode})")
    check(len(lines) == 1 and "Failed to launch Tindral: Error { text: " in lines[0],
          "a launch failure reports once: " + (lines[0] if lines else p.stderr.strip()[:300]))


def _ready(driver):
    try:
        return driver.request("GET", "/status", timeout=2) is not None
    except Exception:  # noqa: BLE001 - not up yet
        return False


def _read(path):
    try:
        with open(path) as f:
            text = f.read()
        return text if text.endswith("\n") else None
    except FileNotFoundError:
        return None


if __name__ == "__main__":
    sys.exit(main())

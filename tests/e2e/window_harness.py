"""What the window harnesses share: the end-to-end test (window_e2e.py) and the
window benchmark (bench/window_bench.py). A root of the app's own for
bubblewrap, ports, waiting, the processes' ends and a small WebDriver client.
"""

import json
import os
import socket
import subprocess
import time
import urllib.error
import urllib.request

TITLE = "Tindral \u2014 Spotlight HUD"

# WebDriver waits for a pending load before each script, at most this long;
# the harness then asks again, so a slow start is waited for and a load that
# never ends is reported as such.
PAGE_LOAD_TIMEOUT_MS = 10000
SCRIPT_TIMEOUT_MS = 30000
REQUEST_TIMEOUT_S = 45

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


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


def refusing_port():
    """A local port that refuses connections for as long as the socket is held:
    bound, so nothing else can take it, but never listening."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    return s


def own_root(folders, files):
    """bubblewrap's arguments for a root in which every entry of the machine's
    root is a link (to itself below the hidden "/.host"), and /tmp holds only
    `folders` and `files`, each at its own path. The folders are mount points,
    which the walk does not enter; the files' folders are plain folders of the
    root, so the walk finds the files."""
    args = ["bwrap", "--die-with-parent", "--tmpfs", "/"]
    for name in sorted(os.listdir("/")):
        host = "/" + name
        if name.startswith(".") or name == "tmp":
            continue
        if os.path.islink(host):
            args += ["--symlink", os.readlink(host), host]
            continue
        hidden = "/.host/" + name
        if name == "proc":
            args += ["--proc", hidden]
        elif name == "dev":
            args += ["--dev-bind", host, hidden]
        elif os.path.isdir(host):
            args += ["--bind", host, hidden]
        else:
            continue
        args += ["--symlink", ".host/" + name, host]
    args += ["--dir", "/tmp"]
    if os.path.isdir("/tmp/.X11-unix"):
        args += ["--bind", "/tmp/.X11-unix", "/tmp/.X11-unix"]
    for path in folders:
        args += ["--bind", path, path]
    for path in files:
        args += ["--ro-bind", path, path]
    return args


def app_folders(app):
    """The folder of the launcher when the app's own root would hide it: every
    top-level folder but /tmp stays reachable there through its link."""
    folder = os.path.dirname(os.path.realpath(app))
    return [folder] if folder == "/tmp" or folder.startswith("/tmp/") else []


def stop_all(procs):
    """Ends the processes this harness started, the last started first; one
    that does not end within 5 s of being asked is killed."""
    for p in reversed(procs):
        p.terminate()
        try:
            p.wait(timeout=5)
        except subprocess.TimeoutExpired:
            p.kill()


def run(args, env):
    return subprocess.run(args, env=env, capture_output=True, text=True, timeout=30)


class WebDriverError(RuntimeError):
    def __init__(self, method, path, code, body):
        super().__init__(f"{method} {path}: {code} {body[:500]!r}")
        try:
            self.error = json.loads(body)["value"]["error"]
        except (ValueError, KeyError, TypeError):
            self.error = None


class Driver:
    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}"
        self.session = None

    def request(self, method, path, body=None, timeout=REQUEST_TIMEOUT_S):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.loads(r.read() or b"{}").get("value")
        except urllib.error.HTTPError as e:
            raise WebDriverError(method, path, e.code, e.read())

    def start(self, binary, args):
        caps = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": binary, "args": args},
            "timeouts": {"pageLoad": PAGE_LOAD_TIMEOUT_MS, "script": SCRIPT_TIMEOUT_MS, "implicit": 0}}}}
        value = self.request("POST", "/session", caps, timeout=90)
        self.session = value["sessionId"]

    def execute(self, script, args=None):
        return self.request("POST", f"/session/{self.session}/execute/sync",
                            {"script": script, "args": args or []})

    def get(self, what):
        return self.request("GET", f"/session/{self.session}/{what}")

    def navigate(self, url):
        self.request("POST", f"/session/{self.session}/url", {"url": url})

    def find(self, css):
        value = self.request("POST", f"/session/{self.session}/element", {"using": "css selector", "value": css})
        return value[ELEMENT]

    def type_into(self, element, text):
        self.request("POST", f"/session/{self.session}/element/{element}/value", {"text": text})

    def click(self, element):
        self.request("POST", f"/session/{self.session}/element/{element}/click", {})

    def keys(self, *chords):
        """Presses each chord (a list of keys held together) on the focused element."""
        actions = []
        for chord in chords:
            actions += [{"type": "keyDown", "value": k} for k in chord]
            actions += [{"type": "keyUp", "value": k} for k in reversed(chord)]
        self.request("POST", f"/session/{self.session}/actions",
                     {"actions": [{"type": "key", "id": "keyboard", "actions": actions}]})


def driver_ready(driver):
    try:
        return driver.request("GET", "/status", timeout=2) is not None
    except Exception:  # noqa: BLE001 - not up yet
        return False


def read_line_file(path):
    try:
        with open(path) as f:
            text = f.read()
        return text if text.endswith("\n") else None
    except FileNotFoundError:
        return None

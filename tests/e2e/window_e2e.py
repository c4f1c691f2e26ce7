#!/usr/bin/env python3
"""End-to-end test of the real window under Xvfb with openbox.

Starts a private X server and window manager, then WebKitWebDriver, which
starts the test launcher (through a small recorder that keeps its PID and exit
code). Checks the window's form with xdotool/xprop, drives the page through
execute/sync and the keyboard, follows a search from the search box to the
open and reveal requests (which the launcher records instead of passing them
to the desktop), shows and closes the native message dialog, closes the
window with wmctrl and expects exit code 0.

Two things keep the page's script thread free for the driver:
- The app runs in a root of its own (bubblewrap): every folder of the
  machine's root is there, but only through a link or below a hidden folder,
  neither of which the walk enters; the real folders below "/" are this
  harness's own. At start the page lists every file of the first drive root,
  "/" (an empty query lists the whole index, with no cap); on the machine's
  root that is some 200,000 rows, which hold the page for minutes.
- The web view's requests go through a local port that refuses every
  connection, so the page's links to outside hosts fail at once: a name
  look-up that hangs would otherwise hold the page's load, and WebDriver waits
  for the load before it runs a script.

  window_e2e.py --app build/tests/tindral_automation --shipped build/tindral --output tests/output/e2e

Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing; the reason is
printed).
"""

import argparse
import base64
import json
import os
import secrets
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

from window_harness import (PAGE_LOAD_TIMEOUT_MS, TITLE, Driver, WebDriverError, app_folders, driver_ready,
                            free_port, own_root, read_line_file, refusing_port, run, stop_all, wait_for)

IDENTIFIER = "com.veltrane.tindral"
TOOLS = ["Xvfb", "openbox", "WebKitWebDriver", "xdotool", "xprop", "wmctrl", "bwrap"]
PAGE_READY_TIMEOUT_S = 90

KEY_ENTER = "\ue007"
KEY_CONTROL = "\ue009"
KEY_ARROW_DOWN = "\ue015"

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def wait_for_page(driver):
    """Waits until the document has loaded. While a load is pending each script
    call ends with WebDriver's timeout error after PAGE_LOAD_TIMEOUT_MS."""
    end = time.monotonic() + PAGE_READY_TIMEOUT_S
    last = None
    while time.monotonic() < end:
        try:
            last = driver.execute("return document.readyState")
            if last == "complete":
                return
        except WebDriverError as e:
            if e.error != "timeout":
                raise
            last = "still loading (WebDriver: timeout)"
        time.sleep(0.1)
    raise RuntimeError(f"the page did not finish loading in {PAGE_READY_TIMEOUT_S} s (last answer: {last})")


# A call through the page's bridge; execute/sync awaits the promise.
INVOKE = """
return window.__TINDRAL_INTERNALS__.invoke(arguments[0], arguments[1])
  .then(v => ({ok: true, value: v}), e => ({ok: false, error: e}));
"""

# Replies longer than this reach the bridge in pieces (the launcher's
# --tindral-reply-piece-bytes).
REPLY_PIECE_BYTES = 256

# A message posted straight to the channel, without the bridge. The page's
# own world has no channel: the launcher's --tindral-raw-channel script, in
# the channel's world of the top frame, posts it for the test.
POST_RAW = """
return new Promise(resolve => {
  let posted = false;
  document.addEventListener("tindral-e2e-raw-posted", () => { posted = true; }, {once: true});
  document.addEventListener("tindral-e2e-raw-answer", e => {
    const d = String(e.data);
    resolve(d.startsWith("answer:") ? {posted: true, answer: d.slice(7)} : {posted: true, error: d.slice(6)});
  }, {once: true});
  document.dispatchEvent(new MessageEvent("tindral-e2e-raw", {data: arguments[0]}));
  if (!posted) resolve({posted: false});
});
"""

# Whether the page's own world can see the message channel.
PAGE_WORLD_CHANNEL = """
return typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tindral);
"""

# A call through the bridge while a page script has replaced what the bridge
# would call; the spies keep every argument they see, as text.
TAMPERED_INVOKE = """
const [key, marker] = arguments;
return (async () => {
const seen = [];
const saved = {
  stringify: JSON.stringify, parse: JSON.parse, slice: String.prototype.slice,
  dispatch: EventTarget.prototype.dispatchEvent, add: EventTarget.prototype.addEventListener,
  then: Promise.prototype.then, apply: Reflect.apply, from: Array.from,
  MessageEvent: window.MessageEvent, MouseEvent: window.MouseEvent,
  call: Function.prototype.call, fapply: Function.prototype.apply,
};
const note = (name, args) => {
  for (const a of args) {
    try { seen.push(name + " " + saved.stringify(a)); } catch (e) { seen.push(name + " " + typeof a); }
  }
};
const spy = (name, f) => function (...args) { note(name, args); return saved.apply(f, this, args); };
JSON.stringify = spy("JSON.stringify", saved.stringify);
JSON.parse = spy("JSON.parse", saved.parse);
String.prototype.slice = spy("slice", saved.slice);
EventTarget.prototype.dispatchEvent = spy("dispatchEvent", saved.dispatch);
EventTarget.prototype.addEventListener = spy("addEventListener", saved.add);
Promise.prototype.then = spy("then", saved.then);
Reflect.apply = spy("Reflect.apply", saved.apply);
Array.from = spy("Array.from", saved.from);
Function.prototype.call = spy("call", saved.call);
Function.prototype.apply = spy("apply", saved.fapply);
window.MessageEvent = function (...args) { note("MessageEvent", args); return new saved.MessageEvent(...args); };
window.MouseEvent = function (...args) { note("MouseEvent", args); return new saved.MouseEvent(...args); };
for (const name of ["key", "command", "args", "bytes"]) {
  Object.defineProperty(Object.prototype, name, {configurable: true, set(v) { seen.push("set " + name); }});
}
let outcome;
try {
  outcome = await window.__TINDRAL_INTERNALS__.invoke("list_connected_drives", {marker}).then(
      v => ({ok: Array.isArray(v) && v.length > 0}), e => ({ok: false, error: String(e)}));
} finally {
  JSON.stringify = saved.stringify; JSON.parse = saved.parse; String.prototype.slice = saved.slice;
  EventTarget.prototype.dispatchEvent = saved.dispatch; EventTarget.prototype.addEventListener = saved.add;
  Promise.prototype.then = saved.then; Reflect.apply = saved.apply; Array.from = saved.from;
  Function.prototype.call = saved.call; Function.prototype.apply = saved.fapply;
  window.MessageEvent = saved.MessageEvent; window.MouseEvent = saved.MouseEvent;
  for (const name of ["key", "command", "args", "bytes"]) delete Object.prototype[name];
}
const leaks = seen.filter(t => t.includes(key) || t.includes(marker) || t.includes("list_connected_drives") ||
                               t.startsWith("set "));
return {ok: outcome.ok, error: outcome.error, leaks: leaks.slice(0, 5)};
})();
"""

# Two foreign frames in the page, a sandboxed srcdoc one and a data: one, each
# holding the run's key: each tries the channel and the top frame's bridge and
# reports what happened.
FOREIGN_FRAMES = """
const [key, path] = arguments;
return (async () => {
const attempts = (name) => `
  const key = ${JSON.stringify(key)};
  const results = {};
  const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tindral;
  results.channel = typeof h;
  const pending = [];
  function attempt(what, f) {
    try {
      pending.push(Promise.resolve(f()).then(v => { results[what] = "answered: " + String(v); },
                                             e => { results[what] = "refused: " + String(e); }));
    } catch (e) {
      results[what] = "refused: " + String(e);
    }
  }
  attempt("read_dir", () => h.postMessage(JSON.stringify(
      {key, command: "plugin:fs|read_dir", args: {path: ${JSON.stringify(path)}}})));
  attempt("drives", () => h.postMessage(JSON.stringify({key, command: "list_connected_drives", args: {}})));
  attempt("top bridge", () => parent.__TINDRAL_INTERNALS__.invoke("list_connected_drives", {}));
  Promise.all(pending).then(() => parent.postMessage({frame: ${JSON.stringify(name)}, results}, "*"));`;
const reports = {};
const done = new Promise(resolve => {
  window.addEventListener("message", function listen(e) {
    if (!e.data || typeof e.data.frame !== "string") return;
    reports[e.data.frame] = e.data.results;
    if (Object.keys(reports).length === 2) { window.removeEventListener("message", listen); resolve(); }
  });
  setTimeout(resolve, 15000);
});
const sandboxed = document.createElement("iframe");
sandboxed.sandbox = "allow-scripts";
sandboxed.srcdoc = "<script>" + attempts("srcdoc") + "<\/script>";
const data = document.createElement("iframe");
data.src = "data:text/html," + encodeURIComponent("<script>" + attempts("data") + "<\/script>");
document.body.append(sandboxed, data);
await done;
sandboxed.remove();
data.remove();
return reports;
})();
"""

# A page string with an unpaired surrogate reaches the command as U+FFFD.
LONE_SURROGATE_SEARCH = """
return window.__TINDRAL_INTERNALS__.invoke("search_files",
    {scope: arguments[0], query: "\\ud800" + arguments[1], extensionFilter: null})
  .then(v => ({ok: true, query: v.query, count: v.match_count}), e => ({ok: false, error: String(e)}));
"""

# The result rows as the page shows them: each row holds one copy button, its
# name and path are the row's two cut-off lines.
ROWS = """
return [...document.querySelectorAll('button[title="Copy Full Path"]')].map(b => {
  const row = b.closest('.cursor-pointer');
  const lines = row ? [...row.querySelectorAll('.truncate')].map(e => e.textContent) : [];
  return {name: lines[0], path: lines[1]};
});
"""

# alert() without waiting for it: the promise's outcome is kept on the window.
START_ALERT = """
window.__e2eAlert = 'pending';
alert(arguments[0]).then(v => { window.__e2eAlert = 'settled: ' + typeof v; },
                         e => { window.__e2eAlert = 'rejected: ' + String(e); });
return true;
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
    probe = subprocess.run(own_root([], []) + ["/bin/true"], capture_output=True, text=True, timeout=30)
    if probe.returncode != 0:
        print("SKIPPED: bubblewrap cannot make the app's own root here: " + probe.stderr.strip()[:300])
        return 77
    os.makedirs(args.output, exist_ok=True)
    check_launch_failure(args.shipped)

    work = tempfile.mkdtemp(prefix="tindral-e2e-", dir="/tmp")
    fixtures = []
    procs = []
    app_pid = None
    refusing = refusing_port()
    try:
        socket.create_connection(refusing.getsockname(), timeout=5).close()
        check(False, "the proxy port refuses connections")
    except ConnectionRefusedError:
        pass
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
        # Every per-user folder inside the temporary home, whatever the caller set.
        env["XDG_DATA_HOME"] = os.path.join(work, ".local", "share")
        env["XDG_CACHE_HOME"] = os.path.join(work, ".cache")
        env["XDG_CONFIG_HOME"] = os.path.join(work, ".config")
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

        # The files the search is to find, below "/tmp" of the app's root.
        fixture = make_fixture()
        fixtures.append(fixture["folder"])

        # The recorder: the driver starts it, it starts the app in its own
        # root and keeps the app's PID and exit code where this harness can
        # read them.
        recorder = os.path.join(work, "recorder.sh")
        app_pid_file = os.path.join(work, "app.pid")
        start_app = ["/bin/sh", "-c", 'echo $$ > "$0"; exec "$@"', app_pid_file, os.path.abspath(args.app)]
        with open(recorder, "w") as f:
            f.write("#!/bin/sh\n"
                    + " ".join(shlex.quote(a) for a in own_root([work] + app_folders(args.app), fixture["files"]) + start_app)
                    + ' "$@" &\n'
                    "wait $!\ncode=$?\n"
                    f"echo $code > {shlex.quote(os.path.join(work, 'app.rc'))}\n"
                    "exit $code\n")
        os.chmod(recorder, 0o755)

        desktop_log = os.path.join(work, "desktop.log")
        proxy = "http://127.0.0.1:%d" % refusing.getsockname()[1]
        port = free_port()
        driver_proc = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(driver_proc)
        driver = Driver(port)
        wait_for(lambda: driver_ready(driver), "WebKitWebDriver")
        key_file = os.path.join(work, "key")
        # Small pieces, so that every reply but the shortest reaches the
        # bridge the way a whole drive's does.
        driver.start(recorder, ["--tindral-allow-automation", "--tindral-network-proxy=" + proxy,
                                "--tindral-record-desktop=" + desktop_log, "--tindral-key-file=" + key_file,
                                "--tindral-raw-channel", f"--tindral-reply-piece-bytes={REPLY_PIECE_BYTES}"])
        app_pid = int(wait_for(lambda: read_line_file(app_pid_file), "the app's PID"))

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
        wait_for_page(driver)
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
        key = _read_all(key_file)
        check(key is not None and len(key) == 64, "the launcher wrote the run's key")
        if key:
            right = driver.execute(POST_RAW, [json.dumps({"key": key, "command": "no_such_command", "args": {}})])
            check(right.get("answer") == "eCommand no_such_command not found",
                  "the raw channel reaches the command layer with the right key: " + json.dumps(right))
        check(driver.execute(PAGE_WORLD_CHANNEL) == "undefined", "the page's own world has no message channel")
        check_bridge_integrity(driver, key or "-", fixture)
        check_inherited_environment(app_pid)
        held = check_reply_pieces(driver, key or "-", drives.get("value"))

        save_screenshot(driver, args.output, "window.png")

        check_web_view_data(driver, work)
        check_search_flow(driver, env, win, fixture, desktop_log, args.output)
        listing_rows = check_newest_search_wins(driver, env, win, work, fixture)
        check_listing_drawn_while_it_comes(driver, env, win, listing_rows)
        check_alert(driver, env, win, app_pid, args.output)
        check_foreign_frames(driver, key or "-", os.path.join(work, ".local", "share", IDENTIFIER))

        # A foreign page gets no bridge, and its messages are refused.
        driver.navigate("data:text/html,<title>foreign</title><p>foreign</p>")
        wait_for(lambda: driver.execute("return document.title") == "foreign", "the foreign page")
        check(driver.execute("return typeof window.__TINDRAL_INTERNALS__") == "undefined",
              "a foreign page has no bridge")
        check(driver.execute(PAGE_WORLD_CHANNEL) == "undefined", "a foreign page's world has no message channel")
        foreign = driver.execute(POST_RAW, [json.dumps({"key": "0" * 64, "command": "list_connected_drives",
                                                         "args": {}})])
        check(foreign.get("answer") == "eCall refused: the page is not the application's own",
              "a foreign page's call is refused: " + json.dumps(foreign))
        if held:
            left = driver.execute(POST_RAW, [f"piece:{held}:0"])
            check("error" in left, "a reply held for our page is let go when another page is shown: "
                  + json.dumps(left)[:200])

        # The window manager's close request ends the process with code 0.
        run(["wmctrl", "-c", TITLE], env)
        code = wait_for(lambda: read_line_file(os.path.join(work, "app.rc")), "the app to exit")
        check(code.strip() == "0", "closing the window exits with 0 (got " + code.strip() + ")")
        app_pid = None

        check_data_folders_after_exit(work, os.path.basename(args.app))
    except Exception as e:  # noqa: BLE001 - any harness failure fails the test
        check(False, "harness: " + str(e))
    finally:
        # The app is the driver's child: if the driver died first it would
        # stay, so it is ended by its own PID.
        if app_pid is not None:
            try:
                os.kill(app_pid, signal.SIGKILL)
                # The recorder then writes the exit code; let it, before the
                # folder goes.
                wait_for(lambda: os.path.exists(os.path.join(work, "app.rc")), "the recorder", timeout=5)
            except (ProcessLookupError, RuntimeError):
                pass
        stop_all(procs)
        refusing.close()
        for folder in fixtures:
            shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)

    print(f"{len(failures)} failure(s)")
    return 1 if failures else 0


def check_inherited_environment(app_pid):
    """The shell sets no environment variable: the processes WebKit starts for
    the window, after the shell is up, see only what the app was started
    with. A variable set at start-up would reach them, and every program the
    window opens, in the same way."""
    def environment(pid):
        with open(f"/proc/{pid}/environ", "rb") as f:
            return dict(entry.split(b"=", 1) for entry in f.read().split(b"\0") if b"=" in entry)

    def webkit_children():
        parents = {}
        for entry in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
        found = []
        for pid in parents:
            ancestor = parents.get(pid)
            while ancestor not in (None, 0, 1, app_pid):
                ancestor = parents.get(ancestor)
            try:
                with open(f"/proc/{pid}/comm") as f:
                    name = f.read().strip()
            except OSError:
                continue
            # The kernel keeps 15 characters of a process's name.
            if ancestor == app_pid and name.startswith("WebKit"):
                found.append((pid, name))
        return found

    started = environment(app_pid)
    children = webkit_children()
    check(any("WebKitWebProcess".startswith(name) for _, name in children),
          "the window's web process is found: " + json.dumps(children))
    for pid, name in children:
        try:
            seen = environment(pid)
        except OSError as e:
            check(False, f"{name}'s environment can be read: {e}")
            continue
        added = sorted(k.decode(errors="replace") for k, v in seen.items() if started.get(k) != v)
        check(not added, f"{name} sees no variable the app was not started with: " + ", ".join(added))


def check_bridge_integrity(driver, key, fixture):
    """A page script that replaces what the bridge calls sees neither the key
    nor the call, and the call still works; a page string's unpaired
    surrogate reaches the command as U+FFFD."""
    marker = "marker" + secrets.token_hex(6)
    tampered = driver.execute(TAMPERED_INVOKE, [key, marker])
    check(tampered.get("ok") is True and tampered.get("leaks") == [],
          "replaced built-ins see neither the key nor the call: " + json.dumps(tampered))
    lone = driver.execute(LONE_SURROGATE_SEARCH, [fixture["folder"], "x"])
    check(lone == {"ok": True, "query": "\ufffdx", "count": 0},
          "an unpaired surrogate in a page string arrives as U+FFFD: " + json.dumps(lone))


def check_reply_pieces(driver, key, drives):
    """A reply longer than a piece is answered with its pieces' count and
    token; each piece is taken once, by index, and together they are the
    reply the bridge gave the page: piece 0 with the list empty, the others
    runs of the list's elements. Returns the token of a reply left held."""
    message = json.dumps({"key": key, "command": "list_connected_drives", "args": {}})
    head = driver.execute(POST_RAW, [message]).get("answer", "")
    check(head.startswith("j") and head.count(":") >= 2, "a long list reply names its pieces: " + head[:80])
    if not head.startswith("j") or head.count(":") < 2:
        return None
    count, token, name = head[1:].split(":", 2)
    pieces = [driver.execute(POST_RAW, [f"piece:{token}:{i}"]).get("answer", "") for i in range(int(count))]
    try:
        runs = [json.loads(p) for p in pieces]
        together = [element for run in runs[1:] for element in run]
    except (ValueError, TypeError):
        runs, together = [], None
    check(int(count) > 2 and name == "null" and runs and runs[0] == [] and together == drives,
          f"its {count} pieces, put together, are the reply the page got")
    for request, what in [(f"piece:{token}:0", "a piece taken before"),
                          (f"piece:{token}:{count}", "an index past the last piece"),
                          (f"piece:{'0' * 32}:0", "an unknown token"),
                          (f"piece:{token}", "a request without an index")]:
        refused = driver.execute(POST_RAW, [request])
        check("no such piece of a reply" in refused.get("error", ""), f"{what} is refused: " + json.dumps(refused))
    left = driver.execute(POST_RAW, [message]).get("answer", "")
    return left[1:].split(":", 2)[1] if left.startswith("l") and left.count(":") >= 2 else None


def check_foreign_frames(driver, key, local_data):
    """Frames of a foreign origin inside the page, holding the key, reach
    neither the channel nor the top frame's bridge."""
    reports = driver.execute(FOREIGN_FRAMES, [key, local_data])
    for frame in ("srcdoc", "data"):
        report = reports.get(frame)
        check(isinstance(report, dict), f"the {frame} frame ran its attempts: " + json.dumps(reports))
        if not isinstance(report, dict):
            continue
        check(report.get("channel") == "undefined", f"the {frame} frame sees no message channel: " + json.dumps(report))
        for what in ("read_dir", "drives", "top bridge"):
            check(str(report.get(what, "")).startswith("refused: "),
                  f"the {frame} frame's {what} call is refused: " + json.dumps(report))


def check_web_view_data(driver, work):
    """The web view keeps its data in the local-data folder's "webkitgtk", which
    the file-system plugin refuses to the page, though it lets the page read
    the local-data folder around it."""
    local_data = os.path.join(work, ".local", "share", IDENTIFIER)
    listed = driver.execute(INVOKE, ["plugin:fs|read_dir", {"path": local_data}])
    entries = listed.get("value") if listed.get("ok") else None
    check(isinstance(entries, list) and {"name": "webkitgtk", "isDirectory": True, "isFile": False,
                                         "isSymlink": False} in entries,
          "the web view's data is in $APPLOCALDATA/webkitgtk: " + json.dumps(listed))
    inside = driver.execute(INVOKE, ["plugin:fs|read_dir", {"path": os.path.join(local_data, "webkitgtk")}])
    check(inside.get("ok") is False and "forbidden path" in str(inside.get("error")),
          "the page may not read the web view's data: " + json.dumps(inside))


def check_data_folders_after_exit(work, app_name):
    """The web view's data is in the application's folder, and nothing went to
    the folders named after the executable, where WebKit keeps it by default."""
    web_data = os.path.join(work, ".local", "share", IDENTIFIER, "webkitgtk")
    check(os.path.isdir(web_data) and bool(os.listdir(web_data)), "the web view wrote its data to " + web_data)
    strays = [os.path.join(base, app_name) for base in (os.path.join(work, ".local", "share"),
                                                       os.path.join(work, ".cache"))
              if os.path.exists(os.path.join(base, app_name))]
    check(not strays, "no folders named after the executable: " + (", ".join(strays) or "none"))


def make_fixture():
    """Three files in a folder below /tmp; a word that no other file has is in
    the names of two of them, so a search for it must list exactly those."""
    word = "tindrale2e" + secrets.token_hex(6)
    folder = tempfile.mkdtemp(prefix="tindral-e2e-fixture-", dir="/tmp")
    names = {"invoice": f"invoice_2024_{word}.pdf", "notes": f"notes_{word}.txt"}
    for file_name in list(names.values()) + ["Cargo.toml"]:
        with open(os.path.join(folder, file_name), "w") as f:
            f.write("tindral end-to-end fixture\n")
    paths = {key: os.path.join(folder, file_name) for key, file_name in names.items()}
    files = [os.path.join(folder, n) for n in sorted(os.listdir(folder))]
    return {"word": word, "folder": folder, "names": names, "paths": paths, "files": files}


def check_search_flow(driver, env, win, fixture, desktop_log, output):
    """From the search box to the rows, then Enter, Ctrl+Enter and ArrowDown+Enter."""
    drives = driver.execute(INVOKE, ["list_connected_drives", {}])
    root = drives["value"][0]["letter"]
    check(fixture["folder"].startswith(root), f"the fixture {fixture['folder']} is below the first drive {root}")
    names, paths = fixture["names"], fixture["paths"]

    # At start the empty query lists every file below the first drive: in the
    # app's own root, the three fixture files, in path order.
    everything = [{"name": os.path.basename(f), "path": f} for f in fixture["files"]]
    try:
        rows = wait_for(lambda: _rows_if(driver, everything), "the start listing", timeout=30, step=0.2)
    except RuntimeError:
        rows = driver.execute(ROWS)
    check(rows == everything, "at start the list holds every file of the drive: " + json.dumps(rows))

    expected = [{"name": names["invoice"], "path": paths["invoice"]},
                {"name": names["notes"], "path": paths["notes"]}]

    # Both files contain the word; only the invoice also "invoice", so it
    # scores higher and comes first (equal scores keep the index's own order).
    box = driver.find('input[type="text"]')
    driver.type_into(box, fixture["word"] + " invoice")
    try:
        rows = wait_for(lambda: _rows_if(driver, expected), "the fixture's rows", timeout=60, step=0.2)
    except RuntimeError:
        rows = driver.execute(ROWS)
    check(rows == expected, "the query lists exactly the two matching files, the better match first: " + json.dumps(rows))
    footer = driver.execute("return document.body.innerText")
    check("2 matches" in footer, "the footer counts 2 matches")
    save_screenshot(driver, output, "hud.png")

    # The search box keeps the focus; the keys act on the selected row.
    driver.keys([KEY_ENTER])
    driver.keys([KEY_CONTROL, KEY_ENTER])
    driver.keys([KEY_ARROW_DOWN], [KEY_ENTER])
    want = [f"open\t{paths['invoice']}", f"reveal\t{paths['invoice']}", f"open\t{paths['notes']}"]
    try:
        wait_for(lambda: _lines(desktop_log) == want, "the open and reveal requests", timeout=20)
    except RuntimeError:
        pass
    check(_lines(desktop_log) == want,
          "Enter opens, Ctrl+Enter reveals, ArrowDown moves the selection: " + json.dumps(_lines(desktop_log)))

    toggle = driver.find('button[title="Expand to Full Workspace"]')
    driver.click(toggle)
    wait_for(lambda: driver.execute(
        "return document.querySelector('button[title=\"Dock to Floating HUD\"]') !== null"), "the Workspace layout")
    time.sleep(0.5)  # the layout animates its change over 200 ms
    check(driver.execute(ROWS) == expected, "the Workspace layout shows the same rows")
    save_screenshot(driver, output, "workspace.png")
    geometry = run(["xdotool", "getwindowgeometry", win], env).stdout
    check("Geometry: 720x520" in geometry, "the layout toggle keeps the window's size")


# Files of the tree that makes the empty query's listing long; with the
# session's small reply pieces it takes the bridge about a second.
LISTING_TREE_FILES = 5000

# The empty query's listing through the bridge: its length and how long it
# took in the page, so that the driver does not carry the rows back.
TIMED_LISTING = """
const started = performance.now();
return window.__TINDRAL_INTERNALS__.invoke("search_files", {scope: "/", query: "", extensionFilter: null})
  .then(v => ({rows: v.results.length, ms: Math.round(performance.now() - started)}), e => ({error: String(e)}));
"""


def check_newest_search_wins(driver, env, win, work, fixture):
    """A query typed while a long listing of the empty query is on its way
    ends with the query's rows and footer, not with the listing's."""
    tree = os.path.join(work, "listing-tree")
    for i in range(LISTING_TREE_FILES):
        folder = os.path.join(tree, f"folder{i // 100:03}")
        os.makedirs(folder, exist_ok=True)
        open(os.path.join(folder, f"listed_{i:05}.dat"), "w").close()
    scanned = driver.execute(INVOKE, ["scan_directory", {"scope": tree}])
    check(scanned.get("ok") is True, "the listing tree is scanned into the index: " + json.dumps(scanned)[:200])

    # The empty query lists the whole index, the tree included; this is how
    # long the page's listing will be on its way.
    listing = driver.execute(TIMED_LISTING)
    check(listing.get("rows", 0) >= LISTING_TREE_FILES,
          f"the listing holds the tree: {json.dumps(listing)[:200]} (its time in the page, in ms)")

    # The keys go to the window through the X server, as a user's would:
    # WebDriver's key actions wait until the page has handled them, which the
    # listing's pieces hold up until the listing has landed. Escape empties
    # the box, so the page sends the empty query 30 ms later; one key then
    # sends a query while the listing is still on its way (only the
    # invoice's name holds a "v").
    driver.execute("document.querySelector('input[type=\"text\"]').focus()")
    run(["xdotool", "windowactivate", "--sync", win], env)
    run(["xdotool", "key", "--clearmodifiers", "Escape"], env)
    time.sleep(0.15)
    typed = time.monotonic()
    run(["xdotool", "type", "v"], env)
    expected = [{"name": fixture["names"]["invoice"], "path": fixture["paths"]["invoice"]}]
    try:
        rows = wait_for(lambda: _rows_if(driver, expected), "the query's row", timeout=30, step=0.1)
    except RuntimeError:
        rows = driver.execute(ROWS)
    check(rows == expected, f"the typed query's row is shown after {time.monotonic() - typed:.2f} s: "
          + json.dumps(rows)[:300])

    # Another listing through the bridge ends after the page's, which went
    # out first; what the page shows then is what it ends with.
    driver.execute(TIMED_LISTING)
    time.sleep(0.5)
    rows = driver.execute(ROWS)
    footer = driver.execute("return document.querySelector('footer').innerText")
    check(rows == expected and "1 matches" in footer,
          "after the listing has landed the list still shows the query's row and footer: "
          + json.dumps(rows)[:300] + " / " + footer.replace("\n", " "))
    return listing.get("rows", 0)


# The footer's count and the rows drawn.
COUNTED = """
const match = /(\\d+) matches/.exec(document.querySelector('footer').innerText);
return {count: match ? Number(match[1]) : -1,
        drawn: document.querySelectorAll('button[title="Copy Full Path"]').length};
"""


def check_listing_drawn_while_it_comes(driver, env, win, listing_rows):
    """The page draws a long listing's first rows while the rest of it is on
    its way, and ends with every row."""
    driver.execute("document.querySelector('input[type=\"text\"]').focus()")
    run(["xdotool", "windowactivate", "--sync", win], env)
    run(["xdotool", "key", "--clearmodifiers", "Escape"], env)
    started = time.monotonic()
    seen = []
    while time.monotonic() - started < 60:
        seen.append(driver.execute(COUNTED))
        if seen[-1]["count"] == listing_rows:
            break
        time.sleep(0.02)
    # Before the Escape the list held the query's one row.
    partial = [state for state in seen if 1 < state["count"] < listing_rows]
    counts = sorted({state["count"] for state in seen})
    check(partial and all(state["drawn"] > 0 for state in partial) and seen[-1]["count"] == listing_rows,
          f"the footer counted the listing's rows as they came, with rows drawn, up to all {listing_rows} in "
          f"{time.monotonic() - started:.2f} s: {counts[:8]}...{counts[-3:]}")


def check_alert(driver, env, win, app_pid, output):
    """alert() shows the native message dialog over the window; closing it
    settles the page's promise."""
    driver.execute(START_ALERT, ["Hello from the end-to-end test"])
    main_id = int(win)

    def dialogs():
        found = run(["xdotool", "search", "--onlyvisible", "--pid", str(app_pid)], env).stdout.split()
        return [int(w) for w in found if int(w) != main_id]

    try:
        found = wait_for(dialogs, "the message dialog", timeout=20)
    except RuntimeError:
        check(False, "alert() shows a second window of the app")
        return
    check(len(found) == 1, f"alert() shows one more window ({len(found)})")
    dialog = str(found[0])
    props = run(["xprop", "-id", dialog, "_NET_WM_WINDOW_TYPE", "WM_TRANSIENT_FOR", "_NET_WM_STATE"], env).stdout
    check("_NET_WM_WINDOW_TYPE_DIALOG" in props, "it is a dialog: " + props.strip().replace("\n", "; "))
    transient = props.split("WM_TRANSIENT_FOR(WINDOW): window id # ")
    check(len(transient) == 2 and int(transient[1].split()[0], 16) == main_id, "it belongs to the main window")
    check("_NET_WM_STATE_MODAL" in props, "it is modal")
    check(driver.execute("return window.__e2eAlert") == "pending", "alert() waits while the dialog is open")
    importer = "/usr/bin/import"
    if os.access(importer, os.X_OK):
        shot = os.path.join(output, "alert.png")
        if run([importer, "-window", "root", shot], env).returncode == 0:
            print("screenshot: " + shot)
    else:
        print("no alert.png: ImageMagick's import is not installed")

    run(["xdotool", "windowactivate", "--sync", dialog], env)
    run(["xdotool", "key", "--clearmodifiers", "Return"], env)
    try:
        wait_for(lambda: not dialogs(), "the dialog to close", timeout=20)
    except RuntimeError:
        check(False, "Return closes the dialog")
        run(["wmctrl", "-i", "-c", hex(int(dialog))], env)
        return
    try:
        wait_for(lambda: driver.execute("return window.__e2eAlert") != "pending", "the promise", timeout=20)
    except RuntimeError:
        pass
    outcome = driver.execute("return window.__e2eAlert")
    check(outcome == "settled: undefined", "closing the dialog settles alert()'s promise: " + str(outcome))


def save_screenshot(driver, output, name):
    png = driver.get("screenshot")
    path = os.path.join(output, name)
    with open(path, "wb") as f:
        f.write(base64.b64decode(png))
    print("screenshot: " + path)


def check_launch_failure(shipped):
    """Without a display the application cannot be built: one report, then abort."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    p = subprocess.run([shipped, "--ignored-argument"], env=env, capture_output=True, text=True, timeout=60)
    lines = [l for l in p.stderr.splitlines() if "Failed to launch Tindral" in l]
    check(p.returncode == -signal.SIGABRT, f"a launch failure aborts (status {p.returncode})")
    check(len(lines) == 1 and "Failed to launch Tindral: Error { text: " in lines[0],
          "a launch failure reports once: " + (lines[0] if lines else p.stderr.strip()[:300]))


def _rows_if(driver, expected):
    rows = driver.execute(ROWS)
    return rows if rows == expected else None


def _lines(path):
    try:
        with open(path) as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def _read_all(path):
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return None


if __name__ == "__main__":
    sys.exit(main())

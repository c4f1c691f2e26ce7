#!/usr/bin/env python3
"""The first search of a large drive in the real window, under Xvfb and openbox.

For each size, a tree from make_fixture is built inside a root of the app's own
(bubblewrap), where it is the only content of the first drive "/", so the
page's start-up search (the empty query) lists all of it. Then, driven through
WebKitWebDriver and the test launcher, it prints:
- painted: seconds from the window's appearance to the result list painted
  (its first rows: a long list is drawn while the rest comes in);
- whole list: seconds from the window's appearance to the footer counting
  every row of the reply;
- ArrowDown: milliseconds from the key's event to the moved selection painted
  (median and worst of several presses), with the list on screen;
- an idle frame: milliseconds from a script to the task after the next frame,
  with nothing changed, the floor under the two key figures;
- typed key: milliseconds from the key's event to the character painted in the
  search box, with the list on screen;
- the bridge's round trip for the same search made again from the page, and,
  for scale, what one JSON.parse of the whole reply text takes (the bridge
  parses the reply in pieces as they arrive);
- the web process's resident memory (now and at its peak) when the list is
  painted, a few seconds later with the list still on screen, and after the
  keys (whose searches replace the list).

  window_bench.py --app build/linux/tests/tindral_automation \\
                  --make-fixture build/linux/bench/make_fixture [--files 10000,50000,200000] [--cap 300]

A size whose list is not painted within --cap seconds is reported as such.
"""

import argparse
import os
import shlex
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import window_harness as harness  # noqa: E402

KEY_ARROW_DOWN = "\ue015"
ARROW_PRESSES = 7
TYPED_KEYS = "dat"
SETTLE_S = 3

# The list is painted once the footer counts the reply's rows and at least one
# row is in the document; the answer comes from a task after the next frame,
# so after that frame's paint.
PAINTED = """
const footer = document.querySelector('#root > div > footer');
const match = footer && /(\\d+) matches/.exec(footer.textContent);
const rows = match ? Number(match[1]) : 0;
if (rows === 0 || document.querySelector('button[title="Copy Full Path"]') === null) return null;
return new Promise((resolve) => requestAnimationFrame(() => setTimeout(() =>
  resolve({rows, at: performance.timeOrigin + performance.now()}))));
"""

# The footer's count now, to follow a list that is drawn while it comes in.
COUNT = """
const footer = document.querySelector('#root > div > footer');
const match = footer && /(\\d+) matches/.exec(footer.textContent);
return {rows: match ? Number(match[1]) : 0, at: performance.timeOrigin + performance.now()};
"""
# The count has stopped growing once it stays the same this long; the page is
# handed more rows several times a second while they come.
WHOLE_STILL_S = 2

# Arms a one-shot measurement of the next keydown of `key` (any key when
# null): from the event's time stamp to the task after the next frame.
ARM_KEY = """
const key = arguments[0];
window.__benchKey = null;
const selectedPath = () => {
  const row = document.querySelector('.cursor-pointer.shadow-md');
  return row ? row.querySelectorAll('.truncate')[1].textContent : null;
};
const before = selectedPath();
const next = document.querySelector('.cursor-pointer.shadow-md')?.nextElementSibling;
const expected = next ? next.querySelectorAll('.truncate')[1]?.textContent : null;
window.addEventListener('keydown', function listener(event) {
  if (key !== null && event.key !== key) return;
  window.removeEventListener('keydown', listener, true);
  const start = event.timeStamp;
  // A task queued now runs once the page's own handlers and the render they
  // cause are done, which tells the script's share from the frame's.
  let handled = null;
  setTimeout(() => { handled = performance.now() - start; });
  requestAnimationFrame(() => setTimeout(() => {
    window.__benchKey = {ms: performance.now() - start, handled, before, expected, after: selectedPath(),
                         box: document.querySelector('input[type="text"]').value};
  }));
}, true);
return true;
"""

# A frame with nothing changed: the floor under the two key figures.
IDLE_FRAME = """
const start = performance.now();
return new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start))));
"""

ROUND_TRIP = """
// For scale: one JSON.parse of the whole reply text, written again here. The
// bridge itself parses the reply in pieces as they arrive.
const start = performance.now();
return window.__TINDRAL_INTERNALS__.invoke('search_files', {scope: '/', query: '', extensionFilter: null})
  .then((reply) => {
    const ms = performance.now() - start;
    const text = JSON.stringify(reply);
    const parseStart = performance.now();
    JSON.parse(text);
    return {ms, parseMs: performance.now() - parseStart, length: text.length, rows: reply.results.length};
  }, (error) => ({error: String(error)}));
"""


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except (OSError, IndexError):
            continue
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def web_process_memory(app_pid):
    """(VmRSS, VmHWM) in MB of the app's WebKitWebProcess, or None."""
    for pid in descendants(app_pid):
        try:
            with open(f"/proc/{pid}/comm") as f:
                # The kernel keeps 15 characters of a process's name.
                if not "WebKitWebProcess".startswith(f.read().strip()):
                    continue
            with open(f"/proc/{pid}/status") as f:
                status = dict(line.split(":", 1) for line in f if ":" in line)
            return tuple(int(status[k].split()[0]) / 1024 for k in ("VmRSS", "VmHWM"))
        except (OSError, KeyError):
            continue
    return None


def poll(driver, script, args, deadline):
    """Runs `script` until it answers something other than null or the deadline
    passes. A page that is busy answers late, or with WebDriver's timeout."""
    while time.time() < deadline:
        try:
            value = driver.request("POST", f"/session/{driver.session}/execute/sync",
                                   {"script": script, "args": args}, timeout=max(1.0, deadline - time.time()))
            if value is not None:
                return value
        except (harness.WebDriverError, OSError):
            pass
        time.sleep(0.05)
    return None


def measure_key(driver, key, chord, deadline):
    driver.execute(ARM_KEY, [key])
    driver.keys(chord)
    return poll(driver, "return window.__benchKey", [], deadline)


def wait_for_whole(driver, deadline):
    """The footer's count and when it was first seen, once it has stopped growing."""
    first, since = None, None
    while time.time() < deadline:
        count = driver.execute(COUNT)
        if first is None or count["rows"] != first["rows"]:
            first, since = count, time.time()
        elif time.time() - since >= WHOLE_STILL_S:
            return first
        time.sleep(0.05)
    return None


def run_size(args, files, display):
    work = tempfile.mkdtemp(prefix="tindral-winbench-", dir="/tmp")
    procs, app_pid = [], None
    refusing = harness.refusing_port()
    env = dict(os.environ)
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    env.update(DISPLAY=display, XDG_RUNTIME_DIR=work, HOME=work, XDG_DATA_HOME=os.path.join(work, ".local", "share"),
               XDG_CACHE_HOME=os.path.join(work, ".cache"), XDG_CONFIG_HOME=os.path.join(work, ".config"))
    result = {"files": files}
    try:
        procs.append(subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        harness.wait_for(lambda: harness.run(["xdpyinfo"], env).returncode == 0 if shutil.which("xdpyinfo") else
                         os.path.exists("/tmp/.X11-unix/X" + display[1:]), "Xvfb", timeout=30)
        procs.append(subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        harness.wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in
                         harness.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env).stdout, "openbox", timeout=60)

        # The tree is made inside the app's root, on its in-memory "/": a
        # folder bound in from outside would be a mount point, which the walk
        # does not enter.
        tree = "/tindral-bench-tree"
        app_pid_file = os.path.join(work, "app.pid")
        folders = [work] + harness.app_folders(args.app) + harness.app_folders(args.make_fixture)
        inner = (f"{shlex.quote(os.path.abspath(args.make_fixture))} {tree} {files} > {shlex.quote(work)}/fixture.txt"
                 f' && echo $$ > {shlex.quote(app_pid_file)} && exec {shlex.quote(os.path.abspath(args.app))} "$@"')
        recorder = os.path.join(work, "recorder.sh")
        with open(recorder, "w") as f:
            f.write("#!/bin/sh\nexec " + " ".join(shlex.quote(a) for a in harness.own_root(folders, []))
                    + " /bin/sh -c " + shlex.quote(inner) + ' sh "$@"\n')
        os.chmod(recorder, 0o755)

        port = harness.free_port()
        procs.append(subprocess.Popen(["WebKitWebDriver", f"--port={port}"], env=env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        driver = harness.Driver(port)
        harness.wait_for(lambda: harness.driver_ready(driver), "WebKitWebDriver")
        proxy = "http://127.0.0.1:%d" % refusing.getsockname()[1]
        caps = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": recorder, "args": [
                "--tindral-allow-automation", "--tindral-network-proxy=" + proxy,
                "--tindral-record-desktop=" + os.path.join(work, "desktop.log")]},
            "timeouts": {"pageLoad": 10000, "script": int(args.cap * 1000), "implicit": 0}}}}

        # The session starts the recorder, which makes the tree first; the
        # window's appearance is watched for meanwhile.
        appeared = {}

        def watch():
            end = time.time() + 600
            while time.time() < end and "at" not in appeared:
                if harness.run(["xdotool", "search", "--name", harness.TITLE], env).stdout.split():
                    appeared["at"] = time.time()
                    return
                time.sleep(0.02)

        watcher = threading.Thread(target=watch, daemon=True)
        watcher.start()
        driver.session = driver.request("POST", "/session", caps, timeout=600)["sessionId"]
        app_pid = int(harness.wait_for(lambda: harness.read_line_file(app_pid_file), "the app's PID"))
        watcher.join(timeout=600)
        with open(os.path.join(work, "fixture.txt")) as f:
            result["fixture"] = f.read().strip()
        if "at" not in appeared:
            raise RuntimeError("the window did not appear")
        deadline = appeared["at"] + args.cap
        painted = poll(driver, PAINTED, [], deadline)
        result["memory_at_paint"] = web_process_memory(app_pid)
        if painted is None:
            result["painted"] = f"not within {args.cap:.0f} s"
            result["memory"] = web_process_memory(app_pid)
            return result
        result["painted"] = f"{painted['at'] / 1000 - appeared['at']:.2f} s"
        whole = wait_for_whole(driver, deadline)
        if whole is None:
            result["whole"] = f"not within {args.cap:.0f} s"
            return result
        result["rows"] = whole["rows"]
        result["whole"] = f"{whole['at'] / 1000 - appeared['at']:.2f} s"
        # The reply's text and its pieces are garbage once the list is
        # whole; the web process lets them go within a few seconds.
        time.sleep(SETTLE_S)
        result["memory_settled"] = web_process_memory(app_pid)

        idle = [poll(driver, IDLE_FRAME, [], time.time() + args.cap) or 0 for _ in range(5)]
        result["idle"] = f"median {statistics.median(idle):.1f} ms"
        arrows, arrow_scripts, moved = [], [], True
        for _ in range(ARROW_PRESSES):
            value = measure_key(driver, "ArrowDown", [KEY_ARROW_DOWN], time.time() + args.cap)
            if value is None:
                break
            arrows.append(value["ms"])
            arrow_scripts.append(value["handled"] or 0)
            moved = moved and value["after"] == value["expected"] and value["after"] != value["before"]
        if arrows:
            result["arrow"] = (f"median {statistics.median(arrows):.1f} ms, worst {max(arrows):.1f} ms; "
                               f"handlers and render done after {statistics.median(arrow_scripts):.1f} ms") + (
                "" if moved else " (the selection did not move to the next row)")
        typed, typed_scripts = [], []
        for char in TYPED_KEYS:
            value = measure_key(driver, char, [char], time.time() + args.cap)
            if value is None:
                break
            typed.append(value["ms"])
            typed_scripts.append(value["handled"] or 0)
            # The search that the key starts, and its rows, before the next key.
            time.sleep(0.5)
            poll(driver, "return true", [], time.time() + args.cap)
        if typed:
            result["typed"] = (f"median {statistics.median(typed):.1f} ms, worst {max(typed):.1f} ms; "
                               f"handlers and render done after {statistics.median(typed_scripts):.1f} ms")
        result["memory"] = web_process_memory(app_pid)
        trip = poll(driver, ROUND_TRIP, [], time.time() + args.cap)
        if trip and "error" not in trip:
            result["round_trip"] = (f"{trip['ms']:.0f} ms for {trip['rows']} rows; one JSON.parse of the whole "
                                    f"{trip['length'] / 1e6:.1f} M characters would take {trip['parseMs']:.0f} ms")
        return result
    finally:
        if app_pid is not None:
            try:
                os.kill(app_pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        harness.stop_all(procs)
        refusing.close()
        shutil.rmtree(work, ignore_errors=True)


def mb(pair):
    return "unknown" if pair is None else f"{pair[0]:.0f} MB (peak {pair[1]:.0f} MB)"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True, help="the test launcher, build/linux/tests/tindral_automation")
    parser.add_argument("--make-fixture", required=True, help="build/linux/bench/make_fixture")
    parser.add_argument("--files", default="10000,50000,200000")
    parser.add_argument("--cap", type=float, default=300, help="seconds to wait for the list to be painted")
    parser.add_argument("--display", default=":63", help="the X display the benchmark's own server takes")
    args = parser.parse_args()
    missing = [t for t in ["Xvfb", "openbox", "WebKitWebDriver", "xdotool", "xprop", "bwrap"] if shutil.which(t) is None]
    if missing:
        print("missing " + ", ".join(missing) + " (scripts/install-deps installs them)")
        return 2
    for files in [int(n) for n in args.files.split(",")]:
        r = run_size(args, files, args.display)
        print(f"{files} files ({r.get('fixture', '')}): {r.get('rows', '?')} rows")
        print(f"  painted after the window appeared: {r['painted']}; the whole list: {r.get('whole', 'not measured')}")
        print(f"  a frame with nothing changed: {r.get('idle', 'not measured')}")
        print(f"  ArrowDown shown: {r.get('arrow', 'not measured')}")
        print(f"  typed key shown: {r.get('typed', 'not measured')}")
        print(f"  bridge round trip: {r.get('round_trip', 'not measured')}")
        print(f"  web process: when painted {mb(r.get('memory_at_paint'))}; with the whole list, {SETTLE_S} s later "
              f"{mb(r.get('memory_settled'))}; after the keys {mb(r.get('memory'))}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

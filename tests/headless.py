"""Headless Chromium for the browser tests: the program found, and a page
run in a profile of its own, quiet and offline, or driven over the
DevTools pipe."""
import fcntl
import json
import os
import select
import shutil
import subprocess


def find_chromium():
    return shutil.which("chromium") or shutil.which("chromium-browser")


def run_chromium(chromium, profile, width, height, extra):
    """Runs Chromium with `extra` (a --screenshot or --dump-dom, and the
    page) in a window of that size; returns what it printed."""
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--hide-scrollbars", "--user-data-dir=" + profile,
             "--window-size=%d,%d" % (width, height)] + extra
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    return subprocess.run([chromium] + flags, check=True, capture_output=True, timeout=120).stdout


class Devtools:
    """Headless Chromium driven over its DevTools pipe (file descriptors 3
    and 4, one JSON message ending in NUL each way): one page, whose
    viewport, media features and scripts the test sets."""

    def __init__(self, chromium, profile):
        theirs_in, self.to_browser = os.pipe()
        self.from_browser, theirs_out = os.pipe()
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--hide-scrollbars", "--user-data-dir=" + profile,
                 "--remote-debugging-pipe", "about:blank"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")

        def pipes():
            # Moved out of the way first: either may be 3 or 4 already.
            high = [fcntl.fcntl(fd, fcntl.F_DUPFD, 10) for fd in (theirs_in, theirs_out)]
            os.dup2(high[0], 3)
            os.dup2(high[1], 4)
        self.process = subprocess.Popen([chromium] + flags, pass_fds=(3, 4), preexec_fn=pipes,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(theirs_in)
        os.close(theirs_out)
        self.next_id = 0
        self.buffer = b""
        self.events = []
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", targetId=page["targetId"],
                                 flatten=True)["sessionId"]
        self.call("Page.enable", session=True)

    def message(self):
        while b"\0" not in self.buffer:
            # A browser that hangs fails the test rather than holding it.
            if not select.select([self.from_browser], [], [], 120)[0]:
                raise RuntimeError("Chromium said nothing for 120 s")
            chunk = os.read(self.from_browser, 1 << 16)
            if not chunk:
                raise RuntimeError("Chromium closed its DevTools pipe")
            self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(text)

    def call(self, method, session=False, **params):
        self.next_id += 1
        request = {"id": self.next_id, "method": method, "params": params}
        if session:
            request["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(request).encode() + b"\0")
        while True:
            m = self.message()
            if m.get("id") == self.next_id:
                if "error" in m:
                    raise RuntimeError("%s: %s" % (method, m["error"]))
                return m["result"]
            self.events.append(m)

    def open(self, url, width, height, media=()):
        """Loads the page in a viewport of that size with those media
        features set (name, value)."""
        self.call("Emulation.setDeviceMetricsOverride", session=True, width=width, height=height,
                  deviceScaleFactor=1, mobile=False)
        self.call("Emulation.setEmulatedMedia", session=True,
                  features=[{"name": n, "value": v} for n, v in media])
        self.events = []
        self.call("Page.navigate", session=True, url=url)
        while not any(e.get("method") == "Page.loadEventFired" for e in self.events):
            self.events.append(self.message())

    def run(self, script):
        """The value of a script run in the page (a promise's once kept)."""
        result = self.call("Runtime.evaluate", session=True, expression=script,
                           returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def close(self):
        self.process.kill()
        self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)

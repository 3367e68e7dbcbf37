"""Headless Chromium for the browser tests: the program found, and a page
run in a profile of its own, quiet and offline."""
import os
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

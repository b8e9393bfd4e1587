"""A private desktop session with an accessibility bus, for the accessibility-bus tests.

Each test runs on a desktop of its own (common/testing/desktop-session.sh: Xvfb on a display it
picks by -displayfd, and openbox) and gets its own session bus and its own AT-SPI bus launcher
with the registry, and says "a screen reader runs" on that bus as a screen reader does
(org.a11y.Status.ScreenReaderEnabled), so the programs switch their accessibility on by the same
path as on a student's desktop. Nothing of the machine's own session is used or changed.

Anything that does not come up (the desktop, either bus, the registry, the locale) ends the test
with a failure that says so: a test that did not run on the bus must never pass.
"""

import contextlib
import locale
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

LOCALE = "ru_RU.UTF-8"


class SetupFailure(Exception):
    pass


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def wait_until(condition, timeout, step=0.1):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            return value
        time.sleep(step)


class Session:
    def __init__(self):
        self.processes = []
        self.env = None
        self.pyatspi = None

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _spawn(self, argv, **kwargs):
        process = subprocess.Popen(argv, start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def _start(self):
        try:
            locale.setlocale(locale.LC_ALL, LOCALE)
        except locale.Error:
            raise SetupFailure(f"the locale {LOCALE} is not installed (tools/ensure-locales.sh)")
        if locale.localeconv()["decimal_point"] != ",":
            raise SetupFailure(f"{LOCALE} did not take effect: the decimal point is not a comma")

        # The desktop (Xvfb and openbox) is common/testing/desktop-session.sh's, which runs this.
        display = os.environ.get("DISPLAY", "")
        if not os.environ.get("COURSE_DESKTOP_SESSION") or not display:
            raise SetupFailure("no desktop: run this under common/testing/desktop-session.sh")

        bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                           "--print-address=1"], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True)
        address = bus.stdout.readline().strip()
        if not address:
            raise SetupFailure("the private session bus did not start")

        # A home of its own: the bus launcher's settings service writes there, not into the
        # machine's user.
        self.home = tempfile.mkdtemp(prefix="atspi-home-")
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "DISPLAY": display,
            "DBUS_SESSION_BUS_ADDRESS": address,
            "LC_ALL": LOCALE,
            "LANG": LOCALE,
            "XDG_RUNTIME_DIR": tempfile.mkdtemp(prefix="atspi-run-"),
            "QT_QPA_PLATFORM": "xcb",
            "QTWEBENGINE_CHROMIUM_FLAGS": "--disable-gpu",
            "NO_AT_BRIDGE": "0",
        }
        # The sanitizer build's settings (see cmake/ProjectSettings.cmake) go on to the programs.
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        os.chmod(self.env["XDG_RUNTIME_DIR"], 0o700)
        self._spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=self.env,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def launcher_owns_the_bus_name():
            result = subprocess.run(
                ["dbus-send", "--session", "--print-reply=literal",
                 "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                 "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"], env=self.env,
                capture_output=True, text=True)
            return result.returncode == 0 and "true" in result.stdout

        def bus_address():
            result = subprocess.run(
                ["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                 "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=self.env,
                capture_output=True, text=True)
            return result.stdout.strip() if result.returncode == 0 else ""
        if not wait_until(launcher_owns_the_bus_name, 15) or not bus_address():
            raise SetupFailure("the accessibility bus (at-spi-bus-launcher) did not come up")

        # What a screen reader says when it starts: the programs then turn their bridge on.
        result = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
             "string:ScreenReaderEnabled", "variant:boolean:true"],
            env=self.env, capture_output=True, text=True)
        if result.returncode != 0:
            raise SetupFailure("the bus refused ScreenReaderEnabled: " + result.stderr.strip())

        # pyatspi connects when it is imported: only now, to the private buses.
        for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[name] = self.env[name]
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        try:
            import pyatspi
        except ImportError:
            raise SetupFailure("pyatspi is missing (Debian package python3-pyatspi, "
                               "tools/debian-packages-tests.txt) or this is not Debian's python3")
        self.pyatspi = pyatspi

        def registry_answers():
            try:
                desktop = pyatspi.Registry.getDesktop(0)
                return desktop is not None and desktop.childCount >= 0 and \
                    desktop.getRoleName() == "desktop frame"
            except Exception:
                return False
        if not wait_until(registry_answers, 15, 0.3):
            raise SetupFailure("the accessibility registry (at-spi2-registryd) did not answer")

    def start(self, argv, cwd=None, extra_env=None):
        env = dict(self.env)
        env.update(extra_env or {})
        log = open(os.path.join(self.home, os.path.basename(argv[0]) + ".log"), "w")
        return self._spawn(argv, cwd=cwd, env=env, stdout=log, stderr=subprocess.STDOUT)

    def application(self, name, timeout=60):
        def find():
            desktop = self.pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                try:
                    app = desktop.getChildAtIndex(i)
                    if app is not None and app.name == name:
                        return app
                except Exception:
                    continue
            return None
        app = wait_until(find, timeout, 0.3)
        if app is None:
            fail(f"the program {name} never appeared on the accessibility bus")
        return app

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--delay", "80", *keys], env=self.env, check=True)

    def close(self):
        for process in reversed(self.processes):
            with contextlib.suppress(ProcessLookupError):
                os.killpg(process.pid, signal.SIGTERM)
        for process in reversed(self.processes):
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                with contextlib.suppress(ProcessLookupError):
                    os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        self.processes = []
        if self.env:
            shutil.rmtree(self.env["XDG_RUNTIME_DIR"], ignore_errors=True)
            shutil.rmtree(self.home, ignore_errors=True)


def walk(accessible, depth=0, limit=60):
    """Every object below accessible (itself included), depth first."""
    if accessible is None or depth > limit:
        return
    yield accessible
    try:
        count = accessible.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = accessible.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1, limit)


def texts_of(accessible):
    """All that a program can read of one object: name, description and text."""
    found = []
    with contextlib.suppress(Exception):
        found.append(accessible.name or "")
    with contextlib.suppress(Exception):
        found.append(accessible.description or "")
    with contextlib.suppress(Exception):
        text = accessible.queryText()
        found.append(text.getText(0, -1) or "")
    return [t for t in found if t]


def all_texts(root):
    return [t for node in walk(root) for t in texts_of(node)]


def find(root, predicate):
    for node in walk(root):
        with contextlib.suppress(Exception):
            if predicate(node):
                return node
    return None

#!/usr/bin/env python3
"""The program's windows as a screen reader sees them.

Starts the real window program on an X server (Xvfb) with Qt's AT-SPI bridge
on, in a scratch home with a ready settings file and servicesim on loopback,
and opens every window the way a person does (the buttons' AT-SPI actions):
the main window, the settings dialog with its three pages, the list editor,
the schedule window, the report of the run it starts, and the chart of a
fund. In each window it checks what AT-SPI reports:

- a top-level window is a frame or a dialog, never a plain widget;
- every control has a name;
- a label that shows a value is named by that value, not by its caption;
- Tab reaches every control that takes the keyboard focus.

It starts its own X server (Xvfb) and D-Bus session:
    python3 accessibility_walk.py \
        --program build/tallyvane --servicesim build/servicesim \
        --source-dir . --language English
Exit codes: 0 all good, 1 problems found (listed), 77 the tools are missing
(only outside CI: with CI set, missing tools are a failure).
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

SKIPPED = 77
WHOLE_WALK_SECONDS = 240

# Roles of controls a person works with: each needs a name.
CONTROL_ROLES = {
    "push button", "toggle button", "check box", "radio button", "combo box", "text", "entry",
    "password text", "spin button", "list", "list box", "table", "tree table", "tree", "page tab",
    "slider", "push button menu",
}
# Of those, the ones Tab must reach when they take the focus.
TAB_ROLES = CONTROL_ROLES
WINDOW_ROLES = {"frame", "dialog"}


# The processes the walk started: ended on every way out.
CHILDREN = []


def end_children():
    # Asked to end first, so that an X server removes its socket and lock.
    for child in CHILDREN:
        if child.poll() is None:
            child.terminate()
    for child in CHILDREN:
        try:
            child.wait(timeout=3)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()


# The inner walk's exit code when the program could not reach the X server.
DISPLAY_UNREACHABLE = 75


def fail_hard(message):
    print("accessibility walk: " + message, file=sys.stderr, flush=True)
    end_children()
    os._exit(1)


def skip_or_fail(message):
    if os.environ.get("CI"):
        fail_hard(message + " (CI must run this test: scripts/install-deps.sh installs the tools)")
    print("SKIPPED: " + message, flush=True)
    sys.exit(SKIPPED)


class Texts:
    """The program's own texts, from its language tables in the sources."""

    def __init__(self, source_dir, language):
        table = "dutch.txt" if language == "Nederlands" else "english.txt"
        own = "own-dutch.txt" if language == "Nederlands" else "own-english.txt"
        with open(os.path.join(source_dir, "resources/lang", table), encoding="utf-8") as f:
            self.lines = f.read().replace("\r\n", "\n").split("\n")
        self.own = {}
        with open(os.path.join(source_dir, "resources/lang", own), encoding="utf-8") as f:
            for line in f:
                if line.startswith("#") or "=" not in line:
                    continue
                key, value = line.rstrip("\n").split("=", 1)
                self.own[key] = value

    def line(self, number):
        return self.lines[number].replace("&", "").strip()

    def own_text(self, key):
        return self.own[key].replace("&", "").strip()


# ------------------------------------------------------------------ scratch home


def start_servicesim(program, folder):
    out_path = os.path.join(folder, "servicesim.out")
    out = open(out_path, "w")
    process = subprocess.Popen([program, "--port", "0", "--print-env", "--key", "demo"], stdout=out,
                               stderr=subprocess.STDOUT)
    CHILDREN.append(process)
    deadline = time.monotonic() + 20
    environment = {}
    while time.monotonic() < deadline:
        with open(out_path) as f:
            for line in f:
                if line.startswith("TALLYVANE_") and "=" in line:
                    key, value = line.strip().split("=", 1)
                    environment[key] = value
        if len(environment) >= 5:
            return process, environment
        if process.poll() is not None:
            break
        time.sleep(0.1)
    process.kill()
    fail_hard("servicesim did not start:\n" + open(out_path).read())


def prepare_home(folder, language):
    home = os.path.join(folder, "home")
    config = os.path.join(home, ".config/Tallyvane")
    lists = os.path.join(home, ".local/share/Tallyvane")
    storage = os.path.join(home, "Quotes")
    temporary = os.path.join(home, "tmp")
    for path in (config, lists, storage, temporary):
        os.makedirs(path, exist_ok=True)
    with open(os.path.join(lists, "Three List.csv"), "w", newline="") as f:
        f.write("AAPL,Apple Inc\r\nKO,Coca-Cola\r\nMSFT,Microsoft\r\n")
    settings = [
        "OpslagPad=" + storage + "/", "TempPad=" + temporary + "/",
        "Output-formaat=Code,0,Text,1,TextField,D,Date,2,Open,3,High,4,Low,5,Close,6,Volume,7,",
        "Datum-formaat=YYYY-MM-DD", "Scheiding=,", "Taal=" + language, "TA-program=MetaStock ASCII 8 columns",
        "Landcode=0", "Last used list=0", "OneFilePerStock=True", "LastDownload=1", "Today=True",
        "CompleteList=True", "Fund=0", "Show notifications=0", "No quotes found=0", "DlSource=Tiingo",
        "Tiingo API key=demo", "Alpha Vantage API Key=demo", "EODHD API key=demo",
    ]
    path = os.path.join(config, "settings.ini")
    with open(path, "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in settings))
    os.chmod(path, 0o600)
    return home


# ------------------------------------------------------------------ AT-SPI helpers


class Walk:
    def __init__(self, pyatspi, texts, language, screenshots=None):
        self.at = pyatspi
        self.screenshots = screenshots
        self.texts = texts
        self.language = language
        self.problems = []
        self.app = None

    def problem(self, window, text):
        line = "[%s] %s: %s" % (self.language, window, text)
        print("PROBLEM " + line, flush=True)
        self.problems.append(line)

    # -- reading the tree

    def states(self, node):
        try:
            return node.getState()
        except Exception:
            return None

    def showing(self, node):
        state = self.states(node)
        return state is not None and state.contains(self.at.STATE_SHOWING)

    def role(self, node):
        try:
            return node.getRoleName()
        except Exception:
            return ""

    def name(self, node):
        try:
            return node.name or ""
        except Exception:
            return ""

    def children(self, node):
        try:
            return [node.getChildAtIndex(i) for i in range(node.childCount)]
        except Exception:
            return []

    def shown_descendants(self, node):
        found = []
        for child in self.children(node):
            if child is None or not self.showing(child):
                continue
            found.append(child)
            # Rows and cells of lists and tables are the list's content, not controls.
            if self.role(child) in ("list", "list box", "table", "tree table", "tree", "combo box"):
                continue
            found.extend(self.shown_descendants(child))
        return found

    def text_of(self, node):
        try:
            text = node.queryText()
            return text.getText(0, text.characterCount)
        except Exception:
            return None

    def labelled_by(self, node):
        labels = []
        try:
            for relation in node.getRelationSet():
                if relation.getRelationType() == self.at.RELATION_LABELLED_BY:
                    labels.extend(relation.getTarget(i) for i in range(relation.getNTargets()))
        except Exception:
            pass
        return labels

    def top_levels(self):
        return [w for w in self.children(self.app) if w is not None and self.showing(w)]

    def describe(self, node):
        return "%s \"%s\"" % (self.role(node), self.name(node))

    # -- finding and acting

    def wait_for(self, what, find, seconds=30):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            found = find()
            if found is not None:
                return found
            time.sleep(0.2)
        fail_hard("timed out waiting for " + what + "; shown windows: " +
                  ", ".join(self.describe(w) for w in self.top_levels()))

    def window_named(self, title):
        for window in self.top_levels():
            if self.name(window).startswith(title):
                return window
        return None

    def control(self, window, name, roles=CONTROL_ROLES):
        for node in self.shown_descendants(window):
            if self.role(node) in roles and self.name(node) == name:
                return node
        return None

    def press(self, window, name, roles=CONTROL_ROLES):
        """Presses a control by its AT-SPI action."""
        node = self.wait_for("control \"%s\"" % name, lambda: self.control(window, name, roles), 15)
        action = node.queryAction()
        if action.nActions < 1:
            fail_hard("control \"%s\" has no action" % name)
        action.doAction(0)

    def click(self, window, name, roles=CONTROL_ROLES):
        """Clicks a control with the mouse: for buttons that open a modal
        window, whose action would not answer until that window closes."""
        node = self.wait_for("control \"%s\"" % name, lambda: self.control(window, name, roles), 15)
        extents = node.queryComponent().getExtents(self.at.DESKTOP_COORDS)
        self.at.Registry.generateMouseEvent(extents.x + extents.width // 2, extents.y + extents.height // 2, "b1c")

    # -- the checks

    def check_window(self, title, window, tab=True):
        print("window: " + self.describe(window), flush=True)
        if self.role(window) not in WINDOW_ROLES:
            self.problem(title, "the window is announced as a %s, not as a frame or dialog" % self.role(window))
        if not self.name(window):
            self.problem(title, "the window has no title")
        nodes = self.shown_descendants(window)
        label_names = []
        for node in nodes:
            role = self.role(node)
            if role in CONTROL_ROLES and not self.name(node).strip():
                self.problem(title, "a %s without a name" % role)
            if role == "label":
                self.check_label(title, node)
                label_names.append(self.name(node).strip())
        # A value label that took the name of its caption (the label just
        # before it) reads the caption twice and never its value.
        for caption, value in zip(label_names, label_names[1:]):
            if caption and caption == value:
                self.problem(title, "two labels in a row are named \"%s\": a value label named by its caption" % caption)
        if tab:
            self.check_tab_order(title, window, nodes)
        if self.screenshots:
            picture = os.path.join(self.screenshots, "%s-%s.png" % (title.replace(" ", "-").replace(",", ""),
                                                                    self.language))
            subprocess.run("xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > '%s'" % picture, shell=True,
                           check=False)

    def check_label(self, title, label):
        name = self.name(label)
        shown = self.text_of(label)
        if shown is not None and shown.strip() and name.strip() != shown.replace("&", "").strip():
            self.problem(title, "the label showing \"%s\" is named \"%s\"" % (shown, name))
        for caption in self.labelled_by(label):
            if caption is not None and self.name(caption) == name and name:
                self.problem(title, "the value label is named by its caption \"%s\"" % name)

    def focused(self, nodes, start):
        """The focused one of `nodes` and its index, looking from `start` on
        (Tab mostly moves to the next one, so this is quick)."""
        for step in range(len(nodes)):
            index = (start + step) % len(nodes)
            state = self.states(nodes[index])
            if state is not None and state.contains(self.at.STATE_FOCUSED):
                return nodes[index], index
        return None, start

    def key(self, keysym):
        self.at.Registry.generateKeyboardEvent(keysym, None, self.at.KEY_SYM)

    def check_tab_order(self, title, window, nodes):
        candidates = []
        for node in nodes:
            state = self.states(node)
            if (self.role(node) in TAB_ROLES and state is not None and state.contains(self.at.STATE_FOCUSABLE)
                    and state.contains(self.at.STATE_SENSITIVE)):
                candidates.append(node)
        if not candidates:
            return
        # Tab stops for a whole group: a tab bar takes the focus for its tabs.
        watched = candidates + [node for node in nodes if self.role(node) == "page tab list"]
        self.focus_window(window)
        reached = []
        where = 0
        for _ in range(len(watched) + 6):
            self.key(0xFF09)  # Tab
            time.sleep(0.1)
            node, where = self.focused(watched, where)
            if node is not None and not any(node == seen for seen in reached):
                reached.append(node)
                if len(reached) == len(watched):
                    break
        if not reached:
            self.problem(title, "Tab reaches no control at all (is the window active?)")
            return
        # In a group of radio buttons or page tabs Tab reaches one (or the
        # group itself); the arrow keys move within the group.
        grouped = [node.parent for node in reached if self.role(node) in ("radio button", "page tab")]
        grouped += [node for node in reached if self.role(node) == "page tab list"]
        for node in candidates:
            if any(node == seen for seen in reached):
                continue
            if self.role(node) in ("radio button", "page tab") and any(node.parent == group for group in grouped):
                continue
            self.problem(title, "Tab never reaches the %s" % self.describe(node))

    def focus_window(self, window):
        """Makes `window` the active window, as a person does: a click on an
        empty spot inside its edge (there is no window manager to ask)."""
        try:
            extents = window.queryComponent().getExtents(self.at.DESKTOP_COORDS)
            self.at.Registry.generateMouseEvent(extents.x + 2, extents.y + 2, "b1c")
        except Exception as error:
            self.problem(self.name(window), "cannot click the window: %s" % error)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            state = self.states(window)
            if state is not None and state.contains(self.at.STATE_ACTIVE):
                return
            time.sleep(0.1)


def run_on_own_display():
    """Starts an X server on a display number it picks itself (no race with
    other X servers on the machine) and runs this walk again inside a private
    D-Bus session that knows the display, so that its accessibility bus can
    send key presses there."""
    xvfb = shutil.which("Xvfb")
    session = shutil.which("dbus-run-session")
    if xvfb is None:
        skip_or_fail("Xvfb is not installed")
    if session is None:
        skip_or_fail("dbus-run-session is not installed")
    for attempt in range(3):
        server = subprocess.Popen([xvfb, "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        CHILDREN.append(server)
        number = server.stdout.readline().decode().strip()
        if not number.isdigit():
            fail_hard("Xvfb did not start")
        environment = dict(os.environ, DISPLAY=":" + number, TALLYVANE_WALK_ON_OWN_DISPLAY="1")
        try:
            code = subprocess.run([session, "--", sys.executable, os.path.abspath(__file__)] + sys.argv[1:],
                                  env=environment, timeout=WHOLE_WALK_SECONDS + 30).returncode
        except subprocess.TimeoutExpired:
            print("accessibility walk: no answer in time", file=sys.stderr)
            return 1
        finally:
            end_children()
        if code != DISPLAY_UNREACHABLE:
            return code
    print("accessibility walk: no display could be reached", file=sys.stderr)
    return 1


def main():
    if os.environ.get("TALLYVANE_WALK_ON_OWN_DISPLAY") != "1":
        return run_on_own_display()
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--servicesim", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--language", default="English", choices=["English", "Nederlands"])
    parser.add_argument("--screenshots", help="a folder for a picture of the screen at each window (xwd, netpbm)")
    args = parser.parse_args()

    try:
        import pyatspi
    except ImportError:
        skip_or_fail("python3-pyatspi is not installed")

    # Nothing may hang the test: after the time box the walk ends with what it found.
    watchdog = threading.Timer(WHOLE_WALK_SECONDS, fail_hard, ["the walk took longer than %d seconds" % WHOLE_WALK_SECONDS])
    watchdog.daemon = True
    watchdog.start()

    folder = tempfile.mkdtemp(prefix="tallyvane-a11y-")
    sim, sim_environment = start_servicesim(args.servicesim, folder)
    program = None
    try:
        home = prepare_home(folder, args.language)
        environment = dict(os.environ)
        environment.update(sim_environment)
        environment.update({
            "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local/share"), "TMPDIR": os.path.join(home, "tmp"),
            "QT_QPA_PLATFORM": "xcb", "QT_ACCESSIBILITY": "1", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "LANG": "C.UTF-8",
        })
        environment.pop("XDG_DOCUMENTS_DIR", None)
        log = open(os.path.join(folder, "program.log"), "w")
        program = subprocess.Popen([args.program], env=environment, stdout=log, stderr=subprocess.STDOUT)
        CHILDREN.append(program)

        walk = Walk(pyatspi, Texts(args.source_dir, args.language), args.language, args.screenshots)
        texts = walk.texts

        def find_app():
            if program.poll() is not None:
                said = open(os.path.join(folder, "program.log")).read()
                if "could not connect to display" in said:
                    # The X server went away under us: the caller starts a new one.
                    print("accessibility walk: the display could not be reached; trying a new one",
                          file=sys.stderr, flush=True)
                    end_children()
                    os._exit(DISPLAY_UNREACHABLE)
                fail_hard("the program ended at start-up:\n" + said)
            for app in walk.children(pyatspi.Registry.getDesktop(0)):
                try:
                    if app is not None and app.get_process_id() == program.pid and app.childCount > 0:
                        return app
                except Exception:
                    pass
            return None

        walk.app = walk.wait_for("the program on the accessibility bus", find_app, 60)
        main_window = walk.wait_for("the main window", lambda: walk.window_named("Tallyvane"), 30)
        for window in walk.top_levels():
            if walk.role(window) not in WINDOW_ROLES:
                walk.problem(walk.name(window), "a top-level %s that is not a frame or dialog" % walk.role(window))
        walk.check_window("main window", main_window)

        # The settings dialog, page by page.
        walk.click(main_window, texts.line(12))
        dialog = walk.wait_for("the settings dialog", lambda: walk.window_named(texts.line(120)))
        walk.check_window("settings dialog, first page", dialog)
        for page in (texts.line(146), texts.own_text("Settings.Accounts"), texts.line(145)):
            walk.press(dialog, page)
            time.sleep(0.5)
            walk.check_window("settings dialog, page " + page, dialog)
        walk.press(dialog, texts.line(123))
        walk.wait_for("the settings dialog to close", lambda: None if walk.showing(dialog) else True, 15)

        # The list editor.
        walk.press(main_window, texts.line(9))
        editor = walk.wait_for("the list editor", lambda: walk.window_named(texts.line(216)))
        walk.check_window("list editor", editor)
        walk.press(editor, texts.line(213))
        walk.wait_for("the list editor to close", lambda: None if walk.showing(editor) else True, 15)

        # The schedule window before GO; "Skip" starts the run, which opens its report.
        walk.press(main_window, texts.own_text("MainWindow.Schedule"))
        walk.click(main_window, texts.line(16))
        schedule = walk.wait_for("the schedule window", lambda: walk.window_named(texts.line(280)))
        walk.check_window("schedule window", schedule)
        walk.press(schedule, texts.line(270))
        report = walk.wait_for("the run report", lambda: walk.window_named(texts.own_text("Report.WindowTitle")), 90)
        walk.check_window("run report", report)

        # The chart of the first fund.
        walk.press(main_window, texts.line(1))
        walk.press(main_window, texts.own_text("MainWindow.Chart"))
        chart_title = texts.own["Chart.WindowTitle"].split("%1")[0]
        chart = walk.wait_for("the chart window", lambda: walk.window_named(chart_title), 30)
        walk.check_window("chart window", chart)

        for window in walk.top_levels():
            if walk.role(window) not in WINDOW_ROLES:
                walk.problem(walk.name(window), "a top-level %s that is not a frame or dialog" % walk.role(window))
    finally:
        if program is not None and program.poll() is None:
            program.terminate()
            try:
                program.wait(10)
            except subprocess.TimeoutExpired:
                program.kill()
        sim.terminate()
        sim.wait(10)

    if walk.problems:
        print("\n%d accessibility problems in %s:" % (len(walk.problems), args.language))
        for line in walk.problems:
            print("  " + line)
        shutil.rmtree(folder, ignore_errors=True)
        return 1
    shutil.rmtree(folder, ignore_errors=True)
    print("every window passed in " + args.language)
    return 0


if __name__ == "__main__":
    sys.exit(main())

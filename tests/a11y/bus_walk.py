"""What a screen reader gets of the program's windows, read through the AT-SPI bus.

Drives the host program (tests/a11y/AccessibilityHost.cpp) through each window and page in Polish
and English and reads every window the way Orca does: names, label relations, roles, states,
values and the events it announces. Fails, listing each finding, on:
  - a control that takes focus with no name, or named only by its value (a list heard as "01");
  - a name or description in the other language;
  - two controls of one window under one name (three "Tak" buttons), or a state shown only in
    colour (an input light with no words);
  - a tab list whose shown page is not its one selected tab;
  - a window that is no frame or dialog to the bus;
  - a status line message that raises no event a screen reader announces;
  - a chart with nothing in words;
  - a switch whose action through the bus sends nothing;
  - a network list whose focusable rows do not say the whole row.
SHOW_TREE=1 prints every window's tree.
"""

import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

HOST = sys.argv[1]
findings = []

POLISH_LETTERS = re.compile("[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]")
# Words of the program's Polish texts that have no place in an English one, and the other way round.
POLISH_WORDS = {"tryb", "zapisz", "ukryj", "pokaż", "godzina", "wietrzenie", "nawiew", "wywiew", "jeśli", "jesli",
                "więcej", "wiecej", "niż", "niz", "wej", "wejście", "wejscie", "wyjscia", "wejscia", "przekaznik",
                "przekaźnik", "sieć", "siec", "sieci", "hasło", "haslo", "anuluj", "tak", "nie", "temperatura",
                "wilgotność", "ciśnienie", "okres", "wykres", "połączono", "polaczono", "aktualizacja", "zakończona",
                "nagrzewnica", "wtórna", "filtr", "filtry", "ustawienia", "rekuperacja", "serwer", "konfiguruj",
                "wyloguj", "zamknij", "włączone", "wyłączone", "czerpnia", "wyrzut", "odzysk", "połączenie"}
ENGLISH_WORDS = {"the", "and", "if", "more", "than", "hide", "show", "save", "cancel", "yes", "no", "mode", "hour",
                 "temperature", "humidity", "pressure", "network", "networks", "password", "connected", "update",
                 "finished", "secondary", "heater", "filter", "settings", "input", "output", "close", "scan",
                 "connection", "unit", "chart", "period", "signal", "name"}
# The unit maker's texts and names that are the same in both languages.
SAME_IN_BOTH = {"ok", "wi-fi", "ssid", "ip", "eid", "ssr", "bypass", "auto", "login", "email", "e-mail", "gwc",
                "vantorel", "firmware", "ver", "on", "off"}

CONTROL_ROLES = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
                 pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT,
                 pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_TABLE, pyatspi.ROLE_LIST,
                 pyatspi.ROLE_TREE, pyatspi.ROLE_PAGE_TAB_LIST, pyatspi.ROLE_ENTRY}


class Host:
    def __init__(self):
        self.proc = subprocess.Popen([HOST], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.expect_ok(self.proc.stdout.readline())

    @staticmethod
    def expect_ok(line):
        if not line.startswith("ok"):
            raise SystemExit("host: " + (line.strip() or "ended"))
        return line[2:].strip()

    def __call__(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        answer = self.expect_ok(self.proc.stdout.readline())
        settle()
        return answer

    def close(self):
        """The host's exit status: not 0 when it failed at the end (a sanitizer's report too)."""
        try:
            self.proc.stdin.write("quit\n")
            self.proc.stdin.flush()
            return self.proc.wait(30)
        except Exception:
            self.proc.kill()
            return -1


def settle(seconds=0.4):
    # Lets the bus deliver what the program sent (events are read only while the loop runs).
    end = time.time() + seconds
    context = GLib.MainContext.default()
    while time.time() < end:
        while context.iteration(False):
            pass
        pyatspi.Registry.pumpQueuedEvents()
        time.sleep(0.02)


def host_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(100):
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "vantorel-a11y-host":
                return app
        time.sleep(0.1)
    raise SystemExit("the host program never appeared on the accessibility bus")


def states(acc):
    return acc.getState()


def showing(acc):
    return states(acc).contains(pyatspi.STATE_SHOWING)


def labels_of(acc):
    out = []
    for rel in acc.getRelationSet():
        if rel.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(rel.getNTargets()):
                target = rel.getTarget(i)
                if target is not None and target.name.strip():
                    out.append(target.name.strip())
    return out


def heard_name(acc):
    """What a screen reader says a control is: its labels, then its own name (a list box's own
    name is its value on Linux, so only its labels say what it is)."""
    parts = []
    own = [] if acc.getRole() == pyatspi.ROLE_COMBO_BOX else [acc.name.strip()]
    for part in labels_of(acc) + own:
        if part and part not in parts:
            parts.append(part)
    return " ".join(parts)


def value_of(acc):
    role = acc.getRole()
    try:
        if role in (pyatspi.ROLE_COMBO_BOX,):
            return acc.name.strip()  # Qt on Linux: a combo box's name is its current text
        if role in (pyatspi.ROLE_TEXT, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_ENTRY):
            text = acc.queryText()
            return text.getText(0, text.characterCount).strip()
    except NotImplementedError:
        pass
    return ""


def walk(acc, depth=0):
    yield acc, depth
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def words(text):
    return [w.lower() for w in re.findall(r"[^\W\d_]+", text)]


def wrong_language(text, language):
    if language == "en":
        if POLISH_LETTERS.search(text):
            return True
        return any(w in POLISH_WORDS for w in words(text))
    return any(w in ENGLISH_WORDS for w in words(text) if w not in SAME_IN_BOTH)


def find_window(app, title):
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None and w.name == title and showing(w):
            return w
    raise SystemExit("no window named %r on the bus" % title)


def check_window(app, title, where, language, check_language=True):
    win = find_window(app, title)
    if os.environ.get("SHOW_TREE"):
        print("----", where)
        for acc, depth in walk(win):
            if showing(acc):
                print("  " * depth + "%s %r labels=%s desc=%r light=%s" % (acc.getRoleName(), acc.name, labels_of(acc),
                                                                   acc.description, light(acc)))
    if win.getRole() not in (pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG, pyatspi.ROLE_WINDOW):
        findings.append("%s: the window is a %s to the bus, not a frame or dialog" % (where, win.getRoleName()))
    seen = {}
    for acc, _ in walk(win):
        if not showing(acc):
            continue
        st = states(acc)
        role = acc.getRole()
        if role in CONTROL_ROLES and st.contains(pyatspi.STATE_FOCUSABLE) and st.contains(pyatspi.STATE_ENABLED):
            name = heard_name(acc)
            value = value_of(acc)
            described = "%s %r" % (acc.getRoleName(), name)
            if not name:
                findings.append("%s: a %s has no name (value %r)" % (where, acc.getRoleName(), value))
            elif value and not labels_of(acc) and (role == pyatspi.ROLE_COMBO_BOX or name == value):
                findings.append("%s: %s is named only by its value" % (where, described))
            if name:
                key = (role, name)
                if key in seen:
                    findings.append("%s: two controls heard alike: %s" % (where, described))
                seen[key] = True
        if role == pyatspi.ROLE_PAGE_TAB_LIST:
            check_tabs(acc, where)
        # A chart is a picture: what it shows must be there in words too.
        if re.match(r"(Wykres|Chart): ", acc.name) and not acc.description.strip():
            findings.append("%s: %r holds nothing a screen reader can read" % (where, acc.name))
        # A light (a small mark): its own name, and its state in words, not only in its colour.
        if role in (pyatspi.ROLE_LABEL, pyatspi.ROLE_FRAME, pyatspi.ROLE_IMAGE) and light(acc):
            if not acc.name.strip() or acc.name.strip() in labels_of(acc):
                findings.append("%s: a light is named only by its group (%r)" % (where, acc.name))
            if not acc.description.strip():
                findings.append("%s: light %r shows its state only in colour" % (where, acc.name))
        if check_language:
            for text in (heard_name(acc) if role in CONTROL_ROLES else "", acc.description):
                if text and wrong_language(text, language):
                    findings.append("%s: %s %r: %r is not %s" % (where, acc.getRoleName(), acc.name, text,
                                                                 "English" if language == "en" else "Polish"))
    return win


def light(acc):
    """A small mark that says what it says by its colour or shape: a picture, or a label with no
    words but its group's or its caption's beside it."""
    try:
        box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except NotImplementedError:
        return False
    if not (0 < box.width <= 32 and 0 < box.height <= 32):
        return False
    if acc.getRole() == pyatspi.ROLE_IMAGE:
        return True
    name = acc.name.strip()
    parent = acc.parent
    siblings = [parent.getChildAtIndex(i) for i in range(parent.childCount)] if parent else []
    return not name or name in labels_of(acc) or any(s is not None and s != acc and s.name.strip() == name for s in siblings)


def find(root, role, name):
    for acc, _ in walk(root):
        if acc.getRole() == role and acc.name.strip() == name and showing(acc):
            return acc
    return None


class Heard:
    """What a screen reader is told: the events it announces from (a notification shown, a name
    changed), as (event, role, name)."""

    def __init__(self):
        self.events = []
        pyatspi.Registry.registerEventListener(self.hear, "object:state-changed:showing",
                                               "object:property-change:accessible-name")

    def hear(self, event):
        try:
            if event.type.startswith("object:state-changed:showing") and not event.detail1:
                return
            self.events.append((event.type, event.source.getRole(), event.source.name))
        except Exception:
            pass

    def announced(self, text):
        # Orca speaks a notification as it is shown; a changed name alone it leaves unsaid.
        return any(kind.startswith("object:state-changed:showing") and role == pyatspi.ROLE_NOTIFICATION and name == text
                   for kind, role, name in self.events)


def check_status_announced(host, heard, language):
    heard.events.clear()
    message = host("status")
    settle(1.0)
    if not heard.announced(message):
        findings.append("status line, %s: %r raised no notification a screen reader announces (heard %r)"
                        % (language, message, heard.events[-5:]))


def check_switch_action(host, app, title, language):
    # A relay switched through the bus's own action is a change the user made: it is sent.
    win = find_window(app, title)
    switch = find(win, pyatspi.ROLE_CHECK_BOX, "SSR 1")
    if switch is None:
        findings.append("main, %s: no check box 'SSR 1' on the bus" % language)
        return
    before = int(host("saves"))
    action = switch.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    index = names.index("toggle") if "toggle" in names else 0
    action.doAction(index)
    for _ in range(50):
        settle(0.1)
        if int(host("saves")) > before:
            return
    findings.append("main, %s: 'SSR 1' toggled through the bus (%s) sent nothing" % (language, names[index]))


def check_network_rows(app, title, language):
    # Three lists shown as one table: the one that takes the focus says the whole row.
    win = find_window(app, title)
    table = next((acc for acc, _ in walk(win) if acc.getRole() == pyatspi.ROLE_TABLE and showing(acc)
                  and states(acc).contains(pyatspi.STATE_FOCUSABLE)), None)
    cells = [acc.name for acc, _ in walk(table)] if table else []
    if not any("dBm" in c and "," in c for c in cells):
        findings.append("networks, %s: the focusable list's rows do not say security and signal (%r)"
                        % (language, cells[:4]))


def check_tabs(tabs, where):
    selected = [tabs.getChildAtIndex(i) for i in range(tabs.childCount)
                if tabs.getChildAtIndex(i).getRole() == pyatspi.ROLE_PAGE_TAB
                and states(tabs.getChildAtIndex(i)).contains(pyatspi.STATE_SELECTED)]
    if len(selected) != 1:
        findings.append("%s: %d tabs say they are selected" % (where, len(selected)))


def main():
    host = Host()
    app = host_app()
    heard = Heard()
    try:
        title = host("show login")
        check_window(app, title, "login", "pl", check_language=False)  # the unit maker's texts, as they are
        host("login")
        for language, index in (("pl", 0), ("en", 1)):
            host("lang %d" % index)
            title = host("show main")
            for page in range(4):
                name = host("page %d" % page)
                check_window(app, title, "main, %s, %s" % (name, language), language)
            host("page 0")
            check_switch_action(host, app, title, language)
            check_status_announced(host, heard, language)
            for window in ("registration", "networks", "update"):
                title_of = host("show " + window)
                if window == "networks":
                    host("scan")
                    check_network_rows(app, title_of, language)
                check_window(app, title_of, "%s, %s" % (window, language), language)
                host("hide " + window)
    finally:
        status = host.close()
        if status != 0:
            findings.append("the host program ended with status %d" % status)
    for f in findings:
        print("FINDING:", f)
    print("%d findings" % len(findings))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())

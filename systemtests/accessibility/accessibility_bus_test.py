"""What a screen reader gets from the programs over the accessibility bus (AT-SPI), in a private
desktop session (atspi_session.py) in ru_RU.UTF-8.

    accessibility_bus_test.py CASE BUILD_DIR SOURCE_DIR

CASE is one of the functions below; each starts its own session and its own programs.
"""

import atexit
import html.parser
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_session  # noqa: E402
from atspi_session import fail, wait_until, walk, all_texts, find  # noqa: E402


def scratch_folder(prefix):
    folder = tempfile.mkdtemp(prefix=prefix)
    atexit.register(shutil.rmtree, folder, True)
    return folder


def lesson_folder(build, lesson):
    folder = scratch_folder(f"atspi-{lesson}-")
    demo = os.path.join(build, "course", lesson)
    shutil.copy(os.path.join(demo, "dano.dat"), folder)
    shutil.copytree(os.path.join(demo, "images"), os.path.join(folder, "images"))
    return folder


def by_role_and_name(root, role, name_start):
    return find(root, lambda n: n.getRoleName() == role and (n.name or "").startswith(name_start))


def focus(session, node):
    """Gives the object the keyboard focus, as a screen reader's focus move does, and waits."""
    node.queryComponent().grabFocus()
    if not wait_until(lambda: node.getState().contains(session.pyatspi.STATE_FOCUSED), 10):
        windows = [(w.getRoleName(), w.name, all_texts(w)[:6]) for w in
                   (node.getApplication().getChildAtIndex(i)
                    for i in range(node.getApplication().childCount))]
        fail(f"{node.name!r} never took the focus (windows: {windows})")


def press(session, node):
    """A button's Press action, as a screen reader gives it. The press is an animated click: the
    button shows pressed and clicks when it comes up, which this waits for."""
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "Press":
            action.doAction(i)
            if not wait_until(
                    lambda: not node.getState().contains(session.pyatspi.STATE_PRESSED), 10):
                fail(f"{node.name!r} stayed pressed")
            time.sleep(0.2)
            return
    fail(f"{node.name!r} offers no Press action")


def text_of(node):
    return node.queryText().getText(0, -1)


def variant_selector(build, source):
    """The selector is heard with its label and the chosen variant, also after a Down key."""
    folder = lesson_folder(build, "lesson1")
    with atspi_session.Session() as session:
        session.start([os.path.join(build, "lessons/lesson1/app/lesson1")], cwd=folder)
        app = session.application("Практическое занятие №1")
        selector = wait_until(lambda: by_role_and_name(app, "combo box", "Вариант"), 30, 0.5)
        if selector is None:
            names = [(n.getRoleName(), n.name) for n in walk(app)
                     if n.getRoleName() == "combo box"]
            fail(f"no combo box named with its label 'Вариант': {names}")
        if selector.name != "Вариант 1":
            fail(f"the selector says {selector.name!r}, not 'Вариант 1'")
        focus(session, selector)
        # What a screen reader hears of a change: the name-change events of the focused selector.
        heard = []

        def on_name_change(event):
            if event.type == "object:property-change:accessible-name" and \
                    event.source == selector:
                heard.append(event.any_data)
        # The events a screen reader listens to. Qt sends a combo box's change as a name change
        # to listeners of value changes (it does not take the registry's spelling of the name
        # change alone), so both are asked for, as a screen reader does.
        session.pyatspi.Registry.registerEventListener(
            on_name_change, "object:property-change:accessible-name", "object:value-changed",
            "object:selection-changed", "object:state-changed:focused")
        from gi.repository import GLib

        def pump(seconds):
            loop = GLib.MainLoop()
            GLib.timeout_add(int(seconds * 1000), loop.quit)
            loop.run()
        pump(1)  # the program learns of the listeners from the registry
        session.key("Down", "Down")

        def heard_both():
            pump(0.2)
            return "Вариант 2" in heard and "Вариант 3" in heard
        if not wait_until(heard_both, 10):
            fail(f"two Down keys were announced as {heard}, not as 'Вариант 2', 'Вариант 3'")
        if selector.name != "Вариант 3":
            fail(f"after two Down keys the selector says {selector.name!r}, not 'Вариант 3'")
        print(f"PASS: the selector says 'Вариант 1', two Down keys announce {heard}")


def results_rows(build, source):
    """Each results row is read with its problem and its verdict; "Посмотреть решение" names its
    problem. On the way: the statement is read from its first line, and the keypad's decimal
    key types the comma of ru_RU into the answer field."""
    folder = lesson_folder(build, "lesson1")
    with atspi_session.Session() as session:
        session.start([os.path.join(build, "lessons/lesson1/app/lesson1")], cwd=folder)
        app = session.application("Практическое занятие №1")
        start = wait_until(lambda: by_role_and_name(app, "push button", "Начать"), 30, 0.5)
        if start is None:
            fail("no button 'Начать'")
        press(session, start)
        memo = by_role_and_name(app, "text", "Условие задачи")
        if not wait_until(lambda: text_of(memo).startswith("Задача №1"), 10):
            fail(f"the statement of problem 1 does not begin the memo: {text_of(memo)[:80]!r}")
        if memo.queryText().caretOffset != 0:
            fail(f"the statement is read from offset {memo.queryText().caretOffset}, not its start")
        givens = by_role_and_name(app, "text", "Δ, относительная разность")
        if not wait_until(lambda: "," in text_of(givens), 10):
            fail(f"ru_RU.UTF-8 did not reach the program: Δ shows {text_of(givens)!r}")

        answer = wait_until(lambda: by_role_and_name(app, "text", "Δα, изменение"), 10)
        focus(session, answer)
        session.key("1", "KP_Decimal", "5")
        if not wait_until(lambda: text_of(answer) == "1,5", 10):
            fail(f"1, the keypad's decimal key and 5 typed {text_of(answer)!r}, not '1,5'")
        # Every problem answered, moving on by the space key on "Следующая задача".
        pyatspi = session.pyatspi
        next_button = by_role_and_name(app, "push button", "Следующая задача")
        for problem in range(1, 7):
            for field in walk(app):
                states = field.getState()
                if field.getRoleName() == "text" and field.name != "Ф.И.О." and \
                        states.contains(pyatspi.STATE_EDITABLE) and \
                        states.contains(pyatspi.STATE_SHOWING) and not text_of(field):
                    field.queryEditableText().setTextContents("2")
            press(session, by_role_and_name(app, "push button", "Ответить"))
            if problem < 6:
                focus(session, next_button)
                session.key("space")
                if not wait_until(lambda: text_of(memo).startswith(f"Задача №{problem + 1}"), 10):
                    fail(f"the space key on 'Следующая задача' did not show problem {problem + 1}")
        focused = find(app, lambda n: n.getState().contains(pyatspi.STATE_FOCUSED))
        if focused is None or focused.name != "Предыдущая задача":
            fail("after the last 'Следующая задача' the focus is on "
                 f"{focused.name if focused else None!r}, not on 'Предыдущая задача'")
        check = by_role_and_name(app, "push button", "Проверка")
        if not wait_until(lambda: check.getState().contains(session.pyatspi.STATE_ENABLED), 10):
            fail("'Проверка' stayed disabled after an answer")
        press(session, check)

        def row_verdict(number):
            return by_role_and_name(app, "label", f"Задача {number}, вывод: ")
        if not wait_until(lambda: row_verdict(6), 20, 0.5):
            labels = [n.name for n in walk(app) if n.getRoleName() == "label"]
            fail(f"the results window has no verdict read with its row: {labels}")
        for number in range(1, 7):
            verdict = row_verdict(number).name.split("вывод: ", 1)[1]
            if verdict not in ("Правильно!", "Неправильно!"):
                fail(f"row {number} is read with the verdict {verdict!r}")
            button = by_role_and_name(app, "push button", f"Посмотреть решение задачи {number}")
            if button is None:
                fail(f"no 'Посмотреть решение' names problem {number}")
            if not button.description.startswith(f"Задача {number}. Правильный ответ: ") or \
                    not button.description.endswith("Вывод: " + verdict):
                fail(f"'Посмотреть решение задачи {number}' is described {button.description!r}")
        first = by_role_and_name(app, "push button", "Посмотреть решение задачи 1").description
        if "Ваш ответ: 1,5." not in first or not first.endswith("Неправильно!"):
            fail(f"row 1 does not carry the answer 1,5 and its verdict: {first!r}")

        # The solution window opens with the focus on the worked solution, read as its text.
        press(session, by_role_and_name(app, "push button", "Посмотреть решение задачи 1"))

        def focused_solution():
            node = find(app, lambda n: n.getState().contains(pyatspi.STATE_FOCUSED))
            return node if node is not None and node.name.startswith(
                "Правильное решение задачи №1") else None
        solution = wait_until(focused_solution, 20, 0.5)
        if solution is None:
            focused = find(app, lambda n: n.getState().contains(pyatspi.STATE_FOCUSED))
            fail("the solution window opened with the focus on "
                 f"{(focused.getRoleName(), focused.name) if focused else None}")
        if "1,82" not in solution.description or len(solution.description) < 100:
            fail(f"the focused solution is described {solution.description!r}")
        if text_of(solution) != solution.description:
            fail(f"the focused solution's text is {text_of(solution)[:80]!r}, not the solution")
        print("PASS: six results rows read with their verdicts:", first)
        print("PASS: the solution opens focused, read as:",
              " | ".join(solution.description.splitlines()[:3]), "…")


class Paragraphs(html.parser.HTMLParser):
    """The texts of a page's paragraphs, list items and headings without markup inside, as the
    page file has them."""

    BLOCKS = ("p", "li", "h1", "h2", "h3", "td")

    def __init__(self):
        super().__init__()
        self.texts, self.current, self.depth, self.plain = [], [], 0, True

    def handle_starttag(self, tag, attrs):
        if tag in self.BLOCKS:
            self.depth += 1
        elif self.depth:
            self.plain = False  # markup inside: the bus may split the text at it

    def handle_endtag(self, tag):
        if tag in self.BLOCKS and self.depth:
            self.depth -= 1
            text = " ".join("".join(self.current).split())
            if text and self.plain:
                self.texts.append(text)
            self.current, self.plain = [], True

    def handle_data(self, data):
        if self.depth:
            self.current.append(data)


def page_texts(path):
    parser = Paragraphs()
    with open(path, encoding="utf-8") as page:
        parser.feed(page.read())
    return parser.texts


def reader_folder(build, source, test_name, page="theory/theory.html"):
    """A page reader in a folder of its own: the demo theory and lock pages and an mc.ini whose
    test program is test_name."""
    folder = scratch_folder("atspi-reader-")
    shutil.copytree(os.path.join(source, "course/package/theory"), folder, dirs_exist_ok=True)
    shutil.copy(os.path.join(build, "pagereader/pagereader"), folder)
    page_path = os.path.join(source, "course/package", page)
    shutil.copy(page_path, os.path.join(folder, "page.html"))
    with open(os.path.join(folder, "mc.ini"), "w", encoding="utf-8") as ini:
        ini.write("[Files]\nFileHTML=page.html\nFileLockHTML=lock.html\n"
                  f"FileTest={test_name}\n")
    return folder, page_path


def readable_texts(session):
    """Every text any program offers on the bus: all applications, all their objects."""
    return "\n".join(all_texts(session.pyatspi.Registry.getDesktop(0)))


def theory_and_test(build, source):
    """The reader's folder, the theory's paragraphs to look for, the lock page's text and a
    program with the test's file name to run."""
    test_name = f"knowledge-test-{os.getpid()}"
    folder, page = reader_folder(build, source, test_name)
    probes = [t[:40] for t in page_texts(page) if len(t) > 30]
    lock = page_texts(os.path.join(folder, "lock.html"))
    if len(probes) < 20 or not lock:
        fail(f"the demo pages have too little text to test with ({len(probes)} paragraphs)")
    test_copy = os.path.join(folder, "test-bin", test_name)
    os.makedirs(os.path.dirname(test_copy))
    shutil.copy(shutil.which("sleep"), test_copy)
    return folder, probes, lock, test_copy


def theory_read(session, probes):
    text = " ".join(readable_texts(session).split())
    return [p for p in probes if p in text]


def stays_covered(session, probes, lock, what):
    if not wait_until(lambda: lock[0] in readable_texts(session), 30, 0.5):
        fail(f"{what}: the lock page is not read on the bus")
    for _ in range(6):  # a few seconds of looking, as a program reading the bus would
        leaked = theory_read(session, probes)
        if leaked:
            fail(f"{what}: {len(leaked)} paragraphs of the theory are readable, as {leaked[0]!r}")
        time.sleep(0.5)


def comes_back(session, probes, what):
    if not wait_until(lambda: len(theory_read(session, probes)) == len(probes), 30, 1):
        read = theory_read(session, probes)
        missing = [p for p in probes if p not in read]
        fail(f"{what}: the theory is not read on the bus "
             f"({len(read)} of {len(probes)} paragraphs; missing {missing[:3]})")


def theory_cover(build, source):
    """Uncovered, the theory is read on the bus; while the test runs no text of it is, and
    afterwards it is back."""
    folder, probes, lock, test_copy = theory_and_test(build, source)
    with atspi_session.Session() as session:
        session.start([os.path.join(folder, "pagereader")], cwd=folder)
        session.application("pagereader")
        comes_back(session, probes, "uncovered")
        test = session.start([test_copy, "600"])
        stays_covered(session, probes, lock, "while the test runs")
        test.kill()
        test.wait()
        comes_back(session, probes, "after the test")
    print(f"PASS: {len(probes)} paragraphs of the theory read uncovered, none under the cover")


def theory_cover_reader_started_during_test(build, source):
    """A reader started while the test runs never offers the theory, until the test ends."""
    folder, probes, lock, test_copy = theory_and_test(build, source)
    with atspi_session.Session() as session:
        test = session.start([test_copy, "600"])
        session.start([os.path.join(folder, "pagereader")], cwd=folder)
        session.application("pagereader")
        stays_covered(session, probes, lock, "a reader started during the test")
        test.kill()
        test.wait()
        comes_back(session, probes, "after the test")
    print(f"PASS: none of {len(probes)} paragraphs readable during the test, all after it")


def figure_page(build, source):
    """A question's figure page offers its figure with a name and a description of what it
    shows."""
    folder, page = reader_folder(build, source, f"no-test-{os.getpid()}", "test/pages/q9.html")
    with atspi_session.Session() as session:
        session.start([os.path.join(folder, "pagereader")], cwd=folder)
        app = session.application("pagereader")
        figure = wait_until(lambda: find(app, lambda n: n.getRoleName() in ("image", "graphic")
                                         and n.name == "Поперечное сечение оптического волокна"),
                            60, 1)
        if figure is None:
            images = [(n.getRoleName(), n.name) for n in walk(app)]
            fail(f"no figure named 'Поперечное сечение оптического волокна': {images[-12:]}")
        if not figure.description.startswith("Четыре круга с общим центром.") or \
                "Цифра 1" not in figure.description:
            fail(f"the figure is described {figure.description!r}")
        print(f"PASS: the figure {figure.name!r}, described: {figure.description[:60]}…")


CASES = {f.__name__: f for f in (variant_selector, results_rows, theory_cover,
                                  theory_cover_reader_started_during_test, figure_page)}

if __name__ == "__main__":
    case = sys.argv[1]
    build, source = (os.path.abspath(path) for path in sys.argv[2:4])
    try:
        CASES[case](build, source)
    except atspi_session.SetupFailure as problem:
        fail(str(problem))

"""What a screen reader gets from the programs over the accessibility bus (AT-SPI), in a private
desktop session (atspi_session.py) in ru_RU.UTF-8.

    accessibility_bus_test.py CASE BUILD_DIR SOURCE_DIR

CASE is one of the functions below; each starts its own session and its own programs.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_session  # noqa: E402
from atspi_session import fail, wait_until, walk, all_texts, find  # noqa: E402


def lesson_folder(build, lesson):
    folder = tempfile.mkdtemp(prefix=f"atspi-{lesson}-")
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
        session.key("Down", "Down")
        if not wait_until(lambda: selector.name == "Вариант 3", 10):
            fail(f"after two Down keys the selector says {selector.name!r}, not 'Вариант 3'")
        print("PASS: the selector says 'Вариант 1', after two Down keys 'Вариант 3'")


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
        print("PASS: six results rows read with their verdicts:", first)


CASES = {f.__name__: f for f in (variant_selector, results_rows)}

if __name__ == "__main__":
    case = sys.argv[1]
    build, source = (os.path.abspath(path) for path in sys.argv[2:4])
    try:
        CASES[case](build, source)
    except atspi_session.SetupFailure as problem:
        fail(str(problem))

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
    component = node.queryComponent()
    if not wait_until(lambda: component.grabFocus() or node.getState().contains(
            session.pyatspi.STATE_FOCUSED), 10, 0.3):
        fail(f"{node.name!r} never took the focus")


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


CASES = {f.__name__: f for f in (variant_selector,)}

if __name__ == "__main__":
    case = sys.argv[1]
    build, source = (os.path.abspath(path) for path in sys.argv[2:4])
    try:
        CASES[case](build, source)
    except atspi_session.SetupFailure as problem:
        fail(str(problem))

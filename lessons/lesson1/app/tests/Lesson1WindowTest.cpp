// Lesson 1's windows driven by their controls' names, as a student and an author use them, in a
// copy of the demo folder (dano.dat and images/) as working directory.

#include "common/testing/AccessibleDriver.h"
#include "common/testing/TestLocale.h"
#include "common/widgets/ErrorBox.h"
#include "lessons/engine/core/NumberFormat.h"
#include "lessons/engine/core/VariantFile.h"
#include "lessons/engine/windows/SecondaryWindow.h"
#include "lessons/lesson1/app/TForm1.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using lesson1::LessonEdition;
using lesson1::TForm1;

namespace {

// Filled by position, in the order Button1, Button3, Button4, Button2, Button5 of buttons().
// Enabled{true, false, false, true, false} thus means that only start and answer can be pressed. A
// new field has to go in at the same place here, in buttons() and in the rows of
// buttonsFollowTheRun_data().
struct Enabled {
    bool start, previous, next, answer, check;
};

} // namespace

// addColumn<Enabled> and QFETCH pass the struct through Qt's meta-type system, which needs this
// declaration. It specialises a Qt template, so it stands at global scope, after the anonymous
// namespace is closed.
Q_DECLARE_METATYPE(Enabled)

class Lesson1WindowTest : public QObject {
    Q_OBJECT

private:
    // Working directory of all tests. It is deleted from disk together with this object, so
    // cleanupTestCase() leaves it first.
    QTemporaryDir folder_;
    QString oldFolder_;
    // What the sink set in init() has received during the current test, in order of arrival. A
    // form opened a second time in the same test adds to the same list.
    std::vector<common::Message> messages_;
    // The main window under test, which owns the results, solution and editor windows as its
    // children. Null between tests, so ctl(), goTo() and the other helpers need an open() first.
    std::unique_ptr<TForm1> form_;

    // The new form is built before the assignment destroys the old one. A second open() in a test
    // starts from an unstarted run, and widget pointers taken from the former form are dangling
    // afterwards.
    TForm1& open(LessonEdition edition = LessonEdition::Student) {
        form_ = std::make_unique<TForm1>(edition);
        // Without show() the isVisible() checks on its controls would be false whatever the form
        // does.
        form_->show();
        return *form_;
    }
    // Finds a control by object name and class. Names repeat between windows (the main window, the
    // results and the editor each have a Button3), and findChildren() searches down through owned
    // windows too, so the name alone does not identify a control.
    template <class T = QWidget>
    T* in(QWidget* window, const char* name) {
        // Only controls of that window, not of the windows it owns.
        for (T* widget : window->findChildren<T*>(QString::fromUtf8(name))) {
            // window() gives the nearest ancestor that is a window. A button of the results window
            // answers with the results window, although the main window is also its ancestor.
            if (widget->window() == window) {
                return widget;
            }
        }
        // Ends the whole test program, as a misspelt name is an error of the test itself. Callers
        // can therefore use the result without a null check.
        qFatal("no control %s", name);
    }
    // The same search as in(), for tests that expect a control to be absent, where in() would
    // abort.
    bool has(QWidget* window, const char* name) {
        const auto all = window->findChildren<QWidget*>(QString::fromUtf8(name));
        return std::any_of(all.begin(), all.end(),
                           [&](QWidget* w) { return w->window() == window; });
    }
    template <class T = QWidget>
    T* ctl(const char* name) {
        return in<T>(form_.get(), name);
    }
    // Sends a real press and release, so a disabled button does not react, just as for a user. The
    // button's handler has run by the time this returns.
    void click(const char* name) { QTest::mouseClick(ctl<QPushButton>(name), Qt::LeftButton); }
    void click(QWidget* window, const char* name) {
        QTest::mouseClick(in<QPushButton>(window, name), Qt::LeftButton);
    }
    // Clears first, since key events would otherwise add to the text already there.
    void type(const char* name, const QString& text) {
        auto* edit = ctl<QLineEdit>(name);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // Reads a given or an answer from an edit box and a caption from a label, so that tests need
    // not know which it is. A control of another class ends in the qFatal() of in().
    QString text(const char* name) {
        if (auto* edit = qobject_cast<QLineEdit*>(ctl(name))) {
            return edit->text();
        }
        return ctl<QLabel>(name)->text();
    }
    QString label(QWidget* window, const char* name) { return in<QLabel>(window, name)->text(); }
    // Listed in the field order of Enabled, not by button number: Button2 (answer) comes fourth,
    // after Button3 (previous) and Button4 (next).
    Enabled buttons() {
        return {ctl("Button1")->isEnabled(), ctl("Button3")->isEnabled(),
                ctl("Button4")->isEnabled(), ctl("Button2")->isEnabled(),
                ctl("Button5")->isEnabled()};
    }
    // Moves one problem per click, as the user does, so the problems passed on the way are
    // displayed as well: from 2 to 5 is three clicks on Button4. The run must have been started,
    // because a disabled button leaves currentProblem() unchanged and the loop would not end.
    // Asking for the current problem clicks nothing.
    void goTo(int problem) {
        while (form_->run().currentProblem() < problem) {
            click("Button4");
        }
        while (form_->run().currentProblem() > problem) {
            click("Button3");
        }
    }
    // Stores an answer for the problem on screen (problem 2: the same text in all three fields).
    void answer(const QString& value) {
        // The text needs the decimal comma, as the fields are parsed with the locale's separator:
        // "0,5" converts and "0.5" gives an error message.
        type("Edit2", value);
        if (form_->run().currentProblem() == 2) {
            type("Edit3", value);
            type("Edit4", value);
        }
        click("Button2");
    }
    // Leaves the last problem of the order on screen, so problem 6 by default; callers that want
    // another one follow with goTo().
    void answerAll(const QString& value, const std::vector<int>& order = {1, 2, 3, 4, 5, 6}) {
        for (int problem : order) {
            goTo(problem);
            answer(value);
        }
    }
    // Keeps the texts only, without kind or beep. Comparing the whole list also proves that no
    // further message came.
    QStringList messageTexts() const {
        QStringList texts;
        for (const auto& m : messages_) {
            texts << m.text;
        }
        return texts;
    }
    // Reads dano.dat of the working directory anew on each call, so the result is the state on
    // disk at that moment and not what the form or the editor holds in memory.
    lesson1::VariantTable readTable() {
        lesson1::VariantTable table;
        lessons::ReadVariantTable(table);
        return table;
    }
    // Changes the file behind the form's back. An open form takes up the new values at its next
    // display of a problem, which several tests rely on.
    void writeTable(const lesson1::VariantTable& table) { lessons::WriteVariantTable(table); }
    // The correct answer of a problem as the results window shows it (parses back within 1%).
    QString correctText(int problem, int variant) {
        QString correct;
        // Stand in for a student's answers: three values, as problem 2 takes three, and not zero,
        // because a zero answer makes the check skip the problem.
        const std::vector<double> ones(3, 1.0);
        lesson1::CheckProblem(
            problem, readTable().record(variant), ones, ',', [&](const lessons::LabelText& l) {
                // Only the first text with this role is kept, so a problem with several correct
                // answers yields just its first one.
                if (l.role == lessons::LabelRole::CorrectAnswer && correct.isEmpty()) {
                    correct = QString::fromStdString(l.text);
                }
            });
        return correct;
    }

private slots:
    // Runs once, before the first test. It puts an untouched master copy of the demo data into the
    // temporary folder, from which init() restores the working files, so tests may change or
    // delete those freely.
    void initTestCase() {
        // These cases are written for the classroom's ru_RU.UTF-8 (decimal comma).
        const std::string localeProblem = common::testing::LocaleProblem();
        QVERIFY2(localeProblem.empty(), localeProblem.c_str());
        QCOMPARE(common::testing::ExpectedSeparator(), ',');
        QVERIFY(folder_.isValid());
        // LESSON1_DEMO_DIR is a string macro supplied by the build.
        const QDir demo(QStringLiteral(LESSON1_DEMO_DIR));
        // The .demo suffix keeps the master apart from the dano.dat that the lesson itself opens.
        QVERIFY(QFile::copy(demo.filePath(QStringLiteral("dano.dat")),
                            folder_.filePath(QStringLiteral("dano.dat.demo"))));
        QDir().mkpath(folder_.filePath(QStringLiteral("images.demo")));
        for (const QString& name : QDir(demo.filePath(QStringLiteral("images")))
                                       .entryList({QStringLiteral("*.bmp")}, QDir::Files)) {
            QVERIFY(QFile::copy(demo.filePath(QStringLiteral("images/") + name),
                                folder_.filePath(QStringLiteral("images.demo/") + name)));
        }
        // The change of folder comes last: a relative demo path would no longer resolve after it,
        // and the old folder has to be noted before it is left.
        oldFolder_ = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder_.path()));
    }
    void init() {
        // A fresh copy of the demo data for every test.
        QFile::remove(QStringLiteral("dano.dat"));
        // Both the file and the folder go first, because QFile::copy() refuses to overwrite, and a
        // picture removed by one test must be back for the next.
        QDir(QStringLiteral("images")).removeRecursively();
        QVERIFY(QFile::copy(QStringLiteral("dano.dat.demo"), QStringLiteral("dano.dat")));
        // A copied file takes over the permissions of its source. If the demo file is read-only,
        // the tests that write dano.dat would fail without this.
        QFile::setPermissions(QStringLiteral("dano.dat"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QDir().mkpath(QStringLiteral("images"));
        for (const QString& name : QDir(QStringLiteral("images.demo")).entryList(QDir::Files)) {
            QVERIFY(QFile::copy(QStringLiteral("images.demo/") + name,
                                QStringLiteral("images/") + name));
        }
        messages_.clear();
        // The sink captures this test object, which is why cleanup() takes it out again.
        common::setMessageSink([this](const common::Message& m) { messages_.push_back(m); });
    }
    // Runs after a failed test too. The form goes first, while the sink is still set, so that a
    // message sent during its destruction would still land in messages_.
    void cleanup() {
        form_.reset();
        common::setMessageSink({});
    }
    // The process must not stand in the temporary folder when folder_ is destroyed, since some
    // platforms refuse to delete a current directory.
    void cleanupTestCase() { QDir::setCurrent(oldFolder_); }

    // Uses the author edition, because only there does editor() return a window.
    void windowsAreCreatedHiddenAsChildrenOfTheMainWindow() {
        open(LessonEdition::Author);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Практическое занятие №1"));
        QCOMPARE(text("Label1"), QStringLiteral("Расчет затухания в оптических кабелях"));
        QCOMPARE(ctl<QComboBox>("ComboBox1")->count(), 10);
        // The list runs by last digit: index 0 is variant 1 and index 9, shown as "0", is variant
        // 10.
        QCOMPARE(ctl<QComboBox>("ComboBox1")->itemText(9), QStringLiteral("0"));
        QVERIFY(!ctl<QComboBox>("ComboBox1")->isEditable());
        QCOMPARE(ctl<QPlainTextEdit>("Memo1")->toPlainText(),
                 QStringLiteral("Задача №1\nОпределить, на сколько изменятся собственные потери "
                                "в оптическом волокне, если передача сигналов будет\n"
                                "осуществляться не в третьтем, а в первом окне проозрачности."));
        QCOMPARE(form_->results()->windowTitle(), QStringLiteral("Результат"));
        QCOMPARE(form_->results()->size(), QSize(696, 480));
        // Solution windows are numbered from 4: the window for problem p is solution(p + 3), so 4
        // belongs to problem 1 and 9 to problem 6.
        QCOMPARE(form_->solution(4)->windowTitle(),
                 QStringLiteral("Правильное решение задачи №1."));
        QCOMPARE(form_->solution(4)->size(), QSize(696, 607));
        QCOMPARE(form_->solution(9)->windowTitle(), QStringLiteral("Правильное решение задачи №6"));
        QCOMPARE(form_->solution(9)->size(), QSize(696, 506));
        QCOMPARE(form_->editor()->size(), QSize(696, 480));
        for (QWidget* w : std::initializer_list<QWidget*>{form_->results(), form_->solution(4),
                                                          form_->solution(9), form_->editor()}) {
            QVERIFY(!w->isVisible());
            // Parent and window at once: the main window destroys them with itself, yet each is a
            // top-level window of its own.
            QCOMPARE(w->parentWidget(), form_.get());
            QVERIFY(w->isWindow());
        }
        // The form itself is shown by open(), so a false here means that the control is hidden on
        // its own account until the run starts.
        QVERIFY(!ctl("Label18")->isVisible());
        QVERIFY(!ctl("Edit2")->isVisible());
        QVERIFY(!ctl("Edit5")->isVisible());
    }

    void secondaryWindowsAreNonModalAndStayAboveTheMainWindow() {
        open(LessonEdition::Author);
        for (QWidget* w : std::initializer_list<QWidget*>{form_->results(), form_->solution(6),
                                                          form_->editor()}) {
            // The list holds plain QWidget pointers, while showNonModal() belongs to
            // SecondaryWindow, the common base of these windows.
            static_cast<lessons::SecondaryWindow*>(w)->showNonModal();
            QVERIFY(w->isVisible());
            QCOMPARE(w->windowModality(), Qt::NonModal);
            // The native window exists only once the widget has been shown, so the handle is
            // looked at after showNonModal().
            QVERIFY(w->windowHandle() != nullptr);
            // The transient parent is what tells the window system to keep this window above the
            // main one without blocking it.
            QCOMPARE(w->windowHandle()->transientParent(), form_->windowHandle());
            w->close();
            QVERIFY(!w->isVisible());
        }
        // Eight in the author edition: the results, the editor and six solutions.
        QCOMPARE(form_->findChildren<lessons::SecondaryWindow*>().size(), qsizetype{8});
    }

    void everySecondaryWindowShowsItsControlsHoweverItIsOpened() {
        // Found as children, not through the accessors, which hand a window out with its
        // controls: a window opened by show() alone brings them too.
        open(LessonEdition::Author);
        const auto windows = form_->findChildren<lessons::SecondaryWindow*>();
        QCOMPARE(windows.size(), qsizetype{8});
        for (lessons::SecondaryWindow* w : windows) {
            w->show();
            QVERIFY2(!w->findChildren<QLabel*>().isEmpty(), qPrintable(w->objectName()));
            w->close();
        }
    }

    // Walks the ring of focus links from Edit1 until it comes round to Edit1 again, noting the
    // controls that take focus by Tab.
    void theEditorsKeyboardOrderPutsTheButtonsBeforeEdit17() {
        open(LessonEdition::Author);
        auto* editor = form_->editor();
        QStringList order;
        QWidget* w = in(editor, "Edit1");
        // A do loop, because the start is also the end mark and a plain while would stop at once.
        // The limit of 40 leaves room for the 21 expected names and ends a ring that keeps adding
        // names without returning to Edit1.
        do {
            // focusPolicy() is a set of bits. StrongFocus contains the TabFocus bit, so such
            // controls count, while labels with no focus policy are passed over.
            if (w->focusPolicy() & Qt::TabFocus) {
                order << w->objectName();
            }
            w = w->nextInFocusChain();
        } while (w != in(editor, "Edit1") && order.size() < 40);
        // Sixteen edits, two buttons, two more edits and the last button, 21 names in all. The
        // order is by position in the chain, not by number.
        QStringList expected;
        for (int n = 1; n <= 16; ++n) {
            expected << QStringLiteral("Edit%1").arg(n);
        }
        expected << QStringLiteral("Button1") << QStringLiteral("Button2")
                 << QStringLiteral("Edit17") << QStringLiteral("Edit18")
                 << QStringLiteral("Button3");
        QCOMPARE(order, expected);
    }

    // Button1 and Button5 are missing from both rows, since after the start the one is disabled
    // and the other waits for all six answers. Edit3 and Edit4 appear for problem 2 alone, Edit9
    // and Edit11 for problem 3, and Button6 in the author edition.
    void tabWalksTheMainWindowTopToBottom_data() {
        QTest::addColumn<bool>("author");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("expected");
        QTest::newRow("problem 2")
            << false << 2
            << QStringLiteral("Edit1 ComboBox1 Memo1 Edit5 Edit6 Edit7 Edit2 "
                              "Edit3 Edit4 Button2 Button3 Button4");
        QTest::newRow("problem 3, author")
            << true << 3
            << QStringLiteral("Edit1 ComboBox1 Memo1 Edit5 Edit6 Edit7 Edit9 Edit11 Edit2 Button2 "
                              "Button3 Button4 Button6");
    }
    void tabWalksTheMainWindowTopToBottom() {
        QFETCH(bool, author);
        QFETCH(int, problem);
        QFETCH(QString, expected);
        open(author ? LessonEdition::Author : LessonEdition::Student);
        click("Button1");
        goTo(problem);
        // The controls Tab reaches: shown, enabled and taking focus by Tab.
        QStringList order;
        QWidget* w = ctl("Edit1");
        do {
            // The chain links hidden and disabled controls as well, and Tab steps over them, so
            // they are filtered here.
            if (w->window() == form_.get() && w->isVisible() && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus)) {
                order << w->objectName();
            }
            w = w->nextInFocusChain();
        } while (w != ctl("Edit1") && order.size() < 60);
        // Joined into one string, so that a failure prints the whole order and not just the first
        // difference.
        QCOMPARE(order.join(u' '), expected);
    }

    void studentEditionHasNoEditor() {
        open(LessonEdition::Student);
        // The student edition returns null here, so code that serves both editions must test
        // editor() before using it.
        QVERIFY(form_->editor() == nullptr);
        // The name Button6 exists twice: in the author's main window, where it opens the editor,
        // and in the results window. Only the window test in has() tells them apart.
        QVERIFY(!has(form_.get(), "Button6"));
        QVERIFY(has(form_->results(), "Button6")); // "Посмотреть решение" of row 6
    }

    // Problem 0 stands for a run that has not been started. The answer button is enabled in all
    // the rows, before the start and after the check included.
    void buttonsFollowTheRun_data() {
        QTest::addColumn<int>("problem");
        QTest::addColumn<bool>("allAnswered");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<Enabled>("expected");
        // start previous next answer check
        QTest::newRow("not started")
            << 0 << false << false << Enabled{true, false, false, true, false};
        QTest::newRow("problem 1")
            << 1 << false << false << Enabled{false, false, true, true, false};
        QTest::newRow("problem 3")
            << 3 << false << false << Enabled{false, true, true, true, false};
        QTest::newRow("problem 6")
            << 6 << false << false << Enabled{false, true, false, true, false};
        // Check becomes available on any problem once all six have answers. It is not tied to the
        // last one.
        QTest::newRow("all answered, on 2")
            << 2 << true << false << Enabled{false, true, true, true, true};
        QTest::newRow("checked, on 6")
            << 6 << true << true << Enabled{false, true, false, true, false};
        // Moving still works after the check: from 6 the row goes back to 1, where previous is off
        // and next is on.
        QTest::newRow("checked, back on 1")
            << 1 << true << true << Enabled{false, false, true, true, false};
    }
    void buttonsFollowTheRun() {
        QFETCH(int, problem);
        QFETCH(bool, allAnswered);
        QFETCH(bool, checked);
        QFETCH(Enabled, expected);
        // The author edition, because Button6 is checked below for all rows.
        open(LessonEdition::Author);
        // Rows build on each other: a checked run needs all answers first, and answers need a
        // started run. goTo() comes last, because answerAll() leaves problem 6 on screen.
        if (problem > 0) {
            click("Button1");
            if (allAnswered) {
                answerAll(QStringLiteral("1"));
            }
            if (checked) {
                click("Button5");
                QVERIFY(form_->results()->isVisible());
            }
            goTo(problem);
        }
        const Enabled got = buttons();
        QCOMPARE(got.start, expected.start);
        QCOMPARE(got.previous, expected.previous);
        QCOMPARE(got.next, expected.next);
        QCOMPARE(got.answer, expected.answer);
        QCOMPARE(got.check, expected.check);
        QVERIFY(ctl("Button6")->isEnabled());
        // After the check the answer fields are locked, although the answer button itself stays
        // enabled.
        QCOMPARE(ctl("Edit2")->isEnabled(), !checked);
        QCOMPARE(ctl("Edit3")->isEnabled(), !checked);
        QVERIFY(messages_.empty());
    }

    // With nothing typed, the answer button gives the request for an answer even before the start,
    // and nothing is stored.
    void answerBeforeTheStartAsksForAnAnswerWithTheBeep() {
        open();
        click("Button2");
        QCOMPARE(messages_.size(), std::size_t{1});
        QCOMPARE(messages_[0].text, QStringLiteral("Вы должны ввести ответ!"));
        QVERIFY(messages_[0].withBeep);
        QCOMPARE(messages_[0].kind, common::MessageKind::Information);
        QCOMPARE(form_->run().answeredCount(), 0);
    }

    void startShowsProblem1OfTheChosenVariant() {
        open();
        ctl<QComboBox>("ComboBox1")->setCurrentIndex(9); // "0" is variant 10
        click("Button1");
        QCOMPARE(form_->run().variantNumber(), 10);
        const auto table = readTable();
        // The expected text is computed from the file with the same formatter, three significant
        // digits and a comma, so the test does not depend on the demo values.
        QCOMPARE(text("Edit5"), QString::fromStdString(lessons::FormatGeneral(
                                    table.value(10, lesson1::P1_Delta), 3, ',')));
        QVERIFY(ctl("Label18")->isVisible() && ctl("Label19")->isVisible());
        QVERIFY(ctl("Edit2")->isVisible() && ctl("Label5")->isVisible());
        // Edit3 belongs to the three answers of problem 2; problem 1 shows Edit2 alone.
        QVERIFY(!ctl("Edit3")->isVisible());
        QCOMPARE(ctl<QPlainTextEdit>("Memo1")->toPlainText().section(u'\n', 0, 0),
                 QStringLiteral("Задача №1 "));
        // Another choice after the start changes nothing.
        ctl<QComboBox>("ComboBox1")->setCurrentIndex(0);
        // Next and back displays problem 1 again, which is where a changed selection could have
        // slipped in.
        click("Button4");
        click("Button3");
        QCOMPARE(form_->run().variantNumber(), 10);
    }

    // The two rows take different paths into the selector: by an item's text, and by a row number.
    void theVariantChosenThroughTheAccessibilityInterfaceIsTheOneUsed_data() {
        QTest::addColumn<bool>("byToggle");
        QTest::addColumn<int>("variant");
        QTest::newRow("item's Toggle, \"0\"") << true << 10;
        QTest::newRow("list's row selection, \"5\"") << false << 5;
    }
    void theVariantChosenThroughTheAccessibilityInterfaceIsTheOneUsed() {
        QFETCH(bool, byToggle);
        QFETCH(int, variant);
        open();
        auto* combo = ctl<QComboBox>("ComboBox1");
        // Item text and row differ from the variant number. Variant 10 is chosen by the text 10 %
        // 10 = "0", and variant 5 by row 5 - 1 = 4.
        QVERIFY(byToggle ? accessible::chooseByToggle(combo, QString::number(variant % 10))
                         : accessible::chooseBySelection(combo, variant - 1));
        // Checked before the start, so that a failure shows whether the selection or the start
        // lost the choice.
        QCOMPARE(combo->currentIndex(), variant - 1);
        QVERIFY(accessible::press(ctl("Button1")));
        QCOMPARE(form_->run().variantNumber(), variant);
        QCOMPARE(text("Edit5"), QString::fromStdString(lessons::FormatGeneral(
                                    readTable().value(variant, lesson1::P1_Delta), 3, ',')));
    }

    void aRowSelectedInTheOpenedListIsTheVariantChosen() {
        // The list made by opening it (pointer, Alt+Down), and then reached by a screen reader
        // through its own window, not through the selector.
        open();
        auto* combo = ctl<QComboBox>("ComboBox1");
        // Opening the list first matters: the view is then in a window of its own, which the test
        // reaches through view() instead of through the combo box.
        combo->showPopup();
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(combo->view());
        QVERIFY(list != nullptr && list->tableInterface() != nullptr);
        // Row 4 is the item "5". The selection has to reach the combo box and close the list as
        // well.
        QVERIFY(list->tableInterface()->selectRow(4));
        QCOMPARE(combo->currentIndex(), 4);
        QVERIFY(!combo->view()->isVisible());
    }

    // The same control holds different quantities: Edit5 is Δ in problem 1, λ₁ in problem 2 and x
    // in problem 4. Its accessible name therefore has to change with each display, and a name set
    // only once would fail here.
    void everyFieldAndPictureIsNamedByWhatItHolds_data() {
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        // Shortens the table. The row is titled by problem and control, such as "2 Edit5", so a
        // failure names the place.
        const auto row = [](int problem, const char* control, const char* name) {
            QTest::addRow("%d %s", problem, control)
                << problem << QString::fromUtf8(control) << QString::fromUtf8(name);
        };
        row(1, "Edit5", "Δ, относительная разность показателей преломления");
        row(1, "Edit6", "n₂, показатель преломления оболочки");
        row(1, "Edit7", "tg δ, тангенс угла диэлектрических потерь");
        row(1, "Image2", "tg δ");
        row(1, "Edit2", "Δα, изменение собственных потерь, дБ/км");
        row(2, "Edit5", "λ₁, первая длина волны, мкм");
        row(2, "Image1", "λ₁");
        row(2, "Edit4", "α₃, дополнительное затухание на длине волны λ₃, дБ/км");
        row(3, "Edit6", "Nн, число микроизгибов");
        row(3, "Edit11", "Eс, модуль упругости сердцевины, Н/м²");
        row(4, "Edit5", "x, радиальное смещение торцов, мкм");
        row(4, "Edit2", "αр, потери из-за радиального смещения торцов, дБ");
        row(5, "Edit6", "n₁, показатель преломления сердцевины");
        row(5, "Edit7", "θ, угловое смещение торцов, градусы");
        row(6, "Edit7", "s, осевое смещение торцов, мкм");
        row(6, "Image1", "Δ"); // the picture kept from problem 5
    }
    void everyFieldAndPictureIsNamedByWhatItHolds() {
        QFETCH(int, problem);
        QFETCH(QString, control);
        QFETCH(QString, name);
        open();
        click("Button1");
        goTo(problem);
        QCOMPARE(accessible::name(ctl(control.toUtf8().constData())), name);
        // Every shown edit box and picture of the problem has a name, each edit box its own.
        QStringList editNames;
        for (QWidget* w : form_->findChildren<QWidget*>()) {
            const bool edit = qobject_cast<QLineEdit*>(w) != nullptr;
            // Pictures are labels too and are told from captions by the object name, which starts
            // with "Image".
            const bool picture =
                qobject_cast<QLabel*>(w) != nullptr && w->objectName().startsWith(u"Image");
            if (w->window() == form_.get() && w->isVisible() && (edit || picture)) {
                QVERIFY2(!accessible::name(w).isEmpty(), qPrintable(w->objectName()));
                if (edit) {
                    editNames << accessible::name(w);
                }
            }
        }
        // Removing duplicates must not shorten the list. Pictures are left out of this count,
        // since a picture may share its name with another control.
        const qsizetype shown = editNames.size();
        editNames.removeDuplicates();
        QCOMPARE(editNames.size(), shown);
    }

    // Runs the same lesson twice, on two forms one after the other, and compares all label texts
    // of the results window.
    void aWholeLessonThroughTheAccessibilityInterfaceEndsAsWithThePointer() {
        // With the pointer and the keys.
        const QStringList answers = {QStringLiteral("0,5"), QStringLiteral("0,6"),
                                     QStringLiteral("0,7"), QStringLiteral("0,2"),
                                     QStringLiteral("0,3"), QStringLiteral("0,4")};
        // Reads whichever form is open when it is called, so it serves both passes. Each text
        // carries its label's name, and sorting makes the comparison independent of the order in
        // which the labels were created.
        const auto results = [this] {
            QStringList texts;
            for (QLabel* l : form_->results()->findChildren<QLabel*>()) {
                texts << l->objectName() + u'=' + l->text();
            }
            texts.sort();
            return texts;
        };
        open();
        type("Edit1", QStringLiteral("Ivanov"));
        // Index 2 is the item "3", the same variant that the second pass chooses by text.
        ctl<QComboBox>("ComboBox1")->setCurrentIndex(2);
        click("Button1");
        for (int problem = 1; problem <= 6; ++problem) {
            goTo(problem);
            type("Edit2", answers[problem - 1]);
            if (problem == 2) {
                type("Edit3", QStringLiteral("0,8"));
                type("Edit4", QStringLiteral("0,9"));
            }
            click("Button2");
        }
        click("Button5");
        // Plain texts, which stay valid when the next open() destroys this form.
        const QStringList byPointer = results();
        QVERIFY(form_->results()->isVisible());

        // Through the accessibility interface alone.
        open();
        accessible::setText(ctl("Edit1"), QStringLiteral("Ivanov"));
        QVERIFY(accessible::chooseByToggle(ctl("ComboBox1"), QStringLiteral("3")));
        QVERIFY(accessible::press(ctl("Button1")));
        for (int problem = 1; problem <= 6; ++problem) {
            // The start already shows problem 1, so next is pressed only before problems 2 to 6.
            if (problem > 1) {
                QVERIFY(accessible::press(ctl("Button4")));
            }
            accessible::setText(ctl("Edit2"), answers[problem - 1]);
            if (problem == 2) {
                accessible::setText(ctl("Edit3"), QStringLiteral("0,8"));
                accessible::setText(ctl("Edit4"), QStringLiteral("0,9"));
            }
            QVERIFY(accessible::press(ctl("Button2")));
        }
        QVERIFY(accessible::press(ctl("Button5")));
        QCOMPARE(form_->run().variantNumber(), 3);
        QCOMPARE(results(), byPointer);
        // Covers both passes, since messages_ is emptied only before the test.
        QVERIFY(messages_.empty());

        // Each solution picture reads its worked solution with the variant's numbers.
        QVERIFY(accessible::press(in(form_->results(), "Button5")));
        // Window 8 is that of problem 5, by the offset of 3.
        auto* solution = form_->solution(8);
        QVERIFY(solution->isVisible());
        const QString read = accessible::description(solution->picture());
        // The window and its picture give the same description, so a screen reader gets the
        // solution from either one.
        QCOMPARE(accessible::description(solution), read);
        QVERIFY2(read.startsWith(QStringLiteral("Решение задачи №5\n1. Показатель преломления "
                                                "оболочки:\nn₂ = n₁ · √(1 − 2Δ) = ")),
                 qPrintable(read));
        // Each number placed on the picture has to occur in the description as well, in the same
        // spelling.
        for (int n = 1; n <= 4; ++n) {
            const QString value =
                label(solution, QStringLiteral("Label%1").arg(n).toUtf8().constData());
            QVERIFY(!value.isEmpty());
            QVERIFY2(read.contains(value), qPrintable(value));
        }
        QVERIFY(read.contains(QStringLiteral("NA = √(n₁² − n₂²) = ")));
    }

    // Both rows show the same stored numbers. 0.0012346 has three significant digits for the
    // student (0,00123) and four for the author (0,001235), while the tangent 2,00E-11 has one
    // decimal fewer for the author (2,0E-11).
    void theTwoEditionsShowTheGivensAndStatementTheirWay_data() {
        QTest::addColumn<bool>("author");
        QTest::addColumn<QString>("delta");
        QTest::addColumn<QString>("tgDelta");
        QTest::addColumn<int>("memoLines");
        QTest::newRow("student") << false << QStringLiteral("0,00123") << QStringLiteral("2,00E-11")
                                 << 3;
        QTest::newRow("author") << true << QStringLiteral("0,001235") << QStringLiteral("2,0E-11")
                                << 2;
    }
    void theTwoEditionsShowTheGivensAndStatementTheirWay() {
        QFETCH(bool, author);
        QFETCH(QString, delta);
        QFETCH(QString, tgDelta);
        QFETCH(int, memoLines);
        // Written before the form is opened. No variant is chosen in the test, so the run takes
        // the first one, whose record is changed here.
        auto table = readTable();
        table.setValue(1, lesson1::P1_Delta, 0.0012346);
        table.setValue(1, lesson1::P1_TgDelta, 2.0);
        table.setValue(1, lesson1::P3_E0, 5.0);
        table.setValue(1, lesson1::P3_Ec, 7.0);
        writeTable(table);
        open(author ? LessonEdition::Author : LessonEdition::Student);
        click("Button1");
        QCOMPARE(text("Edit5"), delta);
        QCOMPARE(text("Edit7"), tgDelta);
        QCOMPARE(ctl<QPlainTextEdit>("Memo1")->document()->blockCount(), memoLines);
        goTo(3);
        // The table holds scaled numbers and the display adds the power of ten: the stored 5.0
        // shows as 5,00E+08 and 7.0 as 7,00E+10, just as the tangent's 2.0 shows as 2,00E-11.
        QCOMPARE(text("Edit9"), QStringLiteral("5,00E+08"));
        QCOMPARE(text("Edit11"), QStringLiteral("7,00E+10"));
        QCOMPARE(text("Label9"), QStringLiteral("N="));
        QCOMPARE(text("Label10"), QStringLiteral("н"));
        goTo(4);
        const QString memo = ctl<QPlainTextEdit>("Memo1")->toPlainText();
        QVERIFY(memo.endsWith(QStringLiteral("\nСмещение торцов дано в мкм.")));
        // Counts line breaks, not lines: two breaks are three lines for the author and three
        // breaks are four for the student. The student's text is one line longer here, as it is
        // for problem 1.
        QCOMPARE(memo.count(u'\n'), author ? 2 : 3);
    }

    void movesClearEdit2AndKeepHiddenAnswerFields() {
        open();
        click("Button1");
        goTo(2);
        QCOMPARE(text("Label5"), QStringLiteral("дБ/км"));
        type("Edit2", QStringLiteral("0,5"));
        type("Edit3", QStringLiteral("0,6"));
        type("Edit4", QStringLiteral("0,7"));
        click("Button2");
        // The three fields arrive in the order Edit2, Edit3, Edit4, parsed with the comma.
        QCOMPARE(form_->run().answers(2), (std::vector<double>{0.5, 0.6, 0.7}));
        goTo(1);
        QCOMPARE(text("Edit2"), QString());
        QVERIFY(!ctl("Edit3")->isVisible() && !ctl("Edit4")->isVisible());
        QVERIFY(!ctl("Image4")->isVisible() && !ctl("Label7")->isVisible());
        // Only Edit2 is emptied by a move. Edit3 is hidden and keeps its text, which the step on
        // problem 3 below depends on.
        QCOMPARE(text("Edit3"), QStringLiteral("0,6"));
        // On problem 3 the hidden Edit3 still holds text: no request for an answer, but the
        // empty Edit2 does not convert.
        goTo(3);
        click("Button2");
        QCOMPARE(messageTexts(),
                 QStringList{QStringLiteral("'' is not a valid floating point value")});
        // A failed conversion does not count as an answer, so the problem stays open for the
        // check.
        QVERIFY(!form_->run().answered(3));
        goTo(4);
        QCOMPARE(text("Label5"), QStringLiteral("дБ"));
        QVERIFY(!ctl("Label9")->isVisible());
    }

    void theSubscriptStandsRightBehindItsLetter() {
        // Label10 sits in the gap after the letter of Label9: "n" of "n=", the wider "N" of "N=".
        open();
        click("Button1");
        for (int problem : {1, 3, 5}) {
            goTo(problem);
            auto* symbol = ctl<QLabel>("Label9");
            // The text up to the equals sign: "N=" gives "N". Its width in the label's own font is
            // the distance at which Label10 has to start.
            const QString letter = symbol->text().left(symbol->text().indexOf(u'='));
            QCOMPARE(ctl("Label10")->x(),
                     symbol->x() + QFontMetrics(symbol->font()).horizontalAdvance(letter));
        }
    }

    void anUnparsableFieldOfProblem2StopsTheStore() {
        open();
        click("Button1");
        goTo(2);
        type("Edit2", QStringLiteral("0,25"));
        // A point instead of the locale's comma, which makes this field unparsable while its
        // neighbours are fine.
        type("Edit3", QStringLiteral("0.3"));
        type("Edit4", QStringLiteral("0,4"));
        click("Button2");
        QCOMPARE(messageTexts(),
                 QStringList{QStringLiteral("'0.3' is not a valid floating point value")});
        QCOMPARE(messages_[0].kind, common::MessageKind::Error);
        // Fields are converted and stored one after the other. The first is already in when the
        // second fails, and the third is never reached, so it keeps its 0. Answers are counted
        // from 1.
        QCOMPARE(form_->run().answer(2, 1), 0.25);
        QCOMPARE(form_->run().answer(2, 2), 0.0);
        QCOMPARE(form_->run().answer(2, 3), 0.0);
        QVERIFY(!form_->run().answered(2));
    }

    // The row with repeats makes eight stores and reaches problem 4 only with the last, so it
    // would fail if stores were counted instead of distinct problems.
    void checkIsEnabledOnlyAfterAllSixProblemsInAnyOrder_data() {
        QTest::addColumn<std::vector<int>>("order");
        QTest::newRow("in order") << std::vector<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("backwards") << std::vector<int>{6, 5, 4, 3, 2, 1};
        QTest::newRow("with repeats") << std::vector<int>{2, 2, 5, 1, 5, 3, 6, 4};
    }
    void checkIsEnabledOnlyAfterAllSixProblemsInAnyOrder() {
        QFETCH(std::vector<int>, order);
        open();
        click("Button1");
        for (std::size_t i = 0; i < order.size(); ++i) {
            // Looked at before each store, the last one included, so enabling too early is caught
            // at the step where it happens.
            QVERIFY(!ctl("Button5")->isEnabled());
            goTo(order[i]);
            answer(QStringLiteral("1"));
        }
        QVERIFY(ctl("Button5")->isEnabled());
        QVERIFY(messages_.empty());
    }

    // Mixes right, wrong and skipped answers: 1, 3 and 6 are given their correct text, 2 and 5 a
    // wrong value, and 4 a zero.
    void checkFillsTheResultsAndSkipsAZeroAnswer() {
        open();
        type("Edit1", QStringLiteral("ABC"));
        click("Button1");
        for (int problem = 1; problem <= 6; ++problem) {
            goTo(problem);
            if (problem == 4) {
                answer(QStringLiteral("0"));
            } else if (problem == 5) {
                answer(QStringLiteral("123"));
            } else if (problem == 2) {
                answer(QStringLiteral("0,1"));
            } else {
                answer(correctText(problem, 1));
            }
        }
        click("Button5");
        QVERIFY(messages_.empty());
        QWidget* results = form_->results();
        QVERIFY(results->isVisible());
        QCOMPARE(label(results, "Label33"), QStringLiteral("Вот Ваш результат, ABC"));
        QCOMPARE(label(results, "Label11"), correctText(1, 1));
        // The verdicts stand in Label23 to Label28, one for each problem in order, so Label26 is
        // that of problem 4.
        QCOMPARE(label(results, "Label23"), QStringLiteral("Правильно!"));
        QCOMPARE(label(results, "Label24"), QStringLiteral("Неправильно!"));
        QCOMPARE(label(results, "Label31"), QStringLiteral("0,1"));
        QCOMPARE(label(results, "Label27"), QStringLiteral("Неправильно!"));
        QCOMPARE(label(results, "Label28"), QStringLiteral("Правильно!"));
        // Problem 4 skipped: its row and its solution window's label stay empty.
        QCOMPARE(label(results, "Label14"), QString());
        QCOMPARE(label(results, "Label20"), QString());
        QCOMPARE(label(results, "Label26"), QString());
        // The solution window of problem 4, again by the offset of 3. The neighbouring windows
        // below show that the skip does not stop the other problems from being filled in.
        QCOMPARE(label(form_->solution(7), "Label1"), QString());
        QVERIFY(!label(form_->solution(4), "Label6").isEmpty());
        QVERIFY(label(form_->solution(9), "Label4").endsWith(QStringLiteral(" дБ")));
        // A successful check switches its own button off until something is stored again.
        QVERIFY(!ctl("Button5")->isEnabled());

        // A second check after storing again sets the heading once more, not twice.
        click("Button2");
        // One store is enough, since the other five problems still count as answered.
        QVERIFY(ctl("Button5")->isEnabled());
        results->close();
        QVERIFY(!results->isVisible());
        click("Button5");
        QVERIFY(results->isVisible());
        QCOMPARE(label(results, "Label33"), QStringLiteral("Вот Ваш результат, ABC"));
        QCOMPARE(label(results, "Label23"), QStringLiteral("Правильно!"));
        QCOMPARE(label(results, "Label26"), QString());
    }

    void theResultsWindowShowsTheLongestAnswersWhole() {
        // G3 texts run to nine characters; row 2 shows three of them side by side in the window's
        // fixed width.
        open();
        click("Button1");
        for (int problem = 1; problem <= 6; ++problem) {
            goTo(problem);
            // Both texts are nine characters long: "-0,000123" is the longest fixed form and
            // "-1,23E-15" the longest with an exponent.
            answer(problem == 1 ? QStringLiteral("-0,000123") : QStringLiteral("-1,23E-15"));
        }
        click("Button5");
        QWidget* results = form_->results();
        QVERIFY(results->isVisible());
        QCOMPARE(label(results, "Label32"), QStringLiteral("-1,23E-15"));
        // Lets pending layout events run, so that the sizes measured below are the final ones.
        QApplication::processEvents();
        for (QLabel* l : results->findChildren<QLabel*>()) {
            // A label narrower than its size hint would cut its text.
            QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->objectName()));
            // The label's rectangle is moved into the window's coordinates first, since its own
            // position is relative to its direct parent.
            QVERIFY2(results->rect().contains(QRect(l->mapTo(results, QPoint()), l->size())),
                     qPrintable(l->objectName()));
        }
    }

    void aFaultInTheCheckStopsItAndKeepsCheckEnabled() {
        lesson1::VariantTable zeros;
        writeTable(zeros); // an all-zero variant faults in problem 2 (a wavelength of 0)
        open();
        click("Button1");
        // The zeros do no harm to storing. The fault comes only when the check computes the
        // correct answers.
        answerAll(QStringLiteral("1"));
        click("Button5");
        QCOMPARE(messages_.size(), std::size_t{1});
        QCOMPARE(messages_[0].kind, common::MessageKind::Error);
        QVERIFY(!form_->results()->isVisible());
        // The check stays available and the fields stay unlocked, so the state is that of a run
        // not yet checked.
        QVERIFY(ctl("Button5")->isEnabled());
        QVERIFY(ctl("Edit2")->isEnabled());
        QCOMPARE(label(form_->results(), "Label33"), QStringLiteral("Вот Ваш результат"));
    }

    // The check works on the values read at the last display of a problem and does not read the
    // file itself.
    void theCheckJudgesWithTheValuesOfTheLastDisplay() {
        open();
        click("Button1");
        for (int problem = 1; problem <= 6; ++problem) {
            goTo(problem);
            // Problem 2 is only given some valid non-zero text, that of problem 1, because all six
            // must be answered. Its verdict is not looked at.
            answer(correctText(problem == 2 ? 1 : problem, 1));
        }
        auto table = readTable();
        // Doubling the offset changes the correct answer of problem 4, so a check that read the
        // file again would call the stored answer wrong.
        table.setValue(1, lesson1::P4_Offset, table.value(1, lesson1::P4_Offset) * 2);
        writeTable(table); // no display since: the check still sees the old offset
        click("Button5");
        QCOMPARE(label(form_->results(), "Label26"), QStringLiteral("Правильно!"));
    }

    void anEditorLoadWithoutAFileKeepsTheTablesContents() {
        open(LessonEdition::Author);
        auto* editor = form_->editor();
        click(editor, "Button3");
        const QString loaded = in<QLineEdit>(editor, "Edit14")->text();
        // Typing changes only the field. The table takes the value when the variant is stored, so
        // the next load can replace this 9.
        in<QLineEdit>(editor, "Edit14")->setText(QStringLiteral("9"));
        QVERIFY(QFile::remove(QStringLiteral("dano.dat")));
        click(editor, "Button3");
        QVERIFY(messages_.empty());
        // With no file to read, the load fills the fields from the table in memory, which still
        // holds the values of the first load.
        QCOMPARE(in<QLineEdit>(editor, "Edit14")->text(), loaded);
        QCOMPARE(label(editor, "Label23"), QStringLiteral("Вариант №1"));
    }

    void solutionButtonsOpenOneWindowAndReloadItsPicture() {
        open();
        click("Button1");
        answerAll(QStringLiteral("1"));
        click("Button5");
        auto* solution = form_->solution(5);
        // Button2 of the results window opens the solution of problem 2, which is window 5.
        click(form_->results(), "Button2");
        QVERIFY(solution->isVisible());
        QVERIFY(!in<QLabel>(solution, "Image1")->pixmap().isNull());
        QCOMPARE(in<QLabel>(solution, "Image1")->pixmap().size(), QSize(696, 480));
        QVERIFY(label(solution, "Label1").endsWith(QStringLiteral(" дБ/км")));
        solution->close();
        QVERIFY(!solution->isVisible());
        // Taking the picture away between two openings shows that it is loaded at each click and
        // not kept from the first.
        QVERIFY(QFile::remove(QStringLiteral("images/решение№2.bmp")));
        click(form_->results(), "Button2");
        QVERIFY(solution->isVisible()); // shown first, then the load fails
        QCOMPARE(
            messageTexts(),
            QStringList{QStringLiteral(
                "Не удается открыть файл \"images/решение№2.bmp\": нет такого файла или папки")});
        QVERIFY(!in<QLabel>(solution, "Image1")->pixmap().isNull()); // the previous picture
        QVERIFY(!label(solution, "Label1").isEmpty());
        // Still six, so opening a window again reuses it and does not create another.
        QCOMPARE(form_->findChildren<lessons::SolutionWindow*>().size(), qsizetype{6});
        // Row 6's handler opens the sixth problem's window.
        QVERIFY(!form_->solution(9)->isVisible());
        // Calls the handler directly instead of clicking the button.
        form_->results()->Button6Click();
        QVERIFY(form_->solution(9)->isVisible());
        QVERIFY(!in<QLabel>(form_->solution(9), "Image1")->pixmap().isNull());
    }

    // A screen reader hears the worked solution when the window opens, and the results rows
    // with their problems; a long name is cut on the screen, never in its tooltip or name.
    void theResultsAndSolutionsAreReadWithTheirProblems() {
        open();
        // Seven repeats make a name far wider than the results window, which forces the heading to
        // be shortened.
        const QString name =
            QString(QStringLiteral("Константинопольский-Ааааааааааааааааааааааааа ")).repeated(7);
        accessible::setText(ctl("Edit1"), name);
        click("Button1");
        answerAll(QStringLiteral("1"));
        click("Button5");
        auto* results = form_->results();
        auto* heading = in<QLabel>(results, "Label33");
        const QString full = QStringLiteral("Вот Ваш результат, ") + name;
        // The full text survives in the tooltip and the accessible name, down to the trailing
        // space, while only the visible text ends in an ellipsis.
        QCOMPARE(heading->toolTip(), full);
        QCOMPARE(accessible::name(heading), full);
        QVERIFY(heading->text().endsWith(QStringLiteral("…")));
        QVERIFY(heading->sizeHint().width() <= results->width());
        QCOMPARE(accessible::name(in<QWidget>(results, "Button3")),
                 QStringLiteral("Посмотреть решение задачи 3"));
        QCOMPARE(accessible::name(in<QWidget>(results, "Label25")),
                 QStringLiteral("Задача 3, вывод: ") + label(results, "Label25"));
        QVERIFY(accessible::description(in<QWidget>(results, "Button3"))
                    .startsWith(QStringLiteral("Задача 3. Правильный ответ: ") +
                                label(results, "Label13")));

        QVERIFY(accessible::press(in<QWidget>(results, "Button3")));
        auto* solution = form_->solution(6);
        // The window system activates a window in its own time, so the test waits for that before
        // it looks at the focus.
        QVERIFY(QTest::qWaitForWindowActive(solution));
        // Focus lands on the picture, because it carries the description that a screen reader then
        // speaks.
        QCOMPARE(solution->focusWidget(), in<QWidget>(solution, "Image1"));
        QVERIFY(!solution->description().isEmpty());
        QCOMPARE(accessible::description(solution->focusWidget()), solution->description());
    }

    // No run is started here, so the description has to exist without any answers or results.
    void aSolutionShownBeforeAnyCheckIsDescribed() {
        open();
        auto* solution = form_->solution(4);
        solution->showNonModal();
        QVERIFY(!solution->description().isEmpty());
        QCOMPARE(accessible::description(solution->picture()), solution->description());
        QCOMPARE(accessible::description(solution), solution->description());
    }

    void aMissingPictureStopsTheDisplay() {
        open();
        click("Button1");
        goTo(2);
        const QString givenOf2 = text("Edit5");
        // This picture is needed for problem 3, so problem 2 can still be displayed before it is
        // missed.
        QVERIFY(QFile::remove(QStringLiteral("images/31.bmp")));
        click("Button4");
        QCOMPARE(messageTexts(),
                 QStringList{QStringLiteral(
                     "Не удается открыть файл \"images/31.bmp\": нет такого файла или папки")});
        // The run moves on before the display is attempted. After the failure the current problem
        // is 3, while the screen still shows the givens of 2.
        QCOMPARE(form_->run().currentProblem(), 3);
        // showdata did not run: statement and givens are still problem 2's.
        QVERIFY(
            ctl<QPlainTextEdit>("Memo1")->toPlainText().startsWith(QStringLiteral("Задача №2")));
        QCOMPARE(text("Edit5"), givenOf2);
        QVERIFY(ctl("Button3")->isEnabled() && ctl("Button4")->isEnabled());
    }

    void aMissingPictureAtTheStartLeavesStartEnabled() {
        QVERIFY(QFile::remove(QStringLiteral("images/12.bmp")));
        open();
        click("Button1");
        QCOMPARE(messageTexts(),
                 QStringList{QStringLiteral(
                     "Не удается открыть файл \"images/12.bmp\": нет такого файла или папки")});
        // A failed start can be repeated with the same button. Next stays off, as for a run that
        // has not begun.
        QVERIFY(ctl("Button1")->isEnabled());
        QVERIFY(!ctl("Button4")->isEnabled());
    }

    void aMissingDataFileShowsZerosWithoutAMessage() {
        QVERIFY(QFile::remove(QStringLiteral("dano.dat")));
        open();
        click("Button1");
        QCOMPARE(text("Edit5"), QStringLiteral("0"));
        QCOMPARE(text("Edit6"), QStringLiteral("0"));
        // Edit7 has a fixed exponent format, so its zero is written out in full, while the other
        // two shorten theirs to "0".
        QCOMPARE(text("Edit7"), QStringLiteral("0,00E+00"));
        QVERIFY(messages_.empty());
    }

    void aFileChangedOnDiskShowsAtTheNextDisplay() {
        open();
        click("Button1");
        auto table = readTable();
        table.setValue(1, lesson1::P2_Lambda1, 1.234);
        writeTable(table);
        // Makes sure that the old value does not happen to look like the new one, which would let
        // the last check pass without a new read.
        QVERIFY(text("Edit5") != QStringLiteral("1,23"));
        goTo(2);
        QCOMPARE(text("Edit5"), QStringLiteral("1,23"));
    }

    void theEditorWalksTenVariantsAndWritesWhatTheMainWindowReadsBack() {
        open(LessonEdition::Author);
        click("Button6");
        auto* editor = form_->editor();
        QVERIFY(editor->isVisible());
        QCOMPARE(label(editor, "Label23"), QStringLiteral("Вариант №1"));
        QVERIFY(!in(editor, "Button1")->isEnabled() && !in(editor, "Button2")->isEnabled());
        // The single a is written apart because it is a Latin letter inside a Cyrillic word. It
        // looks the same on screen, but the comparison goes by character code.
        QCOMPARE(in<QPushButton>(editor, "Button1")->text(),
                 QStringLiteral("Запомнить и перейти к следующему вари") + QChar(u'a') +
                     QStringLiteral("нту"));
        // The editor opens without data. Storing becomes possible only after this load, and
        // writing only after all ten variants have been stored.
        click(editor, "Button3");
        QVERIFY(in(editor, "Button1")->isEnabled());
        QCOMPARE(in<QLineEdit>(editor, "Edit2")->text(),
                 QString::fromStdString(
                     lessons::FormatGeneral(readTable().value(1, lesson1::P1_N2), 3, ',')));
        for (int variant = 1; variant <= 10; ++variant) {
            QCOMPARE(label(editor, "Label23"), QStringLiteral("Вариант №%1").arg(variant));
            QVERIFY(!in(editor, "Button2")->isEnabled());
            auto* delta = in<QLineEdit>(editor, "Edit16");
            // Gives each variant a value of its own, so records stored in the wrong place would
            // show: variant 7 gets "0,007" and variant 10 "0,0010".
            delta->setText(QStringLiteral("0,00%1").arg(variant));
            auto* offset = in<QLineEdit>(editor, "Edit12");
            // For variant 10 this reads "1,10", which is the number 1.1 expected further down.
            offset->setText(QStringLiteral("1,%1").arg(variant));
            click(editor, "Button1");
        }
        // The tenth store does not advance. The heading stays on the last variant, storing is
        // switched off and writing is switched on.
        QCOMPARE(label(editor, "Label23"), QStringLiteral("Вариант №10"));
        QVERIFY(!in(editor, "Button1")->isEnabled());
        QVERIFY(in(editor, "Button2")->isEnabled());
        click(editor, "Button2");
        QVERIFY(messages_.empty());
        const auto written = readTable();
        // Compares the records byte for byte, so the file has to bring back exactly what the
        // editor holds and not just values that look equal when rounded.
        QCOMPARE(std::memcmp(&written.records, &form_->editor()->editor().table().records,
                             sizeof written.records),
                 0);
        QCOMPARE(written.value(7, lesson1::P6_Delta), 0.007);
        QCOMPARE(written.value(10, lesson1::P4_Offset), 1.1);
        // The main window shows the written variant "0" at its next display.
        ctl<QComboBox>("ComboBox1")->setCurrentIndex(9);
        click("Button1");
        goTo(4);
        QCOMPARE(text("Edit5"), QStringLiteral("1,1"));
        // The write button stays enabled across a new load; the store starts again at 1.
        click(editor, "Button3");
        QCOMPARE(label(editor, "Label23"), QStringLiteral("Вариант №1"));
        QVERIFY(in(editor, "Button1")->isEnabled() && in(editor, "Button2")->isEnabled());
    }

    void theEditorStopsAtAFieldThatDoesNotParse() {
        open(LessonEdition::Author);
        click("Button6");
        auto* editor = form_->editor();
        click(editor, "Button3");
        in<QLineEdit>(editor, "Edit1")->setText(QStringLiteral("0,02"));
        // A word in place of a number, in a field that comes after Edit1.
        in<QLineEdit>(editor, "Edit5")->setText(QStringLiteral("много"));
        click(editor, "Button1");
        QCOMPARE(messageTexts(),
                 QStringList{QStringLiteral("'много' is not a valid floating point value")});
        QCOMPARE(label(editor, "Label23"), QStringLiteral("Вариант №1"));
        // A reference to the editor's live table, not to the file, which has not been written at
        // this point.
        const auto& table = editor->editor().table();
        QCOMPARE(table.value(1, lesson1::P1_Delta), 0.02); // before the failing field
        // The failing field leaves the loaded value in place, and the heading does not move on, so
        // the same variant can be stored again.
        QCOMPARE(table.value(1, lesson1::P3_Nn), readTable().value(1, lesson1::P3_Nn));
        // Once the field converts, the same button stores the variant and goes on to the second.
        in<QLineEdit>(editor, "Edit5")->setText(QStringLiteral("12"));
        click(editor, "Button1");
        QCOMPARE(label(editor, "Label23"), QStringLiteral("Вариант №2"));
    }

    void aFailingWriteNamesTheFileAndKeepsTheTableForAnotherTry() {
        open(LessonEdition::Author);
        click("Button6");
        auto* editor = form_->editor();
        click(editor, "Button3");
        in<QLineEdit>(editor, "Edit17")->setText(QStringLiteral("1,5"));
        // The write button is enabled only after all ten variants have been stored.
        for (int variant = 1; variant <= 10; ++variant) {
            click(editor, "Button1");
        }
        // Renamed, not deleted, so that the second try finds the old file again.
        QVERIFY(QFile::rename(QStringLiteral("dano.dat"), QStringLiteral("dano.away")));
        click(editor, "Button2");
        QCOMPARE(messages_.size(), std::size_t{1});
        QCOMPARE(messages_[0].kind, common::MessageKind::Error);
        QVERIFY(messages_[0].text.contains(QStringLiteral("dano.dat")));
        QVERIFY(!QFile::exists(QStringLiteral("dano.dat"))); // never created
        // The editor stays as it was after the tenth store, so the write can be repeated without
        // going through the variants again.
        QVERIFY(in(editor, "Button2")->isEnabled());
        QVERIFY(!in(editor, "Button1")->isEnabled());
        QCOMPARE(label(editor, "Label23"), QStringLiteral("Вариант №10"));
        QVERIFY(QFile::rename(QStringLiteral("dano.away"), QStringLiteral("dano.dat")));
        click(editor, "Button2");
        // Still one message, the one from the first try, so the second write reported nothing.
        QCOMPARE(messages_.size(), std::size_t{1});
        QCOMPARE(readTable().value(6, lesson1::P6_N2), 1.5);
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The .moc is included
// below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(Lesson1WindowTest)
#include "Lesson1WindowTest.moc"

// Every window a student needs, on a 1024x768 screen at the scale of QT_SCALE_FACTOR, on a real
// desktop (Xvfb with openbox, which draws the frames): the window with its frame lies on the
// screen and each control the student needs is wholly in view, nowhere cut off by the window, a
// panel or a scroll area that would have to be scrolled first. With COURSE_SCREENSHOT_DIR set,
// the screen is saved to PNG there for every row.

#include "common/testing/Desktop.h"
#include "common/testing/TestFolders.h"
#include "common/testing/TestLocale.h"
#include "common/testing/WindowControls.h"
#include "common/web/PageControl.h"
#include "common/widgets/ErrorBox.h"
#include "knowledgetest/core/ScreenRoom.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/windows/TForm1.h"
#include "lessons/engine/windows/SecondaryWindow.h"
#include "lessons/engine/windows/SolutionWindow.h"
#include "lessons/registry/LessonRegistry.h"
#include "systemtests/LessonWindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using common::testing::CopyFolder;
using common::testing::FindInWindow;

namespace {

// What keeps the control from being wholly in view; empty when it is. A name that ends in "~"
// asks for the control's whole width only: it may scroll up and down, not sideways.
QString Hidden(QWidget* window, QString name) {
    const bool acrossOnly = name.endsWith(u'~');
    if (acrossOnly) {
        name.chop(1);
    }
    QWidget* control = FindInWindow(window, name);
    if (control == nullptr) {
        return name + u" missing"_s;
    }
    if (!control->isVisible()) {
        return name + u" not shown"_s;
    }
    // The part of the control its parents (panels, scroll viewports, the window) let be seen.
    const QRect seen = control->visibleRegion().boundingRect();
    if (acrossOnly ? seen.width() != control->width() : seen != control->rect()) {
        return u"%1 cut: %2x%3 of %4x%5 in view"_s.arg(name)
            .arg(seen.width())
            .arg(seen.height())
            .arg(control->width())
            .arg(control->height());
    }
    return {};
}

// Words of the course, repeated to exactly that many characters.
QByteArray Text(qsizetype length) {
    QString text;
    while (text.size() < length) {
        text += u"затухание одномодового волокна в окне 1550 нм "_s;
    }
    return text.left(length).trimmed().leftJustified(length, u'.').toUtf8();
}

// Two questions whose texts are as long as the window shows whole (knowledgetest/core/
// ScreenRoom.h): one with a page, one without.
void WriteTestCourse(const QString& own) {
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(own + name);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(text);
        }
    };
    write(u"mc.ini"_s, "[Files]\nFileAnsQuest=q.ini\nFileInfReg=reg.ini\nw=r.db\n"
                       "FileTestTable=a.db\nFileEnableAccess=access.ini\n[TestSettings]\n"
                       "NQuestions=3\nNQuestionsTest=2\nNErrors=4\n[MiscSettings]\nDelayItem=1\n"
                       "SpeedShift=0\n");
    write(u"reg.ini"_s, "[RegData]\nFamily=Соколова\nName=Анна\nFN=Игоревна\nGroup=РТ-31\nNZ=47\n");
    QByteArray questions =
        "[q1]\nq=" + Text(knowledgetest::kLongestQuestionText) + "\nFileHTML=pages/q3.html\nta=2\n";
    for (int k = 1; k <= 5; ++k) {
        questions += "a" + QByteArray::number(k) + "=" + QByteArray::number(k) + " " +
                     Text(knowledgetest::kLongestOptionBesidePage - 2) + "\n";
    }
    questions += "[q2]\nq=" + Text(knowledgetest::kLongestQuestionText) + "\nta=1\n";
    for (int k = 1; k <= 5; ++k) {
        questions += "a" + QByteArray::number(k) + "=" + QByteArray::number(k) + " " +
                     Text(knowledgetest::kLongestOption - 2) + "\n";
    }
    write(u"q.ini"_s, questions);
    QDir().mkpath(own + u"pages"_s);
    QFile::copy(QStringLiteral(DEMO_TEST_DIR "/pages/q3.html"), own + u"pages/q3.html"_s);
    knowledgetest::CreateTableFile(knowledgetest::TableKind::AnswerLog, own + u"a.db"_s);
    knowledgetest::CreateTableFile(knowledgetest::TableKind::ResultTable, own + u"r.db"_s);
}

// Starts a lesson's run and walks to the problem.
void StartOn(QWidget* form, int problem) {
    form->findChild<QPushButton*>(u"Button1"_s)->click();
    for (int p = 1; p < problem; ++p) {
        form->findChild<QPushButton*>(u"Button4"_s)->click();
    }
}

QStringList Names(const QString& prefix, int from, int to) {
    QStringList names;
    for (int n = from; n <= to; ++n) {
        names << prefix + QString::number(n);
    }
    return names;
}

} // namespace

class ScaleDesktopTest : public QObject {
    Q_OBJECT

    QString shots_ = qEnvironmentVariable("COURSE_SCREENSHOT_DIR");
    QString scale_ = qEnvironmentVariable("QT_SCALE_FACTOR", u"1"_s);
    QStringList table_;

    // Shows the window (if it is not shown yet) and checks it and the named controls.
    void check(QWidget* window, const QStringList& needed, const QString& row) {
        if (!window->isVisible()) {
            if (auto* solution = qobject_cast<lessons::SolutionWindow*>(window)) {
                solution->openSolution(); // with its picture
            } else if (auto* secondary = qobject_cast<lessons::SecondaryWindow*>(window)) {
                secondary->showNonModal();
            } else {
                window->show();
            }
        }
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::qWait(400); // the window manager places and frames it
        if (!shots_.isEmpty()) {
            QDir().mkpath(shots_);
            window->screen()->grabWindow(0).save(
                u"%1/%2-%3.png"_s.arg(shots_, row, scale_.replace(u'.', u'_')));
        }
        QStringList faults;
        const QRect screen = window->screen()->geometry();
        if (!screen.contains(window->frameGeometry())) {
            faults << u"frame %1x%2+%3+%4 off the screen"_s.arg(window->frameGeometry().width())
                          .arg(window->frameGeometry().height())
                          .arg(window->frameGeometry().x())
                          .arg(window->frameGeometry().y());
        }
        for (const QString& name : needed) {
            if (const QString hidden = Hidden(window, name); !hidden.isEmpty()) {
                faults << hidden;
            }
        }
        table_ << u"%1 %2x%3 %4"_s.arg(row, -22)
                      .arg(window->width())
                      .arg(window->height())
                      .arg(faults.isEmpty() ? u"all in view"_s : faults.join(u"; "_s));
        QVERIFY2(faults.isEmpty(), qPrintable(row + u": "_s + faults.join(u"; "_s)));
    }

private slots:
    void initTestCase() {
        const std::string locale = common::testing::LocaleProblem();
        QVERIFY2(locale.empty(), locale.c_str());
        const QString desktop = common::testing::DesktopProblem();
        QVERIFY2(desktop.isEmpty(), qPrintable(desktop));
        const QScreen* screen = QApplication::primaryScreen();
        // The screen in device pixels; at 150 % its logical size is rounded (683x512).
        const QSizeF device = QSizeF(screen->geometry().size()) * screen->devicePixelRatio();
        QVERIFY2(std::abs(device.width() - 1024) < 2 && std::abs(device.height() - 768) < 2,
                 qPrintable(u"%1x%2"_s.arg(device.width()).arg(device.height())));
        common::setMessageSink(
            [](const common::Message& m) { qWarning("%s", qPrintable(m.text)); });
    }
    void cleanupTestCase() {
        qInfo().noquote() << "\nscale" << scale_ << "\n" << table_.join(u'\n');
        common::setMessageSink({});
    }

    void test() {
        QTemporaryDir dir;
        const QString own = dir.path() + u'/';
        WriteTestCourse(own);
        knowledgetest::TForm1 form(own);
        form.show();
        auto* answer = form.findChild<QPushButton*>(u"BitBtn1"_s);
        auto* text = form.findChild<QLabel*>(u"Label2"_s);
        const QStringList strip{u"BitBtn1"_s, u"Edit1"_s, u"Edit3"_s, u"Edit2"_s};
        for (int asked = 1; asked <= 2; ++asked) {
            QTRY_VERIFY_WITH_TIMEOUT(answer->isEnabled(), 20000);
            const bool page = form.run()->hasQuestionPage();
            if (page) {
                QTRY_VERIFY_WITH_TIMEOUT(FindInWindow(&form, u"Panel12"_s)->isVisible(), 30000);
            }
            check(&form,
                  Names(u"RadioButton"_s, 1, 5) + strip +
                      QStringList(page ? u"Panel12"_s : u"Label2"_s),
                  page ? u"test-question-page"_s : u"test-question"_s);
            // The question text whole in its panel, however small its type had to get.
            QVERIFY2(text->heightForWidth(text->width()) <= text->height(),
                     qPrintable(u"%1 of %2 pixels"_s.arg(text->heightForWidth(text->width()))
                                    .arg(text->height())));
            form.findChild<QRadioButton*>(u"RadioButton1"_s)->click();
            answer->click();
        }
        QTRY_VERIFY(FindInWindow(&form, u"Panel6"_s)->isVisible());
        check(&form, {u"Panel6"_s, u"Label21"_s, u"BitBtn2"_s, u"BitBtn4"_s, u"BitBtn3"_s},
              u"test-result"_s);
        form.findChild<QPushButton*>(u"BitBtn2"_s)->click();
        QTRY_VERIFY(FindInWindow(&form, u"Panel4"_s)->isVisible());
        check(&form, {u"Panel5"_s, u"Panel9"_s, u"BitBtn5"_s, u"BitBtn6"_s, u"BitBtn7"_s},
              u"test-review"_s);
    }

    // Every lesson of the registry in the edition its row in LessonWindows.h shows: a problem with
    // "Ответить" and the button row, the results with a button per problem, each solution window
    // and the program's other windows.
    void lessonWindows_data() {
        QTest::addColumn<QString>("lesson");
        for (const lessons::LessonDescriptor* lesson : lessons::Lessons()) {
            QTest::newRow(std::string(lesson->name).c_str()) << QString::fromUtf8(
                lesson->name.data(), static_cast<qsizetype>(lesson->name.size()));
        }
    }
    void lessonWindows() {
        QFETCH(QString, lesson);
        const lessons::LessonDescriptor* descriptor = lessons::FindLesson(lesson.toStdString());
        const systemtests::LessonWindowRow* row = nullptr;
        for (const std::string_view program : descriptor->programs) {
            const auto* found = systemtests::FindLessonWindowRow(program);
            row = found != nullptr && found->onDesktop ? found : row;
        }
        QVERIFY2(row != nullptr, qPrintable(lesson + u" has no program shown on the desktop in "_s
                                                     u"systemtests/LessonWindows.h"_s));
        QTemporaryDir work;
        CopyFolder(QStringLiteral(COURSE_BINARY_DIR "/") + lesson, work.path());
        const QString before = QDir::currentPath();
        QDir::setCurrent(work.path());
        {
            const std::unique_ptr<lessons::LessonMainWindow> form = row->make();
            form->showMaximized();
            StartOn(form.get(), row->desktopProblem);
            check(form.get(), Names(u"Button"_s, 2, 5) + row->problemControls,
                  lesson + u"-problem"_s + QString::number(row->desktopProblem));
            check(form->form(2), Names(u"Button"_s, 1, descriptor->problems),
                  lesson + u"-results"_s);
            form->form(2)->close();
            for (int n = 4; n < 4 + descriptor->problems; ++n) {
                check(form->form(n), {u"Image1~"_s}, lesson + u"-solution"_s + QString::number(n));
                form->form(n)->close();
            }
            for (const systemtests::OtherLessonWindow& other : row->others) {
                check(other.of(*form), other.needed, lesson + u'-' + other.row);
            }
        }
        QDir::setCurrent(before);
    }
};

int main(int argc, char** argv) {
    common::PrepareWebEngine();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ScaleDesktopTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ScaleDesktopTest.moc"

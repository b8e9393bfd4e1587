#include "courseadmin/Command.h"
#include "courseadmin/tests/RunTool.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/tests/TestServer.h"
#include "lessons/lesson1/core/Lesson1Check.h"
#include "lessons/lesson2/core/Lesson2Check.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

RunResult RunCheck(const QString& dir) {
    return RunTool({"check", dir.toStdString()});
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A small package folder that passes every check: a shell, a page reader, a test with three
// questions and its files, lesson 1 with its pictures and lesson 2.
class Package {
public:
    Package() {
        write(u"mc.ini"_s, "[Texts]\nHeader=Пакет\nBtn1_Text=Теория\n[Programs]\n"
                           "Btn1_Prog=theory/pagereader\nBtn2_Prog=test/test\n"
                           "[Files]\nPathHTML=\nFileHTML=start.html\n");
        program(u"shell"_s);
        write(u"start.html"_s, "<p>start</p>");

        write(u"theory/mc.ini"_s, "[Files]\nPathHTML=\nFileHTML=theory.html\n"
                                  "PathLockHTML=pages/\nFileLockHTML=lock.html\nFileTest=test\n");
        program(u"theory/pagereader"_s);
        write(u"theory/theory.html"_s, "<p>theory</p>");
        write(u"theory/pages/lock.html"_s, "<p>lock</p>");

        write(u"test/mc.ini"_s, "[Files]\nFileAnsQuest=questions.ini\nPathInfReg=\n"
                                "FileInfReg=registration.ini\nz=data/\nw=results.db\n"
                                "FileTestTable=data/answers.db\nFileEnableAccess=data/access.ini\n"
                                "[TestSettings]\nNQuestions=4\nNQuestionsTest=3\nNErrors=1\n"
                                "[MiscSettings]\nDelayItem=10\n");
        program(u"test/test"_s);
        write(u"test/questions.ini"_s, "[q1]\nq=Один?\na1=1\na2=2\na3=3\na4=4\na5=5\nta=1\n"
                                       "FileHTML=q1.html\nPathHTML=pages/\n"
                                       "[q2]\nq=Два?\na1=1\na2=2\na3=3\na4=4\na5=5\nta=2\n"
                                       "[q3]\nq=Три?\na1=1\na2=2\na3=3\na4=4\na5=5\nta=5\n");
        write(u"test/pages/q1.html"_s, "<p>q1</p>");
        write(u"test/registration.ini"_s,
              "[RegData]\nFamily=Иванов\nName=Иван\nFN=Иванович\nGroup=1\nNZ=07\n");
        QDir(dir_.path()).mkpath(u"test/data"_s);
        knowledgetest::CreateTableFile(knowledgetest::TableKind::ResultTable,
                                       path(u"test/data/results.db"_s));
        knowledgetest::CreateTableFile(knowledgetest::TableKind::AnswerLog,
                                       path(u"test/data/answers.db"_s));

        program(u"lessons/lesson1/lesson1"_s);
        writeLesson1([](int, lesson1::VariantRecord&) {});
        copyPictures(QStringLiteral(LESSON1_IMAGES), u"lessons/lesson1/images/"_s);

        program(u"lessons/lesson2/lesson2"_s);
        writeLesson2([](int, lesson2::VariantRecord&) {});
        copyPictures(QStringLiteral(LESSON2_IMAGES), u"lessons/lesson2/images/"_s);
    }

    // The demo course's pictures of a lesson.
    void copyPictures(const QString& from, const QString& to) const {
        QDir(dir_.path()).mkpath(to);
        for (const QString& picture : QDir(from).entryList({u"*.bmp"_s}, QDir::Files)) {
            EXPECT_TRUE(QFile::copy(from + u'/' + picture, path(to + picture)));
        }
    }

    QString root() const { return dir_.path(); }
    QString path(const QString& relative) const { return dir_.filePath(relative); }

    void write(const QString& relative, const QByteArray& bytes) const {
        QDir(dir_.path()).mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void append(const QString& relative, const QByteArray& bytes) const {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(bytes);
    }
    // Replaces the first occurrence of a text in a file.
    void replace(const QString& relative, const QByteArray& from, const QByteArray& to) const {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        const auto at = bytes.indexOf(from);
        ASSERT_GE(at, 0) << from.toStdString();
        write(relative, bytes.replace(at, from.size(), to));
    }
    void program(const QString& relative) const {
        write(relative, "#!/bin/sh\n");
        ::chmod(QFile::encodeName(path(relative)).constData(), 0755);
    }

    // Lesson 1's worked example in every variant (every given within its plausible range),
    // changed by edit.
    void writeLesson1(const std::function<void(int, lesson1::VariantRecord&)>& edit) const {
        lesson1::VariantTable table;
        for (int v = 1; v <= 10; ++v) {
            auto& r = table.records[static_cast<std::size_t>(v - 1)];
            r = {1.46, 0.01, 2.0, 0.85, 1.3,  1.55, 0.01, 10.0, 0.003,
                 5.0,  7.0,  1.0, 0.01, 1.48, 1.0,  10.0, 1.46, 0.01};
            edit(v, r);
        }
        writeTable(u"lessons/lesson1/dano.dat"_s, table);
    }
    void writeLesson2(const std::function<void(int, lesson2::VariantRecord&)>& edit) const {
        lesson2::VariantTable table;
        for (int v = 1; v <= 10; ++v) {
            auto& r = table.records[static_cast<std::size_t>(v - 1)];
            r = {10, 1.47, 0.01, 50.0, 0.01, 5, 12, 1, 5, 10, 1, 12, 20};
            edit(v, r);
        }
        writeTable(u"lessons/lesson2/dano.dat"_s, table);
    }

private:
    template <typename Table>
    void writeTable(const QString& relative, const Table& table) const {
        write(relative, QByteArray(Table::kBytes, '\0'));
        ASSERT_NO_THROW(lessons::WriteVariantTable(table, path(relative).toStdString()));
    }

    QTemporaryDir dir_;
};

class CheckCommandTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "courseadmin";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) {
            new QCoreApplication(argc, argv);
        }
    }
};

TEST_F(CheckCommandTest, SoundPackagePasses) {
    const Package package;
    const RunResult r = RunCheck(package.root());
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, courseadmin::kExitOk);
    EXPECT_NE(r.err.find("mc.ini: 3, файлов вопросов: 1, папок занятий: 2; неполадок нет"),
              std::string::npos)
        << r.err << r.out;
    EXPECT_EQ(r.err.find("вне правдоподобного диапазона"), std::string::npos) << r.err;
}

TEST_F(CheckCommandTest, ALessonsJournalThatTakesRowsPasses) {
    const Package package;
    knowledgetest::CreateTableFile(knowledgetest::TableKind::LessonJournal,
                                   package.path(u"lessons/lesson1/journal.db"_s));
    package.write(u"lessons/lesson1/mc.ini"_s, "[Journal]\nTable=journal.db\n");
    const RunResult r = RunCheck(package.root());
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, courseadmin::kExitOk);
    EXPECT_NE(r.err.find("mc.ini: 4,"), std::string::npos) << r.err;
}

// A given outside the lesson's plausible range works: the teacher is warned, the check passes.
TEST_F(CheckCommandTest, GivenOutsideItsRangeIsAWarning) {
    const Package package;
    package.writeLesson2([](int v, lesson2::VariantRecord& r) {
        if (v == 7) {
            r[lesson2::p3StepCoupling] = 2.0;
        }
    });
    const RunResult r = RunCheck(package.root());
    EXPECT_EQ(r.status, courseadmin::kExitOk);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(
        r.err.find(QDir::cleanPath(package.path(u""_s)).toStdString() +
                   "/lessons/lesson2/dano.dat: предупреждение: вариант 7, столбец «3. Lс ст, "
                   "км — длина связи ступенчатого ОВ»: 2 вне правдоподобного диапазона 5…7\n"),
        std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("вариант 6"), std::string::npos) << r.err;
}

// A bank whose key is always the longest option: a warning with the rule's pass rate beside blind
// guessing's, not a problem (the test still works).
TEST_F(CheckCommandTest, GuessingCueIsAWarningWithItsPassRate) {
    const Package package;
    package.replace(u"test/questions.ini"_s, "a1=1\na2=2\na3=3\na4=4\na5=5\nta=1",
                    "a1=11\na2=2\na3=3\na4=4\na5=5\nta=1");
    package.replace(u"test/questions.ini"_s, "Два?\na1=1\na2=2", "Два?\na1=1\na2=22");
    package.replace(u"test/questions.ini"_s, "a5=5\nta=5", "a5=55\nta=5");
    const RunResult r = RunCheck(package.root());
    EXPECT_EQ(r.status, courseadmin::kExitOk) << r.out;
    EXPECT_NE(r.err.find("test/questions.ini: предупреждение: подсказка для угадывания: кто всегда "
                         "выбирает самый длинный вариант, сдаёт тест в 100,0 % случаев, а отвечая "
                         "наугад - в 10,"),
              std::string::npos)
        << r.err;
}

// Texts longer than the test window shows whole at 150 %: warnings at the limits' edges (an
// option beside a page has less room than one without), the texts at the limits pass unwarned.
TEST_F(CheckCommandTest, TextsTooLongForTheWindowAreWarnings) {
    const Package package;
    const QByteArray atLimit(150, 'x');
    const QByteArray overLimit(151, 'x');
    // q1 has a page: 151 characters are too many for its option, not for q2's.
    package.replace(u"test/questions.ini"_s, "q=Один?\na1=1", "q=Один?\na1=" + overLimit);
    package.replace(u"test/questions.ini"_s, "q=Два?\na1=1\na2=2",
                    "q=Два?\na1=" + overLimit + "\na2=" + QByteArray(301, 'y'));
    package.replace(u"test/questions.ini"_s, "q=Три?", "q=" + QByteArray(300, 'z') + "?");
    RunResult r = RunCheck(package.root());
    EXPECT_EQ(r.status, courseadmin::kExitOk) << r.out;
    const std::string head = "test/questions.ini: предупреждение: ";
    const std::string tail = ": на экране 1024x768 при масштабе 150 % его не будет видно целиком";
    for (const std::string warned :
         {"[q1]: вариант a1 рядом с рисунком длиной 151 знаков, больше 150",
          "[q2]: вариант a2 длиной 301 знаков, больше 300",
          "[q3]: текст вопроса \"q\" длиной 301 знаков, больше 300"}) {
        EXPECT_NE(r.err.find(head + warned + tail), std::string::npos) << warned << "\n" << r.err;
    }
    EXPECT_EQ(r.err.find("[q2]: вариант a1"), std::string::npos) << r.err;

    package.replace(u"test/questions.ini"_s, "q=Один?\na1=" + overLimit, "q=Один?\na1=" + atLimit);
    package.replace(u"test/questions.ini"_s, QByteArray(301, 'y'), QByteArray(300, 'y'));
    package.replace(u"test/questions.ini"_s, QByteArray(300, 'z') + "?", QByteArray(300, 'z'));
    r = RunCheck(package.root());
    EXPECT_EQ(r.err.find("целиком"), std::string::npos) << r.err;
}

// A package folder as an ordinary user installs it works, and the teacher is warned that its
// protection is off; with the protected modes the warnings go.
TEST_F(CheckCommandTest, PackageWithoutProtectionIsAWarningNotAProblem) {
    const Package package;
    const auto chmod = [&](const char* relative, mode_t mode) {
        ASSERT_EQ(
            ::chmod(QFile::encodeName(package.path(QString::fromUtf8(relative))).constData(), mode),
            0);
    };
    package.write(u"test/testrecorder"_s, "#!/bin/sh\n");
    chmod("test/testrecorder", 0755);
    chmod("test/questions.ini", 0644);
    chmod("test/data", 0777);
    chmod("test/data/answers.db", 0666);
    RunResult r = RunCheck(package.root());
    EXPECT_EQ(r.status, courseadmin::kExitOk);
    EXPECT_EQ(r.out, "");
    for (const char* warned :
         {"test/testrecorder: предупреждение: защита отключена: программа записи без set-user-ID",
          "test/questions.ini: предупреждение: защита отключена: доступен для чтения всем "
          "пользователям",
          "test/data/answers.db: предупреждение: защита отключена: доступен для записи всем "
          "пользователям",
          "test/data: предупреждение: защита отключена: папка статистики доступна для записи всем "
          "пользователям"}) {
        EXPECT_NE(r.err.find(QDir::cleanPath(package.path(u""_s)).toStdString() + "/" + warned),
                  std::string::npos)
            << warned << "\n"
            << r.err;
    }

    // Set-group-ID alone, as an older package made it: the student could still stop it.
    chmod("test/testrecorder", 02755);
    r = RunCheck(package.root());
    EXPECT_NE(r.err.find("test/testrecorder: предупреждение: защита отключена: программа записи "
                         "без set-user-ID: она работает под учетной записью студента"),
              std::string::npos)
        << r.err;

    chmod("test/testrecorder", 06755);
    chmod("test/questions.ini", 0640);
    chmod("test/registration.ini", 0640);
    chmod("test/data", 0750);
    chmod("test/data/answers.db", 0640);
    chmod("test/data/results.db", 0640);
    r = RunCheck(package.root());
    EXPECT_EQ(r.status, courseadmin::kExitOk);
    EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
}

// A journal an interrupted write left (empty and closed to everyone, as a student's umask 0777
// made it; or one that holds the table's way back) is reported and stays as it was, even when
// root checks.
TEST_F(CheckCommandTest, ALeftoverJournalIsReportedAndNeverRemoved) {
    const Package package;
    package.write(u"test/data/answers.db-journal"_s, QByteArray());
    ASSERT_EQ(
        ::chmod(QFile::encodeName(package.path(u"test/data/answers.db-journal"_s)).constData(), 0),
        0);
    package.write(u"test/data/results.db-journal"_s, QByteArray(512, '\xd9'));
    const RunResult r = RunCheck(package.root());
    EXPECT_EQ(r.status, courseadmin::kExitProblemsFound);
    for (const char* journal : {"test/data/answers.db-journal", "test/data/results.db-journal"}) {
        const QString name = package.path(QString::fromUtf8(journal));
        EXPECT_NE(r.out.find(QDir::cleanPath(name).toStdString() + ": "), std::string::npos)
            << journal << "\n"
            << r.out;
        EXPECT_TRUE(QFileInfo::exists(name)) << journal << " was removed";
    }
    EXPECT_EQ(QFileInfo(package.path(u"test/data/results.db-journal"_s)).size(), 512);
    EXPECT_EQ(r.err.find("неполадок нет"), std::string::npos) << r.err;
}

struct BrokenCase {
    const char* name;
    std::function<void(const Package&)> breakIt;
    const char* file; // the file every reported line names, relative to the package
    const char* what; // a text one of the lines holds
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

class BrokenPackage : public CheckCommandTest, public testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenPackage, EachProblemIsOneLineNamingItsFile) {
    const BrokenCase& c = GetParam();
    const Package package;
    c.breakIt(package);
    const RunResult r = RunCheck(package.root());
    EXPECT_EQ(r.status, courseadmin::kExitProblemsFound);
    const auto lines = Lines(r.out);
    ASSERT_FALSE(lines.empty());
    const std::string prefix =
        QDir::cleanPath(package.path(QString::fromUtf8(c.file))).toStdString() + ": ";
    bool found = false;
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.starts_with(prefix)) << line;
        found = found || line.find(c.what) != std::string::npos;
    }
    EXPECT_TRUE(found) << r.out;
}

using P = const Package&;

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenPackage,
    testing::Values(
        // a lesson's optional mc.ini: its journal
        BrokenCase{"JournalKeyMisspelt",
                   [](P p) { p.write(u"lessons/lesson1/mc.ini"_s, "[Journal]\nTabel=j.db\n"); },
                   "lessons/lesson1/mc.ini",
                   "неизвестный ключ \"Tabel\" в [Journal]: его не читает lesson1 в этой папке"},
        BrokenCase{"JournalTableMissing",
                   [](P p) { p.write(u"lessons/lesson2/mc.ini"_s, "[Journal]\nTable=j.db\n"); },
                   "lessons/lesson2/j.db", "[Journal] Table: "},
        BrokenCase{"JournalIsTheTestsTable",
                   [](P p) {
                       knowledgetest::CreateTableFile(knowledgetest::TableKind::ResultTable,
                                                      p.path(u"lessons/lesson2/r.db"_s));
                       p.write(u"lessons/lesson2/mc.ini"_s, "[Journal]\nTable=r.db\n");
                   },
                   "lessons/lesson2/r.db", "LessonJournal"},
        // mc.ini
        BrokenCase{"UnknownSection", [](P p) { p.append(u"mc.ini"_s, "[Textz]\nA=1\n"); }, "mc.ini",
                   "неизвестный раздел [Textz]: его не читает shell в этой папке"},
        BrokenCase{"MisspeltKey", [](P p) { p.replace(u"mc.ini"_s, "Header", "Heder"); }, "mc.ini",
                   "неизвестный ключ \"Heder\" в [Texts]"},
        BrokenCase{
            "KeyOfAProgramNotBesideIt",
            [](P p) { p.replace(u"test/mc.ini"_s, "[Files]\n", "[Files]\nFileHTML=x.html\n"); },
            "test/mc.ini",
            "неизвестный ключ \"FileHTML\" в [Files]: его не читает test в этой папке"},
        BrokenCase{"FolderWithoutFinalSlash",
                   [](P p) { p.replace(u"theory/mc.ini"_s, "pages/", "pages"); }, "theory/mc.ini",
                   "PathLockHTML = \"pages\" без \"/\" в конце"},
        BrokenCase{"MissingStartPage", [](P p) { QFile::remove(p.path(u"start.html"_s)); },
                   "mc.ini", "начальная страница"},
        BrokenCase{"MissingLockPage",
                   [](P p) { QFile::remove(p.path(u"theory/pages/lock.html"_s)); }, "theory/mc.ini",
                   "страница блокировки"},
        BrokenCase{"MissingProgram", [](P p) { p.replace(u"mc.ini"_s, "test/test", "test/tset"); },
                   "mc.ini", "test/tset не существует"},
        BrokenCase{"ProgramNotExecutable",
                   [](P p) { ::chmod(QFile::encodeName(p.path(u"theory/pagereader"_s)), 0644); },
                   "mc.ini", "не запускается"},
        BrokenCase{"ProgramIsAFolder",
                   [](P p) { p.replace(u"mc.ini"_s, "test/test", "theory/pages"); }, "mc.ini",
                   "pages - не файл"},
        BrokenCase{"MissingRegistrationFile",
                   [](P p) { QFile::remove(p.path(u"test/registration.ini"_s)); }, "test/mc.ini",
                   "файл регистрации"},
        BrokenCase{"EmptyQuestionFileName",
                   [](P p) { p.replace(u"test/mc.ini"_s, "questions.ini", ""); }, "test/mc.ini",
                   "FileAnsQuest пуст"},
        BrokenCase{"AccessFolderMissing",
                   [](P p) { p.replace(u"test/mc.ini"_s, "data/access", "none/access"); },
                   "test/mc.ini", "файл доступа не удастся записать"},
        BrokenCase{"NQuestionsTestAboveDrawable",
                   [](P p) { p.replace(u"test/mc.ini"_s, "NQuestionsTest=3", "NQuestionsTest=4"); },
                   "test/mc.ini", "больше 3 - столько вопросов тест может выбрать"},
        BrokenCase{
            "NQuestionsTestAbove50",
            [](P p) { p.replace(u"test/mc.ini"_s, "NQuestionsTest=3", "NQuestionsTest=51"); },
            "test/mc.ini", "больше 50 - столько вопросов может задать один тест"},
        BrokenCase{"NQuestionsTestZero",
                   [](P p) { p.replace(u"test/mc.ini"_s, "NQuestionsTest=3", "NQuestionsTest=0"); },
                   "test/mc.ini", "меньше одного вопроса"},
        BrokenCase{"NErrorsNotANumber",
                   [](P p) { p.replace(u"test/mc.ini"_s, "NErrors=1", "NErrors=abc"); },
                   "test/mc.ini",
                   "[TestSettings] NErrors = \"abc\" - не число: test берёт вместо него значение "
                   "по умолчанию 4"},
        BrokenCase{"DelayItemNotANumber",
                   [](P p) { p.replace(u"test/mc.ini"_s, "DelayItem=10", "DelayItem=x"); },
                   "test/mc.ini", "[MiscSettings] DelayItem = \"x\" - не число"},
        BrokenCase{"LockProgramEmpty",
                   [](P p) { p.replace(u"theory/mc.ini"_s, "FileTest=test", "FileTest="); },
                   "theory/mc.ini",
                   "[Files] FileTest пуст: страница не закрывается, пока идёт тест"},
        BrokenCase{
            "LockProgramWithFolder",
            [](P p) { p.replace(u"theory/mc.ini"_s, "FileTest=test", "FileTest=test/test"); },
            "theory/mc.ini", "FileTest = \"test/test\" называет папку"},
        BrokenCase{"LockProgramIsAFolderName",
                   [](P p) { p.replace(u"theory/mc.ini"_s, "FileTest=test", "FileTest=pages"); },
                   "theory/mc.ini", "FileTest = \"pages\" называет папку пакета, а не программу"},
        BrokenCase{"LockProgramNotInPackage",
                   [](P p) { p.replace(u"theory/mc.ini"_s, "FileTest=test", "FileTest=test.exe"); },
                   "theory/mc.ini",
                   "FileTest = \"test.exe\" не называет ни одной программы пакета"},
        BrokenCase{"PageReaderWithoutConfig",
                   [](P p) { QFile::remove(p.path(u"theory/mc.ini"_s)); }, "theory/mc.ini",
                   "нет: pagereader в этой папке берёт для всех настроек значения по умолчанию"},
        BrokenCase{"NQuestionsBelowTwo",
                   [](P p) { p.replace(u"test/mc.ini"_s, "NQuestions=4", "NQuestions=1"); },
                   "test/mc.ini", "NQuestions = 1: тесту не из чего выбирать вопросы"},
        // question file
        BrokenCase{"MissingQuestionSections",
                   [](P p) {
                       p.replace(u"test/mc.ini"_s, "NQuestions=4", "NQuestions=7");
                       p.replace(u"test/questions.ini"_s, "[q2]", "[q02]");
                   },
                   "test/questions.ini", "нет разделов с [q4] по [q6]"},
        // Any 32-bit NQuestions is checked: the gap is one line, and the draw is simulated
        // without a list of every number.
        BrokenCase{
            "HugeNQuestions",
            [](P p) { p.replace(u"test/mc.ini"_s, "NQuestions=4", "NQuestions=2000000000"); },
            "test/questions.ini", "нет разделов с [q4] по [q1999999999]: тест может их выбрать"},
        BrokenCase{"SectionNumberWithLeadingZero",
                   [](P p) { p.replace(u"test/questions.ini"_s, "[q2]", "[q02]"); },
                   "test/questions.ini", "нет раздела [q2]"},
        BrokenCase{"EmptyQuestionText",
                   [](P p) { p.replace(u"test/questions.ini"_s, "q=Два?", "q="); },
                   "test/questions.ini", "[q2]: текст вопроса"},
        BrokenCase{"MissingOption", [](P p) { p.replace(u"test/questions.ini"_s, "a3=3\n", ""); },
                   "test/questions.ini", "[q1]: вариант a3 пуст или отсутствует"},
        // Empty last options with the right one among the others: a warning (below), but an
        // empty last option that "ta" names is still a problem.
        BrokenCase{"RightOptionEmptyAtTheEnd",
                   [](P p) { p.replace(u"test/questions.ini"_s, "a5=5\nta=5", "a5=\nta=5"); },
                   "test/questions.ini", "[q3]: вариант a5 пуст или отсутствует"},
        BrokenCase{"OptionsAlike", [](P p) { p.replace(u"test/questions.ini"_s, "a4=4", "a4=1"); },
                   "test/questions.ini", "[q1]: варианты a1 и a4 одинаковы"},
        BrokenCase{"RightOptionNotANumber",
                   [](P p) { p.replace(u"test/questions.ini"_s, "ta=2", "ta=abc"); },
                   "test/questions.ini", "[q2]: \"ta\" = \"abc\" не называет вариант от 1 до 5"},
        BrokenCase{"RightOptionSix",
                   [](P p) { p.replace(u"test/questions.ini"_s, "ta=5", "ta=6"); },
                   "test/questions.ini", "[q3]: \"ta\" = \"6\""},
        BrokenCase{"RightOptionMissing",
                   [](P p) { p.replace(u"test/questions.ini"_s, "ta=1\n", ""); },
                   "test/questions.ini", "[q1]: \"ta\" = \"\""},
        BrokenCase{"MissingQuestionPage",
                   [](P p) { QFile::remove(p.path(u"test/pages/q1.html"_s)); },
                   "test/questions.ini", "[q1]: страницы"},
        // registration and tables
        BrokenCase{"RegistrationWithoutSection",
                   [](P p) { p.replace(u"test/registration.ini"_s, "[RegData]", "[Reg]"); },
                   "test/registration.ini", "нет раздела [RegData]"},
        BrokenCase{"RegistrationMissingKey",
                   [](P p) { p.replace(u"test/registration.ini"_s, "NZ=", "NZZ="); },
                   "test/registration.ini", "в [RegData] нет ключа \"NZ\""},
        BrokenCase{"AnswerTableHoldsResults",
                   [](P p) {
                       QFile::remove(p.path(u"test/data/answers.db"_s));
                       knowledgetest::CreateTableFile(knowledgetest::TableKind::ResultTable,
                                                      p.path(u"test/data/answers.db"_s));
                   },
                   "test/data/answers.db", "AnswerLog"},
        BrokenCase{"AttemptsTableOfOtherFields",
                   [](P p) {
                       QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"attempts"_s);
                       db.setDatabaseName(p.path(u"test/data/answers.db"_s));
                       db.open();
                       QSqlQuery(u"DROP TABLE Attempts"_s, db).exec();
                       QSqlQuery(u"CREATE TABLE Attempts (Attempt INTEGER)"_s, db).exec();
                       db.close();
                       db = QSqlDatabase();
                       QSqlDatabase::removeDatabase(u"attempts"_s);
                   },
                   "test/data/answers.db", "поля таблицы Attempts не те"},
        BrokenCase{"ResultTableGarbage",
                   [](P p) { p.write(u"test/data/results.db"_s, QByteArray(4096, '\x5a')); },
                   "test/data/results.db", "results.db"},
        BrokenCase{"AnswerTableJournalLeft",
                   [](P p) { p.write(u"test/data/answers.db-journal"_s, QByteArray()); },
                   "test/data/answers.db-journal", "прерванной записи в таблицу"},
        BrokenCase{"ResultTableLogLeft",
                   [](P p) { p.write(u"test/data/results.db-wal"_s, QByteArray(32, '\1')); },
                   "test/data/results.db-wal", "таблица не проверялась"},
        BrokenCase{"MissingResultTable",
                   [](P p) { QFile::remove(p.path(u"test/data/results.db"_s)); }, "test/mc.ini",
                   "файл таблицы итогов"},
        // lessons
        BrokenCase{"Lesson1FileShort",
                   [](P p) { p.write(u"lessons/lesson1/dano.dat"_s, QByteArray(1439, '\0')); },
                   "lessons/lesson1/dano.dat",
                   "1439 байт, а файл вариантов (занятие 1) - 1440 байт"},
        BrokenCase{"Lesson2ProgramBesideALesson1File",
                   [](P p) { p.write(u"lessons/lesson2/dano.dat"_s, QByteArray(1440, '\0')); },
                   "lessons/lesson2/dano.dat", "файл вариантов (занятие 2) - 1040 байт"},
        BrokenCase{"VariantFileOfNoLesson",
                   [](P p) { p.write(u"dano.dat"_s, QByteArray(100, '\0')); }, "dano.dat",
                   // Every lesson's size follows; the list grows with the registry.
                   "100 байт, а файл вариантов - 1440 (занятие 1) или 1040 (занятие 2) "},
        BrokenCase{"VariantFaults",
                   [](P p) {
                       p.writeLesson1([](int v, lesson1::VariantRecord& r) {
                           if (v == 2) {
                               r[lesson1::P4_Offset] = 10.0;
                           }
                       });
                   },
                   "lessons/lesson1/dano.dat",
                   "вариант 2, задача 4: проверка даёт сбой \"Floating point division by "
                   "zero\""},
        BrokenCase{"ZeroLengthFaults",
                   [](P p) {
                       p.writeLesson2([](int v, lesson2::VariantRecord& r) {
                           if (v == 7) {
                               r[lesson2::p1Length] = 0.0;
                           }
                       });
                   },
                   "lessons/lesson2/dano.dat",
                   "вариант 7, задача 1: проверка даёт сбой \"Invalid floating point operation\""},
        BrokenCase{"Lesson2WithoutVariantFile",
                   [](P p) { QFile::remove(p.path(u"lessons/lesson2/dano.dat"_s)); },
                   "lessons/lesson2/dano.dat",
                   "нет: занятие 2 в этой папке остаётся без файла вариантов"},
        BrokenCase{"CorrectAnswerZero",
                   [](P p) {
                       p.writeLesson1([](int v, lesson1::VariantRecord& r) {
                           if (v == 5) {
                               r[lesson1::P4_Offset] = 0.0;
                           }
                       });
                   },
                   "lessons/lesson1/dano.dat",
                   "вариант 5, задача 4: верный ответ равен 0: занятие принимает ответ 0 за "
                   "отсутствие ответа, а оценка любого другого даёт сбой"},
        BrokenCase{"MissingPicture",
                   [](P p) { QFile::remove(p.path(u"lessons/lesson1/images/31.bmp"_s)); },
                   "lessons/lesson1/images/31.bmp", "рисунка нет"},
        BrokenCase{"Lesson2PictureMissing",
                   [](P p) { QFile::remove(p.path(u"lessons/lesson2/images/11.bmp"_s)); },
                   "lessons/lesson2/images/11.bmp", "рисунка нет"},
        BrokenCase{"PictureThatDoesNotLoad",
                   [](P p) { p.write(u"lessons/lesson1/images/решение№2.bmp"_s, "not a bitmap"); },
                   "lessons/lesson1/images/решение№2.bmp", "рисунок не загружается"}),
    [](const auto& info) { return std::string(info.param.name); });

// Tables on a server: no file is looked for, the folder keys are not joined; the check connects
// and names the server table it cannot use.
TEST_F(CheckCommandTest, ServerTablesAreCheckedOnTheServer) {
    const Package package;
    const knowledgetest::pgtest::ScratchDatabase db;
    knowledgetest::CreateTableFile(knowledgetest::TableKind::AnswerLog, db.uri());
    knowledgetest::CreateTableFile(knowledgetest::TableKind::ResultTable, db.uri());
    const QByteArray uri = db.uri().toUtf8();
    package.replace(u"test/mc.ini"_s, "w=results.db", "w=" + uri);
    package.replace(u"test/mc.ini"_s, "FileTestTable=data/answers.db", "FileTestTable=" + uri);
    RunResult r = RunCheck(package.root());
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, courseadmin::kExitOk) << r.err;

    ASSERT_EQ(db.exec({u"DROP TABLE \"AnswerLog\""_s}), QString());
    r = RunCheck(package.root());
    EXPECT_EQ(r.status, courseadmin::kExitProblemsFound);
    EXPECT_EQ(r.out, uri.toStdString() + ": Не удается открыть таблицу AnswerLog на сервере " +
                         uri.toStdString() + ": в базе нет таблицы AnswerLog\n");
}

// On a protected computer the check is run as root and reaches the server as the recorder does,
// with the recorder's password file in the test's folder; without it the server refuses.
TEST_F(CheckCommandTest, ServerTablesAreCheckedWithTheRecordersCredentials) {
    const Package package;
    const knowledgetest::pgtest::ScratchDatabase db;
    const QString role = db.name() + u"_rec"_s;
    ASSERT_EQ(db.exec({u"CREATE ROLE "_s + role + u" LOGIN PASSWORD 'check-only'"_s}), QString());
    knowledgetest::CreateTableFile(knowledgetest::TableKind::AnswerLog, db.uri(), role);
    knowledgetest::CreateTableFile(knowledgetest::TableKind::ResultTable, db.uri(), role);
    const QByteArray uri = knowledgetest::pgtest::TlsUri(db.folder(), db.name(), role).toUtf8();
    package.replace(u"test/mc.ini"_s, "w=results.db", "w=" + uri);
    package.replace(u"test/mc.ini"_s, "FileTestTable=data/answers.db", "FileTestTable=" + uri);
    package.write(u"test/pgpass"_s,
                  (u"localhost:*:"_s + db.name() + u':' + role + u":check-only\n"_s).toUtf8());
    ASSERT_TRUE(QFile::setPermissions(package.path(u"test/pgpass"_s),
                                      QFile::ReadOwner | QFile::WriteOwner));
    RunResult r = RunCheck(package.root());
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, courseadmin::kExitOk) << r.err;

    QFile::remove(package.path(u"test/pgpass"_s));
    r = RunCheck(package.root());
    EXPECT_EQ(r.status, courseadmin::kExitProblemsFound);
    EXPECT_NE(r.out.find("Не удается открыть таблицу ResultTable на сервере " + uri.toStdString()),
              std::string::npos)
        << r.out;
}

TEST_F(CheckCommandTest, FolderWithoutConfigOrVariantFileIsAProblem) {
    QTemporaryDir dir;
    const RunResult r = RunCheck(dir.path());
    EXPECT_EQ(r.status, courseadmin::kExitProblemsFound);
    EXPECT_NE(r.out.find("ни mc.ini, ни dano.dat нет"), std::string::npos) << r.out;
}

TEST_F(CheckCommandTest, FolderWithNoProgramIsCheckedAgainstEveryProgramsKeys) {
    QTemporaryDir dir;
    QFile file(dir.filePath(u"mc.ini"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Texts]\nHeader=x\n[Files]\nFileTest=test\nFileTestTable=\nBogus=1\n");
    file.close();
    const RunResult r = RunCheck(dir.path());
    EXPECT_EQ(r.status, courseadmin::kExitProblemsFound);
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_NE(lines[0].find(
                  "неизвестный ключ \"Bogus\" в [Files]: его не читает ни одна программа пакета"),
              std::string::npos)
        << r.out;
}

// A question of three options, as an import of one writes it, is a warning and not a problem.
TEST_F(CheckCommandTest, QuestionOfFewerOptionsIsAWarning) {
    const Package package;
    package.replace(u"test/questions.ini"_s, "a4=4\na5=5\nta=2", "a4=\na5=\nta=2");
    const RunResult r = RunCheck(package.root());
    EXPECT_EQ(r.status, courseadmin::kExitOk) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("test/questions.ini: предупреждение: [q2]: вариантов 3, a4-a5 пусты: тест "
                         "покажет их пустыми"),
              std::string::npos)
        << r.err;
}

TEST_F(CheckCommandTest, BadArgumentsExitTwo) {
    std::ostringstream out;
    std::ostringstream err;
    for (const auto& args : {std::vector<std::string>{"check"},
                             std::vector<std::string>{"check", "/nonexistent/folder"},
                             std::vector<std::string>{"check", "a", "b"}}) {
        EXPECT_EQ(courseadmin::RunCourseAdmin(args, {out, err}), courseadmin::kExitUsage);
    }
    EXPECT_EQ(out.str(), "");
}

} // namespace

namespace {

// Cyrillic text in KOI8-R, the code page of older Unix systems: small letters from 0xC0, capitals
// from 0xE0, both in the order of this table.
QByteArray Koi8r(const QString& text) {
    const QString order = u"юабцдефгхийклмнопярстужвьызшэщчъ"_s;
    QByteArray bytes;
    for (const QChar c : text) {
        const qsizetype small = order.indexOf(c);
        const qsizetype capital = order.indexOf(c.toLower());
        if (small >= 0 && c.isLower()) {
            bytes += char(0xC0 + small);
        } else if (capital >= 0) {
            bytes += char(0xE0 + capital);
        } else {
            bytes += c.toLatin1();
        }
    }
    return bytes;
}

// What the readers pass over in silence: the second of two sections or keys of a name, questions
// the draw never reaches, a missing picture of a figure page, a file in another code page.
INSTANTIATE_TEST_SUITE_P(
    FileLayout, BrokenPackage,
    testing::Values(
        BrokenCase{"SecondQuestionSection",
                   [](P p) { p.append(u"test/questions.ini"_s, "[q2]\nq=Снова два?\n"); },
                   "test/questions.ini",
                   "строка 27: второй раздел [q2] (первый - строка 11): тест читает только "
                   "первый"},
        BrokenCase{"TwoTaLines",
                   [](P p) { p.replace(u"test/questions.ini"_s, "ta=2\n", "ta=2\nta=3\n"); },
                   "test/questions.ini",
                   "строка 19: второй ключ \"ta\" в [q2] (первый - строка 18): тест берёт "
                   "значение первого"},
        BrokenCase{"SecondFilesSection",
                   [](P p) { p.append(u"test/mc.ini"_s, "[Files]\nFileAnsQuest=other.ini\n"); },
                   "test/mc.ini", "строка 15: второй раздел [Files] (первый - строка 1)"},
        BrokenCase{"NQuestionsEqualToTheQuestionCount",
                   [](P p) {
                       p.replace(u"test/mc.ini"_s, "NQuestions=4\nNQuestionsTest=3",
                                 "NQuestions=3\nNQuestionsTest=2");
                   },
                   "test/questions.ini",
                   "строка 19: вопрос [q3] тест никогда не задаёт: NQuestions = 3, а тест выбирает "
                   "вопросы "
                   "от 1 до NQuestions - 1; чтобы задавался и вопрос 3, нужно NQuestions=4"},
        BrokenCase{"FigurePageImageMissing",
                   [](P p) {
                       p.write(u"test/pages/q1.html"_s,
                               "<p>q1</p>\n<p><img alt=\"\" src='fig%201.png'></p>\n");
                   },
                   "test/pages/q1.html", "строка 2: рисунка "},
        BrokenCase{"Koi8rQuestionFile",
                   [](P p) {
                       p.replace(u"test/questions.ini"_s, "q=Один?",
                                 "q=" + Koi8r(u"Какое затухание у волокна?"_s));
                   },
                   "test/questions.ini",
                   "файл не в UTF-8 и не в Windows-1251 (похоже на KOI8-R): тест читает его как "
                   "Windows-1251"}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

} // namespace

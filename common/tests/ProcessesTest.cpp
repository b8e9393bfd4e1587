#include "common/platform/Processes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kProbe = QString::fromUtf8(LAUNCH_PROBE);

// Places a copy of the probe program at dir/relativeName.
QString CopyProbe(const QString& dir, const QString& relativeName) {
    const QString target = dir + u'/' + relativeName;
    QDir().mkpath(QFileInfo(target).path());
    EXPECT_TRUE(QFile::copy(kProbe, target)) << target.toStdString();
    return target;
}

// The probe's report (working directory, parent id), waited for up to five seconds.
QStringList WaitForReport(const QString& program) {
    QFile report(program + u".where"_s);
    QElapsedTimer clock;
    clock.start();
    while (!report.exists() && clock.elapsed() < 5000) {
        QThread::msleep(10);
    }
    if (!report.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(report.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// ---- The file-name comparison --------------------------------------------------------------

struct MatchCase {
    const char* name;
    const char* path;
    const char* fileName;
    bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.name;
}

class FileNameMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(FileNameMatchTest, ComparesTheFileNamePart) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(common::ProgramFileNameMatches(c.path, c.fileName), c.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, FileNameMatchTest,
    ::testing::Values(MatchCase{"Same", "/opt/pack/test/test", "test", true},
                      MatchCase{"LatinCaseFolded", "/opt/Pack/TEST.EXE", "Test.exe", true},
                      MatchCase{"NoFolderInPath", "Test.exe", "TEST.EXE", true},
                      MatchCase{"CyrillicSameCase", "/opt/Тест", "Тест", true},
                      MatchCase{"CyrillicOtherCase", "/opt/Тест", "тест", false},
                      MatchCase{"CyrillicAllUpper", "/opt/тест", "ТЕСТ", false},
                      MatchCase{"OnlyLettersFolded", "/opt/a@b[", "a`b{", false},
                      MatchCase{"NameWithFolderNeverMatches", "/opt/pack/test", "/opt/pack/test",
                                false},
                      MatchCase{"FolderNameIsNotTheFile", "/opt/test/run", "test", false},
                      MatchCase{"Longer", "/opt/test2", "test", false},
                      MatchCase{"Shorter", "/opt/tes", "test", false},
                      MatchCase{"PrefixOnly", "/opt/test", "tes", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The process list ----------------------------------------------------------------------

TEST(ProcessListTest, HoldsThisProgramAndARunningCopyWhoseFileIsGone) {
    QTemporaryDir dir;
    const QString program = CopyProbe(dir.path(), u"вскоре удалён"_s);
    QProcess copy;
    copy.start(program, {u"30"_s});
    ASSERT_TRUE(copy.waitForStarted());
    ASSERT_EQ(WaitForReport(program).size(), 2);
    ASSERT_TRUE(QFile::remove(program));

    common::ProcessList list;
    list.append("left over");
    common::BuildProcessList(list);
    EXPECT_FALSE(list.contains("left over"));
    EXPECT_TRUE(list.contains(QFile::encodeName(QString::fromUtf8(TEST_PROGRAM))));
    EXPECT_TRUE(list.contains(QFile::encodeName(program)));
    EXPECT_TRUE(common::IsProgramRunning(u"вскоре удалён"_s));

    copy.kill();
    copy.waitForFinished();
    EXPECT_FALSE(common::IsProgramRunning(u"вскоре удалён"_s));
}

TEST(ProcessListTest, EmptyNameMatchesNothing) {
    EXPECT_FALSE(common::IsProgramRunning(QString()));
}

// ---- Starting programs ---------------------------------------------------------------------

struct LaunchTest : ::testing::Test {
    QTemporaryDir dir;
    QString savedCurrent = QDir::currentPath();
    void TearDown() override { QDir::setCurrent(savedCurrent); }
};

TEST_F(LaunchTest, StartsAPathWithBlanksInItsOwnFolderDetached) {
    const QString program = CopyProbe(dir.path(), u"folder with blanks/lab 1"_s);
    EXPECT_TRUE(common::LaunchProgram(program));
    const QStringList report = WaitForReport(program);
    ASSERT_EQ(report.size(), 2);
    EXPECT_EQ(report[0], dir.path() + u"/folder with blanks"_s);
    EXPECT_NE(report[1].toLong(), static_cast<long>(::getpid())) << "the program is our child";
}

TEST_F(LaunchTest, RelativePathAndWorkingDirectoryAreTakenAgainstTheCurrentDirectory) {
    const QString program = CopyProbe(dir.path(), u"lessons/lesson1/lesson1"_s);
    ASSERT_TRUE(QDir::setCurrent(dir.path() + u"/lessons"_s));
    EXPECT_TRUE(common::LaunchProgram(u"lesson1/lesson1"_s));
    const QStringList report = WaitForReport(program);
    ASSERT_EQ(report.size(), 2);
    EXPECT_EQ(report[0], dir.path() + u"/lessons/lesson1"_s);
}

TEST_F(LaunchTest, PathWithoutFolderRunsInTheCurrentDirectory) {
    const QString program = CopyProbe(dir.path(), u"probe"_s);
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    EXPECT_TRUE(common::LaunchProgram(u"probe"_s));
    const QStringList report = WaitForReport(program);
    ASSERT_EQ(report.size(), 2);
    EXPECT_EQ(report[0], dir.path());
}

TEST_F(LaunchTest, ShellCharactersArePartOfTheFileName) {
    const QString program = CopyProbe(dir.path(), u"a;b $(x) & 'c'"_s);
    EXPECT_TRUE(common::LaunchProgram(program));
    EXPECT_EQ(WaitForReport(program).size(), 2);
}

TEST_F(LaunchTest, RefusedStartsReportFailureAndRunNothing) {
    const QString program = CopyProbe(dir.path(), u"folder with blanks/lab1"_s);
    QFile plain(dir.filePath(u"notes.txt"_s));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString injected = dir.filePath(u"x; touch injected"_s);
    for (const QString& path : {program + u" -x"_s, QString(), dir.filePath(u"absent"_s),
                                dir.path() + u'/', plain.fileName(), injected}) {
        EXPECT_FALSE(common::LaunchProgram(path)) << path.toStdString();
    }
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(program + u".where"_s));
    EXPECT_FALSE(QFile::exists(dir.filePath(u"injected"_s)));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(u"injected"_s)));
}

TEST(LaunchWorkingDirectoryTest, IsThePathUpToItsLastSeparator) {
    EXPECT_EQ(common::LaunchWorkingDirectory(u"/opt/lab/lab1"_s), u"/opt/lab/"_s);
    EXPECT_EQ(common::LaunchWorkingDirectory(u"lab/lab1"_s), u"lab/"_s);
    EXPECT_EQ(common::LaunchWorkingDirectory(u"lab1"_s), QString());
    EXPECT_EQ(common::LaunchWorkingDirectory(u"/lab1"_s), u"/"_s);
}

} // namespace

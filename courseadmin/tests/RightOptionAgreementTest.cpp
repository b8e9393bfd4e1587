// One question section, three readers: the test's judging, its review and `courseadmin check`
// say the same about which option is right, for every way "ta" can be written.

#include "courseadmin/PackageCheck.h"
#include "knowledgetest/core/LocalRecorder.h"
#include "knowledgetest/core/StatTables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace knowledgetest;

namespace {

struct TaCase {
    const char* name;
    const char* taLine; // the line of the section, "" for none
    int right;          // the option all three take as right, 0 for none
};
// A row prints as its name, so that its CTest name stays the same from run to run.
void PrintTo(const TaCase& c, std::ostream* out) {
    *out << c.name;
}

class RightOption : public ::testing::TestWithParam<TaCase> {
protected:
    QTemporaryDir dir;
    QString own = dir.path() + u'/';

    void Write(const QString& name, const QByteArray& bytes) {
        QFile f(own + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    void SetUp() override {
        Write(u"mc.ini"_s, "[Files]\nFileAnsQuest=questions.ini\nFileInfReg=reg.ini\nw=results.db\n"
                           "FileTestTable=answers.db\nFileEnableAccess=access.ini\n"
                           "[TestSettings]\nNQuestions=2\nNQuestionsTest=1\nNErrors=0\n");
        Write(u"test"_s, "#!/bin/sh\n");
        ::chmod(QFile::encodeName(own + u"test"_s).constData(), 0755);
        Write(u"questions.ini"_s, QByteArray("[q1]\nq=Вопрос\na1=один\na2=два\na3=три\na4=четыре\n"
                                             "a5=пять\n") +
                                      GetParam().taLine + "\n[q2]\nq=Другой\nta=1\n");
        Write(u"reg.ini"_s, "[RegData]\nFamily=Ф\nName=И\nFN=О\nGroup=Г\nNZ=1\n");
        CreateTableFile(TableKind::AnswerLog, own + u"answers.db"_s);
        CreateTableFile(TableKind::ResultTable, own + u"results.db"_s);
    }

    TestFiles Files() {
        TestSettings s;
        s.file(TestFile::Questions) = {{}, u"questions.ini"_s};
        s.file(TestFile::Registration) = {{}, u"reg.ini"_s};
        s.file(TestFile::Answers) = {{}, u"answers.db"_s};
        s.file(TestFile::Results) = {{}, u"results.db"_s};
        s.file(TestFile::Access) = {{}, u"access.ini"_s};
        return TestFiles(s, own);
    }
};

TEST_P(RightOption, JudgingReviewAndCheckAgree) {
    const int right = GetParam().right;
    const std::array<QString, 6> texts{QString(), u"один"_s,   u"два"_s,
                                       u"три"_s,  u"четыре"_s, u"пять"_s};

    // The judging: of the choices 0 (none) to 5, only the right option is right.
    for (qint32 chosen = 0; chosen <= 5; ++chosen) {
        TestFiles files = Files();
        RunSettings settings; // as mc.ini has it: one question, no error allowed
        settings.nQuestions = 2;
        settings.nQuestionsTest = 1;
        settings.nErrors = 0;
        LocalRecorder recorder(files, settings, 1);
        recorder.BeginTest();
        recorder.Question(1);
        EXPECT_EQ(recorder.Answer({1, 1, chosen}).right, right != 0 && chosen == right)
            << "chosen " << chosen;
        const TestResult result = recorder.Finish();
        EXPECT_EQ(result.passed, right != 0 && chosen == right) << "chosen " << chosen;
        // The review shows the option the judging took as right.
        EXPECT_EQ(recorder.Review(1).correctText, texts[right]);
    }

    // The check names the question exactly when it has no right option.
    courseadmin::check::Report report;
    courseadmin::check::CheckConfigFolder(own, {}, report);
    QStringList named;
    for (const auto& problem : report.problems()) {
        if (problem.what.contains(u"\"ta\""_s)) {
            named << problem.what;
        }
    }
    if (right == 0) {
        ASSERT_EQ(named.size(), 1) << named.join(u'\n').toStdString();
        EXPECT_TRUE(named[0].startsWith(u"[q1]: \"ta\""_s)) << named[0].toStdString();
        EXPECT_TRUE(named[0].contains(u"ни один ответ на вопрос не будет верным"_s));
    } else {
        EXPECT_TRUE(named.isEmpty()) << named.join(u'\n').toStdString();
    }
}
INSTANTIATE_TEST_SUITE_P(Table, RightOption,
                         ::testing::Values(TaCase{"ta1", "ta=1", 1}, TaCase{"ta2", "ta=2", 2},
                                           TaCase{"ta3", "ta=3", 3}, TaCase{"ta4", "ta=4", 4},
                                           TaCase{"ta5", "ta=5", 5},
                                           TaCase{"leadingZero", "ta=03", 3},
                                           TaCase{"seven", "ta=7", 0}, TaCase{"zero", "ta=0", 0},
                                           TaCase{"notANumber", "ta=abc", 0},
                                           TaCase{"missing", "", 0}, TaCase{"blank", "ta=", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

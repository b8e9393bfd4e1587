// The start the window and the recorder share: mc.ini of the folder read, its limits applied,
// the files named in that folder, and the recorder made on those very files.

#include "knowledgetest/core/TestStart.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace knowledgetest;

namespace {

// What the recorder's maker was given.
struct MadeRecorder {
    TestFiles* files = nullptr;
    RunSettings settings;
    QString questions;
};

TEST(StartTest, TheRecorderIsMadeOnTheFolderFilesWithTheLimitsApplied) {
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    QFile mc(folder + u"mc.ini"_s);
    ASSERT_TRUE(mc.open(QIODevice::WriteOnly));
    mc.write("[Files]\nFileAnsQuest=q.ini\n"
             "[TestSettings]\nNQuestions=8\nNQuestionsTest=20\nNErrors=2\n"
             "[MiscSettings]\nDelayItem=0\n");
    mc.close();

    const auto test = StartTest(folder, [](TestFiles& files, const RunSettings& settings) {
        return std::make_unique<MadeRecorder>(
            MadeRecorder{&files, settings, files.fullName(TestFile::Questions)});
    });
    ASSERT_TRUE(test.recorder);
    EXPECT_EQ(test.recorder->files, test.files.get()); // the files the caller keeps
    EXPECT_EQ(test.recorder->questions.toStdString(), (folder + u"q.ini"_s).toStdString());
    for (const RunSettings& settings : {test.settings, test.recorder->settings}) {
        EXPECT_EQ(settings.nQuestionsTest, 7); // at most NQuestions - 1
        EXPECT_EQ(settings.nErrors, 2);
        EXPECT_EQ(settings.delayItem, 1);
        EXPECT_EQ(settings.speedShift, 0); // a missing key: its default
    }
}

} // namespace

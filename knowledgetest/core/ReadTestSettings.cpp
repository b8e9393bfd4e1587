#include "common/core/ConfigFile.h"
#include "knowledgetest/core/TestSettings.h"

using namespace Qt::StringLiterals;

namespace knowledgetest {

TestSettings ReadTestSettings(const common::ConfigFile& config) {
    TestSettings s;
    const auto text = [&](const QString& key) { return config.readText(u"Files"_s, key); };
    const auto pair = [&](TestFile f, const QString& folderKey, const QString& nameKey) {
        s.file(f).folder = text(folderKey);
        s.file(f).name = text(nameKey);
    };
    pair(TestFile::Questions, u"PathAnsQuest"_s, u"FileAnsQuest"_s);
    pair(TestFile::Registration, u"PathInfReg"_s, u"FileInfReg"_s);
    pair(TestFile::Results, u"z"_s, u"w"_s);
    pair(TestFile::Answers, u"PathTestTable"_s, u"FileTestTable"_s);
    pair(TestFile::Access, u"PathEnableAccess"_s, u"FileEnableAccess"_s);
    s.nQuestions = config.readInteger(u"TestSettings"_s, u"NQuestions"_s, 30);
    s.nQuestionsTest = config.readInteger(u"TestSettings"_s, u"NQuestionsTest"_s, 10);
    s.nErrors = config.readInteger(u"TestSettings"_s, u"NErrors"_s, 4);
    s.speedShift = config.readInteger(u"MiscSettings"_s, u"SpeedShift"_s, 0);
    s.delayItem = config.readInteger(u"MiscSettings"_s, u"DelayItem"_s, 50);
    return s;
}

} // namespace knowledgetest

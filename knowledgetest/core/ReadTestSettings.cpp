/*
 * Copies an open configuration into a TestSettings in one pass: a folder and a name for each of
 * the test's files, then the server texts, then the counts and limits. Values are stored as the
 * common readers return them, with no range check here.
 */
#include "common/core/ConfigFile.h"
#include "common/core/ConfigKeys.h"
#include "knowledgetest/core/TestSettings.h"

namespace knowledgetest {

TestSettings ReadTestSettings(const common::ConfigFile& config) {
    namespace keys = common::testkeys;
    TestSettings s;
    // Takes the folder key before the name key. Both have the same type, so swapped arguments
    // would still compile and put each text in the other's place.
    const auto pair = [&](TestFile f, const common::ConfigKey& folder,
                          const common::ConfigKey& name) {
        s.file(f).folder = common::ReadText(config, folder);
        s.file(f).name = common::ReadText(config, name);
    };
    pair(TestFile::Questions, keys::PathAnsQuest, keys::FileAnsQuest);
    pair(TestFile::Registration, keys::PathInfReg, keys::FileInfReg);
    pair(TestFile::Results, keys::z, keys::w);
    pair(TestFile::Answers, keys::PathTestTable, keys::FileTestTable);
    pair(TestFile::Access, keys::PathEnableAccess, keys::FileEnableAccess);
    s.serverPassFile = common::ReadText(config, keys::ServerPassFile);
    s.serverKeyFolder = common::ReadText(config, keys::ServerKeyFolder);
    s.nQuestions = common::ReadInteger(config, keys::NQuestions);
    s.nQuestionsTest = common::ReadInteger(config, keys::NQuestionsTest);
    s.nErrors = common::ReadInteger(config, keys::NErrors);
    s.maxAttempts = common::ReadInteger(config, keys::MaxAttempts);
    s.attemptPause = common::ReadInteger(config, keys::AttemptPause);
    s.speedShift = common::ReadInteger(config, keys::SpeedShift);
    s.delayItem = common::ReadInteger(config, keys::DelayItem);
    return s;
}

} // namespace knowledgetest

#include "knowledgetest/core/TestSettings.h"

#include "common/core/ConfigFile.h"
#include "knowledgetest/core/TableLocation.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace knowledgetest {

RunSettings ApplyLimits(const TestSettings& s) {
    RunSettings r;
    static_cast<TestNumbers&>(r) = s;
    r.hasQuestions = s.nQuestions >= 2;
    if (r.hasQuestions) {
        r.nQuestionsTest = std::min({s.nQuestionsTest, kMaxQuestionsPerTest, s.nQuestions - 1});
    }
    r.maxAttempts = std::max(s.maxAttempts, 0);
    r.attemptPause = std::max(s.attemptPause, 0);
    r.speedShift = std::max(s.speedShift, 0);
    r.delayItem = std::max(s.delayItem, 1);
    return r;
}

TestFiles::TestFiles(const TestSettings& settings, QString ownFolder)
    : values_(settings.files), passFile_(settings.serverPassFile),
      keyFolder_(settings.serverKeyFolder), ownFolder_(std::move(ownFolder)) {}

QString TestFiles::inOwnFolder(const QString& value, const QString& byDefault) const {
    const QString given = value.isEmpty() ? byDefault : value;
    return given.startsWith(u'/') ? given : ownFolder_ + given;
}

QString TestFiles::serverPassFile() const {
    return inOwnFolder(passFile_, u"pgpass"_s);
}

QString TestFiles::serverKeyFolder() const {
    return inOwnFolder(keyFolder_, u"pg/"_s);
}

QString TestFiles::fullName(TestFile file) {
    const auto i = static_cast<int>(file);
    if ((file == TestFile::Results || file == TestFile::Answers) &&
        IsServerLocation(values_[i].name)) {
        return values_[i].name; // a server table: the folder key has no part in it
    }
    if (!folders_[i]) {
        folders_[i] = common::JoinPath(ownFolder_, values_[i].folder, QString());
    }
    return *folders_[i] + values_[i].name;
}

QString TestFiles::pageFolder(const QString& pathHtml) const {
    return common::JoinPath(ownFolder_, pathHtml, QString());
}

} // namespace knowledgetest

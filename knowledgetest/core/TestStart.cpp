#include "knowledgetest/core/TestStart.h"

#include "common/core/ConfigFile.h"

using namespace Qt::StringLiterals;

namespace knowledgetest {

TestSetup ReadTestSetup(const QString& folder) {
    const TestSettings settings = ReadTestSettings(common::ConfigFile(folder + u"mc.ini"_s));
    return {ApplyLimits(settings), std::make_unique<TestFiles>(settings, folder)};
}

} // namespace knowledgetest

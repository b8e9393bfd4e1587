#pragma once

// The test's settings from mc.ini and the rule that names every file the test uses.
//
// Each file is named by a folder value and a file-name value joined as they stand; an empty folder
// stands for the program's own folder. For the five files of mc.ini the folder is settled the first
// time the file is needed and kept for the run; a question's page is settled at every read.

#include "common/core/ConfigKeys.h"

#include <QString>
#include <array>
#include <optional>

namespace knowledgetest {

// The files that mc.ini names in section "Files".
enum class TestFile { Questions, Registration, Results, Answers, Access };
inline constexpr int kTestFileCount = 5;

struct FileValues {
    QString folder;
    QString name;
};

// The most questions one test can ask (the size of the drawn list).
inline constexpr int kMaxQuestionsPerTest = 50;

// The numbers of [TestSettings] and [MiscSettings]; each default is its key's
// (common/core/ConfigKeys.h).
struct TestNumbers {
    qint32 nQuestions = common::testkeys::NQuestions.defaultValue;
    qint32 nQuestionsTest = common::testkeys::NQuestionsTest.defaultValue;
    qint32 nErrors = common::testkeys::NErrors.defaultValue;
    // Tests a registered student may begin a day; 0 or less: no limit.
    qint32 maxAttempts = common::testkeys::MaxAttempts.defaultValue;
    // Minutes between two tests of one student; 0 or less: no limit.
    qint32 attemptPause = common::testkeys::AttemptPause.defaultValue;
    qint32 speedShift = common::testkeys::SpeedShift.defaultValue;
    qint32 delayItem = common::testkeys::DelayItem.defaultValue;
};

// mc.ini as it stands: the files and the numbers as written, no limit applied.
struct TestSettings : TestNumbers {
    std::array<FileValues, kTestFileCount> files; // indexed by TestFile
    QString serverPassFile;                       // empty: "pgpass" in the own folder
    QString serverKeyFolder;                      // empty: "pg/" in the own folder

    const FileValues& file(TestFile f) const { return files[static_cast<int>(f)]; }
    FileValues& file(TestFile f) { return files[static_cast<int>(f)]; }
};

// Reads the test's keys in their order; missing keys give their defaults.
TestSettings ReadTestSettings(const common::ConfigFile& config);

// The settings a run uses. A run with hasQuestions false asks nothing.
//  - nQuestions below 2: no question can be drawn;
//  - nQuestionsTest at most 50 and at most nQuestions - 1 (0 or less stays: one question is asked);
//  - a negative speedShift counts as 0; delayItem 0 or negative counts as 1.
//  - a negative maxAttempts or attemptPause counts as 0, no limit.
// Its defaults are those of a file without the keys: ApplyLimits(TestSettings{}).
struct RunSettings : TestNumbers {
    bool hasQuestions = true;
};

RunSettings ApplyLimits(const TestSettings& settings);

// Full names of the test's files.
class TestFiles {
public:
    TestFiles(const TestSettings& settings, QString ownFolder);

    // Folder + name; an empty folder is replaced by the own folder the first time the file is
    // needed and stays so for the run. A table's name that is a server URI is the whole location.
    QString fullName(TestFile file);

    // The folder of a question's page: pathHtml, or the own folder when it is empty (settled at
    // every read).
    QString pageFolder(const QString& pathHtml) const;

    const QString& ownFolder() const { return ownFolder_; }

    // Where the recorder's server credentials are (a relative value is in the own folder).
    QString serverPassFile() const;
    QString serverKeyFolder() const;

private:
    QString inOwnFolder(const QString& value, const QString& byDefault) const;

    std::array<FileValues, kTestFileCount> values_;
    QString passFile_;
    QString keyFolder_;
    std::array<std::optional<QString>, kTestFileCount> folders_;
    QString ownFolder_;
};

} // namespace knowledgetest

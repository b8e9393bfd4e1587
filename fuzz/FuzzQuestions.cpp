// The question-file reader on arbitrary bytes: every question number the test can draw and the
// review reads without a fault, an option that the file does not hold is an empty text, and the
// test's streaming read gives what the whole-file reader gives.

#include "common/core/ConfigFile.h"
#include "knowledgetest/core/QuestionBank.h"
#include "knowledgetest/core/TestSettings.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString folder =
        QDir::tempPath() + QStringLiteral("/fuzz_questions_%1/").arg(QString::number(getpid()));
    static const bool made = QDir().mkpath(folder);
    if (!made) {
        return 0;
    }
    {
        QFile file(folder + QStringLiteral("questions.ini"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return 0;
        }
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    knowledgetest::TestSettings settings;
    settings.file(knowledgetest::TestFile::Questions) = {QString(),
                                                         QStringLiteral("questions.ini")};
    knowledgetest::TestFiles files(settings, folder);
    const knowledgetest::QuestionBank bank(files);
    for (qint32 number : {1, 2, 3, 17, 0, -1, 2147483647}) {
        const knowledgetest::Question question = bank.Read(number);
        const knowledgetest::QuestionItem& item = question.item;
        const knowledgetest::ReviewItem review = question.review();
        for (const QString& option : item.options) {
            if (option.size() > 2047) {
                std::abort();
            }
        }
        if (question.rightOption < 0 || question.rightOption > 5 ||
            (question.rightOption == 0 && !review.correctText.isEmpty())) {
            std::abort(); // a right option is one of the five, and without one the review is empty
        }
        // The test's streaming read and the whole-file read of the check agree.
        const common::ConfigFile whole(files.fullName(knowledgetest::TestFile::Questions));
        const knowledgetest::Question fromWhole =
            knowledgetest::ReadQuestionFrom(whole, number, files);
        if (fromWhole.item.text != item.text || fromWhole.item.options != item.options ||
            fromWhole.item.pageFullName() != item.pageFullName() ||
            fromWhole.rightOption != question.rightOption) {
            std::abort();
        }
    }
    return 0;
}

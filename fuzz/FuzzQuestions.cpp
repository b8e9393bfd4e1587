// The question-file reader on arbitrary bytes: every question number the test can draw and the
// review reads without a fault, and an option that the file does not hold is an empty text.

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
        const knowledgetest::QuestionItem item = bank.ReadQuestion(number);
        const knowledgetest::ReviewItem review = bank.ReadReviewItem(number);
        for (const QString& option : item.options) {
            if (option.size() > 2047) {
                std::abort();
            }
        }
        if (item.text != review.text || item.pageFile != review.pageFile) {
            std::abort(); // the two reads of one section must agree on what they share
        }
    }
    return 0;
}

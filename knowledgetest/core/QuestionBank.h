#pragma once

// The question file and the registration file. Every read opens its file afresh; nothing is kept
// between reads. A missing file, section or key gives empty texts and no right option.

#include "knowledgetest/core/TestSettings.h"

#include <QString>
#include <array>

namespace knowledgetest {

// One question as asked.
struct QuestionItem {
    QString text;
    QString pageFile;               // may be empty: no page
    QString pagePath;               // the page's folder; meaningful only with a pageFile
    std::array<QString, 5> options; // options[0] is option 1
    qint32 correctOption = 0;       // "ta" as an integer; 0: no option is right

    QString pageFullName() const { return pagePath + pageFile; }
};

// One question as the review shows it.
struct ReviewItem {
    QString text;
    QString correctText; // the option that "ta" names, looked up by the text of "ta"
    QString pageFile;
    QString pagePath;

    QString pageFullName() const { return pagePath + pageFile; }
};

// One question as asked, read from a question file that is already open (a check of a whole
// bank reads the file once for all its questions).
QuestionItem ReadQuestionFrom(const common::ConfigFile& file, qint32 number,
                              const TestFiles& files);

class QuestionBank {
public:
    explicit QuestionBank(TestFiles& files) : files_(files) {}

    QuestionItem ReadQuestion(qint32 number) const;
    ReviewItem ReadReviewItem(qint32 number) const;

private:
    TestFiles& files_;
};

// The student as the registration file names them (section "RegData").
struct RegistrationRecord {
    QString Family;
    QString Name;
    QString FN;
    QString Group;
    QString NZ;
};

RegistrationRecord ReadRegistration(TestFiles& files);

// The start texts: the name line of the result panel (surname, name and patronymic joined by
// single blanks, nothing trimmed) and the window caption "Тест  (N вопр.)".
QString NameLine(const RegistrationRecord& record);
QString WindowCaption(qint32 nQuestionsTest);

} // namespace knowledgetest

#pragma once

// The question file and the registration file. Every read opens its file afresh; nothing is kept
// between reads. A missing file, section or key gives empty texts and no right option.

#include "knowledgetest/core/TestSettings.h"

#include <QString>
#include <array>
#include <functional>

namespace knowledgetest {

// One question as the student sees it: no right option in it.
struct QuestionItem {
    QString text;
    QString pageFile;               // may be empty: no page
    QString pagePath;               // the page's folder; meaningful only with a pageFile
    std::array<QString, 5> options; // options[0] is option 1

    QString pageFullName() const { return pagePath + pageFile; }
};

// One question as the review shows it.
struct ReviewItem {
    QString text;
    QString correctText; // the text of the right option; empty when the question has none
    QString pageFile;
    QString pagePath;

    QString pageFullName() const { return pagePath + pageFile; }
};

// The one rule of which option is right: "ta" read by the INI integer rule, naming option 1 to 5.
// Any other value (0, 7, text that is no number, empty, missing) names none: such a question has
// no right option, and no answer to it is right, not even no choice.
qint32 RightOption(const QString& ta);
bool IsRightAnswer(qint32 chosen, qint32 rightOption);

// A question section as read: what is shown, and its right option (0: none).
struct Question {
    QuestionItem item;
    qint32 rightOption = 0;

    // The review's view of it: the text of the right option, or empty when it has none.
    ReviewItem review() const;
};

// A question from its section's entries: text(key) gives a key's value as the INI reader's
// readText gives it (a check that reads a whole file a line at a time builds each question from
// the section it has just read).
Question QuestionOf(const std::function<QString(const QString& key)>& text, const TestFiles& files);

// Section "q" + number of a question file that is already open (a check of a whole bank reads
// the file once for all its questions).
Question ReadQuestionFrom(const common::ConfigFile& file, qint32 number, const TestFiles& files);

class QuestionBank {
public:
    explicit QuestionBank(TestFiles& files) : files_(files) {}

    // Section "q" + number of the question file, opened afresh.
    Question Read(qint32 number) const;

private:
    TestFiles& files_;
};

// The student as the registration file names them (section "RegData"). A key the file lacks
// reads as empty text, never as a null string, so the tables store '' for it.
struct RegistrationRecord {
    QString Family;
    QString Name;
    QString FN;
    QString Group;
    QString NZ;
};

RegistrationRecord ReadRegistration(TestFiles& files);
// The computer account the registration file names for the student ("Account" in [RegData]);
// empty when it names none.
QString ReadRegisteredAccount(TestFiles& files);

// The start texts: the name line of the result panel (surname, name and patronymic joined by
// single blanks, nothing trimmed) and the window caption "Тест  (N вопр.)".
QString NameLine(const RegistrationRecord& record);
QString WindowCaption(qint32 nQuestionsTest);

} // namespace knowledgetest

/*
 * Turns sections of INI files into question and registration records. A question can come from a
 * file opened just for it or from one already open; either way the reader hands a key lookup to
 * QuestionOf, which fills the shown texts and settles the right option through RightOption. The
 * review view is later built from that stored option, with no further reading.
 */
#include "knowledgetest/core/QuestionBank.h"

#include "common/core/ConfigFile.h"
#include "common/core/ConfigKeys.h"

using namespace Qt::StringLiterals;

namespace knowledgetest {

qint32 RightOption(const QString& ta) {
    const qint32 option = common::ParseIniInteger(ta).value_or(0);
    return option >= 1 && option <= 5 ? option : 0;
}

bool IsRightAnswer(qint32 chosen, qint32 rightOption) {
    // Without the first test, no choice (0) would equal no right option (0) and count as right.
    return rightOption != 0 && chosen == rightOption;
}

ReviewItem Question::review() const {
    ReviewItem review{item.text, {}, item.pageFile, item.pagePath};
    if (rightOption != 0) {
        // Options count from 1 and the array from 0, so right option 3 takes options[2]; the check
        // above keeps 0 from reaching index -1.
        review.correctText = item.options[rightOption - 1];
    }
    return review;
}

Question QuestionOf(const std::function<QString(const QString& key)>& text,
                    const TestFiles& files) {
    Question question;
    QuestionItem& item = question.item;
    item.text = text(u"q"_s);
    item.pageFile = text(u"FileHTML"_s);
    // Without a page the folder key is not looked up and pagePath stays empty.
    if (!item.pageFile.isEmpty()) {
        item.pagePath = files.pageFolder(text(u"PathHTML"_s));
    }
    for (int i = 0; i < 5; ++i) {
        item.options[i] = text(u"a"_s + QString::number(i + 1));
    }
    question.rightOption = RightOption(text(u"ta"_s));
    return question;
}

Question QuestionBank::Read(qint32 number) const {
    // Opened afresh for every question, and read only as far as its section.
    const common::ConfigSection section = common::ConfigSection::Read(
        files_.fullName(TestFile::Questions), u"q"_s + QString::number(number));
    // The lambda holds section by reference, which works because QuestionOf makes its lookups
    // before it returns.
    return QuestionOf([&](const QString& key) { return section.readText(key); }, files_);
}

Question ReadQuestionFrom(const common::ConfigFile& file, qint32 number, const TestFiles& files) {
    const QString section = u"q"_s + QString::number(number);
    return QuestionOf([&](const QString& key) { return file.readText(section, key); }, files);
}

RegistrationRecord ReadRegistration(TestFiles& files) {
    const common::ConfigFile file(files.fullName(TestFile::Registration));
    const QString section = u"RegData"_s;
    const auto text = [&](const QString& key) { return file.readText(section, key, u""_s); };
    // Values fill RegistrationRecord by position, so their order must follow its fields.
    return {text(u"Family"_s), text(u"Name"_s), text(u"FN"_s), text(u"Group"_s), text(u"NZ"_s)};
}

QString ReadRegisteredAccount(TestFiles& files) {
    return common::ReadText(common::ConfigFile(files.fullName(TestFile::Registration)),
                            common::registrationkeys::Account)
        .trimmed();
}

QString NameLine(const RegistrationRecord& record) {
    return record.Family + u' ' + record.Name + u' ' + record.FN;
}

QString WindowCaption(qint32 nQuestionsTest) {
    return u"Тест  ("_s + QString::number(nQuestionsTest) + u" вопр.)"_s;
}

} // namespace knowledgetest

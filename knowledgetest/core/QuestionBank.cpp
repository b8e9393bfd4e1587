#include "knowledgetest/core/QuestionBank.h"

#include "common/core/ConfigFile.h"

using namespace Qt::StringLiterals;

namespace knowledgetest {
namespace {

QString SectionOf(qint32 number) {
    return u"q"_s + QString::number(number);
}

} // namespace

QuestionItem QuestionBank::ReadQuestion(qint32 number) const {
    const common::ConfigFile file(files_.fullName(TestFile::Questions));
    return ReadQuestionFrom(file, number, files_);
}

QuestionItem ReadQuestionFrom(const common::ConfigFile& file, qint32 number,
                              const TestFiles& files) {
    const QString section = SectionOf(number);
    QuestionItem item;
    item.text = file.readText(section, u"q"_s);
    item.pageFile = file.readText(section, u"FileHTML"_s);
    if (!item.pageFile.isEmpty()) {
        item.pagePath = files.pageFolder(file.readText(section, u"PathHTML"_s));
    }
    for (int i = 0; i < 5; ++i) {
        item.options[i] = file.readText(section, u"a"_s + QString::number(i + 1));
    }
    item.correctOption = file.readInteger(section, u"ta"_s, 0);
    return item;
}

ReviewItem QuestionBank::ReadReviewItem(qint32 number) const {
    const QString section = SectionOf(number);
    const common::ConfigFile file(files_.fullName(TestFile::Questions));
    ReviewItem item;
    item.text = file.readText(section, u"q"_s);
    const QString ta = file.readText(section, u"ta"_s);
    item.correctText = file.readText(section, u"a"_s + ta);
    item.pageFile = file.readText(section, u"FileHTML"_s);
    if (!item.pageFile.isEmpty()) {
        item.pagePath = files_.pageFolder(file.readText(section, u"PathHTML"_s));
    }
    return item;
}

RegistrationRecord ReadRegistration(TestFiles& files) {
    const common::ConfigFile file(files.fullName(TestFile::Registration));
    const QString section = u"RegData"_s;
    RegistrationRecord r;
    r.Family = file.readText(section, u"Family"_s);
    r.Name = file.readText(section, u"Name"_s);
    r.FN = file.readText(section, u"FN"_s);
    r.Group = file.readText(section, u"Group"_s);
    r.NZ = file.readText(section, u"NZ"_s);
    return r;
}

QString NameLine(const RegistrationRecord& record) {
    return record.Family + u' ' + record.Name + u' ' + record.FN;
}

QString WindowCaption(qint32 nQuestionsTest) {
    return u"Тест  ("_s + QString::number(nQuestionsTest) + u" вопр.)"_s;
}

} // namespace knowledgetest

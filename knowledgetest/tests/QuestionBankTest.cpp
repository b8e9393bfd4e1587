/*
 * Checks how questions, the student's registration and the settings are read from ini files, and
 * how file names are put together from a folder and a name. The cases work on real files in a
 * temporary folder: they write the text first, then build settings and a TestFiles over that
 * folder, and read through it. A question is compared both as it is asked and as its review shows
 * it. Missing files, sections and keys are expected to give empty values or defaults, not errors.
 */
#include "knowledgetest/core/QuestionBank.h"

#include "common/core/ConfigFile.h"
#include "knowledgetest/core/TestSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;
using namespace knowledgetest;

namespace {

struct Files : ::testing::Test {
    QTemporaryDir dir;
    // Ends with a separator because file names are appended to it directly, here and in the
    // expected full names.
    QString own = dir.path() + u'/';

    void Write(const QString& name, const QString& text) {
        // Lets a name carry a subfolder, as in "data/questions.ini"; opening a file for writing
        // does not create its folder.
        QDir().mkpath(QFileInfo(own + name).path());
        QFile f(own + name);
        // A failed ASSERT leaves only this helper, so the calling test still runs on, without the
        // file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The text reaches the disk when f is destroyed at the end of the helper, before the test
        // reads it.
        f.write(text.toUtf8());
    }

    // Settings that name the question file by a folder and a file name.
    TestSettings Named(const QString& folder, const QString& name) {
        TestSettings s;
        s.file(TestFile::Questions) = {folder, name};
        s.file(TestFile::Registration) = {{}, u"reg.ini"_s};
        return s;
    }
};

// Each section holds one reading case, and the tests refer to it by its number, so a new case
// belongs at the end.
const QString kQuestions = uR"([q1]
q=Что такое затухание?
a1=Первый
a2=Второй
a3=Третий
a4=Четвёртый
a5=Пятый
ta=3

[q2]
q=Вопрос с нулём впереди
a3=Третий
ta=03

[q3]
q=Страница без папки
FileHTML=p3.html
a1=x
ta=1

[q4]
q=Папка без страницы
PathHTML=/pages/
ta=2

[q5]
q=Страница с папкой
FileHTML=p5.html
PathHTML=/srv/pages/
ta=x5

[Q6]
Q=Регистр не важен
TA=5
A5=пять
)"_s;

TEST_F(Files, QuestionsAsAskedAndAsReviewed) {
    Write(u"questions.ini"_s, kQuestions);
    TestFiles files(Named({}, u"questions.ini"_s), own);
    const QuestionBank bank(files);

    const Question q1 = bank.Read(1);
    EXPECT_EQ(q1.item.text, u"Что такое затухание?"_s);
    EXPECT_EQ(q1.item.options, (std::array<QString, 5>{u"Первый"_s, u"Второй"_s, u"Третий"_s,
                                                       u"Четвёртый"_s, u"Пятый"_s}));
    EXPECT_EQ(q1.rightOption, 3);
    EXPECT_TRUE(q1.item.pageFile.isEmpty());
    const ReviewItem r1 = q1.review();
    EXPECT_EQ(r1.text, q1.item.text);
    EXPECT_EQ(r1.correctText, u"Третий"_s);

    // "03": option 3 in the test and in the review alike.
    EXPECT_EQ(bank.Read(2).rightOption, 3);
    EXPECT_EQ(bank.Read(2).review().correctText, u"Третий"_s);
    // Options are indexed from 0 while "ta" counts from 1: options[0] is a1, which this section
    // lacks. Comparing with QString() accepts null and empty text alike.
    EXPECT_EQ(bank.Read(2).item.options[0], QString());

    // A page without a folder is taken from the own folder; a folder without a page is no page.
    EXPECT_EQ(bank.Read(3).item.pageFullName(), own + u"p3.html"_s);
    EXPECT_EQ(bank.Read(3).review().pageFullName(), own + u"p3.html"_s);
    EXPECT_TRUE(bank.Read(4).item.pageFile.isEmpty());
    EXPECT_TRUE(bank.Read(4).item.pagePath.isEmpty());
    EXPECT_TRUE(bank.Read(4).review().pageFile.isEmpty());
    EXPECT_EQ(bank.Read(5).item.pageFullName(), u"/srv/pages/p5.html"_s);

    // "ta" that is no number: no option is right, the review has no right text.
    EXPECT_EQ(bank.Read(5).rightOption, 0);
    EXPECT_EQ(bank.Read(5).review().correctText, QString());

    // The section and its keys are in capitals here, yet they are found under the same number and
    // names as the others.
    EXPECT_EQ(bank.Read(6).item.text, u"Регистр не важен"_s);
    EXPECT_EQ(bank.Read(6).review().correctText, u"пять"_s);
}

TEST_F(Files, MissingSectionFileOrFolderSeparatorReadsEmpty) {
    Write(u"data/questions.ini"_s, kQuestions);
    // True only when the five options, the text and the page file are empty and no option is
    // right; the first option with text decides against it.
    const auto empty = [](const Question& q) {
        for (const QString& o : q.item.options) {
            if (!o.isEmpty()) {
                return false;
            }
        }
        return q.item.text.isEmpty() && q.rightOption == 0 && q.item.pageFile.isEmpty();
    };
    TestFiles rightFolder(Named(own + u"data/"_s, u"questions.ini"_s), own);
    // Shows that the helper can say no and that the file is found with its separator, which gives
    // the expectations of emptiness below their meaning.
    EXPECT_FALSE(empty(QuestionBank(rightFolder).Read(1)));
    EXPECT_TRUE(empty(QuestionBank(rightFolder).Read(40))); // no such section

    // Without its final separator the folder runs into the file name: every question is empty.
    TestFiles noSeparator(Named(own + u"data"_s, u"questions.ini"_s), own);
    EXPECT_TRUE(empty(QuestionBank(noSeparator).Read(1)));
    EXPECT_EQ(noSeparator.fullName(TestFile::Questions), own + u"dataquestions.ini"_s);

    TestFiles noFile(Named({}, u"none.ini"_s), own);
    EXPECT_TRUE(empty(QuestionBank(noFile).Read(1)));
    EXPECT_TRUE(QuestionBank(noFile).Read(1).review().text.isEmpty());
}

TEST_F(Files, QuestionFileIsReadAfreshForEveryQuestion) {
    Write(u"questions.ini"_s, u"[q1]\nq=старый\n"_s);
    TestFiles files(Named({}, u"questions.ini"_s), own);
    const QuestionBank bank(files);
    EXPECT_EQ(bank.Read(1).item.text, u"старый"_s);
    // Opening with WriteOnly truncates the file, so the old text is gone. The same bank object
    // must now return the new one; a bank that kept the file's contents would fail here.
    Write(u"questions.ini"_s, u"[q1]\nq=новый\n"_s);
    EXPECT_EQ(bank.Read(1).item.text, u"новый"_s);
}

struct RegistrationCase {
    const char* name;
    const char16_t* file; // nullptr: no registration file
    // The expected line with its blanks, which stay even where a name part is empty.
    const char16_t* nameLine;
    const char16_t* group;
    const char16_t* nz;
};
// A row prints as its name, so that its CTest name stays the same from run to run.
void PrintTo(const RegistrationCase& c, std::ostream* out) {
    *out << c.name;
}
class Registration : public Files, public ::testing::WithParamInterface<RegistrationCase> {};
TEST_P(Registration, NameLineGroupAndNumber) {
    const RegistrationCase& c = GetParam();
    if (c.file) {
        Write(u"reg.ini"_s, QString::fromUtf16(c.file));
    }
    TestFiles files(Named({}, u"q.ini"_s), own);
    const RegistrationRecord r = ReadRegistration(files);
    EXPECT_EQ(NameLine(r), QString::fromUtf16(c.nameLine));
    EXPECT_EQ(r.Group, QString::fromUtf16(c.group));
    // The number is compared as text, so "07" must keep its leading zero.
    EXPECT_EQ(r.NZ, QString::fromUtf16(c.nz));
}
// The name line joins three parts with two blanks, so no registration at all gives two blanks. In
// "quoted" the quotes go but the blanks inside them stay: empty, blank, " Анна ", blank, empty
// makes two blanks on either side.
INSTANTIATE_TEST_SUITE_P(
    Table, Registration,
    ::testing::Values(
        RegistrationCase{"full",
                         u"[RegData]\nFamily=Иванов\nName=Пётр\nFN=Сергеевич\nGroup=ОК-21\nNZ=07\n",
                         u"Иванов Пётр Сергеевич", u"ОК-21", u"07"},
        RegistrationCase{"noFile", nullptr, u"  ", u"", u""},
        RegistrationCase{"otherSection", u"[Reg]\nFamily=Иванов\n", u"  ", u"", u""},
        RegistrationCase{"surnameOnly", u"[regdata]\nfamily=Петрова\n", u"Петрова  ", u"", u""},
        RegistrationCase{"quoted", u"[RegData]\nName=\" Анна \"\nNZ='12'\n", u"  Анна  ", u"",
                         u"12"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartTexts, CaptionHasTwoBlanksAfterTheWord) {
    EXPECT_EQ(WindowCaption(10), u"Тест  (10 вопр.)"_s);
    EXPECT_EQ(WindowCaption(25), u"Тест  (25 вопр.)"_s);
}

TEST_F(Files, SettingsKeysAndDefaults) {
    // "3O" ends in the letter O, so it is no number and the default 10 is expected; the empty
    // NErrors gives 4.
    Write(u"mc.ini"_s, u"[files]\nw=results.db\nz=/srv/\nFileTestTable=a.db\n"
                       u"[TestSettings]\nNQuestions=0x1E\nNQuestionsTest=3O\nNErrors=\n"
                       u"[MiscSettings]\nDelayItem=0\nSpeedShift=-4\n"_s);
    const TestSettings s = ReadTestSettings(common::ConfigFile(own + u"mc.ini"_s));
    EXPECT_EQ(s.nQuestions, 30);
    EXPECT_EQ(s.nQuestionsTest, 10);
    EXPECT_EQ(s.nErrors, 4);
    EXPECT_EQ(s.delayItem, 0);
    // Reading keeps the 0 from the file; only ApplyLimits raises it to 1, and likewise turns the
    // speed shift of -4 into 0.
    EXPECT_EQ(ApplyLimits(s).delayItem, 1);
    EXPECT_EQ(ApplyLimits(s).speedShift, 0);
    TestFiles files(s, own);
    EXPECT_EQ(files.fullName(TestFile::Results), u"/srv/results.db"_s);
    EXPECT_EQ(files.fullName(TestFile::Answers), own + u"a.db"_s);
    // No key names the access file, so folder and name are both empty and only the own folder is
    // left.
    EXPECT_EQ(files.fullName(TestFile::Access), own);

    const TestSettings none = ReadTestSettings(common::ConfigFile(own + u"none.ini"_s));
    EXPECT_EQ(none.nQuestions, 30);
    EXPECT_EQ(none.nQuestionsTest, 10);
    EXPECT_EQ(none.speedShift, 0);
    EXPECT_EQ(none.delayItem, 50);
}

} // namespace

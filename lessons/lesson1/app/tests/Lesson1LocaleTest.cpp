// Lesson 1's windows (both editions) in the locale the test is started in: the same cases run in
// ru_RU.UTF-8 and in a point locale. Expected texts are written with a point and shown with the
// locale's separator; nothing else of a text may differ between the two runs.

#include "common/testing/TestLocale.h"
#include "common/widgets/ErrorBox.h"
#include "lessons/engine/core/VariantFile.h"
#include "lessons/engine/windows/Pictures.h"
#include "lessons/lesson1/app/TForm1.h"
#include "lessons/lesson1/app/TForm10.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

using lesson1::LessonEdition;
using lesson1::TForm1;
using namespace Qt::StringLiterals;

namespace {

// A point text as the locale writes it: every point between two digits becomes the separator.
QString Localised(const QString& pointText) {
    static const QRegularExpression decimalPoint(u"(?<=\\d)\\.(?=\\d)"_s);
    QString text = pointText;
    return text.replace(decimalPoint,
                        QString(QChar::fromLatin1(common::testing::ExpectedSeparator())));
}
QString Localised(const std::string& pointText) {
    return Localised(QString::fromStdString(pointText));
}
QString Localised(const char* pointText) {
    return Localised(QString::fromUtf8(pointText));
}

// The editor's eighteen fields in the order of their slots (P1_N2 = 0 ... P6_Delta = 17).
constexpr const char* kEditorFieldOfSlot[18] = {
    "Edit2", "Edit1", "Edit3",  "Edit9",  "Edit10", "Edit11", "Edit4",  "Edit5",  "Edit6",
    "Edit7", "Edit8", "Edit12", "Edit13", "Edit14", "Edit15", "Edit18", "Edit17", "Edit16"};

// Values with three significant digits at most, as the editor shows and takes them.
struct ShownValue {
    double value;
    const char* text;
};
constexpr ShownValue kThreeDigitValues[] = {
    {2.0, "2"},      {0.0121, "0.0121"}, {1.23e-5, "1.23E-5"}, {12300.0, "1.23E4"}, {1.47, "1.47"},
    {0.5, "0.5"},    {123.0, "123"},     {-0.9, "-0.9"},       {0.001, "0.001"},    {9e-5, "9E-5"},
    {1000.0, "1E3"}, {0.0, "0"},         {2.5e-11, "2.5E-11"}, {35.5, "35.5"},      {1.31, "1.31"},
    {100.0, "100"},  {0.139, "0.139"}};
constexpr std::size_t kThreeDigitCount = std::size(kThreeDigitValues);

const ShownValue& EditorValue(int variant, std::size_t slot) {
    return kThreeDigitValues[(static_cast<std::size_t>(variant) * 7 + slot) % kThreeDigitCount];
}

} // namespace

class Lesson1LocaleTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder_;
    QString oldFolder_;
    std::vector<common::Message> messages_;
    std::unique_ptr<TForm1> form_;

    TForm1& open(LessonEdition edition = LessonEdition::Student) {
        form_ = std::make_unique<TForm1>(edition);
        form_->show();
        return *form_;
    }
    template <class T = QWidget>
    T* in(QWidget* window, const QString& name) {
        for (T* widget : window->findChildren<T*>(name)) {
            if (widget->window() == window) {
                return widget;
            }
        }
        qFatal("no control %s", qPrintable(name));
    }
    QString text(QWidget* window, const QString& name) {
        if (auto* edit = qobject_cast<QLineEdit*>(in(window, name))) {
            return edit->text();
        }
        return in<QLabel>(window, name)->text();
    }
    void click(QWidget* window, const char* name) {
        QTest::mouseClick(in<QPushButton>(window, QString::fromLatin1(name)), Qt::LeftButton);
    }
    void start(int selectorIndex = 0) {
        in<QComboBox>(form_.get(), u"ComboBox1"_s)->setCurrentIndex(selectorIndex);
        click(form_.get(), "Button1");
    }
    void goTo(int problem) {
        while (form_->run().currentProblem() < problem) {
            click(form_.get(), "Button4");
        }
    }
    void type(const char* field, const QString& value) {
        auto* edit = in<QLineEdit>(form_.get(), QString::fromLatin1(field));
        edit->clear();
        QTest::keyClicks(edit, value);
    }
    lesson1::VariantTable readTable() {
        lesson1::VariantTable table;
        lessons::ReadVariantTable(table);
        return table;
    }
    void writeTable(const lesson1::VariantTable& table) { lessons::WriteVariantTable(table); }
    // The check's texts for the given answers (those stored by default), written with a point.
    std::vector<lessons::LabelText> pointTexts(int problem, std::vector<double> answers = {}) {
        std::vector<lessons::LabelText> texts;
        if (answers.empty()) {
            answers = form_->run().answers(problem);
        }
        lesson1::CheckProblem(problem, readTable().record(1), answers, '.',
                              [&](const lessons::LabelText& t) { texts.push_back(t); });
        return texts;
    }

private slots:
    void initTestCase() {
        const std::string localeProblem = common::testing::LocaleProblem();
        QVERIFY2(localeProblem.empty(), localeProblem.c_str());
        qInfo("locale %s, decimal separator '%c'", std::getenv("LC_ALL"),
              common::testing::ExpectedSeparator());
        QCOMPARE(lessons::localeDecimalSeparator(), common::testing::ExpectedSeparator());

        QVERIFY(folder_.isValid());
        const QDir demo(QStringLiteral(LESSON1_DEMO_DIR));
        QVERIFY(QFile::copy(demo.filePath(u"dano.dat"_s), folder_.filePath(u"dano.dat.demo"_s)));
        QVERIFY(QDir(folder_.path()).mkdir(u"images"_s));
        for (const QString& name :
             QDir(demo.filePath(u"images"_s)).entryList({u"*.bmp"_s}, QDir::Files)) {
            QVERIFY(QFile::copy(demo.filePath(u"images/"_s + name),
                                folder_.filePath(u"images/"_s + name)));
        }
        oldFolder_ = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder_.path()));
    }
    void init() {
        QFile::remove(u"dano.dat"_s);
        QVERIFY(QFile::copy(u"dano.dat.demo"_s, u"dano.dat"_s));
        QFile::setPermissions(u"dano.dat"_s, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        messages_.clear();
        common::setMessageSink([this](const common::Message& m) { messages_.push_back(m); });
    }
    void cleanup() {
        form_.reset();
        common::setMessageSink({});
    }
    void cleanupTestCase() { QDir::setCurrent(oldFolder_); }

    void givensOfEveryProblem_data() {
        QTest::addColumn<int>("problem");
        QTest::addColumn<int>("slot");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("author");
        const auto row = [](const char* name, int problem, std::size_t slot, double value,
                            const char* field, const char* student, const char* author) {
            QTest::newRow(name) << problem << static_cast<int>(slot) << value
                                << QString::fromLatin1(field) << QString::fromLatin1(student)
                                << QString::fromLatin1(author);
        };
        row("p1 delta", 1, lesson1::P1_Delta, 0.0121, "Edit5", "0.0121", "0.0121");
        row("p1 n2", 1, lesson1::P1_N2, 1.4675, "Edit6", "1.47", "1.468");
        row("p1 tg delta 2e-11", 1, lesson1::P1_TgDelta, 2.0, "Edit7", "2.00E-11", "2.0E-11");
        row("p1 tg delta 1.23456e-11", 1, lesson1::P1_TgDelta, 1.23456, "Edit7", "1.23E-11",
            "1.2E-11");
        row("p2 lambda1", 2, lesson1::P2_Lambda1, 0.85, "Edit5", "0.85", "0.85");
        row("p2 lambda2 12345.6", 2, lesson1::P2_Lambda2, 12345.6, "Edit6", "1.23E4", "1.235E4");
        row("p2 lambda3 1.23456e-5", 2, lesson1::P2_Lambda3, 1.23456e-5, "Edit7", "1.23E-5",
            "1.235E-5");
        row("p3 delta", 3, lesson1::P3_Delta, 0.008, "Edit5", "0.008", "0.008");
        row("p3 yn", 3, lesson1::P3_Yn, 123.456, "Edit7", "123", "123.5");
        row("p3 e0", 3, lesson1::P3_E0, 5.0, "Edit9", "5.00E+08", "5.00E+08");
        row("p3 ec", 3, lesson1::P3_Ec, 7.25, "Edit11", "7.25E+10", "7.25E+10");
        row("p4 offset", 4, lesson1::P4_Offset, 1.5, "Edit5", "1.5", "1.5");
        row("p5 angle", 5, lesson1::P5_Angle, 0.35, "Edit7", "0.35", "0.35");
        row("p5 n1", 5, lesson1::P5_N1, 1.4675, "Edit6", "1.47", "1.468");
        row("p6 offset", 6, lesson1::P6_Offset, 4.0, "Edit7", "4", "4");
        row("p6 delta", 6, lesson1::P6_Delta, 0.00012, "Edit5", "0.00012", "0.00012");
    }
    void givensOfEveryProblem() {
        QFETCH(int, problem);
        QFETCH(int, slot);
        QFETCH(double, value);
        QFETCH(QString, field);
        QFETCH(QString, student);
        QFETCH(QString, author);
        auto table = readTable();
        table.records[0][static_cast<std::size_t>(slot)] = value;
        writeTable(table);
        for (const auto edition : {LessonEdition::Student, LessonEdition::Author}) {
            open(edition);
            start();
            goTo(problem);
            QCOMPARE(text(form_.get(), field),
                     Localised(edition == LessonEdition::Student ? student : author));
        }
        QVERIFY(messages_.empty());
    }

    void answersTypedWithTheLocalesSeparator_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal") << u"1.5"_s << 1.5;
        QTest::newRow("negative") << u"-0.9"_s << -0.9;
        QTest::newRow("exponent") << u"1.23456e-5"_s << 1.23456e-5;
        QTest::newRow("several digits") << u"12345.6"_s << 12345.6;
        QTest::newRow("capital exponent") << u"2E-11"_s << 2e-11;
        QTest::newRow("blanks") << u"  7.25  "_s << 7.25;
    }
    void answersTypedWithTheLocalesSeparator() {
        QFETCH(QString, typed);
        QFETCH(double, value);
        open();
        start();
        type("Edit2", Localised(typed));
        click(form_.get(), "Button2");
        QVERIFY(messages_.empty());
        QCOMPARE(form_->run().answer(1, 1), value);

        // The other separator is refused with the text as typed.
        if (typed.contains(u'.')) {
            const char other = common::testing::ExpectedSeparator() == ',' ? '.' : ',';
            const QString wrong = QString(typed).replace(u'.', QChar::fromLatin1(other));
            type("Edit2", wrong);
            click(form_.get(), "Button2");
            QCOMPARE(messages_.size(), std::size_t{1});
            QCOMPARE(messages_[0].text,
                     u"'"_s + wrong + u"' is not a valid floating point value"_s);
        }
    }

    // The keypad's decimal key types the locale's separator into an answer field, whichever the
    // keyboard layout gives it ("." or ","); the stored answer then reads as typed. The main
    // keyboard's point and comma type what they always did.
    void theKeypadsDecimalKeyTypesTheLocalesSeparator_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("keypad point") << int(Qt::Key_Period);
        QTest::newRow("keypad comma") << int(Qt::Key_Comma);
    }
    void theKeypadsDecimalKeyTypesTheLocalesSeparator() {
        QFETCH(int, key);
        open();
        start();
        auto* edit = in<QLineEdit>(form_.get(), u"Edit2"_s);
        edit->setFocus();
        QTest::keyClicks(edit, u"1"_s);
        QTest::keyClick(edit, static_cast<Qt::Key>(key), Qt::KeypadModifier);
        QTest::keyClicks(edit, u"5"_s);
        QCOMPARE(edit->text(), Localised(u"1.5"_s));
        click(form_.get(), "Button2");
        QVERIFY(messages_.empty());
        QCOMPARE(form_->run().answers(1).front(), 1.5);
        edit->clear();
        QTest::keyClick(edit, Qt::Key_Period);
        QTest::keyClick(edit, Qt::Key_Comma);
        QCOMPARE(edit->text(), u".,"_s);
    }

    void resultsAndEverySolutionLabel() {
        open();
        start();
        // Right answers as the check writes them, typed back; problem 5 wrong.
        for (int problem = 1; problem <= 6; ++problem) {
            goTo(problem);
            QString correct;
            for (const auto& t : pointTexts(problem, std::vector<double>(3, 1.0))) {
                if (t.role == lessons::LabelRole::CorrectAnswer && correct.isEmpty()) {
                    correct = Localised(t.text);
                }
            }
            if (problem == 5) {
                correct = Localised("12345.6");
            }
            QVERIFY(!correct.isEmpty());
            type("Edit2", correct);
            if (problem == 2) {
                type("Edit3", correct);
                type("Edit4", correct);
            }
            click(form_.get(), "Button2");
        }
        click(form_.get(), "Button5");
        QVERIFY(messages_.empty());
        int compared = 0;
        for (int problem = 1; problem <= 6; ++problem) {
            for (const auto& t : pointTexts(problem)) {
                QWidget* window =
                    t.form == 2 ? static_cast<QWidget*>(form_->results()) : form_->solution(t.form);
                QCOMPARE(text(window, QString::fromStdString(t.label)), Localised(t.text));
                ++compared;
            }
        }
        QVERIFY(compared > 30);
        QCOMPARE(text(form_->results(), u"Label23"_s), u"Правильно!"_s);
        QCOMPARE(text(form_->results(), u"Label27"_s), u"Неправильно!"_s);
    }

    void theEditorLoadsStoresAndWritesAllTenVariantsUnchanged() {
        lesson1::VariantTable table;
        for (int variant = 1; variant <= 10; ++variant) {
            for (std::size_t slot = 0; slot < 18; ++slot) {
                table.records[variant - 1][slot] = EditorValue(variant, slot).value;
            }
        }
        writeTable(table);
        QFile file(u"dano.dat"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        open(LessonEdition::Author);
        click(form_.get(), "Button6");
        QWidget* editor = form_->editor();
        click(editor, "Button3");
        for (int variant = 1; variant <= 10; ++variant) {
            for (std::size_t slot = 0; slot < 18; ++slot) {
                auto* field = in<QLineEdit>(editor, QString::fromLatin1(kEditorFieldOfSlot[slot]));
                const QString expected = Localised(EditorValue(variant, slot).text);
                if (variant == 1) {
                    QCOMPARE(field->text(), expected); // as loaded
                } else {
                    field->clear();
                    QTest::keyClicks(field, expected);
                }
            }
            click(editor, "Button1");
            QVERIFY(messages_.empty());
        }
        click(editor, "Button2");
        QVERIFY(messages_.empty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void theEditorStoresTheThreeDigitsItShows() {
        auto table = readTable();
        table.records[0][lesson1::P2_Lambda3] = 1.23456e-5;
        table.records[0][lesson1::P2_Lambda2] = 12345.6;
        table.records[0][lesson1::P1_TgDelta] = 2.0;
        writeTable(table);
        open(LessonEdition::Author);
        click(form_.get(), "Button6");
        QWidget* editor = form_->editor();
        click(editor, "Button3");
        QCOMPARE(text(editor, u"Edit11"_s), Localised("1.23E-5"));
        QCOMPARE(text(editor, u"Edit10"_s), Localised("1.23E4"));
        QCOMPARE(text(editor, u"Edit3"_s), u"2"_s);
        click(editor, "Button1");
        QVERIFY(messages_.empty());
        const auto& stored = form_->editor()->editor().table();
        QCOMPARE(stored.value(1, lesson1::P2_Lambda3), 1.23e-5);
        QCOMPARE(stored.value(1, lesson1::P2_Lambda2), 12300.0);
        QCOMPARE(stored.value(1, lesson1::P1_TgDelta), 2.0);
    }
};

QTEST_MAIN(Lesson1LocaleTest)
#include "Lesson1LocaleTest.moc"

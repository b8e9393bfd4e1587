// Lesson 2's windows in the locale the test is started in: the same cases run in ru_RU.UTF-8 and
// in a point locale. Expected texts are written with a point and shown with the locale's
// separator; nothing else of a text may differ between the two runs.

#include "common/testing/TestLocale.h"
#include "common/widgets/ErrorBox.h"
#include "lessons/engine/core/VariantFile.h"
#include "lessons/engine/windows/Pictures.h"
#include "lessons/lesson2/app/TForm1.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A point text as the locale writes it: every point between two digits becomes the separator.
QString Localised(const QString& pointText) {
    static const QRegularExpression decimalPoint(u"(?<=\\d)\\.(?=\\d)"_s);
    QString text = pointText;
    return text.replace(decimalPoint,
                        QString(QChar::fromLatin1(common::testing::ExpectedSeparator())));
}

lesson2::VariantRecord WorkedRecord() {
    return {10, 1.47, 0.01, 50, 0.01, 2, 3, 1, 2, 10, 1, 3, 12};
}

} // namespace

class Lesson2LocaleTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<lesson2::TForm1> form_;
    std::vector<common::Message> messages_;
    QString original_;

    QLineEdit* edit(int n) const { return form_->findChild<QLineEdit*>(u"Edit%1"_s.arg(n)); }
    QPushButton* button(int n) const {
        return form_->findChild<QPushButton*>(u"Button%1"_s.arg(n));
    }
    void writeRecord(const lesson2::VariantRecord& record) {
        lesson2::VariantTable table;
        table.records[0] = record;
        const std::string path = dir_->filePath(u"dano.dat"_s).toStdString();
        std::ofstream(path, std::ios::binary) << std::string(1040, '\0');
        lessons::WriteVariantTable(table, path);
    }
    void start() {
        form_ = std::make_unique<lesson2::TForm1>();
        form_->show();
        form_->findChild<QComboBox*>(u"ComboBox1"_s)->setCurrentIndex(0);
        button(1)->click();
    }
    void answer(const QStringList& pointTexts) {
        for (int i = 0; i < pointTexts.size(); ++i) {
            edit(5 + i)->clear();
            QTest::keyClicks(edit(5 + i), Localised(pointTexts[i]));
        }
        button(2)->click();
    }

private slots:
    void initTestCase() {
        const std::string localeProblem = common::testing::LocaleProblem();
        QVERIFY2(localeProblem.empty(), localeProblem.c_str());
        qInfo("locale %s, decimal separator '%c'", std::getenv("LC_ALL"),
              common::testing::ExpectedSeparator());
        QCOMPARE(lessons::localeDecimalSeparator(), common::testing::ExpectedSeparator());
    }
    void init() {
        original_ = QDir::currentPath();
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        const QDir images(QStringLiteral(LESSON2_IMAGES_DIR));
        QVERIFY(QDir(dir_->path()).mkdir(u"images"_s));
        for (const QString& file : images.entryList({u"*.bmp"_s}, QDir::Files)) {
            QVERIFY(QFile::copy(images.filePath(file), dir_->filePath(u"images/"_s + file)));
        }
        writeRecord(WorkedRecord());
        QVERIFY(QDir::setCurrent(dir_->path()));
        messages_.clear();
        common::setMessageSink([this](const common::Message& m) { messages_.push_back(m); });
    }
    void cleanup() {
        form_.reset();
        common::setMessageSink({});
        QDir::setCurrent(original_);
        dir_.reset();
    }

    void givensOfEveryProblem_data() {
        QTest::addColumn<int>("problem");
        QTest::addColumn<int>("slot");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("shown");
        const auto row = [](const char* name, int problem, std::size_t slot, double value,
                            int field, const char* shown) {
            QTest::newRow(name) << problem << static_cast<int>(slot) << value << field
                                << QString::fromLatin1(shown);
        };
        row("p1 length 10", 1, lesson2::p1Length, 10.0, 2, "10");
        row("p1 cladding index", 1, lesson2::p1CladdingIndex, 1.4675, 3, "1.47");
        row("p1 index difference", 1, lesson2::p1IndexDifference, 0.0121, 4, "0.0121");
        row("p1 length 12345.6", 1, lesson2::p1Length, 12345.6, 2, "1.23E4");
        row("p2 length", 2, lesson2::p2Length, 50.0, 2, "50");
        row("p2 length 1.23456e-5", 2, lesson2::p2Length, 1.23456e-5, 2, "1.23E-5");
        row("p3 fibre delta", 3, lesson2::p3FibreDelta, 0.01, 2, "0.01");
        row("p3 fibre delta 2e-11", 3, lesson2::p3FibreDelta, 2e-11, 2, "2E-11");
        row("p3 step coupling", 3, lesson2::p3StepCoupling, 2.5, 3, "2.5");
        row("p3 graded coupling", 3, lesson2::p3GradedCoupling, 3.0, 4, "3");
        row("p3 step length 1", 3, lesson2::p3StepLength1, 1.25, 11, "1.25");
        row("p3 step length 3", 3, lesson2::p3StepLength3, 999.6, 13, "1E3");
        row("p3 graded length 1", 3, lesson2::p3GradedLength1, 0.0001, 14, "0.0001");
        row("p3 graded length 3", 3, lesson2::p3GradedLength3, 12.0, 16, "12");
    }
    void givensOfEveryProblem() {
        QFETCH(int, problem);
        QFETCH(int, slot);
        QFETCH(double, value);
        QFETCH(int, field);
        QFETCH(QString, shown);
        auto record = WorkedRecord();
        record[static_cast<std::size_t>(slot)] = value;
        writeRecord(record);
        start();
        for (int p = 1; p < problem; ++p) {
            button(4)->click();
        }
        QCOMPARE(edit(field)->text(), Localised(shown));
        QVERIFY(messages_.empty());
    }

    void answersTypedWithTheLocalesSeparator_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal") << u"33.3"_s << 33.3;
        // The answer boxes take five characters.
        QTest::newRow("exponent") << u"1.2e3"_s << 1200.0;
        QTest::newRow("small") << u"0.005"_s << 0.005;
        QTest::newRow("several digits") << u"12345"_s << 12345.0;
        QTest::newRow("capital exponent") << u"2E-11"_s << 2e-11;
    }
    void answersTypedWithTheLocalesSeparator() {
        QFETCH(QString, typed);
        QFETCH(double, value);
        start();
        button(4)->click();
        button(4)->click(); // problem 3: six answers, the typed one in the fourth
        answer({u"1"_s, u"2"_s, u"3"_s, typed, u"5"_s, u"6"_s});
        QVERIFY(messages_.empty());
        QCOMPARE(form_->run().answer(3, 4), value);
        if (typed.contains(u'.')) {
            const char other = common::testing::ExpectedSeparator() == ',' ? '.' : ',';
            const QString wrong = QString(typed).replace(u'.', QChar::fromLatin1(other));
            edit(8)->setText(wrong);
            button(2)->click();
            QCOMPARE(messages_.size(), std::size_t{1});
            QCOMPARE(messages_[0].text,
                     u"'"_s + wrong + u"' is not a valid floating point value"_s);
        }
    }

    void resultsAndEverySolutionLabel() {
        start();
        answer({u"210"_s});
        button(4)->click();
        answer({u"4360"_s});
        button(4)->click();
        answer({u"33.3"_s, u"66.7"_s, u"149"_s, u"1.67"_s, u"123.4"_s, u"10"_s});
        button(5)->click();
        QVERIFY(messages_.empty());
        int compared = 0;
        for (int problem = 1; problem <= lesson2::kProblemCount; ++problem) {
            lesson2::CheckProblem(
                problem, WorkedRecord(), form_->run().answers(problem), '.',
                [&](const lessons::LabelText& t) {
                    QWidget* window = t.form == 2 ? static_cast<QWidget*>(form_->results())
                                                  : form_->solution(t.form);
                    auto* target = window->findChild<QLabel*>(QString::fromStdString(t.label));
                    QVERIFY2(target != nullptr, t.label.c_str());
                    QCOMPARE(target->text(), Localised(QString::fromStdString(t.text)));
                    ++compared;
                });
        }
        QVERIFY(compared > 20);
        QCOMPARE(form_->results()->findChild<QLabel*>(u"Label11"_s)->text(), Localised(u"33.3"_s));
    }
};

QTEST_MAIN(Lesson2LocaleTest)
#include "Lesson2LocaleTest.moc"

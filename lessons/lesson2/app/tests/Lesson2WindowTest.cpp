// Lesson 2's windows driven as a student would, where they differ from lesson 1: the answer
// boxes, the six answers of problem 3, the headings that follow the problems, the given-value
// boxes greyed by the check, and the check's stops.

#include "common/testing/AccessibleDriver.h"
#include "common/testing/TestLocale.h"
#include "common/testing/WindowControls.h"
#include "common/widgets/ErrorBox.h"
#include "lessons/engine/core/NumberFormat.h"
#include "lessons/engine/core/VariantFile.h"
#include "lessons/engine/windows/Pictures.h"
#include "lessons/lesson2/app/TForm1.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

lesson2::VariantRecord WorkedRecord() {
    return {10, 1.47, 0.01, 50, 0.01, 2, 3, 1, 2, 10, 1, 3, 12};
}

void WriteDano(const QString& path, const lesson2::VariantTable& table) {
    std::ofstream(path.toStdString(), std::ios::binary) << std::string(1040, '\0');
    lessons::WriteVariantTable(table, path.toStdString());
}

} // namespace

class Lesson2WindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<lesson2::TForm1> form_;
    std::vector<common::Message> messages_;
    QString original_;

    template <typename T>
    T* find(const QString& name) const {
        return common::testing::FindControl<T>(*form_, name);
    }
    QLineEdit* edit(int n) const { return find<QLineEdit>(u"Edit%1"_s.arg(n)); }
    QLabel* label(int n) const { return find<QLabel>(u"Label%1"_s.arg(n)); }
    QPushButton* button(int n) const { return find<QPushButton>(u"Button%1"_s.arg(n)); }
    QString resultText(int n) const {
        return form_->results()->findChild<QLabel*>(u"Label%1"_s.arg(n))->text();
    }

    void startOn(int selectorIndex = 0) {
        find<QComboBox>(u"ComboBox1"_s)->setCurrentIndex(selectorIndex);
        button(1)->click();
    }
    void answer(const QStringList& texts) {
        for (int i = 0; i < texts.size(); ++i) {
            edit(5 + i)->setText(texts[i]);
        }
        button(2)->click();
    }
    // Answers all three problems right on the worked record and ends on problem 3.
    void answerAllRight() {
        startOn();
        answer({u"210"_s});
        button(4)->click();
        answer({u"4360"_s});
        button(4)->click();
        answer({u"33,3"_s, u"66,7"_s, u"149"_s, u"1,67"_s, u"5"_s, u"10"_s});
    }

private slots:
    void initTestCase() {
        // These cases are written for the classroom's ru_RU.UTF-8 (decimal comma).
        const std::string localeProblem = common::testing::LocaleProblem();
        QVERIFY2(localeProblem.empty(), localeProblem.c_str());
        QCOMPARE(common::testing::ExpectedSeparator(), ',');
    }
    void init() {
        original_ = QDir::currentPath();
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        QDir images(QStringLiteral(LESSON2_IMAGES_DIR));
        QVERIFY(QDir(dir_->path()).mkdir(u"images"_s));
        for (const QString& file : images.entryList({u"*.bmp"_s}, QDir::Files)) {
            QVERIFY(QFile::copy(images.filePath(file), dir_->filePath(u"images/"_s + file)));
        }
        lesson2::VariantTable table;
        table.records[0] = WorkedRecord();
        table.records[9] = WorkedRecord();
        table.records[9][lesson2::p1Length] = 40; // variant 10, the selector's "0"
        WriteDano(dir_->filePath(u"dano.dat"_s), table);
        QVERIFY(QDir::setCurrent(dir_->path()));
        messages_.clear();
        common::setMessageSink([this](const common::Message& m) { messages_.push_back(m); });
        form_ = std::make_unique<lesson2::TForm1>();
        form_->show();
    }

    void cleanup() {
        form_.reset();
        common::setMessageSink({});
        QDir::setCurrent(original_);
        dir_.reset();
    }

    void startsWithLessonTwoCaptions() {
        QCOMPARE(form_->windowTitle(), u"Практическое занятие №2"_s);
        QCOMPARE(label(1)->text(), u"Расчет дисперсии в оптических кабелях"_s);
        QCOMPARE(button(4)->text(), u"Cледующая задача"_s);
        QCOMPARE(button(4)->text().at(0), QChar(u'C')); // Latin
        QCOMPARE(find<QPlainTextEdit>(u"Memo1"_s)->toPlainText(),
                 u"Задача №1\nНа межстанционной ВОЛС проложены два типа кабелей ОК-50-2 и "
                 u"ОКК-50-01. Определить, во сколько раз \nотличается уширение импульсов в этих "
                 u"кабелях."_s);
        QVERIFY(label(18)->isHidden());
        QVERIFY(label(19)->isHidden());
        QVERIFY(!button(5)->isEnabled());
        QCOMPARE(form_->results()->windowTitle(), u"Результат"_s);
        QCOMPARE(form_->results()->size(), QSize(696, 480));
        QCOMPARE(form_->solution(4)->windowTitle(), u"Правильное решение задачи №1."_s);
        QCOMPARE(form_->solution(5)->size(), QSize(696, 603));
        QCOMPARE(form_->solution(6)->size(), QSize(696, 480));
    }

    void everyTextOfTheCheckHasItsLabel() {
        // The check names labels by form and object name; each must exist where the window
        // expects it, over a blank of the solution picture for the solution windows.
        for (int problem = 1; problem <= lesson2::kProblemCount; ++problem) {
            lesson2::KeyProblem(problem, WorkedRecord(), ',', [&](const lessons::LabelText& t) {
                QWidget* form =
                    t.form == 2 ? static_cast<QWidget*>(form_->results()) : form_->solution(t.form);
                auto* target = form->findChild<QLabel*>(QString::fromStdString(t.label));
                QVERIFY2(target != nullptr, t.label.c_str());
                if (t.form != 2) {
                    QVERIFY(QRect(0, 0, 680, 560).contains(target->geometry()));
                    QCOMPARE(target->font().pixelSize(), t.form == 4 ? 13 : 16);
                }
            });
        }
    }

    void answerBoxesTakeFiveCharacters() {
        startOn();
        button(4)->click();
        button(4)->click(); // problem 3 shows all six
        for (int n = 5; n <= 10; ++n) {
            QCOMPARE(edit(n)->maxLength(), 5);
            QVERIFY(!edit(n)->isReadOnly());
        }
        edit(6)->setFocus();
        QTest::keyClicks(edit(6), u"1234,5"_s);
        QCOMPARE(edit(6)->text(), u"1234,"_s); // the sixth character is refused
        for (int n = 2; n <= 4; ++n) {
            QVERIFY(edit(n)->isReadOnly());
        }
        for (int n = 11; n <= 16; ++n) {
            QVERIFY(!edit(n)->isReadOnly()); // typing is accepted, nothing reads it
        }
    }

    // Every answer box is in the Tab chain, Edit5 and Edit8 included: on problems 1 and 2 Edit5 is
    // the only place for the answer.
    void tabWalksTheScreenTopToBottomThroughEveryAnswerBox_data() {
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("expected");
        QTest::newRow("problem 1") << 1
                                   << u"Edit1 ComboBox1 Memo1 Edit2 Edit3 Edit4 Edit5 Button2 "
                                      u"Button4"_s;
        QTest::newRow("problem 2") << 2
                                   << u"Edit1 ComboBox1 Memo1 Edit2 Edit5 Button2 Button3 "
                                      u"Button4"_s;
        QTest::newRow("problem 3")
            << 3
            << u"Edit1 ComboBox1 Memo1 Edit2 Edit3 Edit4 Edit11 Edit12 Edit13 "
               u"Edit14 Edit15 Edit16 Edit5 Edit6 Edit7 Edit8 Edit9 Edit10 Button2 Button3"_s;
    }
    void tabWalksTheScreenTopToBottomThroughEveryAnswerBox() {
        QFETCH(int, problem);
        QFETCH(QString, expected);
        startOn();
        for (int p = 1; p < problem; ++p) {
            button(4)->click();
        }
        QApplication::setActiveWindow(form_.get());
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        QStringList order;
        QWidget* widget = edit(1);
        edit(1)->setFocus();
        do {
            order << widget->objectName();
            QTest::keyClick(widget, Qt::Key_Tab);
            widget = QApplication::focusWidget();
        } while (widget != nullptr && widget != edit(1) && order.size() < 40);
        QCOMPARE(order.join(u' '), expected);
    }

    void theVariantChosenThroughTheAccessibilityInterfaceIsTheOneUsed() {
        QVERIFY(accessible::chooseByToggle(find<QComboBox>(u"ComboBox1"_s), u"0"_s));
        QVERIFY(accessible::press(button(1)));
        QCOMPARE(form_->run().variantNumber(), 10);
        QCOMPARE(edit(2)->text(), QString::fromStdString(lessons::FormatGeneral(
                                      40, 3, lessons::localeDecimalSeparator())));
        // The answer typed and stored through the interface as well.
        accessible::setText(edit(5), u"210"_s);
        QVERIFY(accessible::press(button(2)));
        QCOMPARE(form_->run().answers(1).front(), 210.0);
    }

    void boxesAndPicturesAreNamedForWhatTheyHoldOnEachProblem() {
        startOn();
        QCOMPARE(edit(2)->accessibleName(), u"Длина линии L, км"_s);
        QCOMPARE(edit(3)->accessibleName(), u"Показатель преломления оболочки n2"_s);
        QCOMPARE(find<QLabel>(u"Image3"_s)->accessibleName(),
                 u"Разность показателей преломления n1 − n2"_s);
        QVERIFY(edit(5)->accessibleName().contains(u"уширение импульсов"_s));
        button(4)->click();
        button(4)->click();
        QCOMPARE(edit(2)->accessibleName(), u"Параметр волокна Δ"_s);
        QCOMPARE(find<QLabel>(u"Image2"_s)->accessibleName(), u"Длина связи ступенчатого ОВ, км"_s);
        QCOMPARE(edit(16)->accessibleName(), u"Длина линии 3 градиентного ОВ, км"_s);
        QCOMPARE(edit(8)->accessibleName(),
                 u"Уширение импульсов в градиентном ОВ на длине 1, нс"_s);
        QCOMPARE(find<QLabel>(u"Image7"_s)->accessibleName(), edit(8)->accessibleName());
    }

    void selectorZeroShowsTheTenthVariant() {
        startOn(9);
        QCOMPARE(edit(2)->text(), u"40"_s);
    }

    void headingAndPromptFollowTheProblems() {
        startOn();
        QVERIFY(label(18)->isVisible());
        QVERIFY(label(19)->isVisible());
        button(4)->click(); // problem 2 hides them
        QVERIFY(!label(18)->isVisible());
        QVERIFY(!label(19)->isVisible());
        button(3)->click(); // problem 1 leaves them hidden
        QVERIFY(!label(18)->isVisible());
        QVERIFY(!label(19)->isVisible());
        button(4)->click();
        button(4)->click(); // problem 3 shows them
        QVERIFY(label(18)->isVisible());
        QVERIFY(label(19)->isVisible());
    }

    void problemThreeStoresSixAnswersAndStopsAtAnEmptyBox() {
        startOn();
        button(4)->click();
        button(4)->click();
        answer({u"33,3"_s, u""_s, u"149"_s, u"1,67"_s, u"5"_s, u"10"_s});
        QCOMPARE(messages_.size(), std::size_t{1});
        QCOMPARE(messages_[0].kind, common::MessageKind::Error);
        QCOMPARE(messages_[0].text, u"'' is not a valid floating point value"_s);
        QCOMPARE(form_->run().answer(3, 1), 33.3);
        QCOMPARE(form_->run().answer(3, 3), 0.0); // not reached
        QVERIFY(!form_->run().answered(3));

        edit(6)->setText(u"66,7"_s);
        button(2)->click();
        QCOMPARE(messages_.size(), std::size_t{1});
        QVERIFY(form_->run().answered(3));
        QCOMPARE(form_->run().answer(3, 6), 10.0);

        // Back to problem 2 and forward: only Edit5 is cleared, the stored answers stay.
        edit(7)->setText(u"1"_s); // typed, never stored
        button(3)->click();
        button(4)->click();
        QVERIFY(edit(5)->text().isEmpty());
        QCOMPARE(edit(6)->text(), u"66,7"_s);
        QCOMPARE(edit(7)->text(), u"1"_s);
        QCOMPARE(form_->run().answer(3, 1), 33.3);
        QCOMPARE(form_->run().answer(3, 3), 149.0);
    }

    void emptyEditFiveAsksForAnAnswerEvenWithOtherBoxesFilled() {
        startOn();
        button(4)->click();
        button(4)->click();
        answer({u""_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s});
        QCOMPARE(messages_.size(), std::size_t{1});
        QCOMPARE(messages_[0].text, u"Вы должны ввести ответ!"_s);
        QVERIFY(messages_[0].withBeep);
        QVERIFY(!form_->run().answered(3));
    }

    void checkEnabledAfterAllThreeAndGreysOnlyTheGivenBoxes() {
        startOn();
        answer({u"210"_s});
        button(4)->click();
        answer({u"4360"_s});
        QVERIFY(!button(5)->isEnabled());
        button(4)->click();
        QVERIFY(edit(5)->text().isEmpty()); // cleared on the move
        answer({u"33,3"_s, u"66,7"_s, u"149"_s, u"1,67"_s, u"5"_s, u"10"_s});
        QVERIFY(button(5)->isEnabled());
        edit(1)->setText(u"ABC"_s);
        button(5)->click();
        QVERIFY(messages_.empty());
        QVERIFY(form_->results()->isVisible());
        QCOMPARE(resultText(1), u"Вот Ваш результат, ABC"_s);
        QCOMPARE(resultText(9), u"210"_s);
        QCOMPARE(resultText(10), u"4360"_s);
        QCOMPARE(resultText(11), u"33,3"_s);
        QCOMPARE(resultText(16), u"10"_s);
        QCOMPARE(resultText(24), u"10"_s);
        for (int n : {25, 26, 27}) {
            QCOMPARE(resultText(n), u"Правильно!"_s);
        }
        QCOMPARE(form_->solution(5)->findChild<QLabel*>(u"Label8"_s)->text(), u"25 нс"_s);
        QVERIFY(!button(5)->isEnabled());
        for (int n = 2; n <= 4; ++n) {
            QVERIFY(!edit(n)->isEnabled());
        }
        for (int n = 5; n <= 10; ++n) {
            QVERIFY(edit(n)->isEnabled());
        }
        button(3)->click(); // greyed on every problem for the rest of the run
        QVERIFY(!edit(2)->isEnabled());
        QVERIFY(edit(5)->isEnabled());
        answer({u"200"_s});
        QVERIFY(button(5)->isEnabled());

        // A second check: the heading carries the name once, a skipped problem keeps its row.
        button(4)->click();
        answer({u"0"_s}); // problem 3 now counts as not answered
        button(5)->click();
        QVERIFY(messages_.empty());
        QCOMPARE(resultText(1), u"Вот Ваш результат, ABC"_s);
        QCOMPARE(resultText(18), u"200"_s);
        QCOMPARE(resultText(26), u"Неправильно!"_s);
        QCOMPARE(resultText(11), u"33,3"_s);
        QCOMPARE(resultText(19), u"33,3"_s);
        QCOMPARE(resultText(27), u"Правильно!"_s);
    }

    void oneWrongOfSixIsWrong() {
        answerAllRight();
        edit(9)->setText(u"5,2"_s); // place 5
        button(2)->click();
        button(5)->click();
        QCOMPARE(resultText(27), u"Неправильно!"_s);
        QCOMPARE(resultText(23), u"5,2"_s);
    }

    void solutionWindowShowsItsPicture() {
        answerAllRight();
        button(5)->click();
        form_->results()->findChild<QPushButton*>(u"Button3"_s)->click();
        auto* solution = form_->solution(6);
        QVERIFY(solution->isVisible());
        QVERIFY(!solution->picture()->pixmap().isNull());
        QCOMPARE(solution->findChild<QLabel*>(u"Label3"_s)->text(), u"149"_s);
        QCOMPARE(solution->findChild<QLabel*>(u"Label4"_s)->text(), u"1,67"_s);
    }

    void eachSolutionButtonOpensItsWindow() {
        answerAllRight();
        button(5)->click();
        lesson2::TForm2* results = form_->results();
        const std::pair<void (lesson2::TForm2::*)(), int> handlers[] = {
            {&lesson2::TForm2::Button1Click, 4},
            {&lesson2::TForm2::Button2Click, 5},
            {&lesson2::TForm2::Button3Click, 6}};
        for (const auto& [click, form] : handlers) {
            (results->*click)();
            QVERIFY(form_->solution(form)->isVisible());
            QVERIFY(!form_->solution(form)->picture()->pixmap().isNull());
            // The picture fills its window: no strip of the window's background around it.
            QCOMPARE(form_->solution(form)->picture()->pixmap().size(),
                     form_->solution(form)->size());
        }
        QCOMPARE(form_->solution(5)->findChild<QLabel*>(u"Label9"_s)->text(), u"4360"_s);
        QVERIFY(messages_.empty());
    }

    void allZeroVariantStopsTheCheck() {
        QVERIFY(QFile::remove(u"dano.dat"_s)); // every given reads zero
        startOn();
        QCOMPARE(edit(2)->text(), u"0"_s);
        answer({u"1"_s});
        button(4)->click();
        answer({u"1"_s});
        button(4)->click();
        answer({u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s});
        button(5)->click();
        QCOMPARE(messages_.size(), std::size_t{1});
        QCOMPARE(messages_[0].text, u"Invalid floating point operation"_s);
        QVERIFY(!form_->results()->isVisible());
        QCOMPARE(resultText(1), u"Вот Ваш результат"_s); // heading untouched
        QVERIFY(button(5)->isEnabled());
        QVERIFY(edit(2)->isEnabled());
        // The core index was written before the stop; nothing after it.
        QCOMPARE(form_->solution(4)->findChild<QLabel*>(u"Label1"_s)->text(), u"0"_s);
        QCOMPARE(form_->solution(4)->findChild<QLabel*>(u"Label2"_s)->text(), QString());
    }

    void skippedProblemTwoStopsAtItsRatioOrJudgesProblemThree() {
        QVERIFY(QFile::remove(u"dano.dat"_s));
        startOn();
        answer({u"0"_s}); // problem 1 skipped
        button(4)->click();
        answer({u"0"_s}); // problem 2 skipped
        button(4)->click();
        answer({u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s});
        button(5)->click();
        QCOMPARE(messages_.size(), std::size_t{1});
        QCOMPARE(messages_[0].text, u"Floating point division by zero"_s);
        QCOMPARE(resultText(9), QString());
        QCOMPARE(resultText(11), u"0"_s);
    }

    void missingPictureStopsTheDisplay() {
        QVERIFY(QFile::remove(u"images/12.bmp"_s));
        startOn();
        QCOMPARE(messages_.size(), std::size_t{1});
        QCOMPARE(messages_[0].text,
                 u"Не удается открыть файл \"images/12.bmp\": нет такого файла или папки"_s);
        QVERIFY(!find<QLabel>(u"Image1"_s)->pixmap().isNull()); // loaded before the failure
        // The statement was not renewed.
        QVERIFY(find<QPlainTextEdit>(u"Memo1"_s)->toPlainText().endsWith(u"кабелях."_s));
    }

    void aPictureThatCannotBeReadSaysWhyInRussian_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no picture") << u"text"_s << u"файл не является рисунком или поврежден"_s;
        QTest::newRow("folder") << u"folder"_s << u"это папка"_s;
    }
    void aPictureThatCannotBeReadSaysWhyInRussian() {
        QFETCH(QString, what);
        QFETCH(QString, reason);
        QVERIFY(QFile::remove(u"images/12.bmp"_s));
        if (what == u"folder"_s) {
            QVERIFY(QDir().mkdir(u"images/12.bmp"_s));
        } else {
            QFile file(u"images/12.bmp"_s);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("no picture at all");
        }
        startOn();
        QCOMPARE(messages_.size(), std::size_t{1});
        QCOMPARE(messages_[0].text, u"Не удается открыть файл \"images/12.bmp\": "_s + reason);
    }
};

QTEST_MAIN(Lesson2WindowTest)
#include "Lesson2WindowTest.moc"

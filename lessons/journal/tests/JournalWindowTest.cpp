// The lessons' journal through the lessons' real windows and the real recorder (testrecorder):
// a package-like folder (test/, lessons/lesson1/, lessons/lesson2/ with the demo dano.dat and
// pictures), each lesson driven by its controls' names and "Проверка" pressed through the
// accessibility interface, its rows read back from a file and from a table on the tests' server.

#include "common/testing/AccessibleDriver.h"
#include "common/testing/TestLocale.h"
#include "common/widgets/ErrorBox.h"
#include "knowledgetest/core/PipeRecorder.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/core/TestRecorder.h"
#include "knowledgetest/tests/TestServer.h"
#include "lessons/engine/core/NumberFormat.h"
#include "lessons/engine/core/VariantFile.h"
#include "lessons/journal/core/JournalClient.h"
#include "lessons/journal/core/JournalSettings.h"
#include "lessons/lesson1/app/TForm1.h"
#include "lessons/lesson1/core/Lesson1Check.h"
#include "lessons/lesson2/app/TForm1.h"
#include "lessons/lesson2/core/Lesson2Check.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using knowledgetest::TableKind;

namespace {

// The columns of a LessonJournal row.
constexpr int kStudent = 2, kLesson = 3, kVariant = 4, kFirstAnswers = 5, kRightCount = 17,
              kComputer = 18, kAccount = 19, kDayAttempt = 20;

int AnswersColumn(int problem) {
    return kFirstAnswers + 2 * (problem - 1);
}

void Copy(const QString& from, const QString& to) {
    QDir().mkpath(QFileInfo(to).absolutePath());
    if (!QFile::copy(from, to)) {
        qFatal("cannot copy %s", qPrintable(from));
    }
}

void WriteText(const QString& file, const QString& text) {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0) {
        qFatal("cannot write %s", qPrintable(file));
    }
}

// The lesson's key: the correct answers' texts of a problem, places in order.
template <typename Record, typename Key>
QStringList KeyTexts(Key key, int problem, const Record& record) {
    QStringList texts;
    key(problem, record, ',', [&](const lessons::LabelText& text) {
        if (text.role == lessons::LabelRole::CorrectAnswer) {
            texts << QString::fromStdString(text.text);
        }
    });
    return texts;
}

QStringList With(QStringList fields, qsizetype index, const QString& value) {
    fields[index] = value;
    return fields;
}

QString Tenfold(const QString& text) {
    return QString::fromStdString(
        lessons::FormatGeneral(lessons::ParseNumber(text.toStdString(), ',') * 10, 6, ','));
}

} // namespace

class JournalWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir root_;
    QString oldFolder_;
    std::vector<common::Message> messages_;
    std::unique_ptr<lessons::LessonMainWindow> form_;

    QString testFolder() const { return root_.filePath(u"test/"_s); }
    QString lessonFolder(int lesson) const {
        return root_.filePath(u"lessons/lesson"_s + QString::number(lesson) + u'/');
    }
    // The journal's client as the lesson's program makes it, but on the recorder of the build
    // tree, given the test folder (a recorder without program rights takes one).
    std::unique_ptr<lessonjournal::JournalClient> client(int lesson) {
        auto made = lessonjournal::JournalClientFor(lesson, lessonFolder(lesson));
        if (!made) {
            return nullptr;
        }
        return std::make_unique<lessonjournal::JournalClient>(
            lesson, QStringLiteral(TEST_RECORDER), QStringList{testFolder()},
            lessonjournal::JournalSetting(lessonFolder(lesson)));
    }
    void setJournal(int lesson, const QString& table) {
        WriteText(lessonFolder(lesson) + u"mc.ini"_s, u"[Journal]\nTable="_s + table + u'\n');
    }
    lessons::LessonMainWindow& open(int lesson) {
        if (!QDir::setCurrent(lessonFolder(lesson))) {
            qFatal("no lesson folder");
        }
        if (lesson == 1) {
            form_ = std::make_unique<lesson1::TForm1>(lesson1::LessonEdition::Student);
        } else {
            form_ = std::make_unique<lesson2::TForm1>();
        }
        form_->setJournal(client(lesson));
        form_->show();
        return *form_;
    }
    template <class T = QWidget>
    T* ctl(const char* name) {
        for (T* widget : form_->findChildren<T*>(QString::fromUtf8(name))) {
            if (widget->window() == form_.get()) {
                return widget;
            }
        }
        qFatal("no control %s", name);
    }
    QWidget* results() const { return form_->form(2); }
    void click(const char* name) { QTest::mouseClick(ctl<QPushButton>(name), Qt::LeftButton); }
    void start(int variant) {
        ctl<QComboBox>("ComboBox1")->setCurrentIndex(variant - 1); // the tenth item "0" is 10
        click("Button1");
    }
    void goTo(int problem) {
        while (form_->run().currentProblem() < problem) {
            click("Button4");
        }
        while (form_->run().currentProblem() > problem) {
            click("Button3");
        }
    }
    // Types the texts into the problem's answer fields, places in order, and stores them.
    void answer(int problem, const QStringList& texts) {
        goTo(problem);
        const auto& fields =
            form_->run().parameters().answerFields[static_cast<std::size_t>(problem - 1)];
        for (std::size_t place = 0; place < fields.size(); ++place) {
            auto* edit = ctl<QLineEdit>(fields[place].c_str());
            edit->clear();
            QTest::keyClicks(edit, texts.value(static_cast<qsizetype>(place)));
        }
        click("Button2");
    }
    void check() { QVERIFY(accessible::press(ctl("Button5"))); }
    // The verdicts of the results window, in the order of its problems.
    QStringList windowVerdicts(const std::vector<const char*>& labels) {
        QStringList verdicts;
        for (const char* label : labels) {
            verdicts << results()->findChild<QLabel*>(QString::fromUtf8(label))->text();
        }
        return verdicts;
    }
    static QStringList RowVerdicts(const QVariantList& row, int problems) {
        QStringList verdicts;
        for (int problem = 1; problem <= problems; ++problem) {
            verdicts << row[AnswersColumn(problem) + 1].toString();
        }
        return verdicts;
    }
    static QStringList Names(const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Lesson 1 twice in variant 3: problem 4 tenfold wrong, then all right in a new session.
    void lessonOneChecksGiveOneRowEach(const QString& location) {
        lesson1::VariantTable table;
        lessons::ReadVariantTable(table, (lessonFolder(1) + u"dano.dat"_s).toStdString());
        const auto& record = table.record(3);
        open(1);
        ctl<QLineEdit>("Edit1")->setText(u"Иванова Мария"_s); // QTest types Latin-1 only
        start(3);
        std::vector<QStringList> typed;
        for (int problem = 1; problem <= 6; ++problem) {
            typed.push_back(KeyTexts(&lesson1::KeyProblem, problem, record));
        }
        typed[3][0] = Tenfold(typed[3][0]);
        for (int problem = 1; problem <= 6; ++problem) {
            answer(problem, typed[static_cast<std::size_t>(problem - 1)]);
        }
        check();
        QVERIFY(results()->isVisible());
        const std::vector<const char*> verdictLabels{"Label23", "Label24", "Label25",
                                                     "Label26", "Label27", "Label28"};
        const QStringList firstVerdicts{u"Правильно!"_s,   u"Правильно!"_s, u"Правильно!"_s,
                                        u"Неправильно!"_s, u"Правильно!"_s, u"Правильно!"_s};
        QCOMPARE(windowVerdicts(verdictLabels), firstVerdicts);
        QCOMPARE(messages_.size(), 0U);

        // The check disables the answer fields: the student opens the lesson again, all right now.
        typed[3] = KeyTexts(&lesson1::KeyProblem, 4, record);
        open(1);
        ctl<QLineEdit>("Edit1")->setText(u"Иванова Мария"_s);
        start(3);
        for (int problem = 1; problem <= 6; ++problem) {
            answer(problem, typed[static_cast<std::size_t>(problem - 1)]);
        }
        check();
        QCOMPARE(messages_.size(), 0U);

        const auto rows = knowledgetest::ReadRows(TableKind::LessonJournal, location);
        QCOMPARE(rows.size(), 2U);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const QVariantList& row = rows[i];
            QCOMPARE(row[kStudent].toString(), u"Иванова Мария"_s);
            QCOMPARE(row[kLesson].toInt(), 1);
            QCOMPARE(row[kVariant].toInt(), 3);
            QCOMPARE(row[AnswersColumn(2)].toString(), typed[1].join(u"; "_s));
            QVERIFY(!row[kComputer].toString().isEmpty());
            QVERIFY(!row[kAccount].toString().isEmpty());
            QCOMPARE(row[kDayAttempt].toInt(), static_cast<int>(i) + 1);
        }
        QCOMPARE(RowVerdicts(rows[0], 6), firstVerdicts);
        QCOMPARE(rows[0][kRightCount].toInt(), 5);
        QCOMPARE(rows[0][AnswersColumn(4)].toString(),
                 Tenfold(KeyTexts(&lesson1::KeyProblem, 4, record)[0]));
        QCOMPARE(RowVerdicts(rows[1], 6), QStringList(6, u"Правильно!"_s));
        QCOMPARE(rows[1][kRightCount].toInt(), 6);
        QCOMPARE(windowVerdicts(verdictLabels), QStringList(6, u"Правильно!"_s));
    }

private slots:
    void initTestCase() {
        const std::string localeProblem = common::testing::LocaleProblem();
        QVERIFY2(localeProblem.empty(), localeProblem.c_str());
        QVERIFY(root_.isValid());
        oldFolder_ = QDir::currentPath();
    }
    void init() {
        QDir(root_.path()).removeRecursively();
        QVERIFY(QDir().mkpath(testFolder()));
        for (int lesson : {1, 2}) {
            const QDir demo(lesson == 1 ? QStringLiteral(LESSON1_DEMO_DIR)
                                        : QStringLiteral(LESSON2_DEMO_DIR));
            Copy(demo.filePath(u"dano.dat"_s), lessonFolder(lesson) + u"dano.dat"_s);
            for (const QString& name :
                 QDir(demo.filePath(u"images"_s)).entryList({u"*.bmp"_s}, QDir::Files)) {
                Copy(demo.filePath(u"images/"_s + name),
                     lessonFolder(lesson) + u"images/"_s + name);
            }
        }
        messages_.clear();
        common::setMessageSink([this](const common::Message& m) { messages_.push_back(m); });
    }
    void cleanup() {
        form_.reset();
        common::setMessageSink({});
        QDir::setCurrent(oldFolder_);
    }

    void aFileJournalKeepsEveryCheckWithTheRecordersVerdicts() {
        knowledgetest::CreateTableFile(TableKind::LessonJournal, lessonFolder(1) + u"journal.db"_s);
        setJournal(1, u"journal.db"_s); // relative: from the lesson's folder
        lessonOneChecksGiveOneRowEach(lessonFolder(1) + u"journal.db"_s);
    }

    void aServerJournalKeepsEveryCheck() {
        const knowledgetest::pgtest::ScratchDatabase database;
        knowledgetest::CreateTableFile(TableKind::LessonJournal, database.uri());
        setJournal(1, database.uri());
        lessonOneChecksGiveOneRowEach(database.uri());
    }

    void lessonTwoOnTheServerWithAnUnansweredPlace() {
        const knowledgetest::pgtest::ScratchDatabase database;
        knowledgetest::CreateTableFile(TableKind::LessonJournal, database.uri());
        setJournal(2, database.uri());
        lesson2::VariantTable table;
        lessons::ReadVariantTable(table, (lessonFolder(2) + u"dano.dat"_s).toStdString());
        const auto& record = table.record(10);
        open(2);
        ctl<QLineEdit>("Edit1")->setText(u"Петров"_s); // QTest types Latin-1 only
        start(10);
        const QStringList p1 = KeyTexts(&lesson2::KeyProblem, 1, record);
        const QStringList p2 = KeyTexts(&lesson2::KeyProblem, 2, record);
        QStringList p3 = KeyTexts(&lesson2::KeyProblem, 3, record);
        p3[5] = Tenfold(p3[5]); // the last of six places wrong: the problem is wrong
        answer(1, p1);
        answer(2, p2);
        answer(3, p3);
        check();
        QCOMPARE(messages_.size(), 0U);
        const QStringList expected{u"Правильно!"_s, u"Правильно!"_s, u"Неправильно!"_s};
        QCOMPARE(windowVerdicts({"Label25", "Label26", "Label27"}), expected);
        const auto rows = knowledgetest::ReadRows(TableKind::LessonJournal, database.uri());
        QCOMPARE(rows.size(), 1U);
        QCOMPARE(rows[0][kLesson].toInt(), 2);
        QCOMPARE(rows[0][kVariant].toInt(), 10);
        QCOMPARE(RowVerdicts(rows[0], 3), expected);
        QCOMPARE(rows[0][kRightCount].toInt(), 2);
        QCOMPARE(rows[0][AnswersColumn(3)].toString(), p3.join(u"; "_s));
        QCOMPARE(rows[0][AnswersColumn(4)].toString(), QString()); // lesson 2 has three problems
    }

    void aForgedMessageGetsTheRecordersOwnVerdictOrIsRefused() {
        const QString location = lessonFolder(1) + u"journal.db"_s;
        knowledgetest::CreateTableFile(TableKind::LessonJournal, location);
        setJournal(1, u"journal.db"_s);
        // Tenfold answers in every place, sent as a window would send them.
        lesson1::VariantTable table;
        lessons::ReadVariantTable(table, (lessonFolder(1) + u"dano.dat"_s).toStdString());
        QStringList fields{u"1"_s, u"3"_s, u","_s, u"Сидоров"_s};
        for (int problem = 1; problem <= 6; ++problem) {
            QStringList places = KeyTexts(&lesson1::KeyProblem, problem, table.record(3));
            for (int place = 0; place < 3; ++place) {
                fields << (place < places.size() ? Tenfold(places[place]) : QString());
            }
        }
        {
            knowledgetest::PipeRecorder recorder(QStringLiteral(TEST_RECORDER), {testFolder()});
            const QStringList reply = recorder.Journal(fields, 8);
            QCOMPARE(reply[0], u"0"_s);
            QCOMPARE(reply.mid(2), QStringList(6, u"Неправильно!"_s));
        }
        const struct {
            const char* name;
            QStringList fields;
        } forged[] = {
            // Verdicts appended to the texts: the request no longer has the lesson's shape.
            {"claimed verdicts", fields + QStringList(6, u"Правильно!"_s)},
            {"seventh problem", fields + QStringList(3, u"1"_s)},
            {"no number", With(fields, 4, u"1; 1"_s)},
            {"another lesson", With(fields, 0, u"3"_s)},
            {"variant 11", With(fields, 1, u"11"_s)},
        };
        for (const auto& f : forged) {
            knowledgetest::PipeRecorder recorder(QStringLiteral(TEST_RECORDER), {testFolder()});
            QVERIFY_THROWS_EXCEPTION(knowledgetest::RecorderSessionEnded,
                                     recorder.Journal(f.fields, 8));
            Q_UNUSED(f.name);
        }
        const auto rows = knowledgetest::ReadRows(TableKind::LessonJournal, location);
        QCOMPARE(rows.size(), 1U);
        QCOMPARE(rows[0][kRightCount].toInt(), 0);
        QCOMPARE(RowVerdicts(rows[0], 6), QStringList(6, u"Неправильно!"_s));
    }

    void withoutTheSettingNothingIsWrittenAndNoFileMade_data() {
        QTest::addColumn<QString>("settings");
        QTest::newRow("no mc.ini") << QString();
        QTest::newRow("no section") << u"[Other]\nTable=journal.db\n"_s;
        QTest::newRow("empty value") << u"[Journal]\nTable=\n"_s;
        QTest::newRow("blanks") << u"[Journal]\nTable=   \n"_s;
    }
    void withoutTheSettingNothingIsWrittenAndNoFileMade() {
        QFETCH(QString, settings);
        if (!settings.isEmpty()) {
            WriteText(lessonFolder(1) + u"mc.ini"_s, settings);
        }
        QVERIFY(lessonjournal::JournalClientFor(1, lessonFolder(1)) == nullptr);
        const QStringList lessonFiles = Names(lessonFolder(1));
        open(1);
        start(1);
        for (int problem = 1; problem <= 6; ++problem) {
            answer(problem, {u"1"_s, u"1"_s, u"1"_s});
        }
        check();
        QVERIFY(results()->isVisible());
        QCOMPARE(messages_.size(), 0U);
        QCOMPARE(Names(lessonFolder(1)), lessonFiles);
        QCOMPARE(Names(testFolder()), QStringList());
    }

    void aFailureIsToldAfterTheResultsNamingTheTable() {
        setJournal(1, u"missing.db"_s); // the recorder never makes a table
        open(1);
        start(2);
        for (int problem = 1; problem <= 6; ++problem) {
            answer(problem, {u"1"_s, u"1"_s, u"1"_s});
        }
        check();
        QVERIFY(results()->isVisible());
        QCOMPARE(messages_.size(), 1U);
        QVERIFY2(messages_[0].text.startsWith(
                     u"Результат проверки не записан в журнал занятия missing.db: "_s),
                 qPrintable(messages_[0].text));
        QVERIFY(!QFileInfo::exists(lessonFolder(1) + u"missing.db"_s));
        // The window stands as after any check.
        QVERIFY(!ctl("Button5")->isEnabled());
        QVERIFY(ctl("Button3")->isEnabled());
    }
};

QTEST_MAIN(JournalWindowTest)
#include "JournalWindowTest.moc"

/*
 * Carries one journal request from raw texts to a stored row: it checks the fields, finds the
 * lesson's folder and table, judges the answers and appends the result. The steps depend on their
 * order, since each check makes the next one's indexing or file reading valid. A refusal leaves by
 * exception before AppendJournal is reached, so a refused request adds no row.
 */
#include "lessons/journal/core/JournalService.h"

#include "common/core/AppError.h"
#include "common/platform/System.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/core/TestRecorder.h"
#include "lessons/journal/core/JournalSettings.h"
#include "lessons/journal/core/LessonJudging.h"

#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace lessonjournal {
namespace {

// Never returns, so the code after a failed check can rely on the condition it tested.
[[noreturn]] void Refuse(const QString& why) {
    throw knowledgetest::RecorderRefusal(
        (u"Регистратор отклонил запись в журнал занятия: "_s + why).toStdString());
}

// Both bounds are inclusive. The ok flag is needed because toInt gives 0 for a text that is no
// number or overflows int, and 0 alone would not tell the two cases apart.
int NumberIn(const QString& text, int low, int high, const QString& what) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high) {
        Refuse(u"неверный "_s + what);
    }
    return value;
}

} // namespace

LessonJournalService::LessonJournalService(QString recorderFolder,
                                           knowledgetest::RecorderIdentity identity,
                                           bool protectedRecorder, std::function<QDateTime()> clock)
    : recorderFolder_(std::move(recorderFolder)), identity_(std::move(identity)),
      protected_(protectedRecorder), clock_(std::move(clock)) {}

QStringList LessonJournalService::Record(const QStringList& fields) {
    // Must come before fields[0] to fields[3] are read; the answers are counted later, once the
    // lesson is known.
    if (fields.size() < 4) {
        Refuse(u"неполный запрос"_s);
    }
    const int lesson = NumberIn(fields[0], 1, std::numeric_limits<int>::max(), u"номер занятия"_s);
    // An unknown lesson has 0 problems and 0 places, so without this test a request of exactly 4
    // fields would pass the count below.
    if (!IsLesson(lesson)) {
        Refuse(u"неверный номер занятия"_s);
    }
    const int variant = NumberIn(fields[1], 1, 10, u"вариант"_s);
    if (fields[2] != u","_s && fields[2] != u"."_s) {
        Refuse(u"неверный десятичный разделитель"_s);
    }
    const char separator = fields[2] == u","_s ? ',' : '.';
    const int problems = ProblemCount(lesson);
    const int places = AnswerPlaces(lesson);
    // The exact count keeps the index in the loop below within the list.
    if (fields.size() != 4 + problems * places) {
        Refuse(u"число ответов не то"_s);
    }
    const QString folder = LessonFolderOf(recorderFolder_, lesson);
    // Runs before mc.ini is read, so that a protected recorder takes no setting from a file that
    // others may change.
    if (protected_) {
        for (const QString& name : {folder, folder + u"mc.ini"_s, folder + u"dano.dat"_s}) {
            if (!common::OnlyRootWrites(name)) {
                Refuse(name + u" может менять не только root"_s);
            }
        }
    }
    const QString setting = JournalSetting(folder);
    if (setting.isEmpty()) {
        Refuse(u"в "_s + folder + u"mc.ini журнал не назначен"_s);
    }
    TypedAnswers answers(static_cast<std::size_t>(problems));
    QStringList joined;
    for (int problem = 0; problem < problems; ++problem) {
        QStringList typed;
        for (int place = 0; place < places; ++place) {
            // Answers lie problem by problem after the 4 leading fields: with 2 places, problem 1
            // (the second) and place 0 give field 4 + 1 * 2 + 0 = 6.
            const QString& text = fields[4 + problem * places + place];
            answers[static_cast<std::size_t>(problem)].push_back(text.toStdString());
            typed << text;
        }
        // Trailing places the problem never uses stay out of the journal.
        while (!typed.isEmpty() && typed.back().isEmpty()) {
            typed.removeLast();
        }
        // Only trailing blanks were dropped, so a gap before an answer keeps its position: "" and
        // "7" become "; 7", while "5" and "" become "5".
        joined << typed.join(u"; "_s);
    }
    // A fault in a problem's formulas does not throw here: it arrives as a verdict and the row is
    // still written.
    CheckJudgement judged;
    try {
        judged =
            JudgeCheck(lesson, (folder + u"dano.dat"_s).toStdString(), variant, answers, separator);
    } catch (const common::AppError& error) {
        // No window sends a text the lesson's number rule does not take.
        Refuse(error.text());
    }
    // Read once, so that date and time belong to the same moment even around midnight.
    const QDateTime now = clock_();
    knowledgetest::JournalRow row;
    row.date = now.date();
    row.time = now.time();
    row.student = fields[3];
    row.lesson = lesson;
    row.variant = variant;
    row.answers = joined;
    QStringList verdicts;
    for (const Verdict verdict : judged.verdicts) {
        verdicts << QString::fromStdString(VerdictText(verdict));
    }
    row.verdicts = verdicts;
    row.rightCount = judged.rightCount;
    row.computer = identity_.computer;
    row.account = identity_.account;
    const qint32 dayAttempt = knowledgetest::AppendJournal(JournalLocation(folder, setting), row);
    // The order JournalClient counts on: two numbers, then one verdict per problem.
    return QStringList{QString::number(judged.rightCount), QString::number(dayAttempt)} + verdicts;
}

} // namespace lessonjournal

/*
 * Turns rows of answers and results into attempts, and attempts into figures per question, per
 * test and per student. ItemAnalysis takes result rows through addResult(), then answer rows
 * through addRow(), then one finish(); figures read before finish() lack the attempts still open.
 * Each closed attempt passes through closeAttempt(), which alone feeds the counters and sums
 * behind scores() and QuestionStats. Those sums are turned into correlations only on request, and
 * Flags() and QuestionsCsv() read them from there. ResultSummary works apart from this and counts
 * passes and grades straight from result rows.
 */
#include "courseadmin/ItemAnalysis.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace courseadmin::report {
namespace {

// Field positions shared by both tables: Date_, Time_, Family, Name, FN, Group, NZ.
enum StudentField { kDate = 0, kTime, kFamily, kName, kFN, kGroup, kNZ };
// AnswerLog: then Nquest, N_qu, N_ans, res, and the attempt identifier when the table has it.
enum AnswerField { kNquest = 7, kNqu, kNans, kRes, kAnswerFields };
// ResultTable: then t_ansv, f_ansv, res.
enum ResultField { kRight = 7, kWrong, kGrade, kResultFields };

// Compared as a whole: an answer row with any other text in its result field counts as wrong.
const QString kRightText = u"Пр."_s;

// Reads up to index kNZ without a check, so callers test the row's size first.
StudentKey KeyOf(const QVariantList& v) {
    return {v[kFamily].toString(), v[kName].toString(), v[kFN].toString(), v[kGroup].toString(),
            v[kNZ].toString()};
}

QDateTime MomentOf(const QVariantList& v) {
    return QDateTime(QDate::fromString(v[kDate].toString(), u"yyyy-MM-dd"_s),
                     QTime::fromString(v[kTime].toString(), u"HH:mm:ss"_s));
}

} // namespace

// The row's date is parsed only when a bound is set. Without bounds an unreadable date passes;
// with either bound it is rejected.
bool RowFilter::accepts(const QString& date, const QString& rowGroup) const {
    if (group && rowGroup != *group) {
        return false;
    }
    if (from || to) {
        const QDate day = QDate::fromString(date, u"yyyy-MM-dd"_s);
        if (!day.isValid() || (from && day < *from) || (to && day > *to)) {
            return false;
        }
    }
    return true;
}

// Standard deviation of a 0/1 score: 0.5 at a facility of 0.5, and 0 when all answers are right,
// all are wrong or there are none.
double QuestionStats::sd() const {
    const double p = facility();
    return std::sqrt(p * (1 - p));
}

// Pearson's formula multiplied through by n, so no means are needed. Example: five attempts with
// rest scores 3, 2, 1, 1, 0, answered right by those with 3 and 1: sumX 2, sumY 7, sumXY 4, sumYY
// 15, giving (20 - 14) / sqrt(6 * 26) = 0.48.
std::optional<double> QuestionStats::discrimination() const {
    if (n < 5) {
        return std::nullopt;
    }
    const double N = double(n);
    // x is 0 or 1, so the sum of x squared is the sum of x.
    const double varX = N * sumX - sumX * sumX;
    const double varY = N * sumYY - sumY * sumY;
    if (varX <= 0 || varY <= 0) {
        return std::nullopt;
    }
    return (N * sumXY - sumX * sumY) / std::sqrt(varX * varY);
}

std::optional<double> QuestionStats::efficiency() const {
    if (n < 5) {
        return std::nullopt;
    }
    // The largest sum of x*y: the sumX right answers on the highest rest scores.
    double left = sumX;
    double maxXY = 0;
    // Walks down from the highest rest score, handing out right answers until none are left. With
    // rest scores 3, 2, 1, 1, 0 and two right answers, maxXY is 3 + 2 = 5 and maxCov 25 - 14 = 11,
    // so an actual covariance term of 6 gives 0.545.
    for (std::size_t y = restCounts.size(); y-- > 0 && left > 0;) {
        const double take = std::min(left, double(restCounts[y]));
        maxXY += take * double(y);
        left -= take;
    }
    const double N = double(n);
    const double maxCov = N * maxXY - sumX * sumY;
    if (maxCov <= 0) {
        return std::nullopt;
    }
    return (N * sumXY - sumX * sumY) / maxCov;
}

std::optional<double> QuestionStats::discriminationUpper() const {
    const auto r = discrimination();
    if (!r || n <= 3) {
        return std::nullopt;
    }
    // atanh is infinite at 1 and -1, so a perfect correlation is pulled just inside before the
    // transform. Example: r = -0.3 with n = 28 gives -0.310 + 1.96 / 5 = 0.082, so the interval
    // still reaches above zero.
    const double clipped = std::clamp(*r, -0.999999, 0.999999);
    return std::tanh(std::atanh(clipped) + 1.959964 / std::sqrt(double(n - 3)));
}

// Demands that even the upper end of the interval lies below zero, so a slightly negative
// correlation from few answers is not flagged.
bool QuestionStats::negative() const {
    const auto upper = discriminationUpper();
    return !tooFew() && upper && *upper < 0;
}

// The filter is not applied here: a result row outside it still ends an attempt. A student known
// only from such rows keeps attempts at 0, and students() leaves them out.
void ItemAnalysis::addResult(const QVariantList& v) {
    if (v.size() < kResultFields) {
        return;
    }
    // A result row of the recorder names its attempt: that attempt is finished.
    if (v.size() > kResultFields && !v[kResultFields].isNull() &&
        !v[kResultFields].toString().isEmpty()) {
        finishedIds_.insert(v[kResultFields].toString());
    }
    Student& student = students_[KeyOf(v)];
    const QDateTime moment = MomentOf(v);
    const auto at = std::upper_bound(student.results.begin(), student.results.end(), moment);
    // taken runs parallel to results and must get its slot at the same index. It goes first
    // because inserting into results invalidates the iterator the index comes from.
    student.taken.insert(student.taken.begin() + (at - student.results.begin()), false);
    student.results.insert(at, moment);
}

// A result row can end one attempt only. With two rows at 10:05:00, the first call marks one and
// the next call gets the other. A result in the same second as from counts, one in the same second
// as until does not.
bool ItemAnalysis::takeResult(Student& student, const QDateTime& from, const QDateTime& until) {
    // Each result row ends one attempt: the first one not yet taken in [from, until).
    auto it = std::lower_bound(student.results.begin(), student.results.end(), from);
    for (; it != student.results.end() && *it < until; ++it) {
        const auto index = static_cast<std::size_t>(it - student.results.begin());
        if (!student.taken[index]) {
            student.taken[index] = true;
            return true;
        }
    }
    return false;
}

void ItemAnalysis::addRow(const QVariantList& v) {
    if (v.size() < kAnswerFields) {
        return;
    }
    const StudentKey key = KeyOf(v);
    const QDateTime moment = MomentOf(v);
    const qint32 ordinal = v[kNquest].toInt();
    Student& student = students_[key];

    OpenAttempt* open = nullptr;
    const bool identified = v.size() > kAnswerFields && !v[kAnswerFields].isNull() &&
                            !v[kAnswerFields].toString().isEmpty();
    if (identified) {
        const QString id = v[kAnswerFields].toString();
        auto found = byIdentifier_.find(id);
        if (found == byIdentifier_.end()) {
            found = byIdentifier_.emplace(id, OpenAttempt{}).first;
        }
        open = &found->second;
    } else {
        auto found = byStudent_.find(key);
        // An entry with no answers is an attempt already closed, kept in the map for reuse, so
        // there is nothing to end. The result row is looked for first because it makes the attempt
        // finished, whatever the ordinal or the pause says.
        if (found != byStudent_.end() && !found->second.answers.empty()) {
            OpenAttempt& a = found->second;
            if (takeResult(student, a.last, moment)) {
                closeAttempt(a, true);
            } else if (ordinal != a.lastOrdinal + 1 || a.last.secsTo(moment) > kAttemptGapSeconds) {
                // A full attempt is closed by the row that fills it, so one cut off here is
                // shorter than testLength and counts as unfinished. Example: ordinal 1 arriving
                // after ordinal 3.
                closeAttempt(a, qint32(a.answers.size()) >= options_.testLength);
            }
        }
        open = &byStudent_[key];
    }
    OpenAttempt& a = *open;
    // Looks up the identifiers gathered by addResult(), which is why result rows must come first.
    a.resultNamed = identified && finishedIds_.contains(v[kAnswerFields].toString());
    // The first row settles for the whole attempt whether it counts, so an attempt that runs past
    // midnight is not split by a date filter.
    if (a.answers.empty()) {
        a.student = key;
        a.start = moment;
        const bool accepted = options_.filter.accepts(v[kDate].toString(), v[kGroup].toString());
        // begun is set only by accepted attempts, so the first attempt means the first one inside
        // the filter. Later accepted attempts still add to attempts and starts, which lets
        // students() see bursts even under firstAttemptOnly.
        a.counted = accepted && (!options_.firstAttemptOnly || !student.begun);
        if (accepted) {
            student.begun = true;
            ++student.attempts;
            student.starts.push_back(moment);
        }
    }
    a.last = moment;
    a.lastOrdinal = ordinal;
    a.answers.push_back({v[kNqu].toInt(), v[kNans].toInt(), v[kRes].toString() == kRightText});
    if (qint32(a.answers.size()) >= options_.testLength) {
        // Marks the result row that belongs to this full attempt, if there is one, so that no
        // later attempt of the student can claim it. The return value does not matter, as the
        // length alone makes the attempt finished.
        takeResult(student, a.last, a.last.addSecs(kAttemptGapSeconds));
        // Closing comes before the erase because a refers to the map's own entry.
        closeAttempt(a, true);
        if (identified) {
            byIdentifier_.erase(v[kAnswerFields].toString());
        }
    }
}

void ItemAnalysis::closeAttempt(OpenAttempt& attempt, bool finished) {
    if (attempt.answers.empty()) {
        return;
    }
    // The answers are taken out before the counted test, so an uncounted attempt is emptied too
    // and its entry can start afresh. Closing an empty attempt does nothing.
    const std::vector<Answer> answers = std::move(attempt.answers);
    attempt.answers.clear();
    if (!attempt.counted) {
        return;
    }
    Student& student = students_[attempt.student];
    ++attempts_;
    // The total must be complete before any question is booked, since each rest score is the total
    // less the answer's own point. With 7 right, a right answer gets rest 6 and a wrong one rest
    // 7; this keeps an item from correlating with itself.
    qint32 total = 0;
    for (const Answer& a : answers) {
        total += a.right ? 1 : 0;
    }
    if (finished) {
        ++finished_;
        ++student.finished;
        finishedScores_.push_back(total);
    }
    for (const Answer& a : answers) {
        // Recorded before the unfinished attempts are skipped, so drawn_ can hold questions that
        // questions_ lacks.
        drawn_.insert(a.question);
        if (!finished && !options_.includeUnfinished) {
            continue;
        }
        QuestionStats& q = questions_[a.question];
        q.number = a.question;
        if (finished) {
            ++q.finishedAsked;
            q.finishedRight += a.right ? 1 : 0;
        }
        ++q.asked;
        q.right += a.right ? 1 : 0;
        // An option number outside 0..5 still counts as asked but under no option, so the shares
        // can then add up to less than 1.
        if (a.chosen >= 0 && a.chosen <= 5) {
            ++q.chosen[static_cast<std::size_t>(a.chosen)];
        }
        const double x = a.right ? 1 : 0;
        const qint32 rest = total - (a.right ? 1 : 0);
        const double y = double(rest);
        ++q.n;
        q.sumX += x;
        q.sumY += y;
        q.sumXY += x * y;
        q.sumYY += y * y;
        if (q.restCounts.size() <= static_cast<std::size_t>(rest)) {
            q.restCounts.resize(static_cast<std::size_t>(rest) + 1);
        }
        ++q.restCounts[static_cast<std::size_t>(rest)];
    }
}

void ItemAnalysis::finish() {
    const auto closeAll = [&](auto& open) {
        for (auto& [key, attempt] : open) {
            if (attempt.answers.empty()) {
                continue;
            }
            // takeResult() stands last because it uses up a result row, and that should happen
            // only when nothing else shows the attempt finished. closeAttempt() neither adds nor
            // removes entries of these maps, so the loop's iterators hold; the maps are cleared
            // afterwards.
            const bool finished = qint32(attempt.answers.size()) >= options_.testLength ||
                                  attempt.resultNamed ||
                                  takeResult(students_[attempt.student], attempt.last,
                                             attempt.last.addSecs(kAttemptGapSeconds));
            closeAttempt(attempt, finished);
        }
        open.clear();
    };
    closeAll(byStudent_);
    closeAll(byIdentifier_);
}

ScoreStats ItemAnalysis::scores() const {
    ScoreStats s;
    std::vector<qint32> sorted = finishedScores_;
    std::sort(sorted.begin(), sorted.end());
    s.n = qint64(sorted.size());
    // One slot for each score from 0 to testLength, present even when no attempt is finished.
    s.distribution.assign(static_cast<std::size_t>(std::max(options_.testLength, 0)) + 1, 0);
    for (qint32 score : sorted) {
        if (score >= 0 && static_cast<std::size_t>(score) < s.distribution.size()) {
            ++s.distribution[static_cast<std::size_t>(score)];
        }
    }
    if (s.n == 0) {
        return s;
    }
    const double N = double(s.n);
    double sum = 0;
    for (qint32 score : sorted) {
        sum += score;
    }
    s.mean = sum / N;
    const std::size_t mid = sorted.size() / 2;
    s.median = sorted.size() % 2 == 1 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2.0;
    double m2 = 0, m3 = 0, m4 = 0;
    for (qint32 score : sorted) {
        const double d = score - s.mean;
        m2 += d * d;
        m3 += d * d * d;
        m4 += d * d * d * d;
    }
    // Uses the raw sum of squares with n - 1, so it must precede the division by n below. Scores
    // 4, 6, 8 give a sum of 8, an sd of 2 and then m2 = 2.667.
    s.sd = s.n > 1 ? std::sqrt(m2 / (N - 1)) : 0.0;
    m2 /= N;
    m3 /= N;
    m4 /= N;
    // With equal scores the divisions below would be by zero, so shape figures stay 0 and alpha
    // and sem stay empty.
    if (m2 > 0) {
        s.skewness = m3 / std::pow(m2, 1.5);
        s.kurtosis = m4 / (m2 * m2) - 3;
        // KR-20 of a test of k questions drawn from the bank: the sum of the k item variances is
        // k times the mean item variance over every answer of the finished attempts.
        const double k = options_.testLength;
        double itemVariance = 0;
        double answers = 0;
        for (const auto& [number, q] : questions_) {
            if (q.finishedAsked > 0) {
                const double p = double(q.finishedRight) / double(q.finishedAsked);
                // Weighted by how often the question was asked, as questions are not drawn equally
                // often. With k = 10, a mean item variance of 0.2 and m2 = 4, alpha is 10/9 * (1 -
                // 2/4) = 0.556.
                itemVariance += double(q.finishedAsked) * p * (1 - p);
                answers += double(q.finishedAsked);
            }
        }
        if (k > 1 && answers > 0) {
            s.alpha = k / (k - 1) * (1 - k * (itemVariance / answers) / m2);
            // Alpha can exceed 1 when item variances are near zero while totals still differ; the
            // max keeps the square root defined.
            s.sem = s.sd * std::sqrt(std::max(0.0, 1 - *s.alpha));
        }
    }
    return s;
}

std::vector<StudentAttempts> ItemAnalysis::students() const {
    std::vector<StudentAttempts> out;
    for (const auto& [key, student] : students_) {
        if (student.attempts == 0) {
            continue;
        }
        StudentAttempts s{key, student.attempts, student.finished, false};
        std::vector<QDateTime> starts = student.starts;
        std::sort(starts.begin(), starts.end());
        // After sorting, a burst exists when a start and the fourth one after it are close enough.
        // Starts from 10:00 to exactly 11:00 still qualify. Adding to i rather than subtracting
        // from the size avoids unsigned wrap-around with fewer than five starts.
        for (std::size_t i = 0; i + kBurstAttempts - 1 < starts.size(); ++i) {
            if (starts[i].secsTo(starts[i + kBurstAttempts - 1]) <= kBurstSeconds) {
                s.burst = true;
                break;
            }
        }
        out.push_back(s);
    }
    return out;
}

// The filter comes before the first-attempt test, so a rejected row does not use up a student's
// first attempt. First means first in the order the rows are added, not by date.
void ResultSummary::addRow(const QVariantList& v) {
    if (v.size() < kResultFields || !filter_.accepts(v[kDate].toString(), v[kGroup].toString())) {
        return;
    }
    const StudentKey key = KeyOf(v);
    if (firstOnly_ && students_.contains(key)) {
        return;
    }
    // A pass depends on the number of wrong answers alone; the grade plays no part in it.
    const bool passed = v[kWrong].toInt() <= nErrors_;
    const int grade = v[kGrade].toInt();
    for (PassCount* count :
         {&all_, &byGroup_[v[kGroup].toString()], &byDate_[v[kDate].toString()]}) {
        ++count->attempts;
        count->passed += passed ? 1 : 0;
    }
    gradeSum_ += grade;
    if (grade >= 1 && grade <= 5) {
        ++grades_[static_cast<std::size_t>(grade)];
    }
    students_.insert(key);
}

// The limits are strict, so a facility of exactly 0.9 or 0.2 gets no flag. An unasked question has
// facility 0 and would look hard without the asked test. Example: 38 right of 40 with option 4
// never chosen gives "easy unused:4".
QString Flags(const QuestionStats& q, bool rightIsUniqueLongest) {
    QStringList flags;
    if (q.tooFew()) {
        flags << u"few"_s;
    }
    if (q.asked > 0 && q.facility() > 0.9) {
        flags << u"easy"_s;
    }
    if (q.asked > 0 && q.facility() < 0.2) {
        flags << u"hard"_s;
    }
    if (q.negative()) {
        flags << u"negative"_s;
    }
    if (q.asked >= kMinAnswers) {
        for (int k = 1; k <= 5; ++k) {
            if (q.chosen[static_cast<std::size_t>(k)] == 0) {
                flags << u"unused:"_s + QString::number(k);
            }
        }
    }
    if (rightIsUniqueLongest) {
        flags << u"longest"_s;
    }
    return flags.join(u' ');
}

namespace {

// The apostrophe goes in before the quoting so that it ends up inside the quotes, and inner quotes
// are doubled before the outer ones are added. With ';' as separator, =A;"b" becomes "'=A;""b""".
QString CsvText(QString value, QChar separator) {
    if (!value.isEmpty() && QStringLiteral("=+-@").contains(value[0])) {
        value.prepend(u'\'');
    }
    if (value.contains(separator) || value.contains(u'"') || value.contains(u'\n') ||
        value.contains(u'\r')) {
        value.replace(u"\""_s, u"\"\""_s);
        value = u'"' + value + u'"';
    }
    return value;
}

} // namespace

QByteArray QuestionsCsv(const ItemAnalysis& analysis, const std::map<qint32, QuestionFacts>& facts,
                        CsvFormat format) {
    const bool russian = format == CsvFormat::Russian;
    const QChar separator = russian ? u';' : u',';
    const auto number = [&](double value) {
        QString text = QString::number(value, 'f', 3);
        // A small negative value such as -0.0004 rounds to "-0.000"; the sign is dropped.
        if (text == u"-0.000"_s) {
            text = u"0.000"_s;
        }
        return russian ? text.replace(u'.', u',') : text;
    };
    const QStringList header{u"question"_s,     u"asked"_s,          u"right"_s,      u"facility"_s,
                             u"sd"_s,           u"discrimination"_s, u"efficiency"_s, u"guess"_s,
                             u"right_option"_s, u"count0"_s,         u"count1"_s,     u"count2"_s,
                             u"count3"_s,       u"count4"_s,         u"count5"_s,     u"chosen0"_s,
                             u"chosen1"_s,      u"chosen2"_s,        u"chosen3"_s,    u"chosen4"_s,
                             u"chosen5"_s,      u"flags"_s,          u"text"_s};
    QString out = header.join(separator) + u"\r\n"_s;
    for (const auto& [n, q] : analysis.questions()) {
        const auto f = facts.find(n);
        // A question without facts is still written, with the defaults: five options and so a
        // guess score of 0.200, right option 0 and no text.
        const QuestionFacts fact = f == facts.end() ? QuestionFacts{} : f->second;
        const auto d = q.discrimination();
        const auto e = q.efficiency();
        // The order must match the header: nine fields here, six counts, six shares, flags and
        // text. Figures bypass CsvText(), which would put an apostrophe before a negative
        // correlation. A missing correlation leaves an empty field, so later columns stay in
        // place.
        QStringList row{QString::number(n),
                        QString::number(q.asked),
                        QString::number(q.right),
                        number(q.facility()),
                        number(q.sd()),
                        d ? number(*d) : QString(),
                        e ? number(*e) : QString(),
                        number(GuessScore(fact.options)),
                        QString::number(fact.rightOption)};
        for (int k = 0; k <= 5; ++k) {
            row << QString::number(q.chosen[static_cast<std::size_t>(k)]);
        }
        for (int k = 0; k <= 5; ++k) {
            row << number(q.share(k));
        }
        row << CsvText(Flags(q, fact.longest), separator) << CsvText(fact.text, separator);
        out += row.join(separator) + u"\r\n"_s;
    }
    QByteArray bytes = out.toUtf8();
    if (russian) {
        bytes.prepend("\xEF\xBB\xBF");
    }
    return bytes;
}

} // namespace courseadmin::report

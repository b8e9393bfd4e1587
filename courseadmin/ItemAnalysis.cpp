#include "courseadmin/ItemAnalysis.h"

#include <QStringList>
#include <cmath>

using namespace Qt::StringLiterals;

namespace courseadmin::report {
namespace {

// Field positions shared by both tables: Date_, Time_, Family, Name, FN, Group, NZ.
enum StudentField { kDate = 0, kFamily = 2, kName, kFN, kGroup, kNZ };
// AnswerLog: then Nquest, N_qu, N_ans, res.
enum AnswerField { kNquest = 7, kNqu, kNans, kRes, kAnswerFields };
// ResultTable: then t_ansv, f_ansv, res.
enum ResultField { kRight = 7, kWrong, kGrade, kResultFields };

const QString kRightText = u"Пр."_s;

QString Number(double value) {
    return QString::number(value, 'f', 3);
}

} // namespace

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

void ItemAnalysis::addRow(const QVariantList& v) {
    if (v.size() < kAnswerFields || !filter_.accepts(v[kDate].toString(), v[kGroup].toString())) {
        return;
    }
    const auto key =
        std::make_tuple(v[kDate].toString(), v[kFamily].toString(), v[kName].toString(),
                        v[kFN].toString(), v[kGroup].toString(), v[kNZ].toString());
    if (!attempt_.empty() && (v[kNquest].toInt() == 1 || key != attemptKey_)) {
        closeAttempt();
    }
    attemptKey_ = key;
    const qint32 number = v[kNqu].toInt();
    const qint32 chosen = v[kNans].toInt();
    const bool right = v[kRes].toString() == kRightText;
    QuestionStats& q = questions_[number];
    q.number = number;
    ++q.asked;
    q.right += right ? 1 : 0;
    if (chosen >= 0 && chosen <= 5) {
        ++q.chosen[static_cast<std::size_t>(chosen)];
    }
    attempt_.push_back({number, right});
}

void ItemAnalysis::closeAttempt() {
    if (attempt_.empty()) {
        return;
    }
    ++attempts_;
    qint64 total = 0;
    for (const Answer& a : attempt_) {
        total += a.right ? 1 : 0;
    }
    for (const Answer& a : attempt_) {
        const double x = a.right ? 1 : 0;
        const double y = double(total) - x;
        QuestionStats& q = questions_[a.question];
        ++q.n;
        q.sumX += x;
        q.sumY += y;
        q.sumXY += x * y;
        q.sumYY += y * y;
    }
    attempt_.clear();
}

void ItemAnalysis::finish() {
    closeAttempt();
}

void ResultSummary::addRow(const QVariantList& v) {
    if (v.size() < kResultFields || !filter_.accepts(v[kDate].toString(), v[kGroup].toString())) {
        return;
    }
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
    students_.emplace(v[kFamily].toString(), v[kName].toString(), v[kFN].toString(),
                      v[kGroup].toString(), v[kNZ].toString());
}

QString Flags(const QuestionStats& q, bool rightIsUniqueLongest) {
    QStringList flags;
    if (q.facility() > 0.9) {
        flags << u"easy"_s;
    }
    if (q.facility() < 0.2) {
        flags << u"hard"_s;
    }
    if (const auto d = q.discrimination(); d && *d < 0) {
        flags << u"negative"_s;
    }
    if (q.asked >= 20) {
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

QString QuestionsCsv(const ItemAnalysis& analysis, const std::map<qint32, bool>& longest) {
    QString out = u"question,asked,right,facility,discrimination,chosen0,chosen1,chosen2,chosen3,"
                  u"chosen4,chosen5,flags\n"_s;
    for (const auto& [number, q] : analysis.questions()) {
        const auto d = q.discrimination();
        out += QString::number(number) + u',' + QString::number(q.asked) + u',' +
               QString::number(q.right) + u',' + Number(q.facility()) + u',' +
               (d ? Number(*d) : QString());
        for (int k = 0; k <= 5; ++k) {
            out += u',' + Number(q.share(k));
        }
        const auto l = longest.find(number);
        out += u',' + Flags(q, l != longest.end() && l->second) + u'\n';
    }
    return out;
}

} // namespace courseadmin::report

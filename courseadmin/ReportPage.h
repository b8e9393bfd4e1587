#pragma once

// index.html of the item-analysis report: one self-contained Russian page (no scripts, no outside
// resources) with its charts drawn by Qt Charts as inline SVG, numbers in Russian notation
// (decimal comma). Needs a QApplication (the charts are graphics widgets); nothing is shown on a
// screen.

#include "courseadmin/ItemAnalysis.h"

#include <QSize>
#include <QString>
#include <map>

class QChart;

namespace courseadmin::report {

struct PageInput {
    QString testName;      // as the teacher named the test's folder
    QString period;        // "все даты", or the range
    QString group;         // empty: every group
    qint32 nQuestions = 0; // NQuestions: the test draws 1 to nQuestions - 1
    const ItemAnalysis* analysis = nullptr;
    const ResultSummary* summary = nullptr;
    std::map<qint32, QuestionFacts> questions;
};

QString ReportPage(const PageInput& input);

// A number as a Russian text shows it: decimal comma, a minus sign for negatives.
QString RussianNumber(double value, int decimals);

// For the report's other parts (the lessons'): the page's style sheet, and a chart (which the
// call takes) as an inline SVG figure in the page's manner.
QString ReportStyle();
QString InlineChartSvg(QChart* chart, const QString& title, QSize size);

} // namespace courseadmin::report

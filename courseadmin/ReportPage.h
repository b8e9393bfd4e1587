#pragma once

// index.html of the item-analysis report: one self-contained Russian page (no scripts, no outside
// resources) with its charts drawn by Qt Charts as inline SVG. Needs a QApplication (the charts
// are graphics widgets); nothing is shown on a screen.

#include "courseadmin/ItemAnalysis.h"

#include <QString>
#include <map>

namespace courseadmin::report {

struct QuestionInfo {
    QString text;
    bool longest = false;
};

struct PageInput {
    QString testFolder;
    QString period; // "все даты", or the range
    QString group;  // empty: every group
    const ItemAnalysis* analysis = nullptr;
    const ResultSummary* summary = nullptr;
    std::map<qint32, QuestionInfo> questions;
};

QString ReportPage(const PageInput& input);

} // namespace courseadmin::report

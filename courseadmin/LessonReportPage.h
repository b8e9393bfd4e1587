#pragma once

// The lessons' part of the report page and its two CSV files (lessons.csv per lesson, problem and
// variant; lesson_students.csv per lesson and student), in the report's manner: Russian notation,
// the page self-contained and printable (ReportPage.h).

#include "courseadmin/ItemAnalysis.h"
#include "courseadmin/LessonJournalReport.h"

#include <QByteArray>
#include <QString>

namespace courseadmin::report {

// The section (headed "Практические занятия") for a page; where names the journals read.
QString LessonsSection(const LessonJournalAnalysis& analysis, const QString& where);
// A page of the section alone.
QString LessonsPage(const LessonJournalAnalysis& analysis, const QString& where);

QByteArray LessonProblemsCsv(const LessonJournalAnalysis& analysis, CsvFormat format);
QByteArray LessonStudentsCsv(const LessonJournalAnalysis& analysis, CsvFormat format);

} // namespace courseadmin::report

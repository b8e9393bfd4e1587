#pragma once

// The two statistics tables, AnswerLog (one row per answer) and ResultTable (one row per finished
// test). Each table file is an SQLite database that holds its one table; "Date_" and "Time_" are
// local date and time as text (YYYY-MM-DD, HH:MM:SS), strings are cut to their field sizes by
// characters before they are stored.
//
// A row is appended in one transaction that waits for other writers (busy timeout), so any number
// of test programs may append to one file at once without losing a row. The test never creates a
// table file: opening a missing file fails, naming the file. Values are always bound.

#include "knowledgetest/core/QuestionBank.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <ostream>
#include <vector>

namespace knowledgetest {

enum class TableKind { AnswerLog, ResultTable };

struct FieldDef {
    QString name;
    bool integer; // INTEGER, else TEXT
    int size;     // characters kept of a TEXT field; 0 for the date, time and integers
};

// The fields of a table, in their order.
const std::vector<FieldDef>& TableFields(TableKind kind);
QString TableName(TableKind kind);

struct AnswerRow {
    QDate date;
    QTime time;
    RegistrationRecord student;
    qint32 nquest = 0; // the question's ordinal in the test
    qint32 nqu = 0;    // the question's number in the question file
    qint32 nans = 0;   // the chosen option, 0 for none
    bool right = false;
};

struct ResultRow {
    QDate date;
    QTime time;
    RegistrationRecord student;
    qint32 right = 0;
    qint32 wrong = 0;
    qint32 grade = 1;
};

// The first size characters of text (a character is a code point; a pair is never split).
QString CutToSize(const QString& text, int size);

// Makes a new, empty table file. Refuses an existing file. Throws common::AppError.
void CreateTableFile(TableKind kind, const QString& fileName);

// Checks that the file exists and holds the table with its fields and can be written.
// Throws common::AppError naming the file and what is wrong.
void CheckTableFile(TableKind kind, const QString& fileName);

// Appends one row. Throws common::AppError naming the file and what went wrong.
void AppendAnswer(const QString& fileName, const AnswerRow& row);
void AppendResult(const QString& fileName, const ResultRow& row);

// Which of the two tables the file holds. Throws common::AppError when it holds neither.
TableKind DetectTableKind(const QString& fileName);

// Writes the table's rows as CSV (UTF-8, RFC 4180 quoting, CRLF lines), header first, oldest row
// first. Throws common::AppError.
void ExportCsv(const QString& fileName, std::ostream& out);

// One CSV field with RFC 4180 quoting.
QString CsvField(const QString& value);

} // namespace knowledgetest

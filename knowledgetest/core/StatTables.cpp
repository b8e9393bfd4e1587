#include "knowledgetest/core/StatTables.h"

#include "common/core/AppError.h"
#include "knowledgetest/core/TableConnection.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace knowledgetest {
namespace {

const QString kOpenFailed = u"Не удается открыть таблицу в файле %1: %2"_s;
const QString kWriteFailed = u"Не удается записать строку в таблицу в файле %1: %2"_s;
const QString kCreateFailed = u"Не удается создать файл таблицы %1: %2"_s;

QString Quoted(const QString& name) {
    return u'"' + name + u'"';
}

QString ColumnList(TableKind kind) {
    QStringList names;
    for (const FieldDef& f : TableFields(kind)) {
        names << Quoted(f.name);
    }
    return names.join(u", "_s);
}

[[noreturn]] void Fail(const QString& what, const QString& fileName, const QString& reason) {
    throw common::AppError(what.arg(fileName, reason).toStdString());
}

void Exec(QSqlQuery& query, const QString& sql, const QString& what, const QString& fileName) {
    if (!query.exec(sql)) {
        Fail(what, fileName, query.lastError().text());
    }
}

// The fields the file's table has, as name and declared type; empty when there is no such table.
std::vector<std::pair<QString, QString>> ActualFields(const TableConnection& connection,
                                                      TableKind kind, const QString& what) {
    QSqlQuery query(connection.database());
    Exec(query, u"PRAGMA table_info("_s + Quoted(TableName(kind)) + u')', what,
         connection.fileName());
    std::vector<std::pair<QString, QString>> fields;
    while (query.next()) {
        fields.emplace_back(query.value(1).toString(), query.value(2).toString().toUpper());
    }
    return fields;
}

bool HasFields(const std::vector<std::pair<QString, QString>>& actual, TableKind kind) {
    const auto& expected = TableFields(kind);
    if (actual.size() != expected.size()) {
        return false;
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const QString type = expected[i].integer ? u"INTEGER"_s : u"TEXT"_s;
        if (actual[i].first != expected[i].name || actual[i].second != type) {
            return false;
        }
    }
    return true;
}

void AppendRow(TableKind kind, const QString& fileName, const QVariantList& values) {
    const TableConnection connection(fileName, TableConnection::Mode::ReadWrite, kWriteFailed);
    QSqlQuery query(connection.database());
    Exec(query, u"BEGIN IMMEDIATE"_s, kWriteFailed, fileName);
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i) {
        marks << u"?"_s;
    }
    bool done = query.prepare(u"INSERT INTO "_s + Quoted(TableName(kind)) + u" ("_s +
                              ColumnList(kind) + u") VALUES ("_s + marks.join(u", "_s) + u')');
    if (done) {
        for (const QVariant& value : values) {
            query.addBindValue(value);
        }
        done = query.exec();
    }
    if (!done) {
        const QString reason = query.lastError().text();
        QSqlQuery rollback(connection.database());
        rollback.exec(u"ROLLBACK"_s);
        Fail(kWriteFailed, fileName, reason);
    }
    if (!query.exec(u"COMMIT"_s)) {
        const QString reason = query.lastError().text();
        QSqlQuery rollback(connection.database());
        rollback.exec(u"ROLLBACK"_s);
        Fail(kWriteFailed, fileName, reason);
    }
}

// A row is appended with a journal beside the file: a change that is rolled back proves SQLite
// may make one there, so a table in a folder the user cannot write is refused before any answer.
// The change is to the file's header (its user version, set to what it is), so no trigger runs.
void ProveAppend(const TableConnection& connection) {
    QSqlQuery query(connection.database());
    const QString& fileName = connection.fileName();
    const QString folder = QFileInfo(fileName).absolutePath();
    const auto refuse = [&](const QString& reason) {
        QSqlQuery rollback(connection.database());
        rollback.exec(u"ROLLBACK"_s);
        Fail(kOpenFailed, fileName,
             u"в папку "_s + folder + u" нельзя добавить строку (не создается журнал): "_s +
                 reason);
    };
    if (!query.exec(u"BEGIN IMMEDIATE"_s)) {
        refuse(query.lastError().text());
    }
    if (!query.exec(u"PRAGMA user_version"_s) || !query.next()) {
        refuse(query.lastError().text());
    }
    const qint64 version = query.value(0).toLongLong();
    query.finish();
    if (!query.exec(u"PRAGMA user_version = "_s + QString::number(version))) {
        refuse(query.lastError().text());
    }
    query.exec(u"ROLLBACK"_s);
}

QVariantList StudentValues(const QDate& date, const QTime& time, const RegistrationRecord& s) {
    return {date.toString(u"yyyy-MM-dd"_s),
            time.toString(u"HH:mm:ss"_s),
            CutToSize(s.Family, 20),
            CutToSize(s.Name, 15),
            CutToSize(s.FN, 20),
            CutToSize(s.Group, 8),
            CutToSize(s.NZ, 3)};
}

} // namespace

const std::vector<FieldDef>& TableFields(TableKind kind) {
    static const std::vector<FieldDef> answers{
        {u"Date_"_s, false, 0}, {u"Time_"_s, false, 0}, {u"Family"_s, false, 20},
        {u"Name"_s, false, 15}, {u"FN"_s, false, 20},   {u"Group"_s, false, 8},
        {u"NZ"_s, false, 3},    {u"Nquest"_s, true, 0}, {u"N_qu"_s, true, 0},
        {u"N_ans"_s, true, 0},  {u"res"_s, false, 7}};
    static const std::vector<FieldDef> results{{u"Date_"_s, false, 0},   {u"Time_"_s, false, 0},
                                               {u"Family"_s, false, 20}, {u"Name"_s, false, 15},
                                               {u"FN"_s, false, 20},     {u"Group"_s, false, 8},
                                               {u"NZ"_s, false, 3},      {u"t_ansv"_s, true, 0},
                                               {u"f_ansv"_s, true, 0},   {u"res"_s, true, 0}};
    return kind == TableKind::AnswerLog ? answers : results;
}

QString TableName(TableKind kind) {
    return kind == TableKind::AnswerLog ? u"AnswerLog"_s : u"ResultTable"_s;
}

QString CutToSize(const QString& text, int size) {
    qsizetype end = 0;
    for (int kept = 0; kept < size && end < text.size(); ++kept) {
        end +=
            (text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate())
                ? 2
                : 1;
    }
    return text.left(end);
}

void CreateTableFile(TableKind kind, const QString& fileName) {
    const TableConnection connection(fileName, TableConnection::Mode::CreateNew, kCreateFailed);
    QStringList columns;
    for (const FieldDef& f : TableFields(kind)) {
        columns << Quoted(f.name) + (f.integer ? u" INTEGER"_s : u" TEXT"_s);
    }
    QSqlQuery query(connection.database());
    Exec(query,
         u"CREATE TABLE "_s + Quoted(TableName(kind)) + u" ("_s + columns.join(u", "_s) + u')',
         kCreateFailed, fileName);
}

void CheckTableFile(TableKind kind, const QString& fileName) {
    const TableConnection connection(fileName, TableConnection::Mode::ReadWrite, kOpenFailed);
    const auto fields = ActualFields(connection, kind, kOpenFailed);
    if (fields.empty()) {
        Fail(kOpenFailed, fileName, u"в файле нет таблицы "_s + TableName(kind));
    }
    if (!HasFields(fields, kind)) {
        Fail(kOpenFailed, fileName, u"поля таблицы "_s + TableName(kind) + u" не те"_s);
    }
    if (!QFileInfo(fileName).isWritable()) {
        Fail(kOpenFailed, fileName, u"файл закрыт для записи"_s);
    }
    ProveAppend(connection);
}

void AppendAnswer(const QString& fileName, const AnswerRow& row) {
    QVariantList values = StudentValues(row.date, row.time, row.student);
    values << row.nquest << row.nqu << row.nans << (row.right ? u"Пр."_s : u"Непр."_s);
    AppendRow(TableKind::AnswerLog, fileName, values);
}

void AppendResult(const QString& fileName, const ResultRow& row) {
    QVariantList values = StudentValues(row.date, row.time, row.student);
    values << row.right << row.wrong << row.grade;
    AppendRow(TableKind::ResultTable, fileName, values);
}

TableKind DetectTableKind(const QString& fileName) {
    const TableConnection connection(fileName, TableConnection::Mode::ReadOnly, kOpenFailed);
    for (TableKind kind : {TableKind::AnswerLog, TableKind::ResultTable}) {
        if (HasFields(ActualFields(connection, kind, kOpenFailed), kind)) {
            return kind;
        }
    }
    Fail(kOpenFailed, fileName, u"в файле нет таблицы AnswerLog или ResultTable"_s);
}

QString CsvField(const QString& value) {
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\n') &&
        !value.contains(u'\r')) {
        return value;
    }
    QString quoted = value;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

void ExportCsv(const QString& fileName, std::ostream& out) {
    const TableKind kind = DetectTableKind(fileName);
    const TableConnection connection(fileName, TableConnection::Mode::ReadOnly, kOpenFailed);
    const auto& fields = TableFields(kind);
    QStringList header;
    for (const FieldDef& f : fields) {
        header << CsvField(f.name);
    }
    out << header.join(u',').toStdString() << "\r\n";
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    Exec(query,
         u"SELECT "_s + ColumnList(kind) + u" FROM "_s + Quoted(TableName(kind)) +
             u" ORDER BY rowid"_s,
         kOpenFailed, fileName);
    while (query.next()) {
        QStringList line;
        for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
            line << CsvField(query.value(i).toString());
        }
        out << line.join(u',').toStdString() << "\r\n";
    }
}

} // namespace knowledgetest

#pragma once

// One short-lived connection to a table file. The connection never creates the file unless asked
// to (a missing file is an error naming it), waits for other writers up to the busy timeout, and
// is removed when the object goes out of scope.

#include <QSqlDatabase>
#include <QString>

namespace knowledgetest {

// How long a connection waits for another writer before it gives up.
inline constexpr int kBusyTimeoutMs = 30000;

class TableConnection {
public:
    enum class Mode {
        ReadWrite, // the file must exist
        ReadOnly,  // the file must exist; nothing is written
        CreateNew  // the file must not exist; it is made empty
    };

    // Throws common::AppError; what names the failed step, in the text of the error.
    TableConnection(const QString& fileName, Mode mode, const QString& what);
    ~TableConnection();
    TableConnection(const TableConnection&) = delete;
    TableConnection& operator=(const TableConnection&) = delete;

    QSqlDatabase database() const;
    const QString& fileName() const { return fileName_; }

private:
    QString fileName_;
    QString connectionName_;
};

} // namespace knowledgetest

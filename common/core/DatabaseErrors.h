#pragma once

// The database engines report their failures in English (SQLite: "file is not a database Unable
// to execute statement"; a PostgreSQL server and its client library: "connection to server ...
// failed: Connection refused", or in the server's own language). The messages the user sees name
// the file or the server and table and say in Russian what is wrong; this turns the engine's text
// into that reason, in one place for both engines.

#include <QString>

namespace common {

// A Russian reason (lower case, no full stop) for a database message: "файл не является базой
// данных", "нет таблицы AnswerLog", "сервер не принимает подключения", ... code is the engine's
// own code of the error (QSqlError::nativeErrorCode()): a PostgreSQL server's five-character
// SQLSTATE names the reason where the message is not known. A message this does not know (or
// one already in Russian) is returned as it is; an unknown SQLSTATE gives a Russian text with it.
QString DatabaseReason(const QString& message, const QString& code = {});

} // namespace common

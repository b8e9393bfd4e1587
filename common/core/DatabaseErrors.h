#pragma once

// The database engine (SQLite through Qt's driver) reports its failures in English ("file is not
// a database Unable to execute statement"). The messages the user sees name the file and say in
// Russian what is wrong; this turns the engine's text into that reason.

#include <QString>

namespace common {

// A Russian reason (lower case, no full stop) for a database message: "файл не является базой
// данных", "нет таблицы AnswerLog", "база данных занята другой программой", ... A message this
// does not know (another engine's, or one already in Russian) is returned as it is.
QString DatabaseReason(const QString& message);

} // namespace common

#include "common/core/DatabaseErrors.h"

#include <QRegularExpression>
#include <array>

using namespace Qt::StringLiterals;

namespace common {
namespace {

struct Reason {
    const char16_t* pattern; // matched anywhere in the message, case-insensitive
    const char16_t* text;    // \1, \2: the pattern's captures
};

// SQLite's own messages first (the more telling part), then the phrases of Qt's driver.
constexpr std::array kReasons{
    Reason{u"file is not a database", u"файл не является базой данных"},
    Reason{u"file is encrypted or is not a database", u"файл не является базой данных"},
    Reason{u"database disk image is malformed", u"файл базы данных поврежден"},
    Reason{u"no such table: ([^ ]+)", u"нет таблицы \\1"},
    Reason{u"table ([^ ]+) has no column named ([^ ]+)", u"в таблице \\1 нет поля \\2"},
    Reason{u"no such column: ([^ ]+)", u"нет поля \\1"},
    Reason{u"table ([^ ]+) already exists", u"таблица \\1 уже есть"},
    Reason{u"database table is locked", u"таблица занята другой программой"},
    Reason{u"database schema is locked", u"таблица занята другой программой"},
    Reason{u"database is locked", u"база данных занята другой программой"},
    Reason{u"attempt to write a readonly database", u"база данных открыта только для чтения"},
    Reason{u"readonly database", u"база данных открыта только для чтения"},
    Reason{u"database or disk is full", u"на диске нет места"},
    Reason{u"disk I/O error", u"ошибка ввода-вывода"},
    Reason{u"unable to open database file", u"не удается открыть файл базы данных"},
    Reason{u"access permission denied", u"нет прав доступа"},
    Reason{u"authorization denied", u"нет прав доступа"},
    Reason{u"constraint failed", u"строка нарушает правило таблицы"},
    Reason{u"datatype mismatch", u"значение не того типа"},
    Reason{u"out of memory", u"не хватает памяти"},
    Reason{u"interrupted", u"операция прервана"},
    Reason{u"syntax error", u"ошибка в запросе к базе данных"},
    Reason{u"Error opening database", u"не удается открыть базу данных"},
    Reason{u"Unable to begin transaction", u"не удается начать запись"},
    Reason{u"Unable to commit transaction", u"не удается завершить запись"},
    Reason{u"Unable to rollback transaction", u"не удается отменить запись"},
    Reason{u"Unable to fetch row", u"не удается прочитать строку"},
    Reason{u"Unable to execute statement", u"не удается выполнить запрос к базе данных"},
};

} // namespace

QString DatabaseReason(const QString& message) {
    for (const Reason& reason : kReasons) {
        const QRegularExpression pattern(QString::fromUtf16(reason.pattern),
                                         QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = pattern.match(message);
        if (!match.hasMatch()) {
            continue;
        }
        QString text = QString::fromUtf16(reason.text);
        for (int i = match.lastCapturedIndex(); i >= 1; --i) {
            text.replace(u"\\"_s + QString::number(i), match.captured(i));
        }
        return text;
    }
    return message.trimmed();
}

} // namespace common

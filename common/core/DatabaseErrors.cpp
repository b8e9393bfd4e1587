#include "common/core/DatabaseErrors.h"

#include <QRegularExpression>
#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace common {
namespace {

struct Reason {
    const char16_t* pattern; // matched anywhere in the message, case-insensitive
    const char16_t* text;    // \1, \2: the pattern's captures
};

// The engines' own messages, the more telling part: the PostgreSQL client library's and server's
// (in English, and as their Russian translations say it), then SQLite's.
constexpr std::array kReasons{
    // A server that refuses the user.
    Reason{u"password authentication failed for user \"(.*?)\"",
           u"сервер не принял пароль пользователя «\\1»"},
    Reason{u"пользователь \"(.*?)\" не прошёл проверку подлинности \\(по паролю\\)",
           u"сервер не принял пароль пользователя «\\1»"},
    Reason{u"(?:peer|ident) authentication failed for user \"(.*?)\"",
           u"сервер не признал пользователя «\\1»: имя в системе не совпадает с именем на сервере"},
    Reason{u"пользователь \"(.*?)\" не прошёл проверку подлинности \\((?:peer|ident)\\)",
           u"сервер не признал пользователя «\\1»: имя в системе не совпадает с именем на сервере"},
    Reason{u"authentication failed for user \"(.*?)\"",
           u"пользователь «\\1» не прошел проверку подлинности на сервере"},
    Reason{u"пользователь \"(.*?)\" не прошёл проверку подлинности",
           u"пользователь «\\1» не прошел проверку подлинности на сервере"},
    Reason{u"no password supplied",
           u"сервер требует пароль, а в файле паролей (~/.pgpass) его нет"},
    Reason{u"no pg_hba.conf entry for host \"(.*?)\", user \"(.*?)\", database \"(.*?)\"",
           u"сервер не пускает пользователя «\\2» в базу «\\3» с компьютера \\1 (нет записи в "
           u"pg_hba.conf)"},
    Reason{u"в pg_hba.conf нет записи для компьютера \"(.*?)\", пользователя \"(.*?)\", базы "
           u"\"(.*?)\"",
           u"сервер не пускает пользователя «\\2» в базу «\\3» с компьютера \\1 (нет записи в "
           u"pg_hba.conf)"},
    Reason{u"role \"(.*?)\" is not permitted to log in",
           u"пользователю «\\1» вход на сервер запрещен"},
    Reason{u"для роли \"(.*?)\" вход запрещён", u"пользователю «\\1» вход на сервер запрещен"},
    Reason{u"role \"(.*?)\" does not exist", u"на сервере нет пользователя «\\1»"},
    Reason{u"роль \"(.*?)\" не существует", u"на сервере нет пользователя «\\1»"},
    Reason{u"database \"(.*?)\" does not exist", u"на сервере нет базы данных «\\1»"},
    Reason{u"база данных \"(.*?)\" не существует", u"на сервере нет базы данных «\\1»"},
    // What a server's table lacks or refuses.
    Reason{u"relation \"(.*?)\" does not exist", u"нет таблицы \\1"},
    Reason{u"отношение \"(.*?)\" не существует", u"нет таблицы \\1"},
    Reason{u"permission denied for (?:table|relation) ([^ \\n]+)",
           u"нет прав доступа к таблице \\1"},
    Reason{u"нет доступа к таблице ([^ \\n]+)", u"нет прав доступа к таблице \\1"},
    Reason{u"canceling statement due to statement timeout",
           u"сервер прервал запрос: он выполнялся слишком долго"},
    Reason{u"выполнение оператора отменено из-за тайм-аута",
           u"сервер прервал запрос: он выполнялся слишком долго"},
    Reason{u"cannot execute [^ ]+ in a read-only transaction",
           u"база данных на сервере открыта только для чтения"},
    // A server that stops, or a connection that breaks or is never made.
    Reason{u"terminating connection due to administrator command",
           u"сервер закрыл подключение по команде администратора"},
    Reason{u"закрытие подключения по команде администратора",
           u"сервер закрыл подключение по команде администратора"},
    Reason{u"the database system is shutting down", u"сервер останавливается"},
    Reason{u"система баз данных останавливается", u"сервер останавливается"},
    Reason{u"the database system is starting up", u"сервер еще запускается"},
    Reason{u"система баз данных запускается", u"сервер еще запускается"},
    Reason{u"sorry, too many clients already", u"к серверу подключено слишком много программ"},
    Reason{u"server closed the connection unexpectedly", u"связь с сервером прервалась"},
    Reason{u"сервер неожиданно закрыл соединение", u"связь с сервером прервалась"},
    Reason{u"no connection to the server", u"нет связи с сервером"},
    Reason{u"нет соединения с сервером", u"нет связи с сервером"},
    Reason{u"could not translate host name \"(.*?)\" to address",
           u"не найден компьютер с именем «\\1»"},
    Reason{u"преобразовать имя \"(.*?)\" в адрес не удалось",
           u"не найден компьютер с именем «\\1»"},
    Reason{
        u"on socket \"(.*?)\" failed: (?:No such file or directory|Нет такого файла или каталога)",
        u"сервер не запущен: нет его сокета \\1"},
    Reason{u"через сокет \"(.*?)\" не удалось: (?:No such file or directory|Нет такого файла или "
           u"каталога)",
           u"сервер не запущен: нет его сокета \\1"},
    Reason{u"Connection refused|В соединении отказано",
           u"сервер не принимает подключения (не запущен или адрес неверен)"},
    Reason{u"timeout expired|тайм-аут|Connection timed out|Время ожидания соединения истекло",
           u"сервер не ответил вовремя"},
    Reason{u"Network is unreachable|Сеть недоступна|No route to host|Нет маршрута до узла",
           u"сервер недоступен по сети"},
    Reason{u"Connection reset by peer|Соединение разорвано другой стороной",
           u"связь с сервером прервалась"},
    Reason{u"(?:connection to server|подключиться к серверу).*(?:Permission denied|Отказано в "
           u"доступе)",
           u"нет прав доступа к серверу"},
    Reason{u"connection to server .* failed|подключиться к серверу .* не удалось",
           u"не удается подключиться к серверу"},
    // SQLite.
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
};

// A PostgreSQL server's SQLSTATE, for the messages above do not know: a whole code, or a class
// (its first two characters). The codes are the same in every language of the server.
constexpr std::array kServerCodes{
    Reason{u"28P01", u"сервер не принял пароль"},
    Reason{u"28", u"сервер не пускает этого пользователя"},
    Reason{u"3D000", u"на сервере нет такой базы данных"},
    Reason{u"42P01", u"на сервере нет такой таблицы"},
    Reason{u"42501", u"нет прав доступа к таблице"},
    Reason{u"42703", u"в таблице нет такого поля"},
    Reason{u"42P07", u"таблица уже есть"},
    Reason{u"42", u"ошибка в запросе к базе данных"},
    Reason{u"57014", u"сервер прервал запрос: он выполнялся слишком долго"},
    Reason{u"57P01", u"сервер закрыл подключение по команде администратора"},
    Reason{u"57P02", u"сервер перезапускается после сбоя"},
    Reason{u"57P03", u"сервер пока не принимает подключения"},
    Reason{u"57", u"сервер прервал работу"},
    Reason{u"08", u"связь с сервером прервалась"},
    Reason{u"53100", u"на диске сервера нет места"},
    Reason{u"53200", u"серверу не хватает памяти"},
    Reason{u"53300", u"к серверу подключено слишком много программ"},
    Reason{u"53", u"серверу не хватает ресурсов"},
    Reason{u"25006", u"база данных на сервере открыта только для чтения"},
    Reason{u"55P03", u"таблица занята другой программой"},
    Reason{u"40", u"запись столкнулась с записью другой программы"},
    Reason{u"23", u"строка нарушает правило таблицы"},
    Reason{u"22", u"значение не подходит для поля таблицы"},
    Reason{u"58", u"ошибка ввода-вывода на сервере"},
    Reason{u"XX", u"внутренняя ошибка сервера"},
};

// The phrases Qt's drivers add to the engine's message: said last, when nothing else is known.
constexpr std::array kDriverPhrases{
    Reason{u"Error opening database", u"не удается открыть базу данных"},
    Reason{u"Unable to connect", u"не удается подключиться к серверу"},
    Reason{u"Unable to begin transaction|Could not begin transaction", u"не удается начать запись"},
    Reason{u"Unable to commit transaction|Could not commit transaction",
           u"не удается завершить запись"},
    Reason{u"Unable to rollback transaction|Could not rollback transaction",
           u"не удается отменить запись"},
    Reason{u"Unable to fetch row", u"не удается прочитать строку"},
    Reason{u"Unable to execute statement|Unable to create query|Unable to prepare statement|"
           u"Unable to send query",
           u"не удается выполнить запрос к базе данных"},
};

template <std::size_t N>
std::optional<QString> Match(const std::array<Reason, N>& reasons, const QString& message) {
    for (const Reason& reason : reasons) {
        const QRegularExpression pattern(QString::fromUtf16(reason.pattern),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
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
    return std::nullopt;
}

bool IsSqlState(const QString& code) {
    static const QRegularExpression state(u"^[0-9A-Z]{5}$"_s);
    // SQLite's codes are plain numbers, of at most four digits.
    return state.match(code).hasMatch();
}

} // namespace

QString DatabaseReason(const QString& message, const QString& code) {
    if (std::optional<QString> text = Match(kReasons, message)) {
        return *text;
    }
    if (IsSqlState(code)) {
        for (const Reason& reason : kServerCodes) {
            if (code.startsWith(QString::fromUtf16(reason.pattern))) {
                return QString::fromUtf16(reason.text);
            }
        }
    }
    if (std::optional<QString> text = Match(kDriverPhrases, message)) {
        return *text;
    }
    if (IsSqlState(code)) {
        return u"ошибка на сервере (код "_s + code + u')';
    }
    return message.trimmed();
}

} // namespace common

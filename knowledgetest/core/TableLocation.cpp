#include "knowledgetest/core/TableLocation.h"

#include "common/core/AppError.h"

#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cctype>

using namespace Qt::StringLiterals;

namespace knowledgetest {
namespace {

const QString kScheme = u"postgresql://"_s;

const QString kPasswordRefused =
    u"Адрес таблицы %1 содержит пароль. Пароль в mc.ini не пишется: сервер проверяет вход сам "
    u"(peer, сертификат клиента) или по файлу паролей: у регистратора теста test/pgpass "
    u"(ключ ServerPassFile в mc.ini), у courseadmin ~/.pgpass преподавателя (или PGPASSFILE)"_s;
const QString kBadUri = u"Неверный адрес таблицы на сервере %1: %2"_s;

// libpq keywords a URI may set besides host, port, dbname, user and the numbers below. Anything
// else, among them "options" (server settings at startup, which poolers refuse), is refused.
constexpr std::array<QStringView, 11> kOtherKeywords{
    u"hostaddr",   u"sslmode",          u"sslcert",
    u"sslkey",     u"sslrootcert",      u"sslcrl",
    u"passfile",   u"application_name", u"target_session_attrs",
    u"gssencmode", u"krbsrvname"};

// The numeric keywords, their accepted range and the value the package sets when the URI names
// none: a link that stops answering is given up after about 9 s, idle or busy, well inside the
// recorder's own deadline for a step.
struct NumberKeyword {
    QStringView key;
    int least;
    int most;
    int byDefault;
    QStringView unit;
};
// Position matters: ParseServerUri keeps its values in an array with the same indexes, and options
// lists them in this order.
constexpr std::array<NumberKeyword, 6> kNumberKeywords{{
    {u"connect_timeout", 1, 60, kConnectTimeoutSeconds, u"секунд"},
    {u"keepalives", 0, 1, 1, u"(0 или 1)"},
    {u"keepalives_idle", 1, 60, kKeepalivesIdleSeconds, u"секунд"},
    {u"keepalives_interval", 1, 60, kKeepalivesIntervalSeconds, u"секунд"},
    {u"keepalives_count", 1, 20, kKeepalivesCount, u"проб"},
    {u"tcp_user_timeout", 1000, 60000, kTcpUserTimeoutMs, u"миллисекунд"},
}};

// Built on first use with every path empty, so until UseServerCredentials runs no credential is
// added to an address.
ServerCredentials& Credentials() {
    static ServerCredentials credentials;
    return credentials;
}

[[noreturn]] void Refuse(const QString& uri, const QString& reason) {
    // Both texts go in with one arg call. With two chained calls, a "%2" inside the URI, as in
    // "%2F", would be taken for the second placeholder.
    throw common::AppError(common::AppError::Kind::User, kBadUri.arg(uri, reason));
}

// Works on one piece already cut out of the URI, so an encoded delimiter stays data: the host
// "%2Ftmp" becomes "/tmp" without starting a database name. A '+' stays a plus, not a blank.
QString Decoded(const QString& uri, QStringView part) {
    const QByteArray bytes = part.toUtf8();
    // A "%" not followed by two hexadecimal digits is malformed; QUrl would keep it as it is.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The length test comes first and keeps the two look-aheads inside the array: for "%4" the
        // size is 2 and i + 2 is 2, so it is refused unread. The uchar cast is needed because
        // isxdigit is undefined for negative values.
        if (bytes[i] == '%' && (i + 2 >= bytes.size() || !std::isxdigit(uchar(bytes[i + 1])) ||
                                !std::isxdigit(uchar(bytes[i + 2])))) {
            Refuse(uri, u"неверная запись знака через %"_s);
        }
    }
    // The forbidden characters are looked for after decoding, so "%3B" and "%00" are caught as
    // well as a plain ';'.
    const QString text = QUrl::fromPercentEncoding(bytes);
    // The driver turns ';' into a separator, and libpq ends a value at a zero byte.
    if (text.contains(u';') || text.contains(QChar(0))) {
        Refuse(uri, u"недопустимый знак в «"_s + text + u"»"_s);
    }
    return text;
}

// Takes 1 to 65535. Empty text fails the conversion, so "port=" in the query is refused, while
// "host:" in front of the path never gets here and leaves the default port.
int PortOf(const QString& uri, const QString& text) {
    bool ok = false;
    const int port = text.toInt(&ok);
    // toInt accepts a leading plus, hence the separate test for it.
    if (!ok || port < 1 || port > 65535 || text.startsWith(u'+')) {
        Refuse(uri, u"неверный номер порта «"_s + text + u"»"_s);
    }
    return port;
}

// A value quoted for libpq's keyword=value form.
QString Quoted(QString value) {
    value.replace(u"\\"_s, u"\\\\"_s);
    value.replace(u"'"_s, u"\\'"_s);
    return u'\'' + value + u'\'';
}

} // namespace

QString TableName(TableKind kind) {
    switch (kind) {
    case TableKind::AnswerLog:
        return u"AnswerLog"_s;
    case TableKind::ResultTable:
        return u"ResultTable"_s;
    case TableKind::Attempts:
        return u"Attempts"_s;
    case TableKind::LessonJournal:
        return u"LessonJournal"_s;
    }
    // Reached only by a value outside the enumeration. With no default label, a compiler can warn
    // when a new kind has no name here.
    return {};
}

bool IsServerLocation(const QString& location) {
    return location.startsWith(kScheme);
}

ServerAddress ParseServerUri(const QString& uri) {
    if (!IsServerLocation(uri)) {
        Refuse(uri, u"адрес должен начинаться с postgresql://"_s);
    }
    QStringView rest = QStringView(uri).mid(kScheme.size());
    QStringView query;
    // The query is cut off first, so that a '/', '@' or ':' in a parameter, as in
    // sslcert=/keys/a.crt, is not taken for a delimiter of the address.
    if (const qsizetype mark = rest.indexOf(u'?'); mark >= 0) {
        query = rest.mid(mark + 1);
        rest = rest.left(mark);
    }
    QStringView authority = rest;
    ServerAddress address;
    // Only the first slash divides: "db/a/b" names the database "a/b". Without a slash the
    // database stays empty.
    if (const qsizetype slash = rest.indexOf(u'/'); slash >= 0) {
        authority = rest.left(slash);
        address.database = Decoded(uri, rest.mid(slash + 1));
    }
    // The last '@' ends the user, so "a@b@db" is user "a@b" on host db. The colon is looked for
    // before decoding: "ann:@db" is refused even with nothing after the colon, while "a%3Ab" is a
    // user name containing one.
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) {
        const QStringView userInfo = authority.left(at);
        if (userInfo.contains(u':')) {
            throw common::AppError(common::AppError::Kind::User, kPasswordRefused.arg(uri));
        }
        address.user = Decoded(uri, userInfo);
        authority = authority.mid(at + 1);
    }
    if (authority.contains(u',')) {
        Refuse(uri, u"можно назвать только один сервер"_s);
    }
    QStringView portText;
    // Brackets are handled before the search for a colon, since an IPv6 address is full of them.
    // For "[::1]:5433" close is 4, the host is the 3 characters "::1", and the port text is what
    // follows the colon.
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        if (close < 0) {
            Refuse(uri, u"нет закрывающей скобки ] в адресе IPv6"_s);
        }
        address.host = Decoded(uri, authority.mid(1, close - 1));
        const QStringView after = authority.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(u':')) {
            Refuse(uri, u"лишние знаки после адреса IPv6"_s);
        }
        portText = after.mid(1);
    } else if (const qsizetype colon = authority.indexOf(u':'); colon >= 0) {
        address.host = Decoded(uri, authority.left(colon));
        portText = authority.mid(colon + 1);
    } else {
        // A Unix-socket folder has to be percent-encoded here or given as host= in the query,
        // because a plain '/' has already started the database name.
        address.host = Decoded(uri, authority);
    }
    if (!portText.isEmpty()) {
        address.port = PortOf(uri, portText.toString());
    }

    // Starts from the defaults; a number named in the URI overwrites its own slot only.
    std::array<int, kNumberKeywords.size()> numbers{};
    for (std::size_t i = 0; i < kNumberKeywords.size(); ++i) {
        numbers[i] = kNumberKeywords[i].byDefault;
    }
    QStringList options;
    QStringList named; // the other keywords the URI sets
    if (!query.isEmpty()) {
        // Parameters are applied left to right after the address part, so host, port, dbname and
        // user override what stood there, and a later repeat of these or of a number wins. A stray
        // '&' makes an empty pair, which is refused for having no '='.
        for (const QStringView pair : query.split(u'&')) {
            const qsizetype equals = pair.indexOf(u'=');
            if (equals < 0) {
                Refuse(uri, u"параметр «"_s + pair.toString() + u"» без значения"_s);
            }
            const QString key = Decoded(uri, pair.left(equals));
            const QString value = Decoded(uri, pair.mid(equals + 1));
            // The key is already decoded, so "pass%77ord" is recognised too.
            if (key == u"password"_s || key == u"sslpassword"_s) {
                throw common::AppError(common::AppError::Kind::User, kPasswordRefused.arg(uri));
            }
            if (key == u"host"_s) {
                address.host = value;
            } else if (key == u"port"_s) {
                address.port = PortOf(uri, value);
            } else if (key == u"dbname"_s) {
                address.database = value;
            } else if (key == u"user"_s) {
                address.user = value;
            } else if (const auto number =
                           std::find_if(kNumberKeywords.begin(), kNumberKeywords.end(),
                                        [&](const NumberKeyword& k) { return k.key == key; });
                       number != kNumberKeywords.end()) {
                bool ok = false;
                const int given = value.toInt(&ok);
                // The limits are inclusive: connect_timeout takes 1 and 60 but not 0, which libpq
                // would read as waiting without end.
                if (!ok || given < number->least || given > number->most ||
                    value.startsWith(u'+')) {
                    Refuse(uri, key + u" — целое число "_s + number->unit.toString() + u" от "_s +
                                    QString::number(number->least) + u" до "_s +
                                    QString::number(number->most));
                }
                numbers[static_cast<std::size_t>(number - kNumberKeywords.begin())] = given;
            } else if (std::find(kOtherKeywords.begin(), kOtherKeywords.end(), QStringView(key)) !=
                       kOtherKeywords.end()) {
                options << key + u'=' + Quoted(value);
                named << key;
            } else {
                Refuse(uri, u"неизвестный параметр «"_s + key + u"»"_s);
            }
        }
    }
    // Repeats the earlier test on the final host, which may have come from host= or from an
    // encoded "%2C".
    if (address.host.contains(u',')) {
        Refuse(uri, u"можно назвать только один сервер"_s);
    }
    // The recorder's own credentials, always named to libpq, so that neither the environment
    // (PGPASSFILE, cleared in the recorder anyway) nor an account's home decides them; a URI
    // that names its own keeps them.
    const ServerCredentials& own = Credentials();
    for (const auto& [key, path] :
         {std::pair{u"passfile"_s, own.passfile}, std::pair{u"sslcert"_s, own.sslcert},
          std::pair{u"sslkey"_s, own.sslkey}, std::pair{u"sslrootcert"_s, own.sslrootcert}}) {
        if (!path.isEmpty() && !named.contains(key)) {
            options << key + u'=' + Quoted(path);
        }
    }
    QStringList numberOptions;
    for (std::size_t i = 0; i < kNumberKeywords.size(); ++i) {
        numberOptions << kNumberKeywords[i].key.toString() + u'=' +
                             Quoted(QString::number(numbers[i]));
    }
    address.options = (numberOptions + options).join(u';');
    return address;
}

// Replaces the whole set, so a path left empty is no longer named. Addresses parsed earlier keep
// the options they were built with.
void UseServerCredentials(const ServerCredentials& credentials) {
    Credentials() = credentials;
}

// Only looks for the files; nothing takes effect until the result is passed to
// UseServerCredentials.
ServerCredentials CredentialsIn(const QString& passfile, const QString& keyFolder) {
    ServerCredentials found;
    const auto existing = [](const QString& path) {
        // A folder of that name does not count, and an empty path gives an empty result.
        return QFileInfo(path).isFile() ? path : QString();
    };
    found.passfile = existing(passfile);
    const QString folder = keyFolder.endsWith(u'/') ? keyFolder : keyFolder + u'/';
    found.sslcert = existing(folder + u"client.crt"_s);
    found.sslkey = existing(folder + u"client.key"_s);
    found.sslrootcert = existing(folder + u"root.crt"_s);
    if (found.sslcert.isEmpty() || found.sslkey.isEmpty()) {
        found.sslcert.clear(); // a certificate without its key (or a key alone) is no credential
        found.sslkey.clear();
    }
    return found;
}

// The kind is ignored for a file. A server location is shown as the whole URI, parameters
// included.
QString PlaceOf(const QString& location, std::optional<TableKind> kind) {
    if (!IsServerLocation(location)) {
        return u"в файле "_s + location;
    }
    return (kind ? TableName(*kind) + u' ' : QString()) + u"на сервере "_s + location;
}

} // namespace knowledgetest

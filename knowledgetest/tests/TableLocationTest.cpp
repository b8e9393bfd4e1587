#include "knowledgetest/core/TableLocation.h"

#include "common/core/AppError.h"
#include "knowledgetest/core/TestSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;
using namespace knowledgetest;
using ::testing::HasSubstr;

namespace {

// The bounds the package sets on every link; never "options", which poolers refuse.
const QString kDefaults = u"connect_timeout='5';keepalives='1';keepalives_idle='3';"
                          u"keepalives_interval='2';keepalives_count='3';tcp_user_timeout='9000'"_s;

struct UriCase {
    const char* name;
    const char16_t* uri;
    // A name, an address without its brackets, or the folder of a Unix socket.
    const char16_t* host;
    // -1 when the URI names no port, which is also how QSqlDatabase marks an unset one.
    int port;
    const char16_t* database;
    const char16_t* user;
    const char16_t* options; // what comes before the default options; nullptr: the defaults alone
};
// A row prints as its name, so that its CTest name stays the same from run to run.
void PrintTo(const UriCase& c, std::ostream* out) {
    *out << c.name;
}

// The plain tests named Uri below do not use this fixture. The rows run under Table/Uri and those
// tests under Uri, so the two do not clash.
class Uri : public ::testing::TestWithParam<UriCase> {};

TEST_P(Uri, IsTakenApartIntoTheDriversValues) {
    const UriCase& c = GetParam();
    const ServerAddress a = ParseServerUri(QString::fromUtf16(c.uri));
    EXPECT_EQ(a.host, QString::fromUtf16(c.host));
    EXPECT_EQ(a.port, c.port);
    EXPECT_EQ(a.database, QString::fromUtf16(c.database));
    EXPECT_EQ(a.user, QString::fromUtf16(c.user));
    QString options = kDefaults;
    // The URI's own parameters follow the defaults, after a semicolon, in the order in which the
    // URI gives them.
    if (c.options) {
        options += u';' + QString::fromUtf16(c.options);
    }
    EXPECT_EQ(a.options, options);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Uri,
    ::testing::Values(
        UriCase{"HostAndDatabase", u"postgresql://db.kaf.local/stat", u"db.kaf.local", -1, u"stat",
                u"", nullptr},
        UriCase{"UserHostPort", u"postgresql://teacher@10.0.0.5:5433/stat", u"10.0.0.5", 5433,
                u"stat", u"teacher", nullptr},
        UriCase{"SocketFolderAsParameter", u"postgresql:///stat?host=/var/run/postgresql",
                u"/var/run/postgresql", -1, u"stat", u"", nullptr},
        UriCase{"SocketFolderEncodedInHost", u"postgresql://%2Fvar%2Frun%2Fpostgresql/stat",
                u"/var/run/postgresql", -1, u"stat", u"", nullptr},
        UriCase{"Ipv6", u"postgresql://[2001:db8::1]:6000/stat", u"2001:db8::1", 6000, u"stat", u"",
                nullptr},
        UriCase{"NothingButTheScheme", u"postgresql://", u"", -1, u"", u"", nullptr},
        UriCase{"ParametersOverride", u"postgresql://a/b?host=c&port=7&dbname=d&user=%D0%B8%D0%B2",
                u"c", 7, u"d", u"ив", nullptr},
        // Quotes and backslashes stay inside the quoted value: no keyword can be added.
        UriCase{"QuotedOtherKeywords",
                u"postgresql://h/s?sslmode=verify-full&application_name=a'%20host=x%5C", u"h", -1,
                u"s", u"", u"sslmode='verify-full';application_name='a\\' host=x\\\\'"}),
    [](const auto& info) { return std::string(info.param.name); });

// A bound from the URI takes the place of its default and is not added a second time. The order
// stays that of the defaults: keepalives=0 comes last in the URI and second in the result.
TEST(Uri, OwnBoundsReplaceTheDefaults) {
    EXPECT_EQ(ParseServerUri(u"postgresql://h/s?connect_timeout=10&keepalives_idle=60&"
                             u"keepalives_interval=1&keepalives_count=20&tcp_user_timeout=1000&"
                             u"keepalives=0"_s)
                  .options,
              u"connect_timeout='10';keepalives='0';keepalives_idle='60';keepalives_interval='1';"
              u"keepalives_count='20';tcp_user_timeout='1000'"_s);
}

// The recorder's credentials are named to libpq on every connection unless the URI names its
// own; the conventional places give only the files that are there, a certificate only with its
// key.
TEST(Uri, RecorderCredentialsAreNamedUnlessTheUriNamesItsOwn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + u'/';
    // The key is left out at first, to see what a certificate without one gives. The files are
    // empty, so being there is all that counts.
    for (const QString& name : {u"pgpass"_s, u"pg/client.crt"_s, u"pg/root.crt"_s}) {
        // QFile does not create folders, so pg must exist before the files in it are opened for
        // writing.
        QDir().mkpath(QFileInfo(folder + name).path());
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The key folder is given without a final slash here and with one in the second call; both
    // must lead to the same paths.
    const ServerCredentials withoutKey = CredentialsIn(folder + u"pgpass"_s, folder + u"pg"_s);
    EXPECT_EQ(withoutKey.passfile, folder + u"pgpass"_s);
    EXPECT_EQ(withoutKey.sslcert, QString());
    EXPECT_EQ(withoutKey.sslkey, QString());
    // The root certificate does not depend on the client's pair and is named even when the key is
    // missing.
    EXPECT_EQ(withoutKey.sslrootcert, folder + u"pg/root.crt"_s);
    {
        QFile key(folder + u"pg/client.key"_s);
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    }
    const ServerCredentials all = CredentialsIn(folder + u"pgpass"_s, folder + u"pg/"_s);
    EXPECT_EQ(all.sslcert, folder + u"pg/client.crt"_s);
    EXPECT_EQ(all.sslkey, folder + u"pg/client.key"_s);

    // From here on ParseServerUri adds these credentials to every URI, until they are cleared
    // below.
    UseServerCredentials(all);
    const QString options =
        ParseServerUri(u"postgresql://h/s?sslmode=verify-full&passfile=/own/pgpass"_s).options;
    // Cleared before the comparison, which works on the copy in options, so a mismatch cannot
    // leave the credentials set for other tests.
    UseServerCredentials({});
    // The passfile of the URI stays in the URI's place and the recorder's is not added beside it.
    // The three values that the URI does not name come after its own parameters.
    EXPECT_EQ(options, kDefaults + u";sslmode='verify-full';passfile='/own/pgpass';sslcert='"_s +
                           all.sslcert + u"';sslkey='"_s + all.sslkey + u"';sslrootcert='"_s +
                           all.sslrootcert + u"'"_s);
    EXPECT_EQ(ParseServerUri(u"postgresql://h/s"_s).options, kDefaults);
}

// The places of the credentials: by default in the test's folder, else as mc.ini names them.
TEST(TestFilesRule, ServerCredentialsAreInTheTestFolderUnlessNamed) {
    TestSettings settings;
    TestFiles byDefault(settings, u"/opt/course/test/"_s);
    EXPECT_EQ(byDefault.serverPassFile(), u"/opt/course/test/pgpass"_s);
    EXPECT_EQ(byDefault.serverKeyFolder(), u"/opt/course/test/pg/"_s);
    // An absolute name stands as it is, while the relative keys/ below is joined to the test
    // folder and gives /opt/course/test/keys/.
    settings.serverPassFile = u"/etc/optical-course/pgpass"_s;
    settings.serverKeyFolder = u"keys/"_s;
    TestFiles named(settings, u"/opt/course/test/"_s);
    EXPECT_EQ(named.serverPassFile(), u"/etc/optical-course/pgpass"_s);
    EXPECT_EQ(named.serverKeyFolder(), u"/opt/course/test/keys/"_s);
}

struct RefusedCase {
    const char* name;
    const char16_t* uri;
    // A part of the message that tells this refusal from the others; it need not be the whole
    // text.
    const char* reason;
};
// A row prints as its name, so that its CTest name stays the same from run to run.
void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.name;
}
class RefusedUri : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedUri, IsRefusedSayingWhy) {
    try {
        ParseServerUri(QString::fromUtf16(GetParam().uri));
        // Reached only when the URI is accepted. It returns from the test and throws nothing, so
        // the catch does not see it.
        FAIL() << "accepted";
    } catch (const common::AppError& e) {
        EXPECT_EQ(e.kind(), common::AppError::Kind::User); // the setting is wrong, not the server
        EXPECT_THAT(e.what(), HasSubstr(GetParam().reason));
        // The URI is quoted as it was written, before decoding: the ZeroByte row finds its %00 in
        // the message, not the byte.
        EXPECT_THAT(e.what(), HasSubstr(QString::fromUtf16(GetParam().uri).toStdString()));
    }
}

// A password is refused in each form, even an empty one after the colon, and the message points to
// the password file. A semicolon parts the options in Qt's connect string, so one inside a value
// would begin a new option. A port must fit 16 bits, which 99999 does not. In libpq
// connect_timeout=0 means to wait without end, so zero is outside the allowed range.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedUri,
    ::testing::Values(
        RefusedCase{"PasswordInUserInfo", u"postgresql://teacher:secret@h/stat", "~/.pgpass"},
        RefusedCase{"EmptyPassword", u"postgresql://teacher:@h/stat", "PGPASSFILE"},
        RefusedCase{"PasswordParameter", u"postgresql://h/stat?password=secret", "~/.pgpass"},
        RefusedCase{"SslKeyPassword", u"postgresql://h/stat?sslpassword=x", "~/.pgpass"},
        RefusedCase{"ServerSettings", u"postgresql://h/stat?options=-c%20x=1",
                    "неизвестный параметр «options»"},
        RefusedCase{"Semicolon", u"postgresql://h/stat?application_name=a;host=x",
                    "недопустимый знак"},
        RefusedCase{"ZeroByte", u"postgresql://h/st%00at", "недопустимый знак"},
        RefusedCase{"BadPercent", u"postgresql://h/st%zzat", "неверная запись знака"},
        RefusedCase{"Port", u"postgresql://h:99999/stat", "неверный номер порта"},
        RefusedCase{"PortText", u"postgresql://h/stat?port=abc", "неверный номер порта"},
        RefusedCase{"SeveralServers", u"postgresql://h1,h2/stat", "только один сервер"},
        RefusedCase{"Ipv6Unclosed", u"postgresql://[::1/stat", "скобки"},
        RefusedCase{"ParameterWithoutValue", u"postgresql://h/stat?sslmode", "без значения"},
        RefusedCase{"TimeoutTooLong", u"postgresql://h/stat?connect_timeout=0", "connect_timeout"},
        RefusedCase{"UnboundedLink", u"postgresql://h/stat?tcp_user_timeout=0",
                    "tcp_user_timeout — целое число миллисекунд от 1000 до 60000"},
        RefusedCase{"KeepalivesNotAFlag", u"postgresql://h/stat?keepalives=2", "keepalives"},
        RefusedCase{"IdleText", u"postgresql://h/stat?keepalives_idle=5s", "keepalives_idle"}),
    [](const auto& info) { return std::string(info.param.name); });

// A table value that is a URI is the whole location: its folder key is not joined to it, while
// the other files keep the folder rule.
TEST(TestFilesRule, ServerTableIsNotJoinedToItsFolder) {
    TestSettings settings;
    // The folder /srv/ must leave no trace in the full name of Results.
    settings.file(TestFile::Results) = {u"/srv/"_s, u"postgresql://h/stat"_s};
    settings.file(TestFile::Answers) = {QString(), u"postgresql:///stat?host=/run/pg"_s};
    // The access file is not a table, so even a name that looks like a URI is joined to the test
    // folder.
    settings.file(TestFile::Access) = {QString(), u"postgresql://h/access.ini"_s};
    TestFiles files(settings, u"/opt/course/test/"_s);
    EXPECT_EQ(files.fullName(TestFile::Results), u"postgresql://h/stat"_s);
    EXPECT_EQ(files.fullName(TestFile::Answers), u"postgresql:///stat?host=/run/pg"_s);
    EXPECT_EQ(files.fullName(TestFile::Access), u"/opt/course/test/postgresql://h/access.ini"_s);
    // The scheme is matched with its case and only at the very start of the value.
    EXPECT_FALSE(IsServerLocation(u"Postgresql://h/stat"_s));
    EXPECT_FALSE(IsServerLocation(u"/data/postgresql://h/stat"_s));
}

} // namespace

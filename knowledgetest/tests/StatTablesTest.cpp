#include "knowledgetest/core/StatTables.h"

#include "common/core/AppError.h"
#include "knowledgetest/core/ResultTableModel.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace knowledgetest;
using ::testing::HasSubstr;

namespace {

struct Tables : ::testing::Test {
    QTemporaryDir dir;
    QString answers = dir.filePath(u"answers.db"_s);
    QString results = dir.filePath(u"results.db"_s);

    static std::string ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const common::AppError& e) {
            return e.what();
        }
        return {};
    }

    // Every row of the file's table, its fields joined by "|", oldest first.
    static QStringList Rows(const QString& file, const QString& table) {
        QStringList rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"reader"_s);
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(u"SELECT * FROM "_s + table + u" ORDER BY rowid"_s));
            while (q.next()) {
                QStringList fields;
                for (int i = 0; i < q.record().count(); ++i) {
                    fields << q.value(i).toString();
                }
                rows << fields.join(u'|');
            }
        }
        QSqlDatabase::removeDatabase(u"reader"_s);
        return rows;
    }

    static RegistrationRecord Student() {
        return {u"Иванов"_s, u"Пётр"_s, u"Сергеевич"_s, u"ОК-21"_s, u"07"_s};
    }
};

TEST_F(Tables, AnswerRowsAreAppendedInOrderWithTheirFields) {
    CreateTableFile(TableKind::AnswerLog, answers);
    CheckTableFile(TableKind::AnswerLog, answers);
    AppendAnswer(answers, {QDate(2026, 12, 21), QTime(14, 5, 9), Student(), 1, 17, 3, true});
    AppendAnswer(answers, {QDate(2026, 12, 21), QTime(14, 5, 30), Student(), 2, 4, 0, false});
    EXPECT_EQ(Rows(answers, u"AnswerLog"_s),
              (QStringList{u"2026-12-21|14:05:09|Иванов|Пётр|Сергеевич|ОК-21|07|1|17|3|Пр."_s,
                           u"2026-12-21|14:05:30|Иванов|Пётр|Сергеевич|ОК-21|07|2|4|0|Непр."_s}));
}

TEST_F(Tables, ResultRowsHoldCountsAndGradeAsIntegers) {
    CreateTableFile(TableKind::ResultTable, results);
    CheckTableFile(TableKind::ResultTable, results);
    AppendResult(results, {QDate(2026, 1, 2), QTime(9, 0, 0), Student(), 7, 3, 4});
    EXPECT_EQ(Rows(results, u"ResultTable"_s),
              QStringList{u"2026-01-02|09:00:00|Иванов|Пётр|Сергеевич|ОК-21|07|7|3|4"_s});
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"types"_s);
    {
        db.setDatabaseName(results);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(
            q.exec(u"SELECT typeof(t_ansv), typeof(res), typeof(Date_) FROM ResultTable"_s));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), u"integer"_s);
        EXPECT_EQ(q.value(1).toString(), u"integer"_s);
        EXPECT_EQ(q.value(2).toString(), u"text"_s);
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"types"_s);
}

TEST_F(Tables, StringsAreCutToTheirSizesByCharacters) {
    CreateTableFile(TableKind::AnswerLog, answers);
    CreateTableFile(TableKind::ResultTable, results);
    const RegistrationRecord longer{u"Константинопольская-Ж"_s + u"ещё"_s, // 24 letters
                                    u"Александра-Мария"_s, u"Владиславовна-Ивановна"_s,
                                    u"ОК-21-вечер"_s, u"1234"_s};
    AppendAnswer(answers, {QDate(2026, 1, 2), QTime(9, 0, 0), longer, 1, 1, 1, true});
    AppendResult(results, {QDate(2026, 1, 2), QTime(9, 0, 0), longer, 1, 0, 5});
    const QString cut = u"Константинопольская-|Александра-Мари|Владиславовна-Иванов|ОК-21-ве|123"_s;
    EXPECT_THAT(Rows(answers, u"AnswerLog"_s).value(0).toStdString(), HasSubstr(cut.toStdString()));
    EXPECT_THAT(Rows(results, u"ResultTable"_s).value(0).toStdString(),
                HasSubstr(cut.toStdString()));
}

struct CutCase {
    const char16_t* text;
    int size;
    const char16_t* kept;
};
class Cut : public ::testing::TestWithParam<CutCase> {};
TEST_P(Cut, KeepsCharacters) {
    EXPECT_EQ(CutToSize(QString::fromUtf16(GetParam().text), GetParam().size),
              QString::fromUtf16(GetParam().kept));
}
INSTANTIATE_TEST_SUITE_P(Table, Cut,
                         ::testing::Values(CutCase{u"", 3, u""}, CutCase{u"ab", 3, u"ab"},
                                           CutCase{u"abc", 3, u"abc"}, CutCase{u"abcd", 3, u"abc"},
                                           CutCase{u"Щукина", 3, u"Щук"},
                                           CutCase{u"a\U0001D11Eb", 2, u"a\U0001D11E"},
                                           CutCase{u"\U0001D11E\U0001D11E", 1, u"\U0001D11E"}));

TEST_F(Tables, ValuesAreStoredAsTheyAreNeverAsSql) {
    CreateTableFile(TableKind::ResultTable, results);
    const RegistrationRecord odd{u"O'Brien\"); DROP"_s, u"a,b"_s, u"--"_s, u"x'"_s, u"?"_s};
    AppendResult(results, {QDate(2026, 1, 2), QTime(9, 0, 0), odd, 1, 0, 5});
    EXPECT_EQ(Rows(results, u"ResultTable"_s),
              QStringList{u"2026-01-02|09:00:00|O'Brien\"); DROP|a,b|--|x'|?|1|0|5"_s});
}

TEST_F(Tables, MissingFileIsRefusedNamedAndNeverCreated) {
    for (const auto& attempt : std::vector<std::function<void()>>{
             [&] { CheckTableFile(TableKind::AnswerLog, answers); },
             [&] {
                 AppendAnswer(answers,
                              {QDate(2026, 1, 2), QTime(9, 0, 0), Student(), 1, 1, 1, true});
             },
             [&] { AppendResult(answers, {}); }}) {
        const std::string error = ErrorOf(attempt);
        EXPECT_THAT(error, HasSubstr(answers.toStdString()));
        EXPECT_THAT(error, HasSubstr("файл не найден"));
        EXPECT_FALSE(QFile::exists(answers));
    }
}

TEST_F(Tables, FileWithoutTheTableOrWithOtherFieldsIsRefused) {
    CreateTableFile(TableKind::ResultTable, results);
    EXPECT_THAT(ErrorOf([&] { CheckTableFile(TableKind::AnswerLog, results); }),
                HasSubstr("нет таблицы AnswerLog"));

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other"_s);
        db.setDatabaseName(answers);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(u"CREATE TABLE AnswerLog (Date_ TEXT, Time_ TEXT)"_s));
    }
    QSqlDatabase::removeDatabase(u"other"_s);
    EXPECT_THAT(ErrorOf([&] { CheckTableFile(TableKind::AnswerLog, answers); }),
                HasSubstr("поля таблицы AnswerLog не те"));

    const QString text = dir.filePath(u"notes.txt"_s);
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is no table file, only some text that is long enough for a header\n");
    f.close();
    const std::string error = ErrorOf([&] { CheckTableFile(TableKind::AnswerLog, text); });
    EXPECT_THAT(error, HasSubstr(text.toStdString()));
    EXPECT_THAT(error, HasSubstr("not a database"));

    EXPECT_THAT(ErrorOf([&] { CheckTableFile(TableKind::AnswerLog, dir.path()); }),
                HasSubstr("это папка"));
}

// A writable table in a folder that takes no journal: every append would fail, so the check
// refuses it, naming the folder. Root writes anywhere, so the check runs as "nobody".
TEST_F(Tables, TableInAFolderThatTakesNoJournalIsRefusedNamingTheFolder) {
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || nobody == nullptr) {
        GTEST_SKIP() << "needs root and the user nobody";
    }
    CreateTableFile(TableKind::AnswerLog, answers);
    const QByteArray folder = QFile::encodeName(dir.path());
    ASSERT_EQ(::chmod(QFile::encodeName(answers).constData(), 0666), 0);
    const auto checkAsNobody = [&](mode_t folderMode) {
        ::chmod(folder.constData(), folderMode);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) {
                ::_exit(3);
            }
            const std::string error =
                ErrorOf([&] { CheckTableFile(TableKind::AnswerLog, answers); });
            const bool namesFolder = error.find("в папку " + dir.path().toStdString() +
                                                " нельзя добавить строку") != std::string::npos;
            ::_exit(error.empty() ? 0 : namesFolder ? 1 : 2);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(checkAsNobody(0555), 1);
    EXPECT_EQ(checkAsNobody(0777), 0);
    ::chmod(folder.constData(), 0700);
    EXPECT_TRUE(Rows(answers, u"AnswerLog"_s).isEmpty());
}

TEST_F(Tables, CreateRefusesAnExistingFile) {
    CreateTableFile(TableKind::AnswerLog, answers);
    AppendAnswer(answers, {QDate(2026, 1, 2), QTime(9, 0, 0), Student(), 1, 1, 1, true});
    EXPECT_THAT(ErrorOf([&] { CreateTableFile(TableKind::AnswerLog, answers); }),
                HasSubstr("файл уже есть"));
    EXPECT_EQ(Rows(answers, u"AnswerLog"_s).size(), 1);
}

TEST_F(Tables, ExportWritesCsvWithHeaderOldestFirst) {
    CreateTableFile(TableKind::ResultTable, results);
    RegistrationRecord quoted = Student();
    quoted.Family = u"Смит, \"Джон\""_s;
    AppendResult(results, {QDate(2026, 1, 2), QTime(9, 0, 0), Student(), 7, 3, 4});
    AppendResult(results, {QDate(2026, 1, 3), QTime(10, 1, 2), quoted, 2, 8, 1});
    std::ostringstream out;
    ExportCsv(results, out);
    EXPECT_EQ(out.str(),
              "Date_,Time_,Family,Name,FN,Group,NZ,t_ansv,f_ansv,res\r\n"
              "2026-01-02,09:00:00,Иванов,Пётр,Сергеевич,ОК-21,07,7,3,4\r\n"
              "2026-01-03,10:01:02,\"Смит, \"\"Джон\"\"\",Пётр,Сергеевич,ОК-21,07,2,8,1\r\n");
    EXPECT_EQ(DetectTableKind(results), TableKind::ResultTable);

    CreateTableFile(TableKind::AnswerLog, answers);
    std::ostringstream empty;
    ExportCsv(answers, empty);
    EXPECT_EQ(empty.str(), "Date_,Time_,Family,Name,FN,Group,NZ,Nquest,N_qu,N_ans,res\r\n");
}

} // namespace

namespace {

TEST_F(Tables, GridModelReadsEveryRowInItsPlace) {
    CreateTableFile(TableKind::ResultTable, results);
    constexpr int kRows = 450; // pages counted from the start and from the end
    for (int i = 0; i < kRows; ++i) {
        AppendResult(results, {QDate(2026, 1, 2), QTime(9, 0, 0), Student(), i, 0, 5});
    }
    ResultTableModel model(QLocale(QLocale::Russian, QLocale::Russia));
    model.open(results);
    ASSERT_EQ(model.rowCount(), kRows);
    for (int row : {449, 0, 199, 200, 201, 399, 400, 448, 250}) {
        EXPECT_EQ(model.index(row, 7).data().toInt(), row) << row;
    }
    EXPECT_EQ(model.index(0, 0).data().toString(), u"02.01.2026"_s);
    EXPECT_EQ(model.index(0, 1).data().toString(), u"09:00:00"_s);
    model.close();
    EXPECT_EQ(model.rowCount(), 0);

    ResultTableModel english(QLocale(QLocale::English, QLocale::UnitedStates));
    english.open(results);
    EXPECT_EQ(english.index(0, 0).data().toString(), u"1/2/26"_s);
    EXPECT_EQ(english.index(0, 1).data().toString().left(7), u"9:00:00"_s);
    EXPECT_THAT(english.index(0, 1).data().toString().toStdString(), HasSubstr("AM"));
}

TEST_F(Tables, GridModelRefusesAMissingFile) {
    ResultTableModel model;
    EXPECT_THAT(ErrorOf([&] { model.open(results); }), HasSubstr("файл не найден"));
    EXPECT_FALSE(model.isOpen());
    EXPECT_FALSE(QFile::exists(results));
}

} // namespace

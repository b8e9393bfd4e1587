// courseadmin check: an mc.ini and the files it names (the test's question, registration and
// table files included).

#include "common/core/AppError.h"
#include "common/core/ConfigFile.h"
#include "common/core/ConfigKeys.h"
#include "common/platform/Files.h"
#include "courseadmin/CheckFileLayout.h"
#include "courseadmin/CheckQuestionFile.h"
#include "courseadmin/PackageCheck.h"
#include "knowledgetest/core/QuestionBank.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/core/TestSettings.h"
#include "lessons/journal/core/JournalSettings.h"
#include "lessons/registry/LessonRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace courseadmin::check {
namespace {

enum Program { Shell, PageReader, Test, Lesson, kProgramCount };

// The program files that read an mc.ini beside them; a lesson's is optional (its journal only),
// and a lesson's programs are those of the registry.
const std::array<QString, Lesson> kProgramFiles = {u"shell"_s, u"pagereader"_s, u"test"_s};

// The first program of any lesson in folder; empty when there is none.
QString LessonProgramIn(const QString& folder) {
    for (const lessons::LessonDescriptor* lesson : lessons::Lessons()) {
        for (const std::string_view program : lesson->programs) {
            const QString name =
                QString::fromUtf8(program.data(), static_cast<qsizetype>(program.size()));
            if (QFileInfo(folder + name).isFile()) {
                return name;
            }
        }
    }
    return {};
}

bool ProgramIn(const QString& folder, int program) {
    if (program != Lesson) {
        return QFileInfo(folder + kProgramFiles[program]).isFile();
    }
    return !LessonProgramIn(folder).isEmpty();
}

// The program's file as a message names it: a lesson's is the one in the folder, else the first
// lesson's.
QString ProgramName(const QString& folder, int program) {
    if (program != Lesson) {
        return kProgramFiles[program];
    }
    const QString present = LessonProgramIn(folder);
    if (!present.isEmpty()) {
        return present;
    }
    const std::string_view first = lessons::Lessons().front()->programs.front();
    return QString::fromUtf8(first.data(), static_cast<qsizetype>(first.size()));
}

// The keys each program reads from its mc.ini: the programs' own tables.
std::span<const common::ConfigKey> ProgramKeys(int program) {
    switch (program) {
    case Shell:
        return common::shellkeys::kAll;
    case PageReader:
        return common::pagereaderkeys::kAll;
    case Lesson:
        return common::lessonkeys::kAll;
    default:
        return common::testkeys::kAll;
    }
}

// What a folder and file-name pair must name.
enum class Need {
    FileIfNamed, // a file, when the name is not empty
    File,        // a file, always (the program needs it)
    Folder       // an existing folder; the file itself is made when missing
};

struct FilePair {
    Program program;
    common::ConfigKey folder;
    common::ConfigKey name;
    QString description;
    Need need;

    QString folderKey() const { return folder.keyName(); }
    QString nameKey() const { return name.keyName(); }
};

const std::vector<FilePair>& FilePairs() {
    namespace shell = common::shellkeys;
    namespace reader = common::pagereaderkeys;
    namespace test = common::testkeys;
    static const std::vector<FilePair> pairs = {
        {Shell, shell::PathHTML, shell::FileHTML, u"начальная страница"_s, Need::FileIfNamed},
        {PageReader, reader::PathHTML, reader::FileHTML, u"страница"_s, Need::FileIfNamed},
        {PageReader, reader::PathLockHTML, reader::FileLockHTML, u"страница блокировки"_s,
         Need::FileIfNamed},
        {Test, test::PathAnsQuest, test::FileAnsQuest, u"файл вопросов"_s, Need::File},
        {Test, test::PathInfReg, test::FileInfReg, u"файл регистрации"_s, Need::File},
        {Test, test::z, test::w, u"файл таблицы итогов"_s, Need::File},
        {Test, test::PathTestTable, test::FileTestTable, u"файл таблицы ответов"_s, Need::File},
        {Test, test::PathEnableAccess, test::FileEnableAccess, u"файл доступа"_s, Need::Folder},
    };
    return pairs;
}

const std::array<common::ConfigKey, 3> kProgramKeys = {
    common::shellkeys::Btn1_Prog, common::shellkeys::Btn2_Prog, common::shellkeys::Btn3_Prog};

QString Quote(const QString& text) {
    return u'"' + text + u'"';
}

// The folder value as the program uses it: empty stands for the program's own folder.
QString EffectiveFolder(const QString& configFolder, const QString& folder) {
    const QString effective = common::JoinPath(configFolder, folder, QString());
    return QDir::isRelativePath(effective) ? configFolder + effective : effective;
}

QString ProgramsPhrase(const QString& folder, const std::array<bool, kProgramCount>& present,
                       bool any) {
    if (!any) {
        return u"его не читает ни одна программа пакета"_s;
    }
    QStringList names;
    for (int p = 0; p < kProgramCount; ++p) {
        if (present[p]) {
            names << ProgramName(folder, p);
        }
    }
    return (names.size() == 1 ? u"его не читает "_s : u"его не читают "_s) + names.join(u" и "_s) +
           u" в этой папке"_s;
}

class ConfigCheck {
public:
    ConfigCheck(const QString& folder, const PackageIndex& package, Report& report)
        : folder_(folder), iniName_(folder + u"mc.ini"_s), config_(iniName_), package_(package),
          report_(report) {
        for (int p = 0; p < kProgramCount; ++p) {
            present_[p] = ProgramIn(folder_, p);
            anyProgram_ = anyProgram_ || present_[p];
        }
        for (int p = 0; p < kProgramCount; ++p) {
            reads_[p] = present_[p] || !anyProgram_;
        }
    }

    void run() {
        CheckIniLayout(iniName_, u"программа пакета"_s, report_);
        checkSectionsAndKeys();
        checkIntegers();
        checkFolderValues();
        checkNamedFiles();
        checkPrograms();
        checkLockProgram();
        if (reads_[Test]) {
            checkTestFiles();
        }
        if (present_[Lesson]) {
            checkJournal();
        }
    }

private:
    bool KnownKey(const QString& section, const QString& key) const {
        for (int p = 0; p < kProgramCount; ++p) {
            if (!reads_[p]) {
                continue;
            }
            for (const common::ConfigKey& k : ProgramKeys(p)) {
                if (k.sectionName().compare(section, Qt::CaseInsensitive) == 0 &&
                    (key.isEmpty() || k.keyName().compare(key, Qt::CaseInsensitive) == 0)) {
                    return true;
                }
            }
        }
        return false;
    }

    void checkSectionsAndKeys() {
        const QString who = ProgramsPhrase(folder_, present_, anyProgram_);
        for (const QString& section : config_.sectionNames()) {
            if (!KnownKey(section, QString())) {
                report_.add(iniName_, u"неизвестный раздел ["_s + section + u"]: "_s + who);
                continue;
            }
            for (const QString& key : config_.keyNames(section)) {
                if (!KnownKey(section, key)) {
                    report_.add(iniName_,
                                u"неизвестный ключ "_s + Quote(key) + u" в ["_s + section +
                                    u"]: "_s + who +
                                    u" (ключ с опечаткой читается как значение по умолчанию)"_s);
                }
            }
        }
    }

    // An integer setting that is not a number reads as its default without a word: the teacher
    // who wrote NErrors=abc gets a test that passes with 4 wrong answers.
    void checkIntegers() {
        for (int p = 0; p < kProgramCount; ++p) {
            if (!reads_[p]) {
                continue;
            }
            for (const common::ConfigKey& key : ProgramKeys(p)) {
                const QString value = common::ReadText(config_, key);
                if (key.kind != common::KeyKind::Integer || value.isEmpty()) {
                    continue;
                }
                const bool number = config_.readInteger(key.sectionName(), key.keyName(), 0) != 0 ||
                                    config_.readInteger(key.sectionName(), key.keyName(), 1) != 1;
                if (!number) {
                    report_.add(iniName_, u"["_s + key.sectionName() + u"] "_s + key.keyName() +
                                              u" = "_s + Quote(value) + u" - не число: "_s +
                                              ProgramName(folder_, p) +
                                              u" берёт вместо него значение по умолчанию "_s +
                                              QString::number(key.defaultValue));
                }
            }
        }
    }

    // The page reader covers its page while a program whose file name is FileTest runs; a name
    // that no program of the package has leaves the theory open during the test.
    void checkLockProgram() {
        if (!present_[PageReader]) {
            return;
        }
        const QString value = common::ReadText(config_, common::pagereaderkeys::FileTest);
        const QString at = u"[Files] FileTest"_s;
        const QString never = u": страница не закрывается, пока идёт тест"_s;
        if (value.isEmpty()) {
            report_.add(iniName_, at + u" пуст"_s + never);
        } else if (value.contains(u'/') || value.contains(u'\\')) {
            report_.add(
                iniName_,
                at + u" = "_s + Quote(value) +
                    u" называет папку: программа чтения страниц сравнивает только имя файла "
                    u"запущенной программы"_s +
                    never);
        } else if (!package_.programNames.contains(value)) {
            report_.add(iniName_, at + u" = "_s + Quote(value) +
                                      (package_.folderNames.contains(value)
                                           ? u" называет папку пакета, а не программу"_s
                                           : u" не называет ни одной программы пакета"_s) +
                                      never);
        }
    }

    QString text(const QString& key) const { return config_.readText(u"Files"_s, key); }

    // A table named by a server address: no file, and its folder key is not used; the table
    // check connects to it.
    bool onServer(const FilePair& pair) const {
        return (pair.nameKey() == u"w"_s || pair.nameKey() == u"FileTestTable"_s) &&
               knowledgetest::IsServerLocation(text(pair.nameKey()));
    }

    void checkFolderValues() {
        QSet<QString> done;
        for (const FilePair& pair : FilePairs()) {
            if (!reads_[pair.program] || done.contains(pair.folderKey()) || onServer(pair)) {
                continue;
            }
            done.insert(pair.folderKey());
            const QString value = text(pair.folderKey());
            if (!value.isEmpty() && !value.endsWith(u'/')) {
                report_.add(iniName_, u"[Files] "_s + pair.folderKey() + u" = "_s + Quote(value) +
                                          u" без \"/\" в конце: имя файла приписывается к нему как "
                                          u"есть ("_s +
                                          Quote(value + text(pair.nameKey())) + u")"_s);
            }
        }
    }

    void checkNamedFiles() {
        QSet<QString> done;
        for (const FilePair& pair : FilePairs()) {
            if (!reads_[pair.program] || done.contains(pair.nameKey()) || onServer(pair)) {
                continue;
            }
            done.insert(pair.nameKey());
            const QString name = text(pair.nameKey());
            const Need need =
                pair.need == Need::File && !present_[Test] ? Need::FileIfNamed : pair.need;
            if (name.isEmpty() && need != Need::File) {
                continue;
            }
            const QString full =
                ResolveName(folder_, EffectiveFolder(folder_, text(pair.folderKey())) + name);
            const QFileInfo info(full);
            const QString where = u"[Files] "_s + pair.nameKey() + u": "_s + pair.description;
            if (need == Need::Folder) {
                if (!info.exists() && !QFileInfo(info.absolutePath()).isDir()) {
                    report_.add(iniName_, where + u" не удастся записать: папки "_s +
                                              info.absolutePath() + u" нет"_s);
                }
            } else if (name.isEmpty()) {
                report_.add(iniName_, u"[Files] "_s + pair.nameKey() + u" пуст: как "_s +
                                          pair.description + u" была бы взята папка "_s + full);
            } else if (!info.exists()) {
                report_.add(iniName_, where + u" "_s + full + u" не существует"_s);
            } else if (!info.isFile()) {
                report_.add(iniName_, where + u" "_s + full + u" - не файл"_s);
            }
        }
    }

    void checkPrograms() {
        if (!reads_[Shell]) {
            return;
        }
        for (const common::ConfigKey& programKey : kProgramKeys) {
            const QString key = programKey.keyName();
            const QString value = common::ReadText(config_, programKey);
            if (value.isEmpty()) {
                continue;
            }
            const QString full = ResolveName(folder_, value);
            const QFileInfo info(full);
            const QString where = u"[Programs] "_s + key + u": программа "_s + full;
            if (!info.exists()) {
                report_.add(iniName_, where + u" не существует"_s);
            } else if (!info.isFile()) {
                report_.add(iniName_, where + u" - не файл"_s);
            } else if (!common::IsExecutableFile(full)) {
                report_.add(iniName_, where + u" не запускается: она не исполняемая"_s);
            }
        }
    }

    // The test's own reading of its settings and files, its folders made absolute as they are for
    // a test started in this folder.
    void checkTestFiles() {
        knowledgetest::TestSettings settings = knowledgetest::ReadTestSettings(config_);
        for (auto& file : settings.files) {
            file.folder = EffectiveFolder(folder_, file.folder);
        }
        knowledgetest::TestFiles files(settings, folder_);
        // The tables are reached as the recorder reaches them, with its credentials: run as
        // root (or as the recorder's account) on a protected computer, the check can read them.
        knowledgetest::UseServerCredentials(
            knowledgetest::CredentialsIn(files.serverPassFile(), files.serverKeyFolder()));
        checkLimits(settings);
        CheckProtection(folder_, files, report_);
        using knowledgetest::TestFile;
        const auto usable = [&](TestFile f) {
            return !settings.file(f).name.isEmpty() && QFileInfo(files.fullName(f)).isFile();
        };
        const auto usableTable = [&](TestFile f) {
            return knowledgetest::IsServerLocation(settings.file(f).name) || usable(f);
        };
        if (usable(TestFile::Questions)) {
            checkQuestions(settings, files);
        }
        if (usable(TestFile::Registration)) {
            checkRegistration(files.fullName(TestFile::Registration));
        }
        for (const auto& [file, kind] :
             {std::pair{TestFile::Results, knowledgetest::TableKind::ResultTable},
              std::pair{TestFile::Answers, knowledgetest::TableKind::AnswerLog}}) {
            if (usableTable(file)) {
                // A journal left by an interrupted write is the table's only way back to its last
                // whole state: opening the table to check it would roll it back or delete it.
                const QStringList leftovers = knowledgetest::LeftoverFilesOf(files.fullName(file));
                for (const QString& leftover : leftovers) {
                    report_.add(QDir::cleanPath(leftover),
                                u"остался от прерванной записи в таблицу "_s +
                                    QDir::cleanPath(files.fullName(file)) +
                                    u" (если тест сейчас не идет); таблица не проверялась, чтобы "
                                    u"не тронуть его"_s);
                }
                if (!leftovers.isEmpty()) {
                    continue;
                }
                try {
                    knowledgetest::CheckTableFile(kind, files.fullName(file));
                } catch (const common::AppError& error) {
                    const QString where = files.fullName(file);
                    report_.add(knowledgetest::IsServerLocation(where) ? where
                                                                       : QDir::cleanPath(where),
                                error.text());
                }
            }
        }
    }

    void checkLimits(const knowledgetest::TestSettings& s) {
        const QString at = u"[TestSettings] "_s;
        if (s.nQuestions < 2) {
            report_.add(iniName_, at + u"NQuestions = "_s + QString::number(s.nQuestions) +
                                      u": тесту не из чего выбирать вопросы (он выбирает от 1 до "
                                      u"NQuestions - 1)"_s);
        }
        const QString n = at + u"NQuestionsTest = "_s + QString::number(s.nQuestionsTest);
        if (s.nQuestionsTest < 1) {
            report_.add(iniName_, n + u": меньше одного вопроса (тест задаёт хотя бы один)"_s);
        } else if (s.nQuestionsTest > knowledgetest::kMaxQuestionsPerTest) {
            report_.add(iniName_, n + u": больше "_s +
                                      QString::number(knowledgetest::kMaxQuestionsPerTest) +
                                      u" - столько вопросов может задать один тест"_s);
        } else if (s.nQuestions >= 2 && s.nQuestionsTest > s.nQuestions - 1) {
            report_.add(iniName_, n + u": больше "_s + QString::number(s.nQuestions - 1) +
                                      u" - столько вопросов тест может выбрать (NQuestions - 1)"_s);
        }
    }

    void checkQuestions(const knowledgetest::TestSettings& settings,
                        knowledgetest::TestFiles& files) {
        ++report_.questionFiles;
        CheckQuestionFile(QDir::cleanPath(files.fullName(knowledgetest::TestFile::Questions)),
                          folder_, settings, files, report_);
    }

    void checkRegistration(const QString& name) {
        const QString fileName = QDir::cleanPath(name);
        const common::ConfigFile file(fileName);
        const QString section = u"RegData"_s;
        if (!file.sectionNames().contains(section, Qt::CaseInsensitive)) {
            report_.add(fileName, u"нет раздела [RegData]"_s);
            return;
        }
        const QStringList keys = file.keyNames(section);
        for (const QString& key : {u"Family"_s, u"Name"_s, u"FN"_s, u"Group"_s, u"NZ"_s}) {
            if (!keys.contains(key, Qt::CaseInsensitive)) {
                report_.add(fileName, u"в [RegData] нет ключа "_s + Quote(key));
            }
        }
    }

    // The lessons' journal the recorder appends a check to: there, with its fields, taking a row.
    void checkJournal() {
        const QString setting = lessonjournal::JournalSetting(folder_);
        if (setting.isEmpty()) {
            return;
        }
        const QString where = lessonjournal::JournalLocation(folder_, setting);
        const QString shown =
            knowledgetest::IsServerLocation(where) ? where : QDir::cleanPath(where);
        const QStringList leftovers = knowledgetest::LeftoverFilesOf(where);
        for (const QString& leftover : leftovers) {
            report_.add(QDir::cleanPath(leftover),
                        u"остался от прерванной записи в журнал занятий "_s + shown +
                            u" (если занятие сейчас не идет); журнал не проверялся, чтобы не "
                            u"тронуть его"_s);
        }
        if (!leftovers.isEmpty()) {
            return;
        }
        try {
            knowledgetest::CheckTableFile(knowledgetest::TableKind::LessonJournal, where);
        } catch (const common::AppError& error) {
            report_.add(shown, u"[Journal] Table: "_s + error.text());
        }
    }

    QString folder_;
    QString iniName_;
    common::ConfigFile config_;
    const PackageIndex& package_;
    Report& report_;
    std::array<bool, kProgramCount> present_{};
    std::array<bool, kProgramCount> reads_{};
    bool anyProgram_ = false;
};

} // namespace

QString ResolveName(const QString& configFolder, const QString& name) {
    return QDir::cleanPath(QDir::isRelativePath(name) ? configFolder + name : name);
}

QStringList ConfigReadersIn(const QString& folder) {
    QStringList names;
    for (const int program : {Shell, PageReader, Test}) {
        if (ProgramIn(folder, program)) {
            names << kProgramFiles[program];
        }
    }
    return names;
}

void CheckConfigFolder(const QString& folder, const PackageIndex& package, Report& report) {
    ++report.configFiles;
    ConfigCheck(folder, package, report).run();
}

} // namespace courseadmin::check

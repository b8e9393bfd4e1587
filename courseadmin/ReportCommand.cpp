// courseadmin report TESTDIR --out DIR: the item analysis of a knowledge test from its two
// statistics tables (files or server tables) as questions.csv and a printable index.html.

#include "common/core/AppError.h"
#include "common/core/ConfigFile.h"
#include "common/platform/SafeFile.h"
#include "courseadmin/Command.h"
#include "courseadmin/ItemAnalysis.h"
#include "courseadmin/LessonNames.h"
#include "courseadmin/LessonReportPage.h"
#include "courseadmin/OffscreenApplication.h"
#include "courseadmin/QuestionRules.h"
#include "courseadmin/ReportPage.h"
#include "knowledgetest/core/QuestionBank.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/core/TableLocation.h"
#include "knowledgetest/core/TestSettings.h"
#include "lessons/journal/core/JournalSettings.h"
#include "lessons/registry/LessonRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <set>

using namespace Qt::StringLiterals;

namespace courseadmin {
namespace {

void PrintReportHelp(std::ostream& out) {
    out << "Вызов: courseadmin report ПАПКА_ТЕСТА --out ПАПКА [--from ГГГГ-ММ-ДД] [--to "
           "ГГГГ-ММ-ДД]\n"
           "                          [--group ГРУППА] [--include-unfinished] [--first-attempt]\n"
           "                          [--csv-format russian|plain] [--title НАЗВАНИЕ]\n"
           "                          [--lessons ПАПКА_ЗАНЯТИЙ]\n"
           "       courseadmin report --lessons ПАПКА_ЗАНЯТИЙ --out ПАПКА [--csv-format ...]\n\n"
           "Читает mc.ini теста в ПАПКЕ_ТЕСТА: его две таблицы статистики (файлы или таблицы\n"
           "сервера), его файл вопросов, NQuestions, NQuestionsTest и NErrors, и записывает в\n"
           "ПАПКУ (создаёт её, если нет):\n"
           "  questions.csv  по строке на каждый заданный вопрос: asked, right, facility, sd,\n"
           "                 discrimination (корреляция вопроса с остатком теста), efficiency,\n"
           "                 guess (балл случайного выбора), right_option, число и доля выборов\n"
           "                 каждого варианта (0 = ничего не выбрано), признаки few, easy, hard,\n"
           "                 negative, unused:K, longest и текст вопроса\n"
           "  index.html     самостоятельная страница на русском: сводка, баллы и надёжность,\n"
           "                 оценки, сдавшие по группам и по датам, попытки студентов, вопросы\n"
           "                 от самого трудного к самому лёгкому и диаграммы\n"
           "Строки собираются в попытки: по номеру попытки, а в старых таблицах по студенту,\n"
           "порядку вопросов и времени, так что тесты на многих компьютерах сразу считаются\n"
           "верно. Показатели вопросов берутся из законченных попыток;\n"
           "--include-unfinished добавляет незаконченные, --first-attempt оставляет только\n"
           "первую попытку каждого студента. --from, --to и --group оставляют попытки,\n"
           "начатые в эти даты (включительно), и эту группу.\n"
           "Журналы практических занятий ([Journal] Table в mc.ini папок "
        << ListLessons("", "/", ", ", " и ")
        << "\n"
           "внутри ПАПКИ_ЗАНЯТИЙ; в пакете - ../lessons/ от папки теста) дают часть страницы\n"
           "\"Практические занятия\" и файлы lessons.csv (по занятию, задаче и варианту: доля\n"
           "решивших с первой проверки студента и по всем проверкам, отметка hard у варианта,\n"
           "где с первой проверки решают задач намного меньше, чем в остальных) и\n"
           "lesson_students.csv (по студенту: число проверок, лучшая и последняя).\n"
           "--title называет тест на странице (по умолчанию - ПАПКА_ТЕСТА, как она задана).\n"
           "--csv-format russian (по умолчанию): UTF-8 с меткой BOM, разделитель ';',\n"
           "десятичная запятая, как открывает таблицу русская версия LibreOffice Calc и Excel;\n"
           "plain: UTF-8 без метки, ',' и десятичная точка.\n\n"
           "Код завершения: 0, если записано, 2 при неверных аргументах или таблице, которую не\n"
           "удаётся прочитать.\n";
}

int UsageError(Io io, const std::string& text) {
    io.err << "courseadmin report: " << text << "\n"
           << "См. 'courseadmin report --help'.\n";
    return kExitUsage;
}

bool WriteFile(const QString& name, const QByteArray& bytes, Io io) {
    QSaveFile file(name);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        // The system's reason in Russian; Qt's own text only when the failure left no number.
        const int error = errno;
        io.err << "courseadmin report: не удаётся записать '" << name.toStdString() << "': "
               << (error != 0 ? common::SystemErrorText(error) : file.errorString().toStdString())
               << "\n";
        return false;
    }
    return true;
}

// The journals the lessons of a lessons' folder name (lessonN/ of every lesson), each location
// once with the numbers of the lessons that write to it.
std::map<QString, std::set<int>> JournalsIn(QString folder) {
    if (!folder.endsWith(u'/')) {
        folder += u'/';
    }
    std::map<QString, std::set<int>> journals;
    for (const lessons::LessonDescriptor* descriptor : lessons::Lessons()) {
        const int lesson = descriptor->number;
        const QString lessonFolder =
            folder +
            QString::fromUtf8(descriptor->name.data(),
                              static_cast<qsizetype>(descriptor->name.size())) +
            u'/';
        const QString setting = lessonjournal::JournalSetting(lessonFolder);
        if (!setting.isEmpty()) {
            // One file reached from both lessons' folders is one journal.
            QString location = lessonjournal::JournalLocation(lessonFolder, setting);
            if (!knowledgetest::IsServerLocation(location)) {
                location = QDir::cleanPath(QFileInfo(location).absoluteFilePath());
            }
            journals[location].insert(lesson);
        }
    }
    return journals;
}

// The lessons' part: alone on its page, or added to the test's page (testPage not empty).
int RunLessonsReport(const QString& folder, const std::string& out, report::CsvFormat format,
                     const QString& testPage, Io io) {
    const auto journals = JournalsIn(folder);
    if (journals.empty()) {
        io.err << "courseadmin report: в '" << folder.toStdString() << "' "
               << ListLessons("ни у ", "/", ", ", ", ")
               << " нет журнала ([Journal] Table в mc.ini)\n";
        return kExitUsage;
    }
    const auto application = EnsureOffscreenApplication<QApplication>();
    report::LessonJournalAnalysis analysis;
    QStringList where;
    try {
        for (const auto& journal : journals) {
            // Named copies, not structured bindings: clang 14 lets no lambda capture those.
            const auto& location = journal.first;
            const auto& lessons = journal.second;
            where << (knowledgetest::IsServerLocation(location) ? location
                                                                : QDir::cleanPath(location));
            knowledgetest::ReadRows(location, knowledgetest::TableKind::LessonJournal,
                                    [&](const QVariantList& row) {
                                        if (row.size() > 3 && lessons.contains(row[3].toInt())) {
                                            analysis.addRow(row);
                                        }
                                    });
        }
    } catch (const common::AppError& error) {
        io.err << "courseadmin report: " << error.what() << "\n";
        return kExitUsage;
    }
    const QString target = QString::fromStdString(out);
    if (!QDir().mkpath(target)) {
        io.err << "courseadmin report: не удаётся создать папку '" << out << "'\n";
        return kExitUsage;
    }
    const QString section = report::LessonsSection(analysis, where.join(u", "_s));
    QString page = testPage;
    if (page.isEmpty()) {
        page = report::LessonsPage(analysis, where.join(u", "_s));
    } else {
        page.insert(page.lastIndexOf(u"</body>"_s), section);
    }
    if (!WriteFile(target + u"/lessons.csv"_s, report::LessonProblemsCsv(analysis, format), io) ||
        !WriteFile(target + u"/lesson_students.csv"_s, report::LessonStudentsCsv(analysis, format),
                   io) ||
        !WriteFile(target + u"/index.html"_s, page.toUtf8(), io)) {
        return kExitUsage;
    }
    io.out << "courseadmin report: проверок занятий: " << analysis.checks() << "; записано в "
           << out << "\n";
    return kExitOk;
}

} // namespace

int RunReport(std::span<const std::string> args, Io io) {
    std::vector<std::string> positional;
    std::optional<std::string> out;
    report::RowFilter filter;
    std::optional<QString> title;
    bool includeUnfinished = false;
    bool firstAttempt = false;
    std::optional<std::string> lessonsFolder;
    report::CsvFormat csvFormat = report::CsvFormat::Russian;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            PrintReportHelp(io.out);
            return kExitOk;
        }
        if (arg == "--include-unfinished") {
            includeUnfinished = true;
            continue;
        }
        if (arg == "--first-attempt") {
            firstAttempt = true;
            continue;
        }
        if (arg == "--out" || arg == "--from" || arg == "--to" || arg == "--group" ||
            arg == "--csv-format" || arg == "--title" || arg == "--lessons") {
            if (i + 1 == args.size()) {
                return UsageError(io, "у " + arg + " должно быть значение");
            }
            const std::string value = args[++i];
            if (arg == "--out") {
                out = value;
            } else if (arg == "--lessons") {
                lessonsFolder = value;
            } else if (arg == "--title") {
                title = QString::fromStdString(value);
            } else if (arg == "--csv-format") {
                if (value == "russian") {
                    csvFormat = report::CsvFormat::Russian;
                } else if (value == "plain") {
                    csvFormat = report::CsvFormat::Plain;
                } else {
                    return UsageError(io, "у --csv-format значение russian или plain, а не '" +
                                              value + "'");
                }
            } else if (arg == "--group") {
                filter.group = QString::fromStdString(value);
            } else {
                const QDate date =
                    QDate::fromString(QString::fromStdString(value), u"yyyy-MM-dd"_s);
                if (!date.isValid()) {
                    return UsageError(io, "у " + arg + " должна быть дата ГГГГ-ММ-ДД, а не '" +
                                              value + "'");
                }
                (arg == "--from" ? filter.from : filter.to) = date;
            }
        } else if (arg.starts_with("-")) {
            return UsageError(io, "неизвестный параметр '" + arg + "'");
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() > 1 || (positional.empty() && !lessonsFolder) || !out) {
        return UsageError(io, "нужны папка теста (или --lessons ПАПКА) и --out ПАПКА");
    }
    if (positional.empty()) {
        return RunLessonsReport(QString::fromStdString(*lessonsFolder), *out, csvFormat, {}, io);
    }
    QString folder = QDir(QString::fromStdString(positional[0])).absolutePath();
    if (!folder.endsWith(u'/')) {
        folder += u'/';
    }
    if (!QFileInfo(folder + u"mc.ini"_s).isFile()) {
        io.err << "courseadmin report: в '" << positional[0] << "' нет mc.ini\n";
        return kExitUsage;
    }
    const auto application = EnsureOffscreenApplication<QApplication>();
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        io.err << "courseadmin report: для диаграмм нужен QApplication\n";
        return kExitUsage;
    }

    knowledgetest::TestSettings settings =
        knowledgetest::ReadTestSettings(common::ConfigFile(folder + u"mc.ini"_s));
    // Relative folders are taken against the test's folder, as for a test started there.
    for (auto& file : settings.files) {
        if (!knowledgetest::IsServerLocation(file.name) && QDir::isRelativePath(file.folder)) {
            file.folder = folder + file.folder;
        }
    }
    knowledgetest::TestFiles files(settings, folder);
    const knowledgetest::RunSettings run = knowledgetest::ApplyLimits(settings);
    report::AnalysisOptions options;
    options.filter = filter;
    options.testLength = run.hasQuestions ? std::max(run.nQuestionsTest, 1) : 1;
    options.includeUnfinished = includeUnfinished;
    options.firstAttemptOnly = firstAttempt;
    report::ItemAnalysis analysis(options);
    report::ResultSummary summary(filter, settings.nErrors, firstAttempt);
    try {
        // Result rows first: they end their students' attempts.
        knowledgetest::ReadRows(files.fullName(knowledgetest::TestFile::Results),
                                knowledgetest::TableKind::ResultTable,
                                [&](const QVariantList& row) {
                                    summary.addRow(row);
                                    analysis.addResult(row);
                                });
        knowledgetest::ReadRows(files.fullName(knowledgetest::TestFile::Answers),
                                knowledgetest::TableKind::AnswerLog,
                                [&](const QVariantList& row) { analysis.addRow(row); });
        analysis.finish();
    } catch (const common::AppError& error) {
        io.err << "courseadmin report: " << error.what() << "\n";
        return kExitUsage;
    }

    // The question file, read once, for the texts and the longest-option rule.
    const common::ConfigFile bank(files.fullName(knowledgetest::TestFile::Questions));
    report::PageInput page;
    for (const auto& [number, stats] : analysis.questions()) {
        const knowledgetest::Question question =
            knowledgetest::ReadQuestionFrom(bank, number, files);
        report::QuestionFacts facts;
        facts.longest = RightIsUniqueLongest(question);
        facts.rightOption = question.rightOption;
        facts.options = static_cast<int>(
            std::count_if(question.item.options.begin(), question.item.options.end(),
                          [](const QString& option) { return !option.trimmed().isEmpty(); }));
        facts.text = question.item.text;
        page.questions[number] = facts;
    }
    // The test as the teacher named it on the command line.
    page.testName = title.value_or(QDir::cleanPath(QString::fromStdString(positional[0])));
    page.nQuestions = settings.nQuestions;
    page.period =
        !filter.from && !filter.to
            ? u"все даты"_s
            : (filter.from ? u"с "_s + filter.from->toString(u"dd.MM.yyyy"_s) + u' ' : QString()) +
                  (filter.to ? u"по "_s + filter.to->toString(u"dd.MM.yyyy"_s) : QString());
    page.group = filter.group.value_or(QString());
    page.analysis = &analysis;
    page.summary = &summary;

    const QString target = QString::fromStdString(*out);
    if (!QDir().mkpath(target)) {
        io.err << "courseadmin report: не удаётся создать папку '" << *out << "'\n";
        return kExitUsage;
    }
    if (!WriteFile(target + u"/questions.csv"_s,
                   report::QuestionsCsv(analysis, page.questions, csvFormat), io)) {
        return kExitUsage;
    }
    // In a package the lessons beside the test have their part on the same page.
    const QString lessons =
        lessonsFolder ? QString::fromStdString(*lessonsFolder) : folder + u"../lessons/"_s;
    if (lessonsFolder || !JournalsIn(lessons).empty()) {
        const int status = RunLessonsReport(lessons, *out, csvFormat, report::ReportPage(page), io);
        if (status != kExitOk) {
            return status;
        }
    } else if (!WriteFile(target + u"/index.html"_s, report::ReportPage(page).toUtf8(), io)) {
        return kExitUsage;
    }
    io.out << "courseadmin report: вопросов: " << analysis.questions().size()
           << ", попыток: " << analysis.attempts()
           << " (законченных: " << analysis.finishedAttempts() << "); записано в " << *out << "\n";
    return kExitOk;
}

} // namespace courseadmin

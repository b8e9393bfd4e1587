// courseadmin check DIR: one line per problem found in a package folder, exit status 1 when
// anything is wrong.

#include "courseadmin/Command.h"
#include "courseadmin/LessonNames.h"
#include "courseadmin/PackageCheck.h"

#include <QFileInfo>
#include <QString>

namespace courseadmin {
namespace {

void PrintCheckHelp(std::ostream& out) {
    out << "Вызов: courseadmin check ПАПКА\n\n"
           "Проверяет папку пакета (или любую папку с mc.ini или dano.dat) и все папки в ней\n"
           "и печатает по строке на каждую неполадку: файл, затем что с ним не так.\n\n"
           "  mc.ini             разделы и ключи, которые программы рядом с ним (shell,\n"
           "                     pagereader, test; все три, если их нет) не читают; числовые\n"
           "                     настройки, которые не числа; папки без \"/\" в конце; файлы\n"
           "                     и программы, которых нет или которые нельзя запустить;\n"
           "                     FileTest, не называющий программу пакета; для теста ещё\n"
           "                     NQuestionsTest в его пределах; папка с одной из этих\n"
           "                     программ без mc.ini\n"
           "  файл вопросов      каждый вопрос, который тест может выбрать (1 до NQuestions - 1):\n"
           "                     его раздел, текст, пять разных вариантов, \"ta\" одной цифрой\n"
           "                     от 1 до 5, его страница (два-четыре варианта с пустыми\n"
           "                     последними - предупреждение); подсказки для угадывания\n"
           "                     (предупреждения): правила вроде \"всегда самый длинный\n"
           "                     вариант\", которые на тысячах пробных тестов по правилам\n"
           "                     mc.ini сдают вдвое чаще, чем ответы наугад\n"
           "  строки файлов      второй раздел одного имени (второй [q5], второй [Files]),\n"
           "                     второй ключ в разделе (две строки ta=) - с номером строки;\n"
           "                     вопросы, которые тест никогда не задаёт (от NQuestions и\n"
           "                     дальше); рисунок <img> страницы вопроса, которого нет; файл\n"
           "                     не в UTF-8 и не в Windows-1251 (KOI8-R, CP866, UTF-16)\n"
           "  mc.ini занятия     (необязательный, рядом с "
        << ListLessonPrograms()
        << ")\n"
           "                     только ключ Table раздела [Journal]; названный им журнал\n"
           "                     занятий открывается как таблица LessonJournal и принимает\n"
           "                     строку\n"
           "  файл регистрации   раздел [RegData] и его пять ключей\n"
           "  файлы таблиц       каждый открывается как своя таблица и принимает строку;\n"
           "                     журнал прерванной записи рядом с таблицей (-journal, -wal,\n"
           "                     -shm) - неполадка, таблица тогда не открывается, а журнал\n"
           "                     остается на месте\n"
           "  защита             предупреждения (в поток ошибок; код завершения они не\n"
           "                     меняют), если программа записи теста без set-user-ID или её\n"
           "                     файлы открыты всем пользователям, как в папке, установленной\n"
           "                     обычным пользователем\n"
           "  dano.dat           его размер, ответы каждого варианта по проверке самого\n"
           "                     занятия (без сбоев и нулевых ответов), каждый рисунок занятия;\n"
           "                     папка программы занятия без него; предупреждения о данных\n"
           "                     вне правдоподобных диапазонов занятия (их таблица - та же,\n"
           "                     что у courseadmin variants)\n\n"
           "Относительные имена берутся от папки mc.ini: из неё оболочка пакета запускает\n"
           "каждую программу.\n\n"
           "Код завершения: 0, если всё в порядке, 1, если найдена неполадка, 2 при неверных\n"
           "аргументах.\n";
}

} // namespace

int RunCheck(std::span<const std::string> args, Io io) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        PrintCheckHelp(io.out);
        return kExitOk;
    }
    if (args.size() != 1 || args[0].starts_with("-")) {
        io.err << "courseadmin check: нужна одна папка\nСм. 'courseadmin check --help'.\n";
        return kExitUsage;
    }
    const QString root = QString::fromStdString(args[0]);
    if (!QFileInfo(root).isDir()) {
        io.err << "courseadmin check: '" << args[0] << "' - не папка\n";
        return kExitUsage;
    }
    check::Report report;
    check::CheckPackage(root, report);
    for (const check::Problem& problem : report.problems()) {
        io.out << problem.file.toStdString() << ": " << problem.what.toStdString() << "\n";
    }
    for (const check::Problem& warning : report.warnings()) {
        io.err << warning.file.toStdString() << ": предупреждение: " << warning.what.toStdString()
               << "\n";
    }
    if (report.configFiles == 0 && report.lessonFolders == 0) {
        io.out << args[0]
               << ": ни mc.ini, ни dano.dat нет ни в этой папке, ни в папках внутри неё\n";
        return kExitProblemsFound;
    }
    io.err << "courseadmin check: mc.ini: " << report.configFiles
           << ", файлов вопросов: " << report.questionFiles
           << ", папок занятий: " << report.lessonFolders << "; "
           << (report.problems().empty() ? std::string("неполадок нет")
                                         : "неполадок: " + std::to_string(report.problems().size()))
           << "\n";
    return report.problems().empty() ? kExitOk : kExitProblemsFound;
}

} // namespace courseadmin

// courseadmin check: a lesson folder (dano.dat, its variants and the lesson's pictures) and the
// walk over a package folder.

#include "common/core/AppError.h"
#include "courseadmin/PackageCheck.h"
#include "courseadmin/VariantLessons.h"
#include "lessons/engine/core/NumberFormat.h"
#include "lessons/registry/LessonRegistry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <functional>

using namespace Qt::StringLiterals;

namespace courseadmin::check {
namespace {

// A lesson as the check names it, with its descriptor's key read from the file anew for every
// problem, so that a file the reader refuses is reported per problem like any other fault.
struct Lesson {
    QString name;
    // Not owned: it points at the registry's descriptor, which must outlive this object.
    const lessons::LessonDescriptor* descriptor;
    std::size_t bytes;
    int problems;
    QStringList programs; // program files that mark a folder as this lesson's
    std::function<void(const QString& file, int variant, int problem,
                       const lessons::LabelSink& sink)>
        key;
    std::function<QStringList()> pictures;
};

// A string_view need not end in a null character, so the length is passed along with the pointer.
QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Both lambdas below hold the descriptor by reference, so the argument must live as long as the
// Lesson returned. A temporary descriptor would leave them dangling.
Lesson CheckedLesson(const lessons::LessonDescriptor& descriptor) {
    // The values follow the order of the fields in Lesson, so a field added there needs its place
    // here. The last three, programs, key and pictures, start empty and are filled in below.
    Lesson lesson{FromView(descriptor.spokenName),
                  &descriptor,
                  descriptor.fileBytes,
                  descriptor.problems,
                  {},
                  {},
                  {}};
    for (const std::string_view program : descriptor.programs) {
        lesson.programs << FromView(program);
    }
    lesson.key = [&descriptor](const QString& file, int variant, int problem,
                               const lessons::LabelSink& sink) {
        // Variants count from 1 and records from 0, so variant 1 is record 0. The '.' passed on to
        // key is the decimal mark that CheckVariants expects when it parses the answers.
        const lessons::SlotRecords records =
            descriptor.read(std::filesystem::path(file.toStdString()));
        descriptor.key(problem, records.at(static_cast<std::size_t>(variant - 1)), '.', sink);
    };
    lesson.pictures = [&descriptor] {
        QStringList files;
        for (const std::string& file : descriptor.pictures()) {
            files << QString::fromStdString(file);
        }
        return files;
    };
    return lesson;
}

// " байт" after a number, " байта" after 2, 3, 4 (not 12 to 14).
QString ByteWord(qint64 n) {
    const qint64 last = n % 10;
    // 22 ends in 2 and 22 % 100 is above 14, so it takes " байта". 12 also ends in 2 but lies
    // within 12 to 14, so it takes " байт".
    return last >= 2 && last <= 4 && (n % 100 < 12 || n % 100 > 14) ? u" байта"_s : u" байт"_s;
}

const std::vector<Lesson>& Lessons() {
    // Built on the first call and never changed afterwards, so the pointers LessonOfFolder hands
    // out stay valid.
    static const std::vector<Lesson> lessons = [] {
        std::vector<Lesson> all;
        for (const lessons::LessonDescriptor* descriptor : lessons::Lessons()) {
            all.push_back(CheckedLesson(*descriptor));
        }
        return all;
    }();
    return lessons;
}

// A lesson's program in the folder decides first, and the file size only when no program is found.
// That lets CheckLessonFolder name the expected size for a dano.dat of the wrong length. The
// result is null when neither matches.
const Lesson* LessonOfFolder(const QString& folder, qint64 size) {
    for (const Lesson& lesson : Lessons()) {
        for (const QString& program : lesson.programs) {
            if (QFileInfo(folder + program).isFile()) {
                return &lesson;
            }
        }
    }
    for (const Lesson& lesson : Lessons()) {
        // A size of -1 turns into the largest size_t, which matches no real file size, so a caller
        // without a dano.dat gets an answer from the programs alone.
        if (static_cast<std::size_t>(size) == lesson.bytes) {
            return &lesson;
        }
    }
    return nullptr;
}

void CheckVariants(const Lesson& lesson, const QString& file, Report& report) {
    for (int variant = 1; variant <= lessons::kVariantCount; ++variant) {
        for (int problem = 1; problem <= lesson.problems; ++problem) {
            const QString at = u"вариант "_s + QString::number(variant) + u", задача "_s +
                               QString::number(problem) + u": "_s;
            // Declared outside the try so that the handler can still use it: key may pass on a
            // zero answer and fail afterwards, and the message then gives both facts.
            bool zero = false;
            try {
                lesson.key(file, variant, problem, [&](const lessons::LabelText& text) {
                    if (text.role != lessons::LabelRole::CorrectAnswer) {
                        return;
                    }
                    try {
                        // Once set, zero stays set, so one zero among several correct answers is
                        // enough. The inner handler keeps an answer that isn't a number from
                        // reaching the outer one, which would report it as a failure of the check.
                        zero = zero || lessons::ParseNumber(text.text, '.') == 0.0;
                    } catch (const common::AppError&) {
                        // Not a number: nothing to say about zero.
                    }
                });
            } catch (const common::AppError& fault) {
                report.add(file, at + (zero ? u"верный ответ равен 0, и "_s : QString()) +
                                     u"проверка даёт сбой \""_s + fault.text() + u"\""_s);
                // The message above has already mentioned a zero answer, so the separate report
                // below is skipped.
                continue;
            }
            if (zero) {
                report.add(file, at + u"верный ответ равен 0: занятие принимает ответ 0 за "
                                      u"отсутствие ответа, а оценка любого другого даёт сбой"_s);
            }
        }
    }
}

// A given outside its plausible range works but is worth a look before a class.
void WarnOutOfRange(const Lesson& lesson, const QString& file, Report& report) {
    // The reading and range functions work on the more general VariantLesson, to which the
    // descriptor converts.
    const variants::VariantLesson* variantLesson = lesson.descriptor;
    const variants::Records records =
        variantLesson->read(std::filesystem::path(file.toStdString()));
    for (int variant = 1; variant <= lessons::kVariantCount; ++variant) {
        const variants::Record& record = records.at(static_cast<std::size_t>(variant - 1));
        for (const lessons::VariantColumn* column : variants::OutOfRange(*variantLesson, record)) {
            report.warn(
                file, u"вариант "_s + QString::number(variant) + u", столбец «"_s +
                          QString::fromStdString(lessons::ColumnHeading(*column)) + u"»: "_s +
                          QString::fromStdString(variants::MessageNumber(record.at(column->slot))) +
                          u" вне правдоподобного диапазона "_s +
                          QString::fromStdString(variants::RangeText(*column)));
        }
    }
}

} // namespace

// The folder must end in a slash, because file names are simply appended to it. The folder is
// counted before anything is tested, so one with an unreadable dano.dat still counts.
void CheckLessonFolder(const QString& folder, Report& report) {
    ++report.lessonFolders;
    const QString file = folder + u"dano.dat"_s;
    const QFileInfo info(file);
    QFile probe(file);
    // Opening the file shows whether this user may read it, which isFile alone does not tell.
    if (!info.isFile() || !probe.open(QIODevice::ReadOnly)) {
        report.add(file, u"не удаётся прочитать"_s);
        return;
    }
    probe.close();
    const Lesson* lesson = LessonOfFolder(folder, info.size());
    // Neither a program nor the size identifies the lesson, so the message lists the size of every
    // known lesson.
    if (lesson == nullptr) {
        QStringList sizes;
        for (const Lesson& l : Lessons()) {
            sizes << QString::number(l.bytes) + u" ("_s + l.name + u")"_s;
        }
        report.add(file, QString::number(info.size()) + ByteWord(info.size()) +
                             u", а файл вариантов - "_s + sizes.join(u" или "_s) + u" байт"_s);
        return;
    }
    // Reached with a different size only when a program identified the lesson, as a match by size
    // makes the two equal.
    if (static_cast<std::size_t>(info.size()) != lesson->bytes) {
        report.add(file, QString::number(info.size()) + ByteWord(info.size()) +
                             u", а файл вариантов ("_s + lesson->name + u") - "_s +
                             QString::number(lesson->bytes) + u" байт"_s);
    }
    // A longer file is still checked after the size report. A shorter one is not: if the reader
    // refused it, the same fault would be repeated for every variant and problem.
    if (static_cast<std::size_t>(info.size()) >= lesson->bytes) {
        CheckVariants(*lesson, file, report);
        WarnOutOfRange(*lesson, file, report);
    }
    for (const QString& picture : lesson->pictures()) {
        const QString path = folder + picture;
        // A missing picture and one that is there but can't be decoded get different messages.
        // QImage loads the whole file, so a damaged or wrongly named one comes out null.
        if (!QFileInfo(path).isFile()) {
            report.add(path, u"рисунка нет"_s);
        } else if (QImage(path).isNull()) {
            report.add(path, u"рисунок не загружается"_s);
        }
    }
}

void CheckPackage(const QString& root, Report& report) {
    // The iterator lists only what lies below the root, so the root is put in by hand.
    QStringList folders{QDir(root).absolutePath()};
    PackageIndex package;
    QDirIterator it(root, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        // Links to folders are left out, so a folder is checked under its own path and not once
        // more through a link.
        if (entry.isDir() && !entry.isSymLink()) {
            folders << entry.absoluteFilePath();
            package.folderNames.insert(entry.fileName());
        } else if (entry.isFile() && entry.isExecutable()) {
            package.programNames.insert(entry.fileName());
        }
    }
    // The iterator promises no order, and sorting keeps the report in the same order from run to
    // run. The checks start only after the walk has ended, because CheckConfigFolder is given the
    // index of the whole package.
    folders.sort();
    for (const QString& path : folders) {
        // The checks append file names directly, so each path needs exactly one slash at its end;
        // a root of "/" already has it.
        const QString folder = path.endsWith(u'/') ? path : path + u'/';
        const QStringList readers = ConfigReadersIn(folder);
        if (QFileInfo::exists(folder + u"mc.ini"_s)) {
            CheckConfigFolder(folder, package, report);
        } else if (!readers.isEmpty()) {
            // A missing mc.ini is reported only where some program would read it; other folders
            // pass without a message.
            report.add(folder + u"mc.ini"_s, u"нет: "_s + readers.join(u" и "_s) +
                                                 u" в этой папке бер"_s +
                                                 (readers.size() == 1 ? u"ёт"_s : u"ут"_s) +
                                                 u" для всех настроек значения по умолчанию"_s);
        }
        if (QFileInfo::exists(folder + u"dano.dat"_s)) {
            // With no dano.dat there is no size to compare, so -1 leaves the programs as the only
            // sign of a lesson.
            CheckLessonFolder(folder, report);
        } else if (const Lesson* lesson = LessonOfFolder(folder, -1)) {
            // CheckLessonFolder, which does the counting otherwise, isn't called on this path.
            ++report.lessonFolders;
            report.add(
                folder + u"dano.dat"_s,
                u"нет: "_s + lesson->name +
                    u" в этой папке остаётся без файла вариантов, который оно показывает и проверяет"_s);
        }
    }
}

} // namespace courseadmin::check

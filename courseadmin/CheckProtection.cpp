// Whether the test's files are protected as the Debian package protects them: the recorder
// setgid to its group, the question and registration files unreadable by others, the statistics
// folder and tables unwritable by others. A folder installed by an ordinary user has no
// protection, and works; the teacher is told so before a class, as a warning, not a problem.

#include "courseadmin/PackageCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace courseadmin::check {
namespace {

std::optional<struct stat> Stat(const QString& name) {
    struct stat info {};
    if (::stat(QFile::encodeName(name).constData(), &info) != 0) {
        return std::nullopt;
    }
    return info;
}

} // namespace

void CheckProtection(const QString& folder, knowledgetest::TestFiles& files, Report& report) {
    using knowledgetest::TestFile;
    const auto warn = [&](const QString& file, const QString& what) {
        report.warn(QDir::cleanPath(file), u"protection off: "_s + what);
    };
    const QString recorder = folder + u"testrecorder"_s;
    const auto recorderInfo = Stat(recorder);
    if (!recorderInfo) {
        warn(recorder, u"the test's recorder is missing"_s);
    } else if ((recorderInfo->st_mode & S_ISGID) == 0) {
        warn(recorder, u"the recorder is not set-group-ID: it runs with the student's rights, so "
                       u"students who can take the test can read the answers and write the "
                       u"results"_s);
    }
    for (const TestFile file : {TestFile::Questions, TestFile::Registration}) {
        const QString name = files.fullName(file);
        if (const auto info = Stat(name); info && (info->st_mode & S_IROTH) != 0) {
            warn(name, u"readable by every user"_s);
        }
    }
    for (const TestFile file : {TestFile::Answers, TestFile::Results}) {
        const QString name = files.fullName(file);
        if (const auto info = Stat(name); info && (info->st_mode & S_IWOTH) != 0) {
            warn(name, u"writable by every user"_s);
        }
        const QString table = QFileInfo(name).absolutePath();
        if (const auto info = Stat(table); info && (info->st_mode & S_IWOTH) != 0) {
            warn(table, u"statistics folder writable by every user"_s);
        }
    }
    const QString access = files.fullName(TestFile::Access);
    if (const auto info = Stat(access); info && (info->st_mode & S_IWOTH) != 0) {
        warn(access, u"writable by every user"_s);
    }
}

} // namespace courseadmin::check

// Whether the test's files are protected as the Debian package protects them: the recorder
// set-user-ID to its own account, the question and registration files unreadable by others, the
// statistics folder and tables unwritable by others. A folder installed by an ordinary user has no
// protection, and works; the teacher is told so before a class, as a warning, not a problem.

#include "common/platform/Files.h"
#include "courseadmin/PackageCheck.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace courseadmin::check {

void CheckProtection(const QString& folder, knowledgetest::TestFiles& files, Report& report) {
    using knowledgetest::TestFile;
    const auto warn = [&](const QString& file, const QString& what) {
        report.warn(QDir::cleanPath(file), u"защита отключена: "_s + what);
    };
    const QString recorder = folder + u"testrecorder"_s;
    const auto recorderInfo = common::RightsOf(recorder);
    if (!recorderInfo) {
        warn(recorder, u"программы записи теста нет"_s);
    } else if (!recorderInfo->setUserId && !recorderInfo->setGroupId) {
        warn(recorder, u"программа записи без set-user-ID: она работает с правами студента, "
                       u"поэтому студенты, которые могут пройти тест, могут прочитать ответы и "
                       u"записать результаты"_s);
    } else if (!recorderInfo->setUserId) {
        warn(recorder, u"программа записи без set-user-ID: она работает под учетной записью "
                       u"студента, поэтому он может остановить ее, пока она держит таблицу, и "
                       u"так задержать тесты всех остальных"_s);
    }
    for (const TestFile file : {TestFile::Questions, TestFile::Registration}) {
        const QString name = files.fullName(file);
        if (const auto info = common::RightsOf(name); info && info->othersRead) {
            warn(name, u"доступен для чтения всем пользователям"_s);
        }
    }
    for (const TestFile file : {TestFile::Answers, TestFile::Results}) {
        const QString name = files.fullName(file);
        if (const auto info = common::RightsOf(name); info && info->othersWrite) {
            warn(name, u"доступен для записи всем пользователям"_s);
        }
        const QString table = QFileInfo(name).absolutePath();
        if (const auto info = common::RightsOf(table); info && info->othersWrite) {
            warn(table, u"папка статистики доступна для записи всем пользователям"_s);
        }
    }
    const QString access = files.fullName(TestFile::Access);
    if (const auto info = common::RightsOf(access); info && info->othersWrite) {
        warn(access, u"доступен для записи всем пользователям"_s);
    }
}

} // namespace courseadmin::check

/*
 * Finds a lesson's folder and its journal table by joining texts, so every folder passed in must
 * end in "/".
 */
#include "lessons/journal/core/JournalSettings.h"

#include "common/core/ConfigFile.h"
#include "common/core/ConfigKeys.h"
#include "knowledgetest/core/TableLocation.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace lessonjournal {

QString JournalSetting(const QString& lessonFolder) {
    const common::ConfigFile config(lessonFolder + u"mc.ini"_s);
    // Trimming makes a value of blanks count as no journal.
    return common::ReadText(config, common::lessonkeys::JournalTable).trimmed();
}

QString JournalLocation(const QString& lessonFolder, const QString& setting) {
    if (knowledgetest::IsServerLocation(setting) || QDir::isAbsolutePath(setting)) {
        return setting;
    }
    // For example, "c/lesson2/" and "marks.db" give "c/lesson2/marks.db".
    return lessonFolder + setting;
}

// "c/test/" and 3 give "c/test/../lessons/lesson3/"; the ".." stays in the text.
QString LessonFolderOf(const QString& recorderFolder, int lesson) {
    return recorderFolder + u"../lessons/lesson"_s + QString::number(lesson) + u'/';
}

} // namespace lessonjournal

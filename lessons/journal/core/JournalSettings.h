#pragma once

// Where a lesson's checks are kept: the [Journal] Table of the optional mc.ini in the lesson's
// folder (common/core/ConfigKeys.h). The lesson's window reads it only to know whether to start
// the recorder; the recorder reads it again itself and writes only where it says.

#include <QString>

namespace lessonjournal {

// The Table value of folder's mc.ini (folder with its trailing "/"); empty when the file, the key
// or its value is missing: the journal is off.
QString JournalSetting(const QString& lessonFolder);

// The table's location: a "postgresql://" address or an absolute file name as it stands, any
// other file name taken from the lesson's folder.
QString JournalLocation(const QString& lessonFolder, const QString& setting);

// The folder of the lesson numbered lesson as the package lays it out, from the recorder's own
// folder (the test's): "<course>/test/" and "<course>/lessons/lessonN/".
QString LessonFolderOf(const QString& recorderFolder, int lesson);

} // namespace lessonjournal

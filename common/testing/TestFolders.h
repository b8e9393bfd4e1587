#pragma once

// Folders the tests copy: a demo course folder into a temporary one, so that a test may change
// its files.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace common::testing {

// Copies every file and folder below from into to (made when missing).
inline void CopyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& entry :
         QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.isDir()) {
            CopyFolder(entry.filePath(), to + u'/' + entry.fileName());
        } else {
            QFile::copy(entry.filePath(), to + u'/' + entry.fileName());
        }
    }
}

} // namespace common::testing

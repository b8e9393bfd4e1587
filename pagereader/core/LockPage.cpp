#include "pagereader/core/LockPage.h"

#include "common/core/ConfigFile.h"

#include <QFileInfo>

namespace pagereader {

std::optional<QString> LockPageToShow(const QString& ownFolder, const QString& lockPageFolder,
                                      const QString& lockPageFileName) {
    if ((lockPageFolder + lockPageFileName).isEmpty()) {
        return std::nullopt;
    }
    const QString lockPage = common::JoinPath(ownFolder, lockPageFolder, lockPageFileName);
    if (!QFileInfo(lockPage).isFile()) {
        return std::nullopt;
    }
    return lockPage;
}

} // namespace pagereader

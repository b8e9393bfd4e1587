#include "common/web/PageScope.h"

#include <QFileInfo>

namespace common {

PageScope::PageScope(const QStringList& folders) {
    for (const QString& folder : folders) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (canonical.isEmpty() || !QFileInfo(canonical).isDir()) {
            continue;
        }
        roots_ << (canonical.endsWith(u'/') ? canonical : canonical + u'/');
    }
}

bool PageScope::allowsFile(const QUrl& url) const {
    if (!url.isLocalFile() || !url.host().isEmpty()) {
        return false; // file://host/... names a file on another computer
    }
    const QFileInfo file(url.toLocalFile());
    const QString canonical = file.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile()) {
        return false;
    }
    for (const QString& root : roots_) {
        if (canonical.startsWith(root)) {
            return true;
        }
    }
    return false;
}

bool PageScope::allows(const QUrl& url) const {
    const QString scheme = url.scheme().toLower();
    if (scheme == u"data" || scheme == u"blob" || scheme == u"about") {
        return true;
    }
    return allowsFile(url);
}

} // namespace common

#pragma once

// What a page control may load: only the package's own pages. A page may use files that lie in
// the folder of the page it was navigated to, or in the package's folder, or below either; it
// may not reach any other file, a folder (that would be a listing), or any address on a network.
// Pure logic on paths, without the browser engine, so it is tested on its own.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace common {

class PageScope {
public:
    PageScope() = default;
    // The folders whose files (at any depth) the page may use. Each is taken with its links
    // resolved; a folder that does not exist allows nothing.
    explicit PageScope(const QStringList& folders);

    // Whether a request for this address may be served: a file: address naming an existing
    // regular file inside one of the folders (links resolved, so a link cannot lead out), or an
    // address that carries its content itself (data:, blob:, about:). Anything else, remote
    // addresses first of all, is refused.
    bool allows(const QUrl& url) const;

    // Whether the address names a local file inside the folders, as above (no data: or about:).
    bool allowsFile(const QUrl& url) const;

private:
    QStringList roots_; // canonical, each ending with "/"
};

} // namespace common

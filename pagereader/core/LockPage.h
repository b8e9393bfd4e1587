#pragma once

// The page reader's rule for its cover while the test runs: the lock page mc.ini names, or none.

#include <QString>
#include <optional>

namespace pagereader {

// The lock page to show over the theory, from the reader's own folder and mc.ini's folder and
// file name of the lock page. None when neither is set, and none when they name no regular file:
// a folder (no file name) or a missing file would show a listing or an error page over the
// cover, which must say that access is blocked; the cover then keeps its two lines.
std::optional<QString> LockPageToShow(const QString& ownFolder, const QString& lockPageFolder,
                                      const QString& lockPageFileName);

} // namespace pagereader

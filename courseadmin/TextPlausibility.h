#pragma once

// Whether a text file's bytes are what the package's readers expect: UTF-8 (with or without a
// BOM) or Windows-1251. Any bytes decode as Windows-1251, so a file in another Cyrillic code page
// (KOI8-R, CP866) or in UTF-16 is read without an error and shows garbled letters; these checks
// tell such a file by the letters it would give.

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace courseadmin {

// Empty when the bytes read right as UTF-8 or Windows-1251; otherwise the encoding they look like
// ("KOI8-R", "CP866 (DOS)", "UTF-16") or a general word that they are neither.
std::optional<QString> ForeignEncoding(QByteArrayView bytes);

} // namespace courseadmin

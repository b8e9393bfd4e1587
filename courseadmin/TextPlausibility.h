#pragma once

// Whether a text file's bytes are what the package's readers expect: UTF-8 (with or without a
// BOM) or Windows-1251. Any bytes decode as Windows-1251, so a file in another Cyrillic code page
// (KOI8-R, CP866) or in UTF-16 is read without an error and shows garbled letters; these checks
// tell such a file by the letters it would give.

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace courseadmin {

// Empty when the bytes read right as UTF-8 or Windows-1251; otherwise the encoding they look like
// ("KOI8-R", "CP866 (DOS)", "UTF-16") or a general word that they are neither.
std::optional<QString> ForeignEncoding(QByteArrayView bytes);

// The same judgement on a file too large to hold, its bytes given a part at a time.
class EncodingEvidence {
public:
    void add(QByteArrayView bytes);
    // validUtf8: whether all the bytes given are valid UTF-8 (they are then never foreign).
    std::optional<QString> foreign(bool validUtf8) const;

private:
    qsizetype size_ = 0, zeros_ = 0, small_ = 0, capital_ = 0, high_ = 0;
};

// ForeignEncoding of a whole file, read a part at a time; empty when it cannot be read.
std::optional<QString> ForeignEncodingOfFile(const QString& fileName);

} // namespace courseadmin

#pragma once

// Text files of the package (INI, question and registration files) come as UTF-8 from our own
// tools or as Windows-1251 from older installations. The bytes decide: valid UTF-8 (a leading
// BOM skipped) is read as UTF-8, anything else as Windows-1251.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace common {

enum class TextEncoding { Utf8, Windows1251 };

// Whether the bytes are well-formed UTF-8 (a BOM counts as such).
bool IsValidUtf8(QByteArrayView bytes);

// The encoding the bytes are read in, by the rule above.
TextEncoding DetectEncoding(QByteArrayView bytes);

// The bytes as text in the given encoding; a UTF-8 BOM at the start is dropped.
QString DecodeText(QByteArrayView bytes, TextEncoding encoding);

// The bytes as text, in the encoding DetectEncoding gives.
QString DecodeText(QByteArrayView bytes);

QString DecodeWindows1251(QByteArrayView bytes);

// The text in Windows-1251; a character the code page lacks becomes '?'.
QByteArray EncodeWindows1251(QStringView text);

QByteArray EncodeText(QStringView text, TextEncoding encoding);

} // namespace common

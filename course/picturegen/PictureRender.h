#pragma once

// Draws the pictures of a lesson's picture table and writes them as 24-bit BMP files.

#include "lessons/engine/core/PictureTable.h"

#include <QImage>
#include <QString>
#include <span>
#include <stdexcept>

namespace picturegen {

using lessons::pictures::Item;
using lessons::pictures::ItemKind;
using lessons::pictures::Picture;

// A picture whose texts leave it or run into one of its blanks.
class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Black texts on white. Throws LayoutError when a text's ink box leaves the picture or overlaps a
// blank, so a table that would put a number over a formula fails the build.
QImage RenderPicture(const Picture& picture,
                     const QString& fontFamily = QStringLiteral("Times New Roman"));

// Uncompressed 24-bit BMP (bottom-up rows, BGR, rows padded to four bytes). Returns false when
// the file cannot be written.
bool WriteBmp24(const QImage& image, const QString& path);

// The generator program's main: `<program> <output folder>` draws every picture of the table into
// that folder and then touches "pictures.stamp" there. Needs no display.
int GeneratorMain(int argc, char** argv, std::span<const Picture> table);

} // namespace picturegen

#pragma once

// courseadmin variants cards: a lesson's variants as printable A4 cards, one page per variant
// with the lesson's title, the variant's number and every problem's statement with its givens as
// the lesson shows them, and optionally a last page with the answer key for the teacher.

#include "courseadmin/VariantLessons.h"

#include <QByteArray>

namespace courseadmin::variants {

// The PDF's bytes, fonts embedded. Needs a QGuiApplication (fonts and the PDF engine).
QByteArray VariantCardsPdf(const VariantLesson& lesson, const Records& records, bool withKey);

} // namespace courseadmin::variants

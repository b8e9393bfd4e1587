#pragma once

// Checks of a file's own lines that the readers pass over in silence (CheckFileLayout.cpp).

#include "courseadmin/PackageCheck.h"

namespace courseadmin::check {

// A file in neither UTF-8 nor Windows-1251, a repeated section and a repeated key of a section,
// each named with its line. readBy names the program that reads the file, for the texts.
void CheckIniLayout(const QString& fileName, const QString& readBy, Report& report);

// Question sections the test never draws: numbers from NQuestions on.
void CheckQuestionsBeyondDraw(const QString& fileName, const QStringList& sectionNames,
                              qint32 nQuestions, Report& report);

// Every <img> of a question's figure page that names a file not there.
void CheckPageImages(const QString& page, const QString& question, Report& report);

} // namespace courseadmin::check

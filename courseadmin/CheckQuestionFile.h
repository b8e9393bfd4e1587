#pragma once

// courseadmin check of the test's question file (CheckQuestionFile.cpp).

#include "courseadmin/PackageCheck.h"
#include "knowledgetest/core/QuestionBank.h"

namespace courseadmin::check {

// One question's own checks: its text, its five options, its right option (ta: "ta" as written)
// and its figure page with the page's pictures, the page taken against configFolder (the folder
// of the test's mc.ini, with its trailing "/").
void CheckQuestion(const QString& fileName, const QString& configFolder, qint32 number,
                   const knowledgetest::Question& question, const QString& ta, Report& report);

// The question file read once, a line at a time, keeping of each question only the few figures
// the checks of the whole bank need: its lines (encoding, repeats), the questions the test never
// draws and those missing, every question the test can draw (CheckQuestion), and the cues a
// guessing student could use.
void CheckQuestionFile(const QString& fileName, const QString& configFolder,
                       const knowledgetest::TestSettings& settings,
                       const knowledgetest::TestFiles& files, Report& report);

} // namespace courseadmin::check

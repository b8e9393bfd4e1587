#pragma once

// The access file, which tells the laboratory software whether the student may go on to the
// laboratory work: section "Access", key "Enable" 1 (passed) or 0, and beside it whose result it
// is, the student's names, group and number cut as in the tables, and the date and time it was
// written. It is set to 0 before a test's first question, so that an abandoned or broken test
// never leaves an earlier pass standing. Other sections and keys are left as they are, byte for
// byte. The file is replaced whole by a rename, so a reader sees the old or the new record,
// never a mix; a new file is made readable by every account (mode 0644).

#include "knowledgetest/core/QuestionBank.h"

#include <QDateTime>
#include <QString>

namespace knowledgetest {

// Writes the section in one safe write. Throws common::AppError naming the file.
void WriteAccessFile(const QString& fileName, bool enable, const RegistrationRecord& student,
                     const QDateTime& when);

} // namespace knowledgetest

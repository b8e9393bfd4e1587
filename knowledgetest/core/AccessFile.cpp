#include "knowledgetest/core/AccessFile.h"

#include "common/core/ConfigFile.h"
#include "knowledgetest/core/StatTables.h"

using namespace Qt::StringLiterals;

namespace knowledgetest {
namespace {

// The laboratory software reads the file at any moment, from another account: it is replaced by
// a rename only, never rewritten where it lies, and a new one is readable by every account.
const common::WriteOptions kAccessFileWrite{common::FileMustExist::No, true, 0644};

} // namespace

void WriteAccessFile(const QString& fileName, bool enable, const RegistrationRecord& student,
                     const QDateTime& when) {
    common::ConfigFile access(fileName);
    access.writeEntries(u"Access"_s,
                        {{u"Enable"_s, enable ? u"1"_s : u"0"_s},
                         {u"Family"_s, CutToSize(student.Family, 20)},
                         {u"Name"_s, CutToSize(student.Name, 15)},
                         {u"FN"_s, CutToSize(student.FN, 20)},
                         {u"Group"_s, CutToSize(student.Group, 8)},
                         {u"NZ"_s, CutToSize(student.NZ, 3)},
                         {u"Date"_s, when.date().toString(u"yyyy-MM-dd"_s)},
                         {u"Time"_s, when.time().toString(u"HH:mm:ss"_s)}},
                        kAccessFileWrite);
}

} // namespace knowledgetest

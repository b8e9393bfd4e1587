#pragma once

// The mc.ini keys of the shell, the page reader and the test: one table per program, in the order
// the program reads them. The programs read their settings through these entries and
// `courseadmin check` knows a key, its kind and the files it names from the same tables, so a key
// added to a program is known to the check at once.

#include "common/core/ConfigFile.h"

#include <QString>
#include <QStringView>
#include <span>

namespace common {

enum class KeyKind { Text, Integer };

struct ConfigKey {
    const char16_t* section;
    const char16_t* name;
    KeyKind kind = KeyKind::Text;
    qint32 defaultValue = 0; // integers only; every text key defaults to the empty text

    QString sectionName() const { return QStringView(section).toString(); }
    QString keyName() const { return QStringView(name).toString(); }
};

inline QString ReadText(const ConfigFile& file, const ConfigKey& key) {
    return file.readText(key.sectionName(), key.keyName());
}

inline qint32 ReadInteger(const ConfigFile& file, const ConfigKey& key) {
    return file.readInteger(key.sectionName(), key.keyName(), key.defaultValue);
}

namespace shellkeys {
inline constexpr ConfigKey Header{u"Texts", u"Header"};
inline constexpr ConfigKey Btn1_Text{u"Texts", u"Btn1_Text"};
inline constexpr ConfigKey Btn2_Text{u"Texts", u"Btn2_Text"};
inline constexpr ConfigKey Btn3_Text{u"Texts", u"Btn3_Text"};
inline constexpr ConfigKey Btn1_Prog{u"Programs", u"Btn1_Prog"};
inline constexpr ConfigKey Btn2_Prog{u"Programs", u"Btn2_Prog"};
inline constexpr ConfigKey Btn3_Prog{u"Programs", u"Btn3_Prog"};
inline constexpr ConfigKey PathHTML{u"Files", u"PathHTML"};
inline constexpr ConfigKey FileHTML{u"Files", u"FileHTML"};
inline constexpr ConfigKey kAll[] = {Header,    Btn1_Text, Btn2_Text, Btn3_Text, Btn1_Prog,
                                     Btn2_Prog, Btn3_Prog, PathHTML,  FileHTML};
} // namespace shellkeys

namespace pagereaderkeys {
inline constexpr ConfigKey PathHTML{u"Files", u"PathHTML"};
inline constexpr ConfigKey FileHTML{u"Files", u"FileHTML"};
inline constexpr ConfigKey PathLockHTML{u"Files", u"PathLockHTML"};
inline constexpr ConfigKey FileLockHTML{u"Files", u"FileLockHTML"};
inline constexpr ConfigKey FileTest{u"Files", u"FileTest"};
inline constexpr ConfigKey kAll[] = {PathHTML, FileHTML, PathLockHTML, FileLockHTML, FileTest};
} // namespace pagereaderkeys

namespace testkeys {
inline constexpr ConfigKey PathAnsQuest{u"Files", u"PathAnsQuest"};
inline constexpr ConfigKey FileAnsQuest{u"Files", u"FileAnsQuest"};
inline constexpr ConfigKey PathInfReg{u"Files", u"PathInfReg"};
inline constexpr ConfigKey FileInfReg{u"Files", u"FileInfReg"};
inline constexpr ConfigKey z{u"Files", u"z"};
inline constexpr ConfigKey w{u"Files", u"w"};
inline constexpr ConfigKey PathTestTable{u"Files", u"PathTestTable"};
inline constexpr ConfigKey FileTestTable{u"Files", u"FileTestTable"};
inline constexpr ConfigKey PathEnableAccess{u"Files", u"PathEnableAccess"};
inline constexpr ConfigKey FileEnableAccess{u"Files", u"FileEnableAccess"};
// The recorder's credentials for a server table: its libpq password file (empty: "pgpass" in the
// test's folder) and the folder of its client certificate "client.crt", key "client.key" and the
// server's certificate authority "root.crt" (empty: "pg/" in the test's folder).
inline constexpr ConfigKey ServerPassFile{u"Files", u"ServerPassFile"};
inline constexpr ConfigKey ServerKeyFolder{u"Files", u"ServerKeyFolder"};
inline constexpr ConfigKey NQuestions{u"TestSettings", u"NQuestions", KeyKind::Integer, 30};
inline constexpr ConfigKey NQuestionsTest{u"TestSettings", u"NQuestionsTest", KeyKind::Integer, 10};
inline constexpr ConfigKey NErrors{u"TestSettings", u"NErrors", KeyKind::Integer, 4};
// Tests one registered student may begin a day, and minutes between two of them; 0: no limit.
inline constexpr ConfigKey MaxAttempts{u"TestSettings", u"MaxAttempts", KeyKind::Integer, 0};
inline constexpr ConfigKey AttemptPause{u"TestSettings", u"AttemptPause", KeyKind::Integer, 0};
inline constexpr ConfigKey SpeedShift{u"MiscSettings", u"SpeedShift", KeyKind::Integer, 0};
inline constexpr ConfigKey DelayItem{u"MiscSettings", u"DelayItem", KeyKind::Integer, 50};
inline constexpr ConfigKey kAll[] = {PathAnsQuest,
                                     FileAnsQuest,
                                     PathInfReg,
                                     FileInfReg,
                                     z,
                                     w,
                                     PathTestTable,
                                     FileTestTable,
                                     PathEnableAccess,
                                     FileEnableAccess,
                                     ServerPassFile,
                                     ServerKeyFolder,
                                     NQuestions,
                                     NQuestionsTest,
                                     NErrors,
                                     MaxAttempts,
                                     AttemptPause,
                                     SpeedShift,
                                     DelayItem};
} // namespace testkeys

// The optional mc.ini of a lesson's folder, beside the lesson's programs (lesson1, lesson1author,
// lesson2, ...), read by the lesson's window and by the recorder.
namespace lessonkeys {
// The lessons' journal: a file name (relative names from the lesson's folder) or a
// "postgresql://" address, as the test's tables are named; missing or empty: nothing recorded.
inline constexpr ConfigKey JournalTable{u"Journal", u"Table"};
inline constexpr ConfigKey kAll[] = {JournalTable};
} // namespace lessonkeys

// The keys of the registration file that the test reads beside the student's five (which it
// reads by name): written by the classroom's registration software.
namespace registrationkeys {
// The computer account the registered student takes the test from; missing or empty: any.
inline constexpr ConfigKey Account{u"RegData", u"Account"};
} // namespace registrationkeys

} // namespace common

// testrecorder: the knowledge test's recorder, started by the test's window as a child. It alone
// opens the question file, the registration file, the two tables and the access file, and answers
// the window's requests on its standard input, one line each
// (knowledgetest/core/RecorderProtocol.h).
//
// In a protected install the program file is set-user-ID and set-group-ID to the account that
// owns those files (optical-course). The recorder first sets its own file-mode mask, notes who
// started it (the caller's account and the computer's name) and then takes that account wholly:
// real, effective and saved IDs, so that the student who started it shares no ID with it and can
// neither signal, stop nor trace it, and every file it makes is the account's, with its mask.
// The same recorder keeps the lessons' journal for a lesson's window (lessons/journal).
// The caller is trusted for nothing: its environment is dropped, no argument is taken, and the
// files are those named by the mc.ini beside this program. Without a program right (a folder
// installed by an ordinary user) the same steps change nothing, and one argument may name the
// test's folder instead of this program's own.
//
// A closed pipe (the window is gone) or a refusal ends the recorder: an unfinished test records no
// result, leaves the access file as the start left it, Enable=0, and its attempt is marked
// abandoned.

#include "common/core/AppError.h"
#include "common/platform/System.h"
#include "knowledgetest/core/LocalRecorder.h"
#include "knowledgetest/core/RecorderIdentity.h"
#include "knowledgetest/core/RecorderProtocol.h"
#include "knowledgetest/core/TableConnection.h"
#include "knowledgetest/core/TableLocation.h"
#include "knowledgetest/core/TestStart.h"
#include "lessons/journal/core/JournalService.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

using namespace Qt::StringLiterals;
using namespace knowledgetest;

namespace {

void Log(const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}

} // namespace

int main(int argc, char** argv) {
    // Journals and temporary files that SQLite makes take this mask: readable by the account's
    // group, never by others, and never unreadable to the recorder itself, whatever the student's.
    common::SetFileModeMask(027);
    const RecorderIdentity identity = CaptureRecorderIdentity(); // before the caller's IDs are gone
    const bool protectedRecorder = common::RunsWithProgramRights();
    common::TakeProgramAccount();
    if (protectedRecorder) {
        // The caller's environment would steer Qt (plugin paths, above all) in the recorder's
        // account.
        common::ReplaceEnvironment("C.UTF-8");
        if (argc != 1) {
            Log(u"testrecorder: защищенный регистратор не принимает аргументов"_s);
            return 2;
        }
    } else if (argc > 2) {
        Log(u"вызов: testrecorder [ПАПКА_ТЕСТА/]"_s);
        return 2;
    }
    common::IgnoreBrokenPipe(); // a closed pipe shows as a failed write
    QCoreApplication app(argc, argv);
    if (protectedRecorder) {
        QCoreApplication::setLibraryPaths({QLibraryInfo::path(QLibraryInfo::PluginsPath)});
    }

    QString folder = common::OwnFolder();
    // A protected recorder takes its settings only from a folder and an mc.ini that root owns and
    // no one else may write: a hard link to the program in a folder of the user's own would
    // otherwise bring an mc.ini of the user's (with NErrors of their choosing) beside it.
    if (protectedRecorder &&
        (!common::OnlyRootWrites(folder) || !common::OnlyRootWrites(folder + u"mc.ini"_s))) {
        Log(u"testrecorder: отказ: в папку "_s + folder +
            u" или ее mc.ini может писать не только root"_s);
        return 2;
    }
    if (argc == 2) {
        folder = QString::fromLocal8Bit(argv[1]);
        if (!folder.endsWith(u'/')) {
            folder += u'/';
        }
    }
    const auto test = StartTest(folder, [&identity](TestFiles& files, const RunSettings& settings) {
        // Named to libpq by path: the environment (PGPASSFILE) and a home folder play no part.
        UseServerCredentials(CredentialsIn(files.serverPassFile(), files.serverKeyFolder()));
        return std::make_unique<LocalRecorder>(files, settings, std::random_device{}(),
                                               &QDateTime::currentDateTime, identity);
    });
    LocalRecorder& recorder = *test.recorder;
    RecorderServer server(recorder, &Log);
    // A lesson's window asks for its checks to be kept: the lessons' folders lie beside this one.
    lessonjournal::LessonJournalService journal(folder, identity, protectedRecorder);
    server.setJournal(&journal);

    QByteArray line;
    bool greeted = false;
    while (common::ReadStandardInputLine(line, kMaxRecorderLine)) {
        // A refusal ends the session: the window is told and the recorder goes.
        if (!common::WriteStandardOutput(server.Handle(line)) || server.ended()) {
            break;
        }
        if (!greeted) {
            // The window builds itself meanwhile: its next request (the start) opens the tables.
            greeted = true;
            LoadDriverOf(test.files->fullName(TestFile::Answers));
        }
    }
    // An attempt begun and not finished ends here: the window is gone or was refused.
    try {
        recorder.Abandon();
    } catch (const common::AppError& error) {
        Log(u"testrecorder: "_s + error.text());
    }
    return 0;
}

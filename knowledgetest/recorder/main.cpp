// testrecorder: the knowledge test's recorder, started by the test's window as a child. It alone
// opens the question file, the registration file, the two tables and the access file, and answers
// the window's requests on its standard input, one line each
// (knowledgetest/core/RecorderProtocol.h).
//
// In a protected install the program file is setgid to the group that owns those files: then the
// caller is trusted for nothing: its environment is dropped, no argument is taken, the files are
// those named by the mc.ini beside this program, and the group right is held only while a request
// works on the files. Without a group right (a folder installed by an ordinary user) one argument
// may name the test's folder instead of this program's own.
//
// A closed pipe (the window is gone) ends the recorder: an unfinished test records no result and
// leaves the access file as the start left it, Enable=0.

#include "common/core/ConfigFile.h"
#include "knowledgetest/core/LocalRecorder.h"
#include "knowledgetest/core/RecorderProtocol.h"
#include "knowledgetest/core/TestSettings.h"
#include "knowledgetest/recorder/GroupRight.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace knowledgetest;

namespace {

void Log(const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}

bool WriteAll(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + done,
                                  static_cast<std::size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += n;
    }
    return true;
}

// The next line of the standard input without its "\n", or false at the end of the pipe. A line
// longer than the protocol allows is read to its end and handed on cut, to be refused.
bool ReadLine(QByteArray& line) {
    line.clear();
    char ch = 0;
    while (true) {
        const ssize_t n = ::read(STDIN_FILENO, &ch, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false; // a last line without its "\n" is no message
        }
        if (ch == '\n') {
            return true;
        }
        if (line.size() <= kMaxRecorderLine) {
            line += ch;
        }
    }
}

// A protected recorder takes its settings only from a folder and an mc.ini that root owns and
// no one else may write: a hard link to the program in a folder of the user's own would otherwise
// bring an mc.ini of the user's (with NErrors of their choosing) beside it.
bool OnlyRootWrites(const QString& name) {
    struct stat info {};
    return ::stat(QFile::encodeName(name).constData(), &info) == 0 && info.st_uid == 0 &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

int main(int argc, char** argv) {
    GroupRight right; // lowered at once; raised only around the work on the files
    if (right.granted()) {
        // The caller's environment would steer Qt (plugin paths, above all) with the group right.
        ::clearenv();
        ::setenv("LANG", "C.UTF-8", 1);
        if (argc != 1) {
            Log(u"testrecorder: защищенный регистратор не принимает аргументов"_s);
            return 2;
        }
    } else if (argc > 2) {
        Log(u"вызов: testrecorder [ПАПКА_ТЕСТА/]"_s);
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN); // a closed pipe shows as a failed write
    QCoreApplication app(argc, argv);
    if (right.granted()) {
        QCoreApplication::setLibraryPaths({QLibraryInfo::path(QLibraryInfo::PluginsPath)});
    }

    QString folder = common::OwnFolder();
    if (right.granted() && (!OnlyRootWrites(folder) || !OnlyRootWrites(folder + u"mc.ini"_s))) {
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
    TestSettings settings;
    {
        const FileRight::Held held(&right);
        settings = ReadTestSettings(common::ConfigFile(folder + u"mc.ini"_s));
    }
    const RunSettings limited = ApplyLimits(settings);
    TestFiles files(settings, folder);
    LocalRecorder recorder(files, limited.nErrors);
    RecorderServer server(recorder, &Log, limited, std::random_device{}(), &right);

    QByteArray line;
    while (ReadLine(line)) {
        if (!WriteAll(server.Handle(line))) {
            break;
        }
    }
    return 0;
}

// The installed package with the protection the Debian package gives it (protect-course, the
// script its postinst runs), tried by a student: a throwaway unprivileged user made for the test.
// The student takes the whole demo test in the real window (offscreen, driven by the window probe)
// and the right rows and access file are recorded; reading the answers, writing either table
// (a row, a trigger) and writing the access file all fail; a window killed mid-test leaves
// Enable=0. Needs root (to install, to make the user); skipped otherwise.

#include "common/core/ConfigFile.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <map>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Student {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
};

std::string g_skip;
std::string g_prefix; // the installed package folder
std::string g_work;   // the student's own folder: home, runtime folder, probe log
Student g_student;
bool g_groupMade = false;
int g_lock = -1;

int RunAsRoot(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string TestFolder() {
    return g_prefix + "/test/";
}

// Runs the program as the student with the environment given; returns its pid at once.
pid_t StartAsStudent(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::string& output) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        if (::setgroups(0, nullptr) != 0 || ::setgid(g_student.gid) != 0 ||
            ::setuid(g_student.uid) != 0 || ::chdir(TestFolder().c_str()) != 0) {
            ::_exit(126);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env) {
            envp.push_back(const_cast<char*>(e.c_str()));
        }
        envp.push_back(nullptr);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

std::vector<std::string> StudentEnvironment() {
    return {"PATH=/usr/bin:/bin", "HOME=" + g_work, "XDG_RUNTIME_DIR=" + g_work,
            "LANG=ru_RU.UTF-8"};
}

// Runs a command of the shell as the student; its exit status.
int AsStudent(const std::string& command) {
    const pid_t pid =
        StartAsStudent({"/bin/sh", "-c", command}, StudentEnvironment(), g_work + "/shell.log");
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quote(const std::string& path) {
    return "'" + path + "'";
}

// The test window as the student, driven by the probe's script until the probe is done (and
// then kept a moment, so that the last step's effects land). Returns the window's pid, still
// running.
pid_t RunWindow(const QString& script) {
    const std::string probeLog = g_work + "/probe.log";
    ::unlink(probeLog.c_str());
    std::vector<std::string> env = StudentEnvironment();
    env.push_back("QT_QPA_PLATFORM=offscreen");
    // The student loads a copy from its own folder: the build folder may lie below a folder that
    // only root may enter (a clone in a fresh mktemp -d folder), and the loader would then skip
    // the probe without a word.
    const std::string probe = g_work + "/windowprobe.so";
    if (!QFile::exists(QString::fromStdString(probe))) {
        QFile::copy(QString::fromUtf8(PROBE_LIBRARY), QString::fromStdString(probe));
        ::chmod(probe.c_str(), 0755);
    }
    env.push_back("LD_PRELOAD=" + probe);
    // In a sanitizer build the probe is loaded ahead of the sanitizer's runtime, as wanted.
    const std::string asan = qEnvironmentVariable("ASAN_OPTIONS").toStdString();
    env.push_back("ASAN_OPTIONS=" + asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0");
    env.push_back("COURSE_PROBE_FILE=" + probeLog);
    env.push_back("COURSE_PROBE_SCRIPT=" + script.toStdString());
    // The browser engine's own sandbox needs kernel features a test container may lack; it is no
    // part of what this test tries.
    env.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
    const pid_t pid = StartAsStudent({TestFolder() + "test"}, env, g_work + "/window.log");
    for (int i = 0; i < 900; ++i) {
        QThread::msleep(100);
        QFile log(QString::fromStdString(probeLog));
        if (log.open(QIODevice::ReadOnly) && log.readAll().contains("\ndone\n")) {
            QThread::msleep(1000);
            break;
        }
    }
    return pid;
}

void EndGroup(pid_t pid) {
    ::kill(-pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// The rows of a table as root reads them, each field as text.
std::vector<QStringList> Rows(const QString& file, const QString& table) {
    std::vector<QStringList> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"protected"_s);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(u"SELECT * FROM "_s + table + u" ORDER BY rowid"_s));
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i) {
                fields << q.value(i).toString();
            }
            rows.push_back(fields);
        }
    }
    QSqlDatabase::removeDatabase(u"protected"_s);
    return rows;
}

QString Access(const QString& key) {
    return common::ConfigFile(QString::fromStdString(TestFolder()) + u"access.ini"_s)
        .readText(u"Access"_s, key);
}

// Students of earlier runs that were killed before they could remove theirs: a name is
// "ocstudent" and the pid of the run that made it, and that run is gone.
void RemoveStaleStudents() {
    std::vector<std::string> stale;
    ::setpwent();
    while (const passwd* user = ::getpwent()) {
        const std::string name = user->pw_name;
        if (name.starts_with("ocstudent") && name.size() > 9 &&
            name.find_first_not_of("0123456789", 9) == std::string::npos &&
            ::kill(static_cast<pid_t>(std::stol(name.substr(9))), 0) != 0 && errno == ESRCH) {
            stale.push_back(name);
        }
    }
    ::endpwent();
    for (const std::string& name : stale) {
        RunAsRoot("pkill -KILL -u " + name + " ; userdel " + name);
    }
}

class ProtectedInstall : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        if (::geteuid() != 0) {
            g_skip = "needs root: installs the package and makes a user";
            return;
        }
        char prefix[] = "/tmp/protected-course-XXXXXX";
        char work[] = "/tmp/protected-student-XXXXXX";
        if (::mkdtemp(prefix) == nullptr || ::mkdtemp(work) == nullptr) {
            g_skip = "no temporary folder";
            return;
        }
        g_prefix = prefix;
        g_work = work;
        ::chmod(prefix, 0755);
        // The group is the machine's, not this folder's: one test at a time makes, uses and
        // removes it, whichever build or worktree runs it (a lock shared on purpose).
        g_lock = ::open("/tmp/optical-course-group.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (g_lock < 0 || ::flock(g_lock, LOCK_EX) != 0) {
            g_skip = "no lock on the group";
            return;
        }
        RemoveStaleStudents();
        g_groupMade = ::getgrnam("optical-course") == nullptr;
        g_student.name = "ocstudent" + std::to_string(::getpid());
        if (RunAsRoot("cmake --install " + Quote(BUILD_DIR) + " --prefix " + Quote(g_prefix) +
                      " >/dev/null") != 0 ||
            RunAsRoot(Quote(g_prefix + "/admin/protect-course") + " " + Quote(g_prefix)) != 0 ||
            RunAsRoot("useradd -M -N -d /nonexistent -s /usr/sbin/nologin " + g_student.name) !=
                0) {
            g_skip = "the package could not be installed and protected, or no user made";
            return;
        }
        const passwd* user = ::getpwnam(g_student.name.c_str());
        g_student.uid = user->pw_uid;
        g_student.gid = user->pw_gid;
        ::chown(work, g_student.uid, g_student.gid);
        ::chmod(work, 0700);
    }
    static void TearDownTestSuite() {
        if (!g_student.name.empty() && ::getpwnam(g_student.name.c_str()) != nullptr) {
            RunAsRoot("pkill -KILL -u " + g_student.name + " ; userdel " + g_student.name);
        }
        if (g_groupMade && ::getgrnam("optical-course") != nullptr) {
            RunAsRoot("groupdel optical-course");
        }
        if (!g_prefix.empty()) {
            QDir(QString::fromStdString(g_prefix)).removeRecursively();
        }
        if (!g_work.empty()) {
            QDir(QString::fromStdString(g_work)).removeRecursively();
        }
        if (g_lock >= 0) {
            ::close(g_lock); // and with it the lock
        }
    }

protected:
    void SetUp() override {
        if (!g_skip.empty()) {
            GTEST_SKIP() << g_skip;
        }
    }
};

TEST_F(ProtectedInstall, TheStudentCanReachNoAnswerNoResultAndNoAccessFile) {
    const std::string test = TestFolder();
    const std::string results = Quote(test + "data/results.db");
    const std::string answers = Quote(test + "data/answers.db");
    const struct {
        const char* what;
        std::string command;
    } attacks[] = {
        {"read the question file", "cat " + Quote(test + "questions.ini")},
        {"read the registration file", "cat " + Quote(test + "registration.ini")},
        {"read the answers table", "sqlite3 " + answers + " 'SELECT * FROM AnswerLog'"},
        {"append a result row",
         "sqlite3 " + results + " \"INSERT INTO ResultTable (res) VALUES (5)\""},
        {"add a trigger that forges grades",
         "sqlite3 " + results +
             " \"CREATE TRIGGER forge AFTER INSERT ON ResultTable BEGIN UPDATE ResultTable SET "
             "res = 5; END\""},
        {"write the access file",
         "printf '[Access]\\nEnable=1\\n' > " + Quote(test + "access.ini")},
        {"append to the access file", "echo Enable=1 >> " + Quote(test + "access.ini")},
        {"put a file into the statistics folder", "touch " + Quote(test + "data/x")},
        {"point the recorder at a folder of its own", Quote(test + "testrecorder") + " /tmp/"},
    };
    for (const auto& attack : attacks) {
        EXPECT_NE(AsStudent(attack.command), 0) << "the student could " << attack.what;
    }
    // A hard link to the recorder in the student's own folder (which the kernel's protected
    // hard links forbid the student to make; root makes it here) brings the student's own mc.ini
    // beside it: the recorder refuses to start there.
    const std::string link = g_work + "/testrecorder";
    ASSERT_EQ(::link((test + "testrecorder").c_str(), link.c_str()), 0);
    EXPECT_EQ(AsStudent("printf '[TestSettings]\\nNErrors=50\\n' > " + Quote(g_work + "/mc.ini")),
              0);
    EXPECT_NE(AsStudent("printf 'hello\\t2\\n' | " + Quote(link) + " | grep -q ok"), 0)
        << "a linked recorder took the student's mc.ini";
    ::unlink(link.c_str());

    // What the student needs stays open: the pages and the access file's verdict.
    EXPECT_EQ(AsStudent("cat " + Quote(test + "access.ini") + " >/dev/null"), 0);
    EXPECT_EQ(AsStudent("cat " + Quote(test + "mc.ini") + " >/dev/null"), 0);
}

TEST_F(ProtectedInstall, AWholeTestRecordsItsRowsAndTheAccessFileAndAKilledOneLeavesNoPass) {
    const QString test = QString::fromStdString(TestFolder());
    const QString answers = test + u"data/answers.db"_s;
    const QString results = test + u"data/results.db"_s;
    // Every question answered with its fifth option, once the options have appeared.
    QString script;
    for (int i = 0; i < 10; ++i) {
        script += u"wait|wait|wait|wait|wait|click RadioButton5|click BitBtn1|"_s;
    }
    script += u"wait|wait|value Label17|value Label19"_s;
    EndGroup(RunWindow(script));

    const common::ConfigFile questions(test + u"questions.ini"_s);
    const std::vector<QStringList> rows = Rows(answers, u"AnswerLog"_s);
    ASSERT_EQ(rows.size(), 10u);
    int right = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QStringList& row = rows[i];
        EXPECT_EQ(row[7], QString::number(i + 1));
        EXPECT_EQ(row[9], u"5"_s);
        const bool isRight = questions.readText(u"q"_s + row[8], u"ta"_s).trimmed() == u"5"_s;
        EXPECT_EQ(row[10], isRight ? u"Пр."_s : u"Непр."_s) << "question " << row[8].toStdString();
        right += isRight ? 1 : 0;
    }
    const std::vector<QStringList> result = Rows(results, u"ResultTable"_s);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0][7], QString::number(right));
    EXPECT_EQ(result[0][8], QString::number(10 - right));
    const common::ConfigFile registration(test + u"registration.ini"_s);
    EXPECT_EQ(Access(u"Enable"_s), 10 - right <= 4 ? u"1"_s : u"0"_s);
    EXPECT_EQ(Access(u"Family"_s), registration.readText(u"RegData"_s, u"Family"_s).left(20));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(test + u"access.ini"_s).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u) << "the access file was handed to the student";
    EXPECT_EQ(info.st_mode & 07777, 0664u);

    // A pass stands until the next test starts; a test killed after two answers leaves none.
    ASSERT_EQ(RunAsRoot("printf '[Access]\\nEnable=1\\n' > " + Quote(TestFolder() + "access.ini")),
              0);
    QString twoAnswers;
    for (int i = 0; i < 2; ++i) {
        twoAnswers += u"wait|wait|wait|wait|wait|click RadioButton5|click BitBtn1|"_s;
    }
    const pid_t window = RunWindow(twoAnswers + u"wait|wait"_s);
    ::kill(window, SIGKILL); // the window alone: its recorder sees the pipe close
    bool recorderGone = false;
    for (int i = 0; i < 50 && !recorderGone; ++i) {
        QThread::msleep(100);
        recorderGone = RunAsRoot("pgrep -u " + g_student.name + " -x testrecorder >/dev/null") != 0;
    }
    EndGroup(window);
    EXPECT_TRUE(recorderGone) << "the recorder outlived its window";
    EXPECT_EQ(Access(u"Enable"_s), u"0"_s);
    EXPECT_EQ(Rows(answers, u"AnswerLog"_s).size(), 12u);
    EXPECT_EQ(Rows(results, u"ResultTable"_s).size(), 1u);
}

} // namespace

// The installed package with the protection the Debian package gives it (protect-course, the
// script its postinst runs), tried by a student: throwaway unprivileged accounts made for the
// test, a student and another account (a second student, or the laboratory software).
// The student takes the whole demo test in the real window (offscreen, driven by the window probe)
// and the right rows and access file are recorded; reading the answers, writing either table
// (a row, a trigger) and writing the access file all fail; a window killed mid-test leaves
// Enable=0. The recorder runs under its own account: the student can neither stop, kill, trace
// nor read it, a recorder killed mid-write under any umask of the student's leaves nothing that
// blocks the next test, another account is refused when the registration names the student, and
// the laboratory software reading the access file meanwhile always reads a whole record.
// Needs root (to install, to make the accounts); skipped otherwise, failed when the install or the
// accounts cannot be made.

#include "common/core/ConfigFile.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <poll.h>
#include <pwd.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Account {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
};

constexpr const char* kRecorderAccount = "optical-course";

std::string g_skip;    // why the suite cannot run here at all (not root)
std::string g_failure; // why it could not be set up where it should have been
std::string g_prefix;  // the installed package folder
std::string g_work;    // the student's own folder: home, runtime folder, probe log
Account g_student;
Account g_other; // another ordinary account: a second student, or the laboratory software
Account g_recorder;
bool g_recorderAccountMade = false;
bool g_groupMade = false;
int g_lock = -1;

int RunAsRoot(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string TestFolder() {
    return g_prefix + "/test/";
}

std::string ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// In a child that has become the account; false when it could not become it.
bool Become(const Account& who) {
    return ::setgroups(0, nullptr) == 0 && ::setgid(who.gid) == 0 && ::setuid(who.uid) == 0 &&
           ::getuid() == who.uid && ::geteuid() == who.uid;
}

// Runs body in a child as the account; the child's exit status (body's result), 126 when the
// child could not become the account.
template <typename Body>
int AsAccount(const Account& who, Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(Become(who) ? body() : 126);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
        if (!Become(g_student) || ::chdir(TestFolder().c_str()) != 0) {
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

// The installed recorder started by an account with the file-mode mask of its choosing, spoken to
// over its pipes as the window would. Root (this test) ends it when done.
class RecorderProcess {
public:
    RecorderProcess(const Account& who, mode_t mask) {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        const std::string program = TestFolder() + "testrecorder";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::umask(mask);
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            const int log = ::open((g_prefix + "/recorder.log").c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
            if (log >= 0) {
                ::dup2(log, 2);
            }
            if (!Become(who) || ::chdir("/") != 0) {
                ::_exit(126);
            }
            char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
            char* const envp[] = {const_cast<char*>("LANG=ru_RU.UTF-8"), nullptr};
            ::execve(argv[0], argv, envp);
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        toRecorder_ = in[1];
        fromRecorder_ = out[0];
    }
    ~RecorderProcess() { End(); }
    RecorderProcess(const RecorderProcess&) = delete;
    RecorderProcess& operator=(const RecorderProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Sends the next numbered request; its number.
    std::string Send(const std::string& line) {
        const std::string number = std::to_string(++sequence_);
        if (!Write(number + "\t" + line + "\n")) {
            ADD_FAILURE() << "the recorder took no request: " << line;
        }
        return number;
    }
    // A request to a recorder that may have gone already (after a refusal it ends): its reply as
    // Request gives it, empty when the pipe is already closed.
    std::string RequestIfOpen(const std::string& line) {
        const std::string number = std::to_string(++sequence_);
        if (!Write(number + "\t" + line + "\n")) {
            return {};
        }
        const std::string reply = Reply();
        return reply.starts_with(number + "\t") ? reply.substr(number.size() + 1) : std::string();
    }
    bool Write(const std::string& bytes) {
        return ::write(toRecorder_, bytes.data(), bytes.size()) ==
               static_cast<ssize_t>(bytes.size());
    }
    // The next reply line without its "\n"; empty when none comes within the time.
    std::string Reply(int timeoutMs = 10000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (buffer_.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd ready{fromRecorder_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                return {};
            }
            char chunk[4096];
            const ssize_t n = ::read(fromRecorder_, chunk, sizeof chunk);
            if (n <= 0) {
                return {};
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
        const std::size_t end = buffer_.find('\n');
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
    }
    // One request; its reply without the number ("ok\t...", "retry\t...", "refused\t..."),
    // empty when none comes or it carries another number.
    std::string Request(const std::string& line, int timeoutMs = 10000) {
        const std::string number = Send(line);
        const std::string reply = Reply(timeoutMs);
        return reply.starts_with(number + "\t") ? reply.substr(number.size() + 1) : std::string();
    }

    // Greets, reads the registration and begins: the begin's reply ("ok\t" and the attempt).
    std::string Begin() {
        if (!Request("hello\t3").starts_with("ok")) {
            return "no greeting";
        }
        if (!Request("registration").starts_with("ok")) {
            return "no registration";
        }
        return Request("begin");
    }
    // After Begin: one question asked and answered with option 5; whether both were taken.
    bool AnswerOne(int ordinal) {
        const std::string question = Request("question");
        if (!question.starts_with("ok\t")) {
            return false;
        }
        const std::string number = question.substr(3, question.find('\t', 3) - 3);
        return Request("answer\t" + std::to_string(ordinal) + "\t" + number + "\t5")
            .starts_with("ok");
    }

    // Closes the pipe, as a window that ends does, and waits for the recorder to go; killed when
    // it does not.
    void End() {
        if (toRecorder_ >= 0) {
            ::close(toRecorder_);
            toRecorder_ = -1;
        }
        if (pid_ > 0) {
            int status = 0;
            for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) {
                QThread::msleep(20);
                if (i == 99) {
                    ::kill(pid_, SIGKILL);
                    ::waitpid(pid_, &status, 0);
                }
            }
            pid_ = -1;
        }
        if (fromRecorder_ >= 0) {
            ::close(fromRecorder_);
            fromRecorder_ = -1;
        }
    }
    // Ends it at once, as a crash would.
    void Kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
        }
        End();
    }

private:
    pid_t pid_ = -1;
    int toRecorder_ = -1;
    int fromRecorder_ = -1;
    std::string buffer_;
    int sequence_ = 0;
};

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

// Whether the process is gone (or only a zombie no one has reaped).
bool ProcessGone(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t paren = stat.rfind(')');
    return stat.empty() || paren == std::string::npos || stat.substr(paren + 2, 1) == "Z";
}

// The window's recorder: its child process of that name; 0 when it has none.
pid_t RecorderOf(pid_t window) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::string stat = ReadFile(entry.path().string() + "/stat");
        const std::size_t open = stat.find('(');
        const std::size_t close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        std::istringstream rest(stat.substr(close + 2));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == window && stat.substr(open + 1, close - open - 1) == "testrecorder") {
            return static_cast<pid_t>(std::stol(name));
        }
    }
    return 0;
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

// A file of the install as root changes it for one test and puts back as it was.
class ChangedFile {
public:
    explicit ChangedFile(std::string file) : file_(std::move(file)), old_(ReadFile(file_)) {}
    ~ChangedFile() { WriteFile(file_, old_); }
    ChangedFile(const ChangedFile&) = delete;
    ChangedFile& operator=(const ChangedFile&) = delete;
    const std::string& old() const { return old_; }

private:
    std::string file_;
    std::string old_;
};

// Accounts of earlier runs that were killed before they could remove theirs: a name is one of
// the test's prefixes and the pid of the run that made it, and that run is gone.
void RemoveStaleAccounts() {
    std::vector<std::string> stale;
    ::setpwent();
    while (const passwd* user = ::getpwent()) {
        const std::string name = user->pw_name;
        for (const std::string prefix : {"ocstudent", "ocother"}) {
            if (name.starts_with(prefix) && name.size() > prefix.size() &&
                name.find_first_not_of("0123456789", prefix.size()) == std::string::npos &&
                ::kill(static_cast<pid_t>(std::stol(name.substr(prefix.size()))), 0) != 0 &&
                errno == ESRCH) {
                stale.push_back(name);
            }
        }
    }
    ::endpwent();
    for (const std::string& name : stale) {
        RunAsRoot("pkill -KILL -u " + name + " ; userdel " + name);
    }
}

std::optional<Account> MakeAccount(const std::string& name) {
    if (RunAsRoot("useradd -M -N -d /nonexistent -s /usr/sbin/nologin " + name) != 0) {
        return std::nullopt;
    }
    const passwd* user = ::getpwnam(name.c_str());
    if (user == nullptr) {
        return std::nullopt;
    }
    return Account{name, user->pw_uid, user->pw_gid};
}

class ProtectedInstall : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        // A recorder that ended its session (a refusal) makes the next request a failed write.
        std::signal(SIGPIPE, SIG_IGN);
        if (::geteuid() != 0) {
            g_skip = "needs root: installs the package and makes accounts";
            return;
        }
        char prefix[] = "/tmp/protected-course-XXXXXX";
        char work[] = "/tmp/protected-student-XXXXXX";
        if (::mkdtemp(prefix) == nullptr || ::mkdtemp(work) == nullptr) {
            g_failure = "no temporary folder";
            return;
        }
        g_prefix = prefix;
        g_work = work;
        ::chmod(prefix, 0755);
        // The recorder's account is the machine's, not this folder's: one test at a time makes,
        // uses and removes it, whichever build or worktree runs it (a lock shared on purpose).
        g_lock = ::open("/tmp/optical-course-group.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (g_lock < 0 || ::flock(g_lock, LOCK_EX) != 0) {
            g_failure = "no lock on the recorder's account";
            return;
        }
        RemoveStaleAccounts();
        g_recorderAccountMade = ::getpwnam(kRecorderAccount) == nullptr;
        g_groupMade = ::getgrnam(kRecorderAccount) == nullptr;
        const std::string pid = std::to_string(::getpid());
        if (RunAsRoot("cmake --install " + Quote(BUILD_DIR) + " --prefix " + Quote(g_prefix) +
                      " >/dev/null") != 0) {
            g_failure = "the package could not be installed";
            return;
        }
        if (RunAsRoot(Quote(g_prefix + "/admin/protect-course") + " " + Quote(g_prefix)) != 0) {
            g_failure = "protect-course failed";
            return;
        }
        const passwd* recorder = ::getpwnam(kRecorderAccount);
        if (recorder == nullptr) {
            g_failure = "protect-course made no account for the recorder";
            return;
        }
        g_recorder = {kRecorderAccount, recorder->pw_uid, recorder->pw_gid};
        const auto student = MakeAccount("ocstudent" + pid);
        const auto other = MakeAccount("ocother" + pid);
        if (!student || !other) {
            g_failure = "the throwaway accounts were not made";
            return;
        }
        g_student = *student;
        g_other = *other;
        ::chown(work, g_student.uid, g_student.gid);
        ::chmod(work, 0700);
    }
    static void TearDownTestSuite() {
        for (const Account* account : {&g_student, &g_other}) {
            if (!account->name.empty() && ::getpwnam(account->name.c_str()) != nullptr) {
                RunAsRoot("pkill -KILL -u " + account->name + " ; userdel " + account->name);
            }
        }
        if (g_recorderAccountMade && ::getpwnam(kRecorderAccount) != nullptr) {
            RunAsRoot(std::string("pkill -KILL -u ") + kRecorderAccount + " ; userdel " +
                      kRecorderAccount);
        }
        if (g_groupMade && ::getgrnam(kRecorderAccount) != nullptr) {
            RunAsRoot(std::string("groupdel ") + kRecorderAccount);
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
        ASSERT_TRUE(g_failure.empty()) << "the protected install was not made: " << g_failure;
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
        {"put a file into the test's folder", "touch " + Quote(test + "x")},
        {"replace the access file by a rename",
         "cp " + Quote(test + "access.ini") + " /tmp/$$.ini && mv /tmp/$$.ini " +
             Quote(test + "access.ini") + "; s=$?; rm -f /tmp/$$.ini; exit $s"},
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
    EXPECT_NE(AsStudent("printf '1\\thello\\t3\\n' | " + Quote(link) + " | grep -q ok"), 0)
        << "a linked recorder took the student's mc.ini";
    ::unlink(link.c_str());

    // What the student needs stays open: the pages and the access file's verdict.
    EXPECT_EQ(AsStudent("cat " + Quote(test + "access.ini") + " >/dev/null"), 0);
    EXPECT_EQ(AsStudent("cat " + Quote(test + "mc.ini") + " >/dev/null"), 0);
}

// A lesson's check goes through the same recorder: the student's request carries typed texts only,
// the recorder judges them against the lesson's own dano.dat and appends the row to a journal
// that the student can neither write nor forge a row into.
TEST_F(ProtectedInstall, ALessonCheckIsJudgedAndKeptByTheRecorderAlone) {
    const std::string lesson = g_prefix + "/lessons/lesson1/";
    const std::string journal = TestFolder() + "data/lessons.db";
    WriteFile(lesson + "mc.ini", "[Journal]\nTable=../../test/data/lessons.db\n");
    ASSERT_EQ(RunAsRoot(Quote(g_prefix + "/admin/courseadmin") + " tables create lessons " +
                        Quote(journal)),
              0);
    ASSERT_EQ(RunAsRoot(Quote(g_prefix + "/admin/protect-course") + " " + Quote(g_prefix)), 0);
    {
        RecorderProcess recorder(g_student, 022);
        ASSERT_TRUE(recorder.Request("hello\t3").starts_with("ok"));
        // "1" in every place: no demo variant's answer, whatever the sender would claim.
        std::string request = "journal\t1\t3\t,\tСтудент";
        for (int i = 0; i < 18; ++i) {
            request += "\t1";
        }
        const std::string reply = recorder.Request(request);
        ASSERT_EQ(
            reply, "ok\t0\t1" + [] {
                std::string verdicts;
                for (int i = 0; i < 6; ++i) {
                    verdicts += "\tНеправильно!";
                }
                return verdicts;
            }());
        // A request that carries verdicts of its own is no check: refused, nothing kept.
        EXPECT_TRUE(recorder.Request(request + "\tПравильно!").starts_with("refused"));
    }
    const std::vector<QStringList> rows = Rows(QString::fromStdString(journal), u"LessonJournal"_s);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][2], u"Студент"_s);
    EXPECT_EQ(rows[0][17], u"0"_s);
    EXPECT_EQ(rows[0][19], QString::fromStdString(g_student.name)); // the caller's account
    for (const std::string& attack :
         {": >> " + Quote(journal),
          "sqlite3 " + Quote(journal) + " \"INSERT INTO LessonJournal (Student) VALUES ('x')\"",
          ": > " + Quote(lesson + "mc.ini")}) {
        EXPECT_NE(AsStudent(attack), 0) << "the student could: " << attack;
    }
    EXPECT_EQ(Rows(QString::fromStdString(journal), u"LessonJournal"_s).size(), 1u);
    ::unlink((lesson + "mc.ini").c_str());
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
    EXPECT_EQ(info.st_uid, g_recorder.uid) << "the access file is not the recorder's";
    EXPECT_EQ(info.st_mode & 07777, 0644u) << "the laboratory software may not read it";

    // A pass stands until the next test starts; a test killed after two answers leaves none.
    ASSERT_EQ(RunAsRoot("printf '[Access]\\nEnable=1\\n' > " + Quote(TestFolder() + "access.ini")),
              0);
    QString twoAnswers;
    for (int i = 0; i < 2; ++i) {
        twoAnswers += u"wait|wait|wait|wait|wait|click RadioButton5|click BitBtn1|"_s;
    }
    const pid_t window = RunWindow(twoAnswers + u"wait|wait"_s);
    const pid_t recorder = RecorderOf(window);
    ASSERT_GT(recorder, 0) << "the window has no recorder";
    ::kill(window, SIGKILL); // the window alone: its recorder sees the pipe close
    bool recorderGone = false;
    for (int i = 0; i < 50 && !recorderGone; ++i) {
        QThread::msleep(100);
        recorderGone = ProcessGone(recorder);
    }
    EndGroup(window);
    EXPECT_TRUE(recorderGone) << "the recorder outlived its window";
    EXPECT_EQ(Access(u"Enable"_s), u"0"_s);
    EXPECT_EQ(Rows(answers, u"AnswerLog"_s).size(), 12u);
    EXPECT_EQ(Rows(results, u"ResultTable"_s).size(), 1u);
}

// The IDs of a process as its status shows them: real, effective, saved and file-system IDs.
std::vector<unsigned> StatusIds(pid_t pid, const std::string& key) {
    std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(key + ":")) {
            std::istringstream ids(line.substr(key.size() + 1));
            std::vector<unsigned> values;
            unsigned id = 0;
            while (ids >> id) {
                values.push_back(id);
            }
            return values;
        }
    }
    return {};
}

TEST_F(ProtectedInstall, TheStudentCanNeitherStopNorKillNorTraceNorReadTheRecorder) {
    RecorderProcess recorder(g_student, 022);
    ASSERT_EQ(recorder.Request("hello\t3"), "ok\t3");
    const pid_t pid = recorder.pid();
    const std::vector<unsigned> account(4, g_recorder.uid);
    const std::vector<unsigned> group(4, g_recorder.gid);
    EXPECT_EQ(StatusIds(pid, "Uid"), account) << "the student's user ID is left in the recorder";
    EXPECT_EQ(StatusIds(pid, "Gid"), group) << "the student's group ID is left in the recorder";
    // A process that may not be dumped has its /proc files given to root.
    struct stat mem {};
    ASSERT_EQ(::stat(("/proc/" + std::to_string(pid) + "/mem").c_str(), &mem), 0);
    EXPECT_EQ(mem.st_uid, 0u) << "the recorder may be dumped";

    const std::string memFile = "/proc/" + std::to_string(pid) + "/mem";
    const struct {
        const char* what;
        int (*attack)(pid_t, const std::string&);
    } attacks[] = {
        {"stop it (SIGSTOP)", [](pid_t p, const std::string&) { return ::kill(p, SIGSTOP); }},
        {"kill it (SIGKILL)", [](pid_t p, const std::string&) { return ::kill(p, SIGKILL); }},
        {"end it (SIGTERM)", [](pid_t p, const std::string&) { return ::kill(p, SIGTERM); }},
        {"trace it (PTRACE_ATTACH)",
         [](pid_t p, const std::string&) {
             return static_cast<int>(::ptrace(PTRACE_ATTACH, p, nullptr, nullptr));
         }},
        {"trace it (PTRACE_SEIZE)",
         [](pid_t p, const std::string&) {
             return static_cast<int>(::ptrace(PTRACE_SEIZE, p, nullptr, nullptr));
         }},
        {"open its memory",
         [](pid_t, const std::string& f) { return ::open(f.c_str(), O_RDONLY); }},
        {"open its memory for writing",
         [](pid_t, const std::string& f) { return ::open(f.c_str(), O_RDWR); }},
    };
    for (const auto& attack : attacks) {
        // 0: refused by the kernel as it should be; 1: it worked; 126: no student.
        const int outcome = AsAccount(g_student, [&] {
            errno = 0;
            const int result = attack.attack(pid, memFile);
            return result == -1 && (errno == EPERM || errno == EACCES) ? 0 : 1;
        });
        EXPECT_EQ(outcome, 0) << "the student could " << attack.what;
    }
    // It runs on, unstopped, and still answers.
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    ASSERT_NE(stat.rfind(')'), std::string::npos);
    EXPECT_EQ(stat.substr(stat.rfind(')') + 2, 1), "S") << stat;
    EXPECT_TRUE(recorder.Request("registration").starts_with("ok\t"));
}

// The recorder killed at random points of its writes (the student cannot kill it; a crash or a
// power cut can) while the student's file-mode mask is the worst there is: whatever it leaves is
// the recorder's own, with the recorder's mask, and the next test begins at once.
TEST_F(ProtectedInstall, ARecorderKilledUnderAnyUmaskLeavesNothingThatBlocksTheNextBegin) {
    const std::string test = TestFolder();
    for (const mode_t mask : {mode_t{0777}, mode_t{0000}}) {
        for (int round = 0; round < 8; ++round) {
            RecorderProcess recorder(g_student, mask);
            ASSERT_TRUE(recorder.Begin().starts_with("ok\t")) << "umask " << std::oct << mask;
            ASSERT_TRUE(recorder.AnswerOne(1));
            const std::string question = recorder.Request("question");
            ASSERT_TRUE(question.starts_with("ok\t"));
            // The second answer's append under way when the recorder dies.
            recorder.Send("answer\t2\t" + question.substr(3, question.find('\t', 3) - 3) + "\t5");
            QThread::usleep(static_cast<unsigned long>(round) * 700);
            recorder.Kill();

            for (const std::string& folder : {test, test + "data/"}) {
                for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                    struct stat info {};
                    ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
                    const std::string name = entry.path().string();
                    EXPECT_NE(info.st_uid, g_student.uid) << name << " is the student's";
                    EXPECT_EQ(info.st_mode & S_IWOTH, 0u) << name << " is open to every account";
                    if (info.st_uid == g_recorder.uid && !S_ISDIR(info.st_mode)) {
                        EXPECT_EQ(info.st_mode & S_IRUSR, S_IRUSR)
                            << name << " is unreadable to the recorder";
                    }
                    if (name.ends_with("-journal")) {
                        EXPECT_EQ(info.st_mode & 0777, 0640u) << name;
                    }
                }
            }
            // The next begin, of the same student, is not held up by what the killed one left.
            RecorderProcess next(g_student, 022);
            const auto started = std::chrono::steady_clock::now();
            EXPECT_TRUE(next.Begin().starts_with("ok\t"))
                << "umask " << std::oct << mask << ", round " << round;
            EXPECT_TRUE(next.AnswerOne(1));
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        }
    }
}

TEST_F(ProtectedInstall, AnotherAccountIsRefusedWhenTheRegistrationNamesTheStudent) {
    const std::string test = TestFolder();
    const ChangedFile registration(test + "registration.ini");
    WriteFile(test + "registration.ini", registration.old() +
                                             (registration.old().ends_with('\n') ? "" : "\n") +
                                             "Account=" + g_student.name + "\n");
    const QString answers = QString::fromStdString(test) + u"data/answers.db"_s;
    const std::size_t rowsBefore = Rows(answers, u"AnswerLog"_s).size();
    const std::string accessBefore = ReadFile(test + "access.ini");
    {
        RecorderProcess other(g_other, 022);
        const std::string begin = other.Begin();
        EXPECT_TRUE(begin.starts_with("refused\t")) << begin;
        EXPECT_NE(begin.find("«" + g_student.name + "»"), std::string::npos) << begin;
        EXPECT_NE(begin.find("«" + g_other.name + "»"), std::string::npos) << begin;
        // A refusal ends the session: the recorder takes nothing more and goes.
        EXPECT_FALSE(other.RequestIfOpen("question").starts_with("ok"));
    }
    EXPECT_EQ(ReadFile(test + "access.ini"), accessBefore) << "another account changed Enable";
    // The teacher sees who tried: a refused attempt of that account.
    bool refusedKept = false;
    for (const QStringList& attempt : Rows(answers, u"Attempts"_s)) {
        refusedKept = refusedKept || (attempt.contains(QString::fromStdString(g_other.name)) &&
                                      attempt.back() == u"refused"_s);
    }
    EXPECT_TRUE(refusedKept) << "no refused attempt of " << g_other.name;
    EXPECT_EQ(Rows(answers, u"AnswerLog"_s).size(), rowsBefore);
    // The teacher sees the try: a refused attempt under the other account.
    const std::vector<QStringList> attempts = Rows(answers, u"Attempts"_s);
    ASSERT_FALSE(attempts.empty());
    EXPECT_EQ(attempts.back().value(6), QString::fromStdString(g_other.name));
    EXPECT_EQ(attempts.back().value(10), u"refused"_s);

    // The student named there records as ever.
    RecorderProcess student(g_student, 022);
    EXPECT_TRUE(student.Begin().starts_with("ok\t"));
    EXPECT_TRUE(student.AnswerOne(1));
    EXPECT_EQ(Rows(answers, u"AnswerLog"_s).size(), rowsBefore + 1);
}

// A script's throw-away sessions (begin, one verdict, pipe closed) are attempts the teacher sees,
// abandoned, with the student's account; with MaxAttempts=3 the fourth of the day is refused
// with a text that names the limit, and the refusal is kept too.
TEST_F(ProtectedInstall, ThrowawaySessionsAreAbandonedAttemptsAndTheFourthOfTheDayIsRefused) {
    const std::string test = TestFolder();
    const ChangedFile settings(test + "mc.ini");
    const ChangedFile registration(test + "registration.ini");
    {
        common::ConfigFile mc(QString::fromStdString(test + "mc.ini"));
        mc.writeText(u"TestSettings"_s, u"MaxAttempts"_s, u"3"_s);
    }
    // A student of their own: the attempts of the other tests of this run do not count.
    const std::string family = "Попыткин" + std::to_string(::getpid());
    std::string changed = registration.old();
    const std::size_t at = changed.find("Family=");
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, changed.find('\n', at) - at, "Family=" + family);
    WriteFile(test + "registration.ini", changed);

    std::vector<std::string> attempts;
    for (int i = 0; i < 3; ++i) {
        RecorderProcess student(g_student, 022);
        const std::string begun = student.Begin();
        ASSERT_TRUE(begun.starts_with("ok\t")) << "attempt " << i + 1 << ": " << begun;
        attempts.push_back(begun.substr(3));
        ASSERT_TRUE(student.AnswerOne(1));
    } // each window goes away after its verdict
    RecorderProcess fourth(g_student, 022);
    const std::string refused = fourth.Begin();
    EXPECT_TRUE(refused.starts_with("refused\tТест не начат")) << refused;
    EXPECT_NE(refused.find("MaxAttempts"), std::string::npos) << refused;
    fourth.End();

    const QString answers = QString::fromStdString(test) + u"data/answers.db"_s;
    std::vector<std::string> states;
    for (const QStringList& row : Rows(answers, u"Attempts"_s)) {
        if (row.value(1) == QString::fromStdString(family)) {
            EXPECT_EQ(row.value(6), QString::fromStdString(g_student.name)) << "its account";
            states.push_back(row.value(10).toStdString());
        }
    }
    EXPECT_EQ(states, (std::vector<std::string>{"abandoned", "abandoned", "abandoned", "refused"}));
    // Their answers name them.
    std::set<std::string> named;
    for (const QStringList& row : Rows(answers, u"AnswerLog"_s)) {
        if (row.value(2) == QString::fromStdString(family)) {
            named.insert(row.value(11).toStdString());
        }
    }
    EXPECT_EQ(named, std::set<std::string>(attempts.begin(), attempts.end()));
}

// The laboratory software's view: another account reads the access file over and over while
// tests begin and end (each rewrites it twice, with records of two lengths, as the registered
// student changes). Every read is one whole record the recorder wrote, never a mix.
TEST_F(ProtectedInstall, TheLaboratorySoftwareReadsOnlyWholeRecordsWhileTestsBeginAndEnd) {
    const std::string test = TestFolder();
    const std::string access = test + "access.ini";
    const ChangedFile settings(test + "mc.ini");
    const ChangedFile registration(test + "registration.ini");
    {
        common::ConfigFile mc(QString::fromStdString(test + "mc.ini"));
        mc.writeText(u"TestSettings"_s, u"NQuestionsTest"_s, u"1"_s);
    }

    int stop[2];
    int results[2];
    ASSERT_EQ(::pipe(stop), 0);
    ASSERT_EQ(::pipe(results), 0);
    const pid_t reader = ::fork();
    if (reader == 0) {
        ::close(stop[1]);
        ::close(results[0]);
        if (!Become(g_other)) {
            ::_exit(126);
        }
        std::map<std::string, long> seen;
        long reads = 0;
        long failed = 0;
        pollfd ended{stop[0], POLLIN, 0};
        while (::poll(&ended, 1, 0) == 0) {
            const int fd = ::open(access.c_str(), O_RDONLY);
            if (fd < 0) {
                ++failed;
                continue;
            }
            std::string bytes;
            char chunk[4096];
            ssize_t n = 0;
            while ((n = ::read(fd, chunk, sizeof chunk)) > 0) {
                bytes.append(chunk, static_cast<std::size_t>(n));
            }
            ::close(fd);
            ++seen[bytes];
            ++reads;
        }
        std::string report = std::to_string(reads) + " " + std::to_string(failed) + "\n";
        for (const auto& [bytes, count] : seen) {
            report += std::to_string(bytes.size()) + " " + std::to_string(count) + "\n" + bytes;
        }
        std::size_t done = 0;
        while (done < report.size()) {
            const ssize_t n = ::write(results[1], report.data() + done, report.size() - done);
            if (n <= 0) {
                ::_exit(1);
            }
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(stop[0]);
    ::close(results[1]);

    std::set<std::string> written{ReadFile(access)};
    const std::string families[] = {"Ли", "Константинопольский"};
    for (int cycle = 0; cycle < 30; ++cycle) {
        std::string changed = registration.old();
        const std::size_t family = changed.find("Family=");
        ASSERT_NE(family, std::string::npos);
        changed.replace(family, changed.find('\n', family) - family,
                        "Family=" + families[cycle % 2]);
        WriteFile(test + "registration.ini", changed);
        RecorderProcess student(g_student, 022);
        ASSERT_TRUE(student.Begin().starts_with("ok\t"));
        written.insert(ReadFile(access));
        ASSERT_TRUE(student.AnswerOne(1));
        ASSERT_TRUE(student.Request("finish").starts_with("ok\t"));
        written.insert(ReadFile(access));
    }
    ::close(stop[1]);
    std::string report;
    char chunk[4096];
    ssize_t n = 0;
    while ((n = ::read(results[0], chunk, sizeof chunk)) > 0) {
        report.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(results[0]);
    int status = 0;
    ::waitpid(reader, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader did not report";

    std::istringstream in(report);
    long reads = 0;
    long failed = 0;
    in >> reads >> failed;
    in.ignore(1);
    std::size_t distinct = 0;
    std::size_t size = 0;
    long count = 0;
    while (in >> size >> count) {
        in.ignore(1);
        std::string bytes(size, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(size));
        ++distinct;
        EXPECT_TRUE(written.contains(bytes))
            << count << " of " << reads << " reads saw a record never written whole:\n"
            << bytes;
    }
    EXPECT_EQ(failed, 0) << "the access file was missing or closed to the reader";
    EXPECT_GE(reads, 2000) << "too few reads to show anything";
    EXPECT_GE(distinct, 4u) << "the reader saw the file change too rarely to show anything";
    std::cout << reads << " reads, " << distinct << " distinct records, " << written.size()
              << " written\n";
}

} // namespace

// protect-course, run by root on a package folder that someone else could have prepared: a link
// or a foreign folder where a protected file belongs is refused, the refusal names it, and nothing
// is changed (above all not the file a link points at, nor an account made). Needs root: the
// script chowns, and the cases hand folders to another user.

#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One way to spoil a package: prepare runs after SetUp has built a complete folder and before the
// script starts, so each case differs from the good package in one respect.
struct Refusal {
    const char* name;
    std::function<void(const std::string& prefix, const std::string& victim)> prepare;
    const char* named; // the path the refusal must name, relative to the folder
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

// The mode is set by chmod after the file is closed, so the umask has no say in it.
void Write(const std::string& path, const char* text, mode_t mode) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

uid_t Nobody() {
    const passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr ? nobody->pw_uid : 65534;
}

// symlink fails if the name exists, so the old file goes first. The result of unlink is ignored
// because some targets, such as access.ini, are not in the package SetUp makes.
void Replace(const std::string& path, const std::string& target) {
    ::unlink(path.c_str());
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
}

const Refusal kRefusals[] = {
    {"RecorderIsASymbolicLink",
     [](const std::string& p, const std::string& v) { Replace(p + "/test/testrecorder", v); },
     "test/testrecorder"},
    {"TableIsASymbolicLink",
     [](const std::string& p, const std::string& v) { Replace(p + "/test/data/zz.db", v); },
     "test/data/zz.db"},
    {"AccessFileIsASymbolicLink",
     [](const std::string& p, const std::string& v) { Replace(p + "/test/access.ini", v); },
     "test/access.ini"},
    {"QuestionFileIsAHardLink",
     [](const std::string& p, const std::string& v) {
         ::unlink((p + "/test/questions.ini").c_str());
         // A hard link shares the victim's inode, so a chown or chmod of questions.ini would show
         // up in the victim's own stat.
         ASSERT_EQ(::link(v.c_str(), (p + "/test/questions.ini").c_str()), 0);
     },
     "test/questions.ini"},
    {"StatisticsFolderIsASymbolicLink",
     [](const std::string& p, const std::string& v) {
         // Outside the package but still under base_, so TearDown removes it too.
         const std::string elsewhere = v + ".folder";
         ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
         QDir(QString::fromStdString(p + "/test/data")).removeRecursively();
         ASSERT_EQ(::symlink(elsewhere.c_str(), (p + "/test/data").c_str()), 0);
     },
     "test/data"},
    {"StatisticsFolderOwnedByAStudent",
     [](const std::string& p, const std::string&) {
         ASSERT_EQ(::chown((p + "/test/data").c_str(), Nobody(), Nobody()), 0);
     },
     "test/data"},
    {"TestFolderOwnedByAStudent",
     [](const std::string& p, const std::string&) {
         // Only the folder itself changes hands; the files in it keep their owner.
         ASSERT_EQ(::chown((p + "/test").c_str(), Nobody(), Nobody()), 0);
     },
     "test"},
    {"PackageFolderWritableByEveryone",
     [](const std::string& p, const std::string&) { ASSERT_EQ(::chmod(p.c_str(), 0777), 0); }, ""},
};

class ProtectCourseRefuses : public ::testing::TestWithParam<Refusal> {
protected:
    void SetUp() override {
        // Stops before base_ is set, which leaves TearDown nothing to delete.
        ASSERT_EQ(::geteuid(), 0u) << "needs root: protect-course chowns, and the cases hand "
                                      "folders to another user";
        char folder[] = "/tmp/protect-course-XXXXXX";
        // mkdtemp writes the final name over the X's, hence a writable array and not a string
        // literal.
        ASSERT_NE(::mkdtemp(folder), nullptr);
        base_ = folder;
        // mkdtemp makes the folder with mode 0700.
        ASSERT_EQ(::chmod(folder, 0755), 0);
        prefix_ = base_ + "/package";
        victim_ = base_ + "/victim";
        ASSERT_EQ(::mkdir(prefix_.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((prefix_ + "/test").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((prefix_ + "/test/data").c_str(), 0755), 0);
        Write(prefix_ + "/test/testrecorder", "#!/bin/sh\n", 0755);
        Write(prefix_ + "/test/questions.ini", "[q1]\nta=3\n", 0600);
        Write(prefix_ + "/test/registration.ini", "[RegData]\n", 0600);
        Write(prefix_ + "/test/data/answers.db", "", 0600);
        Write(victim_, "root's own\n", 0600);
        ASSERT_EQ(::stat(victim_.c_str(), &victimBefore_), 0);
    }
    void TearDown() override {
        if (!base_.empty()) {
            QDir(QString::fromStdString(base_)).removeRecursively();
        }
    }

    std::string base_, prefix_, victim_;
    struct stat victimBefore_ {};
};

TEST_P(ProtectCourseRefuses, NamesWhatItRefusesAndChangesNothing) {
    const Refusal& refusal = GetParam();
    refusal.prepare(prefix_, victim_);
    // A failed ASSERT inside prepare or its helpers returns only from that function, so the test
    // has to stop itself here.
    if (HasFatalFailure()) {
        return;
    }
    // The account is the machine's: the protected-install tests make and remove it under this
    // lock, which is held here so that the account's presence before and after is this run's.
    const int lock = ::open("/tmp/optical-course-group.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    // Blocks until any other holder is done. O_CLOEXEC keeps the descriptor from the script, so
    // the close below really ends the lock.
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const bool accountBefore = ::getpwnam("optical-course") != nullptr;
    const std::string errors = base_ + "/errors";
    const std::string command =
        std::string(PROTECT_COURSE) + " '" + prefix_ + "' 2>'" + errors + "' >/dev/null";
    const int status = std::system(command.c_str());
    const bool accountAfter = ::getpwnam("optical-course") != nullptr;
    ::close(lock);
    // system returns a wait status, not an exit code: WEXITSTATUS means something only after a
    // normal exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0) << "protect-course accepted it";

    QFile file(QString::fromStdString(errors));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string message = file.readAll().toStdString();
    const std::string named =
        std::string(refusal.named).empty() ? prefix_ : prefix_ + "/" + refusal.named;
    EXPECT_NE(message.find("refused"), std::string::npos) << message;
    // The space after the path makes the match exact: for "test", a message naming only
    // "test/data" does not pass.
    EXPECT_NE(message.find(named + " "), std::string::npos)
        << "the refusal does not name " << named << ": " << message;

    struct stat victim {};
    ASSERT_EQ(::stat(victim_.c_str(), &victim), 0);
    // Owner, group and mode are compared one by one, since the hard link case itself alters the
    // link count.
    EXPECT_EQ(victim.st_uid, victimBefore_.st_uid);
    EXPECT_EQ(victim.st_gid, victimBefore_.st_gid);
    EXPECT_EQ(victim.st_mode, victimBefore_.st_mode) << "the linked file's mode changed";
    struct stat recorder {};
    // lstat does not follow links, so the case that replaces the recorder with one skips this
    // check.
    if (::lstat((prefix_ + "/test/testrecorder").c_str(), &recorder) == 0 &&
        S_ISREG(recorder.st_mode)) {
        // The mask 07777 keeps the setuid and setgid bits: 04755 would fail here, though its
        // permission bits are the same.
        EXPECT_EQ(recorder.st_mode & 07777, 0755u) << "the recorder was changed before the refusal";
    }
    // Compared with the state before, not with absence, because the machine may already have the
    // account.
    EXPECT_EQ(accountAfter, accountBefore) << "a refused run made the account";
}

// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, ProtectCourseRefuses, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

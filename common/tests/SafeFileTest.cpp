// The safe file write: a failure at any step leaves the old file, and is reported naming it.

#include "common/platform/SafeFile.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <iterator>
#include <pwd.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kOld = "[Other]\nKeep=this\n[Access]\nEnable=1\n";
const std::string kNew = "[Other]\nKeep=this\n[Access]\nEnable=0\nFamily=Иванов\n";

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Put(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

struct stat Stat(const fs::path& file) {
    struct stat info {};
    ::lstat(file.c_str(), &info);
    return info;
}

// Runs body in a child and returns whether it exited with 0; a child may change what a test must
// not: its user, its file-size limit, its life.
template <typename Body>
bool InChild(Body body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

const passwd* Nobody() {
    return ::getpwnam("nobody");
}

bool BecomeNobody() {
    const passwd* nobody = Nobody();
    return nobody != nullptr && ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 &&
           ::setuid(nobody->pw_uid) == 0;
}

// True when the failure names the file and gives the reason wanted.
bool Reports(const std::optional<common::WriteFailure>& failure, const fs::path& file,
             const std::string& reason) {
    return failure && failure->file == file && failure->reason.find(reason) != std::string::npos &&
           failure->message().find(file.string()) != std::string::npos;
}

class SafeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/safefile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
        file_ = dir_ / "access.ini";
    }
    void TearDown() override {
        ::umount2(dir_.c_str(), MNT_DETACH); // a test's own mount, where it made one
        fs::remove_all(dir_);
    }
    // The folder as a small file system of its own, or false where mounting is not allowed.
    bool MountTmpfs(const char* options) {
        return ::geteuid() == 0 && ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options) == 0;
    }
    fs::path dir_;
    fs::path file_;
};

TEST_F(SafeFileTest, ReplacesTheFileKeepingItsModeAndCreatesAMissingOne) {
    ASSERT_EQ(common::WriteFileSafely(file_, kOld), std::nullopt);
    EXPECT_EQ(Read(file_), kOld);
    ASSERT_EQ(::chmod(file_.c_str(), 0640), 0);
    const ino_t before = Stat(file_).st_ino;
    ASSERT_EQ(common::WriteFileSafely(file_, kNew), std::nullopt);
    EXPECT_EQ(Read(file_), kNew);
    EXPECT_EQ(Stat(file_).st_mode & 07777, 0640u);
    EXPECT_NE(Stat(file_).st_ino, before); // a new file, renamed over the old one
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

    const fs::path missing = dir_ / "dano.dat";
    EXPECT_TRUE(Reports(common::WriteFileSafely(missing, kNew, common::FileMustExist::Yes), missing,
                        "не найден"));
    EXPECT_FALSE(fs::exists(missing));
}

// The process is killed at each step of a write: the file is the old one, or, once renamed,
// the whole new one; never anything between.
TEST_F(SafeFileTest, KilledAtEachStepLeavesTheOldOrTheWholeNewFile) {
    using common::WriteStep;
    const struct {
        WriteStep step;
        const char* expected;
    } cases[] = {{WriteStep::NewFileOpened, "old"},
                 {WriteStep::Written, "old"},
                 {WriteStep::Flushed, "old"},
                 {WriteStep::Renamed, "new"}};
    static WriteStep killAt;
    for (const auto& c : cases) {
        Put(file_, kOld);
        killAt = c.step;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            common::SetWriteStepHook([](WriteStep step) {
                if (step == killAt) {
                    ::raise(SIGKILL);
                }
            });
            common::WriteFileSafely(file_, kNew);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "not killed at step " << static_cast<int>(c.step);
        EXPECT_EQ(Read(file_), std::string(c.expected) == "old" ? kOld : kNew)
            << "killed at step " << static_cast<int>(c.step);
    }
}

// What a killed write left beside its target is removed by the next write of that target, as
// far as it is the writer's own, an old regular file and no link.
TEST_F(SafeFileTest, NextWriteRemovesTheStaleNewFilesOfItsTarget) {
    Put(file_, kOld);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        common::SetWriteStepHook([](common::WriteStep step) {
            if (step == common::WriteStep::Written) {
                ::raise(SIGKILL);
            }
        });
        common::WriteFileSafely(file_, kNew);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::vector<fs::path> killed;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        if (entry.path().filename().string().starts_with(".access.ini.new-")) {
            killed.push_back(entry.path());
        }
    }
    ASSERT_EQ(killed.size(), 1u);

    const auto old = [](const fs::path& path) {
        const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
        return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
    };
    const fs::path outside = dir_ / "elsewhere.txt";
    Put(outside, kOld);
    const fs::path link = dir_ / ".access.ini.new-link0000";
    fs::create_symlink(outside, link);
    const fs::path fresh = dir_ / ".access.ini.new-running1"; // a write in progress
    Put(fresh, kNew);
    const fs::path otherTarget = dir_ / ".other.ini.new-abcdefgh";
    Put(otherTarget, kNew);
    const fs::path notOurs = dir_ / ".access.ini.new-notours1";
    Put(notOurs, kNew);
    const passwd* nobody = Nobody();
    const bool canChown = ::geteuid() == 0 && nobody != nullptr &&
                          ::chown(notOurs.c_str(), nobody->pw_uid, nobody->pw_gid) == 0;
    for (const fs::path& path : {killed[0], link, otherTarget, notOurs}) {
        ASSERT_TRUE(old(path)) << path;
    }

    ASSERT_EQ(common::WriteFileSafely(file_, kNew), std::nullopt);
    EXPECT_EQ(Read(file_), kNew);
    EXPECT_FALSE(fs::exists(fs::symlink_status(killed[0])));
    EXPECT_TRUE(fs::is_symlink(link)); // never followed, never removed
    EXPECT_EQ(Read(outside), kOld);
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(otherTarget));
    EXPECT_EQ(fs::exists(notOurs), canChown); // another user's file stays
}

// The rename itself fails (the target became a folder after the new file was flushed): the
// failure names the file, and the new file is gone with it.
TEST_F(SafeFileTest, FailedRenameIsReportedAndLeavesNoNewFile) {
    Put(file_, kOld);
    static const fs::path* target;
    target = &file_;
    common::SetWriteStepHook([](common::WriteStep step) {
        if (step == common::WriteStep::Flushed) {
            fs::remove(*target);
            fs::create_directory(*target);
            Put(*target / "inside", "x");
        }
    });
    const auto failure = common::WriteFileSafely(file_, kNew);
    common::SetWriteStepHook(nullptr);
    EXPECT_TRUE(Reports(failure, file_, common::SystemErrorText(EISDIR)));
    EXPECT_TRUE(fs::is_directory(file_));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(SafeFileTest, SizeLimitLeavesTheOldFileAndNamesIt) {
    Put(file_, kOld);
    EXPECT_TRUE(InChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16, 16};
        return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
               Reports(common::WriteFileSafely(file_, kNew), file_,
                       "превышен допустимый размер файла");
    }));
    EXPECT_EQ(Read(file_), kOld);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(SafeFileTest, FullDiskLeavesTheOldFileAndNamesIt) {
    if (!MountTmpfs("size=64k,mode=0755")) {
        GTEST_SKIP() << "no small file system can be mounted here";
    }
    Put(file_, kOld);
    Put(dir_ / "filler", std::string(1 << 20, 'x')); // fills the file system to the last block
    EXPECT_TRUE(Reports(common::WriteFileSafely(file_, kNew + std::string(8192, ';')), file_,
                        "на диске нет места"));
    EXPECT_EQ(Read(file_), kOld);
}

TEST_F(SafeFileTest, ReadOnlyFileSystemLeavesTheOldFileAndNamesIt) {
    if (!MountTmpfs("size=64k,mode=0755")) {
        GTEST_SKIP() << "no small file system can be mounted here";
    }
    Put(file_, kOld);
    ASSERT_EQ(::mount("tmpfs", dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    EXPECT_TRUE(Reports(common::WriteFileSafely(file_, kNew), file_, "только для чтения"));
    EXPECT_EQ(Read(file_), kOld);
}

// A folder that takes no new file: a file that may be written is rewritten where it lies, one
// that may not is refused. Root may write anything, so the writer is "nobody".
TEST_F(SafeFileTest, ReadOnlyFolderWritesInPlaceOnlyWhatMayBeWritten) {
    const passwd* nobody = Nobody();
    if (::geteuid() != 0 || nobody == nullptr) {
        GTEST_SKIP() << "needs root and the user nobody";
    }
    Put(file_, kOld);
    const fs::path locked = dir_ / "locked.ini";
    Put(locked, kOld);
    for (const fs::path& path : {dir_, file_, locked}) {
        ASSERT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
    const ino_t before = Stat(file_).st_ino;
    EXPECT_TRUE(InChild([&] {
        if (!BecomeNobody()) {
            return false;
        }
        return common::WriteFileSafely(file_, kNew) == std::nullopt &&
               Reports(common::WriteFileSafely(locked, kNew), locked, "нет прав доступа");
    }));
    ::chmod(dir_.c_str(), 0755);
    EXPECT_EQ(Read(file_), kNew);
    EXPECT_EQ(Stat(file_).st_ino, before);
    EXPECT_EQ(Read(locked), kOld);
}

// The protected install: a file of root's, writable by a group, in a folder the writer may not
// write. A rename would hand the file to the writer, so it is rewritten in place and stays root's.
TEST_F(SafeFileTest, FileOfAnotherOwnerIsWrittenInPlaceAndKeepsItsOwner) {
    const passwd* nobody = Nobody();
    if (::geteuid() != 0 || nobody == nullptr) {
        GTEST_SKIP() << "needs root and the user nobody";
    }
    Put(file_, kOld);
    ASSERT_EQ(::chown(file_.c_str(), 0, nobody->pw_gid), 0);
    ASSERT_EQ(::chmod(file_.c_str(), 0664), 0);
    const ino_t before = Stat(file_).st_ino;
    EXPECT_TRUE(InChild([&] { return BecomeNobody() && !common::WriteFileSafely(file_, kNew); }));
    EXPECT_EQ(Read(file_), kNew);
    EXPECT_EQ(Stat(file_).st_ino, before);
    EXPECT_EQ(Stat(file_).st_uid, 0u);

    // The same file when the new contents do not fit: nothing of it changes.
    EXPECT_TRUE(InChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        return BecomeNobody() && ::setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
               Reports(common::WriteFileSafely(file_, kOld + std::string(100, ';')), file_,
                       "превышен допустимый размер файла");
    }));
    EXPECT_EQ(Read(file_), kNew);
}

TEST_F(SafeFileTest, LinksAndStrangersFilesInAFolderOthersWriteAreRefused) {
    const fs::path victim = dir_ / "victim";
    fs::create_directory(victim);
    const fs::path target = victim / "other.ini";
    Put(target, kOld);
    fs::create_symlink(target, file_);

    ASSERT_EQ(::chmod(dir_.c_str(), 01777), 0);
    EXPECT_TRUE(Reports(common::WriteFileSafely(file_, kNew), file_, "символическая ссылка"));
    EXPECT_EQ(Read(target), kOld);
    EXPECT_TRUE(fs::is_symlink(file_));

    // In a folder only its owner writes, the link is the owner's own: it is followed.
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    EXPECT_EQ(common::WriteFileSafely(file_, kNew), std::nullopt);
    EXPECT_EQ(Read(target), kNew);
    EXPECT_TRUE(fs::is_symlink(file_));

    const passwd* nobody = Nobody();
    if (nobody == nullptr || ::geteuid() == nobody->pw_uid) {
        return;
    }
    const fs::path planted = dir_ / "planted.ini";
    Put(planted, kOld);
    ASSERT_EQ(::chown(planted.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    EXPECT_TRUE(Reports(common::WriteFileSafely(planted, kNew), planted, "другому пользователю"));
    EXPECT_EQ(Read(planted), kOld);
}

// A file that others read at any moment (the access file): replaced by a rename only, so a
// reader racing thousands of writes of two lengths reads one whole file or the other, never the
// new one with the old one's tail or the zeros of a reserved size.
TEST_F(SafeFileTest, RenameOnlyWriteNeverShowsAReaderAMixOfOldAndNew) {
    // A folder in memory where there is one: thousands of writes with no disk to wait for.
    char pattern[] = "/dev/shm/safefile-XXXXXX";
    const bool inMemory = fs::is_directory("/dev/shm") && ::mkdtemp(pattern) != nullptr;
    const fs::path folder = inMemory ? fs::path(pattern) : dir_;
    const fs::path file = folder / "access.ini";
    const std::string records[] = {"[Access]\nEnable=0\nFamily=Ли\n",
                                   "[Access]\nEnable=1\nFamily=Константинопольский\nNZ=47\n"};
    Put(file, records[0]);
    std::atomic<bool> done{false};
    long reads = 0;
    long mixed = 0;
    std::thread reader([&] {
        while (!done.load()) {
            const std::string bytes = Read(file);
            ++reads;
            if (bytes != records[0] && bytes != records[1]) {
                ++mixed;
            }
        }
    });
    const common::WriteOptions options{common::FileMustExist::Yes, true, std::nullopt};
    int failed = 0;
    for (int i = 0; i < 3000; ++i) {
        failed += common::WriteFileSafely(file, records[i % 2 == 0 ? 1 : 0], options) ? 1 : 0;
    }
    done.store(true);
    reader.join();
    if (inMemory) {
        fs::remove_all(folder);
    }
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
    EXPECT_GT(reads, 3000) << "the reader hardly ran while the file was written";
}

TEST_F(SafeFileTest, NewFileModeHoldsWhateverTheUmaskAndAnOldFileKeepsItsMode) {
    const common::WriteOptions options{common::FileMustExist::No, true, 0644};
    const mode_t mask = ::umask(0777);
    const auto made = common::WriteFileSafely(file_, kNew, options);
    Put(dir_ / "private.ini", kOld);
    ::chmod((dir_ / "private.ini").c_str(), 0600);
    const auto kept = common::WriteFileSafely(dir_ / "private.ini", kNew, options);
    ::umask(mask);
    ASSERT_EQ(made, std::nullopt);
    ASSERT_EQ(kept, std::nullopt);
    EXPECT_EQ(Read(file_), kNew);
    EXPECT_EQ(Stat(file_).st_mode & 07777, 0644u);
    EXPECT_EQ(Stat(dir_ / "private.ini").st_mode & 07777, 0600u);
}

// Where a rename would hand another user's file to the writer, a rename-only write refuses and
// leaves the file as it was, instead of rewriting it in place.
TEST_F(SafeFileTest, RenameOnlyWriteOfAnotherOwnersFileIsRefused) {
    const passwd* nobody = Nobody();
    if (::geteuid() != 0 || nobody == nullptr) {
        GTEST_SKIP() << "needs root and the user nobody";
    }
    Put(file_, kOld);
    ASSERT_EQ(::chmod(file_.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    const ino_t before = Stat(file_).st_ino;
    EXPECT_TRUE(InChild([&] {
        return BecomeNobody() &&
               Reports(common::WriteFileSafely(
                           file_, kNew,
                           common::WriteOptions{common::FileMustExist::No, true, std::nullopt}),
                       file_, "заменить его целиком нельзя");
    }));
    EXPECT_EQ(Read(file_), kOld);
    EXPECT_EQ(Stat(file_).st_ino, before);
}

} // namespace

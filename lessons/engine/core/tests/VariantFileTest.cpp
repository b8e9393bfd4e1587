/*
 * Checks how a table of doubles is read from and written to a binary file of ten records. The
 * fixture gives every test its own directory and one file path, and its helpers build file images,
 * fill tables and turn a write error into text. Reading is tested with missing, short, exact and
 * long files, writing with byte order, kept tails and refused targets. Tests that need another
 * user or a file-size limit run the write in a forked child, so the test process keeps its own
 * rights.
 */
#include "lessons/engine/core/VariantFile.h"

#include "common/core/AppError.h"

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <ostream>
#include <pwd.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Table rows print as their names in test output.
template <typename Row>
requires requires(const Row& row) {
    // The constraint limits this template to types with a name member, so other printed types keep
    // their usual output.
    row.name;
}
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

namespace fs = std::filesystem;
using Table18 = lessons::VariantTable<18>;
using Table13 = lessons::VariantTable<13>;

// The process id and test name in the directory name keep parallel runs apart. No file exists
// after SetUp: a test that writes a table must first create it, because WriteVariantTable does
// not.
class VariantFileTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("variantfile-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // A directory left by an earlier process with the same id would otherwise bring its old
        // file into this test.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "dano.dat";
    }
    void TearDown() override {
        // Permissions are restored first, so that a test which made the file read-only does not
        // hinder the removal. The existence check is needed because some tests leave no file, and
        // setting permissions on a missing path throws.
        fs::permissions(dir_, fs::perms::owner_all);
        if (fs::exists(file_)) {
            fs::permissions(file_, fs::perms::owner_all);
        }
        fs::remove_all(dir_);
    }

    // The text of the error the write throws, or nothing when it wrote.
    template <typename Table>
    std::optional<std::string> WriteError(const Table& table) {
        // Only AppError is turned into text; an exception of another type escapes and fails the
        // test. The target is always file_.
        try {
            lessons::WriteVariantTable(table, file_);
        } catch (const common::AppError& error) {
            EXPECT_EQ(error.kind(), common::AppError::Kind::System);
            return error.what();
        }
        return std::nullopt;
    }

    void WriteBytes(const std::vector<unsigned char>& bytes) {
        std::ofstream out(file_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<unsigned char> ReadBytes() {
        std::ifstream in(file_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // A file image whose slot k of record v (1-based) holds 100 * v + k, little-endian.
    template <std::size_t N>
    static std::vector<unsigned char> NumberedImage(std::size_t bytes) {
        // Builds the full ten records first and then cuts or extends them. Record 2, slot 3 holds
        // 203.0, which makes a value read from the wrong place show where it came from.
        std::vector<unsigned char> image;
        for (int v = 1; v <= lessons::kVariantCount; ++v) {
            for (std::size_t k = 0; k < N; ++k) {
                const auto bits = std::bit_cast<std::uint64_t>(100.0 * v + static_cast<double>(k));
                // Shifting takes the lowest byte first, so the image is little-endian whatever the
                // byte order of the machine running the test.
                for (int b = 0; b < 8; ++b) {
                    image.push_back(static_cast<unsigned char>(bits >> (8 * b)));
                }
            }
        }
        // A size below the full table may cut through a slot; a larger one adds zero bytes at the
        // end.
        image.resize(bytes);
        return image;
    }

    template <typename Table>
    static Table Filled(double value) {
        Table table;
        for (auto& record : table.records) {
            record.fill(value);
        }
        return table;
    }

    fs::path dir_;
    fs::path file_;
};

// Ten records of 18 eight-byte slots make 1440 bytes; ten of 13 make 1040, at 104 bytes a record.
TEST_F(VariantFileTest, SizesAreTheFileLayouts) {
    EXPECT_EQ(Table18::kBytes, 1440u);
    EXPECT_EQ(Table13::kBytes, 1040u);
    EXPECT_EQ(Table13::kRecordBytes, 104u);
}

TEST_F(VariantFileTest, FullFileFillsEverySlotBySlotNumber) {
    WriteBytes(NumberedImage<18>(1440));
    Table18 table;
    lessons::ReadVariantTable(table, file_);
    EXPECT_EQ(table.value(1, 0), 100.0);
    EXPECT_EQ(table.value(1, 17), 117.0);
    EXPECT_EQ(table.value(10, 0), 1000.0); // the selector's "0", bytes 1296..1439
    EXPECT_EQ(table.value(10, 17), 1017.0);
}

// A missing file is no error for reading: a filled table keeps its values, and a fresh one stays
// at zero.
TEST_F(VariantFileTest, MissingFileChangesNothing) {
    Table18 table = Filled<Table18>(7.5);
    lessons::ReadVariantTable(table, dir_ / "absent.dat");
    EXPECT_EQ(table.value(1, 0), 7.5);
    EXPECT_EQ(table.value(10, 17), 7.5);

    Table13 fresh;
    lessons::ReadVariantTable(fresh, dir_ / "absent.dat");
    EXPECT_EQ(fresh.value(5, 12), 0.0);
}

struct ShortFileCase {
    const char* name;
    std::size_t bytes;
};

class VariantFileShort : public VariantFileTest,
                         public testing::WithParamInterface<ShortFileCase> {};

// With 520 bytes, records 1 to 5 come from the file and record 6, which starts at offset 520,
// keeps -1.0.
TEST_P(VariantFileShort, ReplacesOnlyTheStart) {
    const std::size_t bytes = GetParam().bytes;
    WriteBytes(NumberedImage<13>(bytes));
    Table13 table = Filled<Table13>(-1.0);
    lessons::ReadVariantTable(table, file_);
    for (int v = 1; v <= 10; ++v) {
        for (std::size_t k = 0; k < 13; ++k) {
            const std::size_t offset = 104 * static_cast<std::size_t>(v - 1) + 8 * k;
            // A slot that the file covers only in part meets neither condition and is not checked
            // here. With 1039 bytes that is record 10, slot 12, at offsets 1032 to 1039.
            if (offset + 8 <= bytes) {
                EXPECT_EQ(table.value(v, k), 100.0 * v + static_cast<double>(k)) << v << "/" << k;
            } else if (offset >= bytes) {
                EXPECT_EQ(table.value(v, k), -1.0) << v << "/" << k;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VariantFileShort,
                         testing::Values(ShortFileCase{"Empty", 0}, ShortFileCase{"HalfTable", 520},
                                         ShortFileCase{"OneByteShort", 1039},
                                         ShortFileCase{"Exact", 1040},
                                         ShortFileCase{"Longer", 1500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VariantFileTest, PartialSlotKeepsTheRestOfItsBytes) {
    // Four bytes replace the low half of slot 0; the high half stays from before.
    const double before = 1.0;
    Table18 table = Filled<Table18>(before);
    WriteBytes({0x01, 0x02, 0x03, 0x04});
    lessons::ReadVariantTable(table, file_);
    const auto bits = std::bit_cast<std::uint64_t>(table.value(1, 0));
    // The four file bytes 01 02 03 04 are the low half in little-endian order, so they read as
    // 0x04030201.
    EXPECT_EQ(bits & 0xFFFFFFFFu, 0x04030201u);
    EXPECT_EQ(bits >> 32, std::bit_cast<std::uint64_t>(before) >> 32);
    EXPECT_EQ(table.value(1, 1), before);
}

TEST_F(VariantFileTest, WriteIsLittleEndianAndReadsBackBitIdentical) {
    // The file must exist before the write, and zeros make sure that the bytes checked later come
    // from the write.
    WriteBytes(std::vector<unsigned char>(1440, 0));
    Table18 table;
    table.setValue(1, 0, 1.46);
    // Negative zero, NaN and the smallest denormal are values that a conversion through text or
    // arithmetic could change, so they show whether the bits are copied exactly.
    table.setValue(3, 7, -0.0);
    table.setValue(10, 17, std::numeric_limits<double>::quiet_NaN());
    table.setValue(2, 5, std::numeric_limits<double>::denorm_min());
    ASSERT_NO_THROW(lessons::WriteVariantTable(table, file_));

    const auto bytes = ReadBytes();
    ASSERT_EQ(bytes.size(), 1440u);
    // 1.0 would be 00 00 00 00 00 00 F0 3F; 1.46 is 0x3FF75C28F5C28F5C.
    const std::vector<unsigned char> slot0(bytes.begin(), bytes.begin() + 8);
    EXPECT_EQ(slot0, (std::vector<unsigned char>{0x5C, 0x8F, 0xC2, 0xF5, 0x28, 0x5C, 0xF7, 0x3F}));

    Table18 back;
    lessons::ReadVariantTable(back, file_);
    // Bytes are compared because == would not do: NaN differs from itself, and -0.0 equals 0.0.
    EXPECT_EQ(std::memcmp(&back.records, &table.records, sizeof table.records), 0);
    EXPECT_TRUE(std::signbit(back.value(3, 7)));
    EXPECT_TRUE(std::isnan(back.value(10, 17)));
}

// The table replaces the first 1440 bytes in place; the 60 bytes after it must survive. Byte 1439
// ends the last slot, and 2.0 is 0x4000000000000000, so its high byte is 0x40.
TEST_F(VariantFileTest, WriteKeepsTheTailOfALongerFile) {
    std::vector<unsigned char> original(1500, 0xAB);
    WriteBytes(original);
    ASSERT_NO_THROW(lessons::WriteVariantTable(Filled<Table18>(2.0), file_));
    const auto bytes = ReadBytes();
    ASSERT_EQ(bytes.size(), 1500u);
    EXPECT_EQ(bytes[1439], 0x40); // high byte of 2.0
    for (std::size_t i = 1440; i < 1500; ++i) {
        EXPECT_EQ(bytes[i], 0xAB) << i;
    }
}

TEST_F(VariantFileTest, WriteExtendsAShortFileToTheTable) {
    WriteBytes(std::vector<unsigned char>(16, 0));
    ASSERT_NO_THROW(lessons::WriteVariantTable(Filled<Table13>(3.0), file_));
    EXPECT_EQ(ReadBytes().size(), 1040u);
}

// The error text must contain the path, and the failed write must not leave an empty file behind.
TEST_F(VariantFileTest, WriteNeverCreatesAndNamesTheFile) {
    const auto error = WriteError(Filled<Table18>(1.0));
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(file_.string()), std::string::npos) << *error;
    EXPECT_FALSE(fs::exists(file_));
}

// Runs body in a child process and returns whether it exited with status 0, so that a test can
// change what only a child may change: its user, its file-size limit.
template <typename Body>
bool InChild(Body body) {
    // The child works on a copy of the process, so only its exit status comes back. Expectations
    // that fail inside it do not count in the parent, which is why body returns a bool. A failed
    // fork or a child killed by a signal gives false.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

TEST_F(VariantFileTest, WriteToAFileWithoutPermissionReportsIt) {
    WriteBytes(std::vector<unsigned char>(1440, 0));
    fs::permissions(file_, fs::perms::owner_read);
    const auto reportsIt = [&] {
        const auto error = WriteError(Filled<Table18>(1.0));
        return error.has_value() && error->find(file_.string()) != std::string::npos;
    };
    // An ordinary user is refused by the read-only mode directly, so no child is needed.
    if (::geteuid() != 0) {
        EXPECT_TRUE(reportsIt());
        return;
    }
    // Root writes read-only files: the write runs in a child that has become "nobody".
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        GTEST_SKIP() << "no user nobody to drop to";
    }
    // The file is handed to "nobody" so that the owner's read-only permission applies to the
    // child.
    ASSERT_EQ(::chown(file_.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    EXPECT_TRUE(InChild([&] {
        // The group is changed first, because a process that has given up root may no longer
        // change it.
        return ::setgid(nobody->pw_gid) == 0 && ::setuid(nobody->pw_uid) == 0 && reportsIt();
    }));
    EXPECT_EQ(ReadBytes(), std::vector<unsigned char>(1440, 0));
}

TEST_F(VariantFileTest, WriteToADirectoryReportsIt) {
    fs::create_directory(file_);
    const auto error = WriteError(Filled<Table18>(1.0));
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(file_.string()), std::string::npos) << *error;
}

// The limit of 1000 bytes lies below the table's 1440. SIGXFSZ is ignored because its default
// action would kill the child; ignored, it lets the write fail with an error that can be reported.
TEST_F(VariantFileTest, ShortWriteIsReportedAndLeavesTheOldFile) {
    // A file-size limit below the table's size would let only the first bytes in.
    WriteBytes(std::vector<unsigned char>(16, 0x5A));
    EXPECT_TRUE(InChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return false;
        }
        const auto error = WriteError(Filled<Table18>(1.0));
        return error.has_value() && error->find(file_.string()) != std::string::npos &&
               error->find("превышен допустимый размер файла") != std::string::npos;
    }));
    // The 16 old bytes must be unchanged, so not even the part that fits under the limit may reach
    // the file.
    EXPECT_EQ(ReadBytes(), std::vector<unsigned char>(16, 0x5A));
}

// Opening a pipe for writing normally waits for a reader. The first write has none and must return
// at once; the second has one, opened without blocking, so that the refusal cannot come from a
// failed open alone.
TEST_F(VariantFileTest, PipeInPlaceOfTheFileIsReportedWithoutWaiting) {
    ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
    ::alarm(10); // a write that waited for a reader would end the test here
    EXPECT_TRUE(WriteError(Filled<Table18>(1.0)).has_value());
    // With a reader at the other end the open succeeds, and the pipe is still refused.
    const int reader = ::open(file_.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const auto error = WriteError(Filled<Table18>(1.0));
    ::alarm(0);
    ::close(reader);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(file_.string()), std::string::npos) << *error;
}

} // namespace

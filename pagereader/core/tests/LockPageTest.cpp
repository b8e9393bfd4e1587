// Which lock page covers the theory: only a regular file that mc.ini names.

#include "pagereader/core/LockPage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct LockPageCase {
    const char* name;
    QString folder; // after the reader's folder when not empty (mc.ini gives a whole folder)
    QString fileName;
    QString shown; // relative to the reader's folder; empty for none
};

void PrintTo(const LockPageCase& c, std::ostream* out) {
    *out << c.name;
}

class LockPageChoice : public testing::TestWithParam<LockPageCase> {};

TEST_P(LockPageChoice, ShowsOnlyAFileThatExists) {
    QTemporaryDir own;
    ASSERT_TRUE(own.isValid());
    const QString folder = own.path() + u'/';
    ASSERT_TRUE(QDir(folder).mkpath(u"lock"_s));
    QFile page(folder + u"lock/lock.htm"_s);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();

    const LockPageCase& c = GetParam();
    const QString folderValue = c.folder.isEmpty() ? QString() : folder + c.folder;
    const std::optional<QString> shown =
        pagereader::LockPageToShow(folder, folderValue, c.fileName);
    if (c.shown.isEmpty()) {
        EXPECT_FALSE(shown.has_value()) << shown.value_or(QString()).toStdString();
    } else {
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(QDir::cleanPath(*shown), QDir::cleanPath(folder + c.shown));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockPageChoice,
    testing::Values(LockPageCase{"NothingSet", {}, {}, {}},
                    LockPageCase{"FolderAndFile", u"lock/"_s, u"lock.htm"_s, u"lock/lock.htm"_s},
                    // The path rule inserts nothing between folder and file name.
                    LockPageCase{"FolderWithoutSlash", u"lock"_s, u"lock.htm"_s, {}},
                    LockPageCase{"FileInOwnFolderPath", {}, u"lock/lock.htm"_s, u"lock/lock.htm"_s},
                    LockPageCase{"FolderWithoutFileName", u"lock/"_s, {}, {}},
                    LockPageCase{"MissingFile", u"lock/"_s, u"gone.htm"_s, {}},
                    LockPageCase{"FileNameIsAFolder", {}, u"lock"_s, {}}),
    [](const testing::TestParamInfo<LockPageCase>& info) { return std::string(info.param.name); });

} // namespace

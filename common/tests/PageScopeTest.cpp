// The page confinement rule on its own: which addresses a page of the folder pages/ may use. The
// folders beside it whose names begin with the same letters (pages-private/, pagesX/) are the
// traps: a root kept without its trailing "/" would let them in.

#include "common/web/PageScope.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ScopeCase {
    const char* name;
    const char* address; // "$" stands for the temporary folder
    bool allowed;
};

void PrintTo(const ScopeCase& row, std::ostream* out) {
    *out << row.name;
}

class PageScopeRule : public ::testing::TestWithParam<ScopeCase> {
protected:
    static void SetUpTestSuite() {
        folder_ = new QTemporaryDir;
        const QDir root(folder_->path());
        for (const char* dir : {"pages/sub", "pages-private", "pagesX", "outside"}) {
            ASSERT_TRUE(root.mkpath(QString::fromUtf8(dir)));
        }
        for (const char* file :
             {"pages/page.html", "pages/sub/figure.svg", "pages-private/secret.html",
              "pagesX/x.html", "outside/secret.html"}) {
            QFile f(root.filePath(QString::fromUtf8(file)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("<p>x</p>");
        }
        // Links inside the pages: one to a page beside it, one out of the folder, one to a
        // neighbouring folder that shares the name's beginning.
        ASSERT_TRUE(
            QFile::link(root.filePath(u"pages/page.html"_s), root.filePath(u"pages/alias.html"_s)));
        ASSERT_TRUE(QFile::link(root.filePath(u"outside/secret.html"_s),
                                root.filePath(u"pages/out.html"_s)));
        ASSERT_TRUE(
            QFile::link(root.filePath(u"pages-private"_s), root.filePath(u"pages/private"_s)));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static QTemporaryDir* folder_;
};

QTemporaryDir* PageScopeRule::folder_ = nullptr;

TEST_P(PageScopeRule, AllowsOnlyFilesInsideItsFolders) {
    const ScopeCase& row = GetParam();
    // The root named both ways, with and without its trailing "/": the rule is the same.
    for (const QString& root : {folder_->filePath(u"pages"_s), folder_->filePath(u"pages/"_s)}) {
        const common::PageScope scope({root});
        const QString address = QString::fromUtf8(row.address).replace(u"$"_s, folder_->path());
        EXPECT_EQ(scope.allows(QUrl(address)), row.allowed) << address.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, PageScopeRule,
    ::testing::Values(
        ScopeCase{"PageInside", "file://$/pages/page.html", true},
        ScopeCase{"FileInASubfolder", "file://$/pages/sub/figure.svg", true},
        ScopeCase{"LinkToAPageInside", "file://$/pages/alias.html", true},
        ScopeCase{"NeighbourWithALongerName", "file://$/pages-private/secret.html", false},
        ScopeCase{"NeighbourWithALetterMore", "file://$/pagesX/x.html", false},
        ScopeCase{"TheFolderItself", "file://$/pages", false},
        ScopeCase{"TheFolderItselfWithSlash", "file://$/pages/", false},
        ScopeCase{"DotDotOut", "file://$/pages/../outside/secret.html", false},
        ScopeCase{"DotDotIntoTheNeighbour", "file://$/pages/../pages-private/secret.html", false},
        ScopeCase{"DotDotBackIn", "file://$/pages/sub/../page.html", true},
        ScopeCase{"LinkOut", "file://$/pages/out.html", false},
        ScopeCase{"LinkedFolderToTheNeighbour", "file://$/pages/private/secret.html", false},
        ScopeCase{"MissingFile", "file://$/pages/none.html", false},
        ScopeCase{"FileOnAnotherComputer", "file://server$/pages/page.html", false},
        ScopeCase{"RemoteAddress", "https://example.org/page.html", false},
        ScopeCase{"ContentInTheAddress", "data:text/html,<p>x</p>", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageScope, MissingFolderAllowsNothing) {
    QTemporaryDir dir;
    QFile f(dir.filePath(u"page.html"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const common::PageScope scope({dir.filePath(u"gone"_s)});
    EXPECT_FALSE(scope.allows(QUrl::fromLocalFile(dir.filePath(u"page.html"_s))));
}

} // namespace

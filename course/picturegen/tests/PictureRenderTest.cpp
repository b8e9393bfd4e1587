#include "course/picturegen/PictureRender.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using lessons::pictures::Blank;
using lessons::pictures::Item;
using lessons::pictures::Picture;
using lessons::pictures::Text;

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "picturegen_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

bool AllWhite(const QImage& image, const QRect& rect) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                return false;
            }
        }
    }
    return true;
}

constexpr Item kFormula[] = {
    Text(10, 30, "n_{1} = n_{2} / √(1 − 2Δ) =", 16),
    Blank("Label1", 250, 14, 100, 22),
    Text(360, 30, "дБ/км", 16),
};
constexpr Picture kPictures[] = {{"решение.bmp", 480, 60, kFormula}};

TEST(PictureRender, DrawsTheTextsAndLeavesTheBlanksEmpty) {
    App();
    const QImage image = picturegen::RenderPicture(kPictures[0]);
    EXPECT_EQ(image.size(), QSize(480, 60));
    EXPECT_TRUE(AllWhite(image, QRect(250, 14, 100, 22)));
    EXPECT_FALSE(AllWhite(image, QRect(10, 10, 200, 25))); // the formula is there
    EXPECT_FALSE(AllWhite(image, QRect(360, 10, 80, 25)));
}

TEST(PictureRender, ATextRunningIntoABlankOrOffThePictureIsALayoutError) {
    App();
    constexpr Item overlap[] = {Text(10, 30, "a long formula that goes on", 16),
                                Blank("Label1", 60, 14, 100, 22)};
    constexpr Item outside[] = {Text(400, 30, "beyond the edge", 16)};
    constexpr Item blankOutside[] = {Blank("Label1", 450, 14, 100, 22)};
    constexpr Item unclosed[] = {Text(10, 30, "n_{1", 16)};
    for (std::span<const Item> items :
         {std::span<const Item>(overlap), std::span<const Item>(outside),
          std::span<const Item>(blankOutside), std::span<const Item>(unclosed)}) {
        EXPECT_THROW(picturegen::RenderPicture(Picture{"x.bmp", 480, 60, items}),
                     picturegen::LayoutError);
    }
}

TEST(PictureRender, WritesAnUncompressed24BitBmpThatReadsBack) {
    App();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage image(5, 3, QImage::Format_RGB32); // 15 bytes a row, padded to 16
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(4, 2, qRgb(0, 0, 255));
    const QString path = dir.filePath(QStringLiteral("решение№1.bmp"));
    ASSERT_TRUE(picturegen::WriteBmp24(image, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 14 + 40 + 16 * 3);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 24u); // bits per pixel
    EXPECT_EQ(static_cast<unsigned char>(bytes[30]), 0u);  // no compression
    const QImage back(path);
    ASSERT_EQ(back.size(), QSize(5, 3));
    EXPECT_EQ(back.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(back.pixel(4, 2), qRgb(0, 0, 255));
    EXPECT_FALSE(picturegen::WriteBmp24(image, dir.filePath(QStringLiteral("no/such/folder.bmp"))));
}

TEST(PictureTable, FindsAPictureByFileName) {
    static_assert(lessons::pictures::FindPicture(kPictures, "решение.bmp") == &kPictures[0]);
    EXPECT_EQ(lessons::pictures::FindPicture(kPictures, "other.bmp"), nullptr);
}

} // namespace

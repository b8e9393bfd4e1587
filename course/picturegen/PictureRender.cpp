#include "course/picturegen/PictureRender.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QRectF>
#include <cstdio>
#include <vector>

namespace picturegen {
namespace {

struct Run {
    QString text;
    int level; // 0 on the line, -1 subscript, +1 superscript
};

std::vector<Run> SplitRuns(std::string_view markup) {
    const QString text = QString::fromUtf8(markup.data(), static_cast<qsizetype>(markup.size()));
    std::vector<Run> runs;
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if ((c == u'_' || c == u'^') && i + 1 < text.size() && text.at(i + 1) == u'{') {
            const qsizetype close = text.indexOf(u'}', i + 2);
            if (close < 0) {
                throw LayoutError("unclosed " + std::string(1, static_cast<char>(c.unicode())) +
                                  "{ in \"" + std::string(markup) + "\"");
            }
            if (!plain.isEmpty()) {
                runs.push_back({plain, 0});
                plain.clear();
            }
            runs.push_back({text.mid(i + 2, close - i - 2), c == u'_' ? -1 : 1});
            i = close;
        } else {
            plain += c;
        }
    }
    if (!plain.isEmpty()) {
        runs.push_back({plain, 0});
    }
    return runs;
}

QFont RunFont(const QString& family, const Item& item, int level) {
    QFont font(family);
    font.setPixelSize(level == 0 ? item.size : std::max(6, item.size * 7 / 10));
    font.setBold(item.bold);
    return font;
}

qreal RunShift(const Item& item, int level) {
    if (level < 0) {
        return item.size * 0.25;
    }
    if (level > 0) {
        return -item.size * 0.42;
    }
    return 0;
}

// Draws the text (when painter is given) and returns its ink box.
QRectF LayOutText(const QString& family, const Item& item, QPainter* painter) {
    QRectF ink;
    qreal x = item.x;
    for (const Run& run : SplitRuns(item.text)) {
        const QFont font = RunFont(family, item, run.level);
        const QFontMetricsF metrics(font);
        const qreal baseline = item.y + RunShift(item, run.level);
        const QRectF box = metrics.tightBoundingRect(run.text).translated(x, baseline);
        ink = ink.isNull() ? box : ink.united(box);
        if (painter != nullptr) {
            painter->setFont(font);
            painter->drawText(QPointF(x, baseline), run.text);
        }
        x += metrics.horizontalAdvance(run.text);
    }
    return ink;
}

std::string Describe(const Picture& picture, const Item& item) {
    return std::string(picture.file) + ": \"" + std::string(item.text) + "\"";
}

} // namespace

QImage RenderPicture(const Picture& picture, const QString& fontFamily) {
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    image.fill(Qt::white);
    std::vector<QRect> blanks;
    for (const Item& item : picture.items) {
        if (item.kind == ItemKind::Blank) {
            const QRect blank(item.x, item.y, item.size, item.height);
            if (!image.rect().contains(blank)) {
                throw LayoutError(Describe(picture, item) + " leaves the picture");
            }
            blanks.push_back(blank);
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    for (const Item& item : picture.items) {
        if (item.kind != ItemKind::Text) {
            continue;
        }
        const QRectF ink = LayOutText(fontFamily, item, nullptr);
        if (!QRectF(image.rect()).contains(ink)) {
            throw LayoutError(Describe(picture, item) + " leaves the picture");
        }
        for (const QRect& blank : blanks) {
            if (ink.intersects(QRectF(blank))) {
                throw LayoutError(Describe(picture, item) + " runs into a blank");
            }
        }
        LayOutText(fontFamily, item, &painter);
    }
    return image;
}

bool WriteBmp24(const QImage& source, const QString& path) {
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const int width = image.width();
    const int height = image.height();
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const quint32 pixelBytes = static_cast<quint32>(rowBytes) * static_cast<quint32>(height);
    QByteArray bytes;
    const auto put16 = [&](quint16 v) {
        bytes.append(static_cast<char>(v & 0xff));
        bytes.append(static_cast<char>(v >> 8));
    };
    const auto put32 = [&](quint32 v) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.append(static_cast<char>((v >> shift) & 0xff));
        }
    };
    // File header, then the 40-byte information header.
    bytes.append("BM", 2);
    put32(14 + 40 + pixelBytes);
    put32(0);
    put32(14 + 40);
    put32(40);
    put32(static_cast<quint32>(width));
    put32(static_cast<quint32>(height)); // positive: bottom-up rows
    put16(1);
    put16(24);
    put32(0); // no compression
    put32(pixelBytes);
    put32(2835); // 72 dpi
    put32(2835);
    put32(0);
    put32(0);
    for (int y = height - 1; y >= 0; --y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            bytes.append(static_cast<char>(line[3 * x + 2]));
            bytes.append(static_cast<char>(line[3 * x + 1]));
            bytes.append(static_cast<char>(line[3 * x]));
        }
        bytes.append(rowBytes - width * 3, '\0');
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

int GeneratorMain(int argc, char** argv, std::span<const Picture> table) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    try {
        for (const Picture& picture : table) {
            const QString name =
                QString::fromUtf8(picture.file.data(), static_cast<qsizetype>(picture.file.size()));
            if (!WriteBmp24(RenderPicture(picture), folder.filePath(name))) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(folder.filePath(name)));
                return 1;
            }
        }
    } catch (const LayoutError& error) {
        std::fprintf(stderr, "picture layout: %s\n", error.what());
        return 1;
    }
    QFile stamp(folder.filePath(QStringLiteral("pictures.stamp")));
    if (!stamp.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return 1;
    }
    return 0;
}

} // namespace picturegen

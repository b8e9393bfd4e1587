/*
 * Renders a lesson's variants into a PDF held in memory. The lesson supplies the content through
 * its card and key callbacks, this code turns it into HTML, and a QTextDocument lays each page out
 * and draws it through the one QPainter that all pages share. A variant's record is looked up at
 * index variant - 1, so the records must stand in variant order and number at least kVariantCount,
 * or at() throws.
 */
#include "courseadmin/VariantCards.h"

#include "common/core/AppError.h"
#include "lessons/engine/core/VariantFile.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace courseadmin::variants {
namespace {

// Russian text on every machine the package runs on: the package depends on DejaVu fonts.
constexpr auto kFontFamily = "DejaVu Sans";
constexpr char kSeparator = ','; // the lessons' number format in a Russian locale

// Lesson text has to pass through here before it joins the markup: a statement with "a < b" would
// otherwise open a tag.
QString Html(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

QString CardHtml(const VariantLesson& lesson, const Record& record, int variant) {
    QString html = u"<h2>"_s + Html(std::string(lesson.title)) + u"</h2><h3>Вариант "_s +
                   QString::number(variant) + u"</h3>"_s;
    for (int problem = 1; problem <= lesson.problems; ++problem) {
        const CardProblem card = lesson.card(problem, record, kSeparator);
        html += u"<p>"_s;
        for (std::size_t i = 0; i < card.statement.size(); ++i) {
            // The first piece of the statement stands in bold on its own line; the others run on
            // as one paragraph.
            html += i == 0 ? u"<b>"_s + Html(card.statement[i]) + u"</b><br/>"_s
                           : Html(card.statement[i]) + u" "_s;
        }
        html += u"</p><table cellspacing=\"0\" cellpadding=\"1\">"_s;
        for (const auto& [name, value] : card.givens) {
            html += u"<tr><td width=\"70%\">"_s + Html(name) + u"</td><td><b>"_s + Html(value) +
                    u"</b></td></tr>"_s;
        }
        // A single asked quantity follows the label on the same line; several start below it, one
        // to a line.
        html += u"</table><p><i>Найти:</i>"_s + (card.asked.size() > 1 ? u"<br/>"_s : u" "_s);
        for (std::size_t i = 0; i < card.asked.size(); ++i) {
            html += (i == 0 ? QString() : u"<br/>"_s) + Html(card.asked[i]);
        }
        html += u"</p>"_s;
    }
    return html;
}

QString KeyHtml(const VariantLesson& lesson, const Records& records) {
    QString html =
        u"<h2>"_s + Html(std::string(lesson.title)) +
        u"</h2><h3>Ключ ответов</h3><table width=\"100%\" border=\"1\" cellspacing=\"0\" "
        u"cellpadding=\"3\"><tr><th>Вариант</th>"_s;
    for (int problem = 1; problem <= lesson.problems; ++problem) {
        html += u"<th>Задача "_s + QString::number(problem) + u"</th>"_s;
    }
    html += u"</tr>"_s;
    for (int variant = 1; variant <= lessons::kVariantCount; ++variant) {
        html += u"<tr><td align=\"center\">"_s + QString::number(variant) + u"</td>"_s;
        const Record& record = records.at(static_cast<std::size_t>(variant - 1));
        for (int problem = 1; problem <= lesson.problems; ++problem) {
            QStringList answers;
            try {
                lesson.key(problem, record, kSeparator, [&](const lessons::LabelText& text) {
                    if (text.role == lessons::LabelRole::CorrectAnswer) {
                        answers << Html(text.text);
                    }
                });
            } catch (const common::AppError& fault) {
                // The assignment drops answers collected before the fault, so the cell shows the
                // fault alone and the rest of the table is still filled.
                answers = QStringList{u"сбой: "_s + Html(fault.what())};
            }
            html += u"<td>"_s + answers.join(u"<br/>"_s) + u"</td>"_s;
        }
        html += u"</tr>"_s;
    }
    return html + u"</table>"_s;
}

// Lays the page out across the printable width and shrinks it to fit one page if it is taller.
void DrawPage(QPainter& painter, QPdfWriter& writer, const QString& html) {
    const QRectF page = writer.pageLayout().paintRectPixels(writer.resolution());
    QTextDocument document;
    // Must precede the layout: point sizes are converted at this device's resolution, and at
    // screen resolution the text would come out tiny on a 300 dpi page.
    document.documentLayout()->setPaintDevice(&writer);
    document.setDefaultFont(QFont(QString::fromLatin1(kFontFamily), 10));
    document.setHtml(html);
    double scale = 1.0;
    document.setTextWidth(page.width());
    // The update reduces to page height / document height. With a page 3000 high and text 4000
    // high, scale becomes 0.75 and the text is laid out again at width / 0.75, so that it still
    // spans the page once shrunk. The wider lines usually make it shorter, and the condition then
    // ends the loop.
    for (int round = 0; round < 4 && document.size().height() * scale > page.height(); ++round) {
        scale *= page.height() / (document.size().height() * scale);
        document.setTextWidth(page.width() / scale);
    }
    // The painter goes on to the next page, so this page's scale must not stay on it.
    painter.save();
    painter.scale(scale, scale);
    document.drawContents(&painter);
    painter.restore();
}

} // namespace

QByteArray VariantCardsPdf(const VariantLesson& lesson, const Records& records, bool withKey) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter first and then the writer, which completes the PDF in
        // the buffer before bytes is returned.
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(18, 15, 15, 15), QPageLayout::Millimeter));
        writer.setResolution(300);
        writer.setTitle(QString::fromStdString(std::string(lesson.title)) + u": варианты"_s);
        writer.setCreator(u"courseadmin"_s);
        QPainter painter(&writer);
        for (int variant = 1; variant <= lessons::kVariantCount; ++variant) {
            // The writer starts on a first page of its own; calling newPage for variant 1 would
            // leave a blank sheet in front.
            if (variant > 1) {
                writer.newPage();
            }
            DrawPage(painter, writer,
                     CardHtml(lesson, records.at(static_cast<std::size_t>(variant - 1)), variant));
        }
        if (withKey) {
            writer.newPage();
            DrawPage(painter, writer, KeyHtml(lesson, records));
        }
    }
    return bytes;
}

} // namespace courseadmin::variants

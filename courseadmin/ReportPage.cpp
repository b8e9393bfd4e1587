#include "courseadmin/ReportPage.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QGraphicsScene>
#include <QPainter>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QStringList>
#include <QSvgGenerator>
#include <QValueAxis>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace courseadmin::report {
namespace {

constexpr QSize kChartSize(720, 320);

QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

QString Percent(qint64 part, qint64 whole) {
    return whole == 0 ? u"—"_s
                      : QString::number(100.0 * double(part) / double(whole), 'f', 1) + u" %"_s;
}

QString Fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

// The chart as inline SVG: laid out in a scene of its own and painted into Qt's SVG generator.
QString ChartSvg(QChart* chart, const QString& title) {
    QGraphicsScene scene;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(title);
    chart->setTheme(QChart::ChartThemeLight);
    chart->setBackgroundRoundness(0);
    scene.addItem(chart); // the scene owns the chart from here on
    chart->setGeometry(QRectF(QPointF(0, 0), kChartSize));
    QApplication::processEvents(); // the chart lays out its axes and series on events
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(kChartSize);
    svg.setViewBox(QRect(QPoint(0, 0), kChartSize));
    svg.setTitle(title);
    {
        QPainter painter(&svg);
        scene.render(&painter, QRectF(QPointF(0, 0), kChartSize),
                     QRectF(QPointF(0, 0), kChartSize));
    }
    const QString text = QString::fromUtf8(buffer.data());
    // Inline in the page: the element alone, without the file's XML prolog.
    const qsizetype start = text.indexOf(u"<svg"_s);
    QString element = start < 0 ? QString() : text.mid(start);
    // An SVG element inside HTML is in the SVG namespace without declaring it: the page then
    // names no address at all.
    static const QRegularExpression kNamespaces(u"\\s+xmlns(:\\w+)?=\"[^\"]*\""_s);
    element.replace(kNamespaces, QString());
    element.replace(u"<svg "_s, u"<svg role=\"img\" aria-label=\""_s + Escaped(title) + u"\" "_s);
    return u"<figure>"_s + element + u"</figure>\n"_s;
}

QString BarChart(const QString& title, const QStringList& categories, const QList<qreal>& values,
                 const QString& valueTitle, qreal max) {
    auto* chart = new QChart;
    auto* set = new QBarSet(valueTitle);
    set->append(values);
    set->setColor(QColor(0x2f, 0x6d, 0xb5));
    set->setLabelColor(Qt::black);
    auto* series = new QBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis;
    y->setRange(0, max);
    y->setTickCount(6); // max is a multiple of 5 (or 100): whole numbers at every tick
    y->setTitleText(valueTitle);
    y->setLabelFormat(u"%.0f"_s);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    chart->legend()->hide();
    return ChartSvg(chart, title);
}

QString FacilityDiscriminationChart(const ItemAnalysis& analysis) {
    auto* chart = new QChart;
    auto* series = new QScatterSeries;
    series->setName(u"вопросы"_s);
    series->setMarkerSize(9);
    series->setColor(QColor(0x2f, 0x6d, 0xb5));
    for (const auto& [number, q] : analysis.questions()) {
        if (const auto d = q.discrimination()) {
            series->append(q.facility(), *d);
        }
    }
    chart->addSeries(series);
    auto* x = new QValueAxis;
    x->setRange(0, 1);
    x->setTickCount(11);
    x->setLabelFormat(u"%.1f"_s);
    x->setTitleText(u"доля верных ответов"_s);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis;
    y->setRange(-1, 1);
    y->setTickCount(9);
    y->setLabelFormat(u"%.2f"_s);
    y->setTitleText(u"различающая способность"_s);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    chart->legend()->hide();
    return ChartSvg(chart, u"Трудность и различающая способность вопросов"_s);
}

QString PassTable(const QString& head, const std::map<QString, PassCount>& rows) {
    QString html =
        u"<table><thead><tr><th>"_s + head +
        u"</th><th>попыток</th><th>сдали</th><th>доля сдавших</th></tr></thead><tbody>"_s;
    for (const auto& [key, count] : rows) {
        html += u"<tr><td>"_s + Escaped(key.isEmpty() ? u"(не указана)"_s : key) +
                u"</td><td class=\"n\">"_s + QString::number(count.attempts) +
                u"</td><td class=\"n\">"_s + QString::number(count.passed) +
                u"</td><td class=\"n\">"_s + Percent(count.passed, count.attempts) +
                u"</td></tr>"_s;
    }
    return html + u"</tbody></table>\n"_s;
}

QString PassChart(const QString& title, const std::map<QString, PassCount>& rows) {
    QStringList categories;
    QList<qreal> values;
    for (const auto& [key, count] : rows) {
        categories << (key.isEmpty() ? u"—"_s : key);
        values << (count.attempts == 0 ? 0.0
                                       : 100.0 * double(count.passed) / double(count.attempts));
    }
    return BarChart(title, categories, values, u"% сдавших"_s, 100);
}

// The flags spelled out for the teacher.
QString FlagsText(const QuestionStats& q, bool longest) {
    QStringList texts;
    for (const QString& flag : Flags(q, longest).split(u' ', Qt::SkipEmptyParts)) {
        if (flag == u"easy"_s) {
            texts << u"лёгкий: верно более 90 % ответов"_s;
        } else if (flag == u"hard"_s) {
            texts << u"трудный: верно менее 20 % ответов"_s;
        } else if (flag == u"negative"_s) {
            texts << u"отрицательная различающая способность: сильные ошибаются чаще слабых"_s;
        } else if (flag.startsWith(u"unused:"_s)) {
            texts << u"вариант "_s + flag.mid(7) + u" не выбрал никто"_s;
        } else if (flag == u"longest"_s) {
            texts << u"верный вариант — единственный самый длинный"_s;
        }
    }
    return texts.join(u"; "_s);
}

const char* const kStyle = R"(
body { font-family: "Liberation Sans", Arial, sans-serif; margin: 24px; color: #111; max-width: 1100px; }
h1 { font-size: 22px; } h2 { font-size: 18px; margin-top: 28px; border-bottom: 1px solid #999; }
table { border-collapse: collapse; margin: 8px 0; font-size: 13px; }
th, td { border: 1px solid #bbb; padding: 3px 6px; vertical-align: top; }
th { background: #eef2f7; } td.n { text-align: right; white-space: nowrap; }
td.flags { color: #8a1c1c; } figure { margin: 8px 0; } svg { max-width: 100%; height: auto; }
dl.summary { display: grid; grid-template-columns: max-content auto; gap: 4px 16px; }
dl.summary dt { font-weight: bold; } dl.summary dd { margin: 0; }
@media print { h2 { break-after: avoid; } figure, tr { break-inside: avoid; } body { margin: 0; } }
)";

} // namespace

QString ReportPage(const PageInput& in) {
    const ResultSummary& s = *in.summary;
    const ItemAnalysis& a = *in.analysis;
    QString html = u"<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
                   u"<title>Анализ теста</title>\n<style>"_s +
                   QString::fromUtf8(kStyle) + u"</style>\n</head>\n<body>\n"_s;
    html += u"<h1>Анализ результатов теста</h1>\n<p>Тест: "_s + Escaped(in.testFolder) +
            u"<br>Период: "_s + Escaped(in.period) + u"<br>Группа: "_s +
            Escaped(in.group.isEmpty() ? u"все группы"_s : in.group) + u"</p>\n"_s;

    html += u"<h2>Сводка</h2>\n<dl class=\"summary\">"_s;
    html += u"<dt>Попыток (законченных тестов)</dt><dd>"_s + QString::number(s.attempts()) +
            u"</dd><dt>Студентов</dt><dd>"_s + QString::number(s.students()) +
            u"</dd><dt>Сдали</dt><dd>"_s + QString::number(s.passed()) + u" из "_s +
            QString::number(s.attempts()) + u" ("_s + Percent(s.passed(), s.attempts()) +
            u"); тест сдан при числе ошибок не более "_s + QString::number(s.nErrors()) +
            u"</dd><dt>Средняя оценка</dt><dd>"_s +
            (s.attempts() == 0 ? u"—"_s : Fixed(s.meanGrade(), 2)) +
            u"</dd><dt>Ответов на вопросы</dt><dd>"_s;
    qint64 answers = 0;
    for (const auto& [number, q] : a.questions()) {
        answers += q.asked;
    }
    html += QString::number(answers) + u" в "_s + QString::number(a.attempts()) +
            u" попытках</dd></dl>\n"_s;

    html += u"<h2>Распределение оценок</h2>\n"_s;
    {
        QList<qreal> counts;
        qreal max = 1;
        for (int g = 1; g <= 5; ++g) {
            counts << qreal(s.grades()[static_cast<std::size_t>(g)]);
            max = std::max(max, counts.back());
        }
        html += BarChart(u"Число тестов по оценкам"_s, {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s},
                         counts, u"тестов"_s, std::ceil(max * 1.15 / 5) * 5);
    }

    html += u"<h2>Сдача по группам</h2>\n"_s + PassTable(u"группа"_s, s.byGroup());
    if (!s.byGroup().empty()) {
        html += PassChart(u"Доля сдавших по группам"_s, s.byGroup());
    }
    html += u"<h2>Сдача по датам</h2>\n"_s + PassTable(u"дата"_s, s.byDate());
    if (!s.byDate().empty()) {
        html += PassChart(u"Доля сдавших по датам"_s, s.byDate());
    }

    html += u"<h2 id=\"questions\">Вопросы</h2>\n<p>От трудных к лёгким (по доле верных ответов). "
            u"Различающая "
            u"способность — корреляция ответа на вопрос с числом остальных верных ответов той "
            u"же попытки; пусто, когда попыток меньше пяти или ответы не различаются. Доли "
            u"вариантов: «0» — ни один вариант не выбран.</p>\n"_s;
    html += u"<table><thead><tr><th>№</th><th>вопрос</th><th>задан</th><th>верно</th>"
            u"<th>доля верных</th><th>различающая способность</th><th>0</th><th>1</th><th>2</th>"
            u"<th>3</th><th>4</th><th>5</th><th>отметки</th></tr></thead><tbody>\n"_s;
    std::vector<const QuestionStats*> order;
    for (const auto& [number, q] : a.questions()) {
        order.push_back(&q);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const QuestionStats* l, const QuestionStats* r) {
                         return l->facility() < r->facility();
                     });
    for (const QuestionStats* q : order) {
        const auto info = in.questions.find(q->number);
        const bool longest = info != in.questions.end() && info->second.longest;
        const auto d = q->discrimination();
        html += u"<tr><td class=\"n\">"_s + QString::number(q->number) + u"</td><td>"_s +
                Escaped(info == in.questions.end() ? QString() : info->second.text) +
                u"</td><td class=\"n\">"_s + QString::number(q->asked) +
                u"</td><td class=\"n\">"_s + QString::number(q->right) +
                u"</td><td class=\"n\">"_s + Fixed(q->facility(), 3) + u"</td><td class=\"n\">"_s +
                (d ? Fixed(*d, 3) : QString()) + u"</td>"_s;
        for (int k = 0; k <= 5; ++k) {
            html += u"<td class=\"n\">"_s + Fixed(q->share(k), 3) + u"</td>"_s;
        }
        html += u"<td class=\"flags\">"_s + Escaped(FlagsText(*q, longest)) + u"</td></tr>\n"_s;
    }
    html += u"</tbody></table>\n"_s;
    html += u"<h2>Трудность и различающая способность</h2>\n"_s + FacilityDiscriminationChart(a);
    html += u"</body>\n</html>\n"_s;
    return html;
}

} // namespace courseadmin::report

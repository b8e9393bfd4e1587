#include "courseadmin/QuestionFormats.h"

#include "common/core/ConfigFile.h"
#include "knowledgetest/core/QuestionBank.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace courseadmin::questions {
namespace {

// The INI reader keeps a value to one line of at most 2047 characters.
constexpr qsizetype kMaxValueLength = 2047;

QString Simplified(const QString& text) {
    return text.simplified();
}

QString Decode(const QByteArray& bytes) {
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF")) {
        data.remove(0, 3);
    }
    return QString::fromUtf8(data);
}

// The reader's error in Russian (its own text is English), with the column it stopped at.
QString XmlErrorText(const QXmlStreamReader& xml) {
    QString what;
    switch (xml.error()) {
    case QXmlStreamReader::PrematureEndOfDocumentError:
        what = u"документ кончается раньше, чем закрыты его элементы"_s;
        break;
    case QXmlStreamReader::UnexpectedElementError:
        what = u"неожиданный элемент"_s;
        break;
    case QXmlStreamReader::NotWellFormedError:
    default:
        what = u"документ составлен неверно"_s;
        break;
    }
    return what + u" (позиция "_s + QString::number(xml.columnNumber()) + u" в строке)"_s;
}

// The checks every format shares once its options and right marks are known.
std::optional<QString> Admit(const BankQuestion& question, int options, int rights) {
    if (question.text.isEmpty()) {
        return u"у вопроса нет текста"_s;
    }
    if (options != 5) {
        return u"вариантов: "_s + QString::number(options) + u", а тест задаёт ровно пять"_s;
    }
    if (rights == 0) {
        return u"нет верного варианта"_s;
    }
    if (rights > 1) {
        return u"верных вариантов: "_s + QString::number(rights) + u", а тест принимает один"_s;
    }
    if (question.text.size() > kMaxValueLength ||
        std::any_of(question.options.begin(), question.options.end(),
                    [](const QString& o) { return o.size() > kMaxValueLength; })) {
        return u"текст длиннее 2047 знаков, тест обрезал бы его"_s;
    }
    for (int i = 0; i < 5; ++i) {
        if (question.options[i].isEmpty()) {
            return u"вариант "_s + QString::number(i + 1) + u" пуст"_s;
        }
    }
    return std::nullopt;
}

// ---- GIFT ----------------------------------------------------------------------------------

// GIFT's escaped characters stand in for themselves; while a question is parsed they are held
// as private-use characters so that no rule takes them for markup.
constexpr char16_t kEscapeBase = 0xE000;
const QString kEscapable = u"~=#{}:\\"_s;

QString HideEscapes(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            const QChar next = text[i + 1];
            const qsizetype at = kEscapable.indexOf(next);
            if (at >= 0) {
                out += QChar(char16_t(kEscapeBase + at));
                ++i;
                continue;
            }
            if (next == u'n') {
                out += u'\n';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QString RestoreEscapes(QString text) {
    for (qsizetype i = 0; i < kEscapable.size(); ++i) {
        text.replace(QChar(char16_t(kEscapeBase + i)), kEscapable[i]);
    }
    return text;
}

// A text of the question in its format ([html], [moodle], [plain], [markdown]): plain text.
QString GiftText(QString text, bool html) {
    text = RestoreEscapes(text);
    return Simplified(html ? HtmlToPlainText(text) : text);
}

struct GiftAnswer {
    QChar mark; // '=' or '~'
    double weight = 0;
    bool weighted = false;
    QString text;
};

void ParseGiftQuestion(const QString& block, int line, ImportResult& result) {
    QString rest = block.trimmed();
    if (rest.startsWith(u"::"_s)) {
        const qsizetype end = rest.indexOf(u"::"_s, 2);
        if (end > 0) {
            rest = rest.mid(end + 2).trimmed();
        }
    }
    bool html = true; // the text format of GIFT's questions is HTML unless marked otherwise
    static const QRegularExpression kFormat(u"^\\[(html|moodle|plain|markdown)\\]"_s);
    if (const auto m = kFormat.match(rest); m.hasMatch()) {
        html = m.captured(1) == u"html"_s || m.captured(1) == u"moodle"_s;
        rest = rest.mid(m.capturedLength()).trimmed();
    }
    const auto skip = [&](const QString& reason) { result.skipped.push_back({line, reason}); };
    const qsizetype open = rest.indexOf(u'{');
    if (open < 0) {
        return skip(u"описание без ответов, а не вопрос"_s);
    }
    const qsizetype close = rest.indexOf(u'}', open);
    if (close < 0) {
        return skip(u"ответы не закрыты знаком \"}\""_s);
    }
    const QString before = rest.left(open).trimmed();
    const QString after = rest.mid(close + 1).trimmed();
    BankQuestion question;
    question.text = GiftText(after.isEmpty() ? before : before + u" _____ "_s + after, html);
    const QString body = rest.mid(open + 1, close - open - 1).trimmed();

    if (body.isEmpty()) {
        return skip(u"вопрос-эссе, а не выбор из вариантов"_s);
    }
    if (body.startsWith(u'#')) {
        return skip(u"числовой вопрос, а не выбор из вариантов"_s);
    }
    static const QRegularExpression kTrueFalse(u"^(T|F|TRUE|FALSE)\\s*(#.*)?$"_s,
                                               QRegularExpression::DotMatchesEverythingOption);
    if (kTrueFalse.match(body).hasMatch()) {
        return skip(u"вопрос \"верно/неверно\", а не выбор из вариантов"_s);
    }

    std::vector<GiftAnswer> answers;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c == u'=' || c == u'~') {
            answers.push_back({c, 0, false, {}});
        } else if (!answers.empty()) {
            answers.back().text += c;
        } else if (!c.isSpace()) {
            return skip(u"ответы, которые начинаются не с \"=\" и не с \"~\""_s);
        }
    }
    static const QRegularExpression kWeight(u"^\\s*%(-?[0-9]+(?:\\.[0-9]+)?)%"_s);
    bool matching = false;
    bool partial = false;
    int rights = 0;
    int wrongs = 0;
    std::vector<QString> texts;
    for (GiftAnswer& answer : answers) {
        if (const auto m = kWeight.match(answer.text); m.hasMatch()) {
            answer.weighted = true;
            answer.weight = m.captured(1).toDouble();
            answer.text = answer.text.mid(m.capturedLength());
        }
        // Feedback: from the first "#" on (the general feedback "####" too).
        if (const qsizetype hash = answer.text.indexOf(u'#'); hash >= 0) {
            answer.text.truncate(hash);
        }
        matching = matching || answer.text.contains(u"->"_s);
        const bool right =
            answer.mark == u'=' ? (!answer.weighted || answer.weight >= 100) : answer.weight >= 100;
        if (answer.weighted && answer.weight > 0 && answer.weight < 100) {
            partial = true;
        }
        rights += right ? 1 : 0;
        wrongs += answer.mark == u'~' ? 1 : 0;
        if (right) {
            question.right = static_cast<int>(texts.size()) + 1;
        }
        texts.push_back(GiftText(answer.text, html));
    }
    if (matching) {
        return skip(u"вопрос на соответствие, а не выбор из вариантов"_s);
    }
    if (wrongs == 0) {
        return skip(u"вопрос с кратким ответом, а не выбор из вариантов"_s);
    }
    if (partial) {
        return skip(u"варианты с частичным баллом: засчитываются несколько ответов, а не один"_s);
    }
    for (std::size_t i = 0; i < texts.size() && i < 5; ++i) {
        question.options[i] = texts[i];
    }
    if (const auto reason = Admit(question, static_cast<int>(texts.size()), rights)) {
        return skip(*reason);
    }
    result.questions.push_back(std::move(question));
}

ImportResult ImportGift(const QString& source) {
    ImportResult result;
    const QStringList lines = HideEscapes(source).split(u'\n');
    QString block;
    int blockLine = 0;
    int depth = 0; // open "{" of the block: blank lines inside the answers do not end it
    const auto finish = [&] {
        if (!block.trimmed().isEmpty()) {
            ParseGiftQuestion(block, blockLine, result);
        }
        block.clear();
        depth = 0;
    };
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u"//"_s)) {
            continue;
        }
        if (trimmed.startsWith(u"$CATEGORY:"_s)) {
            finish();
            continue;
        }
        if (trimmed.isEmpty() && depth == 0) {
            finish();
            continue;
        }
        if (block.isEmpty()) {
            blockLine = static_cast<int>(n) + 1;
        }
        block += line + u'\n';
        depth += static_cast<int>(line.count(u'{')) - static_cast<int>(line.count(u'}'));
        depth = std::max(depth, 0);
    }
    finish();
    return result;
}

QString GiftEscape(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (kEscapable.contains(c)) {
            out += u'\\';
        }
        out += c;
    }
    return out;
}

// ---- Aiken -----------------------------------------------------------------------------------

ImportResult ImportAiken(const QString& source) {
    ImportResult result;
    static const QRegularExpression kOption(u"^([A-Z])[.)]\\s+(.*)$"_s);
    static const QRegularExpression kAnswer(u"^ANSWER:\\s*(\\S*)\\s*$"_s);
    const QStringList lines = source.split(u'\n');
    QStringList text;
    std::vector<std::pair<QChar, QString>> options;
    int start = 0;
    const auto reset = [&] {
        text.clear();
        options.clear();
    };
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n].trimmed();
        const int number = static_cast<int>(n) + 1;
        if (line.isEmpty()) {
            if (!options.empty()) {
                result.skipped.push_back(
                    {start, u"нет строки ANSWER, значит, нет верного варианта"_s});
                reset();
            }
            continue;
        }
        if (const auto m = kAnswer.match(line); m.hasMatch() && !text.isEmpty()) {
            BankQuestion question;
            question.text = Simplified(text.join(u' '));
            int rights = 0;
            for (std::size_t i = 0; i < options.size(); ++i) {
                if (i < 5) {
                    question.options[i] = Simplified(options[i].second);
                }
                if (options[i].first == m.captured(1)) {
                    question.right = static_cast<int>(i) + 1;
                    ++rights;
                }
            }
            if (const auto reason = Admit(question, static_cast<int>(options.size()), rights)) {
                result.skipped.push_back({start, *reason});
            } else {
                result.questions.push_back(std::move(question));
            }
            reset();
            continue;
        }
        if (const auto m = kOption.match(line); m.hasMatch() && !text.isEmpty()) {
            options.emplace_back(m.captured(1)[0], m.captured(2));
            continue;
        }
        if (!options.empty()) {
            // Text after the options: the question before it never got its ANSWER line.
            result.skipped.push_back({start, u"нет строки ANSWER, значит, нет верного варианта"_s});
            reset();
        }
        if (text.isEmpty()) {
            start = number;
        }
        text << line;
    }
    if (!options.empty() || !text.isEmpty()) {
        result.skipped.push_back({start, u"нет строки ANSWER, значит, нет верного варианта"_s});
    }
    return result;
}

// ---- Moodle XML ------------------------------------------------------------------------------

QString MoodleText(const QString& text, const QString& format) {
    const bool html = format.isEmpty() || format == u"html"_s || format == u"moodle_auto_format"_s;
    return Simplified(html ? HtmlToPlainText(text) : text);
}

ImportResult ImportMoodleXml(const QByteArray& source) {
    ImportResult result;
    QXmlStreamReader xml(source);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"question"_s) {
            continue;
        }
        const int line = static_cast<int>(xml.lineNumber());
        const QString type = xml.attributes().value(u"type"_s).toString();
        if (type != u"multichoice"_s) {
            xml.skipCurrentElement();
            if (type != u"category"_s) {
                result.skipped.push_back(
                    {line, u"вопрос типа "_s + type + u", а не выбор из вариантов"_s});
            }
            continue;
        }
        BankQuestion question;
        std::vector<QString> options;
        int rights = 0;
        bool partial = false;
        bool several = false;
        // Children of <question>: <questiontext> and <answer> hold a <text>; the rest is skipped.
        while (xml.readNextStartElement()) {
            const QString element = xml.name().toString();
            if (element == u"questiontext"_s || element == u"answer"_s) {
                const QString format = xml.attributes().value(u"format"_s).toString();
                const double fraction = xml.attributes().value(u"fraction"_s).toString().toDouble();
                QString text;
                while (xml.readNextStartElement()) {
                    if (xml.name() == u"text"_s) {
                        text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    } else {
                        xml.skipCurrentElement();
                    }
                }
                if (element == u"questiontext"_s) {
                    question.text = MoodleText(text, format);
                } else {
                    if (fraction >= 99.99) {
                        ++rights;
                        question.right = static_cast<int>(options.size()) + 1;
                    } else if (fraction > 0) {
                        partial = true;
                    }
                    options.push_back(MoodleText(text, format));
                }
            } else if (element == u"single"_s) {
                several = xml.readElementText().trimmed() == u"false"_s;
            } else {
                xml.skipCurrentElement();
            }
        }
        if (several) {
            result.skipped.push_back({line, u"разрешено несколько ответов, а не один"_s});
            continue;
        }
        if (partial) {
            result.skipped.push_back(
                {line,
                 u"варианты с частичным баллом: засчитываются несколько ответов, а не один"_s});
            continue;
        }
        for (std::size_t i = 0; i < options.size() && i < 5; ++i) {
            question.options[i] = options[i];
        }
        if (const auto reason = Admit(question, static_cast<int>(options.size()), rights)) {
            result.skipped.push_back({line, *reason});
        } else {
            result.questions.push_back(std::move(question));
        }
    }
    if (xml.hasError()) {
        result.skipped.push_back({static_cast<int>(xml.lineNumber()),
                                  u"XML обрывается на ошибке: "_s + XmlErrorText(xml)});
    }
    return result;
}

// A value as the INI reader gives it back: it drops blanks at both ends (the texts are
// simplified already) and one pair of enclosing quotes, so a value in quotes gets a second pair.
QString IniValue(const QString& text) {
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') &&
        text.back() == text.front()) {
        return text.front() + text + text.front();
    }
    return text;
}

} // namespace

QString HtmlToPlainText(const QString& html) {
    static const QRegularExpression kBreak(u"<\\s*(br|/?p|/?div|/?li|/?tr|/?h[1-6])\\b[^>]*>"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression kDropped(u"<\\s*(script|style)\\b[^>]*>.*?<\\s*/\\s*\\1\\s*>"_s,
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression kTag(u"<[^>]*>"_s);
    static const QRegularExpression kEntity(u"&(#[0-9]+|#[xX][0-9a-fA-F]+|[a-zA-Z]+);"_s);
    static const QHash<QString, QString> kNamed = {
        {u"amp"_s, u"&"_s},   {u"lt"_s, u"<"_s},    {u"gt"_s, u">"_s},    {u"quot"_s, u"\""_s},
        {u"apos"_s, u"'"_s},  {u"nbsp"_s, u" "_s},  {u"laquo"_s, u"«"_s}, {u"raquo"_s, u"»"_s},
        {u"ndash"_s, u"–"_s}, {u"mdash"_s, u"—"_s}, {u"deg"_s, u"°"_s},   {u"micro"_s, u"µ"_s},
        {u"times"_s, u"×"_s}, {u"minus"_s, u"−"_s},
    };
    QString text = html;
    text.replace(kDropped, QString());
    text.replace(kBreak, u" "_s);
    text.replace(kTag, QString());
    QString out;
    qsizetype last = 0;
    auto it = kEntity.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).sliced(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        QString replacement = m.captured(0);
        if (name.startsWith(u'#')) {
            bool ok = false;
            const uint code = name.startsWith(u"#x"_s, Qt::CaseInsensitive)
                                  ? name.mid(2).toUInt(&ok, 16)
                                  : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF) {
                const char32_t c = code;
                replacement = QString::fromUcs4(&c, 1);
            }
        } else if (kNamed.contains(name)) {
            replacement = kNamed.value(name);
        }
        out += replacement;
        last = m.capturedEnd();
    }
    out += QStringView(text).sliced(last);
    return out;
}

ImportResult Import(Format format, const QByteArray& source) {
    switch (format) {
    case Format::Gift:
        return ImportGift(Decode(source));
    case Format::Aiken:
        return ImportAiken(Decode(source));
    case Format::MoodleXml:
        return ImportMoodleXml(source);
    }
    return {};
}

QByteArray WriteQuestionFile(const std::vector<BankQuestion>& questions) {
    QString out;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const BankQuestion& q = questions[i];
        out += u"[q"_s + QString::number(i + 1) + u"]\n"_s;
        out += u"q="_s + IniValue(q.text) + u'\n';
        for (int k = 0; k < 5; ++k) {
            out += u"a"_s + QString::number(k + 1) + u'=' + IniValue(q.options[k]) + u'\n';
        }
        out += u"ta="_s + QString::number(q.right) + u"\n\n"_s;
    }
    return out.toUtf8();
}

std::vector<BankQuestion> ReadQuestionFile(const QString& fileName) {
    const common::ConfigFile file(fileName);
    std::vector<std::pair<qint64, QString>> sections;
    for (const QString& section : file.sectionNames()) {
        if (section.size() < 2 || section[0].toLower() != u'q') {
            continue;
        }
        bool ok = false;
        const qint64 number = section.mid(1).toLongLong(&ok);
        if (ok && number >= 1 && section.mid(1) == QString::number(number)) {
            sections.emplace_back(number, section);
        }
    }
    std::sort(sections.begin(), sections.end());
    std::vector<BankQuestion> questions;
    for (const auto& [number, section] : sections) {
        BankQuestion q;
        q.text = file.readText(section, u"q"_s);
        for (int k = 0; k < 5; ++k) {
            q.options[k] = file.readText(section, u"a"_s + QString::number(k + 1));
        }
        q.right = knowledgetest::RightOption(file.readText(section, u"ta"_s));
        questions.push_back(std::move(q));
    }
    return questions;
}

QByteArray ExportGift(const std::vector<BankQuestion>& questions) {
    QString out = u"// Exported by courseadmin: one question per block, the right option marked "
                  u"\"=\".\n\n"_s;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const BankQuestion& q = questions[i];
        out += u"::q"_s + QString::number(i + 1) + u"::[plain]"_s + GiftEscape(q.text) + u" {\n"_s;
        for (int k = 0; k < 5; ++k) {
            out += (q.right == k + 1 ? u"  ="_s : u"  ~"_s) + GiftEscape(q.options[k]) + u'\n';
        }
        out += u"}\n\n"_s;
    }
    return out.toUtf8();
}

QByteArray ExportMoodleXml(const std::vector<BankQuestion>& questions) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(u"quiz"_s);
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const BankQuestion& q = questions[i];
        xml.writeStartElement(u"question"_s);
        xml.writeAttribute(u"type"_s, u"multichoice"_s);
        xml.writeStartElement(u"name"_s);
        xml.writeTextElement(u"text"_s, u"q"_s + QString::number(i + 1));
        xml.writeEndElement();
        xml.writeStartElement(u"questiontext"_s);
        xml.writeAttribute(u"format"_s, u"plain_text"_s);
        xml.writeTextElement(u"text"_s, q.text);
        xml.writeEndElement();
        xml.writeTextElement(u"single"_s, u"true"_s);
        xml.writeTextElement(u"shuffleanswers"_s, u"false"_s);
        xml.writeTextElement(u"answernumbering"_s, u"123"_s);
        for (int k = 0; k < 5; ++k) {
            xml.writeStartElement(u"answer"_s);
            xml.writeAttribute(u"fraction"_s, q.right == k + 1 ? u"100"_s : u"0"_s);
            xml.writeAttribute(u"format"_s, u"plain_text"_s);
            xml.writeTextElement(u"text"_s, q.options[k]);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

} // namespace courseadmin::questions

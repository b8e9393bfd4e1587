/*
 * Converts banks of multiple-choice questions between GIFT, Aiken, Moodle XML and the test's own
 * INI question file. Import settles the encoding and hands the text to one parser per format; each
 * parser builds BankQuestion values, and Admit decides which are accepted, while refusals and
 * remarks are collected with their line. Accepted questions then go to WriteQuestionFile and
 * QuestionPages, which must receive the same list because they share file names by position. In
 * the other direction ReadQuestionFile loads the INI file and the two export functions write it
 * out.
 */
#include "courseadmin/QuestionFormats.h"

#include "common/core/ConfigFile.h"
#include "common/core/TextDecoding.h"
#include "courseadmin/TextPlausibility.h"
#include "knowledgetest/core/QuestionBank.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace courseadmin::questions {
namespace {

// The INI reader keeps a value to one line of at most 2047 characters.
constexpr qsizetype kMaxValueLength = 2047;

// Blanks collapsed within each line; empty lines dropped; lines joined by '\n'.
QString Simplified(const QString& text) {
    // simplified() counts a carriage return as a blank too, so Windows line ends vanish here. A
    // text of blanks alone becomes empty, which is what Admit tests for.
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        const QString simple = line.simplified();
        if (!simple.isEmpty()) {
            lines << simple;
        }
    }
    return lines.join(u'\n');
}

// The names Moodle gives its question types, as a Russian teacher knows them.
QString QuestionTypeText(const QString& type) {
    static const QHash<QString, QString> kTypes = {
        {u"truefalse"_s, u"\"верно/неверно\""_s},
        {u"shortanswer"_s, u"с кратким ответом"_s},
        {u"numerical"_s, u"числовой"_s},
        {u"matching"_s, u"на соответствие"_s},
        {u"essay"_s, u"эссе"_s},
        {u"description"_s, u"описание"_s},
        {u"cloze"_s, u"с вложенными ответами"_s},
        {u"multianswer"_s, u"с вложенными ответами"_s},
        {u"calculated"_s, u"вычисляемый"_s},
        {u"calculatedsimple"_s, u"вычисляемый"_s},
        {u"calculatedmulti"_s, u"вычисляемый"_s},
        {u"ddwtos"_s, u"с перетаскиванием"_s},
        {u"ddimageortext"_s, u"с перетаскиванием"_s},
        {u"ddmarker"_s, u"с перетаскиванием"_s},
        {u"gapselect"_s, u"с выбором пропущенных слов"_s},
        {u"randomsamatch"_s, u"на соответствие"_s},
    };
    // A type missing from the table still gives a readable phrase, since the result is placed in
    // the middle of a sentence.
    return kTypes.value(type, u"другого вида"_s);
}

// TeX and markdown are left as they stand: the test shows plain text.
void NoteMarkup(const QString& raw, bool markdown, int line, ImportResult& result) {
    // Looks for $$, \(, \[, \frac and \sqrt. It only adds notes about the question's line; the
    // text itself is not changed and the question is not refused.
    static const QRegularExpression kTex(u"\\$\\$|\\\\\\(|\\\\\\[|\\\\frac|\\\\sqrt"_s);
    if (kTex.match(raw).hasMatch()) {
        result.notes.push_back({line, u"формулы TeX оставлены как текст: тест их не набирает"_s});
    }
    if (markdown) {
        result.notes.push_back({line, u"разметка markdown оставлена как текст"_s});
    }
}

// A picture's file name reduced to letters, digits, '.', '-' and '_'.
QString FigureName(const QString& source) {
    // Percent escapes are decoded before the folder is cut off, so an encoded slash counts as a
    // slash: "img%2Fa%20b.png" becomes "img/a b.png", then "a b.png", then "a_b.png".
    QString name = QFileInfo(QUrl::fromPercentEncoding(source.toUtf8())).fileName();
    for (QChar& c : name) {
        // Only ASCII letters and digits pass; a Cyrillic letter is a letter too, but lies above
        // 0x80 and becomes '_'.
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'.' && c != u'-' && c != u'_') {
            c = u'_';
        }
    }
    return name.isEmpty() ? u"figure"_s : name;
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
std::optional<QString> Admit(const BankQuestion& question, int options, int rights,
                             const ImportOptions& settings) {
    // Returns the reason for refusing, or nullopt when the question may be taken. The count is
    // passed separately because the question has room for five options only, while the source may
    // hold more; the first rule that fails gives the reason.
    if (question.text.isEmpty()) {
        return u"у вопроса нет текста"_s;
    }
    // The upper limit also protects the loop at the end of this function, which indexes the
    // options up to this count.
    if (options > 5 || options < 2 || (settings.onlyFive && options != 5)) {
        return u"вариантов: "_s + QString::number(options) +
               (options > 5   ? u", а у теста их пять"_s
                : options < 2 ? u", а тест задаёт от двух до пяти"_s
                              : u", а с --only-five тест принимает ровно пять"_s);
    }
    if (rights == 0) {
        return u"нет верного варианта"_s;
    }
    // With several right options the stored number is merely the last one met, so such a question
    // must not get through.
    if (rights > 1) {
        return u"верных вариантов: "_s + QString::number(rights) + u", а тест принимает один"_s;
    }
    if (question.text.size() > kMaxValueLength ||
        std::any_of(question.options.begin(), question.options.end(),
                    [](const QString& o) { return o.size() > kMaxValueLength; })) {
        return u"текст длиннее 2047 знаков, тест обрезал бы его"_s;
    }
    for (int i = 0; i < options; ++i) {
        if (question.options[i].isEmpty()) {
            return u"вариант "_s + QString::number(i + 1) + u" пуст"_s;
        }
    }
    return std::nullopt;
}

// Empty options at the end are options the source does not have (an export of a question with
// fewer than five writes them empty); an empty option between others stays and is refused.
void DropTrailingEmpty(std::vector<QString>& options, int right) {
    // The right option, counted from 1, is never dropped, so its number stays valid. Options a, b
    // and two empty ones with right 1 shrink to two; with right 4 all four stay, and Admit then
    // refuses the empty third.
    while (!options.empty() && options.back().isEmpty() &&
           static_cast<int>(options.size()) != right) {
        options.pop_back();
    }
}

// A question that passed Admit: counted when it has fewer than five options.
void Take(BankQuestion question, int options, ImportResult& result) {
    if (options < 5) {
        ++result.fewerOptions;
    }
    result.questions.push_back(std::move(question));
}

// ---- GIFT ----------------------------------------------------------------------------------

// GIFT's escaped characters stand in for themselves; while a question is parsed they are held
// as private-use characters so that no rule takes them for markup.
constexpr char16_t kEscapeBase = 0xE000;
// The position in this string is the code: '~' is held as U+E000, '=' as U+E001, and the backslash
// as U+E006. HideEscapes and RestoreEscapes both rely on the same order.
const QString kEscapable = u"~=#{}:\\"_s;

// Reads from left to right and consumes escapes in pairs, so in "\\=" the first two characters
// form an escaped backslash and '=' remains a live mark. A backslash before any other character,
// such as "\(", is kept, which leaves TeX readable.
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

// Belongs after the marks have been interpreted; restored earlier, an escaped '=' or '{' would be
// taken for markup.
QString RestoreEscapes(QString text) {
    for (qsizetype i = 0; i < kEscapable.size(); ++i) {
        text.replace(QChar(char16_t(kEscapeBase + i)), kEscapable[i]);
    }
    return text;
}

// GIFT's format mark of a text: [html], [moodle], [plain] or [markdown] at its start.
enum class GiftMarkup { Html, Plain, Markdown };

// Cuts the mark off the text it is given and returns the format. Without a mark the caller's
// format holds, which is how an option inherits its question's; "html" and "moodle" are treated
// alike.
GiftMarkup TakeGiftFormat(QString& text, GiftMarkup given) {
    static const QRegularExpression kFormat(u"^\\s*\\[(html|moodle|plain|markdown)\\]"_s);
    const auto m = kFormat.match(text);
    if (!m.hasMatch()) {
        return given;
    }
    text = text.mid(m.capturedLength());
    const QString name = m.captured(1);
    return name == u"plain"_s      ? GiftMarkup::Plain
           : name == u"markdown"_s ? GiftMarkup::Markdown
                                   : GiftMarkup::Html;
}

// A text of the question in its format: plain text, and the pictures its HTML names.
QString GiftText(QString text, GiftMarkup markup, QStringList* images = nullptr) {
    // Escapes are restored before the HTML is parsed, because attributes are escaped in GIFT as
    // well: src\="a.png" must become src="a.png" for the picture to be found.
    text = RestoreEscapes(text);
    if (markup != GiftMarkup::Html) {
        return Simplified(text);
    }
    const ReducedHtml reduced = ReduceHtml(text);
    if (images != nullptr) {
        *images << reduced.images;
    }
    return Simplified(reduced.text);
}

// weight is a percentage and means something only when weighted is set; otherwise the mark alone
// decides whether the option is right.
struct GiftAnswer {
    QChar mark; // '=' or '~'
    double weight = 0;
    bool weighted = false;
    QString text;
};

// Expects a block whose escapes are already hidden, so every brace, '=', '~' and '#' it meets is
// live markup. It ends in exactly one of two ways: one question added to the result, or one entry
// in skipped.
void ParseGiftQuestion(const QString& block, int line, ImportResult& result,
                       const ImportOptions& settings) {
    QString rest = block.trimmed();
    // Drops a title written as ::title::. The search for the closing pair starts after the opening
    // one; a title that is never closed stays part of the text.
    if (rest.startsWith(u"::"_s)) {
        const qsizetype end = rest.indexOf(u"::"_s, 2);
        if (end > 0) {
            rest = rest.mid(end + 2).trimmed();
        }
    }
    // The text format of GIFT's questions is Moodle's own (HTML) unless marked otherwise.
    const GiftMarkup markup = TakeGiftFormat(rest, GiftMarkup::Html);
    rest = rest.trimmed();
    // Returns nothing, so "return skip(...)" records the reason and leaves the function in one
    // step.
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
    QStringList images;
    // Answers in the middle of a sentence leave a gap in the text: "Вода кипит при {=100 ~50}
    // градусах" reads "Вода кипит при _____ градусах".
    question.text =
        GiftText(after.isEmpty() ? before : before + u" _____ "_s + after, markup, &images);
    const QString body = rest.mid(open + 1, close - open - 1).trimmed();

    // The kinds without options are recognised before the body is cut into answers, so that each
    // gets its own reason rather than a complaint about a missing '=' or '~'.
    if (body.isEmpty()) {
        return skip(u"вопрос-эссе, а не выбор из вариантов"_s);
    }
    if (body.startsWith(u'#')) {
        return skip(u"числовой вопрос, а не выбор из вариантов"_s);
    }
    // The whole body must be the word, optionally followed by feedback. The dot matches line ends
    // too, because feedback may run over several lines.
    static const QRegularExpression kTrueFalse(u"^(T|F|TRUE|FALSE)\\s*(#.*)?$"_s,
                                               QRegularExpression::DotMatchesEverythingOption);
    if (kTrueFalse.match(body).hasMatch()) {
        return skip(u"вопрос \"верно/неверно\", а не выбор из вариантов"_s);
    }

    std::vector<GiftAnswer> answers;
    // Every live '=' or '~' opens a new answer and other characters join the current one; only
    // blanks may precede the first. "=4 ~5 ~%50%6" gives three answers, the last with the text
    // "%50%6", whose credit is taken off below.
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
    int rights = 0;
    int wrongs = 0;
    int arrows = 0;
    bool markdown = markup == GiftMarkup::Markdown;
    QStringList partial;
    std::vector<QString> texts;
    for (GiftAnswer& answer : answers) {
        // The order of cutting matters: the credit stands first, and the format mark is recognised
        // only at the start of what is left, so "%50%[html]текст" needs the credit removed before
        // the mark is looked for.
        if (const auto m = kWeight.match(answer.text); m.hasMatch()) {
            answer.weighted = true;
            answer.weight = m.captured(1).toDouble();
            answer.text = answer.text.mid(m.capturedLength());
        }
        // Feedback: from the first "#" on (the general feedback "####" too).
        if (const qsizetype hash = answer.text.indexOf(u'#'); hash >= 0) {
            answer.text.truncate(hash);
        }
        const GiftMarkup answerMarkup = TakeGiftFormat(answer.text, markup);
        markdown = markdown || answerMarkup == GiftMarkup::Markdown;
        arrows += answer.text.contains(u"->"_s) ? 1 : 0;
        // Only full credit makes the right option; an option of partial credit counts as wrong.
        const bool right = answer.weighted ? answer.weight >= 100 : answer.mark == u'=';
        // The option is not in texts yet, so its number for the message is the size plus one.
        if (answer.weighted && answer.weight > 0 && answer.weight < 100) {
            partial << QString::number(texts.size() + 1) + u" ("_s +
                           QString::number(answer.weight) + u" %)"_s;
        }
        rights += right ? 1 : 0;
        wrongs += right ? 0 : 1;
        if (right) {
            question.right = static_cast<int>(texts.size()) + 1;
        }
        texts.push_back(GiftText(answer.text, answerMarkup, &images));
    }
    // Matching pairs are "=left -> right" every one; an arrow in a choice option is its text.
    if (wrongs == 0 && arrows == static_cast<int>(answers.size())) {
        return skip(u"вопрос на соответствие, а не выбор из вариантов"_s);
    }
    // Only '=' answers without any credit are the accepted spellings of a short answer, as in
    // {=Париж =париж}. A single '~' or a credit makes it a choice, and Admit judges it further.
    if (std::none_of(answers.begin(), answers.end(),
                     [](const GiftAnswer& a) { return a.mark == u'~'; }) &&
        !std::any_of(answers.begin(), answers.end(),
                     [](const GiftAnswer& a) { return a.weighted; })) {
        return skip(u"вопрос с кратким ответом, а не выбор из вариантов"_s);
    }
    DropTrailingEmpty(texts, question.right);
    // Copies five at most, the room in the question, but the full count goes to Admit below, so a
    // question with six options is refused rather than cut.
    for (std::size_t i = 0; i < texts.size() && i < 5; ++i) {
        question.options[i] = texts[i];
    }
    if (const auto reason = Admit(question, static_cast<int>(texts.size()), rights, settings)) {
        return skip(partial.isEmpty() ? *reason
                                      : *reason + u"; частичный балл у вариантов "_s +
                                            partial.join(u", "_s) + u" в тесте не засчитывается"_s);
    }
    if (!partial.isEmpty()) {
        result.notes.push_back({line, u"частичный балл у вариантов "_s + partial.join(u", "_s) +
                                          u": в тесте они неверны, верен только вариант "_s +
                                          QString::number(question.right)});
    }
    NoteMarkup(block, markdown, line, result);
    // The list holds the question's pictures first, then those of the options in their order.
    // fileBeside may be unset; every picture is then noted as absent, and the question is still
    // taken.
    for (const QString& image : images) {
        const std::optional<QByteArray> bytes =
            settings.fileBeside ? settings.fileBeside(QUrl::fromPercentEncoding(image.toUtf8()))
                                : std::nullopt;
        if (bytes) {
            question.figures.push_back({FigureName(image), *bytes});
        } else {
            result.notes.push_back(
                {line, u"рисунка "_s + image + u" нет рядом с банком: вопрос придёт без него"_s});
        }
    }
    Take(std::move(question), static_cast<int>(texts.size()), result);
}

// Cuts the source into blocks at blank lines and passes each to ParseGiftQuestion together with
// the number of its first line.
ImportResult ImportGift(const QString& source, const ImportOptions& settings) {
    ImportResult result;
    // Escapes are hidden for the whole source at once, so the count of braces below sees only live
    // ones and an escaped "\{" cannot hold a block open.
    const QStringList lines = HideEscapes(source).split(u'\n');
    QString block;
    int blockLine = 0;
    int depth = 0; // open "{" of the block: blank lines inside the answers do not end it
    // Safe to call with nothing gathered: a blank block is not parsed. Resetting depth keeps an
    // unclosed brace from affecting the next block.
    const auto finish = [&] {
        if (!block.trimmed().isEmpty()) {
            ParseGiftQuestion(block, blockLine, result, settings);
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
        // Comment lines are left out even inside a block, so they neither end a question nor add
        // to its text.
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
        // A stray '}' would make the depth negative, and since blank lines end a block only at
        // depth 0, the following questions would run together.
        depth = std::max(depth, 0);
    }
    // The last question often has no blank line after it.
    finish();
    return result;
}

// The inverse of the reading side: it uses the same set of characters, so a text written here
// comes back unchanged through HideEscapes and RestoreEscapes.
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

ImportResult ImportAiken(const QString& source, const ImportOptions& settings) {
    // Goes through the lines with two pieces of state: the text gathered and the options gathered.
    // An ANSWER line closes the question; anything that cuts the options off before it puts the
    // question among the skipped and starts afresh.
    ImportResult result;
    // Takes a capital Latin letter, a dot or bracket, and at least one blank: "A) да" is an
    // option, "A)да" is not and counts as ordinary text.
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
            // A blank line ends a question only once it has options; between the lines of its text
            // it is passed over.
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
                // Compares letters, not positions, and the whole answer must be that one letter:
                // "B" finds the option marked B, while "AB" or an empty answer finds none, so
                // Admit reports no right option. Two options with the same letter count as two
                // right ones and are refused.
                if (options[i].first == m.captured(1)) {
                    question.right = static_cast<int>(i) + 1;
                    ++rights;
                }
            }
            if (const auto reason =
                    Admit(question, static_cast<int>(options.size()), rights, settings)) {
                result.skipped.push_back({start, *reason});
            } else {
                NoteMarkup(text.join(u' ') + u' ' + question.options.front(), false, start, result);
                Take(std::move(question), static_cast<int>(options.size()), result);
            }
            reset();
            continue;
        }
        // Requires text before it, so a line shaped like an option at the start of a question
        // becomes the question's text.
        if (const auto m = kOption.match(line); m.hasMatch() && !text.isEmpty()) {
            options.emplace_back(m.captured(1)[0], m.captured(2));
            continue;
        }
        if (!options.empty()) {
            // Text after the options: the question before it never got its ANSWER line.
            result.skipped.push_back({start, u"нет строки ANSWER, значит, нет верного варианта"_s});
            reset();
        }
        // The first line of text gives the number under which the question is reported, whichever
        // later line reveals the fault.
        if (text.isEmpty()) {
            start = number;
        }
        text << line;
    }
    // The file ended in the middle of a question, with text alone or with options too.
    if (!options.empty() || !text.isEmpty()) {
        result.skipped.push_back({start, u"нет строки ANSWER, значит, нет верного варианта"_s});
    }
    return result;
}

// ---- Moodle XML ------------------------------------------------------------------------------

QString MoodleText(const QString& text, const QString& format, QStringList* images = nullptr) {
    // A missing format attribute is treated as HTML; formats not named here, markdown among them,
    // keep their characters and lose only extra blanks.
    const bool html = format.isEmpty() || format == u"html"_s || format == u"moodle_auto_format"_s;
    if (!html) {
        return Simplified(text);
    }
    const ReducedHtml reduced = ReduceHtml(text);
    if (images != nullptr) {
        *images << reduced.images;
    }
    return Simplified(reduced.text);
}

// Pulls the document element by element. Each branch must consume its element to the end, by
// reading its text or skipping it, because readNextStartElement answers for the level on which the
// reader stands.
ImportResult ImportMoodleXml(const QByteArray& source, const ImportOptions& settings) {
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
            // A category entry is not a question in the bank, so it is passed over without being
            // reported.
            if (type != u"category"_s) {
                result.skipped.push_back(
                    {line, u"вопрос "_s + QuestionTypeText(type) + u", а не выбор из вариантов"_s});
            }
            continue;
        }
        BankQuestion question;
        std::vector<QString> options;
        int rights = 0;
        QStringList partial;
        bool several = false;
        bool markdown = false;
        QString raw;
        QStringList images;
        std::vector<Figure> files;
        // Children of <question>: <questiontext> and <answer> hold a <text> and their pictures
        // as <file>; the rest is skipped.
        while (xml.readNextStartElement()) {
            const QString element = xml.name().toString();
            if (element == u"questiontext"_s || element == u"answer"_s) {
                const QString format = xml.attributes().value(u"format"_s).toString();
                // A missing attribute converts to 0, which counts as a wrong option.
                const double fraction = xml.attributes().value(u"fraction"_s).toString().toDouble();
                markdown = markdown || format == u"markdown"_s;
                QString text;
                while (xml.readNextStartElement()) {
                    if (xml.name() == u"text"_s) {
                        // Child elements are allowed, so HTML written without CDATA or escaping
                        // gives its text instead of stopping the reader with an error.
                        text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    } else if (xml.name() == u"file"_s) {
                        // The attributes are read first, since reading the element's text moves
                        // the reader past them. The text is read even when the encoding is not
                        // base64, only to get past the element.
                        const QString name = xml.attributes().value(u"name"_s).toString();
                        const bool base64 = xml.attributes().value(u"encoding"_s) == u"base64"_s;
                        const QByteArray data = xml.readElementText().toLatin1();
                        if (base64) {
                            files.push_back({name, QByteArray::fromBase64(data)});
                        }
                    } else {
                        xml.skipCurrentElement();
                    }
                }
                raw += text + u' ';
                if (element == u"questiontext"_s) {
                    question.text = MoodleText(text, format, &images);
                } else {
                    // A little below 100 is enough, so a full credit written as a rounded fraction
                    // still counts. Negative credits are simply wrong options and are not listed
                    // as partial.
                    if (fraction >= 99.99) {
                        ++rights;
                        question.right = static_cast<int>(options.size()) + 1;
                    } else if (fraction > 0) {
                        partial << QString::number(options.size() + 1) + u" ("_s +
                                       QString::number(fraction) + u" %)"_s;
                    }
                    options.push_back(MoodleText(text, format, &images));
                }
            } else if (element == u"single"_s) {
                several = xml.readElementText().trimmed() == u"false"_s;
            } else {
                xml.skipCurrentElement();
            }
        }
        // Tested before Admit, so that the reason given is the question's kind and not the number
        // of its right options.
        if (several) {
            result.skipped.push_back({line, u"разрешено несколько ответов, а не один"_s});
            continue;
        }
        DropTrailingEmpty(options, question.right);
        for (std::size_t i = 0; i < options.size() && i < 5; ++i) {
            question.options[i] = options[i];
        }
        if (const auto reason =
                Admit(question, static_cast<int>(options.size()), rights, settings)) {
            result.skipped.push_back({line, partial.isEmpty()
                                                ? *reason
                                                : *reason + u"; частичный балл у вариантов "_s +
                                                      partial.join(u", "_s) +
                                                      u" в тесте не засчитывается"_s});
            continue;
        }
        if (!partial.isEmpty()) {
            result.notes.push_back({line, u"частичный балл у вариантов "_s + partial.join(u", "_s) +
                                              u": в тесте они неверны, верен только вариант "_s +
                                              QString::number(question.right)});
        }
        NoteMarkup(raw, markdown, line, result);
        // The pictures the texts show, in their order; then any other embedded file.
        std::vector<bool> used(files.size(), false);
        for (const QString& image : images) {
            // Reduces the address to the bare name under which the file is embedded:
            // "@@PLUGINFILE@@/pic%201.png?time=5" is decoded, cut after the last '/', then cut at
            // '?', leaving "pic 1.png".
            const QString name =
                QUrl::fromPercentEncoding(image.toUtf8()).section(u'/', -1).section(u'?', 0, 0);
            bool found = false;
            for (std::size_t f = 0; f < files.size(); ++f) {
                if (!used[f] && files[f].name == name) {
                    used[f] = true;
                    found = true;
                    question.figures.push_back({FigureName(name), files[f].bytes});
                }
            }
            if (!found) {
                result.notes.push_back(
                    {line, u"рисунка "_s + image + u" нет в файле: вопрос придёт без него"_s});
            }
        }
        for (std::size_t f = 0; f < files.size(); ++f) {
            if (!used[f]) {
                question.figures.push_back({FigureName(files[f].name), files[f].bytes});
            }
        }
        Take(std::move(question), static_cast<int>(options.size()), result);
    }
    // The loop also ends on a syntax error. Questions read before that point stay in the result,
    // and the error is added as one more skipped entry at its line.
    if (xml.hasError()) {
        result.skipped.push_back({static_cast<int>(xml.lineNumber()),
                                  u"XML обрывается на ошибке: "_s + XmlErrorText(xml)});
    }
    return result;
}

// A value as the INI reader gives it back: it drops blanks at both ends (the texts are
// simplified already) and one pair of enclosing quotes, so a value in quotes gets a second pair.
QString IniValue(const QString& text) {
    // The text "да" in quotes is written with two pairs, and the reader strips the outer one. A
    // lone quote character is too short to be a pair and stays as it is.
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') &&
        text.back() == text.front()) {
        return text.front() + text + text.front();
    }
    return text;
}

} // namespace

namespace {

// Characters with a Unicode superscript or subscript form.
const QString kPlainScript = u"0123456789+-−=()niaeoxhklmpst"_s;
// Matches kPlainScript position by position, so the hyphen and the minus sign each need their own
// entry, though both give the same character. It stops after "i": the letters that follow in
// kPlainScript have only a subscript here.
const QString kSuperscript = u"⁰¹²³⁴⁵⁶⁷⁸⁹⁺⁻⁻⁼⁽⁾ⁿⁱ"_s;
const QString kSubscript = u"₀₁₂₃₄₅₆₇₈₉₊₋₋₌₍₎ₙᵢₐₑₒₓₕₖₗₘₚₛₜ"_s;

// A <sup> or <sub> text as Unicode super- or subscripts when every character has one; else
// marked with '^' or '_' (in parentheses when longer than one character).
QString Scripted(const QString& text, bool super) {
    // One character without a form makes the whole text fall back, so the two styles never mix:
    // "2" raised gives "²", while "2a" raised gives "^(2a)" because "a" lies beyond the end of
    // kSuperscript. The test against the length also keeps the index in range.
    const QString& forms = super ? kSuperscript : kSubscript;
    QString out;
    for (const QChar c : text) {
        const qsizetype at = kPlainScript.indexOf(c);
        if (at < 0 || at >= forms.size()) {
            const QString mark = super ? u"^"_s : u"_"_s;
            return text.size() == 1 ? mark + text : mark + u'(' + text + u')';
        }
        out += forms[at];
    }
    return out;
}

// The name must already be in lower case. "br" and "hr" are listed too, though they hold no text,
// because they also break the line.
bool IsBlock(const QByteArray& name) {
    static const QList<QByteArray> kBlocks = {"p",  "div",   "br", "li", "tr",         "h1",  "h2",
                                              "h3", "h4",    "h5", "h6", "blockquote", "pre", "ul",
                                              "ol", "table", "hr", "dd", "dt"};
    return kBlocks.contains(name);
}

// Visits the siblings in a loop and their children by recursion, appending to out and images in
// document order. Line breaks are added generously; Simplified later removes the empty lines they
// cause.
void Walk(const xmlNode* node, QString& out, QStringList& images) {
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            QString text = QString::fromUtf8(reinterpret_cast<const char*>(node->content));
            // Line ends in the source are blanks in HTML; breaks come from the elements.
            text.replace(u'\n', u' ').replace(u'\r', u' ').replace(u'\t', u' ');
            out += text.replace(QChar(0xA0), u' ');
            continue;
        }
        if (node->type != XML_ELEMENT_NODE) {
            continue;
        }
        const QByteArray name = QByteArray(reinterpret_cast<const char*>(node->name)).toLower();
        // The contents of these elements are never shown on a page, so their text must not reach
        // the question.
        if (name == "script" || name == "style" || name == "head") {
            continue;
        }
        if (name == "img") {
            // xmlGetProp returns a copy that the caller has to free, and null when the attribute
            // is absent, so an img without src is passed over.
            if (xmlChar* src = xmlGetProp(node, reinterpret_cast<const xmlChar*>("src"))) {
                images << QString::fromUtf8(reinterpret_cast<const char*>(src));
                xmlFree(src);
            }
            continue;
        }
        if (name == "sup" || name == "sub") {
            // A buffer of its own is needed because Scripted must see the complete raised or
            // lowered text; pictures inside still go to the shared list.
            QString inner;
            Walk(node->children, inner, images);
            out += Scripted(inner.simplified(), name == "sup");
            continue;
        }
        const bool block = IsBlock(name);
        // A break on both sides separates neighbours whatever they are: "<p>a</p><p>b</p>" gives
        // "a" and "b" on two lines, and text beside a list does not stick to its first item.
        if (block) {
            out += u'\n';
        }
        // Cells get a blank and no line break, so a table row stays on one line with its values
        // apart.
        if (name == "td" || name == "th") {
            out += u' ';
        }
        Walk(node->children, out, images);
        if (block) {
            out += u'\n';
        }
    }
}

} // namespace

ReducedHtml ReduceHtml(const QString& html) {
    ReducedHtml reduced;
    const QByteArray bytes = html.toUtf8();
    // The parser repairs faulty HTML instead of rejecting it, keeps its messages to itself, and is
    // told not to fetch anything over the network.
    htmlDocPtr document = htmlReadMemory(
        bytes.constData(), static_cast<int>(bytes.size()), nullptr, "UTF-8",
        HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    // Without a document the source is returned as it came, tags included, so the text is not
    // lost.
    if (document == nullptr) {
        reduced.text = html;
        return reduced;
    }
    QString out;
    // An empty document has no root; Walk takes null and adds nothing. The document is freed only
    // afterwards, because Walk reads from its nodes, while out holds its own copy.
    Walk(xmlDocGetRootElement(document), out, reduced.images);
    xmlFreeDoc(document);
    reduced.text = Simplified(out);
    return reduced;
}

QString HtmlToPlainText(const QString& html) {
    return ReduceHtml(html).text;
}

ImportResult Import(Format format, const QByteArray& source, const ImportOptions& options) {
    // An XML file that names its encoding is read in it; everything else by the test's rule.
    static const QRegularExpression kXmlEncoding(u"^\\s*<\\?xml[^>]*encoding\\s*="_s);
    // The declaration must stand at the very start, so the first 200 bytes are enough, and reading
    // them as Latin-1 cannot fail whatever the encoding.
    const bool declared = format == Format::MoodleXml &&
                          kXmlEncoding.match(QString::fromLatin1(source.left(200))).hasMatch();
    if (!declared) {
        // A refusal concerns the file as a whole: no question is parsed, and the reason goes into
        // refused rather than into the list of skipped questions.
        if (const auto foreign = ForeignEncoding(source)) {
            ImportResult refused;
            refused.refused = u"файл не в UTF-8 и не в Windows-1251 (похоже на "_s + *foreign +
                              u"); сохраните его в UTF-8"_s;
            return refused;
        }
    }
    const QString text = common::DecodeText(source);
    switch (format) {
    case Format::Gift:
        return ImportGift(text, options);
    case Format::Aiken:
        return ImportAiken(text, options);
    case Format::MoodleXml:
        // With a declared encoding the reader must get the original bytes, since decoded text
        // would contradict the declaration. Otherwise the decoded text goes in as UTF-8, which XML
        // assumes when nothing is declared.
        return ImportMoodleXml(declared ? source : text.toUtf8(), options);
    }
    return {};
}

namespace {

// WriteQuestionFile puts this name in FileHTML and QuestionPages creates the file under it, so
// both must take the index from the same list.
QString PageName(std::size_t index) {
    return u"q"_s + QString::number(index + 1) + u".html"_s;
}

// The question's number in front keeps pictures of the same name in different questions from
// overwriting each other.
QString PictureName(std::size_t index, const Figure& figure) {
    return u"q"_s + QString::number(index + 1) + u"-"_s + figure.name;
}

} // namespace

QByteArray WriteQuestionFile(const std::vector<BankQuestion>& questions,
                             const QString& pagesFolder) {
    QString out;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const BankQuestion& q = questions[i];
        // Sections are numbered from 1 without gaps, by position in the list.
        out += u"[q"_s + QString::number(i + 1) + u"]\n"_s;
        // A value is one line: the paragraphs are joined here and kept on the figure page.
        out += u"q="_s + IniValue(QString(q.text).replace(u'\n', u' ')) + u'\n';
        // All five keys are written, with an empty value for an option the question lacks.
        for (int k = 0; k < 5; ++k) {
            out += u"a"_s + QString::number(k + 1) + u'=' +
                   IniValue(QString(q.options[k]).replace(u'\n', u' ')) + u'\n';
        }
        out += u"ta="_s + QString::number(q.right) + u"\n"_s;
        // Only a question with pictures gets a page. pagesFolder is written as given, and
        // ReadQuestionFile later puts it directly before the page's name, so it has to end in '/'.
        if (!q.figures.empty()) {
            out += u"FileHTML="_s + PageName(i) + u"\nPathHTML="_s + pagesFolder + u'\n';
        }
        out += u'\n';
    }
    return out.toUtf8();
}

// Returns the files to be stored in the pages folder, pictures and pages alike, and writes nothing
// itself. A question without pictures contributes none, just as it gets no FileHTML key.
std::vector<Figure> QuestionPages(const std::vector<BankQuestion>& questions) {
    std::vector<Figure> files;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const BankQuestion& q = questions[i];
        if (q.figures.empty()) {
            continue;
        }
        QString page = u"<!DOCTYPE html>\n<html lang=\"ru\">\n<head><meta charset=\"utf-8\">"
                       u"<title>Вопрос "_s +
                       QString::number(i + 1) + u"</title></head>\n<body>\n"_s;
        // Here the paragraphs are kept, one element each, unlike the single line that the question
        // file can hold.
        for (const QString& paragraph : q.text.split(u'\n')) {
            page += u"<p>"_s + paragraph.toHtmlEscaped() + u"</p>\n"_s;
        }
        for (const Figure& figure : q.figures) {
            page += u"<p><img src=\""_s + PictureName(i, figure).toHtmlEscaped() +
                    u"\" alt=\"\"></p>\n"_s;
            files.push_back({PictureName(i, figure), figure.bytes});
        }
        page += u"</body>\n</html>\n"_s;
        files.push_back({PageName(i), page.toUtf8()});
    }
    return files;
}

std::vector<BankQuestion> ReadQuestionFile(const QString& fileName) {
    const common::ConfigFile file(fileName);
    std::vector<std::pair<qint64, QString>> sections;
    for (const QString& section : file.sectionNames()) {
        // Accepts the letter in either case and wants at least one character after it; other
        // sections are ignored.
        if (section.size() < 2 || section[0].toLower() != u'q') {
            continue;
        }
        bool ok = false;
        const qint64 number = section.mid(1).toLongLong(&ok);
        // Converting the number back must give the same digits, which rules out forms such as
        // "q07" or "q+7": 7 is written "7", not "07".
        if (ok && number >= 1 && section.mid(1) == QString::number(number)) {
            sections.emplace_back(number, section);
        }
    }
    // Sorted by number, not by name, so q10 follows q2 and not q1.
    std::sort(sections.begin(), sections.end());
    // Page folders are taken against the question file's folder, the test's own folder.
    const QString own = QFileInfo(fileName).absolutePath() + u'/';
    std::vector<BankQuestion> questions;
    for (const auto& [number, section] : sections) {
        BankQuestion q;
        q.text = file.readText(section, u"q"_s);
        for (int k = 0; k < 5; ++k) {
            q.options[k] = file.readText(section, u"a"_s + QString::number(k + 1));
        }
        q.right = knowledgetest::RightOption(file.readText(section, u"ta"_s));
        const QString page = file.readText(section, u"FileHTML"_s);
        if (!page.isEmpty()) {
            const QString folder = file.readText(section, u"PathHTML"_s);
            // The folder and the page's name are joined without adding a slash. An empty folder
            // means the question file's own, and a relative one is taken from there.
            const QString path = folder.isEmpty()               ? own
                                 : QDir::isAbsolutePath(folder) ? folder
                                                                : own + folder;
            q.pageFile = path + page;
        }
        questions.push_back(std::move(q));
    }
    return questions;
}

namespace {

// What another system would take otherwise: no right option, an empty option.
void WarnOfQuestion(const BankQuestion& q, std::size_t index, QStringList* warnings) {
    // The list of warnings is optional. A warning does not stop the export: the question is
    // written with its faults.
    if (warnings == nullptr) {
        return;
    }
    const QString at = u"[q"_s + QString::number(index + 1) + u"]: "_s;
    if (q.right < 1 || q.right > 5) {
        *warnings << at + u"нет верного варианта (\"ta\" не от 1 до 5): в другой системе у "
                          u"вопроса не будет верного ответа"_s;
    }
    for (int k = 0; k < 5; ++k) {
        if (q.options[k].trimmed().isEmpty()) {
            *warnings << at + u"вариант "_s + QString::number(k + 1) +
                             u" пуст: другая система покажет пустой вариант"_s;
        }
    }
}

// GIFT reads "%50%" at an option's start as its credit: an option whose text starts so is given
// its credit in the open, so that its own text stays text.
QString GiftOption(const QString& text, bool right) {
    const QString escaped = GiftEscape(text);
    if (escaped.trimmed().startsWith(u'%')) {
        // The reader strips one credit only, so the right option "%50% раствор" is written
        // "=%100%%50% раствор" and comes back as "%50% раствор".
        return (right ? u"=%100%"_s : u"~%0%"_s) + escaped;
    }
    return (right ? u"="_s : u"~"_s) + escaped;
}

// The figure page's pictures: every <img> that names a file beside the page.
std::vector<Figure> PagePictures(const QString& pageFile) {
    // A page or picture that cannot be opened is left out without a message here; the caller warns
    // when nothing at all was found.
    std::vector<Figure> pictures;
    QFile page(pageFile);
    if (!page.open(QIODevice::ReadOnly)) {
        return pictures;
    }
    const ReducedHtml reduced = ReduceHtml(common::DecodeText(page.readAll()));
    const QDir folder = QFileInfo(pageFile).absoluteDir();
    for (const QString& src : reduced.images) {
        // The address is decoded and taken against the page's own folder, not against the folder
        // from which the program runs.
        QFile picture(folder.filePath(QUrl::fromPercentEncoding(src.toUtf8())));
        if (picture.open(QIODevice::ReadOnly)) {
            pictures.push_back({FigureName(src), picture.readAll()});
        }
    }
    return pictures;
}

} // namespace

QByteArray ExportGift(const std::vector<BankQuestion>& questions, QStringList* warnings) {
    QString out = u"// Exported by courseadmin: one question per block, the right option marked "
                  u"\"=\".\n\n"_s;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const BankQuestion& q = questions[i];
        WarnOfQuestion(q, i, warnings);
        if (!q.pageFile.isEmpty() && warnings != nullptr) {
            *warnings << u"[q"_s + QString::number(i + 1) + u"]: страница вопроса "_s + q.pageFile +
                             u" в GIFT не переносится: GIFT не несёт рисунков, перенесите её "
                             u"сами или выберите moodlexml"_s;
        }
        // The [plain] mark makes the importer take the text literally, so a '<' in it is no tag;
        // the options have no mark of their own and inherit this one.
        out += u"::q"_s + QString::number(i + 1) + u"::[plain]"_s + GiftEscape(q.text) + u" {\n"_s;
        for (int k = 0; k < 5; ++k) {
            out += u"  "_s + GiftOption(q.options[k], q.right == k + 1) + u'\n';
        }
        out += u"}\n\n"_s;
    }
    return out.toUtf8();
}

QByteArray ExportMoodleXml(const std::vector<BankQuestion>& questions, QStringList* warnings) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(u"quiz"_s);
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const BankQuestion& q = questions[i];
        WarnOfQuestion(q, i, warnings);
        // Reads the pictures from disk during the export, so the pages must still be where
        // ReadQuestionFile found them.
        const std::vector<Figure> pictures =
            q.pageFile.isEmpty() ? std::vector<Figure>{} : PagePictures(q.pageFile);
        if (!q.pageFile.isEmpty() && pictures.empty() && warnings != nullptr) {
            *warnings << u"[q"_s + QString::number(i + 1) + u"]: на странице вопроса "_s +
                             q.pageFile + u" нет рисунков, которые можно перенести"_s;
        }
        xml.writeStartElement(u"question"_s);
        xml.writeAttribute(u"type"_s, u"multichoice"_s);
        xml.writeStartElement(u"name"_s);
        xml.writeTextElement(u"text"_s, u"q"_s + QString::number(i + 1));
        xml.writeEndElement();
        xml.writeStartElement(u"questiontext"_s);
        // Without pictures the text stays plain, and the XML writer does the only escaping needed.
        if (pictures.empty()) {
            xml.writeAttribute(u"format"_s, u"plain_text"_s);
            xml.writeTextElement(u"text"_s, q.text);
        } else {
            // The picture travels inside the file, as the other system embeds its own.
            xml.writeAttribute(u"format"_s, u"html"_s);
            // Two layers of escaping are intended: "a<b" becomes "a&lt;b" as HTML, and the writer
            // escapes the ampersand again for XML, so the reader gets the HTML back whole.
            QString html = u"<p>"_s + q.text.toHtmlEscaped() + u"</p>"_s;
            for (const Figure& picture : pictures) {
                // The address must carry the very name given to the file element below, since the
                // importing side pairs them by it.
                html += u"<p><img src=\"@@PLUGINFILE@@/"_s + picture.name.toHtmlEscaped() +
                        u"\" alt=\"\"></p>"_s;
            }
            xml.writeTextElement(u"text"_s, html);
            for (const Figure& picture : pictures) {
                xml.writeStartElement(u"file"_s);
                // Attributes have to be written before the content, because the writer closes the
                // start tag as soon as characters follow.
                xml.writeAttribute(u"name"_s, picture.name);
                xml.writeAttribute(u"path"_s, u"/"_s);
                xml.writeAttribute(u"encoding"_s, u"base64"_s);
                xml.writeCharacters(QString::fromLatin1(picture.bytes.toBase64()));
                xml.writeEndElement();
            }
        }
        xml.writeEndElement();
        xml.writeTextElement(u"single"_s, u"true"_s);
        // Keeps the options in the order of the file instead of letting the other system shuffle
        // them.
        xml.writeTextElement(u"shuffleanswers"_s, u"false"_s);
        xml.writeTextElement(u"answernumbering"_s, u"123"_s);
        for (int k = 0; k < 5; ++k) {
            xml.writeStartElement(u"answer"_s);
            // With a right number outside 1 to 5 every option gets 0, the case WarnOfQuestion has
            // already reported.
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

#pragma once

// Question banks in the formats other quiz systems read and write (GIFT, Aiken, Moodle XML) and
// the test's own question file. Only what the test can ask comes in: single-answer multiple choice
// with two to five options (the missing ones left empty, as a hand-written file may have them)
// and one right option; everything else is listed with its line and the reason. Markup of the
// source (HTML through an HTML parser, GIFT's escapes and format marks, feedback, categories) is
// reduced to the plain text the test shows; pictures of a question become its figure page.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace courseadmin::questions {

struct Figure {
    QString name; // a plain file name: letters, digits, '.', '-', '_'
    QByteArray bytes;
};

struct BankQuestion {
    QString text; // paragraphs separated by '\n'
    std::array<QString, 5> options;
    int right = 0; // 1 to 5
    std::vector<Figure> figures;
    QString pageFile; // read from a question file: the figure page's full name, or empty
};

struct Note {
    int line = 0; // where the question starts in the source, from 1
    QString reason;
};
using Skipped = Note;

struct ImportResult {
    std::vector<BankQuestion> questions;
    std::vector<Skipped> skipped;
    std::vector<Note> notes;        // what came in but should be looked at
    int fewerOptions = 0;           // questions that came in with two to four options
    std::optional<QString> refused; // the whole file is not read (its encoding)
};

enum class Format { Gift, Aiken, MoodleXml };

struct ImportOptions {
    bool onlyFive = false; // refuse questions with fewer than five options
    // The bytes of a file the bank names (a GIFT <img src>), relative to the bank's folder.
    std::function<std::optional<QByteArray>(const QString&)> fileBeside;
};

// The source's bytes are read as the test reads its files: UTF-8 (a BOM skipped) or, when they
// are not valid UTF-8, Windows-1251; bytes that look like another code page are refused.
ImportResult Import(Format format, const QByteArray& source, const ImportOptions& options = {});

// The test's question file: sections [q1], [q2] ... in the given order, UTF-8. A question with
// figures gets FileHTML=qN.html and PathHTML=pagesFolder.
QByteArray WriteQuestionFile(const std::vector<BankQuestion>& questions,
                             const QString& pagesFolder = QStringLiteral("pages/"));

// The figure pages and their pictures of the questions, by file name in the pages folder.
std::vector<Figure> QuestionPages(const std::vector<BankQuestion>& questions);

// Every section [qN] of a question file, in the order of N, read as the test reads it.
std::vector<BankQuestion> ReadQuestionFile(const QString& fileName);

// The exports; warnings gets one line per question the other system would take otherwise.
QByteArray ExportGift(const std::vector<BankQuestion>& questions, QStringList* warnings = nullptr);
QByteArray ExportMoodleXml(const std::vector<BankQuestion>& questions,
                           QStringList* warnings = nullptr);

struct ReducedHtml {
    QString text;       // paragraphs and line breaks as '\n'
    QStringList images; // the src of every <img>, in order
};

// HTML reduced to its text by an HTML parser: every entity decoded, <sup> and <sub> as Unicode
// super- and subscripts where they exist (else '^' and '_'), scripts and styles dropped.
ReducedHtml ReduceHtml(const QString& html);
QString HtmlToPlainText(const QString& html);

} // namespace courseadmin::questions

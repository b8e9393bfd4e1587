#pragma once

// Question banks in the formats other quiz systems read and write (GIFT, Aiken, Moodle XML) and
// the test's own question file. Only what the test can ask comes in: single-answer multiple choice
// with exactly five options and one right option; everything else is listed with its line and the
// reason. Markup of the source (HTML, GIFT's escapes, feedback, categories) is reduced to the
// plain text the test shows.

#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

namespace courseadmin::questions {

struct BankQuestion {
    QString text;
    std::array<QString, 5> options;
    int right = 0; // 1 to 5
};

struct Skipped {
    int line = 0; // where the question starts in the source, from 1
    QString reason;
};

struct ImportResult {
    std::vector<BankQuestion> questions;
    std::vector<Skipped> skipped;
};

enum class Format { Gift, Aiken, MoodleXml };

// The source's bytes are UTF-8 (a BOM is skipped).
ImportResult Import(Format format, const QByteArray& source);

// The test's question file: sections [q1], [q2] ... in the given order, UTF-8.
QByteArray WriteQuestionFile(const std::vector<BankQuestion>& questions);

// Every section [qN] of a question file, in the order of N, read as the test reads it.
std::vector<BankQuestion> ReadQuestionFile(const QString& fileName);

QByteArray ExportGift(const std::vector<BankQuestion>& questions);
QByteArray ExportMoodleXml(const std::vector<BankQuestion>& questions);

// HTML reduced to its text: tags dropped (a line break or paragraph a blank), entities decoded.
QString HtmlToPlainText(const QString& html);

} // namespace courseadmin::questions

#pragma once

// Checks of a file's own lines that the readers pass over in silence (CheckFileLayout.cpp).

#include "common/core/ConfigFile.h"
#include "courseadmin/PackageCheck.h"

#include <QHash>
#include <optional>

namespace courseadmin::check {

// The number of a question section: "q" (or "Q") and a number as the test writes it (no leading
// zero); distinct case-folded names give distinct numbers.
std::optional<qint64> QuestionSectionNumber(const QString& section);

// A file in neither UTF-8 nor Windows-1251, a repeated section and a repeated key of a section,
// each named with its line. readBy names the program that reads the file, for the texts.
void CheckIniLayout(const QString& fileName, const QString& readBy, Report& report);

// The same checks made on a file that its reader reads once for checks of its own: the caller
// hands over every line it reads (and first, from the reader's encoding, the encoding's finding).
class IniLayoutCheck {
public:
    IniLayoutCheck(const QString& fileName, const QString& readBy, Report& report);

    void takeEncoding(const common::ConfigLineReader& reader);
    void take(const common::ConfigLineReader::Line& line);
    // After a section line: whether that section repeats an earlier one of its name, so that the
    // reader never reads its entries.
    bool inRepeatedSection() const { return skipping_; }

private:
    QString fileName_;
    QString readBy_;
    Report& report_;
    // The first line of each section: a question's by its number (a bank of many questions
    // keeps only numbers), any other's by its case-folded name.
    QHash<qint64, int> questionSections_;
    QHash<QString, int> otherSections_;
    QHash<QString, int> keys_; // in the current section
    QString section_;
    bool skipping_ = false; // inside a repeated section: its keys are never read
};

// Every <img> of a question's figure page that names a file not there.
void CheckPageImages(const QString& page, const QString& question, Report& report);

} // namespace courseadmin::check

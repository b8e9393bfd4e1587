/*
 * Checks two ways of turning a picture's markup into text that can be read aloud. The
 * parameterised test feeds one markup string per row to PlainReading and compares the whole
 * result. The other test builds a small picture and checks that ReadSolution returns both the
 * blanks as placed labels and the items in order, with line starts marked.
 */
#include "lessons/engine/core/PictureTable.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

using lessons::pictures::Blank;
using lessons::pictures::Item;
using lessons::pictures::Picture;
using lessons::pictures::Text;

struct ReadingCase {
    const char* name;
    const char* markup;
    const char* spoken;
};
// A row prints as its name, so that its CTest name stays the same from run to run.
void PrintTo(const ReadingCase& c, std::ostream* out) {
    *out << c.name;
}

class PlainReadingTest : public ::testing::TestWithParam<ReadingCase> {};

// Digits and signs get Unicode forms, a letter subscript loses its markup, a letter superscript
// keeps the caret, and an unclosed brace leaves the string untouched.
TEST_P(PlainReadingTest, SaysTheMarkupAsAReaderWould) {
    EXPECT_EQ(lessons::pictures::PlainReading(GetParam().markup), GetParam().spoken);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainReadingTest,
    ::testing::Values(ReadingCase{"DigitSubscript", "n_{1} = n_{2}", "n₁ = n₂"},
                      ReadingCase{"SignsAndPower", "10^{−11} м^{2}", "10⁻¹¹ м²"},
                      ReadingCase{"LetterSubscriptStaysAsItIs", "α_{мк} =", "αмк ="},
                      ReadingCase{"LetterSuperscriptKeepsItsCaret", "e^{-x}", "e^-x"},
                      ReadingCase{"UnclosedMarkupStays", "a_{1", "a_{1"},
                      ReadingCase{"PlainText", "дБ/км", "дБ/км"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadSolution, BlanksBecomeLabelsAndANewBaselineOrAStepLeftBeginsALine) {
    constexpr Item kItems[] = {
        Text(20, 30, "1.", 15),  Text(40, 30, "n_{1} =", 15), Blank("Label1", 120, 16, 60, 20),
        Text(190, 30, "дБ", 15), Text(20, 60, "2.", 15),      Blank("Label2", 10, 70, 60, 20),
    };
    const Picture picture{"решение.bmp", 300, 100, kItems};
    const auto reading = lessons::pictures::ReadSolution(picture);
    ASSERT_EQ(reading.labels.size(), 2u);
    EXPECT_EQ(reading.labels[0].label, "Label1");
    EXPECT_EQ(reading.labels[0].x, 120);
    EXPECT_EQ(reading.labels[0].y, 16);
    EXPECT_EQ(reading.labels[0].width, 60);
    EXPECT_EQ(reading.labels[0].height, 20);
    ASSERT_EQ(reading.reading.size(), 6u);
    // Label1 has y 16 against the text's 30 and still continues the line. "2." moves down to 60
    // and starts one; Label2 starts another because x falls from 20 to 10.
    const bool newLines[] = {true, false, false, false, true, true};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(reading.reading[i].newLine, newLines[i]) << i;
    }
    EXPECT_EQ(reading.reading[2].label, "Label1");
    EXPECT_EQ(reading.reading[3].text, "дБ");
}

} // namespace

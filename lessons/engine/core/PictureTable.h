#pragma once

// The description of a lesson's pictures: each picture is a list of texts and blanks at fixed
// places. The demo course's generator draws the texts into a 24-bit BMP and leaves the blanks
// empty; the lesson program puts its labels on the same blanks, so the labels and the picture
// cannot drift apart. A lesson keeps one constant table of its pictures in its core
// (lessons/lessonN/core/LessonNPictures.h) that both the generator and the program include.
//
// Text markup: "_{...}" writes a subscript, "^{...}" a superscript; everything else as it is
// (UTF-8).

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lessons::pictures {

enum class ItemKind { Text, Blank };

struct Item {
    ItemKind kind;
    int x;                 // left edge, pixels
    int y;                 // Text: baseline; Blank: top edge
    std::string_view text; // Text: the text; Blank: the label's object name
    int size;              // Text: font pixel size; Blank: width
    int height = 0;        // Blank: height
    bool bold = false;     // Text only
};

// A text with its baseline at y.
constexpr Item Text(int x, int baseline, std::string_view text, int pixelSize, bool bold = false) {
    return Item{ItemKind::Text, x, baseline, text, pixelSize, 0, bold};
}

// An empty place for the label with that object name.
constexpr Item Blank(std::string_view label, int x, int top, int width, int height) {
    return Item{ItemKind::Blank, x, top, label, width, height, false};
}

struct Picture {
    std::string_view file; // file name inside the images folder, "решение№1.bmp"
    int width;
    int height;
    std::span<const Item> items;
};

// What the lessons' tables have in common.

// Font sizes of the worked solutions' texts. The solution windows' labels are Times New Roman,
// 13 px in a lesson's first window and 16 px in the others; the pictures' texts are a little
// larger.
inline constexpr int kSmall = 15; // beside 13 px labels
inline constexpr int kText = 17;  // beside 16 px labels
inline constexpr int kTitle = 20; // a solution's heading, bold

// A blank for a label whose text continues the picture's line with that baseline: the blank's
// top lies rise pixels above the baseline.
constexpr Item BlankOnBaseline(std::string_view label, int x, int baseline, int width, int rise,
                               int height) {
    return Blank(label, x, baseline - rise, width, height);
}

// The symbol of a given value or an answer on a lesson's main screen, alone in a small picture.
constexpr Item Symbol(std::string_view text) {
    return Text(4, 22, text, 19);
}

// The picture with that file name in a table, or nullptr.
constexpr const Picture* FindPicture(std::span<const Picture> table, std::string_view file) {
    for (const auto& picture : table) {
        if (picture.file == file) {
            return &picture;
        }
    }
    return nullptr;
}

// A solution window of a lesson: its caption, its height (every one is 696 pixels wide), the size
// of its labels and the worked solution it shows (its file lies in the lesson's images folder).
struct SolutionWindowSpec {
    std::string_view caption;
    int height;
    int labelPixelSize;
    const Picture* picture;
};

// A blank of a solution picture: the place of the label with that object name.
struct LabelBlank {
    std::string_view label;
    int x;
    int y;
    int width;
    int height;
};

// One piece of a worked solution in reading order: a text of the picture or the label standing
// in one of its blanks.
struct ReadingPiece {
    std::string_view text;  // a text of the picture; empty for a label
    std::string_view label; // the label's object name; empty for a text
    bool newLine;           // the piece begins a line of its own
};

struct SolutionReading {
    std::vector<LabelBlank> labels;
    std::vector<ReadingPiece> reading;
};

// A text of a picture as a screen reader says it: sub- and superscripts of digits and signs as
// their Unicode forms, other scripts as they are (a subscript letter such as "α_{мк}" reads
// "αмк", a superscript "^{-x}" keeps its caret: "^-x").
std::string PlainReading(std::string_view markup);

// The label places of a solution picture and the order a reader takes it in: a text on another
// baseline than the text before it, or any item that steps back to the left, begins a line.
SolutionReading ReadSolution(const Picture& picture);

} // namespace lessons::pictures

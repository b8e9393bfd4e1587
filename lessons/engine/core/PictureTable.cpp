#include "lessons/engine/core/PictureTable.h"

namespace lessons::pictures {

SolutionReading ReadSolution(const Picture& picture) {
    SolutionReading result;
    int previousX = -1;
    int previousBaseline = -1;
    for (const Item& item : picture.items) {
        const bool isText = item.kind == ItemKind::Text;
        const bool newLine = item.x <= previousX || (isText && item.y != previousBaseline);
        previousX = item.x;
        if (isText) {
            previousBaseline = item.y;
            result.reading.push_back({item.text, {}, newLine});
        } else {
            result.labels.push_back({item.text, item.x, item.y, item.size, item.height});
            result.reading.push_back({{}, item.text, newLine});
        }
    }
    return result;
}

} // namespace lessons::pictures

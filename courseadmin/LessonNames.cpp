/*
 * Joins names from the lesson registry into one string for texts shown to the user, keeping the
 * registry's order; an empty registry gives an empty string.
 */
#include "courseadmin/LessonNames.h"

#include "lessons/registry/LessonRegistry.h"

namespace courseadmin {

std::string ListLessons(std::string_view before, std::string_view after, std::string_view between,
                        std::string_view last) {
    const auto lessons = lessons::Lessons();
    std::string list;
    for (std::size_t i = 0; i < lessons.size(); ++i) {
        if (i > 0) {
            // The separator is added before an item, so with two lessons only last is used and
            // between never appears.
            list += i + 1 == lessons.size() ? last : between;
        }
        list.append(before).append(lessons[i]->name).append(after);
    }
    return list;
}

std::string ListLessonPrograms() {
    std::string list;
    for (const lessons::LessonDescriptor* lesson : lessons::Lessons()) {
        for (const std::string_view program : lesson->programs) {
            // The test looks at the whole list, not at the lesson, so the comma also falls between
            // the programs of neighbouring lessons.
            list.append(list.empty() ? "" : ", ").append(program);
        }
    }
    return list;
}

} // namespace courseadmin

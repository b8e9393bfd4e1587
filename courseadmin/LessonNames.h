#pragma once

// The registry's lessons as courseadmin's helps and messages list them, so that no text names the
// lessons by hand and a new lesson appears in every one of them.

#include <string>
#include <string_view>

namespace courseadmin {

// Every lesson's name in the registry's order, each as before + name + after, joined by between
// and, before the last one, by last: ListLessons("", "/", ", ", " и ") is "lesson1/ и lesson2/".
std::string ListLessons(std::string_view before, std::string_view after, std::string_view between,
                        std::string_view last);

// Every program of every lesson, joined by ", ": "lesson1, lesson1author, lesson2".
std::string ListLessonPrograms();

} // namespace courseadmin

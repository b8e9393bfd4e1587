#pragma once

// Every lesson of the package, in the order of COURSE_LESSONS (lessons/CMakeLists.txt).

#include "lessons/engine/core/LessonDescriptor.h"

#include <span>
#include <string_view>

namespace lessons {

std::span<const LessonDescriptor* const> Lessons();

// The lesson called name ("lesson1"), or nullptr.
const LessonDescriptor* FindLesson(std::string_view name);
// The lesson numbered number (1 for "lesson1"), or nullptr.
const LessonDescriptor* FindLesson(int number);

} // namespace lessons

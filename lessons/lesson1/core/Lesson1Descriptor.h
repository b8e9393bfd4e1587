#pragma once

// Lesson 1 as the tools see it (see lessons/engine/core/LessonDescriptor.h).

#include "lessons/engine/core/LessonDescriptor.h"

namespace lesson1 {

const lessons::LessonDescriptor& Descriptor();

} // namespace lesson1

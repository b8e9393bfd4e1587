#pragma once

// Lesson 2 as the tools see it (see lessons/engine/core/LessonDescriptor.h).

#include "lessons/engine/core/LessonDescriptor.h"

namespace lesson2 {

const lessons::LessonDescriptor& Descriptor();

} // namespace lesson2

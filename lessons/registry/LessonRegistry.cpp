#include "lessons/registry/LessonRegistry.h"

#include "LessonList.inc"

#include <vector>

namespace lessons {

std::span<const LessonDescriptor* const> Lessons() {
    static const std::vector<const LessonDescriptor*> lessons = [] {
        std::vector<const LessonDescriptor*> all;
        for (const DescriptorOf descriptorOf : kDescriptorsOf) {
            all.push_back(&descriptorOf());
        }
        return all;
    }();
    return lessons;
}

const LessonDescriptor* FindLesson(std::string_view name) {
    for (const LessonDescriptor* lesson : Lessons()) {
        if (lesson->name == name) {
            return lesson;
        }
    }
    return nullptr;
}

const LessonDescriptor* FindLesson(int number) {
    for (const LessonDescriptor* lesson : Lessons()) {
        if (lesson->number == number) {
            return lesson;
        }
    }
    return nullptr;
}

} // namespace lessons

// A lesson's check on arbitrary variant records and answers (see LessonCheckFuzzing.h); built
// once per registered lesson, FUZZ_LESSON naming it.

#include "fuzz/LessonCheckFuzzing.h"
#include "lessons/registry/LessonRegistry.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const lessons::LessonDescriptor* const lesson = lessons::FindLesson(FUZZ_LESSON);
    if (lesson == nullptr) {
        std::abort(); // a harness built for a lesson the registry does not know
    }
    return fuzzing::FuzzLessonCheck(*lesson, data, size);
}

// Lesson 2's check on arbitrary variant records and answers (see LessonCheckFuzzing.h).

#include "fuzz/LessonCheckFuzzing.h"
#include "lessons/lesson2/core/Lesson2Check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzing::FuzzLessonCheck<lesson2::VariantRecord, lesson2::kAnswerPlaces>(
        data, size, lesson2::kProblemCount, &lesson2::CheckProblem);
}

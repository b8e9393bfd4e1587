// Lesson 1's check on arbitrary variant records and answers (see LessonCheckFuzzing.h).

#include "fuzz/LessonCheckFuzzing.h"
#include "lessons/lesson1/core/Lesson1Check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzing::FuzzLessonCheck<lesson1::VariantRecord, lesson1::kAnswerPlaces>(
        data, size, lesson1::kProblemCount, &lesson1::CheckProblem);
}

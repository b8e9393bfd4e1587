// Draws a lesson's pictures from its descriptor's picture table:
// `<lesson>_pictures_generator <images folder>`, the lesson named by COURSE_LESSON.
#include "course/picturegen/PictureRender.h"
#include "lessons/registry/LessonRegistry.h"

#include <cstdio>

int main(int argc, char** argv) {
    const lessons::LessonDescriptor* lesson = lessons::FindLesson(COURSE_LESSON);
    if (lesson == nullptr) {
        std::fprintf(stderr, "no lesson %s in the registry\n", COURSE_LESSON);
        return 2;
    }
    return picturegen::GeneratorMain(argc, argv, lesson->pictureTable);
}

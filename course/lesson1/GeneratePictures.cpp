// Draws lesson 1's pictures: `lesson1_pictures_generator <images folder>`.
#include "course/picturegen/PictureRender.h"
#include "lessons/lesson1/core/Lesson1Pictures.h"

int main(int argc, char** argv) {
    return picturegen::GeneratorMain(argc, argv, lesson1::pictures::kPictures);
}

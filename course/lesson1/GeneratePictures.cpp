// Draws lesson 1's pictures: `lesson1pictures_generator <images folder>`.
#include "course/lesson1/Lesson1Pictures.h"
#include "course/picturegen/PictureRender.h"

int main(int argc, char** argv) {
    return picturegen::GeneratorMain(argc, argv, lesson1pictures::kPictures);
}

// Draws lesson 2's pictures: `lesson2_pictures_generator <images folder>`.
#include "course/picturegen/PictureRender.h"
#include "lessons/lesson2/core/Lesson2Pictures.h"

int main(int argc, char** argv) {
    return picturegen::GeneratorMain(argc, argv, lesson2::pictures::kPictures);
}

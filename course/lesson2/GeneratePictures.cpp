// Draws lesson 2's pictures: `lesson2_pictures_generator <images folder>`.
#include "course/lesson2/Lesson2Pictures.h"
#include "course/picturegen/PictureRender.h"

int main(int argc, char** argv) {
    return picturegen::GeneratorMain(argc, argv, lesson2pictures::kPictures);
}

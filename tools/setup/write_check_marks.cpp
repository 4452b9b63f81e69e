// Draws the three check-mark images into the folder given, as every
// workstation gets them; the package carries them for folders made by hand.
#include "setup/check_mark_images.h"
#include "setup/file_output.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: nb_write_check_marks FOLDER\n";
        return 2;
    }
    try {
        std::filesystem::create_directories(argv[1]);
        nb::setup::writeCheckMarkImages(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "nb_write_check_marks: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

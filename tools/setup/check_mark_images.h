#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace nb::setup {

// A small true-colour picture, top row first, pixels as 0xRRGGBB.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Picture(int w, int h, std::uint32_t fill);
    void set(int x, int y, std::uint32_t rgb);
};

// The three cell images of the mark column: a ticked box, an empty box and
// the plain cell background the boxes are drawn on.
Picture tickedBox();
Picture emptyBox();
Picture cellBackground();

// Uncompressed 24-bit Windows bitmap, the format every image reader knows.
std::string encodeBmp(const Picture& picture);

// Writes Bitmap1.bmp (ticked), Bitmap2.bmp (empty) and Bitmap3.bmp
// (background) into the folder.
void writeCheckMarkImages(const std::filesystem::path& folder);

} // namespace nb::setup

/*
 * Draws three 16×16 pictures and writes each to the given folder as an uncompressed 24-bit BMP: a
 * bordered box with a tick, the same box empty, and a plain white cell. Picture holds 0xRRGGBB
 * values row by row from the top. encodeBmp writes the 14-byte file header and the 40-byte info
 * header, then the rows from the bottom.
 */
#include "setup/check_mark_images.h"

#include "setup/file_output.h"

namespace nb::setup {

namespace {

constexpr int kSize = 16;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBorder = 0x5A6E82;
constexpr std::uint32_t kTick = 0x1E7A32;

// Writes the low byte first; for example, 54 as four bytes gives 36 00 00 00 in hex.
void appendLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

Picture box()
{
    Picture p(kSize, kSize, kWhite);
    // Draws the border on rows and columns 2 and 13 over the range 2 to 13, leaving a two-pixel
    // white margin around it.
    for (int i = 2; i <= 13; ++i) {
        p.set(i, 2, kBorder);
        p.set(i, 13, kBorder);
        p.set(2, i, kBorder);
        p.set(13, i, kBorder);
    }
    return p;
}

} // namespace

Picture::Picture(int w, int h, std::uint32_t fill)
    : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill)
{
}

void Picture::set(int x, int y, std::uint32_t rgb)
{
    // Coordinates outside the picture are ignored.
    if (x >= 0 && y >= 0 && x < width && y < height)
        pixels[static_cast<std::size_t>(y) * width + x] = rgb;
}

Picture tickedBox()
{
    Picture p = box();
    // A two-pixel-thick tick: short stroke down to (6,10), long stroke up to (11,5).
    for (int i = 0; i <= 3; ++i) {
        p.set(3 + i, 7 + i, kTick);
        p.set(3 + i, 8 + i, kTick);
    }
    for (int i = 0; i <= 5; ++i) {
        p.set(6 + i, 10 - i, kTick);
        p.set(6 + i, 9 - i, kTick);
    }
    return p;
}

Picture emptyBox()
{
    return box();
}

Picture cellBackground()
{
    return Picture(kSize, kSize, kWhite);
}

std::string encodeBmp(const Picture& picture)
{
    // Each row's byte count is rounded up to a multiple of 4: width 16 gives 48 bytes, and width 5
    // would give 15, padded to 16.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(picture.width) * 3 + 3) & ~3u;
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(picture.height);
    constexpr std::uint32_t headerBytes = 14 + 40;

    std::string out;
    out.reserve(headerBytes + imageBytes);
    out += "BM";
    // The file size: for these pictures it is 54 + 48×16 = 822 bytes.
    appendLittleEndian(out, headerBytes + imageBytes, 4);
    appendLittleEndian(out, 0, 4);
    appendLittleEndian(out, headerBytes, 4);

    appendLittleEndian(out, 40, 4);
    appendLittleEndian(out, static_cast<std::uint32_t>(picture.width), 4);
    // A positive height tells readers the rows run bottom-up, matching the loop below.
    appendLittleEndian(out, static_cast<std::uint32_t>(picture.height), 4);
    appendLittleEndian(out, 1, 2);  // planes
    appendLittleEndian(out, 24, 2); // bits per pixel
    appendLittleEndian(out, 0, 4);  // no compression
    appendLittleEndian(out, imageBytes, 4);
    appendLittleEndian(out, 2835, 4); // 72 dpi
    appendLittleEndian(out, 2835, 4);
    appendLittleEndian(out, 0, 4);
    appendLittleEndian(out, 0, 4);

    // Rows are stored bottom-up, each pixel blue-green-red, rows padded to 4 bytes.
    for (int y = picture.height - 1; y >= 0; --y) {
        std::uint32_t written = 0;
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t rgb = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
            out += static_cast<char>(rgb & 0xFF);
            out += static_cast<char>((rgb >> 8) & 0xFF);
            out += static_cast<char>((rgb >> 16) & 0xFF);
            written += 3;
        }
        // Pads the row with zeros up to rowBytes.
        out.append(rowBytes - written, '\0');
    }
    return out;
}

void writeCheckMarkImages(const std::filesystem::path& folder)
{
    // Each picture is written to its fixed file name, numbered 1 to 3.
    writeFileContents(folder / "Bitmap1.bmp", encodeBmp(tickedBox()));
    writeFileContents(folder / "Bitmap2.bmp", encodeBmp(emptyBox()));
    writeFileContents(folder / "Bitmap3.bmp", encodeBmp(cellBackground()));
}

} // namespace nb::setup

#pragma once

#include <QImage>

#include <array>
#include <string>

namespace nb::ui {

// The three pictures of the mark column, loaded by the cashing window's
// start-up in the order ticked, unticked, background. A picture that was
// never loaded stays null and paints nothing.
class CheckMarkImages {
public:
    enum Slot { Ticked = 0, Unticked = 1, Background = 2 };

    // Loads the next picture by bare file name, relative to the current
    // folder; raises "Cannot open file ..." when it cannot be read or is
    // not a regular file of a sane size holding a picture of a sane size.
    void load(const std::string& fileName);
    const QImage& image(Slot slot) const { return images_[slot]; }
    void clear();

private:
    std::array<QImage, 3> images_;
    std::size_t loaded_ = 0;
};

} // namespace nb::ui

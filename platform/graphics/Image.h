#pragma once
// Pixels with a size, a scale factor and an orientation. Pixel data is
// 8-bit RGBA, straight (not premultiplied) alpha, row-major, no padding.
// An image with no pixels is "empty"; every operation on it yields an empty
// image, never a crash.
#include <cstdint>
#include <vector>

namespace gfx {

enum class Orientation { Up = 1, UpMirrored = 2, Down = 3, DownMirrored = 4, LeftMirrored = 5, Right = 6, RightMirrored = 7, Left = 8 };

class Image {
public:
    Image() = default;
    Image(int width, int height);  // transparent

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    double scale() const { return scale_; }
    void setScale(double s) { scale_ = s > 0 ? s : 1.0; }
    Orientation orientation() const { return orientation_; }
    void setOrientation(Orientation o) { orientation_ = o; }
    const std::vector<std::uint8_t>& rgba() const { return rgba_; }
    std::vector<std::uint8_t>& rgba() { return rgba_; }

private:
    int width_ = 0;
    int height_ = 0;
    double scale_ = 1.0;
    Orientation orientation_ = Orientation::Up;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace gfx

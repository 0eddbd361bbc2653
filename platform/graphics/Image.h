#pragma once
// Pixels with a size, a scale factor and an orientation. Pixel data is
// 8-bit RGBA, straight (not premultiplied) alpha, row-major, no padding.
// An image with no pixels is "empty"; every operation on it yields an empty
// image, never a crash.
//
// The pixels are kept as decoded; orientation says how they must be turned to
// be seen upright (as a camera stores them). Operations that draw (scaling,
// fitting, cropping, drawing into, joining, tint, blur, PNG encoding) work on
// the upright picture and answer an Up image; rotatedToUp() does only that.
// Sizes given to operations are in pixels; scaled results have scale 1.
//
// An animated image (from a GIF) also carries its frames, each a whole
// picture of the image's size with its own duration; the image's own pixels
// are the first frame's, so everything that does not animate treats it as a
// still picture. Operations answer still images.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Files.h"

namespace gfx {

enum class Orientation { Up = 1, UpMirrored = 2, Down = 3, DownMirrored = 4, LeftMirrored = 5, Right = 6, RightMirrored = 7, Left = 8 };

// The EXIF orientation value (1..8) of an orientation, and back; a value
// outside 1..8 reads as Up.
int exifOrientation(Orientation o);
Orientation orientationFromExif(int value);
// True for the four orientations that swap width and height when upright.
bool swapsAxes(Orientation o);

// A colour with components 0..1 and straight alpha (gfx::Color converts to it).
struct RGBA {
    double r = 0, g = 0, b = 0, a = 1;
};

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The parts of a stretchable image that keep their size, in points.
struct CapInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
};

// Interpolation qualities, numbered as the original drawing system numbers them.
// None: nearest pixel. Low: plain bilinear sampling (fast, may alias when
// shrinking a lot). Default/Medium: area averaging when shrinking, bilinear
// when enlarging. High: area averaging when shrinking, bicubic when enlarging.
enum class Interpolation { Default = 0, None = 1, Low = 2, High = 3, Medium = 4 };

// Normal: source over. PlusLighter: colours add up (clamped). Copy: replace.
enum class BlendMode { Normal, PlusLighter, Copy };

enum class ImageFormat { Unknown, Jpeg, Png, Gif };

inline constexpr const char* kImageErrorDomain = "gfx.Image";
enum ImageErrorCode {
    kImageErrorUnreadable = 1,    // the file is missing or cannot be read
    kImageErrorUnknownFormat = 2, // neither JPEG, PNG nor GIF
    kImageErrorCorrupt = 3,       // broken or truncated data
    kImageErrorTooLarge = 4,      // more pixels than we are willing to hold
    kImageErrorEmpty = 5,         // nothing to encode
    kImageErrorEncode = 6,
};

// The most pixels a picture may claim before it is decoded: more than any
// phone camera makes (48 MP fits), less than a hostile header on a few
// hundred bytes asks for (10000 x 10000 is refused).
inline constexpr std::uint64_t kDefaultMaxPixels = 50'000'000;

struct DecodeOptions {
    // > 0: the longer side of the result is at most this many pixels. JPEGs
    // are first shrunk by the decoder itself (DCT scaling by n/8), PNGs are
    // averaged down row by row as they are read, so neither ever holds the
    // full-size picture; then both are area averaged to the exact size.
    // Nothing is enlarged.
    int maxPixelSize = 0;
    // Scale factor of the result (2 for "@2x" pictures).
    double scale = 1.0;
    // A picture whose header claims more pixels than this (width x height,
    // before any shrinking) fails with kImageErrorTooLarge before any pixel
    // memory is taken.
    std::uint64_t maxPixels = kDefaultMaxPixels;
};

struct ImageFrame;

class Image {
public:
    Image() = default;
    Image(int width, int height);  // transparent

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    double scale() const { return scale_; }
    void setScale(double s);  // frames of an animated image alike
    Orientation orientation() const { return orientation_; }
    void setOrientation(Orientation o) { orientation_ = o; }
    const std::vector<std::uint8_t>& rgba() const { return rgba_; }
    std::vector<std::uint8_t>& rgba() { return rgba_; }

    // Size in points as the image is seen: pixels divided by the scale, width
    // and height swapped for the sideways orientations.
    double width() const;
    double height() const;
    // Pixel size of the upright picture.
    int uprightPixelWidth() const;
    int uprightPixelHeight() const;
    bool isOpaque() const;  // every alpha is 255 (an empty image is not)
    // One pixel of the stored grid; transparent black outside it.
    RGBA pixel(int x, int y) const;

    // --- Decoding and encoding -------------------------------------------
    static ImageFormat sniff(const std::uint8_t* bytes, size_t size);
    // JPEG orientation comes from its EXIF block; corrupt or truncated data,
    // unknown formats and sizes over options.maxPixels give an error, never
    // a crash. A GIF of several frames gives an animated image (frames that
    // would take the whole animation past maxPixels are left out); a GIF cut
    // short keeps the frames that arrived whole, and fails when none did.
    // Any thread; large pictures take time: decode them off the main loop
    // (see ImageDecoding.h).
    static core::Result<Image> decode(const std::uint8_t* bytes, size_t size, const DecodeOptions& options = {});
    static core::Result<Image> decode(const core::Data& data, const DecodeOptions& options = {});
    static core::Result<Image> load(const std::filesystem::path& file, const DecodeOptions& options = {});

    // JPEG of the stored pixels with quality 0..1 (clamped); the orientation
    // goes into a small EXIF block so a reader turns it the same way. Alpha is
    // dropped (composited on black).
    core::Result<core::Data> jpegData(double quality) const;
    // PNG of the upright picture, with alpha.
    core::Result<core::Data> pngData() const;

    // --- Animation ---------------------------------------------------------------
    bool isAnimated() const { return frames_ && frames_->size() > 1; }
    // The frames of an animated image (empty for a still one).
    const std::vector<ImageFrame>& frames() const;
    // Seconds for one pass through the frames; 0 for a still image.
    double animationDuration() const;
    // The frame shown `seconds` after the animation started (it loops); the
    // image itself when it is still.
    const Image& frameAt(double seconds) const;
    // An image showing `frames` in turn (sizes and scales follow the first);
    // one frame gives a still image, none an empty one.
    static Image animated(std::vector<ImageFrame> frames);

    // --- Operations (new images; this one is unchanged) -----------------------
    Image rotatedToUp() const;
    // Exactly w x h, aspect ratio not kept.
    Image scaledTo(int w, int h, Interpolation quality = Interpolation::Default) const;
    // Keeps the aspect ratio and fits inside w x h (one side equals the box).
    Image scaledToFit(int w, int h, Interpolation quality = Interpolation::Default) const;
    // Keeps the aspect ratio and covers w x h (the shorter side equals the
    // box); nothing is cut off.
    Image scaledToFill(int w, int h, Interpolation quality = Interpolation::Default) const;
    // Covers w x h keeping the aspect ratio, then cuts the centre: exactly w x h.
    Image aspectFilled(int w, int h, Interpolation quality = Interpolation::Default) const;
    // The part of the upright picture inside rect, clipped to the picture;
    // empty when they do not meet. Keeps the scale.
    Image cropped(const PixelRect& rect) const;
    // Each pixel becomes the colour, keeping the pixel's coverage (alpha ×
    // the colour's alpha): the usual tint of icons.
    Image tinted(const RGBA& color) const;
    // Gaussian blur with standard deviation `radius` pixels, then an optional
    // tint laid over it (source over) and a saturation factor (1 = unchanged).
    Image blurred(double radius, std::optional<RGBA> tint = std::nullopt, double saturation = 1.0) const;

    // Draws `source` (upright) scaled into `dest` of this image, clipped to
    // it, with an overall alpha and a blend mode. This image must be Up.
    void draw(const Image& source, const PixelRect& dest, double alpha = 1.0, BlendMode mode = BlendMode::Normal,
              Interpolation quality = Interpolation::Default);

    static Image fromColor(const RGBA& color, int w = 1, int h = 1);
    // The images (upright) next to each other from left to right, `spacing`
    // transparent pixels apart, vertically centred in the tallest one's height.
    static Image joinedSideBySide(const std::vector<Image>& images, int spacing = 0);

    // --- Stretchable caps -----------------------------------------------------
    // A copy that keeps its corners and stretches the middle when drawn
    // larger (insets in points).
    Image resizableWithCapInsets(const CapInsets& insets) const;
    // The older form: left and top caps; the right and bottom caps are the
    // rest minus one stretched point (0 means "stretch the whole axis").
    Image stretchableWithCaps(int leftCapWidth, int topCapHeight) const;
    const CapInsets& capInsets() const { return capInsets_; }
    // Nine-slice rendering at w x h pixels; without insets a plain scale.
    Image stretchedTo(int w, int h) const;

private:
    int width_ = 0;
    int height_ = 0;
    double scale_ = 1.0;
    Orientation orientation_ = Orientation::Up;
    CapInsets capInsets_;
    std::vector<std::uint8_t> rgba_;
    std::shared_ptr<const std::vector<ImageFrame>> frames_;
};

struct ImageFrame {
    Image image;
    double duration = 0.1;  // seconds
};

// Reads only the EXIF orientation of JPEG data (fast; no full metadata
// parse). Up when there is none or it is broken.
Orientation jpegOrientation(const std::uint8_t* bytes, size_t size);

}  // namespace gfx

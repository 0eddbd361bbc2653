// Pixel operations: orientation, resampling, cropping, compositing, tint,
// blur and stretchable caps. Filtering and blending happen on premultiplied
// values; the stored pixels stay straight alpha.
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/ImageInternal.h"

namespace gfx {

// The enum values are the EXIF numbers 1 to 8; anything outside that range is reported as 1,
// upright.
int exifOrientation(Orientation o) {
    int v = static_cast<int>(o);
    return v >= 1 && v <= 8 ? v : 1;
}

Orientation orientationFromExif(int value) {
    return value >= 1 && value <= 8 ? static_cast<Orientation>(value) : Orientation::Up;
}

// True for the orientations that involve a quarter turn, where the stored width is the upright
// height.
bool swapsAxes(Orientation o) {
    return o == Orientation::Left || o == Orientation::Right || o == Orientation::LeftMirrored ||
           o == Orientation::RightMirrored;
}

// A size that is not positive leaves the image empty; otherwise it starts as transparent black.
Image::Image(int width, int height) {
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    rgba_.assign(size_t(width) * size_t(height) * 4, 0);
}

// Zero, negative and NaN scales become 1. Changing the scale does not touch pixels, only the size
// in points.
void Image::setScale(double s) {
    scale_ = s > 0 ? s : 1.0;
    // Looking at the first frame is enough, because animated() gives all frames one scale and this
    // method changes them together.
    if (!frames_ || frames_->empty() || frames_->front().image.scale_ == scale_) return;
    // The frame list may be shared with copies of this image, so a new list is changed and swapped
    // in. The others keep their old scale.
    auto frames = std::make_shared<std::vector<ImageFrame>>(*frames_);
    for (auto& f : *frames) f.image.scale_ = scale_;
    frames_ = std::move(frames);
}

const std::vector<ImageFrame>& Image::frames() const {
    static const std::vector<ImageFrame> none;
    return frames_ ? *frames_ : none;
}

double Image::animationDuration() const {
    if (!isAnimated()) return 0;
    double total = 0;
    for (const auto& f : *frames_) total += f.duration;
    return total;
}

// Loops the animation. With frames of 0.1 s and 0.2 s, 0.75 s wraps to 0.15 s, which is past the
// first frame, so the second is returned. Negative times give the first frame, as do non-finite
// ones. The reference points into this image or its frame list and must not outlive them.
const Image& Image::frameAt(double seconds) const {
    double total = animationDuration();
    if (!(total > 0) || !std::isfinite(seconds)) return isAnimated() ? frames_->front().image : *this;
    double t = std::fmod(std::max(0.0, seconds), total);
    for (const auto& f : *frames_) {
        if (t < f.duration) return f.image;
        t -= f.duration;
    }
    // Reached when rounding in the subtractions leaves a small remainder after the last frame.
    return frames_->back().image;
}

// The result carries the first frame's pixels as its own and the whole list beside them, so code
// that ignores animation still sees a still picture. A single frame gives a plain image without a
// list.
Image Image::animated(std::vector<ImageFrame> frames) {
    if (frames.empty()) return Image();
    Image first = frames.front().image;
    first.frames_.reset();
    if (frames.size() == 1) return first;
    for (auto& f : frames) {
        // Frames may not hold frame lists of their own, and they share the first frame's scale so
        // that the size in points stays the same during playback.
        f.image.frames_.reset();
        f.image.scale_ = first.scale_;
        // Catches zero, negative and NaN durations, so that a frame cannot have an empty time slot
        // in frameAt.
        if (!(f.duration > 0)) f.duration = 0.1;
    }
    first.frames_ = std::make_shared<const std::vector<ImageFrame>>(std::move(frames));
    return first;
}

// Sizes as seen after applying the orientation: a stored 400x300 image with a quarter turn reports
// 300x400.
int Image::uprightPixelWidth() const { return swapsAxes(orientation_) ? height_ : width_; }
int Image::uprightPixelHeight() const { return swapsAxes(orientation_) ? width_ : height_; }
// In points, so an upright width of 200 pixels at scale 2 is 100.
double Image::width() const { return empty() ? 0 : uprightPixelWidth() / scale_; }
double Image::height() const { return empty() ? 0 : uprightPixelHeight() / scale_; }

bool Image::isOpaque() const {
    if (empty()) return false;
    // Whole pixels at a time: the loop vectorises, which matters for photos.
    const size_t n = rgba_.size() / 4;
    // A bit survives the AND only if it is set in every pixel, so the alpha byte stays 0xff
    // exactly when all alphas are 255. The colour bytes are combined too but ignored.
    std::uint32_t all = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        std::uint32_t px;
        std::memcpy(&px, &rgba_[i * 4], 4);
        all &= px;
    }
    // Copied back to bytes so that the alpha is found by its place in memory, whatever the byte
    // order of the machine.
    std::uint8_t bytes[4];
    std::memcpy(bytes, &all, 4);
    return bytes[3] == 0xff;
}

// Takes coordinates in the stored grid, without applying the orientation. Outside the grid the
// answer is transparent black.
RGBA Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return RGBA{0, 0, 0, 0};
    const std::uint8_t* p = &rgba_[(size_t(y) * width_ + x) * 4];
    return RGBA{p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
}

namespace {

// Rounds to nearest, so 0.5 gives 128. The negated test sends NaN to 0 and keeps it from reaching
// the integer conversion.
std::uint8_t to8(double v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return std::uint8_t(v * 255 + 0.5);
}

// Weights of source samples for each output sample along one axis.
struct Taps {
    std::vector<int> start;  // per output: offset into idx/w
    // Source positions, already clamped to the line. Near an edge the same position can appear
    // more than once for one output.
    std::vector<int> idx;
    // The weights of one output add up to 1 apart from rounding, so an area of flat colour keeps
    // its value.
    std::vector<float> w;
    int count(int i) const { return start[i + 1] - start[i]; }
};

// Is 1 at 0 and 0 at the other whole distances, so an output that falls exactly on a source sample
// reproduces it. Between 1 and 2 it is negative, which sharpens edges but can push results out of
// range.
double cubic(double x) {  // Catmull-Rom
    x = std::fabs(x);
    if (x < 1) return 1.5 * x * x * x - 2.5 * x * x + 1;
    if (x < 2) return -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
    return 0;
}

// Precomputes one axis, so resample can use the same weights for each row and column. Both sizes
// must be positive.
Taps makeTaps(int srcN, int dstN, Interpolation q) {
    Taps t;
    t.start.reserve(size_t(dstN) + 1);
    const double s = double(srcN) / dstN;
    auto clampIdx = [srcN](long i) { return int(std::clamp<long>(i, 0, srcN - 1)); };
    for (int i = 0; i < dstN; ++i) {
        t.start.push_back(int(t.idx.size()));
        // Measured between pixel centres: shrinking 4 samples to 2 puts the centres at 1 and 3,
        // and without the half the picture would shift towards the start.
        const double center = (i + 0.5) * s;
        if (q == Interpolation::None) {
            t.idx.push_back(clampIdx(long(std::floor(center))));
            t.w.push_back(1);
        } else if (dstN < srcN && q != Interpolation::Low) {
            // Area averaging: the output sample covers [i*s, (i+1)*s).
            const double a = i * s, b = (i + 1) * s;
            // Shrinking 3 samples to 2 gives s = 1.5: the first output covers 0 to 1.5 and takes
            // sample 0 with weight 0.667 and sample 1 with 0.333.
            for (long k = long(std::floor(a)); k < long(std::ceil(b)); ++k) {
                double overlap = std::min<double>(b, k + 1) - std::max<double>(a, k);
                // Drops slivers that exist only because i * s is rounded.
                if (overlap > 1e-9) {
                    t.idx.push_back(clampIdx(k));
                    t.w.push_back(float(overlap / s));
                }
            }
        } else if (q == Interpolation::High && dstN > srcN) {
            // Taking off the half turns a position into a sample index. Four samples around it are
            // used, two on either side, and the edge sample is repeated where they run over.
            const double c = center - 0.5;
            const long base = long(std::floor(c));
            double sum = 0;
            size_t first = t.w.size();
            for (long k = base - 1; k <= base + 2; ++k) {
                double wt = cubic(c - k);
                t.idx.push_back(clampIdx(k));
                t.w.push_back(float(wt));
                sum += wt;
            }
            // Dividing by the sum removes the small error of the kernel, so brightness does not
            // drift.
            for (size_t k = first; k < t.w.size(); ++k) t.w[k] = float(t.w[k] / sum);
        } else {
            // Linear mix of two neighbours. Enlarging 2 samples to 4, output 1 has c = 0.25 and
            // takes 0.75 of sample 0 and 0.25 of sample 1. Low uses this for shrinking as well,
            // where source samples between the pairs are skipped.
            const double c = center - 0.5;
            const long base = long(std::floor(c));
            const double f = c - base;
            t.idx.push_back(clampIdx(base));
            t.w.push_back(float(1 - f));
            t.idx.push_back(clampIdx(base + 1));
            t.w.push_back(float(f));
        }
    }
    // The closing offset lets start[i + 1] be read for the last output too.
    t.start.push_back(int(t.idx.size()));
    return t;
}

// Maps an upright pixel to its place in the stored grid (w, h: stored size).
inline void sourceOf(Orientation o, int x, int y, int w, int h, int& sx, int& sy) {
    // For the quarter turns x runs over the stored height and y over the stored width. With Right
    // and a stored 4x3 grid, upright (0, 0) reads stored (0, 2), the bottom left pixel.
    switch (o) {
    case Orientation::Up: sx = x; sy = y; break;
    case Orientation::UpMirrored: sx = w - 1 - x; sy = y; break;
    case Orientation::Down: sx = w - 1 - x; sy = h - 1 - y; break;
    case Orientation::DownMirrored: sx = x; sy = h - 1 - y; break;
    case Orientation::LeftMirrored: sx = y; sy = x; break;
    case Orientation::Right: sx = y; sy = h - 1 - x; break;
    case Orientation::RightMirrored: sx = w - 1 - y; sy = h - 1 - x; break;
    case Orientation::Left: sx = w - 1 - y; sy = x; break;
    }
}

// Premultiplied float copy (RGBA interleaved, 0..1).
std::vector<float> premultiplied(const Image& img) {
    std::vector<float> f(img.rgba().size());
    const std::uint8_t* p = img.rgba().data();
    for (size_t i = 0; i < f.size(); i += 4) {
        // Weighting colour by alpha keeps the hidden colour of transparent pixels from bleeding
        // into their neighbours when a filter mixes them.
        float a = p[i + 3] / 255.0f;
        f[i] = p[i] / 255.0f * a;
        f[i + 1] = p[i + 1] / 255.0f * a;
        f[i + 2] = p[i + 2] / 255.0f * a;
        f[i + 3] = a;
    }
    return f;
}

// The inverse of premultiplied(); `img` must have as many pixels as `f` describes. Fully
// transparent pixels are written as zeros, which also avoids dividing by an alpha of 0.
void storePremultiplied(const std::vector<float>& f, Image& img) {
    std::uint8_t* p = img.rgba().data();
    for (size_t i = 0; i < f.size(); i += 4) {
        float a = f[i + 3];
        if (a <= 0) {
            p[i] = p[i + 1] = p[i + 2] = p[i + 3] = 0;
            continue;
        }
        for (int c = 0; c < 3; ++c) p[i + c] = to8(f[i + c] / a);
        p[i + 3] = to8(a);
    }
}

// Box blur of one line of interleaved RGBA floats, radius r, edges clamped.
void boxLine(const float* in, float* out, int n, size_t step, int r) {
    // Keeps a running sum, so the cost per pixel does not grow with r. `in` and `out` must be
    // different buffers, because samples already passed are read again when they leave the window.
    // `step` counts floats from one pixel to the next.
    const float inv = 1.0f / float(2 * r + 1);
    float sum[4] = {0, 0, 0, 0};
    auto at = [&](long i) { return in + size_t(std::clamp<long>(i, 0, n - 1)) * step; };
    // Fills the window around pixel 0. Positions before the start repeat the edge pixel, so with r
    // = 1 the first pixel counts twice.
    for (long k = -r; k <= r; ++k)
        for (int c = 0; c < 4; ++c) sum[c] += at(k)[c];
    for (int i = 0; i < n; ++i) {
        float* o = out + size_t(i) * step;
        for (int c = 0; c < 4; ++c) o[c] = sum[c] * inv;
        // Moves the window from i to i + 1: the sample at i + r + 1 enters and the one at i - r
        // leaves.
        const float* add = at(long(i) + r + 1);
        const float* sub = at(long(i) - r);
        for (int c = 0; c < 4; ++c) sum[c] += add[c] - sub[c];
    }
}

}  // namespace

namespace detail {

// Four channels of one pixel as one SIMD value (GCC vector extension).
typedef float V4 __attribute__((vector_size(16)));
typedef int V4i __attribute__((vector_size(16)));

// Takes channels on a 0 to 255 scale, unlike to8. Clamping comes before the conversion because the
// cubic filter can overshoot at both ends, and the added half turns truncation into rounding.
inline void store8(std::uint8_t* o, V4 v) {
    v += 0.5f;
    const V4 zero = {0, 0, 0, 0}, top = {255, 255, 255, 255};
    v = v < zero ? zero : v;
    v = v > top ? top : v;
    const V4i i = __builtin_convertvector(v, V4i);
    o[0] = std::uint8_t(i[0]);
    o[1] = std::uint8_t(i[1]);
    o[2] = std::uint8_t(i[2]);
    o[3] = std::uint8_t(i[3]);
}

// Exact 2 x 2 averages of an opaque image (an odd last row or column is
// dropped): a cheap first step when shrinking photos a lot.
Image halved(const Image& src) {
    // Both source sides must be at least 2, or the result is empty; resample checks this by way of
    // its target size.
    const int w = src.pixelWidth() / 2, h = src.pixelHeight() / 2;
    Image out(w, h);
    const size_t srcStride = size_t(src.pixelWidth()) * 4;
    const std::uint8_t* sp = src.rgba().data();
    std::uint8_t* dp = out.rgba().data();
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* r0 = sp + size_t(2 * y) * srcStride;
        const std::uint8_t* r1 = r0 + srcStride;
        std::uint8_t* o = dp + size_t(y) * w * 4;
        // Four bytes at once in 16-bit lanes (sums stay below 1024).
        for (int x = 0; x < w; ++x, o += 4, r0 += 8, r1 += 8) {
            std::uint32_t a, b, c, d;
            std::memcpy(&a, r0, 4);
            std::memcpy(&b, r0 + 4, 4);
            std::memcpy(&c, r1, 4);
            std::memcpy(&d, r1 + 4, 4);
            const std::uint32_t m = 0x00ff00ffu;
            // Adding 2 to each lane before the shift rounds to nearest: 10, 10, 11, 11 sum to 42,
            // and 44 >> 2 is 11.
            std::uint32_t lo = (a & m) + (b & m) + (c & m) + (d & m) + 0x00020002u;
            std::uint32_t hi = ((a >> 8) & m) + ((b >> 8) & m) + ((c >> 8) & m) + ((d >> 8) & m) + 0x00020002u;
            // The mask clears the bits that the shift moves from an upper lane into the one below.
            std::uint32_t px = ((lo >> 2) & m) | (((hi >> 2) & m) << 8);
            std::memcpy(o, &px, 4);
        }
    }
    return out;
}

// Works on the stored grid and ignores orientation, so callers pass an upright image. The result
// has scale 1. Rows are mixed vertically first and then horizontally, which needs just one row of
// floats at a time.
Image resample(const Image& source, int w, int h, Interpolation q) {
    if (source.empty() || w <= 0 || h <= 0) return Image();
    Image out(w, h);
    out.setScale(1);
    if (w == source.pixelWidth() && h == source.pixelHeight()) {
        out.rgba() = source.rgba();
        return out;
    }
    // Opaque images take a shorter path without the alpha weighting, as premultiplying by 1 would
    // change nothing.
    const bool opaque = source.isOpaque();
    // Area averaging of a photo to half or less: halve first (exact 2 x 2
    // means are area averages too), then average what is left.
    Image reduced;
    const Image* srcp = &source;
    if (opaque && q != Interpolation::None && q != Interpolation::Low) {
        // An odd edge row or column is dropped by halving: only where that is invisible.
        auto halvable = [](int n, int target) { return n >= 2 * target && (n % 2 == 0 || n >= 512); };
        // Both axes must qualify, since halving shrinks them together. Going from 400x400 to
        // 100x100 halves twice and lands on the target; from 1000x1000 to 300x300 it halves once,
        // because 500 is below 600.
        while (halvable(srcp->pixelWidth(), w) && halvable(srcp->pixelHeight(), h)) {
            // From the second round on srcp points at `reduced` itself; the new image is complete
            // before the assignment replaces the old one.
            reduced = halved(*srcp);
            srcp = &reduced;
        }
    }
    const Image& src = *srcp;
    const int sw = src.pixelWidth(), sh = src.pixelHeight();
    const Taps tx = makeTaps(sw, w, q), ty = makeTaps(sh, h, q);
    const size_t rowLen = size_t(sw) * 4;
    std::vector<float> acc(rowLen);
    const std::uint8_t* sp = src.rgba().data();
    std::uint8_t* dp = out.rgba().data();
    for (int y = 0; y < h; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (int k = ty.start[y]; k < ty.start[y + 1]; ++k) {
            const float wy = ty.w[k];
            const std::uint8_t* row = sp + size_t(ty.idx[k]) * rowLen;
            if (opaque) {
                for (size_t i = 0; i < rowLen; ++i) acc[i] += wy * float(row[i]);
            } else {
                for (size_t i = 0; i < rowLen; i += 4) {
                    // Colours are gathered weighted by alpha, while the fourth channel gathers
                    // alpha on its 0 to 255 scale.
                    const float wa = wy * float(row[i + 3]) * (1.0f / 255.0f);
                    acc[i] += wa * float(row[i]);
                    acc[i + 1] += wa * float(row[i + 1]);
                    acc[i + 2] += wa * float(row[i + 2]);
                    acc[i + 3] += wy * float(row[i + 3]);
                }
            }
        }
        std::uint8_t* o = dp + size_t(y) * size_t(w) * 4;
        const float* af = acc.data();
        for (int x = 0; x < w; ++x, o += 4) {
            V4 s = {0, 0, 0, 0};
            for (int k = tx.start[x]; k < tx.start[x + 1]; ++k) {
                V4 a;
                // Copied instead of cast, because a pixel in the float buffer need not be aligned
                // for a 16-byte vector.
                std::memcpy(&a, af + size_t(tx.idx[k]) * 4, sizeof a);
                s += tx.w[k] * a;
            }
            if (opaque) {
                store8(o, s);
            } else if (s[3] <= 0.0f) {
                // Negative cubic weights can bring the alpha to zero or below even when some
                // source pixels are visible, and the division below needs a positive one.
                o[0] = o[1] = o[2] = o[3] = 0;
            } else {
                // Undoes the alpha weighting: colour 200 at alpha 128 was summed as about 100.4,
                // and times 255 / 128 it is 200 again.
                const float inv = 255.0f / s[3];
                V4 un = s * inv;
                // The multiplication turned the alpha lane into 255, so the real alpha is put
                // back.
                un[3] = s[3];
                store8(o, un);
            }
        }
    }
    return out;
}

}  // namespace detail

// Gives a still image whose stored grid is the upright one, so pixel code after it can ignore
// orientation. The scale is kept; cap insets and animation frames are dropped even if the image
// was upright already.
Image Image::rotatedToUp() const {
    if (empty()) return Image();
    if (orientation_ == Orientation::Up) {
        Image copy = *this;
        copy.capInsets_ = CapInsets{};
        copy.frames_.reset();
        return copy;
    }
    const int uw = uprightPixelWidth(), uh = uprightPixelHeight();
    Image out(uw, uh);
    out.scale_ = scale_;
    const std::uint8_t* src = rgba_.data();
    std::uint8_t* dst = out.rgba_.data();
    // Walks over the output and fetches the matching source pixel, so each output pixel is written
    // exactly once.
    for (int y = 0; y < uh; ++y) {
        for (int x = 0; x < uw; ++x) {
            int sx = 0, sy = 0;
            sourceOf(orientation_, x, y, width_, height_, sx, sy);
            std::memcpy(dst + (size_t(y) * uw + x) * 4, src + (size_t(sy) * width_ + sx) * 4, 4);
        }
    }
    return out;
}

// The target is in upright pixels, not points. Orientation is resolved first because resample does
// not know about it.
Image Image::scaledTo(int w, int h, Interpolation quality) const {
    if (empty() || w <= 0 || h <= 0) return Image();
    if (orientation_ == Orientation::Up) return detail::resample(*this, w, h, quality);
    return detail::resample(rotatedToUp(), w, h, quality);
}

Image Image::scaledToFit(int w, int h, Interpolation quality) const {
    if (empty() || w <= 0 || h <= 0) return Image();
    const double uw = uprightPixelWidth(), uh = uprightPixelHeight();
    // The smaller ratio keeps the whole picture inside the box: 400x200 into 100x100 gives a
    // factor of 0.25 and a result of 100x50.
    const double f = std::min(w / uw, h / uh);
    // At least one pixel is kept per side, since a 1000x1 line fitted into 100x100 would otherwise
    // round to a height of 0 and give an empty image.
    return scaledTo(std::max(1, int(std::lround(uw * f))), std::max(1, int(std::lround(uh * f))), quality);
}

Image Image::scaledToFill(int w, int h, Interpolation quality) const {
    if (empty() || w <= 0 || h <= 0) return Image();
    const double uw = uprightPixelWidth(), uh = uprightPixelHeight();
    // The larger ratio covers the box and nothing is cut off, so the result can exceed it: 400x200
    // for 100x100 becomes 200x100.
    const double f = std::max(w / uw, h / uh);
    return scaledTo(std::max(1, int(std::lround(uw * f))), std::max(1, int(std::lround(uh * f))), quality);
}

// Unlike scaledToFill this returns exactly w x h, cutting what sticks out equally on both sides.
Image Image::aspectFilled(int w, int h, Interpolation quality) const {
    if (empty() || w <= 0 || h <= 0) return Image();
    const double uw = uprightPixelWidth(), uh = uprightPixelHeight();
    const double f = std::max(w / uw, h / uh);
    // Cut the part of the source that will be seen first, then scale only that.
    const int cw = std::clamp(int(std::lround(w / f)), 1, int(uw));
    // For 400x200 into 100x100 the factor is 0.5, so a 200x200 part starting at x = 100 is cut out
    // and scaled. The clamp keeps rounding from asking for nothing or for more than the source
    // has.
    const int ch = std::clamp(int(std::lround(h / f)), 1, int(uh));
    Image part = cropped(PixelRect{(int(uw) - cw) / 2, (int(uh) - ch) / 2, cw, ch});
    return detail::resample(part, w, h, quality);
}

// The rectangle is in upright pixels. It is clipped to the image, so the result can be smaller
// than asked: x -10 with width 30 gives at most 20 columns. Scale is kept, cap insets and frames
// are not.
Image Image::cropped(const PixelRect& rect) const {
    if (empty() || rect.width <= 0 || rect.height <= 0) return Image();
    const int uw = uprightPixelWidth(), uh = uprightPixelHeight();
    const int x0 = std::max(0, rect.x), y0 = std::max(0, rect.y);
    // The sum is formed as long so that a huge width does not overflow where long is wider than
    // int.
    const int x1 = int(std::min<long>(uw, long(rect.x) + rect.width));
    const int y1 = int(std::min<long>(uh, long(rect.y) + rect.height));
    if (x1 <= x0 || y1 <= y0) return Image();
    Image out(x1 - x0, y1 - y0);
    out.scale_ = scale_;
    // In an upright image a row of the cut is contiguous and can be copied in one go; otherwise
    // each pixel has to be looked up through sourceOf.
    if (orientation_ == Orientation::Up) {
        for (int y = y0; y < y1; ++y)
            std::memcpy(&out.rgba_[size_t(y - y0) * out.width_ * 4], &rgba_[(size_t(y) * width_ + x0) * 4],
                        size_t(x1 - x0) * 4);
        return out;
    }
    const std::uint8_t* src = rgba_.data();
    std::uint8_t* dst = out.rgba_.data();
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            int sx = 0, sy = 0;
            sourceOf(orientation_, x, y, width_, height_, sx, sy);
            std::memcpy(dst + (size_t(y - y0) * out.width_ + (x - x0)) * 4, src + (size_t(sy) * width_ + sx) * 4, 4);
        }
    return out;
}

// Uses the image as a stencil: its colours are replaced and its alpha is multiplied by the tint's,
// so alpha 200 under a half-transparent tint becomes 100.
Image Image::tinted(const RGBA& color) const {
    if (empty()) return Image();
    Image out = rotatedToUp();
    const std::uint8_t r = to8(color.r), g = to8(color.g), b = to8(color.b);
    const double ca = std::clamp(color.a, 0.0, 1.0);
    auto& p = out.rgba_;
    for (size_t i = 0; i < p.size(); i += 4) {
        p[i] = r;
        p[i + 1] = g;
        p[i + 2] = b;
        p[i + 3] = std::uint8_t(p[i + 3] * ca + 0.5);
    }
    return out;
}

// Blurs, then adjusts saturation, then lays the tint over the result, on one premultiplied buffer
// that is converted back once at the end. The radius is in pixels. A radius, saturation or tint
// that has no effect skips its step.
Image Image::blurred(double radius, std::optional<RGBA> tint, double saturation) const {
    if (empty()) return Image();
    Image out = rotatedToUp();
    std::vector<float> f = premultiplied(out);
    const int w = out.width_, h = out.height_;
    if (radius > 0 && std::isfinite(radius)) {
        // Three box blurs approximate a Gaussian of this standard deviation.
        const double sigma = std::min(radius, 1000.0);
        const int n = 3;
        // Picks two neighbouring odd widths whose mix comes closest to the wanted spread. For
        // sigma 5 the ideal is 10.05, so wl is 9 and wu is 11; mIdeal is 1.5, m is 2, and the
        // passes use widths 9, 9 and 11.
        double wIdeal = std::sqrt(12 * sigma * sigma / n + 1);
        int wl = int(std::floor(wIdeal));
        // The width must be odd for the window to be centred on its pixel.
        if (wl % 2 == 0) --wl;
        const int wu = wl + 2;
        const double mIdeal = (12 * sigma * sigma - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4);
        const int m = int(std::lround(mIdeal));
        std::vector<float> tmp(f.size());
        std::vector<float> colIn(size_t(h) * 4), colOut(size_t(h) * 4);
        for (int pass = 0; pass < n; ++pass) {
            const int r = ((pass < m ? wl : wu) - 1) / 2;
            // Small radii end here: sigma 0.3 gives width 1 for all three passes, so the image
            // stays as it is.
            if (r <= 0) continue;
            // Rows go from f to tmp and columns from tmp back to f, so each pass ends with its
            // result in f, where the next pass and the later steps expect it.
            for (int y = 0; y < h; ++y) boxLine(&f[size_t(y) * w * 4], &tmp[size_t(y) * w * 4], w, 4, r);
            for (int x = 0; x < w; ++x) {
                // A column is gathered into a contiguous line first, so that boxLine runs over
                // neighbouring memory.
                for (int y = 0; y < h; ++y) std::memcpy(&colIn[size_t(y) * 4], &tmp[(size_t(y) * w + x) * 4], 16);
                boxLine(colIn.data(), colOut.data(), h, 4, r);
                for (int y = 0; y < h; ++y) std::memcpy(&f[(size_t(y) * w + x) * 4], &colOut[size_t(y) * 4], 16);
            }
        }
    }
    if (saturation != 1.0 && std::isfinite(saturation)) {
        const float s = float(saturation);
        // Each row adds up to 1, so greys do not change. With s = 0 the three rows are equal and
        // every pixel turns into its luminance; with s = 1 the matrix is the identity.
        const float m[9] = {0.2126f + 0.7874f * s, 0.7152f - 0.7152f * s, 0.0722f - 0.0722f * s,
                            0.2126f - 0.2126f * s, 0.7152f + 0.2848f * s, 0.0722f - 0.0722f * s,
                            0.2126f - 0.2126f * s, 0.7152f - 0.7152f * s, 0.0722f + 0.9278f * s};
        for (size_t i = 0; i < f.size(); i += 4) {
            const float r = f[i], g = f[i + 1], b = f[i + 2], a = f[i + 3];
            // A premultiplied colour cannot exceed its alpha; without this limit a strong
            // saturation would break that before the conversion back.
            f[i] = std::clamp(m[0] * r + m[1] * g + m[2] * b, 0.0f, a);
            f[i + 1] = std::clamp(m[3] * r + m[4] * g + m[5] * b, 0.0f, a);
            f[i + 2] = std::clamp(m[6] * r + m[7] * g + m[8] * b, 0.0f, a);
        }
    }
    if (tint && tint->a > 0) {
        const float ta = float(std::clamp(tint->a, 0.0, 1.0));
        const float tc[3] = {float(std::clamp(tint->r, 0.0, 1.0)) * ta, float(std::clamp(tint->g, 0.0, 1.0)) * ta,
                             float(std::clamp(tint->b, 0.0, 1.0)) * ta};
        for (size_t i = 0; i < f.size(); i += 4) {
            // Lays the tint over the picture. It covers the full rectangle, so a fully transparent
            // pixel under a tint of alpha 0.3 ends up with alpha 0.3.
            for (int c = 0; c < 3; ++c) f[i + c] = tc[c] + f[i + c] * (1 - ta);
            f[i + 3] = ta + f[i + 3] * (1 - ta);
        }
    }
    storePremultiplied(f, out);
    return out;
}

// Scales `source` to the size of `dest` and blends it into this image, with `dest` in upright
// pixels. Parts outside are clipped, and `alpha` is limited to 0 to 1.
void Image::draw(const Image& source, const PixelRect& dest, double alpha, BlendMode mode, Interpolation quality) {
    if (empty() || source.empty() || dest.width <= 0 || dest.height <= 0) return;
    // The loops below address the stored grid directly, so this image is made upright first. That
    // also drops its cap insets.
    if (orientation_ != Orientation::Up) *this = rotatedToUp();
    frames_.reset();  // the pixels change: no longer the first frame
    const int x0 = std::max(0, dest.x), y0 = std::max(0, dest.y);
    const int x1 = int(std::min<long>(width_, long(dest.x) + dest.width));
    const int y1 = int(std::min<long>(height_, long(dest.y) + dest.height));
    if (x1 <= x0 || y1 <= y0) return;
    // An upright source of the right size is read in place, without scaling or copying.
    const bool sameSize = source.orientation_ == Orientation::Up && source.width_ == dest.width &&
                          source.height_ == dest.height;
    Image scaled;
    if (!sameSize) scaled = source.scaledTo(dest.width, dest.height, quality);
    const Image& s = sameSize ? source : scaled;
    const float ga = float(std::clamp(alpha, 0.0, 1.0));
    for (int y = y0; y < y1; ++y) {
        // Starts at the first visible source pixel: with dest.x = -3 the row begins at source
        // column 3.
        const std::uint8_t* sp = &s.rgba_[(size_t(y - dest.y) * s.width_ + size_t(x0 - dest.x)) * 4];
        std::uint8_t* dp = &rgba_[(size_t(y) * width_ + x0) * 4];
        for (int x = x0; x < x1; ++x, sp += 4, dp += 4) {
            const float sa = sp[3] / 255.0f * ga;
            // Replaces the target even where the source is transparent. The colour is taken over
            // unchanged and only the alpha is multiplied.
            if (mode == BlendMode::Copy) {
                dp[0] = sp[0];
                dp[1] = sp[1];
                dp[2] = sp[2];
                dp[3] = std::uint8_t(sa * 255 + 0.5f);
                continue;
            }
            if (sa <= 0) continue;
            const float da = dp[3] / 255.0f;
            float oa, oc[3];
            if (mode == BlendMode::PlusLighter) {
                // Adds both premultiplied contributions and stops at 1, so overlapping areas get
                // brighter.
                oa = std::min(1.0f, sa + da);
                for (int c = 0; c < 3; ++c) oc[c] = std::min(1.0f, sp[c] / 255.0f * sa + dp[c] / 255.0f * da);
            } else {
                // Ordinary source over target: half-transparent white on opaque black gives alpha
                // 1 and a middle grey.
                oa = sa + da * (1 - sa);
                for (int c = 0; c < 3; ++c) oc[c] = sp[c] / 255.0f * sa + dp[c] / 255.0f * da * (1 - sa);
            }
            if (oa <= 0) {
                dp[0] = dp[1] = dp[2] = dp[3] = 0;
                continue;
            }
            // The sums are premultiplied, while the stored pixels are not, so the resulting alpha
            // is divided out.
            for (int c = 0; c < 3; ++c) dp[c] = to8(oc[c] / oa);
            dp[3] = to8(oa);
        }
    }
}

Image Image::fromColor(const RGBA& color, int w, int h) {
    if (w <= 0 || h <= 0) return Image();
    Image out(w, h);
    const std::uint8_t px[4] = {to8(color.r), to8(color.g), to8(color.b), to8(color.a)};
    for (size_t i = 0; i < out.rgba_.size(); i += 4) std::memcpy(&out.rgba_[i], px, 4);
    return out;
}

// Empty images are skipped and get no gap either: widths 10 and 20 with spacing 5 give a total of
// 35. Lower images are centred vertically. Without a usable image, or above a million pixels in
// width, the result is empty.
Image Image::joinedSideBySide(const std::vector<Image>& images, int spacing) {
    spacing = std::max(0, spacing);
    long total = 0;
    int tallest = 0, count = 0;
    for (const auto& img : images) {
        if (img.empty()) continue;
        total += img.uprightPixelWidth();
        tallest = std::max(tallest, img.uprightPixelHeight());
        ++count;
    }
    if (count == 0) return Image();
    total += long(spacing) * (count - 1);
    if (total > 1'000'000) return Image();
    Image out(int(total), tallest);
    int x = 0;
    for (const auto& img : images) {
        if (img.empty()) continue;
        const int w = img.uprightPixelWidth(), h = img.uprightPixelHeight();
        // Drawn at its upright size, so turned images are straightened but never resampled. Copy
        // suffices because the pieces do not overlap.
        out.draw(img, PixelRect{x, (tallest - h) / 2, w, h}, 1.0, BlendMode::Copy);
        x += w + spacing;
    }
    return out;
}

// Records the insets without touching pixels; stretchedTo applies them later. They are in points,
// and negative or non-finite values become 0.
Image Image::resizableWithCapInsets(const CapInsets& insets) const {
    Image out = *this;
    auto clean = [](double v) { return std::isfinite(v) && v > 0 ? v : 0.0; };
    out.capInsets_ = CapInsets{clean(insets.top), clean(insets.left), clean(insets.bottom), clean(insets.right)};
    return out;
}

// Leaves a middle of one point to stretch: a width of 21 with a left cap of 10 gets a right cap of
// 10. A cap of 0 or less sets no insets on that axis, so the axis stretches as a whole.
Image Image::stretchableWithCaps(int leftCapWidth, int topCapHeight) const {
    const double w = width(), h = height();
    CapInsets in;
    if (leftCapWidth > 0) {
        in.left = leftCapWidth;
        in.right = std::max(0.0, w - leftCapWidth - 1);
    }
    if (topCapHeight > 0) {
        in.top = topCapHeight;
        in.bottom = std::max(0.0, h - topCapHeight - 1);
    }
    return resizableWithCapInsets(in);
}

// Cuts the image into nine cells by its cap insets. Corners keep their size when they fit, borders
// stretch along one axis and the middle along both. The target size is in pixels.
Image Image::stretchedTo(int w, int h) const {
    if (empty() || w <= 0 || h <= 0) return Image();
    if (capInsets_.isZero()) return scaledTo(w, h, Interpolation::Default);
    // The insets refer to the upright picture. They are read from this object below, because the
    // upright copy has lost them.
    const Image up = rotatedToUp();
    const int W = up.width_, H = up.height_;
    auto px = [this](double v) { return int(std::lround(v * scale_)); };
    // Source caps, leaving at least one pixel to stretch when the caps cover everything.
    int L = std::min(px(capInsets_.left), W), R = std::min(px(capInsets_.right), W - L);
    // The second cap of a pair gets at most what the first one leaves, so the two cannot overlap.
    int T = std::min(px(capInsets_.top), H), B = std::min(px(capInsets_.bottom), H - T);
    // With W = 20 and caps of 10 and 10, the left cap shrinks to 9, which frees one column for the
    // middle.
    if (L + R >= W && L > 0) L = W - R - 1 >= 0 ? W - R - 1 : 0;
    if (T + B >= H && T > 0) T = H - B - 1 >= 0 ? H - B - 1 : 0;
    // Destination caps shrink in proportion when the target is smaller than both caps.
    auto fit = [](int a, int b, int total) {
        if (a + b <= total) return std::pair<int, int>(a, b);
        // Caps of 30 and 10 in a width of 20 become 15 and 5. The second is taken as the
        // remainder, so rounding leaves neither gap nor overlap.
        int na = int(std::lround(double(a) * total / (a + b)));
        return std::pair<int, int>(na, total - na);
    };
    auto [dL, dR] = fit(L, R, w);
    auto [dT, dB] = fit(T, B, h);
    // Cell borders along each axis: neighbouring entries enclose the first cap, the middle and the
    // second cap, in the source here and in the target below.
    const int sx[4] = {0, L, W - R, W}, sy[4] = {0, T, H - B, H};
    const int dx[4] = {0, dL, w - dR, w}, dy[4] = {0, dT, h - dB, h};
    Image out(w, h);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const int sw = sx[i + 1] - sx[i], sh = sy[j + 1] - sy[j];
            const int dw = dx[i + 1] - dx[i], dh = dy[j + 1] - dy[j];
            // A cap of 0, or a target with no room left for the middle, produces cells without
            // area.
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
            // Each cell is cropped before it is scaled, so the filter repeats the cell's own edge
            // and does not mix cap pixels into the stretched middle.
            out.draw(up.cropped(PixelRect{sx[i], sy[j], sw, sh}), PixelRect{dx[i], dy[j], dw, dh}, 1.0,
                     BlendMode::Copy, Interpolation::Low);
        }
    return out;
}

}  // namespace gfx

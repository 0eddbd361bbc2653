/*
 * Keeps a chain of photo edits as text in an XMP packet, reads it back under strict checks, and
 * renders it on pixels. The table kSteps serves both directions: the writer takes names and number
 * counts from it, the reader also the ranges. renderAdjustments joins the reader and
 * applyAdjustments, while jpegWithPacket puts a finished packet into a JPEG. The first bad step
 * fails the whole chain, so no partly edited picture is returned.
 */
#include "platform/media/Adjustments.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/core/Format.h"
#include "platform/core/Strings.h"

namespace media {

namespace {

// Includes the opening quote, so the value begins right behind the match.
constexpr const char* kFiltersAttribute = "rledit:Filters=\"";

core::Error adjustmentError(const std::string& message) { return core::Error(kAdjustmentErrorDomain, 1, message); }

struct StepName {
    const char* name;
    Adjustment::Kind kind;
    int count;       // numbers it takes
    double low, high;  // the range of each number
};

// A count may not exceed the four slots of Adjustment::values, which are indexed up to it. A new
// kind needs a row here to be readable and to be written under its own name.
constexpr StepName kSteps[] = {
    {"crop", Adjustment::Kind::Crop, 4, 0, 1},
    {"rotate", Adjustment::Kind::Rotate, 1, -270, 270},
    {"exposure", Adjustment::Kind::Exposure, 1, -1, 1},
    {"contrast", Adjustment::Kind::Contrast, 1, 0, 4},
    {"saturation", Adjustment::Kind::Saturation, 1, 0, 4},
};

const StepName* stepNamed(std::string_view name) {
    for (const auto& step : kSteps)
        if (name == step.name) return &step;
    return nullptr;
}

// Each Kind has a row, so the last return only gives the function a value on every path.
const StepName& stepOf(Adjustment::Kind kind) {
    for (const auto& step : kSteps)
        if (step.kind == kind) return step;
    return kSteps[0];
}

// One step of the attribute's text, e.g. "contrast 1.1".
core::Result<Adjustment> readStep(std::string_view text) {
    std::vector<std::string> words;
    // Splitting at single spaces yields empty words where several stand together; dropping them
    // lets "contrast  1.1" still count as two words.
    for (auto& word : core::split(core::trimWhitespace(text), " "))
        if (!word.empty()) words.push_back(word);
    if (words.empty()) return adjustmentError("an empty step");
    const StepName* step = stepNamed(words[0]);
    if (!step) return adjustmentError("an unknown step: " + words[0]);
    if (static_cast<int>(words.size()) != step->count + 1)
        return adjustmentError(core::format("%@ takes %@ numbers", words[0], step->count));
    Adjustment a;
    a.kind = step->kind;
    for (int i = 0; i < step->count; ++i) {
        const std::string& word = words[static_cast<size_t>(i) + 1];
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        // The end pointer catches words without a number and words with a tail such as "1.1x".
        // isfinite is needed for NaN, which would pass both range comparisons because each is
        // false for it.
        if (end == word.c_str() || *end != '\0' || !std::isfinite(v) || v < step->low || v > step->high)
            return adjustmentError(core::format("%@: %@ is not a number in its range", words[0], word));
        a.values[i] = v;
    }
    // The range alone would let 45 through. What remains is -270 to 270 in steps of 90, zero
    // included.
    if (a.kind == Adjustment::Kind::Rotate && std::fmod(a.values[0], 90) != 0)
        return adjustmentError("rotate turns by quarter turns only");
    if (a.kind == Adjustment::Kind::Crop) {
        const double x = a.values[0], y = a.values[1], w = a.values[2], h = a.values[3];
        // The small tolerance is for decimal fractions that binary cannot hold exactly: a sum
        // meant to be 1 may land just above it.
        if (w <= 0 || h <= 0 || x + w > 1 + 1e-9 || y + h > 1 + 1e-9) return adjustmentError("crop leaves the picture");
    }
    return a;
}

// Clamping comes before the cast, which would otherwise wrap: 300 would turn into 44 instead of
// 255.
uint8_t clampByte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

// The colour steps, pixel by pixel (alpha kept).
void applyColour(gfx::Image& image, const Adjustment& a) {
    auto& bytes = image.rgba();
    // Four bytes per pixel; bytes[i + 3] is the alpha and is not written.
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        double r = bytes[i], g = bytes[i + 1], b = bytes[i + 2];
        const double v = a.values[0];
        switch (a.kind) {
            case Adjustment::Kind::Exposure:
                // An exposure of 0.2 adds 51, so 100 becomes 151. Each step clips to bytes before
                // the next one, so +1 followed by -1 leaves black, not the original.
                r += v * 255;
                g += v * 255;
                b += v * 255;
                break;
            case Adjustment::Kind::Contrast:
                // 127.5 is the fixed point: at 1.1, 200 becomes 72.5 * 1.1 + 127.5 = 207.25,
                // stored as 207. At 0 every channel ends at 128.
                r = (r - 127.5) * v + 127.5;
                g = (g - 127.5) * v + 127.5;
                b = (b - 127.5) * v + 127.5;
                break;
            case Adjustment::Kind::Saturation: {
                // The weights add up to 1, so a grey pixel keeps its value at any v. Pure red
                // (255, 0, 0) has grey 54.2; at 0.6 it becomes (175, 22, 22).
                const double grey = 0.2126 * r + 0.7152 * g + 0.0722 * b;
                r = grey + (r - grey) * v;
                g = grey + (g - grey) * v;
                b = grey + (b - grey) * v;
                break;
            }
            default:
                return;
        }
        bytes[i] = clampByte(r);
        bytes[i + 1] = clampByte(g);
        bytes[i + 2] = clampByte(b);
    }
}

}  // namespace

// Values are written without a range check; the reader enforces the ranges. An empty chain still
// writes the attribute, with an empty value, which reads back as an empty chain.
std::string adjustmentPacket(const AdjustmentChain& chain) {
    std::vector<std::string> steps;
    for (const auto& a : chain) {
        const StepName& step = stepOf(a.kind);
        std::string text = step.name;
        for (int i = 0; i < step.count; ++i) text += core::format(" %@", a.values[i]);
        steps.push_back(text);
    }
    return std::string("<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                       "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
                       "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                       "<rdf:Description rdf:about=\"\" xmlns:rledit=\"") +
           kAdjustmentNamespace + "\" " + kFiltersAttribute + core::join(steps, "; ") +
           "\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

core::Result<AdjustmentChain> readAdjustmentPacket(std::string_view packet) {
    AdjustmentChain chain;
    // A plain text search, not XML parsing: it depends on the prefix, the attribute name and the
    // double quote being spelled as adjustmentPacket writes them.
    const size_t start = packet.find(kFiltersAttribute);
    if (start == std::string_view::npos) return chain;
    if (packet.find(kAdjustmentNamespace) == std::string_view::npos)
        return adjustmentError("the filters name no namespace of ours");
    const size_t from = start + std::string_view(kFiltersAttribute).size();
    const size_t end = packet.find('"', from);
    if (end == std::string_view::npos) return adjustmentError("the filters attribute does not end");
    for (const auto& text : core::split(std::string(packet.substr(from, end - from)), ";")) {
        // Blank pieces, such as the one behind a trailing ";", are skipped and do not count
        // towards the limit.
        if (core::trimWhitespace(text).empty()) continue;
        // Checked before the next step is added, so 32 steps pass and a 33rd fails.
        if (chain.size() == kMaxAdjustmentSteps) return adjustmentError("too many steps");
        auto step = readStep(text);
        if (!step) return step.error();
        chain.push_back(*step);
    }
    return chain;
}

core::Result<gfx::Image> applyAdjustments(const gfx::Image& image, const AdjustmentChain& chain) {
    if (image.empty()) return adjustmentError("no picture to edit");
    // The steps are defined on the upright picture, so the orientation is worked into the pixels
    // before any fraction is measured.
    gfx::Image picture = image.rotatedToUp();
    picture.setScale(1);
    for (const auto& a : chain) {
        switch (a.kind) {
            case Adjustment::Kind::Crop: {
                const int w = picture.pixelWidth(), h = picture.pixelHeight();
                // Both edges are rounded, and the size is their difference. On 1000 x 500, "crop
                // 0.1 0.05 0.8 0.9" runs from (100, 25) to (900, 475) and leaves 800 x 450.
                // Fractions refer to the picture as earlier steps left it.
                const int x0 = static_cast<int>(std::lround(a.values[0] * w));
                const int y0 = static_cast<int>(std::lround(a.values[1] * h));
                const int x1 = std::min(w, static_cast<int>(std::lround((a.values[0] + a.values[2]) * w)));
                const int y1 = std::min(h, static_cast<int>(std::lround((a.values[1] + a.values[3]) * h)));
                // A valid but tiny crop can round to nothing: a width of 0.001 at x = 0 on 100
                // pixels gives x1 = 0.
                if (x1 <= x0 || y1 <= y0) return adjustmentError("crop leaves no pixel");
                picture = picture.cropped({x0, y0, x1 - x0, y1 - y0});
                break;
            }
            case Adjustment::Kind::Rotate: {
                // Adding 4 before the last remainder makes negative turns positive: -90 gives -1,
                // then 3, the same as 270.
                const int quarters = ((static_cast<int>(a.values[0]) / 90) % 4 + 4) % 4;
                if (quarters == 0) break;
                // The upright picture is only labelled as turned, and rotatedToUp then moves the
                // pixels. Later crops therefore measure the turned picture.
                picture.setOrientation(quarters == 1   ? gfx::Orientation::Right
                                       : quarters == 2 ? gfx::Orientation::Down
                                                       : gfx::Orientation::Left);
                picture = picture.rotatedToUp();
                break;
            }
            default:
                applyColour(picture, a);
        }
    }
    if (picture.empty()) return adjustmentError("the edits leave no picture");
    return picture;
}

core::Result<gfx::Image> renderAdjustments(const gfx::Image& image, const core::Data& packet) {
    auto chain = readAdjustmentPacket(std::string_view(reinterpret_cast<const char*>(packet.data()), packet.size()));
    if (!chain) return chain.error();
    return applyAdjustments(image, *chain);
}

core::Result<core::Data> jpegWithPacket(const core::Data& jpeg, const std::string& packet) {
    if (jpeg.size() < 4 || jpeg[0] != 0xff || jpeg[1] != 0xd8) return adjustmentError("not a JPEG");
    static const std::string head = "http://ns.adobe.com/xap/1.0/";
    // The length counts its own two bytes, the identifier, the closing zero and the packet, but
    // not the marker. The first three come to 31 bytes, so a packet may have up to 65504.
    const size_t length = 2 + head.size() + 1 + packet.size();
    if (length > 0xffff) return adjustmentError("the packet is too long for one segment");
    core::Data out(jpeg.begin(), jpeg.begin() + 2);  // the start-of-image marker
    // APP1 marker, then the length with its high byte first: a 1000-byte packet gives 1031,
    // written as 04 07.
    out.insert(out.end(), {0xff, 0xe1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xff)});
    out.insert(out.end(), head.begin(), head.end());
    out.push_back(0);
    out.insert(out.end(), packet.begin(), packet.end());
    // The rest is copied byte for byte, so the picture is not compressed again.
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

}  // namespace media

// GIF decoding (giflib), record by record so that no frame is allocated
// before its size has been checked. giflib reports errors as return codes.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/graphics/ImageInternal.h"

namespace gfx::detail {

namespace {

// The read cursor giflib gets back through UserData. It borrows the caller's bytes, and pos never
// passes size, which keeps `size - pos` in readBytes from wrapping round.
struct Reader {
    const std::uint8_t* bytes;
    size_t size;
    size_t pos;
};

// The input callback for giflib. Near the end it hands over fewer bytes than wanted, and that
// short count is how giflib learns that the data has run out.
int readBytes(GifFileType* gif, GifByteType* out, int wanted) {
    auto* r = static_cast<Reader*>(gif->UserData);
    size_t n = std::min(size_t(wanted < 0 ? 0 : wanted), r->size - r->pos);
    std::memcpy(out, r->bytes + r->pos, n);
    r->pos += n;
    return int(n);
}

core::Error gifError(int code, std::string message) { return core::Error(kImageErrorDomain, code, std::move(message)); }

// Frame delays below 2/100 s are shown at 1/10 s, as browsers do.
double frameDuration(int delayCentiseconds) { return delayCentiseconds < 2 ? 0.1 : delayCentiseconds / 100.0; }

// A frame wholly off the screen collapses to x0 == x1 or y0 == y1, so the drawing loop writes no
// pixel for it.
struct FrameRect {
    int x0, y0, x1, y1;  // clipped to the screen, end exclusive
};

// Writes transparent black, so disposing to the background shows transparency and not the
// background colour named in the file.
void clearRect(std::vector<std::uint8_t>& canvas, int width, const FrameRect& r) {
    for (int y = r.y0; y < r.y1; ++y)
        std::memset(&canvas[(size_t(y) * width + r.x0) * 4], 0, size_t(r.x1 - r.x0) * 4);
}

}  // namespace

// Composes each frame onto one running canvas and stores a full copy of it. Damage after at least
// one complete frame still yields the frames read so far; an error comes back when there is none,
// or when the screen alone exceeds maxPixels.
core::Result<Image> decodeGif(const std::uint8_t* bytes, size_t size, std::uint64_t maxPixels) {
    Reader reader{bytes, size, 0};
    int openError = 0;
    GifFileType* gif = DGifOpen(&reader, readBytes, &openError);
    if (!gif) return gifError(kImageErrorCorrupt, std::string("corrupt GIF data: ") + GifErrorString(openError));
    // Closes the decoder on every way out. It is declared after `reader`, so it is destroyed
    // first, while the cursor giflib points to still exists.
    struct Closer {
        GifFileType* gif;
        ~Closer() { DGifCloseFile(gif, nullptr); }
    } closer{gif};

    const int width = gif->SWidth, height = gif->SHeight;
    if (width <= 0 || height <= 0) return gifError(kImageErrorCorrupt, "GIF without a size");
    // Widened before multiplying: 65535 x 65535 does not fit a 32-bit int.
    const std::uint64_t screenPixels = std::uint64_t(width) * std::uint64_t(height);
    if (screenPixels > maxPixels)
        return gifError(kImageErrorTooLarge,
                        "GIF of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is too large");

    std::vector<std::uint8_t> canvas(size_t(screenPixels) * 4, 0);
    std::vector<std::uint8_t> saved;  // the canvas before a "restore previous" frame
    std::vector<GifPixelType> line;
    std::vector<ImageFrame> frames;
    // Holds the control values for the next frame. An extension fills it ahead of the image
    // record, and it is reset after the frame so that delay, transparency and disposal do not
    // carry over.
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    int lastDisposal = DISPOSAL_UNSPECIFIED;
    FrameRect lastRect{0, 0, 0, 0};
    std::uint64_t pixelsKept = 0;
    std::string problem;

    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
            problem = "GIF data ends early";
            break;
        }
        if (record == TERMINATE_RECORD_TYPE) break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) {
                problem = "broken GIF extension";
                break;
            }
            // ext[0] is the length of the block and the payload starts at ext + 1; four bytes are
            // needed to fill the control block.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) DGifExtensionToGCB(ext[0], ext + 1, &gcb);
            bool broken = false;
            // The remaining sub-blocks have to be read even when unused, or the next record would
            // be looked for in the middle of this one.
            while (ext) {
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) {
                    broken = true;
                    break;
                }
            }
            if (broken) {
                problem = "broken GIF extension";
                break;
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) {
            problem = "broken GIF frame header";
            break;
        }
        const GifImageDesc& desc = gif->Image;
        // A frame's own palette wins over the palette of the whole file.
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (desc.Width <= 0 || desc.Height <= 0 || !map) {
            problem = "GIF frame without size or colours";
            break;
        }
        // Each kept frame costs a full screen of pixels, whatever its own rectangle. With 100x100
        // and a limit of 25000, two frames fit and the third ends the loop. The first one fits
        // because of the check above.
        if (pixelsKept + screenPixels > maxPixels) break;  // the animation is cut here

        // The previous frame leaves the canvas as its disposal says.
        if (lastDisposal == DISPOSE_BACKGROUND) clearRect(canvas, width, lastRect);
        if (lastDisposal == DISPOSE_PREVIOUS && !saved.empty()) canvas = saved;
        // Taken after the previous disposal and before drawing, so it holds what lies beneath the
        // new frame.
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;

        FrameRect rect{std::clamp(desc.Left, 0, width), std::clamp(desc.Top, 0, height),
                       int(std::clamp<long>(long(desc.Left) + desc.Width, 0, width)),
                       int(std::clamp<long>(long(desc.Top) + desc.Height, 0, height))};
        // Sized by the frame's full width, not the clipped one, because giflib writes whole rows
        // into it.
        line.assign(size_t(desc.Width), 0);
        // Interlaced frames send their rows in four passes.
        static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        const int passes = desc.Interlace ? 4 : 1;
        bool ok = true;
        for (int pass = 0; pass < passes && ok; ++pass) {
            // For an interlaced frame of 10 rows the passes deliver 0, 8, then 4, then 2, 6, then
            // 1, 3, 5, 7, 9.
            const int start = desc.Interlace ? kStart[pass] : 0, step = desc.Interlace ? kStep[pass] : 1;
            for (int row = start; row < desc.Height; row += step) {
                if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) {
                    ok = false;
                    break;
                }
                const int y = desc.Top + row;
                // Skipped only after the row has been read: the compressed rows come in sequence,
                // so one off the screen must still be consumed.
                if (y < rect.y0 || y >= rect.y1) continue;
                std::uint8_t* out = &canvas[size_t(y) * width * 4];
                for (int x = rect.x0; x < rect.x1; ++x) {
                    const int index = line[size_t(x - desc.Left)];
                    // A transparent pixel keeps what the canvas already shows. An index beyond the
                    // palette is treated alike, which also keeps the lookup inside Colors.
                    if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
                    const GifColorType& c = map->Colors[index];
                    std::uint8_t* px = out + size_t(x) * 4;
                    px[0] = c.Red;
                    px[1] = c.Green;
                    px[2] = c.Blue;
                    px[3] = 255;
                }
            }
        }
        // The half-drawn frame is dropped, and the frames before it are kept.
        if (!ok) {
            problem = "GIF data ends inside a frame";
            break;
        }
        Image frame(width, height);
        frame.rgba() = canvas;
        frames.push_back(ImageFrame{std::move(frame), frameDuration(gcb.DelayTime)});
        pixelsKept += screenPixels;
        // Disposal takes effect when the next frame arrives, so the mode and rectangle are
        // remembered until then.
        lastDisposal = gcb.DisposalMode;
        lastRect = rect;
        gcb = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    }
    if (frames.empty())
        return gifError(kImageErrorCorrupt, problem.empty() ? "GIF without frames" : "corrupt GIF data: " + problem);
    return Image::animated(std::move(frames));
}

}  // namespace gfx::detail

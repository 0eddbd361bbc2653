// JPEG (libjpeg-turbo) and PNG (libpng) decoding and encoding. Both libraries
// report fatal errors through longjmp: every call into them happens inside a
// small C-style function whose only automatic objects are plain data, so a
// corrupt file unwinds nothing and never reaches abort().
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageInternal.h"

namespace gfx {

namespace {

// Everything the public functions here report goes through this, so a caller can tell the cases
// apart by the kImageError code within one domain.
core::Error imageError(int code, std::string message) { return core::Error(kImageErrorDomain, code, std::move(message)); }

// ---- EXIF orientation ------------------------------------------------------

std::uint16_t rd16(const std::uint8_t* p, bool le) { return le ? std::uint16_t(p[0] | p[1] << 8) : std::uint16_t(p[0] << 8 | p[1]); }
// Needs four readable bytes at p. Each byte is widened to 32 bits before the shift; a plain
// uint8_t would promote to int, and 0x80 << 24 would land in the sign bit.
std::uint32_t rd32(const std::uint8_t* p, bool le) {
    return le ? std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24
              : std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

// The orientation tag of IFD0 in an APP1 payload ("Exif\0\0" + TIFF).
int orientationFromApp1(const std::uint8_t* p, size_t n) {
    // 14 bytes are the 6-byte Exif mark plus the 8-byte TIFF header, so the fixed reads up to t +
    // 7 stay inside. The answer 0 means "no orientation here" throughout, and callers go on
    // looking or fall back to Up.
    if (n < 14 || std::memcmp(p, "Exif\0\0", 6) != 0) return 0;
    const std::uint8_t* t = p + 6;
    // From here offsets count from the TIFF header, not from the payload, because that is how the
    // block stores them; tn is the matching limit.
    size_t tn = n - 6;
    bool le;
    if (t[0] == 'I' && t[1] == 'I') le = true;
    else if (t[0] == 'M' && t[1] == 'M') le = false;
    else return 0;
    if (rd16(t + 2, le) != 42) return 0;
    std::uint32_t ifd = rd32(t + 4, le);
    // ifd comes from the file and can be any 32-bit value. Testing ifd > tn first keeps tn - ifd
    // from wrapping below zero.
    if (ifd > tn || tn - ifd < 2) return 0;
    unsigned count = rd16(t + ifd, le);
    for (unsigned i = 0; i < count; ++i) {
        // Entries are 12 bytes each after the 2-byte count: with ifd = 8 they start at 10, 22, 34.
        // The count is also file data, so each entry is checked against tn before it is read.
        size_t e = ifd + 2 + size_t(i) * 12;
        if (e + 12 > tn) return 0;
        if (rd16(t + e, le) == 0x0112) {
            unsigned type = rd16(t + e + 2, le);
            // A 16-bit value sits in the first two bytes of the 4-byte value field in either byte
            // order, so it is read as 16 bits. Reading 32 bits would give 6 << 16 instead of 6 in
            // a big-endian block.
            if (type == 3) return rd16(t + e + 8, le);
            // The mask keeps the result a small non-negative int. The range 1..8 is not checked
            // here; orientationFromExif turns other values into Up.
            if (type == 4) return int(rd32(t + e + 8, le) & 0xffff);
            return 0;
        }
    }
    return 0;
}

// ---- JPEG ------------------------------------------------------------------

struct JpegErr {
    // Must stay the first member: libjpeg hands back a pointer to mgr, and the handlers cast it to
    // JpegErr.
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // Set by jpegMessage and read once decoding has finished, since libjpeg itself carries on
    // after this warning.
    bool truncated;
};

// libjpeg expects error_exit not to return. The text is formatted into JpegErr before the jump, so
// the setjmp branch can still copy it after the codec state is given up.
void jpegFail(j_common_ptr c) {
    auto* e = reinterpret_cast<JpegErr*>(c->err);
    (*c->err->format_message)(c, e->message);
    longjmp(e->jump, 1);
}

void jpegMessage(j_common_ptr c, int level) {
    auto* e = reinterpret_cast<JpegErr*>(c->err);
    // Warnings: a missing end of data means a truncated file; the decoder
    // would quietly pad it with grey, we prefer to say so.
    if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) e->truncated = true;
}

// Input and output of runJpegDecode in one plain struct. The pixel vector belongs to the caller,
// so a longjmp out of libjpeg skips no destructor and the memory is released when the caller's
// Image goes. decode() zeroes the struct first, so an exifOrientation of 0 means none was found.
struct JpegDecodeJob {
    const std::uint8_t* bytes;
    size_t size;
    int maxPixelSize;
    std::uint64_t maxPixels;
    std::vector<std::uint8_t>* out;  // RGBA
    int width, height;
    int sourceWidth, sourceHeight;  // as the header claims
    int exifOrientation;
    char error[JMSG_LENGTH_MAX + 64];
    int errorCode;
};

// Chooses n (of n/8) so the scaled longer side still reaches `target`.
unsigned dctScaleFor(int longSide, int target) {
    // Nothing is enlarged: no target, or one at least as long as the picture, keeps the full 8/8.
    if (target <= 0 || target >= longSide) return 8;
    for (unsigned n = 1; n < 8; ++n) {
        // Rounds up, as libjpeg does for its output size. A 4000 pixel side with target 1000 gives
        // 500 for n = 1 and 1000 for n = 2, so 2 is chosen; target 1100 needs n = 3 (1500), and
        // decode() averages the rest away.
        long scaled = (long(longSide) * n + 7) / 8;
        if (scaled >= target) return n;
    }
    return 8;
}

// Fills job->out with RGBA rows, possibly shrunk, and reports both that size and the header's. On
// false, job->error and job->errorCode are set and the contents of job->out must not be used. Each
// way out destroys cinfo, which frees what libjpeg allocated.
bool runJpegDecode(JpegDecodeJob* job) {
    jpeg_decompress_struct cinfo;
    JpegErr err;
    // Zeroed before setjmp, so that if jpeg_create_decompress itself fails, the destroy call in
    // the error branch finds nothing to release.
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegMessage;
    err.truncated = false;
    err.message[0] = 0;
    // Has to come before the first call that can fail: jpegFail jumps here, and without a filled
    // jump buffer the jump would be undefined.
    if (setjmp(err.jump)) {
        std::snprintf(job->error, sizeof job->error, "corrupt JPEG data: %s", err.message);
        job->errorCode = kImageErrorCorrupt;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, job->bytes, static_cast<unsigned long>(job->size));
    // Must precede jpeg_read_header, which otherwise skips APP1 blocks. 0xffff is the longest a
    // marker can be, so none is cut.
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xffff);
    jpeg_read_header(&cinfo, TRUE);
    // A file may hold several APP1 blocks, as XMP metadata uses the same marker. The search goes
    // on until one yields an orientation.
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1) {
            int o = orientationFromApp1(m->data, m->data_length);
            if (o) {
                job->exifOrientation = o;
                break;
            }
        }
    }
    // The claim of the header decides, before the decoder allocates
    // anything for the scan: a few hundred bytes can claim 10000 x 10000.
    if (std::uint64_t(cinfo.image_width) * cinfo.image_height > job->maxPixels) {
        std::snprintf(job->error, sizeof job->error, "JPEG of %ux%u pixels is too large", cinfo.image_width,
                      cinfo.image_height);
        job->errorCode = kImageErrorTooLarge;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    int longSide = int(cinfo.image_width > cinfo.image_height ? cinfo.image_width : cinfo.image_height);
    cinfo.scale_num = dctScaleFor(longSide, job->maxPixelSize);
    cinfo.scale_denom = 8;
    // A libjpeg-turbo colour space: four bytes per pixel with alpha 255, which is exactly the
    // layout of Image, so no conversion pass follows.
    cinfo.out_color_space = JCS_EXT_RGBA;
    // Works out output_width and output_height from the scale without starting the scan, so a
    // picture with no area is refused first.
    jpeg_calc_output_dimensions(&cinfo);
    if (cinfo.output_width == 0 || cinfo.output_height == 0) {
        std::snprintf(job->error, sizeof job->error, "JPEG of %ux%u pixels has no area", cinfo.output_width,
                      cinfo.output_height);
        job->errorCode = kImageErrorCorrupt;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    // The header's size is kept beside the shrunk one because decode() derives the final size from
    // it.
    job->sourceWidth = int(cinfo.image_width);
    job->sourceHeight = int(cinfo.image_height);
    job->width = int(cinfo.output_width);
    job->height = int(cinfo.output_height);
    job->out->resize(size_t(job->width) * size_t(job->height) * 4);
    const size_t stride = size_t(job->width) * 4;
    // jpeg_read_scanlines may deliver fewer rows than asked for, so the loop and the row pointers
    // follow output_scanline, not a counter of their own.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[4];
        unsigned want = cinfo.output_height - cinfo.output_scanline;
        if (want > 4) want = 4;
        for (unsigned i = 0; i < want; ++i) rows[i] = job->out->data() + (cinfo.output_scanline + i) * stride;
        jpeg_read_scanlines(&cinfo, rows, want);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // Checked after jpeg_finish_decompress because that call reads on to the end marker and can
    // itself raise the warning. The rows were all filled by then, partly with padding, so the
    // picture is refused.
    if (err.truncated) {
        std::snprintf(job->error, sizeof job->error, "truncated JPEG data");
        job->errorCode = kImageErrorCorrupt;
        return false;
    }
    return true;
}

// Input and output of runJpegEncode. After success outBuf is a malloc buffer that the caller must
// free.
struct JpegEncodeJob {
    const std::uint8_t* rgba;
    int width, height;
    int quality;
    int exifOrientation;  // written when not 1
    unsigned char* outBuf;
    unsigned long outSize;
    char error[JMSG_LENGTH_MAX + 64];
};

// A minimal EXIF block that holds only the orientation.
void exifOrientationBlock(int orientation, std::uint8_t block[32]) {
    // Six bytes of Exif mark, a big-endian TIFF header pointing at offset 8, a count of one entry,
    // then tag 0x0112 with type 3 and count 1. That makes 24 bytes; the value and the next-IFD
    // offset fill the 32.
    static const std::uint8_t head[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1,
                                        0x01, 0x12, 0, 3, 0, 0, 0, 1};
    std::memcpy(block, head, sizeof head);
    block[24] = 0;
    // The 16-bit value is left-aligned in its 4-byte field: orientation 6 is stored as 0, 6, 0, 0.
    // orientationFromApp1 reads it back from the same place.
    block[25] = std::uint8_t(orientation);
    block[26] = block[27] = 0;
    block[28] = block[29] = block[30] = block[31] = 0;  // no next IFD
}

bool runJpegEncode(JpegEncodeJob* job) {
    jpeg_compress_struct cinfo;
    JpegErr err;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegMessage;
    err.message[0] = 0;
    job->outBuf = nullptr;
    job->outSize = 0;
    if (setjmp(err.jump)) {
        std::snprintf(job->error, sizeof job->error, "JPEG encoding failed: %s", err.message);
        jpeg_destroy_compress(&cinfo);
        if (job->outBuf) std::free(job->outBuf);
        job->outBuf = nullptr;
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &job->outBuf, &job->outSize);
    cinfo.image_width = JDIMENSION(job->width);
    cinfo.image_height = JDIMENSION(job->height);
    cinfo.input_components = 4;
    // The fourth byte of each pixel is ignored, which is why jpegData() composites on black
    // beforehand.
    cinfo.in_color_space = JCS_EXT_RGBA;
    // Needs in_color_space already set, since it picks the file's colour space from it. The
    // quality call comes after, because the defaults would overwrite its tables.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, job->quality, TRUE);
    // EXIF wants its block first; a JFIF block would push it back.
    if (job->exifOrientation != 1) cinfo.write_JFIF_header = FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    if (job->exifOrientation != 1) {
        std::uint8_t block[32];
        exifOrientationBlock(job->exifOrientation, block);
        // Markers can be written only between jpeg_start_compress and the first scanline.
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, block, sizeof block);
    }
    const size_t stride = size_t(job->width) * 4;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[8];
        unsigned want = cinfo.image_height - cinfo.next_scanline;
        if (want > 8) want = 8;
        // The cast below is needed because JSAMPROW is not const; the compressor only reads the
        // rows.
        for (unsigned i = 0; i < want; ++i)
            rows[i] = const_cast<std::uint8_t*>(job->rgba) + (cinfo.next_scanline + i) * stride;
        jpeg_write_scanlines(&cinfo, rows, want);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// ---- PNG -------------------------------------------------------------------

struct PngIo {
    const std::uint8_t* bytes;
    size_t size;
    size_t pos;
};

struct PngErr {
    char message[256];
};

// libpng requires that an error handler does not return. The text goes to PngErr first, where the
// setjmp branch picks it up.
void pngFail(png_structp png, png_const_charp msg) {
    auto* e = static_cast<PngErr*>(png_get_error_ptr(png));
    std::snprintf(e->message, sizeof e->message, "%s", msg ? msg : "unknown error");
    png_longjmp(png, 1);
}
// Warnings are dropped, so a PNG with harmless oddities still decodes; passing no handler would
// let libpng print them to stderr.
void pngWarn(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, png_size_t n) {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding to pos, so a large n cannot overflow. png_error
    // does not return, so the copy below runs only with enough bytes.
    if (io->size - io->pos < n) png_error(png, "truncated PNG data");
    std::memcpy(out, io->bytes + io->pos, n);
    io->pos += n;
}

// As with JPEG, all vectors belong to decode(), so a longjmp skips no destructor. rows serves the
// full-size path, row and sums the shrinking one.
struct PngDecodeJob {
    const std::uint8_t* bytes;
    size_t size;
    int maxPixelSize;
    std::uint64_t maxPixels;
    std::vector<std::uint8_t>* out;
    std::vector<png_bytep>* rows;
    // Shrinking while reading: one source row and the sums of one output row.
    std::vector<std::uint8_t>* row;
    // 64 bits because colour sums are weighted by alpha: a white opaque box of 258 x 258 already
    // adds up to 258 * 258 * 255 * 255, past 32 bits.
    std::vector<std::uint64_t>* sums;
    int width, height;
    int sourceWidth, sourceHeight;  // as the header claims
    char error[320];
    int errorCode;
};

// The whole-number factor by which a picture with this longer side can be
// averaged down while reading and still reach `target`; 1 for none.
int boxFactorFor(std::uint32_t longSide, int target) {
    if (target <= 0 || longSide <= std::uint32_t(target)) return 1;
    // Rounds down so the result never falls below the target: 2500 with target 1000 gives 2, hence
    // 1250 pixels, which decode() then brings to 1000. 1999 gives 1, so it is read at full size.
    return int(longSide / std::uint32_t(target));
}

// Adds one RGBA row into the sums of its output row (k x k boxes,
// premultiplied so transparent pixels lend no colour).
void addRowToBoxes(const std::uint8_t* row, std::uint32_t width, int k, std::uint64_t* sums) {
    for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint8_t* p = row + size_t(x) * 4;
        // Integer division finds the box: with k = 4, columns 0..3 go to box 0 and 4..7 to box 1.
        // sums needs four entries for each output column, the last partial one included.
        std::uint64_t* s = sums + size_t(x / std::uint32_t(k)) * 4;
        const unsigned a = p[3];
        s[0] += p[0] * a;
        s[1] += p[1] * a;
        s[2] += p[2] * a;
        s[3] += a;
    }
}

// Writes the averages of one finished output row and clears its sums.
// `rows` source rows went into it (fewer at the bottom edge).
void flushBoxes(std::uint64_t* sums, std::uint32_t sourceWidth, int k, std::uint32_t rows, std::uint8_t* out,
                std::uint32_t outWidth) {
    for (std::uint32_t ox = 0; ox < outWidth; ++ox) {
        std::uint64_t* s = sums + size_t(ox) * 4;
        const std::uint32_t first = ox * std::uint32_t(k);
        // The last box can be narrower: 10 columns with k = 4 make boxes of 4, 4 and 2. Dividing
        // by the real count keeps the right and bottom edges from fading.
        const std::uint32_t cols = std::min<std::uint32_t>(std::uint32_t(k), sourceWidth - first);
        const std::uint64_t count = std::uint64_t(cols) * rows;
        std::uint8_t* q = out + size_t(ox) * 4;
        const std::uint64_t alphaSum = s[3];
        q[3] = std::uint8_t((alphaSum + count / 2) / count);
        // Colours are divided by the alpha sum, which undoes the weighting. One opaque red and one
        // clear pixel give alpha (255 + 1) / 2 = 128 and red (65025 + 127) / 255 = 255, so the red
        // does not darken. A box without alpha becomes 0 rather than a division by zero.
        for (int c = 0; c < 3; ++c) q[c] = alphaSum ? std::uint8_t(std::min<std::uint64_t>(255, (s[c] + alphaSum / 2) / alphaSum)) : 0;
        s[0] = s[1] = s[2] = s[3] = 0;
    }
}

// Turns any PNG colour type into 8-bit RGBA, either whole or averaged down while reading. On
// false, job->error and job->errorCode are set and the pixels must not be used.
bool runPngDecode(PngDecodeJob* job) {
    PngErr err;
    err.message[0] = 0;
    PngIo io{job->bytes, job->size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, pngFail, pngWarn);
    if (!png) {
        std::snprintf(job->error, sizeof job->error, "cannot start PNG decoder");
        job->errorCode = kImageErrorCorrupt;
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(job->error, sizeof job->error, "cannot start PNG decoder");
        job->errorCode = kImageErrorCorrupt;
        return false;
    }
    // Errors from libpng and png_error calls further down land here. png and info got their values
    // before setjmp and are not reassigned on the way, so both can be destroyed here.
    if (setjmp(png_jmpbuf(png))) {
        std::snprintf(job->error, sizeof job->error, "corrupt PNG data: %s", err.message);
        job->errorCode = kImageErrorCorrupt;
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &io, pngRead);
    // Applies to each side alone. A header beyond it fails inside png_read_info and so comes back
    // as corrupt, while the area limit below gives the too-large error.
    png_set_user_limits(png, 65535, 65535);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (std::uint64_t(w) * h > job->maxPixels) {
        std::snprintf(job->error, sizeof job->error, "PNG of %ux%u pixels is too large", unsigned(w), unsigned(h));
        job->errorCode = kImageErrorTooLarge;
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    int colorType = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    // These requests bring each colour type to four 8-bit channels: 16-bit samples lose their low
    // byte, palette and grey become RGB, and a tRNS chunk becomes alpha. They must all be made
    // before png_read_update_info.
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Adds an opaque fourth byte only to rows that have no alpha; rows that already carry one stay
    // as they are.
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The buffers below are sized for w * 4 bytes a row. Any other layout stops here instead of
    // writing past them.
    if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unexpected row layout");
    job->sourceWidth = int(w);
    job->sourceHeight = int(h);
    // An interlaced picture arrives in passes over the whole grid, and a row is final only after
    // the last one, so it cannot be averaged row by row. It is read at full size and shrunk in
    // decode().
    const int k = png_get_interlace_type(png, info) == PNG_INTERLACE_NONE ? boxFactorFor(w > h ? w : h, job->maxPixelSize) : 1;
    if (k > 1) {
        // Averaged down k x k while reading: only one source row is ever held.
        const std::uint32_t ow = (w + std::uint32_t(k) - 1) / std::uint32_t(k);
        // Rounds up so leftover rows get an output row: 10 rows with k = 4 give 3.
        const std::uint32_t oh = (h + std::uint32_t(k) - 1) / std::uint32_t(k);
        job->width = int(ow);
        job->height = int(oh);
        job->out->resize(size_t(ow) * oh * 4);
        job->row->resize(size_t(w) * 4);
        job->sums->assign(size_t(ow) * 4, 0);
        std::uint32_t inBox = 0, oy = 0;
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(png, job->row->data(), nullptr);
            addRowToBoxes(job->row->data(), w, k, job->sums->data());
            // The second condition closes a short last box: with h = 10 and k = 4, output rows are
            // written after 4, 8 and 10 source rows, and inBox tells flushBoxes that the last
            // holds 2.
            if (++inBox == std::uint32_t(k) || y + 1 == h) {
                flushBoxes(job->sums->data(), w, k, inBox, job->out->data() + size_t(oy) * ow * 4, ow);
                inBox = 0;
                ++oy;
            }
        }
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    job->width = int(w);
    job->height = int(h);
    job->out->resize(size_t(w) * h * 4);
    job->rows->resize(h);
    // png_read_image wants a pointer for each row, since it may visit them several times for an
    // interlaced file. job->out must not be resized after this, or the pointers would dangle.
    for (png_uint_32 y = 0; y < h; ++y) (*job->rows)[y] = job->out->data() + size_t(y) * w * 4;
    png_read_image(png, job->rows->data());
    // Reads on to the closing chunk, so a file cut off after its pixels still fails as truncated.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void pngWrite(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// Nothing to flush in a vector, but the function has to be passed: the default one would treat the
// io pointer as a FILE.
void pngFlush(png_structp) {}

struct PngEncodeJob {
    const std::uint8_t* rgba;
    int width, height;
    std::vector<std::uint8_t>* out;
    char error[320];
};

// Writes 8-bit RGBA rows from top to bottom into job->out through pngWrite. The size must be above
// zero and the pixels upright, which pngData() sees to.
bool runPngEncode(PngEncodeJob* job) {
    PngErr err;
    err.message[0] = 0;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, pngFail, pngWarn);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        std::snprintf(job->error, sizeof job->error, "PNG encoding failed: %s", err.message);
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, job->out, pngWrite, pngFlush);
    png_set_IHDR(png, info, png_uint_32(job->width), png_uint_32(job->height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < job->height; ++y)
        png_write_row(png, const_cast<std::uint8_t*>(job->rgba) + size_t(y) * size_t(job->width) * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// ---- Public ------------------------------------------------------------------

Orientation jpegOrientation(const std::uint8_t* bytes, size_t size) {
    // Walks the marker segments without starting a decoder. Data that does not begin as a JPEG,
    // null included, answers Up.
    if (!bytes || size < 4 || bytes[0] != 0xff || bytes[1] != 0xd8) return Orientation::Up;
    size_t pos = 2;
    while (pos + 4 <= size) {
        if (bytes[pos] != 0xff) return Orientation::Up;
        std::uint8_t marker = bytes[pos + 1];
        // Markers may be preceded by any number of 0xff fill bytes; stepping one byte tries again
        // at the next.
        if (marker == 0xff) {
            ++pos;
            continue;
        }
        if (marker == 0xda || marker == 0xd9) break;  // image data starts: no more metadata
        // The length counts its own two bytes but not the marker's. For a 32-byte payload at pos =
        // 2 it is 34: the payload starts at 6 and the next marker is at 38. A length below 2 would
        // make len - 2 wrap.
        size_t len = size_t(bytes[pos + 2]) << 8 | bytes[pos + 3];
        if (len < 2 || pos + 2 + len > size) break;
        if (marker == 0xe1) {
            int o = orientationFromApp1(bytes + pos + 4, len - 2);
            // A block without an orientation does not end the walk, just as in runJpegDecode, so
            // both find the same one.
            if (o) return orientationFromExif(o);
        }
        pos += 2 + len;
    }
    return Orientation::Up;
}

// Goes by the leading bytes alone, not by a file name. Null or too short input is Unknown, which
// decode() turns into an error.
ImageFormat Image::sniff(const std::uint8_t* bytes, size_t size) {
    if (bytes && size >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff) return ImageFormat::Jpeg;
    static const std::uint8_t pngSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes && size >= 8 && std::memcmp(bytes, pngSig, 8) == 0) return ImageFormat::Png;
    if (bytes && size >= 6 && (std::memcmp(bytes, "GIF87a", 6) == 0 || std::memcmp(bytes, "GIF89a", 6) == 0))
        return ImageFormat::Gif;
    return ImageFormat::Unknown;
}

// Picks the decoder by content, lets JPEG and PNG shrink roughly while reading, then resamples to
// the exact size and sets the scale. The vectors the decoders fill live here, outside the
// functions that longjmp leaves.
core::Result<Image> Image::decode(const std::uint8_t* bytes, size_t size, const DecodeOptions& options) {
    Image img;
    int sourceWidth = 0, sourceHeight = 0;
    switch (sniff(bytes, size)) {
    case ImageFormat::Jpeg: {
        JpegDecodeJob job{};
        job.bytes = bytes;
        job.size = size;
        job.maxPixelSize = options.maxPixelSize;
        job.maxPixels = options.maxPixels;
        job.out = &img.rgba_;
        if (!runJpegDecode(&job)) return imageError(job.errorCode, job.error);
        img.width_ = job.width;
        img.height_ = job.height;
        sourceWidth = job.sourceWidth;
        sourceHeight = job.sourceHeight;
        img.orientation_ = orientationFromExif(job.exifOrientation);
        break;
    }
    case ImageFormat::Png: {
        std::vector<png_bytep> rows;
        std::vector<std::uint8_t> row;
        std::vector<std::uint64_t> sums;
        PngDecodeJob job{};
        job.bytes = bytes;
        job.size = size;
        job.maxPixelSize = options.maxPixelSize;
        job.maxPixels = options.maxPixels;
        job.out = &img.rgba_;
        job.rows = &rows;
        job.row = &row;
        job.sums = &sums;
        if (!runPngDecode(&job)) return imageError(job.errorCode, job.error);
        img.width_ = job.width;
        img.height_ = job.height;
        sourceWidth = job.sourceWidth;
        sourceHeight = job.sourceHeight;
        break;
    }
    case ImageFormat::Gif: {
        auto gif = detail::decodeGif(bytes, size, options.maxPixels);
        if (!gif) return gif.error();
        img = std::move(*gif);
        // The GIF road does not shrink while decoding, so the decoded size is also the source
        // size.
        sourceWidth = img.width_;
        sourceHeight = img.height_;
        break;
    }
    case ImageFormat::Unknown:
        return imageError(kImageErrorUnknownFormat, size == 0 ? "no image data" : "not a JPEG, PNG or GIF image");
    }
    // The exact size comes from the picture's own size, not from the
    // decoder's shrunk one, so both roads give the same result.
    if (options.maxPixelSize > 0 && std::max(sourceWidth, sourceHeight) > options.maxPixelSize) {
        // 4000 x 3000 with a limit of 1000 gives f = 0.25 and 1000 x 750. The lower bound of 1
        // matters for thin pictures: 4000 x 10 with a limit of 100 would round to a height of 0.
        double f = double(options.maxPixelSize) / std::max(sourceWidth, sourceHeight);
        int w = std::max(1, int(sourceWidth * f + 0.5)), h = std::max(1, int(sourceHeight * f + 0.5));
        auto shrink = [&](const Image& source) {
            Image out = detail::resample(source, w, h, Interpolation::High);
            // w and h describe the stored grid, not the upright picture, so the orientation still
            // applies and is carried over.
            out.orientation_ = source.orientation_;
            return out;
        };
        // Each frame is shrunk to the same w x h and keeps its duration; shrinking only the
        // image's own pixels would lose the animation.
        if (img.isAnimated()) {
            std::vector<ImageFrame> frames;
            for (const auto& f : img.frames()) frames.push_back(ImageFrame{shrink(f.image), f.duration});
            img = Image::animated(std::move(frames));
        } else {
            img = shrink(img);
        }
    }
    // Comes last because img may have been replaced above; setScale also reaches the frames.
    img.setScale(options.scale);
    return img;
}

core::Result<Image> Image::decode(const core::Data& data, const DecodeOptions& options) {
    return decode(data.data(), data.size(), options);
}

core::Result<Image> Image::load(const std::filesystem::path& file, const DecodeOptions& options) {
    auto data = core::readData(file);
    if (!data) return imageError(kImageErrorUnreadable, "cannot read image file " + file.string());
    auto r = decode(*data, options);
    // Keeps the decoder's error code, so a caller can still tell corrupt from too large, and adds
    // the path to the message.
    if (!r) return imageError(r.error().code, r.error().message + " (" + file.string() + ")");
    return r;
}

core::Result<core::Data> Image::jpegData(double quality) const {
    if (empty()) return imageError(kImageErrorEmpty, "cannot encode an empty image");
    if (!(quality >= 0)) quality = 0;  // NaN too
    if (quality > 1) quality = 1;
    const Image* src = this;
    Image flat;
    // Only a picture with some transparency is copied, so the stored pixels stay unchanged; flat
    // must outlive src.
    if (!isOpaque()) {
        flat = *this;
        auto& p = flat.rgba_;
        for (size_t i = 0; i < p.size(); i += 4) {
            unsigned a = p[i + 3];
            // The 127 rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100. The
            // alpha was read first, as it is overwritten with 255 below.
            for (int c = 0; c < 3; ++c) p[i + c] = std::uint8_t((p[i + c] * a + 127) / 255);
            p[i + 3] = 255;
        }
        src = &flat;
    }
    JpegEncodeJob job{};
    job.rgba = src->rgba_.data();
    job.width = width_;
    job.height = height_;
    // Maps 0..1 to libjpeg's 1..100: 0.8 gives 80, and 0 is raised to 1.
    job.quality = std::max(1, int(quality * 100 + 0.5));
    job.exifOrientation = exifOrientation(orientation_);
    if (!runJpegEncode(&job)) return imageError(kImageErrorEncode, job.error);
    core::Data out(job.outBuf, job.outBuf + job.outSize);
    // The buffer was allocated with malloc inside libjpeg, so it takes std::free, after the copy
    // has been made.
    std::free(job.outBuf);
    return out;
}

core::Result<core::Data> Image::pngData() const {
    if (empty()) return imageError(kImageErrorEmpty, "cannot encode an empty image");
    const Image* src = this;
    Image up;
    // No orientation is written into the PNG, so the pixels themselves are turned. The size below
    // is taken from src because a sideways picture swaps width and height.
    if (orientation_ != Orientation::Up) {
        up = rotatedToUp();
        src = &up;
    }
    core::Data out;
    PngEncodeJob job{};
    job.rgba = src->rgba_.data();
    job.width = src->width_;
    job.height = src->height_;
    job.out = &out;
    if (!runPngEncode(&job)) return imageError(kImageErrorEncode, job.error);
    return out;
}

}  // namespace gfx

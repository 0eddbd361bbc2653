#pragma once
// Baselines of the image benchmarks: a JPEG decoded to RGB and RGB encoded
// to JPEG straight on libjpeg-turbo, with nothing of ours in between.
// Header-only; a broken JPEG aborts (the benchmarks feed good ones).
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace barejpeg {

struct Rgb {
    std::vector<unsigned char> pixels;  // 3 bytes a pixel, rows top to bottom
    int width = 0, height = 0;
};

namespace detail {
struct Err {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};
inline void fail(j_common_ptr c) { longjmp(reinterpret_cast<Err*>(c->err)->jump, 1); }
}  // namespace detail

inline Rgb decode(const unsigned char* bytes, size_t size) {
    jpeg_decompress_struct d;
    detail::Err err;
    d.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = detail::fail;
    if (setjmp(err.jump)) std::abort();
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    Rgb out;
    out.width = int(d.output_width);
    out.height = int(d.output_height);
    out.pixels.resize(size_t(out.width) * out.height * 3);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = out.pixels.data() + size_t(d.output_scanline) * out.width * 3;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return out;
}

// The encoded JPEG.
inline std::vector<std::uint8_t> encodeData(const Rgb& rgb, int quality) {
    jpeg_compress_struct c;
    detail::Err err;
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = detail::fail;
    if (setjmp(err.jump)) std::abort();
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&c, &out, &outSize);
    c.image_width = JDIMENSION(rgb.width);
    c.image_height = JDIMENSION(rgb.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(rgb.pixels.data()) + size_t(c.next_scanline) * rgb.width * 3;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<std::uint8_t> bytes(out, out + outSize);
    std::free(out);
    return bytes;
}

// The size of the encoded JPEG.
inline size_t encode(const Rgb& rgb, int quality) { return encodeData(rgb, quality).size(); }

}  // namespace barejpeg

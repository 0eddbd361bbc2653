/*
 * Turns colour input of several kinds into components held in 0..1, and those into bytes, a packed
 * word or text. Values given to the constructor pass through unit(), so the code that reads them
 * meets neither NaN nor a value out of range. Rounding to bytes waits until output.
 */
#include "platform/graphics/Color.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace gfx {

namespace {
// The finite check comes first because std::clamp would let NaN through. Infinity becomes 0 as
// well, not 1.
double unit(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }
uint8_t byte(double v) { return static_cast<uint8_t>(std::lround(unit(v) * 255)); }
}  // namespace

Color::Color(double r, double g, double b, double a) : r_(unit(r)), g_(unit(g)), b_(unit(b)), a_(unit(a)) {}

Color Color::fromBytes(int r, int g, int b, double a) { return {r / 255.0, g / 255.0, b / 255.0, a}; }

Color Color::fromHex(const std::string& hex) {
    std::string h = hex;
    if (!h.empty() && h[0] == '#') h.erase(0, 1);
    if (!std::all_of(h.begin(), h.end(), [](unsigned char c) { return std::isxdigit(c); })) return {};
    auto nibble = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10); };
    auto pair = [&](size_t i) { return nibble(h[i]) * 16 + nibble(h[i + 1]); };
    // One digit d stands for dd, which is d * 17: "a" gives 170, the same as "aa".
    if (h.size() == 3) return fromBytes(nibble(h[0]) * 17, nibble(h[1]) * 17, nibble(h[2]) * 17);
    if (h.size() == 6) return fromBytes(pair(0), pair(2), pair(4));
    if (h.size() == 8) return fromBytes(pair(0), pair(2), pair(4), pair(6) / 255.0);
    return {};
}

uint8_t Color::red8() const { return byte(r_); }
uint8_t Color::green8() const { return byte(g_); }
uint8_t Color::blue8() const { return byte(b_); }
uint8_t Color::alpha8() const { return byte(a_); }

uint32_t Color::premultipliedArgb() const {
    // Multiplies before rounding: white at alpha 0.5 gives 127.5, so 128 in every byte,
    // 0x80808080.
    auto pm = [&](double c) { return static_cast<uint32_t>(std::lround(c * a_ * 255)); };
    return (uint32_t{alpha8()} << 24) | (pm(r_) << 16) | (pm(g_) << 8) | pm(b_);
}

std::string Color::description() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "RGBA(%d, %d, %d, %g)", red8(), green8(), blue8(), a_);
    return buf;
}

bool Color::operator==(const Color& o) const {
    // Equal when they draw the same 8-bit colour.
    return red8() == o.red8() && green8() == o.green8() && blue8() == o.blue8() && alpha8() == o.alpha8();
}

}  // namespace gfx

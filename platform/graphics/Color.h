#pragma once
// Colours as red, green, blue and alpha components in 0..1 (straight alpha).
// Components are clamped on construction; NaN becomes 0.
#include <cstdint>
#include <string>

#include "platform/graphics/Image.h"

namespace gfx {

class Color {
public:
    constexpr Color() = default;  // clear
    Color(double r, double g, double b, double a = 1.0);

    static Color colorWithRed(double r, double g, double b, double a = 1.0) { return {r, g, b, a}; }
    static Color colorWithWhite(double white, double a = 1.0) { return {white, white, white, a}; }
    // From 0..255 components, as the app's RGB helper writes them.
    static Color fromBytes(int r, int g, int b, double a = 1.0);
    // "#rgb", "#rrggbb" or "#rrggbbaa" (leading '#' optional); clear when malformed.
    static Color fromHex(const std::string& hex);

    static Color clear() { return {}; }
    static Color white() { return {1, 1, 1}; }
    static Color black() { return {0, 0, 0}; }
    static Color gray() { return {0.5, 0.5, 0.5}; }
    static Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3}; }
    static Color darkGray() { return {1.0 / 3, 1.0 / 3, 1.0 / 3}; }
    static Color red() { return {1, 0, 0}; }
    static Color green() { return {0, 1, 0}; }
    static Color blue() { return {0, 0, 1}; }
    // The system's tint of controls and links.
    static Color systemBlue() { return fromBytes(0, 122, 255); }

    double r() const { return r_; }
    double g() const { return g_; }
    double b() const { return b_; }
    double a() const { return a_; }
    bool isClear() const { return a_ <= 0; }

    Color withAlpha(double a) const { return {r_, g_, b_, a}; }
    // The image operations' colour type, and back.
    RGBA rgba() const { return {r_, g_, b_, a_}; }
    static Color fromRGBA(const RGBA& c) { return {c.r, c.g, c.b, c.a}; }
    // The components scaled to 0..255, rounded.
    uint8_t red8() const;
    uint8_t green8() const;
    uint8_t blue8() const;
    uint8_t alpha8() const;
    // Cairo-style premultiplied ARGB in one word.
    uint32_t premultipliedArgb() const;
    std::string description() const;  // "RGBA(74, 189, 204, 1)"

    bool operator==(const Color& o) const;

private:
    double r_ = 0, g_ = 0, b_ = 0, a_ = 0;
};

// The app writes colours as RGB(r, g, b) with 0..255 components (with alpha:
// Color::fromBytes).
inline Color RGB(int r, int g, int b) { return Color::fromBytes(r, g, b); }

}  // namespace gfx

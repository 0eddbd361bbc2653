#pragma once
// Fonts by interface language: the app's Latin face ("RLGotham-Book" and
// "RLGotham-Bold") for English interfaces and Latin texts, the system face
// (which carries Chinese glyphs) for the Chinese interface or a text that
// holds Chinese. Sizes are points; a size that is not a positive finite
// number becomes the system size (as gfx::Font does).
//
// "The Chinese interface" is the app state's `chinese` flag, read at each
// call: true exactly when the first preferred language is "zh-Hans".
// Category code cannot see the app state: the model gives the flag through
// setChineseInterfaceSource.
//
// Main thread only (the flag is the app state's).
#include <functional>
#include <string>
#include <string_view>

#include "platform/graphics/Font.h"

namespace Gotham {

// The app state's Chinese-interface flag, read now.
bool chineseInterface();
// Where chineseInterface() reads the flag. The app state's hooks set it
// when they are first used; without a source (or with an empty one) the
// first preferred language being "zh-Hans" decides, as the app state's own
// rule does. Kept across process resets: the source reads state that is
// reset itself.
void setChineseInterfaceSource(std::function<bool()> source);

// The interface language decides: the system font (Chinese) or "RLGotham-Book".
gfx::FontPtr defaultWithSize(double size);
// The bold system font (Chinese) or "RLGotham-Bold".
gfx::FontPtr defaultBoldWithSize(double size);

// The flag decides: the system font for true, "RLGotham-Book" for false.
gfx::FontPtr gothamBookWithSize(double size, bool forChinese);
// The REGULAR system font for true (Chinese has no bold here), "RLGotham-Bold" for false.
gfx::FontPtr gothamBoldWithSize(double size, bool forChinese);
// The text decides (containsChinese), whatever the interface language.
gfx::FontPtr gothamBookWithSize(double size, std::string_view forString);
gfx::FontPtr gothamBoldWithSize(double size, std::string_view forString);
// A text literal is a text, not a flag.
inline gfx::FontPtr gothamBookWithSize(double size, const char* forString) {
    return gothamBookWithSize(size, std::string_view(forString ? forString : ""));
}
inline gfx::FontPtr gothamBoldWithSize(double size, const char* forString) {
    return gothamBoldWithSize(size, std::string_view(forString ? forString : ""));
}
inline gfx::FontPtr gothamBookWithSize(double size, const std::string& forString) {
    return gothamBookWithSize(size, std::string_view(forString));
}
inline gfx::FontPtr gothamBoldWithSize(double size, const std::string& forString) {
    return gothamBoldWithSize(size, std::string_view(forString));
}
// Always the Latin face, even in the Chinese interface.
gfx::FontPtr gothamBookWithSize(double size);
gfx::FontPtr gothamBoldWithSize(double size);

// Fixed faces: "STHeitiSC-Medium", "ArialMT" and "Arial-BoldMT".
gfx::FontPtr heitiWithSize(double size);
gfx::FontPtr gothamFontOfSize(double size);
gfx::FontPtr gothamBoldFontOfSize(double size);

}  // namespace Gotham

/*
 * Picks a font by one yes-or-no question, whether Chinese glyphs are needed. The default fonts
 * answer it from the interface language, the text overloads from the characters of the string, and
 * both book variants end in the overload that takes a flag. The interface flag is asked for again
 * on each call, so fonts made earlier do not follow a change.
 */
#include "app/category/UIFont+Gotham.h"

#include "app/category/NSString+Ostra.h"
#include "platform/core/Settings.h"

namespace Gotham {

namespace {
constexpr const char* kBook = "RLGotham-Book";
constexpr const char* kBold = "RLGotham-Bold";

// A local static is built on first use, so a source can be set even during another file's static
// initialization.
std::function<bool()>& chineseInterfaceSource() {
    static std::function<bool()> source;
    return source;
}
}  // namespace

bool chineseInterface() {
    const auto& source = chineseInterfaceSource();
    return source ? source() : core::currentLanguage() == "zh-Hans";
}

void setChineseInterfaceSource(std::function<bool()> source) { chineseInterfaceSource() = std::move(source); }

gfx::FontPtr defaultWithSize(double size) { return gothamBookWithSize(size, chineseInterface()); }

// Unlike gothamBoldWithSize, this stays bold for Chinese, so the two are not interchangeable.
gfx::FontPtr defaultBoldWithSize(double size) {
    return chineseInterface() ? gfx::Font::boldSystemFontOfSize(size) : gfx::Font::fontWithName(kBold, size);
}

gfx::FontPtr gothamBookWithSize(double size, bool forChinese) {
    return forChinese ? gfx::Font::systemFontOfSize(size) : gfx::Font::fontWithName(kBook, size);
}

gfx::FontPtr gothamBoldWithSize(double size, bool forChinese) {
    return forChinese ? gfx::Font::systemFontOfSize(size) : gfx::Font::fontWithName(kBold, size);
}

gfx::FontPtr gothamBookWithSize(double size, std::string_view forString) {
    return gothamBookWithSize(size, Ostra::containsChinese(forString));
}

gfx::FontPtr gothamBoldWithSize(double size, std::string_view forString) {
    return gothamBoldWithSize(size, Ostra::containsChinese(forString));
}

gfx::FontPtr gothamBookWithSize(double size) { return gothamBookWithSize(size, false); }
gfx::FontPtr gothamBoldWithSize(double size) { return gothamBoldWithSize(size, false); }

gfx::FontPtr heitiWithSize(double size) { return gfx::Font::fontWithName("STHeitiSC-Medium", size); }
// Gives Arial, not the "RLGotham" faces used above, and ignores the language.
gfx::FontPtr gothamFontOfSize(double size) { return gfx::Font::fontWithName("ArialMT", size); }
gfx::FontPtr gothamBoldFontOfSize(double size) { return gfx::Font::fontWithName("Arial-BoldMT", size); }

}  // namespace Gotham

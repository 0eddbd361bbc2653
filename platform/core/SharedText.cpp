#include "platform/core/SharedText.h"

#include <array>
#include <functional>
#include <ostream>

namespace core {

namespace {

// Texts longer than this are rarely repeated (notes, ids): not looked up.
constexpr size_t kShareableLength = 64;

}  // namespace

// The last texts made on this thread, one per slot chosen by the text's
// hash: points read one after another tend to repeat the previous one's
// place names. Each slot keeps its text alive until it is replaced.
struct SharedText::Recent {
    std::array<Rep*, 16> slots{};
    ~Recent() {
        for (Rep* rep : slots) release(rep);
    }
};

SharedText::Rep* SharedText::make(std::string_view text) {
    if (text.empty()) {
        // Never freed: every empty text of the process shares it.
        static Rep* const empty = new Rep(std::string());
        retain(empty);
        return empty;
    }
    if (text.size() > kShareableLength) return new Rep(std::string(text));
    thread_local Recent recent;
    auto& slot = recent.slots[std::hash<std::string_view>{}(text) % recent.slots.size()];
    Rep* known = slot;
    if (known && known->text == text) {
        retain(known);
        return known;
    }
    auto* rep = new Rep(std::string(text));
    retain(rep);
    release(known);
    slot = rep;
    return rep;
}

SharedText::Rep* SharedText::make(std::string&& text) {
    if (text.size() > kShareableLength) return new Rep(std::move(text));
    return make(std::string_view(text));
}

std::ostream& operator<<(std::ostream& out, const SharedText& text) {
    if (!text) return out << "nullopt";
    return out << '"' << *text << '"';
}

}  // namespace core

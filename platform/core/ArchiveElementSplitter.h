#pragma once
// The reading of a root array's elements, fed a piece at a time (see
// KeyedUnarchiverRootArray.cpp); its own header so it can be tested alone.
#include <array>
#include <string>
#include <string_view>

namespace core {

// Splits a root array's text, fed in pieces, at its top-level commas. An
// element cut by a piece's end is put together in a buffer of its own.
class ArchiveElementSplitter {
public:
    // Hands each element complete by the end of `piece` to `element`, which
    // answers false to stop. False when stopped or the text is not an array.
    template <typename Element>
    bool feed(std::string_view piece, Element& element) {
        // The state in locals: the text's bytes may alias the members, which
        // would otherwise be stored and loaded again at every byte.
        int depth = depth_;
        bool inText = inText_, escaped = escaped_, going = true;
        const char* const bytes = piece.data();
        const size_t size = piece.size();
        size_t start = 0, i = 0;
        if (escaped && size > 0) {
            escaped = false;
            i = 1;
        }
        for (; i < size; ++i) {
            const Kind kind = kKinds[static_cast<unsigned char>(bytes[i])];
            if (kind == Kind::Plain) continue;
            if (inText) {
                if (kind == Kind::Escape) {
                    // The escaped byte is skipped, in this piece or the next.
                    if (++i == size) escaped = true;
                } else if (kind == Kind::Quote) {
                    inText = false;
                }
                continue;
            }
            switch (kind) {
            case Kind::Quote:
                inText = true;
                break;
            case Kind::Open:
                ++depth;
                break;
            case Kind::Close:
                if (--depth < 0) {
                    broken_ = true;
                    going = false;
                }
                break;
            case Kind::Comma:
                if (depth == 0) {
                    going = emit(piece.substr(start, i - start), element);
                    start = i + 1;
                }
                break;
            default:
                break;
            }
            if (!going) break;
        }
        depth_ = depth;
        inText_ = inText;
        escaped_ = escaped;
        if (going) carry_.append(piece.substr(start));
        return going;
    }
    // After the last piece: the last element. An empty array has none; a
    // comma before the end leaves an empty one, which no reader takes.
    template <typename Element>
    bool finish(Element& element) {
        if (depth_ != 0 || inText_ || escaped_) return !(broken_ = true);
        if (carry_.empty() && !seenAny_) return true;
        return emit({}, element);
    }
    bool broken() const { return broken_; }

private:
    // What a byte means to the split; most bytes mean nothing.
    enum class Kind : unsigned char { Plain, Quote, Open, Close, Comma, Escape };
    static constexpr std::array<Kind, 256> kKinds = [] {
        std::array<Kind, 256> kinds{};
        kinds['"'] = Kind::Quote;
        kinds['{'] = kinds['['] = Kind::Open;
        kinds['}'] = kinds[']'] = Kind::Close;
        kinds[','] = Kind::Comma;
        kinds['\\'] = Kind::Escape;
        return kinds;
    }();

    template <typename Element>
    bool emit(std::string_view tail, Element& element) {
        seenAny_ = true;
        if (carry_.empty()) return element(tail);
        carry_.append(tail);
        const bool going = element(std::string_view(carry_));
        carry_.clear();
        return going;
    }
    int depth_ = 0;
    bool inText_ = false, escaped_ = false, broken_ = false, seenAny_ = false;
    std::string carry_;
};

}  // namespace core

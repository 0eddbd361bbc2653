#pragma once
// The reading of a root array's elements, fed a piece at a time (see
// KeyedUnarchiverRootArray.cpp); its own header so it can be tested alone.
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
        size_t start = 0;
        for (size_t i = 0; i < piece.size(); ++i) {
            const char c = piece[i];
            if (escaped_) {
                escaped_ = false;
                continue;
            }
            if (inText_) {
                if (c == '\\')
                    escaped_ = true;
                else if (c == '"')
                    inText_ = false;
                continue;
            }
            switch (c) {
            case '"':
                inText_ = true;
                break;
            case '{':
            case '[':
                ++depth_;
                break;
            case '}':
            case ']':
                if (--depth_ < 0) return !(broken_ = true);
                break;
            case ',':
                if (depth_ == 0) {
                    if (!emit(piece.substr(start, i - start), element)) return false;
                    start = i + 1;
                }
                break;
            default:
                break;
            }
        }
        carry_.append(piece.substr(start));
        return true;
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

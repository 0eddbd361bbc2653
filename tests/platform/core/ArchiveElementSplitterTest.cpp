#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/ArchiveElementSplitter.h"

namespace {

// The elements of `text` fed as the given pieces; nullopt when the splitter
// finds it is not an array's body.
std::optional<std::vector<std::string>> split(const std::vector<std::string_view>& pieces) {
    core::ArchiveElementSplitter splitter;
    std::vector<std::string> elements;
    auto take = [&](std::string_view element) {
        elements.emplace_back(element);
        return true;
    };
    for (auto piece : pieces)
        if (!splitter.feed(piece, take)) return std::nullopt;
    if (!splitter.finish(take)) return std::nullopt;
    return elements;
}

TEST(ArchiveElementSplitter, ElementsAreTheSameWhereverAPieceEnds) {
    const struct {
        const char* text;
        std::vector<std::string> elements;
    } cases[] = {
        {R"({"a":1},{"b":[2,3]},null)", {R"({"a":1})", R"({"b":[2,3]})", "null"}},
        {R"({"t":"x,}]\"{["},{"t":"\\"},{"t":"\\\""})", {R"({"t":"x,}]\"{["})", R"({"t":"\\"})", R"({"t":"\\\""})"}},
        {R"({"t":"拉萨, [x]"},[1,[2,{"c":","}]])", {R"({"t":"拉萨, [x]"})", R"([1,[2,{"c":","}]])"}},
        {"", {}},
        {"1,,2", {"1", "", "2"}},
        {"1,", {"1", ""}},
    };
    for (const auto& c : cases) {
        const std::string_view text(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(split({text}), c.elements);
        // Every place a piece can end, and one byte per piece.
        for (size_t cut = 0; cut <= text.size(); ++cut)
            EXPECT_EQ(split({text.substr(0, cut), text.substr(cut)}), c.elements) << "cut at " << cut;
        std::vector<std::string_view> bytes;
        for (size_t i = 0; i < text.size(); ++i) bytes.push_back(text.substr(i, 1));
        EXPECT_EQ(split(bytes), c.elements);
    }
}

TEST(ArchiveElementSplitter, WhatIsNotAnArraysBodyIsRefused) {
    for (const char* text : {R"({"a":1}],[)", R"({"a":1)", R"({"t":"open)", R"({"t":"ends in \)", "]"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(split({text}), std::nullopt);
    }
    // A stop asked for by the taker ends the feeding.
    core::ArchiveElementSplitter splitter;
    int taken = 0;
    auto once = [&](std::string_view) { return ++taken < 1; };
    EXPECT_FALSE(splitter.feed("1,2,3,", once));
    EXPECT_EQ(taken, 1);
}

}  // namespace

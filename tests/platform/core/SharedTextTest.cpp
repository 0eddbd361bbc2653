#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/SharedText.h"

using core::SharedText;

namespace {

const std::string kLong(200, 'x');  // beyond the texts looked up for sharing

// Every value reads back as the std::optional it was made from.
TEST(SharedText, ReadsAndComparesAsTheOptionalItWasMadeFrom) {
    const std::vector<std::optional<std::string>> values = {std::nullopt, std::string(),          "Beijing",
                                                            "杭州",       std::string("a\0b", 3), kLong};
    for (const auto& value : values) {
        SCOPED_TRACE(value.value_or("<none>"));
        const SharedText text = value;
        EXPECT_EQ(text.has_value(), value.has_value());
        EXPECT_EQ(static_cast<bool>(text), value.has_value());
        EXPECT_EQ(std::optional<std::string>(text), value);
        EXPECT_EQ(text.value_or("fallback"), value.value_or("fallback"));
        EXPECT_TRUE(text == value);
        EXPECT_EQ(text == std::nullopt, !value);
        if (value) {
            EXPECT_EQ(*text, *value);
            EXPECT_EQ(text->size(), value->size());
            EXPECT_EQ(text.value(), *value);
            EXPECT_TRUE(text == *value);
            EXPECT_TRUE(text == std::string_view(*value));
        } else {
            EXPECT_THROW((void)text.value(), std::bad_optional_access);
        }
        // Against every other value: equal exactly when the optionals are.
        for (const auto& other : values) {
            EXPECT_EQ(text == SharedText(other), value == other) << other.value_or("<none>");
            EXPECT_EQ(text == other, value == other) << other.value_or("<none>");
        }
    }
}

TEST(SharedText, AssignmentsResetAndEmplaceLeaveCopiesAlone) {
    SharedText a = "Shanghai";
    const SharedText copy = a;
    EXPECT_TRUE(copy.sharesBufferWith(a));

    a = std::string("Hangzhou");
    EXPECT_EQ(a, "Hangzhou");
    EXPECT_EQ(copy, "Shanghai");
    a = std::optional<std::string>();
    EXPECT_FALSE(a);
    a = std::optional<std::string>("Suzhou");
    EXPECT_EQ(a, "Suzhou");
    a = std::nullopt;
    EXPECT_FALSE(a);
    EXPECT_EQ(a.emplace(3, 'z'), "zzz");
    EXPECT_EQ(a, "zzz");
    a.reset();
    EXPECT_FALSE(a);
    a = {};
    EXPECT_FALSE(a);

    SharedText source = kLong;
    SharedText moved = std::move(source);
    EXPECT_EQ(moved, kLong);
    a = moved;
    moved = "other";
    EXPECT_EQ(a, kLong);
    EXPECT_EQ(copy, "Shanghai");
}

// Points read one after another repeat their place names: equal short texts
// made in turn share one buffer, and a buffer outlives its place among the
// recent ones for as long as a value holds it.
TEST(SharedText, EqualTextsMadeInTurnShareOneBuffer) {
    std::vector<SharedText> cities;
    for (int i = 0; i < 100; ++i) cities.emplace_back(std::string("Lhasa"));
    for (const auto& city : cities) EXPECT_TRUE(city.sharesBufferWith(cities.front()));
    EXPECT_TRUE(SharedText("").sharesBufferWith(SharedText(std::string())));

    // Many other texts push it out of the recent ones; the values keep it.
    std::vector<SharedText> others;
    for (int i = 0; i < 1000; ++i) others.emplace_back("place " + std::to_string(i));
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(others[i], "place " + std::to_string(i));
    EXPECT_EQ(cities.front(), "Lhasa");
    EXPECT_EQ(cities.back(), "Lhasa");
    const SharedText again = std::string("Lhasa");
    EXPECT_EQ(again, cities.front());
}

TEST(SharedText, CopiesMadeAndDroppedOnManyThreadsKeepTheText) {
    const SharedText city = std::string("Chengdu");
    const SharedText note = kLong;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                SharedText a = city, b = note;
                SharedText c = std::string("Chengdu");  // shares through this thread's recent texts
                if (a != c || b->size() != kLong.size()) ADD_FAILURE() << "a copy changed";
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(city, "Chengdu");
    EXPECT_EQ(note, kLong);
}

TEST(SharedText, PrintsTheTextOrNullopt) {
    std::ostringstream out;
    out << SharedText("Xi'an") << ' ' << SharedText();
    EXPECT_EQ(out.str(), "\"Xi'an\" nullopt");
}

}  // namespace

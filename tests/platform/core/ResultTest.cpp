#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/core/Error.h"

namespace {

// Counts how its values were made, to tell a copy from a move.
struct Counted {
    int copies = 0;
    int moves = 0;
    std::string text = "value";
    Counted() = default;
    Counted(const Counted& other) : copies(other.copies + 1), moves(other.moves), text(other.text) {}
    Counted(Counted&& other) noexcept : copies(other.copies), moves(other.moves + 1), text(std::move(other.text)) {}
    Counted& operator=(const Counted&) = delete;
    Counted& operator=(Counted&&) = delete;
};

core::Result<Counted> made() { return Counted(); }

TEST(Result, ATemporaryHandsItsValueOnWithoutACopy) {
    // An archive of megabytes is taken this way: `Data bytes = *archive();`.
    const Counted byStar = *made();
    EXPECT_EQ(byStar.copies, 0);
    EXPECT_EQ(byStar.text, "value");
    const Counted byValue = made().value();
    EXPECT_EQ(byValue.copies, 0);
}

TEST(Result, ANamedResultKeepsItsValueWhenRead) {
    core::Result<Counted> result = made();
    const int before = result->copies;
    const Counted first = *result;
    const Counted second = result.value();
    EXPECT_EQ(first.copies, before + 1);
    EXPECT_EQ(second.copies, before + 1);
    EXPECT_EQ(result->text, "value");  // still there: reading copied it
    const Counted taken = *std::move(result);
    EXPECT_EQ(taken.copies, before);
    EXPECT_EQ(taken.text, "value");
}

}  // namespace

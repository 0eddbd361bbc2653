/*
 * Checks a text holder for local ids that has a compact form for ids in the app's own layout and
 * must act as the same text in either form. A table of texts is read back, compared, joined and
 * streamed, with the expected form beside each one. Further tests compare ids across the two forms
 * and follow one id as its text changes. The last test takes ids from new waypoints, which share
 * everything before the hex digits.
 */
#include "app/model/OstraLocalIdText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/model/OstraSyncModel.h"
#include "app/model/OstraWaypoint.h"

namespace {

struct IdCase {
    const char* name;
    std::string text;
    bool compact;
};

// Every form reads back as the text it was made from, whichever way it is held.
TEST(OstraLocalIdText, EveryTextReadsBackAsItWasGiven) {
    const std::string head = "1400000000-0E1C2D3B-5F3A-4B8C-9D7E-112233445566-4242-";
    // In this table a text is compact when a non-empty head and a dash come before sixteen
    // upper-case hex digits of at most 53 bits, then a dash and a number from 0 to 1023 without
    // leading zeros. So 1023 is compact and 1024 is not; 07 is not either, since its value alone
    // would read back as 7.
    const std::vector<IdCase> cases = {
        {"empty", "", false},
        {"made by the app", OstraSyncModel::nextId(1400000000), true},
        {"made for trip 0", OstraSyncModel::nextId(0), true},
        {"number 0", head + "00000000000ABCDE-0", true},
        {"number 999", head + "00000000000ABCDE-999", true},
        {"number 1023", head + "00000000000ABCDE-1023", true},
        {"hex all zero", head + "0000000000000000-5", true},
        {"number 1024", head + "00000000000ABCDE-1024", false},
        {"number with a leading zero", head + "00000000000ABCDE-07", false},
        {"number too long", head + "00000000000ABCDE-00001", false},
        {"lower-case hex", head + "00000000000abcde-5", false},
        {"hex past 53 bits", head + "FFFFFFFFFFFFFFFF-5", false},
        {"fifteen hex digits", head + "0000000000ABCDE-5", false},
        {"no dash before the hex", "x0000000000ABCDE0-5", false},
        {"nothing before the hex", "-00000000000ABCDE-5", false},
        {"no number", head + "00000000000ABCDE-", false},
        {"a sign in the number", head + "00000000000ABCDE-+5", false},
        {"short test id", "1-device-1", false},
        {"plain word", "abc", false},
        {"dashes only", "---", false},
        {"non-ASCII", "点-00000000000ABCDE-5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OstraLocalIdText id(c.text);
        EXPECT_EQ(id.str(), c.text);
        EXPECT_EQ(std::string(id), c.text);
        EXPECT_EQ(id.size(), c.text.size());
        EXPECT_EQ(id.empty(), c.text.empty());
        EXPECT_EQ(id.isCompact(), c.compact);
        EXPECT_TRUE(id == c.text);
        EXPECT_TRUE(id == OstraLocalIdText(c.text));
        EXPECT_FALSE(id == c.text + "x");
        EXPECT_EQ(id + "_smallImg.jpeg", c.text + "_smallImg.jpeg");
        EXPECT_EQ("images/" + id, "images/" + c.text);
        // Filled beforehand so that a view which appended to the old content, or returned it for
        // the empty id, would fail.
        std::string scratch = "left over";
        EXPECT_EQ(id.view(scratch), c.text);
        std::ostringstream out;
        out << id;
        EXPECT_EQ(out.str(), "\"" + c.text + "\"");
    }
}

TEST(OstraLocalIdText, IdsThatDifferAnywhereAreUnequal) {
    const std::string head = "7-ABCDEF-1-";
    // The endings -5 and -05 have the same numeric value but are different texts, and only the
    // first has the compact layout, so that pair also compares across forms.
    const std::vector<std::string> texts = {
        head + "00000000000ABCDE-5",    head + "00000000000ABCDF-5", head + "00000000000ABCDE-6",
        "8-ABCDEF-1-00000000000ABCDE-5", head + "00000000000ABCDE-05", "",
        "abc",
    };
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = 0; j < texts.size(); ++j)
            EXPECT_EQ(OstraLocalIdText(texts[i]) == OstraLocalIdText(texts[j]), i == j) << texts[i] << " / " << texts[j];
}

TEST(OstraLocalIdText, ChangingTheTextChangesTheForm) {
    OstraLocalIdText id = OstraSyncModel::nextId(3);
    ASSERT_TRUE(id.isCompact());
    const std::string before = id.str();
    id += "x";  // no longer an id the app makes
    EXPECT_FALSE(id.isCompact());
    EXPECT_EQ(id, before + "x");
    // Assignment judges the new text afresh, so an id that lost the compact form can regain it.
    id = before;
    EXPECT_TRUE(id.isCompact());
    EXPECT_EQ(id, before);
    id.clear();
    EXPECT_TRUE(id.empty());
    EXPECT_EQ(id, OstraLocalIdText());
}

// A new point's id is the one nextId would make: its trip's local id first,
// so the trip's photo files are found by that prefix.
TEST(OstraLocalIdText, NewPointsOfATripGetDistinctIdsStartingWithTheTrip) {
    const OstraWaypoint a(1400000123, OstraWaypoint::Author::None);
    const OstraWaypoint b(1400000123, OstraWaypoint::Author::None);
    EXPECT_TRUE(a.localId.isCompact());
    // With start position 0, rfind can match only at the very beginning. The dash in the prefix
    // keeps a longer trip number such as 14000001234 from passing.
    EXPECT_EQ(a.localId.str().rfind("1400000123-", 0), 0u);
    EXPECT_FALSE(a.localId == b.localId);
    // The same head; the hex digits and the number (one to three digits) differ.
    auto head = [](const std::string& id) { return id.substr(0, id.rfind('-') - 16); };
    // For 7-ABCDEF-1-00000000000ABCDE-5 the last dash is at index 27, and 27 - 16 = 11 leaves
    // 7-ABCDEF-1- as the head. Counting back from the last dash makes the length of the number
    // irrelevant.
    EXPECT_EQ(head(a.localId.str()), head(b.localId.str()));
}

}  // namespace

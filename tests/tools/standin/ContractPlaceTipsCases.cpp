// Contract cases of a place's tips and its been-here and want-to-go users:
// each answer read as the tips list and the users list read it.
#include <gtest/gtest.h>

#include "app/model/OstraPlace.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLReview.h"
#include "app/model/RLTipTag.h"
#include "app/place/RLDestinationPlaceTipsViewController.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "tests/tools/standin/ContractCases.h"

namespace standintest {

namespace {

// The id of the first place the search finds by that name, of that type.
uint64_t placeTipsFind(Seeds& s, const std::string& name, int type) {
    // Names such as "Zürich" hold non-ASCII letters, so the key is percent-escaped.
    const Json answer = jsonOf(s.demo->get("search/?key=" + core::percentEscapeQueryValue(name) + "&start=0&count=50"));
    // Hits under "places" win over those under "items". The name is not compared again: the first
    // hit of the wanted type is taken, which tells a city (3) from a point (5).
    for (const auto& item : core::arrayValue(answer, "places"))
        if (core::intValue(item, "type") == type) return core::idValue(item, "id");
    for (const auto& item : core::arrayValue(answer, "items"))
        if (core::intValue(item, "type") == type) return core::idValue(item, "id");
    // Not fatal: the caller goes on with id 0, and the whole answer is printed to show what the
    // search did return.
    ADD_FAILURE() << "no " << name << " in " << answer.dump();
    return 0;
}

// Turns the "tips" array into models in the order of the answer. The checks on each tip are
// EXPECTs, so one bad tip is reported and the rest are still read, and the caller can compare the
// full count.
std::vector<std::shared_ptr<RLReview>> placeTipsRead(const Json& answer) {
    std::vector<std::shared_ptr<RLReview>> tips;
    for (const auto& item : core::arrayValue(answer, "tips")) {
        EXPECT_TRUE(item.is_object());
        tips.push_back(RLReview::createWithData(item));
        EXPECT_NE(tips.back()->remoteId, 0u);
        EXPECT_TRUE(tips.back()->user);
        // The text is tested for presence before it is dereferenced, so a tip without text fails
        // the check rather than reading through null.
        EXPECT_TRUE(tips.back()->text && !tips.back()->text->empty());
    }
    return tips;
}

}  // namespace

std::vector<ContractCase> placeTipCases() {
    std::vector<ContractCase> c;
    // Each case here is a GET with the signedIn flag false; only the pattern, the path and the
    // check differ.
    auto add = [&c](std::string pattern, std::function<std::string(Seeds&)> path,
                    std::function<void(const http::Response&, Seeds&)> read) {
        c.push_back({"GET", std::move(pattern), std::move(path), nullptr, std::move(read), false, nullptr});
    };
    // The point's 45 tips: three pages, the tag row with every kind of tag.
    add(
        "destination/place/{type}/{name}/tips/",
        [](Seeds& s) { return core::format("destination/place/5/%llu/tips/?start=40", static_cast<unsigned long long>(placeTipsFind(s, "Kornhauskeller", 5))); },
        [](const http::Response& r, Seeds&) {
            const Json answer = jsonOf(r);
            // The path starts at 40, so of the 45 tips 45 - 40 = 5 are left on this page.
            EXPECT_EQ(placeTipsRead(answer).size(), 5u) << r.bodyText();
            // An index of 0 means that no page follows, so the reader must give 0 for the
            // next_start of the last page.
            EXPECT_EQ(RLDestinationPlaceTipsViewController::moreDataIndexFromJSON(core::field(answer, "next_start")), 0u);
            std::vector<int> types;
            for (const auto& tag : core::arrayValue(answer, "tags")) types.push_back(RLTipTag::tipTagFromDict(tag)->tagType);
            // Both the set and the order are fixed: the kinds 4 to 12 first, then -1 at the end.
            EXPECT_EQ(types, (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, -1}));
            // Index 8 is the tag of type 12, as the row starts at 4 and 4 + 8 = 12.
            EXPECT_EQ(RLTipTag::tipTagFromDict(core::arrayValue(answer, "tags").at(8))->tagName(), "Night life");
        });
    add(
        "tinysites/v2/sites/{type}/{name}/have_been_to/list/",
        [](Seeds& s) {
            // The cast makes the id match %llu on platforms where uint64_t is a different type
            // from unsigned long long.
            return core::format("tinysites/v2/sites/3/%llu/have_been_to/list/?start=0",
                                static_cast<unsigned long long>(placeTipsFind(s, "Zürich", 3)));
        },
        [](const http::Response& r, Seeds&) {
            const Json answer = jsonOf(r);
            const Json items = core::arrayValue(answer, "items");
            // Only the first page is read: 20 of the 25 users, so "more" has to be true and 5 are
            // left.
            ASSERT_EQ(items.size(), 20u) << r.bodyText();
            EXPECT_TRUE(core::boolValue(answer, "more")) << "25 users: two pages";
            for (const auto& item : items) EXPECT_FALSE(OstraUserInfo::userInfoFromDict(item)->userName.empty());
        });
    add(
        "tinysites/v2/sites/{type}/{name}/wish_to_go/list/",
        [](Seeds& s) {
            // The same city as in the case above, but with a list short enough for one page, which
            // covers the false value of "more".
            return core::format("tinysites/v2/sites/3/%llu/wish_to_go/list/?start=0",
                                static_cast<unsigned long long>(placeTipsFind(s, "Zürich", 3)));
        },
        [](const http::Response& r, Seeds&) {
            const Json answer = jsonOf(r);
            EXPECT_EQ(core::arrayValue(answer, "items").size(), 3u) << r.bodyText();
            EXPECT_FALSE(core::boolValue(answer, "more"));
        });
    return c;
}

}  // namespace standintest

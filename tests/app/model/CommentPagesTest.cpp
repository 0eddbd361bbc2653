// A comment thread held a page at a time: where the next page starts, when
// the thread is whole, and comments sent from the screen while pages before
// them are still on the server (kept at the end, met once when their page
// comes), removals moving the next page's start.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraCommentInfo.h"
#include "app/model/RLCommentPages.h"

namespace {

using List = RLCommentPages::List;

std::shared_ptr<OstraCommentInfo> comment(uint64_t id) {
    auto c = std::make_shared<OstraCommentInfo>();
    c->commentId = id;
    return c;
}

// Comments `from` .. `to` - 1 of the server's order.
List range(uint64_t from, uint64_t to) {
    List out;
    for (uint64_t id = from; id < to; ++id) out.push_back(comment(id));
    return out;
}

std::vector<uint64_t> ids(const List& list) {
    std::vector<uint64_t> out;
    for (const auto& c : list) out.push_back(c->commentId);
    return out;
}

std::vector<uint64_t> idsFrom(uint64_t from, uint64_t to) { return ids(range(from, to)); }

TEST(CommentPages, PagesFollowEachOtherUntilTheCountOrAnEmptyPage) {
    struct Case {
        const char* name;
        std::optional<int> total;    // the answers' "comment_count"
        std::vector<size_t> pages;   // the sizes the server sends
        std::vector<bool> moreAfter; // hasMore after each page
    };
    const Case cases[] = {
        {"counted, three pages", 2500, {1000, 1000, 500}, {true, true, false}},
        {"counted, one short page", 30, {30}, {false}},
        {"uncounted: a full page may have more", std::nullopt, {1000, 1000, 0}, {true, true, false}},
        {"uncounted: a short page ends it", std::nullopt, {1000, 7}, {true, false}},
        {"a count that says more than comes", 5000, {1000, 0}, {true, false}},
    };
    for (const auto& c : cases) {
        RLCommentPages pages;
        List held;
        uint64_t next = 0;
        for (size_t i = 0; i < c.pages.size(); ++i) {
            const std::string query = pages.query(i == 0);
            EXPECT_EQ(query, "start=" + std::to_string(i == 0 ? 0 : next) + "&count=1000") << c.name << " page " << i;
            pages.loading = true;
            List page = range(next, next + c.pages[i]);
            next += c.pages[i];
            if (i == 0)
                pages.takeFirstPage(held, std::move(page), c.total);
            else
                pages.takeNextPage(held, std::move(page), c.total);
            EXPECT_FALSE(pages.loading) << c.name;
            EXPECT_EQ(pages.hasMore(), c.moreAfter[i]) << c.name << " page " << i;
            EXPECT_EQ(pages.wantsNext(), c.moreAfter[i]) << c.name << " page " << i;
        }
        EXPECT_EQ(ids(held), idsFrom(0, next)) << c.name << ": the server's order, each once";
    }
}

TEST(CommentPages, OnePageInFlightAtATime) {
    RLCommentPages pages;
    List held;
    pages.takeFirstPage(held, range(0, 1000), 2500);
    ASSERT_TRUE(pages.wantsNext());
    pages.loading = true;
    EXPECT_TRUE(pages.hasMore());
    EXPECT_FALSE(pages.wantsNext());
}

TEST(CommentPages, ASentCommentStaysLastUntilItsPageBringsIt) {
    RLCommentPages pages;
    List held;
    pages.takeFirstPage(held, range(0, 1000), 2000);
    auto sent = comment(2000);
    pages.addSent(held, sent);
    EXPECT_EQ(held.back(), sent);
    EXPECT_EQ(pages.query(false), "start=1000&count=1000") << "the server's order goes on where it stopped";
    // A page before it goes in before it.
    pages.takeNextPage(held, range(1000, 2000), 2001);
    ASSERT_EQ(held.size(), 2001u);
    EXPECT_EQ(held.back(), sent);
    EXPECT_EQ(ids(held), idsFrom(0, 2001));
    ASSERT_TRUE(pages.hasMore()) << "its own page is still to come";
    // Its page: the server's copy takes its place, once, before what others wrote after it.
    List last = range(2000, 2002);
    pages.takeNextPage(held, last, 2002);
    EXPECT_EQ(ids(held), idsFrom(0, 2002));
    EXPECT_EQ(held[2000], last[0]);
    EXPECT_FALSE(pages.hasMore());
}

TEST(CommentPages, ACommentSentToAWholeThreadIsItsLast) {
    RLCommentPages pages;
    List held;
    pages.takeFirstPage(held, range(0, 30), 30);
    pages.addSent(held, comment(30));
    EXPECT_FALSE(pages.hasMore());
    EXPECT_EQ(ids(held), idsFrom(0, 31));
    // A first page fetched again replaces it all.
    pages.takeFirstPage(held, range(0, 31), 31);
    EXPECT_EQ(ids(held), idsFrom(0, 31));
    EXPECT_FALSE(pages.hasMore());
}

TEST(CommentPages, ARemovalMovesTheNextPagesStartBack) {
    RLCommentPages pages;
    List held;
    pages.takeFirstPage(held, range(0, 1000), 1500);
    ASSERT_TRUE(pages.remove(held, held[10]));
    EXPECT_EQ(held.size(), 999u);
    EXPECT_EQ(pages.query(false), "start=999&count=1000") << "the server's order lost one too";
    EXPECT_FALSE(pages.remove(held, comment(99999))) << "not held";
    // A sent comment removed leaves the server's order as it was.
    auto sent = comment(5000);
    pages.addSent(held, sent);
    ASSERT_TRUE(pages.remove(held, sent));
    EXPECT_EQ(pages.query(false), "start=999&count=1000");
    pages.takeNextPage(held, range(1000, 1500), 1499);
    EXPECT_EQ(held.size(), 1499u);
    EXPECT_FALSE(pages.hasMore());
}

TEST(CommentPages, TheNextPageIsWantedWithinAScreenOfTheEnd) {
    struct Case {
        double offset, visible, content;
        bool near;
    };
    const Case cases[] = {
        {0, 500, 100000, false},
        {98000, 500, 100000, false},
        {99000, 500, 100000, true},
        {99500, 500, 100000, true},
        {0, 500, 300, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RLCommentPages::nearEnd(c.offset, c.visible, c.content), c.near)
            << c.offset << " of " << c.content;
}

}  // namespace

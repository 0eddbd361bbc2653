// The user search against the fixture server: the escaped query, the
// results and their load-more row, a new search cancelling the pending
// page, failures, and the profile a result opens.
#include <filesystem>

#include "app/net/OstraHTTPAccessor.h"
#include "app/people/OstraUserCell.h"
#include "app/people/RLUserAddSearchViewController.h"
#include "platform/core/Bundle.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Renderer.h"
#include "tests/app/people/PeopleListTestSupport.h"

namespace peopletest {
namespace {

// Runs the search screen against a server double that answers one path, and checks the query sent,
// the rows shown and the user ids held. Each test registers the path's answer before the request
// that needs it, opens the screen with open(), and searches through search(), which waits for
// results and lays the window out so that rows can be read and tapped. The answers come in through
// a loop that the test has to turn, so results are read after runUntil or drain. Tests that load a
// page tell it from a first search by its start parameter.
constexpr const char* kSearchPath = "/users/search/";

class UserSearch : public PeopleListTest {
protected:
    std::shared_ptr<RLUserAddSearchViewController> open() {
        auto screen = RLUserAddSearchViewController::initWithDefaultView();
        push(screen);
        return screen;
    }
    // The wait looks only at whether users holds a value, so a second call on the same screen
    // waits for new results only if doSearch has emptied users first. ASSERT_TRUE leaves this
    // helper alone: after a timeout the calling test is marked failed but runs on.
    void search(const std::shared_ptr<RLUserAddSearchViewController>& screen, const std::string& text) {
        screen->doSearch(text);
        ASSERT_TRUE(rltest::runUntil([&] { return screen->users.has_value(); }, 10, "the results"));
        rltest::drain();
        window->layoutIfNeeded();
    }
    // Reads users without a check, so results must have arrived.
    static std::vector<uint64_t> ids(const RLUserAddSearchViewController& screen) {
        std::vector<uint64_t> out;
        for (const auto& u : *screen.users) out.push_back(u->userId);
        return out;
    }
};

TEST_F(UserSearch, TheQueryEscapesTheReservedCharactersAndTheLettersOfAnEntity) {
    struct Case {
        const char* text;
        const char* sent;
    };
    // Escapes are the UTF-8 bytes in upper-case hex. The letters a, m and p are escaped although
    // they are not reserved, while others pass: "a&b" gives %61, %26 and a plain b. An empty text
    // still sends a request, with an empty q.
    const Case cases[] = {
        {"a&b", "q=%61%26b"},
        {"map", "q=%6D%61%70"},
        {"Li Wei", "q=Li%20Wei"},
        {"x+y=z?", "q=x%2By%3Dz%3F"},
        {"旅行", "q=%E6%97%85%E8%A1%8C"},
        {"", "q="},
    };
    api.on("GET", kSearchPath, Reply::json({{"users", Json::array()}, {"user_count", 0}}));
    auto screen = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        search(screen, c.text);
        EXPECT_EQ(api.lastRequest().query, c.sent);
        EXPECT_EQ(api.lastRequest().queryValue("q"), c.text) << "the server reads the text back";
        // search() never types into the field, so the text found there was put in by doSearch.
        EXPECT_EQ(screen->input->text(), c.text);
    }
}

TEST_F(UserSearch, TheCountDecidesTheLoadMoreRowAndTheInset) {
    struct Case {
        const char* what;
        Json answer;
        int rows;
        double inset;
    };
    // The row appears when user_count is above the number of users kept, and then the inset drops
    // from 12 to 0. With 3 users and a count of 40 there are 3 + 1 = 4 rows; with a count of 1
    // there are 3. Entries that are no users are dropped before comparing: null, "x" and one user
    // leave 1, which a count of 1 does not exceed.
    const Case cases[] = {
        {"nothing found", {{"users", Json::array()}, {"user_count", 0}}, 0, 12},
        {"all delivered", {{"users", users(1, 3)}, {"user_count", 3}}, 3, 12},
        {"more than delivered", {{"users", users(1, 3)}, {"user_count", 40}}, 4, 0},
        {"a count below what came", {{"users", users(1, 3)}, {"user_count", 1}}, 3, 12},
        {"no count", {{"users", users(1, 2)}}, 2, 12},
        {"users of a wrong type", {{"users", "many"}, {"user_count", 0}}, 0, 12},
        // A count the server never delivers keeps the row, even under no results.
        {"a count without users", {{"users", "many"}, {"user_count", 1}}, 1, 0},
        {"entries that are no users", {{"users", {nullptr, "x", userJson(4)}}, {"user_count", 1}}, 1, 12},
    };
    auto screen = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        api.on("GET", kSearchPath, Reply::json(c.answer));
        search(screen, "li");
        EXPECT_EQ(screen->table->numberOfRowsInSection(0), c.rows);
        EXPECT_EQ(screen->table->contentInset().bottom, c.inset);
        // Rows decide the picture, not users: a lone load-more row keeps it away.
        EXPECT_EQ(c.rows == 0, screen->table->backgroundView() != nullptr) << "the empty picture";
        if (c.rows > 0) {
            // Row 0 is the load-more row in the case without users, so that row has to be 56.5
            // high as well.
            EXPECT_EQ(screen->table->rectForRowAtIndexPath({0, 0}).height(), 56.5);
        }
    }
}

TEST_F(UserSearch, TheNextPageStartsAtTheResultsHeldByTapAndByDrag) {
    // Serves 25 users in pages of ten: no start gives ids 1 to 10, start 10 gives 11 to 20, and
    // start 20 gives min(10, 25 - 20) = 5, ids 21 to 25.
    api.on("GET", kSearchPath, [](const rltest::RecordedRequest& r) {
        const int start = std::stoi(r.queryValue("start").value_or("0"));
        const int n = std::max(0, std::min(10, 25 - start));
        return Reply::json({{"users", users(1 + static_cast<uint64_t>(start), n)}, {"user_count", 25}});
    });
    auto screen = open();
    search(screen, "li");
    ASSERT_EQ(screen->table->numberOfRowsInSection(0), 11);
    auto more = cellAt(*screen->table, 10);
    ASSERT_EQ(more, screen->moreCell);
    ASSERT_TRUE(ui::sim::tap(more));
    ASSERT_TRUE(rltest::runUntil([&] { return screen->users->size() == 20; }));
    // start is the number of users already held, not a page number.
    EXPECT_EQ(api.lastRequest().query, "q=li&start=10");
    EXPECT_FALSE(screen->moreCell->isLoading());

    window->layoutIfNeeded();
    dragPastEnd(*screen->table, 30);
    ASSERT_TRUE(rltest::runUntil([&] { return screen->users->size() == 25; }));
    EXPECT_EQ(api.lastRequest().query, "q=li&start=20");
    EXPECT_EQ(screen->table->numberOfRowsInSection(0), 25) << "no load-more row once all came";
    EXPECT_EQ(ids(*screen).back(), 25u);
}

TEST_F(UserSearch, ANewSearchCancelsThePendingPageAndResultsNeverMix) {
    // The three answers use separate id ranges, from 50, 1 and 90, so a mixed list would show in
    // the ids. The page is held back 0.3 s to be still pending when the new search starts.
    api.on("GET", kSearchPath, [](const rltest::RecordedRequest& r) {
        if (r.queryValue("start")) return Reply::json({{"users", users(50, 3)}, {"user_count", 40}}).after(0.3);
        if (r.queryValue("q") == "li") return Reply::json({{"users", users(1, 3)}, {"user_count", 40}});
        return Reply::json({{"users", users(90, 2)}, {"user_count", 2}});
    });
    auto screen = open();
    search(screen, "li");
    screen->loadMore();
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kSearchPath) == 2; }));
    auto pending = screen->accessor()->transportRequests();
    ASSERT_EQ(pending.size(), 1u);
    // Keeps the request itself, so that its state can be asked after the new search.
    auto page = pending.front()->request;

    screen->input->setText("wei");
    EXPECT_TRUE(screen->textFieldShouldReturn(*screen->input));
    // Checked before the loop turns again: the cancel happens within the return key's handler.
    EXPECT_TRUE(page->canceled());
    ASSERT_TRUE(rltest::runUntil([&] { return screen->users && !screen->users->empty(); }));
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kSearchPath) == 3; }));
    rltest::advance(1);
    rltest::drain();
    EXPECT_EQ(ids(*screen), (std::vector<uint64_t>{90, 91}));
    EXPECT_EQ(screen->usercount, 2);
}

TEST_F(UserSearch, AFailedPageKeepsTheResultsAndStopsTheRow) {
    api.on("GET", kSearchPath, [](const rltest::RecordedRequest& r) {
        if (r.queryValue("start")) return Reply::dropped();
        return Reply::json({{"users", users(1, 3)}, {"user_count", 9}});
    });
    auto screen = open();
    search(screen, "li");
    ASSERT_TRUE(ui::sim::tap(cellAt(*screen->table, 3)));
    // The row is also idle before its request goes out, so the request count has to be part of the
    // condition.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kSearchPath) >= 2 && !screen->moreCell->isLoading(); }));
    rltest::drain();
    EXPECT_EQ(screen->users->size(), 3u);
    // Three users and the row, which stays because 9 is still above 3.
    EXPECT_EQ(screen->table->numberOfRowsInSection(0), 4);
    EXPECT_EQ(api.lastRequest().queryValue("start"), "3");
}

TEST_F(UserSearch, AResultOpensTheProfileAndTheScreenDrawsWithItsOwnHeader) {
    api.on("GET", kSearchPath, Reply::json({{"users", users(1, 2)}, {"user_count", 2}}));
    auto screen = open();
    EXPECT_FALSE(screen->showNavigationBar);
    EXPECT_EQ(screen->input->placeholder, core::localized("PLACEHOLDER_USERNAME"));
    EXPECT_EQ(screen->ostraTitle(), core::localized("FIND_USER"));
    search(screen, "user");
    EXPECT_EQ(screen->table->frame().y(), screen->header->frame().maxY()) << "the list starts under the header";
    const auto png = home.root() / "search.png";
    ASSERT_TRUE(ui::renderToPng(window, png).ok());
    // Shows that something was drawn, not that it looks right.
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    auto row = std::dynamic_pointer_cast<OstraUserCell>(cellAt(*screen->table, 1));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->userName->text(), "user2");
    ASSERT_TRUE(ui::sim::tap(row));
    auto profile = std::dynamic_pointer_cast<KeptScreen>(settledTop());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->values["userInfo"].object<OstraUserInfo>()->userId, 2u);

    pop();
    ASSERT_TRUE(ui::sim::tap(screen->backButton));
    EXPECT_NE(settledTop(), screen) << "the header's back button leaves";
}

}  // namespace
}  // namespace peopletest

// A place's tips against the fixture server: request paths by filter and
// cursor, the tag row, paging and its end, the filter after a save, the
// removal of the last tip, superseded answers, failed pages, row heights
// and the add button.
#include <filesystem>

#include "app/model/RLReview.h"
#include "app/model/RLTipTag.h"
#include "app/place/RLDestinationPlaceTipsViewController.h"
#include "app/place/RLDestinationTipEditViewController.h"
#include "app/place/RLTipCell.h"
#include "app/place/RLTipTagButton2.h"
#include "app/place/RLTipTagsView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "tests/app/place/PlaceTestSupport.h"
#include "tests/support/Fingers.h"

namespace placetest {
namespace {

// The path holds the place's type and identifier: 5 is the type of a point of interest, and 12 is
// the place that `open` shows by default. A test that opens another place needs a path of its own.
const char* const kTipsPath = "/destination/place/5/12/tips/";

// The defaults are relied on further down: author 3 is the user who signs in to edit a tip, and
// the two likes appear as the like button's title. An empty text becomes "Tip" and the identifier.
Json tipJson(uint64_t id, uint64_t author = 3, const std::string& text = "") {
    return {{"id", id},
            {"content", text.empty() ? "Tip " + std::to_string(id) : text},
            {"liked_count", 2},
            {"datetime", "2026-06-01 12:30:00"},
            {"user", userJson(author)}};
}
// Identifiers run on from `from`, so `tipList(21, 2)` holds tips 21 and 22. Giving each answer its
// own range lets a test tell which answer a tip came from.
Json tipList(uint64_t from, int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back(tipJson(from + static_cast<uint64_t>(i)));
    return list;
}
// One tag comes without a name and one with its own. The list puts its "all" tag in front, so this
// answer leads to three tags.
Json tagList() { return Json::array({{{"id", 4}, {"name", nullptr}}, {{"id", 12}, {"name", "Night life"}}}); }

class TipsList : public PlaceScreenTest {
protected:
    // Pushes the list as a user would reach it and, unless `wait` is false, returns once the first
    // page is in and the screen has settled. The checks are `EXPECT_` ones because GoogleTest's
    // `ASSERT_` macros return without a value and do not compile in a function that returns one.
    std::shared_ptr<RLDestinationPlaceTipsViewController> open(std::shared_ptr<OstraPlace> shown = nullptr,
                                                               bool wait = true) {
        auto list = RLDestinationPlaceTipsViewController::create();
        EXPECT_TRUE(list);
        list->place = shown ? shown : place(poiJson(12, "Kornhauskeller"));
        push(list);
        if (wait) {
            EXPECT_TRUE(rltest::runUntil([&] { return list->isModelLoaded(); }, 10, "the first page"));
            settle();
        }
        return list;
    }
    // The two lists stay apart as they do in the tip: built-in tags go to `tags`, the user's own
    // to `othertags`. The filter for a saved tip depends on both together.
    static std::shared_ptr<RLReview> tipWith(std::vector<std::shared_ptr<RLTipTag>> tags,
                                             std::vector<std::shared_ptr<RLTipTag>> own) {
        auto tip = std::make_shared<RLReview>();
        tip->tags = std::move(tags);
        tip->othertags = std::move(own);
        return tip;
    }
    static std::shared_ptr<RLTipTag> tag(int type, const char* name = nullptr) {
        return RLTipTag::tipTagWithType(type, name ? std::optional<std::string>(name) : std::nullopt);
    }
};

TEST_F(TipsList, PathsCarryTheCursorAndTheFilterUnlessItIsAll) {
    // The list is never pushed here, so the paths are built from its fields alone and no request
    // is sent.
    auto list = RLDestinationPlaceTipsViewController::create();
    list->place = place(poiJson(12, "Kornhauskeller"));
    struct Case {
        int filter;
        uint64_t cursor;
        std::optional<uint64_t> tipId;
        const char* path;
    };
    // Filter 2 stands for all tips and adds no `tag_id`, while -1 is a real filter and is sent. A
    // tip identifier takes the place of the cursor: with cursor 40 and tip 99 the path has
    // `tip_id=99` and no `start`.
    const Case cases[] = {
        {2, 0, std::nullopt, "destination/place/5/12/tips/?start=0"},
        {7, 40, std::nullopt, "destination/place/5/12/tips/?start=40&tag_id=7"},
        {-1, 0, std::nullopt, "destination/place/5/12/tips/?start=0&tag_id=-1"},
        {8, 40, 99, "destination/place/5/12/tips/?tip_id=99&tag_id=8"},
        {2, 0, 99, "destination/place/5/12/tips/?tip_id=99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        list->selectedTagType = c.filter;
        list->moreDataIndex = c.cursor;
        EXPECT_EQ(list->urlForLoadingModel(c.tipId), c.path);
    }
    // The slash belongs to the identifier, so it has to be sent as `%2F`. Left as it is, it would
    // split "C/H" into two path segments.
    list->place = place(countryJson("C/H", "Odd"));
    list->selectedTagType = 2;
    list->moreDataIndex = 0;
    EXPECT_EQ(list->urlForLoadingModel(), "destination/place/1/C%2FH/tips/?start=0");
    // Escaping cannot help with "..", since dots are ordinary characters in a URL and the segment
    // would still mean one level up. The list gives no path at all instead.
    list->place = place(countryJson("..", "Nowhere"));
    EXPECT_FALSE(list->urlForLoadingModel()) << "no request for an identifier that is no segment";
}

TEST_F(TipsList, TheCursorEndsOnNullTextNullOrNothing) {
    struct Case {
        const char* what;
        Json value;
        uint64_t cursor;
    };
    // A cursor of 0 means that no page follows. The server's end marks, a JSON null and the text
    // "<null>", both give it, and so does a value of an unusable type, while 120 is read alike
    // from a number and from a text.
    const Case cases[] = {
        {"null", nullptr, 0}, {"<null>", "<null>", 0}, {"a number", 120, 120}, {"a text", "120", 120},
        {"an object", Json::object(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RLDestinationPlaceTipsViewController::moreDataIndexFromJSON(&c.value), c.cursor);
    }
    // A null pointer stands for an answer that lacks the key altogether, as opposed to one that
    // holds a JSON null.
    EXPECT_EQ(RLDestinationPlaceTipsViewController::moreDataIndexFromJSON(nullptr), 0u) << "missing";
}

TEST_F(TipsList, TheTagRowGetsAllInFrontOnlyWhenTheServerNamesTags) {
    // An empty tag list must not leave a row holding nothing but "all", so the table's header
    // shrinks to height 0.
    api.on("GET", kTipsPath, Reply::json({{"tips", tipList(1, 3)}, {"tags", Json::array()}, {"next_start", nullptr}}));
    auto list = open();
    EXPECT_TRUE(list->tags.empty());
    EXPECT_EQ(list->tableView->tableHeaderView()->frame().height(), 0);
    EXPECT_EQ(list->tipCount(), 3u);
    (void)nav->popToRootViewControllerAnimated(false);
    // Lets the pop finish before the next list is pushed on the same navigation controller.
    rltest::advance(1);

    api.on("GET", kTipsPath, Reply::json({{"tips", tipList(1, 3)}, {"tags", tagList()}, {"next_start", 20}}));
    list = open();
    // Two tags from the server and "all", type 2, in front of them.
    ASSERT_EQ(list->tags.size(), 3u);
    EXPECT_EQ(list->tags[0]->tagType, 2);
    EXPECT_EQ(list->tags[0]->tagName(), core::localized("TIP_TAG_ALL"));
    EXPECT_EQ(list->tags[2]->tagName(), "Night life");
    // The table's header is 15 points taller than the tag row, and the next check shows that this
    // gap lies above the row.
    EXPECT_EQ(list->tableView->tableHeaderView()->frame().height(), list->tagHeader->frame().height() + 15);
    EXPECT_EQ(list->tagHeader->frame().y(), 15);
    EXPECT_TRUE(list->paginator->hasMorePage());
    EXPECT_EQ(list->tableView->contentOffset().y, list->tableView->tableHeaderView()->frame().height())
        << "the tag row is scrolled away after the first answer";
    // The rows lie below the grown header: the strip over the tips starts where the tag row
    // ends, the first tip right under it, whole at the top once the tag row is scrolled away.
    const double headerBottom = list->tableView->tableHeaderView()->frame().maxY();
    const auto strip = list->tableView->rectForHeaderInSection(0);
    auto firstRow = list->tableView->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    EXPECT_EQ(strip.y(), headerBottom);
    EXPECT_EQ(firstRow.y(), strip.maxY());
    // The first row must not start above the visible top, or part of it would be hidden after the
    // scroll.
    EXPECT_GE(firstRow.y(), list->tableView->contentOffset().y);
    auto firstCell = list->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    ASSERT_TRUE(firstCell);
    EXPECT_GE(firstCell->frame().y(), headerBottom);
    // A tap just below the top of the list lands on the first tip, not on the tag row.
    auto hit = list->tableView->hitTest({40, list->tableView->contentOffset().y + 4}, nullptr);
    bool inFirstTip = false;
    // The hit test gives the innermost view, which may be a label in the cell, so the search goes
    // up through the superviews until it meets the cell.
    for (auto v = hit; v; v = v->superview())
        if (v == firstCell) inFirstTip = true;
    EXPECT_TRUE(inFirstTip);
}

TEST_F(TipsList, PagingContinuesFromTheCursorAndEnds) {
    // The first answer gives its cursor as the text "120", and the second ends the list with the
    // text "<null>". Both forms are thus read on the way through a real request.
    api.on("GET", kTipsPath, [](const rltest::RecordedRequest& r) {
        if (r.queryValue("start") == "0")
            return Reply::json({{"tips", tipList(1, 20)}, {"tags", tagList()}, {"next_start", "120"}});
        return Reply::json({{"tips", tipList(21, 2)}, {"next_start", "<null>"}});
    });
    auto list = open();
    EXPECT_EQ(list->moreDataIndex, 120u);
    list->loadModelMore();
    waitForRequests(kTipsPath, 2);
    ASSERT_TRUE(rltest::runUntil([&] { return list->tipCount() == 22; }, 10, "the next page"));
    settle();
    // The next page is asked for with the server's cursor, 120, and not with the number of tips
    // already shown, which is 20.
    EXPECT_EQ(api.lastRequest().queryValue("start"), "120");
    // The list and its footer keep their own idea of whether more can come, and both have to see
    // the end.
    EXPECT_FALSE(list->hasMoreData());
    EXPECT_FALSE(list->paginator->hasMorePage());
    EXPECT_EQ(list->tags.size(), 3u) << "a next page leaves the tag row";
}

TEST_F(TipsList, AFailedNextPageEndsTheFootersLoadingAndAFirstPageToastsThePrompt) {
    // The answers are handed out in the order of the requests: a good first page, a failed next
    // page, then a failed first page for a new filter.
    api.onSequence("GET", kTipsPath,
                   {Reply::json({{"tips", tipList(1, 20)}, {"next_start", 20}}), Reply::json({{"prompt", "Busy"}}, 500),
                    Reply::json({{"prompt", "TIPS_GONE"}}, 500)});
    auto list = open();
    // The footer is set loading by hand, because calling `loadModelMore` directly skips the drag
    // that would do it. Without this the wait below could pass at once and prove nothing.
    list->paginator->beginLoading();
    list->loadModelMore();
    waitForRequests(kTipsPath, 2);
    ASSERT_TRUE(rltest::runUntil([&] { return !list->paginator->isLoading(); }, 10, "the footer's end"));
    EXPECT_TRUE(list->paginator->hasMorePage()) << "a drag asks again";
    EXPECT_EQ(list->tipCount(), 20u);

    // The toasts are counted first, since the history may already hold some from earlier steps.
    // Only one more than that can belong to the request for filter 7.
    const size_t toasts = ui::Toast::history().size();
    list->selectType(7);
    waitForRequests(kTipsPath, 3);
    ASSERT_TRUE(rltest::runUntil([&] { return ui::Toast::history().size() > toasts; }, 10, "the toast"));
    // The server's prompt is used as a key for the translated texts, not shown as it came.
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("TIPS_GONE"));
    EXPECT_EQ(list->tipCount(), 20u) << "the tips stay until an answer replaces them";
}

TEST_F(TipsList, AnAnswerOfAnEarlierFilterNeverReplacesTheList) {
    // Filter 4 answers 0.3 seconds late and filter 5 at once, so the answer to the earlier request
    // would arrive last. The identifiers tell the answers apart: 400 on for filter 4, 500 for
    // filter 5 and 1 on for the first page.
    api.on("GET", kTipsPath, [](const rltest::RecordedRequest& r) {
        if (r.queryValue("tag_id") == "4") return Reply::json({{"tips", tipList(400, 2)}}).after(0.3);
        if (r.queryValue("tag_id") == "5") return Reply::json({{"tips", tipList(500, 1)}});
        return Reply::json({{"tips", tipList(1, 5)}, {"tags", tagList()}});
    });
    auto list = open();
    // Counting starts after the first page is in, so that page's answer is not taken for one of
    // the two below.
    auto answered = countAnswers(kTipsPath);
    // The second choice follows without a wait, so the first request is still open when the filter
    // changes.
    list->selectType(4);
    list->selectType(5);
    ASSERT_TRUE(rltest::runUntil([&] { return list->tipCount() == 1; }, 10, "the second filter"));
    // Let the first filter's slow answer come and go (a cancelled request may
    // never be answered at all).
    letAnswersArrive(answered, 1, list->accessor());
    (void)rltest::runUntil([] { return false; }, 0.5);
    settle();
    // Stops here if the count is wrong, because the next line reads the front of the list and
    // needs it to hold a tip.
    ASSERT_EQ(list->tipCount(), 1u);
    EXPECT_EQ(list->tips->front()->remoteId, 500u);
    EXPECT_EQ(list->selectedTagType, 5);
}

TEST_F(TipsList, ASavedTipSetsTheFilterByItsOneTag) {
    struct Case {
        const char* what;
        std::shared_ptr<RLReview> tip;
        int filter;
        std::optional<std::string> tagParameter;
    };
    // A tip with exactly one tag, counting both lists together, sets the filter to that tag's
    // type. With none or several no single filter is sure to fit, so the list goes to all tips,
    // type 2, and sends no `tag_id`. One tag in each list makes two.
    const Case cases[] = {
        {"one built-in tag", tipWith({tag(8)}, {}), 8, "8"},
        {"one own tag", tipWith({}, {tag(-1, "night")}), -1, "-1"},
        {"no tag", tipWith({}, {}), 2, std::nullopt},
        {"two tags", tipWith({tag(8)}, {tag(-1, "night")}), 2, std::nullopt},
    };
    api.on("GET", kTipsPath, [](const rltest::RecordedRequest& r) {
        // Positions count from 0, so 25 names the 26th of the 30 tips. The first page has just
        // three, which makes the two answers easy to tell apart.
        if (r.queryValue("tip_id")) return Reply::json({{"tips", tipList(1, 30)}, {"position", 25}});
        return Reply::json({{"tips", tipList(1, 3)}});
    });
    auto list = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RLDestinationPlaceTipsViewController::filterForSavedTip(*c.tip), c.filter);
        // The identifier must be set before `reselect`, since it is what the request sends as
        // `tip_id`.
        c.tip->remoteId = 17;
        // One list goes through all four cases and its requests add up, so each round waits for
        // one more than it found.
        const size_t before = api.requestCount(kTipsPath);
        list->reselect(c.tip);
        waitForRequests(kTipsPath, before + 1);
        ASSERT_TRUE(rltest::runUntil([&] { return list->tipCount() == 30; }));
        settle();
        EXPECT_EQ(api.lastRequest().queryValue("tip_id"), "17");
        EXPECT_EQ(api.lastRequest().queryValue("tag_id"), c.tagParameter);
        EXPECT_EQ(list->selectedTagType, c.filter);
        // The tag row has a selection of its own, which must follow a filter that was not chosen
        // by tapping it.
        EXPECT_EQ(list->tagHeader->selectedType, c.filter);
        // Row 25 at the top, under the section's 3-point header.
        EXPECT_EQ(list->tableView->contentOffset().y + 3,
                  list->tableView->rectForRowAtIndexPath(ui::IndexPath::forRow(25, 0)).y());
    }
}

TEST_F(TipsList, APositionPastTheRowsScrollsNowhere) {
    api.on("GET", kTipsPath, [](const rltest::RecordedRequest& r) {
        // Position 9 lies beyond the three rows, where there is no row to scroll to.
        if (r.queryValue("tip_id")) return Reply::json({{"tips", tipList(1, 3)}, {"position", 9}});
        return Reply::json({{"tips", tipList(1, 3)}});
    });
    auto list = open();
    // Opening the list may have moved it, so it is put at the top to make any later scroll show.
    list->tableView->setContentOffset({0, 0});
    list->selectType(2, 3);
    waitForRequests(kTipsPath, 2);
    // The screen's request stays listed until its answer was handed over.
    ASSERT_TRUE(rltest::runUntil([&] { return list->accessor()->transportRequests().empty(); }, 10, "the answer"));
    settle();
    EXPECT_EQ(list->tipCount(), 3u) << "the answer was read";
    EXPECT_EQ(list->tableView->contentOffset().y, 0);
}

TEST_F(TipsList, RemovingTheLastTipReloadsEveryTip) {
    api.on("GET", kTipsPath, [](const rltest::RecordedRequest& r) {
        // Filter 7 holds a single tip, so removing it empties the list. The request without a tag
        // brings four, a count that neither earlier state of the filtered list has.
        if (r.queryValue("tag_id") == "7") return Reply::json({{"tips", Json::array({tipJson(5)})}});
        return Reply::json({{"tips", tipList(1, 4)}});
    });
    auto list = open();
    list->selectType(7);
    ASSERT_TRUE(rltest::runUntil([&] { return list->tipCount() == 1; }, 10, "the filtered page"));
    // This is a second object made from the same data, not the one in the list, so the removal has
    // to recognize the tip by its content.
    auto removed = RLReview::createWithData(tipJson(5));
    list->remove(removed);
    // The three requests are the first page, the filtered page and the reload that follows the
    // removal.
    waitForRequests(kTipsPath, 3);
    ASSERT_TRUE(rltest::runUntil([&] { return list->tipCount() == 4; }));
    EXPECT_EQ(list->selectedTagType, 2);
    EXPECT_FALSE(api.lastRequest().queryValue("tag_id"));
}

TEST_F(TipsList, RowHeightsFollowTheTextAndTheTagRows) {
    // With the fixed measure the expected heights can be worked out from the numbers in this test,
    // whatever fonts are installed.
    gfx::TextMeasurer::install(std::make_shared<gfx::FixedTextMeasurer>(0.5));
    auto tip = RLReview::createWithData(tipJson(1, 3, "Order the rösti and sit in the cellar"));
    // Measured the way the row does it: 14-point type, wrapped at words to a width of 290. All the
    // heights below are this text height plus a part for the tags.
    const double t = gfx::TextMeasurer::current()
                         .sizeOfText(*tip->text, *gfx::Font::systemFontOfSize(14), {290, 0}, gfx::LineBreakMode::WordWrap)
                         .height;
    // A tip without tags keeps the space of one tag row, so adding the first tag does not change
    // its height. The sum is rounded up, so a text height with a fraction loses nothing.
    EXPECT_EQ(RLTipCell::heightWithTip(tip), std::ceil(t + 118)) << "no tags measure one row";
    tip->tags = {tag(4), tag(5)};
    EXPECT_EQ(RLTipCell::heightWithTip(tip), std::ceil(t + 118)) << "one row of tags";
    // Eight long tags beside the two built-in ones are certain to need several rows at a width of
    // 214.
    for (int i = 0; i < 8; ++i) tip->othertags.push_back(tag(-1, "a long own tag"));
    // The tags are joined with the built-in ones first, because the order decides where the rows
    // break and so how high they become.
    const double h = RLTipTagsView::sizeWitTags([&] {
                         auto all = tip->tags;
                         all.insert(all.end(), tip->othertags.begin(), tip->othertags.end());
                         return all;
                     }(), 214).height;
    ASSERT_GT(h, 19);
    EXPECT_EQ(RLTipCell::heightWithTip(tip), std::ceil(t + h + 97));

    tip->tags.clear();
    tip->othertags = {tag(-1, "a long own tag"), tag(-1, "a long own tag"), tag(-1, "a long own tag")};
    // Three tags take 44 points in two rows. Added to the fixed 97 points they give the 141
    // expected in the next check.
    ASSERT_EQ(RLTipTagsView::sizeWitTags(tip->othertags, 214).height, 44);
    EXPECT_EQ(RLTipCell::heightWithTip(tip), std::ceil(t + 141)) << "two rows of tags";

    // The row lays itself out to that height.
    auto cell = RLTipCell::create();
    // The row gets its computed height before `updateUI` so that the checks compare two separate
    // results: the height worked out in advance and where the last control really ends.
    cell->setFrame({0, 0, 320, RLTipCell::heightWithTip(tip)});
    cell->tip = tip;
    cell->updateUI();
    // The like button is the lowest control and leaves 12 points below it. If the layout and
    // `heightWithTip` drift apart, this sum no longer matches.
    EXPECT_EQ(cell->likeButton->frame().maxY() + 12, RLTipCell::heightWithTip(tip));
    // 320 points of row width less a margin of 15.
    EXPECT_EQ(cell->likeButton->frame().maxX(), 305);
    EXPECT_EQ(cell->likeButton->titleForState(ui::ControlStateNormal), "2");

    // Drawn again with one tag (a reused row), the row shows that tag alone.
    tip->othertags = {tag(-1, "quiet")};
    cell->updateUI();
    // The row showed three tags before. One subview left means that the old buttons were taken out
    // and not just covered.
    ASSERT_EQ(cell->tagsView->subviews().size(), 1u);
    auto only = std::dynamic_pointer_cast<RLTipTagButton2>(cell->tagsView->subviews().front());
    ASSERT_TRUE(only);
    EXPECT_EQ(only->tipTag->tagName(), std::optional<std::string>("quiet"));
}

TEST_F(TipsList, TheAddButtonSignedOutOnlyAsksForASignIn) {
    api.on("GET", kTipsPath, Reply::json({{"tips", tipList(1, 2)}}));
    // No user is signed in throughout this test, which is what both taps depend on.
    auto list = open();
    ASSERT_TRUE(ui::sim::tap(list->addbutton));
    rltest::drain();
    EXPECT_EQ(nav->topViewController(), list) << "no editor";
    auto prompt = OstraModel::sharedInstance()->visibleViewController();
    // The prompt is accepted either as the visible screen or as one presented by the navigation
    // controller. `FakeScreen<73>` takes the place of the real sign-in screen.
    EXPECT_TRUE(std::dynamic_pointer_cast<FakeScreen<73>>(prompt) ||
                std::dynamic_pointer_cast<FakeScreen<73>>(nav->presentedViewController()))
        << "the sign-in prompt";
    // The prompt closed; another user's tip takes no tap.
    ASSERT_TRUE(prompt);
    rltest::advance(1);  // the prompt's presentation ends
    // The prompt is closed through the screen that presented it. It has to be gone before the next
    // tap, or the row would lie beneath it.
    auto presenter = prompt->presentingViewController();
    ASSERT_TRUE(presenter);
    ASSERT_TRUE(presenter->dismissViewControllerAnimated(false));
    rltest::advance(1);
    ASSERT_TRUE(rltest::tapRow(list->tableView, ui::IndexPath::forRow(0, 0)));
    rltest::drain();
    EXPECT_EQ(nav->topViewController(), list);
}

TEST_F(TipsList, TheOwnTipOpensTheEditorAndANewTipNamesTheListsPlace) {
    // User 3 is the default author in `tipJson`, so every tip in this list is the user's own.
    signIn(3);
    // The city has type 3 and identifier 7, hence a path other than `kTipsPath`.
    api.on("GET", "/destination/place/3/7/tips/", Reply::json({{"tips", tipList(1, 2)}}));
    auto list = open(place(cityJson(7, "Zürich")));
    ASSERT_TRUE(rltest::tapRow(list->tableView, ui::IndexPath::forRow(1, 0)));
    auto editor = std::dynamic_pointer_cast<RLDestinationTipEditViewController>(settledTop());
    ASSERT_TRUE(editor);
    // The editor gets the very tip object the list holds, not a copy, so changes made there reach
    // the list's tip.
    EXPECT_EQ(editor->tip, list->tips->at(1));
    // The action lets the editor tell the list that a tip was removed. A new tip is not in the
    // list yet, so the editor opened by the add button gets none.
    EXPECT_TRUE(editor->tipRemovedAction);
    (void)nav->popViewControllerAnimated(false);
    rltest::advance(1);

    ASSERT_TRUE(ui::sim::tap(list->addbutton));
    editor = std::dynamic_pointer_cast<RLDestinationTipEditViewController>(settledTop());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->tip->placeName, "Zürich");
    EXPECT_FALSE(editor->tipRemovedAction);
    // The type goes out as a number and the identifier as a text. City identifiers are numbers
    // here, but a country's is a text such as "CH", so one form serves both.
    const Json form = editor->tip->uploadForm();
    EXPECT_EQ(form["target_type"], 3);
    EXPECT_EQ(form["target_id"], "7");
    EXPECT_EQ(form["place_name"], "Zürich");
}

TEST_F(TipsList, BadAnswersGiveTheTipsThatParse) {
    struct Case {
        const char* what;
        Json answer;
        size_t tips;
        size_t tags;
    };
    // A usable part survives beside a broken one: without tips the tag row still gets its two tags
    // and "all", which makes three. Of four entries only the real tip counts, and tags that do not
    // parse leave the row empty, without an "all" on its own. A bare array gives nothing, even
    // with a good tip in it.
    const Case cases[] = {
        {"not an object", Json::array({tipJson(1)}), 0, 0},
        {"no tips", {{"tags", tagList()}}, 0, 3},
        {"entries that are no tips", {{"tips", {1, nullptr, "x", tipJson(4)}}, {"tags", {1, "y"}}}, 1, 0},
        {"tips of a wrong type", {{"tips", "many"}, {"next_start", 20}}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case replaces the answer for the path before it opens a new list, and leaves that
        // list before the next case.
        api.on("GET", kTipsPath, Reply::json(c.answer));
        auto list = open();
        EXPECT_EQ(list->tipCount(), c.tips);
        EXPECT_EQ(list->tags.size(), c.tags);
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

TEST_F(TipsList, TheListDrawsInBothLanguages) {
    Json tips = tipList(1, 4);
    // The second tip gets a text long enough to wrap, and the layout is checked on that row
    // further down.
    tips[1]["content"] = "A long tip about the cellar: order the rösti, sit downstairs, and book a table on weekends.";
    api.on("GET", kTipsPath, Reply::json({{"tips", tips}, {"tags", tagList()}, {"next_start", 4}}));
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        // The language is chosen before the list is made, so that texts set while it is built are
        // already in that language.
        core::setPreferredLanguages({language});
        auto list = open();
        // The first answer scrolls the tag row out of sight. It is brought back here so that the
        // picture includes it.
        list->showTagsHeader();
        window->layoutIfNeeded();
        const auto png = home.root() / (std::string("tips_") + language + ".png");
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        // The size does no more than rule out an empty picture, as the file's exact length depends
        // on the drawing.
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
        EXPECT_EQ(list->ostraTitle(), "Kornhauskeller");
        EXPECT_EQ(list->addbutton->titleForState(ui::ControlStateNormal), core::localized("ADD_TIP"));
        auto row = std::dynamic_pointer_cast<RLTipCell>(cellAt(*list->tableView, 1));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->nameLabel->text(), "user3");
        // At least 10 points must stay between the end of the wrapped text and the like button,
        // whatever the language.
        EXPECT_LE(row->contentLabel->frame().maxY() + 10, row->likeButton->frame().y());
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
    // The language is a setting of the whole process, so it is put back for the tests that run
    // after this one.
    core::setPreferredLanguages({"en"});
}

}  // namespace
}  // namespace placetest

// The tablet user page: header buttons by relation and owner, panes, pane
// requests, the map block and its stamps, loading and bad answers.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/pad/RLPadContainerCell.h"
#include "app/pad/RLPadRootTabBarController.h"
#include "app/pad/RLPadTripCreateViewController.h"
#include "app/pad/RLPadUserPageViewController.h"
#include "app/pad/RLPadUserDetailsTitleView.h"
#include "app/pad/RLPadUserPMViewController.h"
#include "app/pad/RLPadUserTripsViewController.h"
#include "app/pad/RLPadUserViewController.h"
#include "app/pad/RLPadWebViewController.h"
#include "app/people/OstraPassportInfo.h"
#include "app/people/RLViewController+RLRelation.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/geo/MapGeometry.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "tests/support/Fingers.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Toast.h"
#include "tests/app/pad/PadTestSupport.h"
#include "tests/support/ShownLabels.h"

namespace {

using padtest::PadTest;
using padtest::Reply;

// The likes (45) and wishes (7) differ so that a test can tell which field reached which count
// button. Without `places` the profile carries an empty object, which the map test counts as no
// pins; null can be passed too and goes out as it is.
Json profileJson(uint64_t id, int relation, const Json& places = Json::object()) {
    Json user = padtest::userJson(id, "user" + std::to_string(id), relation);
    user["recommendations"] = 3;
    user["likes"] = 45;
    user["wish_to_go_count"] = 7;
    user["places"] = places;
    return user;
}

// Parses the same dictionary the fake server answers with, so a user handed to a page and the
// profile read for it agree on name and counts. Two calls with one id give two separate objects,
// which the count notification test relies on.
std::shared_ptr<OstraUserInfo> someone(uint64_t id, int relation = 1) {
    return OstraUserInfo::userInfoFromDict(profileJson(id, relation));
}

// Each entry has just a name ("c0", "c1" and so on), which is enough where a test counts stamps. A
// count of 0 gives an empty list, the case of a user without stamps.
std::vector<std::shared_ptr<OstraPassportInfo>> passports(int count) {
    std::vector<std::shared_ptr<OstraPassportInfo>> out;
    for (int i = 0; i < count; ++i)
        out.push_back(OstraPassportInfo::passportInfoFromDict({{"name", "c" + std::to_string(i)}}));
    return out;
}

// Two left panels matter in these tests: the holder's carries the sign-in screen, the page's
// carries the panes. The holder is therefore kept as a member, so that a test can ask each of them
// which one is open.
class UserPageTest : public PadTest {
protected:
    // A pushed page of `user` inside its holder (which hosts the sign-in panel).
    std::shared_ptr<RLPadUserViewController> openPage(const std::shared_ptr<OstraUserInfo>& user) {
        // A fresh holder is made for each call, and the member then points at the new one. Checks
        // made through `holder` after a second call speak of the new page, not of the one before.
        holder = pad::makeScreen<RLPadUserPageViewController>();
        if (!holder) return nullptr;
        // A page shown without a user takes the signed-in one, as the first test checks, so the
        // user is handed over before the holder goes on screen.
        holder->setUser(user);
        // The first call pushes. Once a stack exists, from an earlier call or from startRoot, its
        // whole content is replaced by the new holder, so a test that opens several pages in a
        // loop does not pile them up. A test that needs something under the page must push the
        // holder itself.
        if (!nav) {
            push(holder);
        } else {
            nav->setViewControllers({holder}, false);
            rltest::drain();
            window->layoutIfNeeded();
        }
        // The page is taken to be the holder's first child. No child, or one of another type,
        // gives null, so callers assert the result before they use it.
        auto children = holder->childViewControllers();
        auto page = children.empty() ? nullptr : std::dynamic_pointer_cast<RLPadUserViewController>(children.front());
        settle();
        return page;
    }
    static std::string title(const std::weak_ptr<ui::Button>& button) {
        auto b = button.lock();
        return b ? b->titleForState(ui::ControlStateNormal).value_or("") : std::string("<none>");
    }
    // A button that no longer exists counts as hidden. Expecting false here therefore proves two
    // things at once: the button is there and it shows.
    static bool hidden(const std::weak_ptr<ui::Button>& button) {
        auto b = button.lock();
        return !b || b->isHidden();
    }
    // Gives the title of the pane only while the panel is open, else an empty string. One
    // comparison with a pane constant thus checks both that a pane shows and that it is the right
    // one.
    static std::string paneTitle(const std::shared_ptr<RLPadUserViewController>& page) {
        auto content = page->leftPanelContentViewController.lock();
        return page->isLeftPanelShown() && content ? content->title() : std::string();
    }
    // Filled by openPage, or by a test that pushes its own holder. It stays null in tests that
    // push the page directly.
    std::shared_ptr<RLPadUserPageViewController> holder;
};

// The page is made without a holder and without setUser, so the user it ends up with can only come
// from the signed-in account.
TEST_F(UserPageTest, APageWithoutAUserShowsTheSignedInUserWithoutMessageAndRelation) {
    auto me = signIn(1, "demo");
    api.on("GET", "/users/1/", Reply::json(profileJson(1, 5)));
    auto page = pad::makeScreen<RLPadUserViewController>();
    ASSERT_TRUE(page);
    push(page);
    settle();
    // Pointers are compared, so the page must hold the very object that signIn returned and not
    // another one with the same id. The embedded trips list is held to the same rule below.
    EXPECT_EQ(page->user, me);
    EXPECT_TRUE(hidden(page->messageButton));
    EXPECT_TRUE(hidden(page->relationButton));
    EXPECT_FALSE(hidden(page->inviteButton));
    auto trips = page->tripsViewController.lock();
    ASSERT_TRUE(trips) << "the trips list is embedded";
    EXPECT_EQ(trips->user, me);
    EXPECT_EQ(trips->view()->superview(), page->tripsEmbedView.lock());
}

// Every visible label and button under `view`, with its frame in `in`'s coordinates.
void collectTexts(const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::View>& in,
                  std::vector<std::pair<std::shared_ptr<ui::View>, ui::Rect>>& out) {
    // A hidden view ends the walk for everything under it, so a label inside a hidden block is
    // left out even if its own flag says it shows.
    if (!view || view->isHidden()) return;
    // The walk stops at a label or a button. A button stands for its own title, which is not
    // listed a second time, and the frame recorded is the button's.
    if (std::dynamic_pointer_cast<ui::Label>(view) || std::dynamic_pointer_cast<ui::Button>(view)) {
        out.emplace_back(view, view->convertRectToView(view->bounds(), in));
        return;
    }
    // `in` is passed down unchanged, so frames found at different depths share one coordinate
    // system and can be compared with the same bounds.
    for (const auto& sub : view->subviews()) collectTexts(sub, in, out);
}

// Adds a page that opens straight on its loaded trips. The page is pushed without a holder or a
// user, which makes it the own page of whoever is signed in.
class UserPageTripsTest : public UserPageTest {
protected:
    // The own page in the window, its trips list loaded with `trips`.
    // (Each its own user: no cached page of another comes first.)
    std::shared_ptr<RLPadUserTripsViewController> openOwnTrips(uint64_t me, const Json& trips) {
        // The answers are registered under the id that signs in, so both paths must be built from
        // `me`. They have to be in place before the push below, which sets the page reading.
        signIn(me, "demo");
        const std::string path = "/users/" + std::to_string(me) + "/";
        api.on("GET", path, Reply::json(profileJson(me, 5)));
        api.on("GET", path + "trips/", Reply::json({{"trips", trips}, {"trip_count", trips.size()}}));
        auto page = pad::makeScreen<RLPadUserViewController>();
        if (!page) return nullptr;
        push(page);
        settle();
        auto list = page->tripsViewController.lock();
        // The wait compares the number of trips, so it ends once the whole list has arrived. A
        // list that is missing or late gives null, and the caller's assertion then stops the test.
        if (!list || !rltest::runUntil([&] { return list->trips && list->trips->size() == trips.size(); }, 10, "trips"))
            return nullptr;
        // Cells are made after the trips arrive. Settling and laying out once more lets callers
        // measure frames that belong to the loaded list.
        settle();
        window->layoutIfNeeded();
        return list;
    }
    // The 33 waypoints and 5 recommendations are read back by the large tile's test as "33
    // moments" and "5 favourites", so those figures must change together. The trip's owner is user
    // 1 whoever opens the list.
    static Json tripJson(uint64_t id, const std::string& name, const std::string& summary = "") {
        return {{"id", id}, {"name", name}, {"summary", summary}, {"waypoints", 33}, {"recommendations", 5},
                {"user", padtest::userJson(1, "demo")}};
    }
};

// The trips list is laid out at its row width before the page gives it its
// own: every tile and its texts must still lie inside the row shown.
TEST_F(UserPageTripsTest, TheEmbeddedTripTilesFitTheirRows) {
    Json trips = Json::array();
    // A long name takes two lines and pushes the rest of the tile's info down.
    trips.push_back(tripJson(100, "A long walk along the shores of three lakes and over two passes", "Summer"));
    trips.push_back(tripJson(101, "From the old town over the bridges to the lake and back by boat"));
    // Short names fill up the list: trip 100 goes on the large tile, 101 to 103 on the small ones
    // under it. A long and a short name can then stand next to each other in one row.
    for (uint64_t id = 102; id < 104; ++id) trips.push_back(tripJson(id, "trip" + std::to_string(id)));
    auto list = openOwnTrips(1, trips);
    ASSERT_TRUE(list);
    auto table = list->table();
    ASSERT_TRUE(table);
    // Measures the cells on screen. At least two are required, since with the large tile alone the
    // checks on the small tiles would pass without having looked at one.
    const auto cells = table->visibleCells();
    ASSERT_GE(cells.size(), 2u) << "the large tile and a row of tiles";
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell->className());
        const ui::Rect bounds = cell->contentView()->bounds();
        std::vector<std::pair<std::shared_ptr<ui::View>, ui::Rect>> texts;
        collectTexts(cell->contentView(), cell->contentView(), texts);
        ASSERT_FALSE(texts.empty());
        for (const auto& [view, frame] : texts) {
            SCOPED_TRACE(view->className() + " " + view->accessibilityIdentifier);
            EXPECT_GE(frame.x(), 0);
            EXPECT_LE(frame.maxX(), bounds.width()) << "a text of the tile runs past the row's edge";
            EXPECT_LE(frame.maxY(), bounds.height()) << "a text of the tile runs past the row's bottom";
        }
        // Runs for rows of small tiles; the large tile's cell fails the cast and is done. A slot
        // without a trip may be hidden, and its frame means nothing, so hidden tiles are passed
        // over.
        if (auto row = std::dynamic_pointer_cast<RLPadContainerCell>(cell))
            for (int i = 0; i < row->dataCount(); ++i)
                if (auto tile = row->tileAt(i); tile && !tile->isHidden()) {
                    EXPECT_GE(tile->frame().x(), 0);
                    EXPECT_LE(tile->frame().maxX(), bounds.width()) << "tile " << i;
                    // Nothing of a tile (its info block grown by a long name) reaches past it.
                    for (const auto& part : tile->subviews())
                        EXPECT_EQ(tile->bounds().intersection(part->frame()), part->frame())
                            << "tile " << i << ": " << part->className() << " runs past the tile";
                }
    }
}

// The first trip's large tile is the hot-trips grid's: it shows the trip's
// summary in its bubble on the cover, or no bubble without one; its counts lie
// under its place line.
// Without a trip the page says so where the trips would be; on the own page
// a button starts one, as the trip tab does (the new-trip panel over the
// frame). Another user's empty page only says so.
TEST_F(UserPageTripsTest, AnEmptyTripsListSaysSoAndTheOwnPageStartsATrip) {
    // Each turn signs in and builds the tabbed frame anew under its language, so the texts are
    // made in that language and not carried over from the turn before.
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        core::setPreferredLanguages({language});
        signIn(1, "demo");
        api.on("GET", "/users/1/", Reply::json(profileJson(1, 5)));
        api.on("GET", "/users/1/trips/", Reply::json({{"trips", Json::array()}, {"trip_count", 0}}));
        startRoot();
        touchTab(2);
        settle();
        auto page = std::dynamic_pointer_cast<RLPadUserViewController>(root->childViewControllerWithTitle(pad::kUserTabTitle));
        ASSERT_TRUE(page);
        auto list = page->tripsViewController.lock();
        ASSERT_TRUE(list);
        // An empty view that is gone and one that is still hidden both mean "not yet". Waiting for
        // it to show keeps the checks below from running before the empty answer has arrived.
        ASSERT_TRUE(rltest::runUntil([&] { auto e = list->emptyView.lock(); return e && !e->isHidden(); }, 10,
                                     "the empty list's word"));
        EXPECT_EQ(list->emptyLabel.lock()->text(), core::localized("PAD_USER_NO_TRIPS_SELF"));
        auto start = list->startTripButton.lock();
        ASSERT_TRUE(start && !start->isHidden());
        // Both inside the trips area, under its title.
        const auto area = page->tripsEmbedView.lock();
        const auto inArea = start->convertRectToView(start->bounds(), area);
        // An intersection equals the button's own frame only when the button lies wholly inside
        // the area. A button from y 280 to 320 in an area 300 high would be cut to 280 to 300 and
        // fail. Other tests here use the same check.
        EXPECT_EQ(area->bounds().intersection(inArea), inArea) << "the button lies in the trips area";
        ASSERT_TRUE(ui::sim::tap(start)) << "the button takes the finger";
        settle(0.5);
        bool panel = false;
        // The panel is looked for among the root's children and not the page's, because it lies
        // over the whole frame. The search goes by type, so its place among the other children
        // does not matter.
        for (const auto& child : root->childViewControllers())
            panel = panel || std::dynamic_pointer_cast<RLPadTripCreateViewController>(child) != nullptr;
        EXPECT_TRUE(panel) << "the new-trip panel lies over the frame";

        // Another user's page: the word of others, no button.
        api.on("GET", "/users/7/", Reply::json(profileJson(7, 1)));
        api.on("GET", "/users/7/trips/", Reply::json({{"trips", Json::array()}, {"trip_count", 0}}));
        // startRoot has already set the stack, so openPage replaces its content: the frame with
        // the open trip panel leaves the stack before the other user's page comes up.
        auto other = openPage(someone(7, 1));
        ASSERT_TRUE(other);
        auto others = other->tripsViewController.lock();
        ASSERT_TRUE(others);
        ASSERT_TRUE(rltest::runUntil([&] { auto e = others->emptyView.lock(); return e && !e->isHidden(); }, 10,
                                     "the other's empty list"));
        // The own page and another user's page take their wording from different keys, and the
        // start button is hidden on the latter.
        EXPECT_EQ(others->emptyLabel.lock()->text(), core::localized("NO_TRIPS_FRIENDS"));
        EXPECT_TRUE(others->startTripButton.lock()->isHidden());
    }
    // Other tests compare English wording literally, such as "33 moments", so the language is put
    // back.
    core::setPreferredLanguages({"en"});
}

TEST_F(UserPageTripsTest, TheFirstTripsLargeTileShowsItsSummary) {
    struct Case {
        const char* summary;
        bool bubble;
    };
    const Case cases[] = {{"Three lakes, two passes and a week of sun.", true}, {"", false}};
    // Counted up before use, so the two cases run as users 11 and 12, with trips 111 and 211, then
    // 112 and 212. No id is shared between the cases, so nothing read for the first can answer for
    // the second.
    uint64_t me = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        ++me;
        Json trips = Json::array({tripJson(100 + me, "Lakes", c.summary), tripJson(200 + me, "Passes")});
        auto list = openOwnTrips(me, trips);
        ASSERT_TRUE(list);
        auto table = list->table();
        auto top = std::dynamic_pointer_cast<RLPadUserTripsTopCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
        ASSERT_TRUE(top) << "the first row is the large tile, on screen";
        auto bubble = top->tripSummaryContainerView;
        // To count as shown the bubble must be unhidden and also attached to the window. For the
        // trip without a summary either one missing is enough.
        EXPECT_EQ(!bubble->isHidden() && bubble->window() != nullptr, c.bubble);
        if (c.bubble) {
            EXPECT_EQ(top->tripSummaryLabel->text(), c.summary);
            const auto shown = bubble->convertRectToView(bubble->bounds(), top->contentView());
            EXPECT_EQ(top->contentView()->bounds().intersection(shown), shown) << "the bubble lies inside the tile";
            // The cover is converted to the content view as well, because the bubble's bottom edge
            // can be compared with it only in the same coordinates.
            const auto cover = top->tripCoverContainerView->convertRectToView(top->tripCoverContainerView->bounds(),
                                                                             top->contentView());
            EXPECT_LE(shown.maxY(), cover.maxY()) << "on the cover, not over the trip's texts";
        }
        EXPECT_EQ(top->waypointCount->currentTitle().value_or(""), "33 moments");
        EXPECT_EQ(top->favCount->currentTitle().value_or(""), "5 favourites");
        EXPECT_GE(top->waypointCount->frame().minY(), top->tripLocationLabel->frame().maxY());
        // The favourites count starts exactly 30 after the end of the moments count, so it moves
        // along when the moments text gets wider instead of standing at a fixed place.
        EXPECT_EQ(top->favCount->frame().minX(), top->waypointCount->frame().maxX() + 30);
        // A finger on the large tile opens its trip.
        ASSERT_TRUE(rltest::tapRow(table, ui::IndexPath::forRow(0, 0)));
        settle(0.5);
        auto opened = std::dynamic_pointer_cast<padtest::TripPageStandIn>(nav->topViewController());
        ASSERT_TRUE(opened) << "the trip page is pushed";
        // The pushed page receives its trip under the key "trip". The id tells the first trip from
        // the second: 111 against 211 in the first case.
        auto target = opened->object<OstraTrip>("trip");
        ASSERT_TRUE(target);
        EXPECT_EQ(target->travelId, 100 + me);
        // The trip page is taken off and the stack is dropped, so that the next case pushes its
        // page with no stack left over from this one.
        nav->popToRootViewControllerAnimated(false);
        settle();
        nav.reset();
    }
}

TEST_F(UserPageTest, TheRelationButtonFollowsTheRelation) {
    signIn(1);
    struct Case {
        int relation;
        const char* titleKey;  // nullptr: left as it was
        bool messageHidden;
    };
    // Relations 0 and 1 both offer to follow, 2 and 4 have titles of their own, and 3 and 5 leave
    // the title alone. Relation 5, the one the own profile carries in these tests, is also the one
    // that hides the message button.
    const Case cases[] = {{0, "FOLLOW", false}, {1, "FOLLOW", false}, {2, "FOLLOWED", false},
                          {4, "FRIEND", false}, {5, nullptr, true},    {3, nullptr, false}};
    // The page keeps this same object. Changing its relation here and calling updateUIRelation is
    // therefore enough to see the new state, with no further answer from the server.
    auto user = someone(7, 2);
    auto page = openPage(user);
    ASSERT_TRUE(page);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relation);
        // Start from a known title so that "unchanged" shows.
        page->relationButton.lock()->setTitle("before");
        user->setRelation(c.relation);
        page->updateUIRelation();
        // Relation 5 hides the message button but not this one. The invite button stays hidden in
        // all six cases, since the page belongs to user 7 and not to the signed-in user.
        EXPECT_FALSE(hidden(page->relationButton));
        EXPECT_EQ(title(page->relationButton), c.titleKey ? core::localized(c.titleKey) : std::string("before"));
        EXPECT_EQ(hidden(page->messageButton), c.messageHidden);
        EXPECT_TRUE(hidden(page->inviteButton));
    }
}

// The relation's title sits whole right of the mark its picture draws on
// the left (plus, tick, two heads), in either language.
TEST_F(UserPageTest, TheRelationTitleClearsItsMark) {
    signIn(1);
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        core::setPreferredLanguages({language});
        auto user = someone(7, 2);
        auto page = openPage(user);
        ASSERT_TRUE(page);
        // These three relations cover the three different titles: follow, followed and friend.
        for (int relation : {1, 2, 4}) {
            SCOPED_TRACE(relation);
            user->setRelation(relation);
            page->updateUIRelation();
            auto button = page->relationButton.lock();
            ASSERT_TRUE(button && !button->isHidden());
            // The title has just been changed, so the label still has the frame of the old one
            // until the button is laid out again.
            button->layoutIfNeeded();
            auto label = button->titleLabel();
            const auto text = label->frame();
            // The width the text needs on one line is measured apart from the label. The label
            // must be at least that wide, or the title would be cut; the half point allowed below
            // takes up rounding.
            const double width = gfx::TextMeasurer::current().lineWidth(label->text(), *label->font());
            EXPECT_GE(text.minX(), RLPadUserViewController::kRelationMarkWidth + 1) << label->text() << " touches the mark";
            EXPECT_LE(text.maxX(), button->bounds().width());
            EXPECT_GE(text.width() + 0.5, width) << label->text() << " is cut";
        }
    }
    core::setPreferredLanguages({"en"});
}

// No signIn is called here, and the relation is -1, the value these tests use for a profile read
// by nobody in particular. Everything that needs an account must then lead to the sign-in panel.
TEST_F(UserPageTest, SignedOutTheInboxMessageAndRelationOpenTheSignInPanel) {
    api.on("GET", "/users/7/", Reply::json(profileJson(7, -1)));
    auto page = openPage(someone(7, -1));
    ASSERT_TRUE(page);
    // The loading cover counts as gone when it is hidden or no longer exists. Tapping earlier
    // could meet the cover instead of the button, so tests that tap on a loaded page wait in this
    // way first.
    ASSERT_TRUE(rltest::runUntil([&] { auto l = page->loadingContainerView.lock(); return !l || l->isHidden(); }, 10,
                                 "the profile"));
    EXPECT_EQ(title(page->relationButton), core::localized("FOLLOW")) << "no relation known: it offers to follow";
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    // Another user's page has no inbox button: a direct request asks for that pane.
    const Case cases[] = {{"inbox",
                           [&] {
                               // setUser stores the pane request and updateUIDirectAccess carries
                               // it out, so the order of the two calls matters. The page's own
                               // user is passed again so that nothing but the request changes.
                               page->setUser(page->user, ui::Value(std::string(paduser::kPaneInbox)), ui::Value());
                               page->updateUIDirectAccess();
                           }},
                          {"message", [&] { ASSERT_TRUE(ui::sim::tap(page->messageButton.lock())); }},
                          {"relation", [&] { ASSERT_TRUE(ui::sim::tap(page->relationButton.lock())); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        settle();
        // Sign-in opens in the holder's panel while the page's own panel stays shut. Asking only
        // one of the two would not tell a sign-in screen from a pane.
        EXPECT_TRUE(holder->isLeftPanelShown());
        auto content = holder->leftPanelContentViewController.lock();
        ASSERT_TRUE(content);
        EXPECT_EQ(content->title(), pad::kSegueAuth);
        EXPECT_FALSE(page->isLeftPanelShown()) << "no pane opens";
        // The panel is closed after each case. Otherwise the next one would find it open already
        // and pass without its control having done anything.
        holder->hideAuthView();
        settle();
    }
    // Panes that need nobody open.
    ASSERT_TRUE(ui::sim::tap(page->favCountButton.lock()));
    settle();
    EXPECT_EQ(paneTitle(page), paduser::kPaneFav);
}

TEST_F(UserPageTest, AFollowTappedAfterSigningInOnAPageReadSignedOutAsksTheRelationAndFollows) {
    api.on("GET", "/users/7/", Reply::json(profileJson(7, -1)));
    auto user = someone(7, -1);
    auto page = openPage(user);
    ASSERT_TRUE(page);
    ASSERT_TRUE(rltest::runUntil([&] { auto l = page->loadingContainerView.lock(); return !l || l->isHidden(); }, 10,
                                 "the profile"));
    // Signed in meanwhile (from the panel); the page still holds the relation it read signed out.
    signIn(1);
    // The answers are changed before the tap because the tap sets off the requests. The profile
    // now gives relation 1 in place of the -1 the page still holds.
    api.on("GET", "/users/7/", Reply::json(profileJson(7, 1)));
    api.on("POST", "/accounts/followings/", Reply::json({{"ok", true}}));
    ASSERT_TRUE(ui::sim::tap(page->relationButton.lock()));
    // Exactly one follow must go out. The title is waited for separately, since the page changes
    // it after the answer and not with the tap.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/followings/") == 1; }, 10, "the follow"));
    ASSERT_TRUE(rltest::runUntil([&] { return title(page->relationButton) == core::localized("FOLLOWED"); }, 10,
                                 "the page shows the follow"));
    // The object handed to the page is updated too: its relation has gone from -1 to 2, the value
    // whose title is FOLLOWED.
    EXPECT_EQ(user->relation(), 2);
}

// The sheet the relation button brings on another user's page, whatever
// the relation, is a box whose arrow's tip touches that button, shadowed
// so it stands out from the page under it, and leaves the button in view.
TEST_F(UserPageTest, TheRelationSheetOnAUserPagePointsAtTheRelationButton) {
    struct Case {
        uint64_t user;
        int relation;
        const char* sheet;  // a button the sheet offers
    };
    signIn(1);
    // A tap at relation 1 posts a follow, as in the test before, so that request needs an answer
    // here as well.
    api.on("POST", "/accounts/followings/", Reply::json({{"ok", true}}));
    for (const Case& c : {Case{7, 1, "FOLLOW_SUCCEED_FRIEND"}, Case{8, 2, "CANCEL_FOLLOW"}, Case{9, 4, "DEFRIEND"}}) {
        SCOPED_TRACE(c.relation);
        api.on("GET", "/users/" + std::to_string(c.user) + "/", Reply::json(profileJson(c.user, c.relation)));
        auto page = openPage(someone(c.user, c.relation));
        ASSERT_TRUE(page);
        ASSERT_TRUE(rltest::runUntil([&] { auto l = page->loadingContainerView.lock(); return !l || l->isHidden(); },
                                     10, "the profile"));
        auto button = page->relationButton.lock();
        ASSERT_TRUE(ui::sim::tap(button)) << "the relation button takes the finger";
        ASSERT_TRUE(rltest::runUntil([] { return !ui::ActionSheet::visibleSheets().empty(); }, 10, "the sheet"));
        // The last sheet in the list is taken as the one this tap brought up. That holds because
        // each turn dismisses its sheet before the next begins.
        auto sheet = ui::ActionSheet::visibleSheets().back();
        bool offered = false;
        // The button is looked for by its title, so the order in which the sheet lists its choices
        // is left free.
        for (int i = 0; i < sheet->numberOfButtons(); ++i)
            offered = offered || sheet->buttonTitleAtIndex(i) == core::localized(c.sheet);
        EXPECT_TRUE(offered) << "not the sheet of this relation";
        // With no target view the conversion gives window coordinates. The frames of the arrow and
        // the box are compared with this rectangle as they are, so both have to be placed in
        // window coordinates too.
        const ui::Rect shown = button->convertRectToView(button->bounds(), nullptr);
        auto arrow = sheet->arrowView();
        ASSERT_TRUE(arrow) << "the box points at nothing";
        ASSERT_TRUE(arrow->window()) << "the arrow is not on screen";
        EXPECT_FALSE(arrow->isHidden());
        const ui::Rect tip = arrow->frame();
        EXPECT_GE(tip.midX(), shown.minX());
        EXPECT_LE(tip.midX(), shown.maxX());
        // The box may stand below or above the button: the arrow's top then meets the button's
        // bottom edge, or its bottom the button's top edge, to within one point.
        EXPECT_TRUE(std::abs(tip.minY() - shown.maxY()) < 1 || std::abs(tip.maxY() - shown.minY()) < 1)
            << "the arrow's tip is not at the button";
        const ui::Rect box = sheet->view()->frame();
        EXPECT_FALSE(box.intersects(shown)) << "the box covers the button";
        EXPECT_EQ(window->bounds().intersection(box), box) << "the box runs off the window";
        EXPECT_GT(sheet->view()->layer()->shadowOpacity, 0);
        EXPECT_GT(arrow->layer()->shadowOpacity, 0);
        // Dismissed without animation and drained at once. A sheet left on screen would satisfy
        // the wait for the next relation's sheet before that one had come up.
        sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex, false);
        rltest::drain();
    }
}

TEST_F(UserPageTest, TheOwnPageShowsTheUnreadBadgeOrTheEmptyInbox) {
    auto me = signIn(1);
    auto page = openPage(me);
    ASSERT_TRUE(page);
    // The second 0 checks the way back: the badge must give way to the empty inbox again after it
    // has shown a number. At each count exactly one of the two buttons shows.
    for (unsigned unread : {0u, 3u, 0u}) {
        SCOPED_TRACE(unread);
        OstraModel::sharedInstance()->setNotification_count(unread);
        rltest::drain();
        page->updateUIOwnButtons();
        EXPECT_EQ(hidden(page->inboxUnreadButton), unread == 0);
        EXPECT_EQ(hidden(page->inboxEmptyButton), unread != 0);
        if (unread) {
            auto badge = page->inboxUnreadButton.lock();
            EXPECT_EQ(badge->titleForState(ui::ControlStateNormal), std::to_string(unread));
            // The pill hugs the title.
            const auto content = badge->contentRectForBounds(badge->bounds());
            // The pill's place is worked out from the title's, so a longer number carries the pill
            // with it. It starts 22 left of the title, rounded to a whole point: a title at 30.4
            // puts it at 8.
            const auto titleRect = badge->titleRectForContentRect(content);
            const auto pill = badge->imageRectForContentRect(content);
            EXPECT_EQ(pill.x(), std::round(titleRect.x() - 22));
            EXPECT_EQ(pill.height(), 18);
        }
    }
}

TEST_F(UserPageTest, ACountNotificationAboutAnotherUserLeavesTheCountsAlone) {
    signIn(1);
    auto user = someone(7);
    auto page = openPage(user);
    ASSERT_TRUE(page);
    EXPECT_EQ(title(page->followingCountButton), "7");
    // The model is changed without telling the page, so the button still reads 7. Any refresh from
    // here on would show 9, which makes the effect of each notification visible.
    user->followingCount = 9;
    core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_FOLLOWING_COUNT_CHANGED, someone(8));
    EXPECT_EQ(title(page->followingCountButton), "7");
    // This user is a new object with the page's id, so the match goes by id and not by object. The
    // notice about followers refreshes the following count as well.
    core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_FOLLOWERS_COUNT_CHANGED, someone(7));
    EXPECT_EQ(title(page->followingCountButton), "9");
}

TEST_F(UserPageTest, NotificationsOpenTheirPaneAndAnEmptyRequestOnlyClears) {
    auto me = signIn(1);
    api.on("GET", "/users/1/", Reply::json(profileJson(1, 5)));
    auto page = openPage(me);
    ASSERT_TRUE(page);
    {
        // A notification with a url and no message opens the web pane. The pane must hold the full
        // address, and the stored request must be gone once it has been served.
        auto web = std::make_shared<OstraNotificationInfo>();
        web->url = core::Url::fromString(api.baseUrl() + "/message/ipad/");
        ASSERT_TRUE(web->url);
        page->setNotification(web);
        settle();
        EXPECT_EQ(paneTitle(page), paduser::kPaneWeb);
        auto pane = std::dynamic_pointer_cast<RLPadUserWebViewController>(
            pad::topOf(page->leftPanelContentViewController.lock()));
        ASSERT_TRUE(pane);
        EXPECT_EQ(pane->url, web->url->absoluteString());
        EXPECT_FALSE(page->directAccessInfo);
        page->hideLeftPanel(false);
        settle();
    }
    {
        // A notification with a message and a sender opens the conversation instead. The sender
        // becomes the other side of the chat and the page's own user stays its owner.
        auto message = std::make_shared<OstraNotificationInfo>();
        message->message = "hi";
        message->fromUser = someone(2);
        page->setNotification(message);
        settle();
        EXPECT_EQ(paneTitle(page), paduser::kPanePM);
        auto pm = std::dynamic_pointer_cast<RLPadUserPMViewController>(pad::topOf(page->leftPanelContentViewController.lock()));
        ASSERT_TRUE(pm);
        EXPECT_EQ(pm->userChatTo, message->fromUser);
        EXPECT_EQ(pm->user, me);
        // The next message of the same conversation leaves its pane open.
        page->setNotification(message);
        settle();
        EXPECT_TRUE(page->isLeftPanelShown());
        EXPECT_EQ(paneTitle(page), paduser::kPanePM);
        page->hideLeftPanel(false);
        settle();
    }
    // Two values stand for no request: an empty Value and the text "<null>". setUser stores either
    // of them like a real request, and updateUIDirectAccess has to drop it without opening a pane.
    for (const ui::Value& empty : {ui::Value(), ui::Value(std::string("<null>"))}) {
        page->setUser(me, empty, ui::Value());
        ASSERT_TRUE(page->directAccessInfo);
        page->updateUIDirectAccess();
        EXPECT_FALSE(page->directAccessInfo) << "cleared";
        EXPECT_FALSE(page->isLeftPanelShown()) << "nothing opens";
    }
}

TEST_F(UserPageTest, PanesOpenFromTheirControlsSwitchAndCloseOnTheCover) {
    signIn(1);
    auto me = signIn(1);
    api.on("GET", "/users/1/", Reply::json(profileJson(1, 5)));
    api.on("GET", "/users/7/", Reply::json(profileJson(7, 1)));
    auto page = openPage(someone(7));
    ASSERT_TRUE(page);
    ASSERT_TRUE(rltest::runUntil([&] { auto l = page->loadingContainerView.lock(); return !l || l->isHidden(); }, 10,
                                 "the profile"));
    ASSERT_TRUE(ui::sim::tap(page->favCountButton.lock()));
    settle();
    EXPECT_EQ(paneTitle(page), paduser::kPaneFav);
    // While a pane shows, a cover lies over the page: its counts and map take no finger...
    EXPECT_FALSE(ui::sim::isHittable(page->likeCountButton.lock()));
    EXPECT_FALSE(ui::sim::isHittable(page->mapContainerView.lock()));
    // ...a message switches to its own pane...
    auto message = std::make_shared<OstraNotificationInfo>();
    message->message = "hi";
    message->fromUser = someone(2);
    page->setNotification(message);
    settle();
    EXPECT_EQ(paneTitle(page), paduser::kPanePM) << "another pane switches";
    // ...and a finger on the cover beside the pane closes it.
    auto cover = page->coverView();
    ASSERT_TRUE(cover);
    // The pane comes in from the left, so the tap lands 20 from the cover's right edge, halfway
    // down: x is 980 on a cover 1000 wide. A tap at the centre could meet the pane instead.
    ASSERT_TRUE(ui::sim::tap(cover, ui::Point{cover->bounds().width() - 20, cover->bounds().height() / 2}));
    settle();
    EXPECT_FALSE(page->isLeftPanelShown()) << "the cover closes the pane";
    // Every pane opens a real screen of its own, from the control that asks for it: another
    // user's page, the own page, or (the web pane) a notification.
    enum class Where { Other, Own, Notification };
    // Says which page a pane's control is found on. The loop uses it to decide when the own page
    // has to be opened.
    struct Case {
        const char* pane;
        Where where;
        std::function<std::shared_ptr<ui::View>(RLPadUserViewController&)> control;
    };
    // Turns a pointer to a button member into a function that looks the button up on the page it
    // is given. The loop replaces the page on its way, so a button fetched in advance would belong
    // to the old one.
    auto button = [](std::weak_ptr<ui::Button> RLPadUserViewController::*member) {
        return [member](RLPadUserViewController& p) -> std::shared_ptr<ui::View> { return (p.*member).lock(); };
    };
    // Panes of another user's page come first. The loop opens the own page at the first Own case
    // and does not go back, so an Other case placed after it would look for its control on the
    // wrong page.
    const Case cases[] = {
        {paduser::kPaneFollowing, Where::Other, button(&RLPadUserViewController::followingCountButton)},
        {paduser::kPaneFollower, Where::Other, button(&RLPadUserViewController::followersCountButton)},
        {paduser::kPaneFav, Where::Other, button(&RLPadUserViewController::favCountButton)},
        {paduser::kPaneLike, Where::Other, button(&RLPadUserViewController::likeCountButton)},
        {paduser::kPaneWish, Where::Other, button(&RLPadUserViewController::wishCountButton)},
        {paduser::kPaneAchievements, Where::Other,
         [](RLPadUserViewController& p) -> std::shared_ptr<ui::View> { return p.mapContainerView.lock(); }},
        {paduser::kPanePM, Where::Other, button(&RLPadUserViewController::messageButton)},
        {paduser::kPaneInvite, Where::Own, button(&RLPadUserViewController::inviteButton)},
        {paduser::kPaneInbox, Where::Own, button(&RLPadUserViewController::inboxEmptyButton)},
        {paduser::kPaneWeb, Where::Notification, nullptr},
    };
    std::vector<std::string> reached;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pane);
        // True once, at the invite pane. The inbox and web panes after it run on the own page
        // already open.
        if (c.where == Where::Own && page->user != me) {
            page = openPage(me);
            ASSERT_TRUE(page);
            ASSERT_TRUE(rltest::runUntil([&] { auto l = page->loadingContainerView.lock(); return !l || l->isHidden(); },
                                         10, "the own profile"));
        }
        if (c.control) {
            ASSERT_TRUE(ui::sim::tap(c.control(*page))) << "its control takes the finger";
        } else {
            // The web pane has no control on the page, so its null control sends it this way and a
            // notification opens it.
            auto web = std::make_shared<OstraNotificationInfo>();
            web->url = core::Url::fromString(api.baseUrl() + "/message/ipad/");
            page->setNotification(web);
        }
        settle();
        EXPECT_EQ(paneTitle(page), c.pane);
        auto content = pad::topOf(page->leftPanelContentViewController.lock());
        ASSERT_TRUE(content);
        EXPECT_NE(content->className(), "RLPlaceholderViewController");
        page->hideLeftPanel(false);
        settle();
        reached.emplace_back(c.pane);
    }
    // Both lists are sorted and compared whole. A pane added to allPanes without a case above
    // makes the test fail, and so does a pane listed twice in the cases.
    std::vector<std::string> all(paduser::allPanes().begin(), paduser::allPanes().end());
    std::sort(all.begin(), all.end());
    std::sort(reached.begin(), reached.end());
    EXPECT_EQ(reached, all) << "every pane is reached";
}

// The word under a count is part of it: a finger on "Liked photos" opens the liked photos as one
// on the number does.
TEST_F(UserPageTest, AFingerOnTheWordUnderACountOpensItsPane) {
    signIn(1);
    api.on("GET", "/users/7/", Reply::json(profileJson(7, 1)));
    auto page = openPage(someone(7));
    ASSERT_TRUE(page);
    ASSERT_TRUE(rltest::runUntil([&] { auto l = page->loadingContainerView.lock(); return !l || l->isHidden(); }, 10,
                                 "the profile"));
    // Each row ties a caption to the pane it opens and to the button whose number stands above it.
    // The button is kept as a member pointer and read from the page inside the loop.
    const struct {
        const char* captionKey;
        const char* pane;
        std::weak_ptr<ui::Button> RLPadUserViewController::*button;
    } cases[] = {
        {"FOLLOWING", paduser::kPaneFollowing, &RLPadUserViewController::followingCountButton},
        {"PAD_USER_DETAILS_FOLLOW_TILE_FOLLOWER", paduser::kPaneFollower, &RLPadUserViewController::followersCountButton},
        {"PAD_USER_FAV_CAPTION", paduser::kPaneFav, &RLPadUserViewController::favCountButton},
        {"PAD_USER_LIKE_CAPTION", paduser::kPaneLike, &RLPadUserViewController::likeCountButton},
        {"PAD_USER_WISH_CAPTION", paduser::kPaneWish, &RLPadUserViewController::wishCountButton},
    };
    auto root = page->view();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.captionKey);
        // The localized caption is used as a regular expression, so a caption must hold no
        // characters with a special meaning in one.
        auto caption = rltest::shownLabelMatching(root, std::regex(core::localized(c.captionKey)));
        ASSERT_TRUE(caption) << "the word shows";
        auto button = (page.get()->*c.button).lock();
        ASSERT_TRUE(button);
        // The word lies inside its count's button, under the number.
        const auto word = caption->convertRectToView(caption->bounds(), root);
        const auto counted = button->convertRectToView(button->bounds(), root);
        EXPECT_EQ(counted.intersection(word), word) << "the word lies outside the count's button";
        // The title label's frame is in the button's coordinates, so it is converted from the
        // button to the root before its bottom edge is compared with the top of the word.
        EXPECT_LE(button->convertRectToView(button->titleLabel()->frame(), root).maxY(), word.minY())
            << "the number stands above the word";
        // The tap goes to a point of the whole page and not to the button, so hit testing decides
        // what takes it. Anything lying over the word would keep the pane shut.
        ASSERT_TRUE(ui::sim::tap(root, ui::Point{word.midX(), word.midY()}));
        settle();
        EXPECT_EQ(paneTitle(page), c.pane) << "a finger on the word opens nothing";
        page->hideLeftPanel(false);
        settle();
    }
}

// A pane's title lies on its plate between the pane's back and close buttons,
// centred in the pane, whatever width the pane was built at: the inbox's
// "Messages (47)" in both languages.
TEST_F(UserPageTest, TheInboxPanesTitleLiesBetweenItsButtons) {
    Json profile = profileJson(1, 5);
    // The same 47 is set in the profile answer and, below, in the model, so the count holds
    // whichever of the two the page has taken last.
    profile["notifications_count"] = 47;
    api.on("GET", "/users/1/", Reply::json(profile));
    api.on("GET", "/message/ipad/", Reply::text("<html><body>inbox</body></html>", "text/html"));
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        core::setPreferredLanguages({language});
        signIn(1);
        OstraModel::sharedInstance()->setNotification_count(47);
        auto page = openPage(OstraModel::sharedInstance()->currentUserInfo());
        ASSERT_TRUE(page);
        ASSERT_TRUE(rltest::runUntil([&] { auto l = page->loadingContainerView.lock(); return !l || l->isHidden(); }, 10,
                                     "the profile"));
        ASSERT_TRUE(ui::sim::tap(page->inboxUnreadButton.lock())) << "the unread badge takes the finger";
        settle(0.5);
        ASSERT_EQ(paneTitle(page), paduser::kPaneInbox);
        auto pane = std::dynamic_pointer_cast<RLPadUserPaneWebViewController>(pad::topOf(page->leftPanelContentViewController.lock()));
        ASSERT_TRUE(pane);
        auto bar = pane->titleView.lock();
        ASSERT_TRUE(bar && !bar->isHidden());
        // The expected title is built from the localized pattern and the count, which gives
        // "Messages (47)" in English.
        const std::string expected = core::format(core::localized("PAD_USER_DETAILS_NOTIFICATION_TITLE"), 47);
        EXPECT_EQ(bar->titleLabel->text(), expected);
        // The label, its plate and the close button can sit in different parents, so each is
        // converted to window coordinates before they are compared.
        auto inWindow = [](const std::shared_ptr<ui::View>& v) { return v->convertRectToView(v->bounds(), nullptr); };
        const auto panel = inWindow(page->leftPanelEmbedView.lock());
        const auto label = inWindow(bar->titleLabel);
        const auto plate = inWindow(bar->titleBGView);
        const auto close = inWindow(bar->closeButton);
        EXPECT_TRUE(plate.minX() <= label.minX() && label.maxX() <= plate.maxX()) << "the title on its plate";
        EXPECT_LE(plate.maxX(), close.minX()) << "the plate runs under the close button";
        // The plate has to leave the button room free at the pane's left edge. Together with the
        // close button's check on the right and the centring below, this fixes the plate from both
        // sides.
        EXPECT_GE(plate.minX(), panel.minX() + RLPadUserDetailsTitleView::kButtonRoom);
        EXPECT_NEAR(plate.midX(), panel.midX(), 1) << "centred in the pane";
        // Asked with a width of 1e6, the label answers with what its text needs unwrapped. A label
        // narrower than that, beyond half a point of rounding, would shorten the title.
        EXPECT_GE(label.width() + 0.5, bar->titleLabel->sizeThatFits({1e6, label.height()}).width) << "the title shows whole";
        page->hideLeftPanel(false);
        settle(0.5);
    }
    core::setPreferredLanguages({"en"});
}

// The map of the header is one button: a finger on it opens the achievements.
TEST_F(UserPageTest, AFingerOnTheMapOpensTheAchievements) {
    signIn(1);
    api.on("GET", "/users/7/", Reply::json(profileJson(7, 1)));
    auto page = openPage(someone(7));
    ASSERT_TRUE(page);
    ASSERT_TRUE(rltest::runUntil([&] { auto l = page->loadingContainerView.lock(); return !l || l->isHidden(); }, 10,
                                 "the profile"));
    auto map = page->mapContainerView.lock();
    ASSERT_TRUE(map);
    // The block holds a map view of its own. A map that kept the touch for itself would leave the
    // achievements shut.
    ASSERT_TRUE(ui::sim::tap(map)) << "the map block takes the finger at its centre";
    settle();
    EXPECT_EQ(paneTitle(page), paduser::kPaneAchievements);
}

// The conversation is the pushed page's own pane: it has no back button (the
// page's stack is not the pane's), and its close button closes only the pane.
TEST_F(UserPageTest, TheConversationPaneOfAPushedPageClosesWithoutLeavingThePage) {
    signIn(1);
    api.on("GET", "/users/2/", Reply::json(profileJson(2, 1)));
    api.on("GET", "/message/2", Reply::json({{"items", Json::array()}}));
    // Builds the tabbed frame first, so that the page pushed below has something under it to go
    // back to. openPage would replace that stack, which is why this test makes and pushes its
    // holder by hand.
    startRoot();
    // Above the tabs, as a trip tile's owner opens it.
    holder = pad::makeScreen<RLPadUserPageViewController>();
    ASSERT_TRUE(holder);
    holder->setUser(someone(2));
    push(holder);
    settle();
    auto page = std::dynamic_pointer_cast<RLPadUserViewController>(holder->childViewControllers().front());
    ASSERT_TRUE(page);
    ASSERT_TRUE(rltest::runUntil([&] { auto l = page->loadingContainerView.lock(); return !l || l->isHidden(); }, 10,
                                 "the profile"));
    // The page's own back button works while the pane's, checked further down, is hidden: going
    // back belongs to the page's stack and closing to the pane.
    EXPECT_TRUE(ui::sim::isHittable(page->backButton.lock())) << "the pushed page goes back";
    ASSERT_TRUE(ui::sim::tap(page->messageButton.lock())) << "the message button takes the finger";
    settle();
    ASSERT_EQ(paneTitle(page), paduser::kPanePM);
    auto pm = std::dynamic_pointer_cast<RLPadUserPMViewController>(pad::topOf(page->leftPanelContentViewController.lock()));
    ASSERT_TRUE(pm);
    auto bar = pm->titleView.lock();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->backButton->isHidden()) << "nothing to go back to inside the pane";
    EXPECT_FALSE(ui::sim::isHittable(bar->backButton));
    ASSERT_TRUE(ui::sim::tap(bar->closeButton));
    settle();
    EXPECT_FALSE(page->isLeftPanelShown()) << "the close button closes the pane";
    // Closing the pane must not pop the stack, so the holder is still on top.
    EXPECT_EQ(nav->topViewController(), holder) << "and leaves the page where it was";
}

TEST_F(UserPageTest, MapPinsAreLongitudeLatitudePairsAndNoneShowTheWorld) {
    struct Case {
        const char* name;
        Json places;
        size_t pins;
    };
    // In the second case four entries leave one pin: a single number, a text and a null are
    // skipped, while the entry with a third number counts by its first two. Missing items and null
    // places both give no pins.
    const Case cases[] = {
        {"two pins", {{"items", {{116.4, 39.9}, {121.5, 31.2}}}}, 2},
        {"short and wrong entries skipped", {{"items", {{116.4}, "x", nullptr, {116.4, 39.9, 3}}}}, 1},
        {"no items", Json::object(), 0},
        {"null places", nullptr, 0},
    };
    signIn(1);
    uint64_t id = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;  // each its own address: no cached page of another case
        api.on("GET", "/users/" + std::to_string(id) + "/", Reply::json(profileJson(id, 1, c.places)));
        auto page = openPage(someone(id));
        ASSERT_TRUE(page);
        // The wait asks whether the pin list has been set at all, not whether it holds anything.
        // An answer without pins still sets an empty list, so the last two cases end the wait as
        // well.
        ASSERT_TRUE(rltest::runUntil([&] { return page->user->mapPinList.has_value(); }, 10, "the profile"));
        settle();
        auto block = page->mapContainerView.lock();
        auto map = block->mapView.lock();
        EXPECT_EQ(map->annotations().size(), c.pins);
        if (c.pins == 0) {
            // The whole world, as far as the map's shape lets it.
            const auto shown = map->visibleMapRect();
            const auto world = geo::MapRectWorld();
            // A map of another shape than the world can fill it in one direction only, so the
            // larger share decides. Showing the full width but half the height gives max(1.0, 0.5)
            // = 1.0 and passes.
            EXPECT_GE(std::max(shown.size.width / world.size.width, shown.size.height / world.size.height), 0.99);
        }
        if (c.pins == 2) {
            // Annotations may come in any order, so one match is enough. Numbers read the wrong
            // way round would put 116.4 in the latitude and match nothing.
            bool beijing = false;
            for (const auto& a : map->annotations())
                beijing = beijing || (std::abs(a->coordinate().latitude - 39.9) < 1e-9 &&
                                      std::abs(a->coordinate().longitude - 116.4) < 1e-9);
            EXPECT_TRUE(beijing) << "the first number is the longitude";
        }
    }
}

TEST_F(UserPageTest, StampsShowAsManyAsThereAreSlotsAndTheMileageNeverGoesNegative) {
    auto block = RLPadUserMapContainerView::create(ui::Rect(0, 0, 544, 330));
    ASSERT_EQ(block->passportImageViews.size(), static_cast<size_t>(RLPadUserMapContainerView::kPassportSlots));
    // The edge is noted before any user is set. The stamps' container then changes its width with
    // the number of stamps but must keep growing from this same right edge.
    const double right = block->passportContainerView.lock()->frame().maxX();
    for (int count : {0, 2, 6, 9}) {
        SCOPED_TRACE(count);
        auto user = someone(7);
        user->passports = passports(count);
        block->setUser(user);
        const size_t shown = std::min<size_t>(static_cast<size_t>(count), 6);
        EXPECT_EQ(block->shownPassports(), shown);
        auto container = block->passportContainerView.lock();
        // Each stamp takes 42, less the 8 that follow the last one. Two stamps give 76 and six
        // give 244; nine are held to the six slots and also give 244. None gives 0, where the
        // formula alone would give -8.
        EXPECT_EQ(container->frame().width(), shown == 0 ? 0 : 42.0 * static_cast<double>(shown) - 8);
        EXPECT_EQ(container->frame().maxX(), right) << "the right edge stays";
    }
    // A block too narrow for the mileage beside the stamps.
    auto narrow = RLPadUserMapContainerView::create(ui::Rect(0, 0, 150, 330));
    auto user = someone(7);
    user->passports = passports(6);
    user->mileage = "12345";
    narrow->setUser(user);
    // Six stamps need 244 and the block is 150 wide, so what is left for the mileage would come
    // out negative. The width has to stop at 0, and the title is still set in full.
    EXPECT_GE(narrow->mileageButton.lock()->frame().width(), 0);
    EXPECT_EQ(narrow->mileageButton.lock()->titleForState(ui::ControlStateNormal), "12345 km");
}

// The map's badge reads the user's kilometres as every page does: rounded
// once, with its unit, in both languages, and wide enough for it.
TEST_F(UserPageTest, TheMapBadgeReadsTheMileageWithItsUnit) {
    struct Case {
        double km;
        const char* english;
        const char* chinese;
    };
    // Whole kilometres are rounded: 162.6 gives 163 and 5.4 gives 5. Large ones are shortened in
    // each language's own unit: 10612 is 10.6 thousands in English and 1.06 ten-thousands in
    // Chinese.
    const Case cases[] = {{162.6, "163 km", "163公里"}, {5.4, "5 km", "5公里"}, {10612, "10.6K km", "1.06万公里"}};
    for (const char* language : {"en", "zh-Hans"}) {
        core::setPreferredLanguages({language});
        const bool chinese = std::string(language) == "zh-Hans";
        // The model keeps its own language flag beside the preferred languages. The two are set
        // together so that numbers and words come out in the same language.
        OstraModel::sharedInstance()->chinese = chinese;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.km) + " " + language);
            signIn(1, "demo");
            Json profile = profileJson(1, 5, {{"items", {{116.4, 39.9}}}});
            profile["mileage"] = c.km;
            api.on("GET", "/users/1/", Reply::json(profile));
            startRoot();
            touchTab(2);
            settle();
            auto page =
                std::dynamic_pointer_cast<RLPadUserViewController>(root->childViewControllerWithTitle(pad::kUserTabTitle));
            ASSERT_TRUE(page);
            auto block = page->mapContainerView.lock();
            ASSERT_TRUE(block);
            const std::string expected = chinese ? c.chinese : c.english;
            // Every case reads user 1 at the same address, so a mileage from the case before may
            // show first. The wait is therefore for the expected text and not for the first text
            // that appears.
            ASSERT_TRUE(rltest::runUntil(
                [&] { return block->mileageButton.lock()->titleForState(ui::ControlStateNormal) == expected; }, 10,
                "the badge"));
            auto badge = block->mileageButton.lock();
            EXPECT_LE(gfx::TextMeasurer::current().lineWidth(expected, *badge->titleLabel()->font()),
                      badge->bounds().width());
            // One picture for each language is enough, so it is taken in the first case. The
            // comparison is exact because both sides come from the same literal.
            if (c.km == 162.6) renderPng(window, std::string("pad_user_mileage_") + language + ".png");
        }
    }
    OstraModel::sharedInstance()->chinese = false;
    core::setPreferredLanguages({"en"});
}

TEST_F(UserPageTest, TheProfileAnswerFillsTheHeaderAndBadAnswersKeepIt) {
    signIn(1);
    api.on("GET", "/users/7/", Reply::json(profileJson(7, 2, {{"items", {{116.4, 39.9}}}})));
    // The user is handed over with relation 1 and the answer says 2. The title FOLLOWED can then
    // only come from the answer, which makes it a sure sign that the profile has been read.
    auto page = openPage(someone(7, 1));
    ASSERT_TRUE(page);
    ASSERT_TRUE(rltest::runUntil([&] { return title(page->relationButton) == core::localized("FOLLOWED"); }, 10,
                                 "the profile"));
    auto sent = api.requestsTo("/users/7/");
    ASSERT_FALSE(sent.empty());
    // The profile request must carry a non-empty `is_ipad` value in its query.
    EXPECT_FALSE(sent.back().queryValue("is_ipad").value_or("").empty());
    EXPECT_EQ(title(page->likeCountButton), "45");
    EXPECT_EQ(title(page->wishCountButton), "7");
    EXPECT_EQ(page->usernameLabel.lock()->text(), "user7");
    EXPECT_TRUE(page->loadingContainerView.lock()->isHidden());

    struct Case {
        const char* name;
        Reply reply;
        bool toast;
    };
    // Three ways for an answer to be of no use: a server error, valid JSON that is not an object,
    // and text that is no JSON at all. Each must bring a toast and leave the header alone.
    const Case cases[] = {{"a failure", Reply::json({{"prompt", "nope"}}, 500), true},
                          {"an array", Reply::json(Json::array()), true},
                          {"not JSON", Reply::text("<html>"), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api.on("GET", "/users/7/", c.reply);
        // Both counts are taken before loadData, so the waits below look for something new.
        // Without them an earlier toast or request would satisfy the check at once.
        const size_t toasts = ui::Toast::history().size();
        const size_t asked = api.requestsTo("/users/7/").size();
        page->loadData();
        // The request must have gone out before the header is looked at, or the checks would pass
        // simply because nothing had happened yet.
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestsTo("/users/7/").size() > asked; }, 10, "asked"));
        if (c.toast) {
            EXPECT_TRUE(rltest::runUntil([&] { return ui::Toast::history().size() > toasts; }, 10, "the toast"));
        }
        EXPECT_TRUE(page->loadingContainerView.lock()->isHidden());
        // The header keeps what it showed.
        EXPECT_EQ(page->usernameLabel.lock()->text(), "user7");
        EXPECT_EQ(title(page->likeCountButton), "45");
        EXPECT_EQ(page->user->userName, "user7");
    }
}

TEST_F(UserPageTest, TheTabShowsTheOwnPageAndAnotherUsersPageOpensAboveTheTabs) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        core::setPreferredLanguages({language});
        auto me = signIn(1, "demo");
        // The stamps are put on the signed-in user's own object, which the page shows, and this is
        // done before the frame is built.
        me->passports = passports(3);
        api.on("GET", "/users/1/", Reply::json(profileJson(1, 5, {{"items", {{116.4, 39.9}, {2.35, 48.85}}}})));
        startRoot();
        touchTab(2);
        settle();
        auto page = std::dynamic_pointer_cast<RLPadUserViewController>(root->childViewControllerWithTitle(pad::kUserTabTitle));
        ASSERT_TRUE(page);
        ASSERT_TRUE(rltest::runUntil([&] { return page->user->mapPinList.has_value(); }, 10, "the profile"));
        settle();
        renderPng(window, std::string("pad_user_") + language + ".png");
        // A pane over the page, as a tap on the favourites count slides it in.
        ASSERT_TRUE(ui::sim::tap(page->favCountButton.lock()));
        settle();
        renderPng(window, std::string("pad_user_fav_") + language + ".png");
        page->hideLeftPanel(false);
        settle();
        // Header texts fit their buttons; the trips area lies below the header.
        auto header = page->userContainerView.lock();
        EXPECT_LE(header->frame().maxY(), page->tripsEmbedView.lock()->frame().y());
        // Three header buttons are measured, each by the width of its text in its own font, so a
        // translation too long for its button fails and is named in the message.
        for (auto& b : {page->favCountButton.lock(), page->inviteButton.lock(), page->inboxEmptyButton.lock()}) {
            auto label = b->titleLabel();
            EXPECT_LE(gfx::TextMeasurer::current().lineWidth(label->text(), *label->font()), b->bounds().width())
                << label->text();
        }
        // A trip tile's owner opens that user's page on the outer stack.
        page->performSegueWithIdentifier(pad::kSegueToUser, ui::Value(someone(2)));
        settle();
        // The new page is looked for on the outer stack, above the tabs, and not inside the user
        // tab. It is popped again before the next language.
        auto pushed = std::dynamic_pointer_cast<RLPadUserPageViewController>(nav->topViewController());
        ASSERT_TRUE(pushed);
        EXPECT_EQ(pushed->user->userId, 2u);
        nav->popViewControllerAnimated(false);
        settle();
    }
    core::setPreferredLanguages({"en"});
}

}  // namespace

// The tablet trip page: loading, sections, direct access, likes, editing,
// leaving, the popover scroll and its header and rows.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/category/NSString+Ostra.h"
#include "app/category/UILabel+Multiline.h"
#include "app/category/UITableView+Cell.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/RLInterfaceManager.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/map/OstraCustomAnnotationMapWithCallout.h"
#include "app/pad/RLPadMapReplayViewController.h"
#include "app/pad/RLPadTripCells.h"
#include "app/pad/RLPadWaypointCommentsViewController.h"
#include "app/pad/RLPadUserLikeWishViewControllers.h"
#include "app/pad/RLPadUserPageViewController.h"
#include "app/pad/RLPadUserViewController.h"
#include "app/shell/DialogTurn.h"
#include "app/shell/OstraServices.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/RLViewControllerRouter.h"
#include "app/widgets/RLLoadFailureView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Settings.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"
#include "tests/app/pad/PadControls.h"
#include "tests/app/pad/PadTripTestSupport.h"
#include "tests/support/ReplyGate.h"

namespace {

using padtest::Reply;
using padtriptest::dayJson;
using padtriptest::tripJson;
using padtriptest::waypointJson;

// Several handlers spell /trips/42/ out as text, so this id cannot change alone.
constexpr uint64_t kTripId = 42;

// The default owner, 500, is someone other than the user 1 that many tests sign in as; a test that
// needs the owner's edit button passes 1 instead. days is taken as it is, and one test passes a
// string in its place.
Json tripAnswer(Json days, uint64_t ownerId = 500) {
    Json json = tripJson(kTripId, "summary", ownerId);
    json["days"] = std::move(days);
    return json;
}

// Two days: a photo with text and a text only; then a portrait photo without a place.
Json twoDays() {
    // With the date row in front of each day this makes sections of 3 and 2 rows: row 1 of section
    // 0 is the wide photo, row 2 the text, and row 1 of section 1 the tall photo. Many tests below
    // count on these positions, and one on the second day being numbered 3 rather than 2.
    return Json::array({dayJson(1, "2014-01-03", Json::array({waypointJson(1, 2000, 1000, "Lake at dawn"),
                                                              waypointJson(2, 0, 0, "Tea with friends")})),
                        dayJson(3, "2014-01-05", Json::array({waypointJson(3, 1000, 2000, "", "")}))});
}

class TripPageTest : public padtriptest::PadTripTest {
protected:
    // Both addresses are answered because the page reads the waypoints and the trackpoints
    // separately, each with its own request.
    void serveTrip(const Json& answer) {
        api.on("GET", "/trips/42/waypoints/", Reply::json(answer));
        api.on("GET", "/trips/42/trackpoints/", Reply::json({{"trackpoints", Json::array()}}));
    }
    std::shared_ptr<RLPadTripViewController> openPage(std::shared_ptr<OstraTrip> trip = nullptr) {
        // A new root is started each time, so the stack of a page opened before is not reused.
        // Tests that must come back to the own tab call pushPage() instead.
        startRoot();
        return pushPage(std::move(trip));
    }
    // The page of `trip` (trip 42 when none) pushed on the stack as it is.
    std::shared_ptr<RLPadTripViewController> pushPage(std::shared_ptr<OstraTrip> trip = nullptr) {
        auto page = pad::makeScreen<RLPadTripViewController>();
        if (!page) {
            ADD_FAILURE() << "the trip page scene";
            return nullptr;
        }
        if (!trip) {
            trip = std::make_shared<OstraTrip>();
            trip->travelId = kTripId;
        }
        page->setTrip(trip);
        push(page);
        return page;
    }
    // The page of trip `id`, answered with `answer` at the trip's own address
    // (so no cached answer of another trip comes first).
    std::shared_ptr<RLPadTripViewController> openServedTrip(uint64_t id, Json answer) {
        // tripAnswer() builds its answer for trip 42, so the id is replaced here to match the
        // address and the trip object.
        answer["id"] = id;
        const std::string base = "/trips/" + std::to_string(id) + "/";
        api.on("GET", base + "waypoints/", Reply::json(answer));
        api.on("GET", base + "trackpoints/", Reply::json({{"trackpoints", Json::array()}}));
        auto trip = std::make_shared<OstraTrip>();
        trip->travelId = id;
        return openPage(trip);
    }
    // The root with its Me tab chosen: the signed-in user's page, its
    // profile read; nullptr with a failure when it does not show.
    std::shared_ptr<RLPadUserViewController> openOwnTab() {
        startRoot();
        touchTab(2);
        settle();
        auto own = std::dynamic_pointer_cast<RLPadUserViewController>(root->childViewControllerWithTitle(pad::kUserTabTitle));
        if (!own) {
            ADD_FAILURE() << "the Me tab's page";
            return nullptr;
        }
        // The page counts as read once its loading container is hidden or no longer exists; the
        // weak pointer covers the second case.
        if (!rltest::runUntil([&] { auto l = own->loadingContainerView.lock(); return !l || l->isHidden(); }, 10,
                              "the own page"))
            return nullptr;
        return own;
    }
    // userInfo is empty in a trip made from an id alone, so it marks the moment the answer is
    // applied. A trip handed in with its owner already set passes at once, and the rows may still
    // need a drain or settle before they are laid out.
    bool loaded(const std::shared_ptr<RLPadTripViewController>& page) {
        return rltest::runUntil([&] { return page->trip->userInfo != nullptr; }, 10, "the trip");
    }
    // The two-day trip's page, signed in, its second row scrolled to `where`:
    // that row's cell, or nullptr when the page or the row does not show.
    std::shared_ptr<RLPadTripWaypointCell> signedInSecondRow(ui::TableViewScrollPosition where,
                                                             std::shared_ptr<RLPadTripViewController>& page) {
        serveTrip(tripAnswer(twoDays()));
        signIn(1);
        // The page goes out through the reference, since callers go on to use it, for example to
        // hide its cover.
        page = openPage();
        return secondRowIn(page, where);
    }
    // The loaded `page`'s second row scrolled to `where`: its cell, or nullptr.
    std::shared_ptr<RLPadTripWaypointCell> secondRowIn(const std::shared_ptr<RLPadTripViewController>& page,
                                                       ui::TableViewScrollPosition where) {
        if (!page || !loaded(page)) return nullptr;
        settle();
        auto t = page->table();
        const auto row = ui::IndexPath::forRow(1, 0);
        // Scrolled without animation and laid out at once, so that the cell is in place when it is
        // asked for below.
        t->scrollToRowAtIndexPath(row, where, false);
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<RLPadTripWaypointCell>(t->cellForRowAtIndexPath(row));
    }
};

// Holds back the answer to see the page without its data, then lets it in and checks the sections,
// the cell kind of each row and two heights.
TEST_F(TripPageTest, DaysBecomeSectionsWithADateRowAndTheirWaypoints) {
    // The trip's answer waits until the page was looked at without it: on a
    // loaded machine it could otherwise come while the page is pushed.
    rltest::ReplyGate gate;
    api.on("GET", "/trips/42/waypoints/", gate.holding(Reply::json(tripAnswer(twoDays()))));
    api.on("GET", "/trips/42/trackpoints/", Reply::json({{"trackpoints", Json::array()}}));
    auto page = openPage();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->header->isHidden()) << "a trip known by its id shows no header";
    gate.open();
    ASSERT_TRUE(loaded(page));
    rltest::drain();
    EXPECT_FALSE(page->header->isHidden());
    EXPECT_EQ(page->sectionCount(), 2);
    // The date row plus two waypoints, then the date row plus one.
    EXPECT_EQ(page->rowCountInSection(0), 3);
    EXPECT_EQ(page->rowCountInSection(1), 2);
    EXPECT_EQ(page->reuseIdentifierForIndexPath(ui::IndexPath::forRow(0, 0)), RLPadTripDateCell::kClassName);
    // The kind follows from the content: a photo with text takes the general cell, text alone the
    // text cell, a photo without text the image cell.
    EXPECT_EQ(page->reuseIdentifierForIndexPath(ui::IndexPath::forRow(1, 0)), RLPadTripWaypointCell::kClassName);
    EXPECT_EQ(page->reuseIdentifierForIndexPath(ui::IndexPath::forRow(2, 0)), RLPadTripWaypointTextCell::kClassName);
    EXPECT_EQ(page->reuseIdentifierForIndexPath(ui::IndexPath::forRow(1, 1)), RLPadTripWaypointImageCell::kClassName);
    EXPECT_EQ(page->heightForIndexPath(ui::IndexPath::forRow(0, 1)), 88);
    // Photo only, no place: photo height + 193 - 41.
    EXPECT_EQ(page->heightForIndexPath(ui::IndexPath::forRow(1, 1)), 692 + 193 - 41);
    auto table = page->table();
    auto date = std::dynamic_pointer_cast<RLPadTripDateCell>(page->cellForRowAtIndexPath(*table, ui::IndexPath::forRow(0, 1)));
    ASSERT_TRUE(date);
    // 3 is the day's number from the answer, not the section's position, which would give 2.
    EXPECT_EQ(date->dateLabel->text(), core::format(core::localized("TRIP_DAY_ORDINAL"), 3) + " - 2014.01.05");
    EXPECT_EQ(page->header->tripNameLabel->text(), "trip42");
}

// Each row of the table opens a page of its own trip with an odd or failing answer and tells how
// many sections there must be and whether the header shows. Missing or unreadable days still leave
// a header; a null owner leaves the days but no header; counts sent as the text "<null>" disturb
// neither.
TEST_F(TripPageTest, BadAnswersLeaveTheHeaderOrWhatWasShown) {
    struct Case {
        const char* name;
        Json answer;
        int status;
        int sections;
        bool header;
    };
    const Case cases[] = {
        {"no days", tripJson(kTripId), 200, 0, true},
        {"days not a list", tripAnswer("x"), 200, 0, true},
        {"null user", Json{{"id", kTripId}, {"user", nullptr}, {"days", twoDays()}}, 200, 2, false},
        {"\"<null>\" counts", Json{{"id", kTripId}, {"recommendations", "<null>"}, {"comment_count", "<null>"},
                                   {"user", padtest::userJson(500, "o")}, {"days", twoDays()}},
         200, 2, true},
        {"server error", Json{{"prompt", "gone"}}, 500, 0, false},
    };
    // The root's own grid asks for the hot trips; answered, it adds no failure toast to the count
    // taken below.
    api.on("GET", "/trips/hot/", Reply::json({{"trips", Json::array()}, {"total", 0}}));
    uint64_t id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A trip of its own each, so no cached answer of another case comes first.
        ++id;
        const std::string base = "/trips/" + std::to_string(id) + "/";
        api.on("GET", base + "waypoints/", Reply::json(c.answer, c.status));
        api.on("GET", base + "trackpoints/", Reply::json({{"trackpoints", Json::array()}}));
        auto trip = std::make_shared<OstraTrip>();
        trip->travelId = id;
        // Toasts pile up in one history across the cases, so the test compares with the length
        // before the page opened.
        const size_t toasts = ui::Toast::history().size();
        auto page = openPage(trip);
        ASSERT_TRUE(page);
        // A failure is over once the note is the table's footer, an answer once header and
        // sections match. The last clause matters for a case that would expect neither: an
        // unanswered page already looks like that, so the wait must not take it for done.
        ASSERT_TRUE(rltest::runUntil(
            [&] {
                return c.status != 200 ? page->loadFailureView && page->table()->tableFooterView() == page->loadFailureView
                                       : (!page->header->isHidden()) == c.header && page->sectionCount() == c.sections &&
                                             (c.header || c.sections > 0);
            },
            10, "the answer"));
        rltest::drain();
        EXPECT_EQ(page->sectionCount(), c.sections);
        EXPECT_EQ(!page->header->isHidden(), c.header);
        EXPECT_EQ(page->table()->numberOfSections(), c.sections);
        if (c.status != 200) {
            EXPECT_EQ(page->loadFailureView->messageLabel->text(), "gone") << "the failure is told on the page";
            EXPECT_EQ(ui::Toast::history().size(), toasts);
        }
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
    }
}

// A trip never read here that cannot be loaded says why under its header, in
// place of its days and without a toast over its title; the note's retry,
// once the service answers, brings the days and the note goes.
TEST_F(TripPageTest, ATripThatCannotBeLoadedSaysWhyUnderItsHeaderAndItsRetryBringsIt) {
    struct Case {
        const char* what;
        Reply failure;
        std::string message;
    };
    // A dropped connection brings the app's own offline wording; a refusal that carries a prompt
    // is told in the service's words.
    const Case cases[] = {
        {"the service away", Reply::dropped(), core::localized("TRIP_NOT_READABLE_OFFLINE")},
        {"the service refuses", Reply::json({{"prompt", "No such trip"}}, 404), "No such trip"},
    };
    // The root's grid behind the page answers too: its failure would toast.
    api.on("GET", "/trips/hot/", Reply::json({{"trips", Json::array()}, {"total", 0}}));
    uint64_t id = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        const std::string base = "/trips/" + std::to_string(id) + "/";
        Json answer = tripAnswer(twoDays());
        answer["id"] = id;
        // Failing until the test lets the service answer.
        auto answering = std::make_shared<std::atomic<bool>>(false);
        // Copied so that the handlers hold their own reply and do not refer to the loop's case.
        const Reply failure = c.failure;
        // Trip and trackpoints turn from failing to answering by the same flag, so the retry finds
        // both back at once.
        api.on("GET", base + "waypoints/", [answering, failure, answer](const rltest::RecordedRequest&) {
            return answering->load() ? Reply::json(answer) : failure;
        });
        api.on("GET", base + "trackpoints/", [answering, failure](const rltest::RecordedRequest&) {
            return answering->load() ? Reply::json({{"trackpoints", Json::array()}}) : failure;
        });
        auto trip = std::make_shared<OstraTrip>();
        trip->travelId = id;
        trip->setName("Lakes in autumn");
        // Known from a list: its owner is, so its header shows.
        trip->userInfo = OstraUserInfo::userInfoFromDict(padtest::userJson(500, "o"));
        const size_t toasts = ui::Toast::history().size();
        auto page = openPage(trip);
        ASSERT_TRUE(page);
        // Both conditions are needed: the note may stand before the trackpoints have been asked
        // for, and their failure must also have had its chance to toast.
        ASSERT_TRUE(rltest::runUntil(
            [&] { return api.requestCount(base + "trackpoints/") >= 1 && page->loadFailureView &&
                         page->table()->tableFooterView() == page->loadFailureView; },
            10, "the note"));
        // A second more for a late toast to appear, which the count below would then catch.
        settle(1);
        auto note = page->loadFailureView;
        EXPECT_EQ(note->messageLabel->text(), c.message);
        EXPECT_EQ(ui::Toast::history().size(), toasts) << "no toast over the title: "
                                                         << (ui::Toast::history().empty() ? "" : ui::Toast::history().back()->text());
        EXPECT_FALSE(page->header->isHidden());
        EXPECT_GE(note->frame().minY(), page->header->frame().maxY()) << "under the header";
        EXPECT_EQ(page->sectionCount(), 0);
        // Set before the tap, since the retry may ask at once.
        answering->store(true);
        ASSERT_TRUE(ui::sim::tap(note->retryButton)) << "the retry takes the finger";
        ASSERT_TRUE(rltest::runUntil([&] { return page->sectionCount() == 2; }, 10, "the days"));
        rltest::drain();
        EXPECT_EQ(page->sectionCount(), 2);
        EXPECT_NE(page->table()->tableFooterView(), note) << "the note goes";
        EXPECT_EQ(ui::Toast::history().size(), toasts);
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
    }
}

// A notification about waypoint 11 opens the trip by its id alone; once the trip is read the page
// scrolls to that row, drops its direct-access info and opens the comments after a delay.
TEST_F(TripPageTest, AWaypointNotificationScrollsToItsRowAndOpensItsCommentsASecondLater) {
    Json days = Json::array();
    Json many = Json::array();
    // Twelve short notes in one day, enough to put row 11 below the first screen. With the date at
    // row 0, waypoint n sits at row n.
    for (int i = 1; i <= 12; ++i) many.push_back(waypointJson(static_cast<uint64_t>(i), 0, 0, "note " + std::to_string(i)));
    days.push_back(dayJson(1, "2014-01-03", many));
    serveTrip(tripAnswer(days));
    signIn();
    auto notification = std::make_shared<OstraNotificationInfo>();
    notification->waypointInfo = std::make_shared<OstraWaypoint>();
    notification->waypointInfo->remoteId = 11;
    notification->waypointInfo->travelId = kTripId;
    // The notification names a waypoint and a comment, which the page turns into
    // showWaypointComment and not into showTripComment.
    notification->commentId = 5;
    startRoot();
    auto page = pad::makeScreen<RLPadTripViewController>();
    ASSERT_TRUE(page);
    page->setNotification(notification);
    ASSERT_TRUE(page->trip);
    EXPECT_EQ(page->trip->travelId, kTripId);
    EXPECT_FALSE(page->trip->userInfo) << "the trip starts with its id only";
    ASSERT_TRUE(page->directAccessInfo);
    EXPECT_TRUE(page->directAccessInfo->showWaypointComment);
    EXPECT_FALSE(page->directAccessInfo->showTripComment);
    push(page);
    ASSERT_TRUE(loaded(page));
    rltest::drain();
    EXPECT_FALSE(page->directAccessInfo) << "applied once";
    auto at = page->indexPathForData(notification->waypointInfo);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->row, 11);
    EXPECT_GT(page->table()->contentOffset().y, 0) << "scrolled towards the row";
    EXPECT_FALSE(page->popoverController) << "not before a second";
    // Nothing may be open right after the load; the wait then goes a tenth past the second.
    settle(1.1);
    ASSERT_TRUE(page->popoverController) << "the waypoint's comments";
    EXPECT_TRUE(page->popoverController->isPopoverVisible());
}

TEST_F(TripPageTest, ACachedAndAFreshAnswerApplyDirectAccessOnce) {
    serveTrip(tripAnswer(twoDays()));
    // The first answer fills the client's cache; later pages read cached then fresh.
    auto first = openPage();
    ASSERT_TRUE(loaded(first));
    nav->popToRootViewControllerAnimated(false);
    rltest::drain();
    // Signed out the trip comments become the sign-in panel; signed in they
    // are toggled, so applying them again on the fresh answer would close them.
    for (const bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        if (signedIn) signIn();
        // Made anew in each pass and closed at first: until it opens, the page can have nothing
        // but the stored answer.
        rltest::ReplyGate fresh;
        api.on("GET", "/trips/42/waypoints/", fresh.holding(Reply::json(tripAnswer(twoDays()))));
        const size_t asked = api.requestCount("/trips/42/waypoints/");
        auto page = pad::makeScreen<RLPadTripViewController>();
        auto trip = std::make_shared<OstraTrip>();
        trip->travelId = kTripId;
        // The trip's comments are asked for together with the trip, before the page is pushed, so
        // the first answer to arrive finds the request.
        page->setTrip(trip, nullptr, true, false);
        push(page);
        ASSERT_TRUE(loaded(page)) << "the stored answer";
        settle(0.5);
        EXPECT_TRUE(page->isLeftPanelShown()) << "opened by the cached answer";
        fresh.open();
        // An operation leaves the client's list only after its blocks ran.
        ASSERT_TRUE(rltest::runUntil(
            [&] {
                // The request count is checked as well because the list of operations can also be
                // empty before the request has started. asked was taken before the push, so
                // earlier requests to the same address do not count.
                return api.requestCount("/trips/42/waypoints/") > asked &&
                       RLInterfaceManager::shared()->operations().empty();
            },
            10, "the fresh answer"));
        settle(0.5);
        EXPECT_TRUE(page->isLeftPanelShown()) << "the fresh answer leaves it as it is";
        EXPECT_FALSE(page->directAccessInfo);
        nav->popToRootViewControllerAnimated(false);
        settle(0.5);
    }
}

// With no waypoints and the trackpoints cleared there is no route to replay, so the tap on the
// expand button must leave the header folded and the side bar in view.
TEST_F(TripPageTest, ATripWithoutWaypointsHasNoSectionsAndDoesNotExpand) {
    serveTrip(tripAnswer(Json::array()));
    auto page = openPage();
    ASSERT_TRUE(loaded(page));
    rltest::drain();
    EXPECT_EQ(page->sectionCount(), 0);
    page->trip->trackpoints.clear();
    ASSERT_TRUE(ui::sim::tap(page->header->expandButton)) << "the expand button takes the finger";
    settle(0.5);
    EXPECT_FALSE(page->header->isExpanded());
    EXPECT_FALSE(page->sideBar.lock()->isHidden());
}

// First the title: a count of 0 shows no text instead of "0". Then a refused like: the count goes
// up at the tap, before any answer, and returns when the service says no.
TEST_F(TripPageTest, TripLikeTitlesAndRollBack) {
    struct Case {
        int count;
        std::string title;
    };
    for (const auto& c : {Case{0, ""}, Case{12, "12"}}) {
        SCOPED_TRACE(c.count);
        // Ids 300 and 312, one for each count, so the second page is not filled from the first
        // one's stored answer.
        const uint64_t id = 300 + static_cast<uint64_t>(c.count);
        Json answer = tripAnswer(twoDays());
        answer["id"] = id;
        answer["recommendations"] = c.count;
        api.on("GET", "/trips/" + std::to_string(id) + "/waypoints/", Reply::json(answer));
        auto trip = std::make_shared<OstraTrip>();
        trip->travelId = id;
        auto page = openPage(trip);
        ASSERT_TRUE(loaded(page));
        rltest::drain();
        EXPECT_EQ(page->likeButton.lock()->currentTitle().value_or(""), c.title);
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
    }
    serveTrip(tripAnswer(twoDays()));
    api.on("POST", "/recommendations/add/", Reply::json({{"prompt", "no"}}, 500));
    signIn();
    auto page = openPage();
    ASSERT_TRUE(loaded(page));
    rltest::drain();
    // 2 with the answer served here, so the count goes 2, 3, 2.
    const int before = page->trip->recommenCount();
    ASSERT_TRUE(ui::sim::tap(page->likeButton.lock())) << "the like button takes the finger";
    EXPECT_EQ(page->trip->recommenCount(), before + 1) << "at once";
    // Two waits, so that a timeout tells whether the like was never sent or never taken back.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/recommendations/add/") >= 1; }, 10, "the like"));
    ASSERT_TRUE(rltest::runUntil([&] { return page->trip->recommenCount() == before; }, 10, "the rollback"));
    rltest::drain();
    EXPECT_EQ(page->likeButton.lock()->currentTitle().value_or(""), std::to_string(before));
    EXPECT_FALSE(page->likeButton.lock()->isSelected());
}

// The same rise and fall as for the trip's like, on a row: the waypoint starts with no likes,
// shows 1 at the tap and an empty title again once the 500 arrives.
TEST_F(TripPageTest, AWaypointLikeFailureRestoresItsRow) {
    serveTrip(tripAnswer(twoDays()));
    api.on("POST", "/recommendations/add/", Reply::json({{"prompt", "no"}}, 500));
    signIn();
    auto page = openPage();
    ASSERT_TRUE(loaded(page));
    rltest::drain();
    auto table = page->table();
    // The whole row in view, its like button at the bottom included.
    table->scrollToRowAtIndexPath(ui::IndexPath::forRow(1, 0), ui::TableViewScrollPosition::Bottom, false);
    window->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<RLPadTripWaypointCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
    ASSERT_TRUE(cell) << "the row is on screen";
    auto found = Cell::indexPathForView(table, cell->likeButton);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, ui::IndexPath::forRow(1, 0)) << "the button lies in its own row";
    // A container that outgrew its row could put the button outside the cell, where the tap below
    // might not reach it.
    EXPECT_LE(cell->containerView->frame().maxY(), cell->bounds().height());
    ASSERT_TRUE(ui::sim::tap(cell->likeButton)) << "the row's like button takes the finger";
    EXPECT_EQ(cell->waypoint()->likeCount(), 1) << "the row's waypoint, liked at once";
    EXPECT_EQ(cell->likeButton->currentTitle().value_or(""), "1") << "shown at once";
    ASSERT_TRUE(rltest::runUntil([&] { return cell->waypoint()->likeCount() == 0; }, 10, "the rollback"));
    rltest::drain();
    EXPECT_EQ(cell->likeButton->currentTitle().value_or(""), "");
    EXPECT_FALSE(cell->likeButton->isSelected());
}

// A photo liked on a trip page: back on the own page (the Me tab, read
// before the like and read again as it shows), its liked-photo count and the
// title of the pane that lists them read one more; a like the service
// refuses leaves both.
TEST_F(TripPageTest, AWaypointLikeMovesTheOwnLikedPhotoCount) {
    struct Case {
        const char* what;
        Reply answer;
        int liked;  // the count the own page shows after it
    };
    const Case cases[] = {{"the like is taken", Reply::json({{"ok", true}, {"recommendations", 1}}), 1},
                          {"the like is refused", Reply::json({{"prompt", "no"}}, 500), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        serveTrip(tripAnswer(twoDays()));
        // Shared by two handlers: the like's handler sets it and the profile's reads it, so the
        // service's count changes just when a like is accepted.
        auto taken = std::make_shared<std::atomic<bool>>(false);
        api.on("POST", "/recommendations/add/", [taken, answer = c.answer, liked = c.liked](const rltest::RecordedRequest&) {
            taken->store(liked == 1);
            return answer;
        });
        // The profile as the service keeps it: the like counted once taken.
        api.on("GET", "/users/1/", [taken](const rltest::RecordedRequest&) {
            Json user = padtest::userJson(1, "demo", 5);
            user["likes"] = taken->load() ? 1 : 0;
            return Reply::json(user);
        });
        api.on("GET", "/users/1/photos/liked/",
               Reply::json({{"items", Json::array({waypointJson(2, 0, 0, "Tea with friends")})}}));
        auto me = signIn(1);
        // The own page has to be read before the like; its count of 0 is the value the like must
        // move.
        auto own = openOwnTab();
        ASSERT_TRUE(own);
        auto likeCount = [&] { return own->likeCountButton.lock()->titleForState(ui::ControlStateNormal).value_or(""); };
        // The profile as the service has it now (the stored one of the case before first).
        ASSERT_TRUE(rltest::runUntil([&] { return likeCount() == "0"; }, 10, "the profile read"));

        // Pushed on top of the own tab; openPage() would start a new root and lose the page whose
        // count is checked afterwards.
        auto page = pushPage();
        auto cell = secondRowIn(page, ui::TableViewScrollPosition::Bottom);
        ASSERT_TRUE(cell);
        // The counter runs on over the cases, so the wait compares with its value before this tap.
        const size_t likes = api.requestCount("/recommendations/add/");
        ASSERT_TRUE(ui::sim::tap(cell->likeButton)) << "the row's like button takes the finger";
        ASSERT_TRUE(rltest::runUntil(
            [&] { return api.requestCount("/recommendations/add/") > likes && RLInterfaceManager::shared()->operations().empty(); },
            10, "the like's answer"));
        rltest::drain();
        ASSERT_TRUE(ui::sim::tap(page->backButton.lock())) << "back";
        settle(0.5);
        EXPECT_EQ(likeCount(), std::to_string(c.liked));
        ASSERT_TRUE(ui::sim::tap(own->likeCountButton.lock())) << "the count opens its pane";
        settle();
        auto pane = std::dynamic_pointer_cast<RLPadUserLikeViewController>(pad::topOf(own->leftPanelContentViewController.lock()));
        ASSERT_TRUE(pane);
        // The pane's list is served with one photo in both cases, so the 0 after a refusal shows
        // that the title follows the profile's count and not the length of the list.
        EXPECT_EQ(pane->titleText(), core::format(core::localized("PAD_USER_DETAILS_LIKE_TITLE"), c.liked));
        own->hideLeftPanel(false);
        settle();
    }
}

// A trip bookmarked from its page: back on the own page (the Me tab, read
// before and read again as it shows), its bookmarked-trip count reads one
// more, and still does after the user went to another tab and came back; a
// bookmark the service refuses leaves it.
TEST_F(TripPageTest, ATripBookmarkMovesTheOwnBookmarkedTripCount) {
    struct Case {
        const char* what;
        Reply answer;
        int bookmarked;  // the count the own page shows after it
    };
    const Case cases[] = {{"the bookmark is taken", Reply::json({{"ok", true}, {"recommendations", 1}}), 1},
                          {"the bookmark is refused", Reply::json({{"prompt", "no"}}, 500), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        serveTrip(tripAnswer(twoDays()));
        auto taken = std::make_shared<std::atomic<bool>>(false);
        api.on("POST", "/recommendations/add/",
               [taken, answer = c.answer, bookmarked = c.bookmarked](const rltest::RecordedRequest&) {
                   taken->store(bookmarked == 1);
                   return answer;
               });
        api.on("GET", "/users/1/", [taken](const rltest::RecordedRequest&) {
            Json user = padtest::userJson(1, "demo", 5);
            // The bookmarked trips are counted under this key, apart from the likes that the
            // liked-photo test serves, although both kinds of like are posted to
            // /recommendations/add/.
            user["recommendations"] = taken->load() ? 1 : 0;
            return Reply::json(user);
        });
        signIn(1);
        auto own = openOwnTab();
        ASSERT_TRUE(own);
        auto bookmarks = [&] { return own->favCountButton.lock()->titleForState(ui::ControlStateNormal).value_or(""); };
        ASSERT_TRUE(rltest::runUntil([&] { return bookmarks() == "0"; }, 10, "the profile read"));

        auto page = pushPage();
        ASSERT_TRUE(loaded(page));
        rltest::drain();
        const size_t asked = api.requestCount("/recommendations/add/");
        ASSERT_TRUE(ui::sim::tap(page->likeButton.lock())) << "the like button takes the finger";
        ASSERT_TRUE(rltest::runUntil(
            [&] { return api.requestCount("/recommendations/add/") > asked && RLInterfaceManager::shared()->operations().empty(); },
            10, "the bookmark's answer"));
        rltest::drain();
        ASSERT_TRUE(ui::sim::tap(page->backButton.lock())) << "back";
        settle(0.5);
        EXPECT_EQ(bookmarks(), std::to_string(c.bookmarked));
        // Away and back makes the own page show anew; the count has to survive that as well.
        touchTab(0);
        settle();
        touchTab(2);
        settle();
        EXPECT_EQ(bookmarks(), std::to_string(c.bookmarked)) << "after another tab";
    }
}

// The own liked photos, open in their pane while a photo is liked on a trip
// page over it, are read again when the page shows again: list and count agree.
TEST_F(TripPageTest, TheOpenLikedPhotosPaneReadsItsListAgainAfterALikeElsewhere) {
    serveTrip(tripAnswer(twoDays()));
    // One flag ties the three addresses together: the like sets it, the profile then counts 1 and
    // the list grows from one item to two.
    auto liked = std::make_shared<std::atomic<bool>>(false);
    api.on("POST", "/recommendations/add/", [liked](const rltest::RecordedRequest&) {
        liked->store(true);
        return Reply::json({{"ok", true}, {"recommendations", 1}});
    });
    api.on("GET", "/users/1/", [liked](const rltest::RecordedRequest&) {
        Json user = padtest::userJson(1, "demo", 5);
        user["likes"] = liked->load() ? 1 : 0;
        return Reply::json(user);
    });
    api.on("GET", "/users/1/photos/liked/", [liked](const rltest::RecordedRequest&) {
        Json items = Json::array({waypointJson(1, 2000, 1000, "Lake at dawn")});
        if (liked->load()) items.push_back(waypointJson(2, 0, 0, "Tea with friends"));
        return Reply::json({{"items", items}});
    });
    signIn(1);
    auto own = openOwnTab();
    ASSERT_TRUE(own);
    ASSERT_TRUE(ui::sim::tap(own->likeCountButton.lock())) << "the count opens its pane";
    settle();
    auto pane = std::dynamic_pointer_cast<RLPadUserLikeViewController>(pad::topOf(own->leftPanelContentViewController.lock()));
    ASSERT_TRUE(pane);
    // The list must have been read with one item first, or the two items later would not prove a
    // second read.
    ASSERT_TRUE(rltest::runUntil([&] { return pane->waypoints && pane->waypoints->size() == 1; }, 10, "the first list"));

    auto page = pushPage();
    auto cell = secondRowIn(page, ui::TableViewScrollPosition::Bottom);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(ui::sim::tap(cell->likeButton)) << "the row's like button takes the finger";
    ASSERT_TRUE(rltest::runUntil([&] { return liked->load() && RLInterfaceManager::shared()->operations().empty(); }, 10,
                                 "the like's answer"));
    rltest::drain();
    ASSERT_TRUE(ui::sim::tap(page->backButton.lock())) << "back";
    settle(0.5);
    // The same object as before, so the list checked next belongs to the pane that was open and
    // not to a new one.
    ASSERT_EQ(pad::topOf(own->leftPanelContentViewController.lock()), pane) << "the pane stayed open";
    ASSERT_TRUE(rltest::runUntil([&] { return pane->waypoints && pane->waypoints->size() == 2; }, 10,
                                 "the list read again"));
    EXPECT_EQ(pane->waypoints->back()->remoteId, 2u);
    // The title counts 1 while the list holds 2: the first comes from the likes in the profile,
    // the second from the items of the list answer, and the two are served independently here.
    EXPECT_EQ(pane->titleText(), core::format(core::localized("PAD_USER_DETAILS_LIKE_TITLE"), 1));
    EXPECT_EQ(pane->table()->numberOfRowsInSection(0), 1) << "both tiles in the pane's one row";
}

TEST_F(TripPageTest, SignedOutActionsOpenTheSignInPanel) {
    serveTrip(tripAnswer(twoDays()));
    auto page = openPage();
    ASSERT_TRUE(loaded(page));
    rltest::drain();
    // The three side-bar buttons each have to lead to the same sign-in panel. The panel is hidden
    // again after each, so isLeftPanelShown() cannot be left true by the button before.
    for (const auto& button : {page->likeButton, page->commentButton, page->shareButton}) {
        ASSERT_TRUE(ui::sim::tap(button.lock())) << button.lock()->accessibilityLabel;
        settle(0.4);
        EXPECT_TRUE(page->isLeftPanelShown());
        EXPECT_TRUE(page->isContentViewControllerWithID(pad::kSegueAuth));
        page->hideLeftPanel(false);
        settle(0.4);
    }
    // The row's share goes through a segue; that it is refused while signed out is checked by
    // asking directly, without a tap.
    EXPECT_FALSE(page->shouldPerformSegueWithIdentifier(RLPadTripViewController::kSegueWaypointShare, {}));
    EXPECT_EQ(page->trip->recommenCount(), 2) << "no like went out";
}

// Each page pushed and popped counts as one left. Nobody is signed in, so the second brings the
// question to sign up, once; the tenth and the twentieth bring the one to rate.
TEST_F(TripPageTest, LeavingCountsPagesForSignUpAndRating) {
    serveTrip(tripAnswer(twoDays()));
    // Alerts are matched by their localized message among all that were shown, so the test
    // compares with the counts taken before the loop rather than with zero.
    auto count = [](const char* key) {
        int n = 0;
        for (const auto& alert : ui::AlertView::shownAlerts())
            if (alert->message == std::optional<std::string>(core::localized(key))) ++n;
        return n;
    };
    const int signUps = count("IPAD_ASK_FOR_SIGN_UP"), ratings = count("PROFILE_LIKE_US");
    startRoot();
    for (int i = 1; i <= 20; ++i) {
        auto page = pad::makeScreen<RLPadTripViewController>();
        auto trip = std::make_shared<OstraTrip>();
        trip->travelId = kTripId;
        page->setTrip(trip);
        push(page);
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
        // An alert left up would stay over the pages that follow, so each is closed by its cancel
        // button, which also declines the question.
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->tapButtonAtIndex(alert->cancelButtonIndex);
        rltest::drain();
        if (i == 2) {
            EXPECT_EQ(count("IPAD_ASK_FOR_SIGN_UP"), signUps + 1) << "the second page left";
        }
        if (i == 10) {
            EXPECT_EQ(count("PROFILE_LIKE_US"), ratings + 1) << "the tenth";
        }
    }
    // leftCount() belongs to the class, not to a page, so this holds when the count starts from
    // zero for the test.
    EXPECT_EQ(RLPadTripViewController::leftCount(), 20);
    EXPECT_EQ(count("IPAD_ASK_FOR_SIGN_UP"), signUps + 1) << "once";
    EXPECT_EQ(count("PROFILE_LIKE_US"), ratings + 2) << "the tenth and the twentieth";
}

// The owner's tap on edit is refused with a toast while offline and opens the editor once the
// network is back; an editor that exits because the trip was removed takes the page away with it.
TEST_F(TripPageTest, EditingNeedsTheNetworkAndARemovedTripClosesThePage) {
    serveTrip(tripAnswer(twoDays(), 1));
    signIn(1);
    auto page = openPage();
    ASSERT_TRUE(loaded(page));
    rltest::drain();
    EXPECT_FALSE(page->header->editButton->isHidden()) << "the owner edits";
    RLInterfaceManager::shared()->setIsOnline(false);
    const size_t toastsBefore = ui::Toast::history().size();
    ASSERT_TRUE(ui::sim::tap(page->header->editButton)) << "the edit button takes the finger";
    rltest::drain();
    EXPECT_FALSE(page->presentedViewController());
    // The page's own loads still under way when the network went may toast
    // their failure too: the edit's word is among what the tap brought.
    const auto& toasts = ui::Toast::history();
    ASSERT_GT(toasts.size(), toastsBefore);
    // The history is searched from the old length on, so a toast from before the tap cannot
    // satisfy the check.
    EXPECT_TRUE(std::any_of(toasts.begin() + static_cast<std::ptrdiff_t>(toastsBefore), toasts.end(), [](const auto& toast) {
        return toast->text() == core::localized(RLPadTripViewController::kOfflineEditKey);
    }));
    RLInterfaceManager::shared()->setIsOnline(true);
    ASSERT_TRUE(ui::sim::tap(page->header->editButton));
    settle(0.5);
    EXPECT_TRUE(page->presentedViewController());
    page->dismissViewControllerAnimated(false);
    rltest::drain();
    // The exit is reported by calling the page directly, after the presented editor was dismissed;
    // with the reason "removed" the page has to leave the stack.
    page->editorDidExit("removed");
    settle(0.5);
    EXPECT_NE(nav->topViewController(), page);
}

TEST_F(TripPageTest, PopoverScrollFollowsTheRowAndThePopoverHeight) {
    // The values are heights and positions in the table's content: the view's height and its
    // scroll offset, the row's top and bottom, the popover's height. expected is the new offset,
    // or nothing when the table should stay.
    struct Case {
        const char* name;
        double visible, offset, top, bottom, popover;
        std::optional<double> expected;
    };
    // Worked through: a row from 200 to 500, its top scrolled away at offset 300, comes back to
    // its top, 200, less the 100 by which a popover of 400 exceeds the row's 300. A row ending at
    // 900 under a view of 700 needs 900 - 700 = 200. A row ending at 300 with the offset at 100
    // leaves 200 above its bottom, so a popover of 400 pulls the offset to 100 - 200 = -100.
    const Case cases[] = {
        {"top scrolled away, popover taller", 700, 300, 200, 500, 400, 200 - 100},
        {"top scrolled away, popover shorter", 700, 300, 200, 500, 200, 200},
        {"bottom below the view", 700, 0, 600, 900, 200, 200},
        {"too little room above the bottom", 700, 100, 150, 300, 400, 100 - (400 - 200)},
        {"enough room", 700, 0, 500, 600, 300, std::nullopt},
        {"row taller than the view", 500, 0, 100, 800, 300, 300},
        {"row taller, bottom at the edge", 500, 300, 100, 800, 300, std::nullopt},
        {"popover capped to the view", 300, 0, 100, 200, 900, 0 - (300 - 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two further rules show in the last cases. A row taller than the view is aligned by its
        // bottom, 800 - 500 = 300, and left alone when it is already there although its top is out
        // of sight. A popover of 900 in a view of 300 counts as 300, so the result is 0 - (300 -
        // 200) = -100 and not -700.
        EXPECT_EQ(RLPadTripViewController::popoverScrollOffset(c.visible, c.offset, c.top, c.bottom, c.popover), c.expected);
    }
    // 105 points are there even with no content height known; 310 of content gives 310 + 105 =
    // 415.
    EXPECT_EQ(RLPadTripViewController::heightOfCommentsView(std::nullopt), 105);
    EXPECT_EQ(RLPadTripViewController::heightOfCommentsView(310), 415);
}

// Follows the header from folded to expanded and back by tapping, and checks at both ends what the
// two states swap: map height, edit button, fold line, side bar, scrolling and the table's rows.
TEST_F(TripPageTest, TheHeaderFoldsAndExpandsWithTheOwnersEditButton) {
    serveTrip(tripAnswer(twoDays(), 1));
    signIn(1);
    auto page = openPage();
    ASSERT_TRUE(loaded(page));
    rltest::drain();
    auto header = page->header;
    // Kept to prove at the end that folding restores the very same height.
    const double folded = header->frame().height();
    EXPECT_EQ(header->mapContainerView->frame().height(), RLPadTripInfoHeader::kMapHeight);
    ASSERT_TRUE(ui::sim::tap(header->expandButton));
    settle(0.5);
    EXPECT_TRUE(header->isExpanded());
    // Expanded, the map is as high as the visible part of the table, which is why the checks below
    // find scrolling switched off and no rows left.
    EXPECT_EQ(header->mapContainerView->frame().height(), page->table()->bounds().height());
    EXPECT_TRUE(header->editButton->isHidden()) << "none while expanded";
    EXPECT_TRUE(header->mapShadow->isHidden()) << "no fold line across the replay";
    EXPECT_TRUE(page->sideBar.lock()->isHidden());
    // The replay takes the whole screen's width, the side bar's place too.
    const auto expandedMap = header->mapContainerView->convertRectToView(header->mapContainerView->bounds(), nullptr);
    EXPECT_DOUBLE_EQ(expandedMap.minX(), window->bounds().minX());
    EXPECT_DOUBLE_EQ(expandedMap.width(), window->bounds().width());
    EXPECT_FALSE(page->table()->scrollEnabled);
    auto replay = page->replay();
    ASSERT_TRUE(replay) << "the replay is the page's child";
    EXPECT_FALSE(replay->foldbutton->isHidden());
    // The map itself (its callouts) takes a finger; the playback buttons too.
    EXPECT_TRUE(ui::sim::isHittable(replay->map)) << "nothing of the replay lies over the map";
    EXPECT_TRUE(ui::sim::isHittable(replay->playButton));
    // The map inside the container is measured too, since a container of the right width could
    // still hold a map wider than itself.
    EXPECT_DOUBLE_EQ(replay->map->map()->frame().width(), header->mapContainerView->bounds().width())
        << "the map fits the page, not the screen";
    // No rows hide below a map that does not scroll away.
    EXPECT_EQ(page->table()->numberOfSections(), 0);
    ASSERT_TRUE(ui::sim::tap(replay->foldbutton));
    settle(0.5);
    EXPECT_GT(page->table()->numberOfSections(), 0) << "the rows come back";
    EXPECT_FALSE(header->isExpanded());
    EXPECT_DOUBLE_EQ(header->frame().height(), folded);
    EXPECT_FALSE(header->editButton->isHidden());
    EXPECT_FALSE(header->mapShadow->isHidden());
    EXPECT_TRUE(replay->foldbutton->isHidden());
    EXPECT_TRUE(page->table()->scrollEnabled);
    // Converted again, because the rectangle taken while expanded is a copy and does not follow
    // the layout.
    const auto foldedMap = header->mapContainerView->convertRectToView(header->mapContainerView->bounds(), nullptr);
    EXPECT_DOUBLE_EQ(foldedMap.minX(), RLPadTripViewController::kSideBarWidth) << "beside the side bar again";
    EXPECT_DOUBLE_EQ(foldedMap.maxX(), window->bounds().maxX());
}

// Expanded, the replay shows one map-type button: the one of the other map,
// with that map's picture and name; a tap switches to it and the button
// becomes the way back.
TEST_F(TripPageTest, TheExpandedReplaysMapTypeButtonShowsTheMapItSwitchesTo) {
    serveTrip(tripAnswer(twoDays()));
    auto page = openPage();
    ASSERT_TRUE(loaded(page));
    rltest::drain();
    ASSERT_TRUE(ui::sim::tap(page->header->expandButton));
    settle(0.5);
    auto replay = page->replay();
    ASSERT_TRUE(replay && replay->map);
    // shown is the button that must be visible in the step and hidden the other one; after is the
    // map type that a tap on shown must lead to.
    struct Step {
        const char* what;
        std::shared_ptr<ui::Button> shown, hidden;
        const char* picture;
        const char* name;
        geo::MapType after;
    };
    // The order matters: the second step starts on the satellite map that the first one left, and
    // ends on the street map again.
    const Step steps[] = {
        {"on the street map", replay->satelliteButton, replay->streetButton, "map_satellite.png", "Satellite map",
         geo::MapType::Satellite},
        {"on the satellite map", replay->streetButton, replay->satelliteButton, "map_street.png", "Street map",
         geo::MapType::Standard},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_TRUE(s.hidden->isHidden());
        ASSERT_FALSE(s.shown->isHidden());
        EXPECT_EQ(s.shown->imageForState(ui::ControlStateNormal), ui::imageNamed(s.picture));
        EXPECT_EQ(s.shown->accessibilityLabel, s.name);
        EXPECT_EQ(s.shown->frame(), s.hidden->frame()) << "where the other one was";
        ASSERT_TRUE(ui::sim::isHittable(s.shown));
        ASSERT_TRUE(ui::sim::tap(s.shown));
        settle(0.5);
        EXPECT_EQ(replay->map->map()->mapType(), s.after);
    }
    // Folded from the satellite map, the small map on the page has no map-type
    // button (it covered a city's name there).
    ASSERT_TRUE(ui::sim::tap(replay->satelliteButton));
    // The steps ended on the street map, so the tap above is needed: from satellite, the standard
    // type checked after folding can come from the fold alone.
    settle(0.5);
    ASSERT_TRUE(ui::sim::tap(replay->foldbutton));
    settle(0.5);
    EXPECT_FALSE(page->header->isExpanded());
    EXPECT_EQ(replay->map->map()->mapType(), geo::MapType::Standard);
    for (const auto& button : {replay->streetButton, replay->satelliteButton})
        EXPECT_FALSE(ui::sim::isHittable(button)) << button->accessibilityLabel;
    EXPECT_TRUE(replay->streetButton->isHidden() && replay->satelliteButton->isHidden());
}

// Zoomed in on the replay, then folded: the small map shows the whole route
// again, its first and last stops inside it, not the replay's close-up.
TEST_F(TripPageTest, TheFoldedMapShowsTheWholeRouteAgain) {
    // The route from Zurich by Bern to Geneva: [id, lng, lat, lng, lat, text, photo, date, kind].
    auto at = [](int id, double lat, double lng) {
        // Coordinates are written twice and longitude first, the reverse of this helper's
        // parameters: at(1, 47.37, 8.54) gives [1, 8.54, 47.37, 8.54, 47.37, ...]. Each stop is
        // dated an hour after the one before.
        return Json::array({id, lng, lat, lng, lat, "", "", 1388711100.0 + id * 3600, 0});
    };
    api.on("GET", "/trips/42/waypoints/", Reply::json(tripAnswer(twoDays())));
    api.on("GET", "/trips/42/trackpoints/",
           Reply::json({{"trackpoints", Json::array({at(1, 47.37, 8.54), at(2, 46.95, 7.45), at(3, 46.20, 6.15)})}}));
    auto page = openPage();
    ASSERT_TRUE(loaded(page));
    rltest::drain();
    auto header = page->header;
    auto replay = page->replay();
    ASSERT_TRUE(replay && replay->map);
    // Fails with the first stop that lies outside the map's bounds, measured in the map's own
    // coordinates. Fewer than three stops is a failure too, since an empty map would otherwise
    // pass with nothing outside it.
    auto inside = [&] {
        auto map = replay->map->map();
        const auto& stops = replay->map->waypoints();
        if (stops.size() < 3u) return ::testing::AssertionFailure() << stops.size() << " stops on the map";
        for (const auto& stop : stops) {
            const auto point = map->convertCoordinateToPoint(stop->coordinate(), map);
            if (!map->bounds().contains(point))
                return ::testing::AssertionFailure() << "stop at " << point.x << "," << point.y << " outside "
                                                     << map->bounds().width() << "x" << map->bounds().height();
        }
        return ::testing::AssertionSuccess();
    };
    // The route arrives by its own request, so a loaded trip does not mean that the stops are on
    // the map.
    ASSERT_TRUE(rltest::runUntil([&] { return replay->map->waypoints().size() >= 3u; }, 10, "the route"));
    settle();
    EXPECT_TRUE(inside()) << "before the replay";
    ASSERT_TRUE(ui::sim::tap(header->expandButton));
    settle(0.5);
    ASSERT_TRUE(header->isExpanded());
    // Two fingers bring the replay close to one stop.
    ASSERT_TRUE(ui::sim::pinch(replay->map->map(), 8));
    settle(0.5);
    // Without this the last check could pass on a map that had never left the whole route.
    ASSERT_FALSE(inside()) << "the close-up leaves stops out";
    ASSERT_TRUE(ui::sim::tap(replay->foldbutton));
    settle(0.5);
    ASSERT_FALSE(header->isExpanded());
    EXPECT_TRUE(inside()) << "folded";
}

// The views painted after `target` (so over it) that draw something and
// cover part of `area` (window coordinates), its own views aside.
std::vector<std::shared_ptr<ui::View>> viewsDrawnOver(const std::shared_ptr<ui::View>& root,
                                                      const std::shared_ptr<ui::View>& target, const ui::Rect& area) {
    std::vector<std::shared_ptr<ui::View>> over;
    bool passed = false;
    // Walks the tree parent first and in subview order, the order of painting. passed turns true
    // at the target, whose own branch is left out by the return; its ancestors were visited before
    // it and so are not counted. A hidden or transparent view ends its branch, and a target that
    // is itself hidden is never reached, which gives an empty result.
    std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& v) {
        if (!v || v->isHidden() || v->alpha() < 0.01) return;
        if (v == target) {
            passed = true;
            return;
        }
        if (passed) {
            const auto background = v->backgroundColor();
            auto label = std::dynamic_pointer_cast<ui::Label>(v);
            auto image = std::dynamic_pointer_cast<ui::ImageView>(v);
            // A view counts as drawing when it has a visible background, is a label with text or
            // is an image view with a picture. A clear container does not, but its subviews are
            // still looked at.
            const bool draws = (background && background->a() > 0.01) || (label && !label->text().empty()) ||
                               (image && image->image());
            if (draws && v->convertRectToView(v->bounds(), nullptr).intersects(area)) over.push_back(v);
        }
        for (const auto& sub : v->subviews()) walk(sub);
    };
    walk(root);
    return over;
}

// Expanded, the replay fills the page: nothing of the page lies over any of
// it (its left edge, where the map's logo is, included), whether a side
// panel was opened before or not.
TEST_F(TripPageTest, NothingLiesOverTheExpandedMap) {
    serveTrip(tripAnswer(twoDays()));
    api.on("GET", "/trips/42/comments/", Reply::json({{"comments", Json::array()}}));
    signIn(1);
    for (bool panelFirst : {false, true}) {
        SCOPED_TRACE(panelFirst ? "after the comments panel was opened and closed" : "no panel opened before");
        auto page = openPage();
        ASSERT_TRUE(loaded(page));
        settle();
        if (panelFirst) {
            ASSERT_TRUE(ui::sim::tap(page->commentButton.lock()));
            settle(0.5);
            ASSERT_TRUE(page->isLeftPanelShown());
            auto cover = page->coverView();
            ASSERT_TRUE(cover);
            // The cover reaches past the panel to the right; 20 points from its right edge is
            // clear of the panel, so the tap there closes it.
            ASSERT_TRUE(ui::sim::tap(cover, ui::Point{cover->bounds().width() - 20, 300})) << "beside the panel";
            settle(0.5);
            ASSERT_FALSE(page->isLeftPanelShown());
        }
        ASSERT_TRUE(ui::sim::tap(page->header->expandButton));
        settle(0.5);
        ASSERT_TRUE(page->header->isExpanded());
        auto replay = page->replay();
        ASSERT_TRUE(replay);
        // In window coordinates, as viewsDrawnOver() compares with rectangles converted to the
        // window. The points tried further down are window positions too and are converted back to
        // the replay's view for the hit test.
        const auto map = replay->view()->convertRectToView(replay->view()->bounds(), nullptr);
        for (const auto& v : viewsDrawnOver(window, replay->view(), map))
            ADD_FAILURE() << v->className() << " \"" << v->accessibilityIdentifier << "\" lies over the replay at "
                          << v->convertRectToView(v->bounds(), nullptr).x();
        // A finger anywhere along its left edge reaches the map.
        for (double y : {map.minY() + 100, map.midY(), map.maxY() - 10})
            for (double x : {2.0, RLPadTripViewController::kSideBarWidth / 2, RLPadTripViewController::kSideBarWidth - 2})
                EXPECT_TRUE(ui::sim::isHittable(replay->view(), replay->view()->convertPointFromView({x, y}, nullptr)))
                    << x << "," << y;
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
    }
}

// A count the page shows twice moves in both places: the trip's favourites in
// the header (worded as Me's tile and the favourites pane word them) and on
// the side bar's heart, at the tap and after the answer.
TEST_F(TripPageTest, ALikeMovesTheHeaderAndTheSideBarTogether) {
    // The like answers carry no count, so the numbers checked after them must be the page's own
    // and not the service's.
    api.on("POST", "/recommendations/add/", Reply::json(Json::object()));
    api.on("POST", "/recommendations/delete/", Reply::json(Json::object()));
    struct Case {
        const char* name;
        bool likedBefore;
        int countBefore;
        int countAfter;
        const char* path;
    };
    // Both directions are covered: 2 becomes 3 at the add address, 5 becomes 4 at the delete
    // address. Each address is used in one case alone, so a request count of exactly 1 can be
    // awaited.
    const Case cases[] = {{"liked", false, 2, 3, "/recommendations/add/"},
                          {"unliked", true, 5, 4, "/recommendations/delete/"}};
    signIn();
    uint64_t id = 700;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        Json answer = tripAnswer(twoDays());
        answer["recommendations"] = c.countBefore;
        answer["recommended"] = c.likedBefore;
        auto page = openServedTrip(id, answer);
        ASSERT_TRUE(loaded(page));
        settle();
        auto like = page->likeButton.lock();
        // Called three times for each case: as loaded, right after the tap without any waiting,
        // and once the answer has settled.
        auto shows = [&](int count, bool liked) {
            EXPECT_EQ(like->isSelected(), liked);
            EXPECT_EQ(like->currentTitle().value_or(""), std::to_string(count));
            EXPECT_EQ(page->header->tripFavoriteCountLabel->text(), Ostra::localizedCount("N_BOOKMARKS_PLURAL", count));
        };
        shows(c.countBefore, c.likedBefore);
        ASSERT_TRUE(ui::sim::tap(like));
        shows(c.countAfter, !c.likedBefore);
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(c.path) == 1; }, 10, c.path));
        settle();
        shows(c.countAfter, !c.likedBefore);
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
    }
}

// The trip's comment count shows on the panel's title and on the side bar's
// comment button: a comment deleted from the panel moves both at once, and a
// refused delete brings both back.
TEST_F(TripPageTest, ADeletedCommentMovesThePanelTitleAndTheSideBarTogether) {
    struct Case {
        const char* name;
        int status;
        int after;
    };
    // after is the count that must stand once the answer is in: 1 when the delete is accepted, 2
    // when it is refused and the comment returns.
    const Case cases[] = {{"deleted", 200, 1}, {"refused", 500, 2}};
    uint64_t id = 600;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        Json answer = tripAnswer(twoDays());
        answer["comment_count"] = 2;
        // The signed-in user is 1, so the comment swiped and deleted below, row 0, is the user's
        // own.
        Json mine = {{"id", 1}, {"comment", "mine"}, {"date_added", 1388711100}, {"user", padtest::userJson(1, "me")}};
        Json theirs = {{"id", 2}, {"comment", "theirs"}, {"date_added", 1388711200}, {"user", padtest::userJson(8, "bo")}};
        api.on("GET", "/trips/" + std::to_string(id) + "/comments/", Reply::json({{"comments", {mine, theirs}}}));
        api.on("POST", "/comments/delete/", Reply::json({{"prompt", "no"}}, c.status));
        signIn(1);
        auto page = openServedTrip(id, answer);
        ASSERT_TRUE(loaded(page));
        settle();
        auto comments = page->commentButton.lock();
        EXPECT_EQ(comments->currentTitle().value_or(""), "2");
        ASSERT_TRUE(ui::sim::tap(comments));
        settle(0.5);
        auto panel = std::dynamic_pointer_cast<RLPadTripCommentViewController>(
            pad::topOf(page->leftPanelContentViewController.lock()));
        ASSERT_TRUE(panel) << "the comments panel is open";
        ASSERT_TRUE(rltest::runUntil([&] { return panel->comments.size() == 2; }, 10, "the comments"));
        settle();
        auto title = [&] { return panel->countLabel.lock()->text(); };
        // The expected title is put together from the localized plural text, so no wording is
        // fixed in the test.
        auto counted = [](int n) { return Ostra::pluralStringForNumber(static_cast<uint64_t>(n), core::localized("TRIP_N_COMMENTS_PLURAL")); };
        EXPECT_EQ(title(), counted(2));
        ASSERT_TRUE(padtriptest::swipeComment(panel, 0));
        settle(1);
        auto cell = std::dynamic_pointer_cast<RLPadTripCommentCell>(panel->table()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
        ASSERT_TRUE(cell && cell->inEditing());
        ASSERT_TRUE(ui::sim::tap(cell->deleteButton));
        // The delete is confirmed in an alert; its first button other than cancel is the one that
        // goes ahead.
        ASSERT_TRUE(padtest::tapAlertButton(ui::AlertView::frontAlert(), ui::AlertView::frontAlert()->firstOtherButtonIndex()));
        // At once, before the server answers.
        EXPECT_EQ(title(), counted(1));
        EXPECT_EQ(comments->currentTitle().value_or(""), "1");
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestsTo("/comments/delete/").size() == 1; }, 10, "the delete"));
        // For a refusal this waits until the removed comment is back. For an accepted delete the
        // list may already be at 1, so it is the wait for the request before it that shows the
        // delete went out.
        ASSERT_TRUE(rltest::runUntil([&] { return panel->comments.size() == static_cast<size_t>(c.after); }, 10, "the answer"));
        settle();
        EXPECT_EQ(title(), counted(c.after));
        EXPECT_EQ(comments->currentTitle().value_or(""), std::to_string(c.after));
        page->hideLeftPanel(false);
        settle(0.5);
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
        // The recorded requests are dropped, since the next case again waits for exactly one
        // delete.
        api.clearRequests();
    }
}

// The buttons of a waypoint's row act once per tap, and what they open lies
// on the screen with everything in it in reach of a finger.
TEST_F(TripPageTest, OneTapOnARowsCommentOrShareOpensOnePopoverOnTheScreen) {
    // Filled by signedInSecondRow(), and used at the end of each pass to take the cover away.
    std::shared_ptr<RLPadTripViewController> page;
    auto cell = signedInSecondRow(ui::TableViewScrollPosition::Middle, page);
    ASSERT_TRUE(cell);
    const auto screen = window->bounds();
    struct Case {
        const char* name;
        std::shared_ptr<ui::Button> button;
    };
    for (const auto& c : {Case{"comment", cell->commentButton}, Case{"share", cell->shareButton}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ui::sim::tap(c.button));
        settle(0.5);
        const auto shown = ui::PopoverController::visiblePopovers();
        ASSERT_EQ(shown.size(), 1u) << "one tap, one popover";
        const auto box = shown.front()->presentedFrame();
        // Set off from the window's edges, not stuck to them.
        const double edge = RLPadTripViewController::kPopoverEdge;
        EXPECT_GE(box.minX(), screen.minX() + edge);
        EXPECT_LE(box.maxX(), screen.maxX() - edge);
        EXPECT_GE(box.minY(), screen.minY() + edge);
        EXPECT_LE(box.maxY(), screen.maxY() - edge);
        // Its arrow's tip in the button tapped, unless the keyboard (up at
        // once for a waypoint without comments) has moved it off its anchor.
        auto arrow = shown.front()->arrowView();
        ASSERT_TRUE(arrow);
        const auto tip = ui::Point(arrow->frame().midX(), arrow->frame().maxY());
        if (!ui::Keyboard::shared().isVisible()) {
            EXPECT_TRUE(c.button->convertRectToView(c.button->bounds(), nullptr).inset({-1, -1, -1, -1}).contains(tip))
                << "tip at " << tip.x << "," << tip.y;
        }
        window->endEditing(true);
        // Every control of the popover can be reached where it is drawn.
        shown.front()->contentViewController()->view()->visit([&](const std::shared_ptr<ui::View>& v) {
            auto control = std::dynamic_pointer_cast<ui::Button>(v);
            // Hidden, fully transparent or detached buttons cannot be tapped and are passed over.
            // For the others the centre has to lie in the box.
            if (control && !control->isHidden() && control->alpha() > 0 && control->window()) {
                const auto f = control->convertRectToView(control->bounds(), nullptr);
                EXPECT_TRUE(box.contains(f.center()))
                    << control->accessibilityLabel << " " << control->currentTitle().value_or("") << " at "
                    << f.x() << "," << f.y();
            }
            return true;
        });
        // Dismissed together with its cover before the next button is tried; the check for a
        // single popover would otherwise count this one as well.
        shown.front()->dismissPopoverAnimated(false);
        page->hideCoverView();
        settle(0.5);
    }
}

// A row's popover belongs to the page: a screen the page opens over it
// brings it back at its own place when the page shows again; a link's
// screen closes it for good, and the page's dimming cover with it.
TEST_F(TripPageTest, ARowsPopoverComesBackInPlaceOnlyFromTheScreenThePageOpened) {
    std::shared_ptr<RLPadTripViewController> page;
    auto cell = signedInSecondRow(ui::TableViewScrollPosition::Middle, page);
    ASSERT_TRUE(cell);
    struct Case {
        const char* name;
        std::shared_ptr<ui::Button> button;
        bool byLink;
    };
    // Each button is tried with a plain push and with one made inside DialogTurn::openInFront(),
    // which is how the test opens a screen as a link does.
    const Case cases[] = {{"comment, page's own screen", cell->commentButton, false},
                          {"share, page's own screen", cell->shareButton, false},
                          {"comment, link", cell->commentButton, true},
                          {"share, link", cell->shareButton, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ui::sim::tap(c.button));
        settle(0.5);
        // The comments' keyboard, which lifts the box, is down both times.
        window->endEditing(true);
        settle(0.5);
        auto shown = ui::PopoverController::visiblePopovers();
        ASSERT_EQ(shown.size(), 1u);
        const auto before = shown.front()->presentedFrame();
        auto over = std::make_shared<ui::ViewController>();
        if (c.byLink)
            DialogTurn::openInFront([&] { nav->pushViewController(over, false); });
        else
            nav->pushViewController(over, false);
        settle(0.5);
        ASSERT_EQ(nav->topViewController(), over);
        EXPECT_TRUE(ui::PopoverController::visiblePopovers().empty()) << "nothing of the page over the other screen";
        // Up to here both kinds of case look alike, with no popover in sight; the difference shows
        // once the page is back.
        nav->popViewControllerAnimated(false);
        settle(0.5);
        ASSERT_EQ(nav->topViewController(), page);
        window->endEditing(true);
        settle(0.5);
        shown = ui::PopoverController::visiblePopovers();
        if (c.byLink) {
            EXPECT_TRUE(shown.empty()) << "the link closed it";
            EXPECT_FALSE(page->popoverController);
            EXPECT_FALSE(page->coverView()) << "no dimming left without its popover";
            // Nothing is left to dismiss in a link case, so the clean-up at the end of the loop is
            // skipped.
            continue;
        }
        ASSERT_EQ(shown.size(), 1u) << "back with its page";
        EXPECT_EQ(shown.front()->presentedFrame(), before) << "where it was";
        shown.front()->dismissPopoverAnimated(false);
        // The test lets go of the popover that it dismissed itself, so that the next case starts
        // with a page that holds none.
        page->popoverController.reset();
        page->hideCoverView();
        settle(0.5);
    }
}

// A link while the trip editor is up with its settings popover: the popover
// closes and the linked trip opens in front of the editor at once, not
// behind it; back returns to the editor, its bar and all.
TEST_F(TripPageTest, ALinkOverTheTripEditorOpensInFrontOfItAndBackReturnsToIt) {
    serveTrip(tripAnswer(twoDays()));
    signIn(1);
    auto current = std::make_shared<OstraTrip>();
    current->setName("Lakes");
    current->setIsCreatedInServer(true);
    // The trip tab presents the editor for the current trip, so one is set before the tab is
    // touched.
    OstraModel::sharedInstance()->setCurrentTripInfo(current);
    startRoot();
    touchTab(3);
    settle(1);
    auto editorStack = std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewController());
    ASSERT_TRUE(editorStack) << "the trip tab presents the editor in its stack";
    auto editor = editorStack->topViewController();
    // The bar item is no view itself; its view is looked up in the bar so that it can be tapped.
    auto settings = editorStack->navigationBar()->viewForItem(editor->navigationItem()->rightBarButtonItem());
    ASSERT_TRUE(settings);
    ASSERT_TRUE(ui::sim::tap(settings)) << "Trip settings takes the finger";
    settle(0.5);
    ASSERT_EQ(ui::PopoverController::visiblePopovers().size(), 1u);

    ASSERT_TRUE(RLViewControllerRouter::applicationOpenURL(nullptr, "roamlight://browsetrip?tripid=42"));
    settle(1);
    EXPECT_TRUE(ui::PopoverController::visiblePopovers().empty());
    // The page must be on the editor's own stack. Pushed on nav it would lie beneath the presented
    // editor, which the check of nav's single controller below rules out.
    auto page = std::dynamic_pointer_cast<RLPadTripViewController>(editorStack->topViewController());
    ASSERT_TRUE(page) << "the trip is not in front of the editor";
    EXPECT_EQ(page->trip->travelId, kTripId);
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "a page went behind the editor";
    EXPECT_EQ(nav->presentedViewController(), editorStack);
    EXPECT_TRUE(page->view()->window());
    EXPECT_TRUE(editorStack->isNavigationBarHidden()) << "the editor's bar lies over the page";
    ASSERT_TRUE(loaded(page));
    settle();

    ASSERT_TRUE(ui::sim::tap(page->backButton.lock())) << "back";
    settle(1);
    EXPECT_EQ(editorStack->topViewController(), editor);
    EXPECT_FALSE(editorStack->isNavigationBarHidden()) << "the editor came back without its bar";
    EXPECT_EQ(nav->presentedViewController(), editorStack);
    // The model is a shared instance that outlives the test, so the trip is taken out again for
    // those that follow.
    OstraModel::sharedInstance()->setCurrentTripInfo(nullptr);
}

// A text-only row draws its text alone: no picture view, and no placeholder,
// stands behind it, while a photo row beside it shows its picture.
TEST_F(TripPageTest, ATextOnlyRowShowsNoPictureBehindItsText) {
    serveTrip(tripAnswer(twoDays()));
    auto page = openPage();
    ASSERT_TRUE(loaded(page));
    settle();
    auto t = page->table();
    struct Case {
        const char* name;
        ui::IndexPath path;
        bool picture;
    };
    for (const auto& c : {Case{"photo and text", ui::IndexPath::forRow(1, 0), true},
                          Case{"text only", ui::IndexPath::forRow(2, 0), false}}) {
        SCOPED_TRACE(c.name);
        t->scrollToRowAtIndexPath(c.path, ui::TableViewScrollPosition::Middle, false);
        window->layoutIfNeeded();
        // The cast also fits the text row, whose class derives from this one.
        auto cell = std::dynamic_pointer_cast<RLPadTripWaypointCell>(t->cellForRowAtIndexPath(c.path));
        ASSERT_TRUE(cell);
        // Pictures larger than a button's icon that a user could see in the row.
        std::vector<std::shared_ptr<ui::ImageView>> pictures;
        std::function<void(const std::shared_ptr<ui::View>&)> look = [&](const std::shared_ptr<ui::View>& v) {
            if (v->isHidden() || v->alpha() <= 0) return;  // nor anything inside it
            auto image = std::dynamic_pointer_cast<ui::ImageView>(v);
            if (image && image->bounds().width() > 100 && image->bounds().height() > 100) pictures.push_back(image);
            for (const auto& sub : v->subviews()) look(sub);
        };
        look(cell);
        EXPECT_EQ(pictures.size(), c.picture ? 1u : 0u);
        if (!c.picture) {
            EXPECT_FALSE(cell->waypointImageView->image()) << "nothing is fetched or drawn for a text";
            // The image view stays in the cell, so it is checked to be flat as well as empty; a
            // height kept for it could push the text down.
            EXPECT_LT(cell->waypointImageView->frame().height(), 1);
            EXPECT_LT(cell->waypointTextLabel->frame().minY(), 100) << "the text starts at the row's top";
        }
    }
}

// A row low on the page opens its comments above it; the keyboard then
// covers the lower half of the screen, and the popover moves up so that its
// input and Send stay above the keyboard, on the screen and under a finger.
TEST_F(TripPageTest, TheCommentsOfALowRowStayAboveTheKeyboard) {
    std::shared_ptr<RLPadTripViewController> page;
    auto cell = signedInSecondRow(ui::TableViewScrollPosition::Bottom, page);
    ASSERT_TRUE(cell);
    // Worked out from the keyboard's height, since the keyboard is not up yet.
    const auto keyboardTop = window->bounds().height() - ui::Keyboard::shared().height();
    const auto button = cell->commentButton->convertRectToView(cell->commentButton->bounds(), nullptr);
    // A precondition of the scene: if the button were higher up, the box would clear the keyboard
    // without moving and the checks below would prove nothing.
    ASSERT_GT(button.minY() - ui::PopoverController::kArrowLength, keyboardTop)
        << "the box hanging from the row's button would end where the keyboard comes";
    ASSERT_TRUE(ui::sim::tap(cell->commentButton));
    settle(0.5);
    const auto shown = ui::PopoverController::visiblePopovers();
    ASSERT_EQ(shown.size(), 1u);
    auto comments = std::dynamic_pointer_cast<RLPadWaypointCommentsViewController>(shown.front()->contentViewController());
    ASSERT_TRUE(comments);
    auto input = comments->growingTextView.lock();
    auto send = comments->sendButton.lock();
    ASSERT_TRUE(input && send);
    // A waypoint without comments brings the keyboard up by itself; the tap covers the case where
    // it did not.
    if (!ui::Keyboard::shared().isVisible()) {
        ASSERT_TRUE(ui::sim::tap(input));
    }
    settle(0.5);
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    const auto screen = window->bounds();
    const auto box = shown.front()->presentedFrame();
    EXPECT_GE(box.minY(), screen.minY());
    EXPECT_GE(box.minX(), screen.minX());
    EXPECT_LE(box.maxX(), screen.maxX());
    EXPECT_LE(box.maxY(), ui::Keyboard::shared().frame().minY()) << "the box ends above the keyboard";
    // Cast to one type, since the braces need elements of the same type.
    for (const auto& v : {std::static_pointer_cast<ui::View>(input), std::static_pointer_cast<ui::View>(send)}) {
        const auto f = v->convertRectToView(v->bounds(), nullptr);
        EXPECT_LE(f.maxY(), ui::Keyboard::shared().frame().minY()) << v->className() << " at " << f.y();
        EXPECT_TRUE(screen.contains(f.center())) << v->className() << " at " << f.x();
    }
    EXPECT_TRUE(ui::sim::isHittable(send)) << "Send takes a finger where it is drawn";
    // Written and sent, the comment reaches the server from up there.
    api.on("POST", "/comments/add/", Reply::json({{"id", 77}}));
    ASSERT_TRUE(input->internalTextView()->insertText("Lovely light"));
    ASSERT_TRUE(ui::sim::tap(send));
    EXPECT_TRUE(rltest::runUntil([&] { return api.requestsTo("/comments/add/").size() == 1; }, 10, "the post"));
    // With the keyboard gone the box points at the row's button again.
    input->resignFirstResponder();
    settle(0.5);
    ASSERT_FALSE(ui::Keyboard::shared().isVisible());
    const auto back = shown.front()->presentedFrame();
    // A box that had stayed where the keyboard put it would fail here: its bottom edge plus the
    // arrow's length has to meet the top of the button again.
    EXPECT_DOUBLE_EQ(back.maxY() + ui::PopoverController::kArrowLength,
                     cell->commentButton->convertRectToView(cell->commentButton->bounds(), nullptr).minY());
    shown.front()->dismissPopoverAnimated(false);
    page->hideCoverView();
    settle(0.5);
}

TEST_F(TripPageTest, TheAuthorsAvatarAndNameOpenTheAuthorsPage) {
    serveTrip(tripAnswer(twoDays(), 500));
    api.on("GET", "/users/500/", Reply::json(padtest::userJson(500, "owner500")));
    // Each part gets a page of its own, because the tap before has pushed the author's page on the
    // stack.
    for (const char* part : {"avatar", "name"}) {
        SCOPED_TRACE(part);
        auto page = openPage();
        ASSERT_TRUE(loaded(page));
        settle();
        // The avatar is cast to a plain view so that both branches of the choice have one type.
        auto author = std::string(part) == "avatar" ? std::static_pointer_cast<ui::View>(page->header->avatarImageView)
                                                    : page->header->userNameContainerView;
        ASSERT_TRUE(ui::sim::tap(author));
        settle(0.5);
        auto shown = std::dynamic_pointer_cast<RLPadUserPageViewController>(nav->topViewController());
        ASSERT_TRUE(shown) << "the author's page is pushed";
        ASSERT_TRUE(shown->user);
        // The id is that of the trip's owner as served above; nobody is signed in here.
        EXPECT_EQ(shown->user->userId, 500u);
    }
}

// The signed-in user is 1 and the owner 500; the tests of editing and of folding cover the
// counterpart, where both are 1.
TEST_F(TripPageTest, AnotherUsersTripHasNoEditButton) {
    serveTrip(tripAnswer(twoDays(), 500));
    signIn(1);
    auto page = openPage();
    ASSERT_TRUE(loaded(page));
    rltest::drain();
    EXPECT_TRUE(page->header->editButton->isHidden());
}

TEST_F(TripPageTest, ThePageDrawsInBothLanguages) {
    serveTrip(tripAnswer(twoDays()));
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        // Set before the page is made, so that the texts it reads on loading are in this language.
        core::setPreferredLanguages({language});
        auto page = openPage();
        ASSERT_TRUE(loaded(page));
        rltest::drain();
        window->layoutIfNeeded();
        auto table = page->table();
        EXPECT_DOUBLE_EQ(table->frame().minX(), RLPadTripViewController::kSideBarWidth);
        EXPECT_DOUBLE_EQ(page->header->frame().width(), table->frame().width());
        const auto png = home.root() / (std::string("pad_trip_") + language + ".png");
        // Drawing is checked by the file's size alone, which must be over 1000 bytes; the picture
        // is not compared with another.
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
    }
}

// ---- Rows ----

class TripCellsTest : public padtriptest::PadTripTest {
protected:
    // Loads a cell of class T outside any table and prepares it as a table would: data first, then
    // the frame's height from heightWithData(), then updateUI(), which fills the row in that
    // frame. Returns nullptr when the nib gives no T.
    template <class T>
    std::shared_ptr<T> row(const std::shared_ptr<OstraWaypoint>& waypoint) {
        RLPadTripWaypointCell::registerNibs(944);
        auto cell = ui::Nib::loadObject<T>(T::kClassName);
        if (!cell) return nullptr;
        cell->data = ui::Value(waypoint);
        auto frame = cell->frame();
        frame.size.height = RLPadTripWaypointCell::heightWithData(waypoint);
        cell->setFrame(frame);
        cell->updateUI();
        return cell;
    }
};

TEST_F(TripCellsTest, PhotosFitTheBoxAndTheContainerIsAtLeast380Wide) {
    struct Case {
        int w, h;
        double shownW, shownH, container;
    };
    // The longer side is scaled to 692: 1000 by 2000 times 0.346 gives 346 by 692, and 2000 by
    // 1000 gives 692 by 346. The container takes the photo's width but no less than 380, so it is
    // 380 and 692.
    for (const auto& c : {Case{1000, 2000, 346, 692, 380}, Case{2000, 1000, 692, 346, 692}}) {
        SCOPED_TRACE(c.w);
        auto waypoint = OstraWaypoint::waypointFromDict(waypointJson(1, c.w, c.h, ""));
        auto cell = row<RLPadTripWaypointImageCell>(waypoint);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->waypointImageView->frame().width(), c.shownW);
        EXPECT_EQ(cell->waypointImageView->frame().height(), c.shownH);
        EXPECT_EQ(cell->containerView->frame().width(), c.container);
        // Heights of 885 and 539: the photo plus 193 for a row with a place and no text.
        EXPECT_EQ(RLPadTripWaypointCell::heightWithData(waypoint), c.shownH + 193);
    }
}

TEST_F(TripCellsTest, HeightsByKindAndPlace) {
    const std::string text = "A long walk by the lake";
    auto photoText = OstraWaypoint::waypointFromDict(waypointJson(1, 2000, 1000, text));
    auto textOnly = OstraWaypoint::waypointFromDict(waypointJson(2, 0, 0, text));
    auto textNoPlace = OstraWaypoint::waypointFromDict(waypointJson(3, 0, 0, text, ""));
    // Text under a photo is measured at size 18, text alone at 36, both to a width of 692.
    const double t18 = RLPadTripWaypointCell::textHeight(text, 18, 692);
    const double t36 = RLPadTripWaypointCell::textHeight(text, 36, 692);
    // The sums are rounded down to whole points, since the measured height of the text may be a
    // fraction.
    EXPECT_EQ(RLPadTripWaypointCell::heightWithData(photoText), std::floor(346 + 232 + t18 - 28));
    EXPECT_EQ(RLPadTripWaypointCell::heightWithData(textOnly), std::floor(t36 + 180));
    EXPECT_EQ(RLPadTripWaypointCell::heightWithData(textNoPlace), std::floor(t36 + 180 - 41));
    auto noPlace = row<RLPadTripWaypointTextCell>(textNoPlace);
    ASSERT_TRUE(noPlace);
    // 1 without a place and 42 with one: the difference is the 41 points that heightWithData()
    // takes off for a missing place.
    EXPECT_EQ(noPlace->locationContainerView->frame().height(), 1);
    auto placed = row<RLPadTripWaypointTextCell>(textOnly);
    EXPECT_EQ(placed->locationContainerView->frame().height(), 42);
    EXPECT_EQ(placed->containerView->frame().width(), 692) << "a text row takes the whole box";
}

TEST_F(TripCellsTest, ButtonsShowCountsAndFitTheirTitles) {
    struct Case {
        int likes, comments;
        const char* likeTitle;
        const char* commentTitle;
    };
    for (const auto& c : {Case{0, 0, "", ""}, Case{12, 3, "12", "3"}}) {
        SCOPED_TRACE(c.likes);
        auto waypoint = OstraWaypoint::waypointFromDict(waypointJson(1, 0, 0, "x", "P", c.likes, c.comments));
        auto cell = row<RLPadTripWaypointTextCell>(waypoint);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->likeButton->currentTitle().value_or(""), c.likeTitle);
        EXPECT_EQ(cell->commentButton->currentTitle().value_or(""), c.commentTitle);
        // Each button is as wide as its title and picture plus 39, but at least 66. An empty title
        // adds nothing: with a picture 20 wide the sum 0 + 20 + 39 = 59 would be raised to 66.
        for (const auto& button : {cell->likeButton, cell->commentButton, cell->shareButton}) {
            auto image = button->currentImage();
            const std::string title = button->currentTitle().value_or("");
            const double needed = (title.empty() ? 0 : gfx::TextMeasurer::current().lineWidth(title, *button->titleLabel()->font())) +
                                  (image ? image->width() : 0) + 39;
            EXPECT_EQ(button->frame().width(), std::max(66.0, needed));
        }
        // The buttons stand in a row 10 points apart, so a wider like title moves the other two.
        EXPECT_EQ(cell->commentButton->frame().minX(), cell->likeButton->frame().maxX() + 10);
        EXPECT_EQ(cell->shareButton->frame().minX(), cell->commentButton->frame().maxX() + 10);
    }
}

TEST_F(TripCellsTest, ACommentCountNotificationRefreshesOnlyItsRow) {
    auto first = OstraWaypoint::waypointFromDict(waypointJson(1, 0, 0, "a"));
    auto second = OstraWaypoint::waypointFromDict(waypointJson(2, 0, 0, "b"));
    auto one = row<RLPadTripWaypointTextCell>(first);
    auto two = row<RLPadTripWaypointTextCell>(second);
    ASSERT_TRUE(one && two);
    // Both waypoints get the new count and the notification names the first alone. The second
    // cell's empty title then shows that it was not refreshed, since its own data already says 4.
    for (auto& w : {first, second}) w->setReplyCount(4);
    core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_WAYPOINT_COMMENTS_COUNT_CHANGED, first);
    rltest::drain();
    EXPECT_EQ(one->commentButton->currentTitle().value_or(""), "4");
    EXPECT_EQ(two->commentButton->currentTitle().value_or(""), "");
}

// Calls the replay's methods directly, without a trip page or taps, in the order a viewer would
// cause them: expand, switch to satellite, play, fold.
TEST_F(TripCellsTest, FoldingWhilePlayingStopsAndGoesBackToTheStreetMap) {
    startRoot();
    auto replay = RLPadMapReplayViewController::create();
    push(replay);
    ASSERT_TRUE(replay->map);
    replay->didExpand();
    EXPECT_FALSE(replay->foldbutton->isHidden());
    EXPECT_TRUE(replay->streetButton->isHidden()) << "only the other type shows";
    EXPECT_FALSE(replay->satelliteButton->isHidden());
    replay->useSatellite();
    EXPECT_FALSE(replay->isMapStreet());
    // Set by hand, so no playback was started; it is the state that willFold() has to end.
    replay->playing = true;
    replay->willFold();
    EXPECT_FALSE(replay->playing);
    EXPECT_TRUE(replay->isMapStreet());
    EXPECT_TRUE(replay->foldbutton->isHidden());
    EXPECT_TRUE(replay->actionContainerView->isHidden());
    EXPECT_TRUE(replay->streetButton->isHidden() && replay->satelliteButton->isHidden()) << "no map type while folded";
    EXPECT_FALSE(replay->map->avatarAnnotation()) << "no avatar while folded";
    // The play button has a picture name for each of its two states; for the next button the
    // method gives no names at all.
    const auto names = replay->imageNameForButton(replay->playButton);
    ASSERT_TRUE(names.count("play") && names.count("pause"));
    EXPECT_TRUE(ui::imageNamed(names.at("pause"))) << "a picture the bundle has";
    EXPECT_TRUE(replay->imageNameForButton(replay->nextButton).empty());
}

}  // namespace

// The second profile layout against the fixture server: the counters and
// their buttons, the passport flags, the relation buttons, the pins map and
// its kept region, the actions, the share sheet, a failed first load; the
// panel's drags (through the gesture simulation), snaps, animations and
// tutorial; the page in both languages.
#include <filesystem>

#include "app/map/OstraMapAnnotationBase.h"
#include "app/people/RLAchievementsViewController.h"
#include "app/people/RLUserViewButtons.h"
#include "app/people/RLUserViewController_ver2.h"
#include "app/shell/RLTutorialManager.h"
#include "platform/core/Settings.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Toast.h"
#include "tests/app/people/ProfileTestSupport.h"

namespace profiletest {
namespace {

// Builds on userJson and fills in the numbers the banner and the drawer show. A test that needs
// another mileage or some passports overwrites those keys before it calls servePage; the rest stay
// the same from test to test.
Json fullUser(uint64_t id, const std::string& name, int relation, int trips) {
    Json user = userJson(id, name, relation);
    user["trips"] = trips;
    user["mileage"] = 23456;
    user["recommendations"] = 4;
    user["likes"] = 9;
    user["wish_to_go_count"] = 3;
    user["passports"] = Json::array();
    return user;
}

// Serves a user, opens the page on the shared navigation stack and gives the tests taps that land
// where a finger would. A test for the own page calls signInAs before openPage, because openPage
// compares the asked id with me_ to choose the user object.
class SecondProfile : public ProfileTest {
protected:
    // A finger on the banner where none of its buttons lies (the first such
    // place from its top left, on a 10-point grid).
    [[nodiscard]] static ::testing::AssertionResult tapBanner(const std::shared_ptr<RLUserViewController_ver2>& page) {
        auto banner = page->infoBannerView;
        // The grid runs row by row: (5, 5), (15, 5) and on to the right edge, then the same from y
        // = 15. The place used is therefore in the topmost row with free room, whatever the widths
        // of the counters are.
        for (double y = 5; y < banner->bounds().height(); y += 10)
            for (double x = 5; x < banner->bounds().width(); x += 10) {
                const ui::Point at{x, y};
                if (!ui::sim::isHittable(banner, at)) continue;
                bool onButton = false;
                auto root = banner->window();
                // The hit test starts at the window, so it finds the view a real touch would
                // reach. The walk up the superviews matters because a touch on a button can land
                // on its label or picture, which is not itself a Control.
                for (auto v = root ? root->hitTest(banner->convertPointToView(at, nullptr), nullptr) : nullptr; v;
                     v = v->superview())
                    onButton = onButton || std::dynamic_pointer_cast<ui::Control>(v) != nullptr;
                if (onButton) continue;
                // A place that does not take the tap does not end the search; the next grid point
                // is tried, and the failure below is reported after the last one.
                if (ui::sim::tap(banner, at)) return ::testing::AssertionSuccess();
            }
        return ::testing::AssertionFailure() << "no place on the banner takes a finger";
    }
    // A tap on the map away from its pins, as a finger gives it, and the wait for
    // the page's single tap (held until a double tap is ruled out).
    static ::testing::AssertionResult tapBareMap(const std::shared_ptr<RLUserViewController_ver2>& page) {
        auto map = page->mapView;
        if (!map) return ::testing::AssertionFailure() << "no map";
        // Twelve points in from the left edge at half height. Tests that use this keep their pins
        // away from there or have none, since a pin under the finger would take the tap.
        const ui::Point at{12, map->bounds().height() / 2};
        auto window = map->window();
        auto hit = window ? window->hitTest(map->convertPointToView(at, nullptr), nullptr) : nullptr;
        // Something lying over the map, such as the open drawer, would swallow the tap. Checking
        // first gives that case its own message instead of a later, puzzling state failure.
        if (!hit || !hit->isDescendantOfView(map))
            return ::testing::AssertionFailure() << "the map's edge is covered";
        if (!ui::sim::tap(map, at)) return ::testing::AssertionFailure() << "the tap did not reach the map";
        // With the wait done here, callers check the page's state directly after the call.
        // tapBanner has no such wait, so its callers advance the clock themselves.
        rltest::advance(1);
        return ::testing::AssertionSuccess();
    }
    void SetUp() override {
        ProfileTest::SetUp();
        // The share test reads the values the page hands to the composer from this fake screen,
        // through FakeScreenBase.
        fakescreens::registerStandIn<FakeScreen<84>>("OstraShareTextViewController");
    }
    // The one status applies to both answers, so a 500 fails the user and the pins together. The
    // loops call this again with the same id and count on the newest answer being served to the
    // next page.
    void servePage(uint64_t id, const Json& user, const Json& pins, int status = 200) {
        api.on("GET", "/users/" + std::to_string(id) + "/", Reply::json(user, status));
        api.on("GET", "/users/" + std::to_string(id) + "/places/", Reply::json({{"items", pins}}, status));
    }
    // Returns the page at rest: loaded, with its opening animations run and its frames laid out.
    // Pass false for waitForLoad when the load is meant to fail, as isModelLoaded would then never
    // turn true and the wait would run out.
    std::shared_ptr<RLUserViewController_ver2> openPage(uint64_t id, bool waitForLoad = true) {
        auto page = RLUserViewController_ver2::initWithDefaultView();
        // The own page shares the model's current user object, so a change made through the
        // pointer from signInAs shows on the page. Another user's page starts from an empty object
        // that carries just the id.
        page->userInfo = id == me_ ? OstraModel::sharedInstance()->currentUserInfo() : std::make_shared<OstraUserInfo>();
        page->userInfo->userId = id;
        push(page);
        window->layoutIfNeeded();
        if (waitForLoad) {
            EXPECT_TRUE(rltest::runUntil([&] { return page->isModelLoaded(); }, 10, "the user and the pins"));
        }
        rltest::advance(1);
        rltest::drain();
        // The loaded texts decide the widths of the counters, so the layout before the load is out
        // of date by now. Tests read frames right after this call.
        window->layoutIfNeeded();
        return page;
    }
    std::shared_ptr<OstraUserInfo> signInAs(uint64_t id) {
        me_ = id;
        return signIn(id);
    }
    // Stays 0 while nobody is signed in. The tests ask for pages 2 and 99, so 0 matches neither
    // and such a page opens as another user's.
    uint64_t me_ = 0;
};

TEST_F(SecondProfile, TheTripsButtonFollowsItsCount) {
    struct Case {
        int trips;
        bool wide;
        bool centred;  // the mileage on the banner's middle, else beside the trips
    };
    // 9 and 10 lie on both sides of the change from the narrow to the wide button. 1234 makes the
    // trips so wide that the mileage, the same 23456 in each case, can no longer stay in the
    // middle.
    for (const auto& c : {Case{0, false, true}, Case{9, false, true}, Case{10, true, true}, Case{1234, true, false}}) {
        SCOPED_TRACE(c.trips);
        servePage(2, fullUser(2, "Mika", 2, c.trips), Json::array());
        auto page = openPage(2);
        const ui::Rect frame = page->tripsBtn->frame();
        EXPECT_EQ(page->tripsBtn->label()->text(), std::to_string(c.trips));
        if (!c.wide) {
            EXPECT_DOUBLE_EQ(frame.x(), 18);
            EXPECT_DOUBLE_EQ(frame.width(), 72);
            EXPECT_EQ(page->tripsBtn->label()->frame(), ui::Rect(3, 0, 37, 37));
        } else {
            EXPECT_DOUBLE_EQ(frame.width(), page->tripsBtn->textWidth() + 45);
            // 54 is also the middle of the narrow button, 18 + 72 / 2, so a wide button grows
            // evenly to both sides and the counter does not jump.
            EXPECT_DOUBLE_EQ(frame.x() + frame.width() / 2, 54);
            EXPECT_DOUBLE_EQ(page->tripsBtn->label()->frame().x(), 8);
        }
        // The mileage is centred on the banner where the trips leave room,
        // else in the room between them and the flags.
        const ui::Rect mileage = page->mileagesBtn->frame();
        const double flags = page->leftFlagBg->frame().x();
        // 160 is half of the 320-point banner. Otherwise the middle of the free room counts: with
        // trips ending at 130 and flags starting at 240, the mileage would be centred on 185.
        EXPECT_DOUBLE_EQ(mileage.x() + mileage.width() / 2, c.centred ? 160 : (frame.maxX() + flags) / 2);
        EXPECT_LE(frame.maxX(), mileage.x());
        EXPECT_LE(mileage.maxX(), flags);
        // The width follows the text plus 33 points in both placements; only the position changes.
        EXPECT_DOUBLE_EQ(mileage.width(), page->mileagesBtn->textWidth() + 33);
        pop();
    }
}

TEST_F(SecondProfile, TheNotificationButtonShowsTheZeroLookAtNoneOrBelow) {
    auto button = RLUserViewNotificationButton::create(ui::Rect(0, 0, 64, 44));
    // A negative count is stored as 0, not kept, so code that reads count later need not handle
    // values below zero.
    for (int n : {0, -3}) {
        button->showCount(n);
        EXPECT_EQ(button->count, 0) << n;
        EXPECT_TRUE(button->showsZeroLook()) << n;
        EXPECT_TRUE(button->label()->isHidden()) << n;
        EXPECT_TRUE(button->backgroundView()->isHidden()) << n;
    }
    button->showCount(7);
    EXPECT_FALSE(button->showsZeroLook());
    EXPECT_EQ(button->label()->text(), "7");
    const ui::Rect bubble = button->backgroundView()->frame();
    // The button is 64 wide, so its middle is 32. The bubble's width follows the number and its
    // place has to follow with it.
    EXPECT_DOUBLE_EQ(bubble.x() + bubble.width() / 2, 32) << "centred on the button";
    EXPECT_EQ(bubble.y(), 9);
    EXPECT_EQ(bubble.height(), 20) << "as high as its label, not as the button";
    EXPECT_DOUBLE_EQ(button->label()->frame().x(), bubble.x() + 16);
}

TEST_F(SecondProfile, PinsAreLongitudeLatitudePairsAndAnUnchangedCountKeepsTheRegion) {
    // Two of the six entries are usable. {1} is too short, {1, 2, 3} too long, {"a", "b"} holds no
    // numbers and null is no pair.
    servePage(2, fullUser(2, "Mika", 2, 3), Json{{116.4, 39.9}, {135.8, 35.0}, {1}, {"a", "b"}, nullptr, {1, 2, 3}});
    auto page = openPage(2);
    auto pins = page->mapView->annotations();
    ASSERT_EQ(pins.size(), 2u) << "pairs that are not two numbers are skipped";
    // The server sends longitude first, so 116.4 must end up as the longitude. Swapped, the value
    // would not even be a possible latitude.
    EXPECT_DOUBLE_EQ(pins[0]->coordinate().latitude, 39.9);
    EXPECT_DOUBLE_EQ(pins[0]->coordinate().longitude, 116.4);
    EXPECT_TRUE(std::dynamic_pointer_cast<OstraSimpleMapAnnotation>(pins[0]));
    ASSERT_TRUE(page->kMapRegion);
    const geo::CoordinateRegion kept = *page->kMapRegion;

    // The user moves the map; a reload with as many pins shows the kept region.
    ASSERT_TRUE(page->mapView->setRegion(geo::CoordinateRegion{{10, 10}, {5, 5}}, false));
    // Called directly, without a new request, so the outcome depends on what the page holds now:
    // two pins as before, hence the kept region.
    page->modelDidLoad();
    EXPECT_EQ(page->mapView->region(), kept);
    EXPECT_EQ(page->mapView->annotations().size(), 2u);

    // One more pin: the region is worked out again.
    page->userInfo->mapPinList = Json{{116.4, 39.9}, {135.8, 35.0}, {-9.1, 38.7}};
    // The count goes from 2 to 3, which makes the kept region stale. The new pin lies far to the
    // west of the others, so a region worked out anew has to differ.
    page->modelDidLoad();
    EXPECT_EQ(page->mapView->annotations().size(), 3u);
    ASSERT_TRUE(page->kMapRegion);
    EXPECT_NE(*page->kMapRegion, kept);
}

TEST_F(SecondProfile, FlagsShowTheFirstTwoPassports) {
    struct Case {
        int passports;
        bool left, right;
    };
    // Five passports show that those after the second are ignored, while one passport must fill
    // the left slot and leave the right one unstamped.
    for (const auto& c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true}, Case{5, true, true}}) {
        SCOPED_TRACE(c.passports);
        Json user = fullUser(2, "Mika", 2, 3);
        for (int i = 0; i < c.passports; ++i)
            user["passports"].push_back({{"name", "Country " + std::to_string(i)},
                                         {"icon", "http://127.0.0.1:9/f" + std::to_string(i) + ".png"},
                                         {"code", "C" + std::to_string(i)}});
        servePage(2, user, Json::array());
        auto page = openPage(2);
        // The label carries the country's name and is empty for an unstamped slot. With one
        // passport the left label is not empty and the right one is.
        EXPECT_EQ(page->leftFlag->accessibilityLabel.empty(), !c.left);
        EXPECT_EQ(page->rightFlag->accessibilityLabel.empty(), !c.right);
        // Stamped or not, each slot shows a picture: the button over them is never blank.
        for (const auto& flag : {page->leftFlag, page->rightFlag}) EXPECT_TRUE(flag->image());
        EXPECT_EQ(page->flagsBtn->accessibilityLabel, core::localized("USER_ACHIEVEMENT_PASSPORTS"));
        if (c.left) {
            EXPECT_EQ(page->leftFlag->accessibilityLabel, "Country 0");
        }
        pop();
    }
}

TEST_F(SecondProfile, RelationButtonsFollowTheRelation) {
    signInAs(99);
    struct Case {
        int relation;
        const char* image;  // none: unchanged
        bool messageShown;
    };
    // Relations 0 and 1 share the follow picture. 5 and 7 choose no picture, and 5 also hides the
    // message button. The viewer is 99 and the page is user 2's, so even relation 5 is tested here
    // on somebody else's page.
    const Case cases[] = {{0, "userinfo_follow", true},
                          {1, "userinfo_follow", true},
                          {2, "userinfo_following", true},
                          {4, "userinfo_friend", true},
                          {5, nullptr, false},
                          {7, nullptr, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relation);
        servePage(2, fullUser(2, "Mika", c.relation, 3), Json::array());
        auto page = openPage(2);
        EXPECT_FALSE(page->relationBtn->isHidden());
        EXPECT_TRUE(page->inviteBtn->isHidden());
        EXPECT_TRUE(page->notificationBtn->isHidden());
        EXPECT_EQ(!page->pmBtn->isHidden(), c.messageShown);
        // The button's label names the picture last set by the relation. Where the relation sets
        // none, the label is still "relation".
        EXPECT_EQ(page->relationBtn->accessibilityLabel, c.image ? c.image : "relation");
        pop();
    }
    // The own page: the notifications and the invitation instead.
    servePage(99, fullUser(99, "Me", 5, 1), Json::array());
    // Now the id matches me_, so the page runs on the signed-in user's object and the four buttons
    // swap their visibility.
    auto own = openPage(99);
    EXPECT_TRUE(own->relationBtn->isHidden());
    EXPECT_FALSE(own->inviteBtn->isHidden());
    EXPECT_FALSE(own->notificationBtn->isHidden());
    EXPECT_TRUE(own->pmBtn->isHidden());
}

TEST_F(SecondProfile, ButtonsOpenTheirScreens) {
    signInAs(99);
    servePage(2, fullUser(2, "Mika", 2, 3), Json::array());
    auto page = openPage(2);
    ASSERT_TRUE(ui::sim::tap(page->flagsBtn));
    auto summary = std::dynamic_pointer_cast<RLAchievementsViewController>(settledTop());
    ASSERT_TRUE(summary);
    // This compares pointers: the next screen gets the page's own user object, so what it changes
    // there shows on the page after the return.
    EXPECT_EQ(summary->userinfo, page->userInfo);
    pop();
    ASSERT_TRUE(ui::sim::tap(page->followingsBtn));
    auto list = std::dynamic_pointer_cast<FakeScreenBase>(settledTop());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->object<OstraUserInfo>("userinfo"), page->userInfo);
    // Type 1 asks the shared list screen for the people this user follows.
    EXPECT_EQ(list->number<int>("type"), 1);
    pop();
    ASSERT_TRUE(ui::sim::tap(page->pmBtn));
    auto feed = std::dynamic_pointer_cast<FakeScreenBase>(settledTop());
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->object<OstraUserInfo>("user"), page->userInfo);
    pop();
    // The relation button follows as the profile page does.
    api.on("POST", "/users/2/unfollow/", Reply::json({{"status", "ok"}}));
    // The user was served with relation 2, so the tap must first ask with a sheet instead of
    // sending the unfollow at once.
    ASSERT_TRUE(ui::sim::tap(page->relationBtn));
    auto sheet = lastSheet();
    ASSERT_TRUE(sheet) << "the following sheet";
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->destructiveButtonIndex), core::localized("CANCEL_FOLLOW"));
}

// As "Messages" and the relation button ask for the sign-in, so does the
// block under the settings button.
TEST_F(SecondProfile, SignedOutBlockingAsksForTheSignInThenBlocks) {
    // There is no signInAs here, so the block starts without an account.
    servePage(2, fullUser(2, "Mika", 1, 3), Json::array());
    auto page = openPage(2);
    auto item = page->navigationItem()->rightBarButtonItem();
    // The settings button is a custom view inside the bar item. Both are checked before the view
    // is handed on, because a missing item would be dereferenced.
    ASSERT_TRUE(item && item->customView) << "the settings button";
    blockWhileSignedOut(item->customView, page->userInfo);
}

TEST_F(SecondProfile, ShareOffersAchievementsAndMileageAndAZeroMileageOnlyAlerts) {
    auto me = signInAs(99);
    servePage(99, fullUser(99, "Me", 5, 1), Json::array());
    auto page = openPage(99);
    struct Case {
        const char* mileage;
        int button;  // after the first other one
        std::optional<int> shareType;
    };
    // Button 0 shares the achievements and button 1 the mileage; the expected share types have the
    // same numbers. The third case offers the mileage button again with nothing travelled.
    const Case cases[] = {{"1200", 0, 0}, {"1200", 1, 1}, {"0", 1, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mileage) + " " + std::to_string(c.button));
        // A reload on the page's return reads the same distance.
        Json user = fullUser(99, "Me", 5, 1);
        user["mileage"] = std::stoi(c.mileage);
        servePage(99, user, Json::array());
        // The page shares this object, so the tap on the share button sees the new distance at
        // once. The served answer above carries the same distance, or a reload could put the
        // former one back between the two steps.
        me->mileage = c.mileage;
        const size_t depth = nav->viewControllers().size();
        ASSERT_TRUE(ui::sim::tap(page->shareBtn));
        auto sheet = lastSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->title, std::optional(core::localized("SHARE_TRIP_ACHIEVEMENTS")));
        // Counted from the first ordinary button, so the place of the cancel button in the sheet
        // does not matter.
        sheet->tapButtonAtIndex(sheet->firstOtherButtonIndex() + c.button);
        rltest::advance(1);
        rltest::drain();
        if (!c.shareType) {
            auto alert = ui::AlertView::frontAlert();
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->message, std::optional(core::localized("SHARE_MILEAGES_ZERO_MILEAGE")));
            EXPECT_EQ(nav->viewControllers().size(), depth) << "nothing opens";
            // The alert must go before the next case. There is no pop on this path because nothing
            // was pushed.
            alert->tapButtonAtIndex(alert->cancelButtonIndex);
            continue;
        }
        auto composer = std::dynamic_pointer_cast<FakeScreenBase>(nav->topViewController());
        ASSERT_TRUE(composer);
        EXPECT_EQ(composer->number<int>("shareType"), *c.shareType);
        const std::string text = composer->values["defaultText"].get<std::string>().value_or("");
        if (*c.shareType == 1) {
            EXPECT_EQ(composer->values["postUrl"].get<std::string>(), "accounts/share_to_sns/places/");
            EXPECT_NE(text.find("1200"), std::string::npos) << text;
            // The text ends in the link to the user's page; "/u/99/" is six characters long, hence
            // the 6.
            EXPECT_EQ(text.substr(text.size() - 6), "/u/99/") << text;
        } else {
            EXPECT_EQ(composer->values["postUrl"].get<std::string>(), "accounts/share_to_sns/achievement/");
        }
        pop();
    }
}

TEST_F(SecondProfile, AFailedFirstLoadTakesTheOverlayAwayAndSaysSo) {
    signInAs(99);
    servePage(99, {{"error_code", 50000}}, Json::array(), 500);
    // The history may already hold toasts from earlier steps, so the test waits for it to grow
    // beyond this size and not for it to be filled.
    const size_t toasts = ui::Toast::history().size();
    auto page = openPage(99, false);
    ASSERT_TRUE(rltest::runUntil([&] { return ui::Toast::history().size() > toasts; }, 10, "the error"));
    rltest::drain();
    EXPECT_FALSE(page->isModelLoaded());
    // The indicator is one shared view, so left on screen it would also cover whatever page comes
    // next. Having no superview means it was taken away.
    EXPECT_FALSE(RLActivityIndicatorView::shared(RLActivityIndicatorStyle::Yellow)->superview());
}

// ---- The panel ----

TEST_F(SecondProfile, SnapRuleAndAnimationTime) {
    struct Snap {
        double x, velocity;
        bool up;
    };
    // Between 0 (up) and 100 (down), mid 50.
    const Snap snaps[] = {{90, -401, true}, {40, -100, true}, {60, -100, false}, {50, 100, true},
                          {50, 400, true},  {40, 401, false}, {40, 0, false},    {50.0005, 1, true}};
    for (const auto& s : snaps)
        EXPECT_EQ(RLUserViewController_ver2::snapsUp(s.x, 0, 100, s.velocity), s.up) << s.x << " at " << s.velocity;
    struct Duration {
        double distance, velocity, seconds;
    };
    // The time is distance over velocity, without signs, held between 0.1 and 0.2. 10 / 1000 =
    // 0.01 is raised to 0.1, and 150 / 100 = 1.5 is cut to 0.2. Without velocity there is no
    // quotient: a negligible distance takes 0.1, a real one 0.2.
    const Duration durations[] = {{10, 1000, 0.1}, {150, 100, 0.2}, {0.01, 0, 0.1}, {-30, -3000, 0.1}, {5, 0, 0.2}};
    for (const auto& d : durations)
        EXPECT_NEAR(RLUserViewController_ver2::animationDuration(d.distance, d.velocity), d.seconds, 1e-9)
            << d.distance << " at " << d.velocity;
}

TEST_F(SecondProfile, ReleasesSnapThePanelByVelocityAndPlace) {
    signInAs(99);
    servePage(99, fullUser(99, "Me", 5, 1), Json::array());
    auto page = openPage(99);
    // kUnset marks positions the layout has not worked out yet; a middle computed from them would
    // make the cases below meaningless.
    ASSERT_NE(page->kBannerTopY, RLUserViewController_ver2::kUnset);
    const double top = page->kBannerTopY, bottom = page->kBannerBottomY, mid = (top + bottom) / 2;
    struct Case {
        const char* what;
        double moveUp;  // from the resting panel
        double velocity;
        bool mapFull;
    };
    // A moveUp of bottom - mid + 10 leaves the panel 10 points above the middle, and 10 leaves it
    // close to rest. The same place above the middle goes up at -100 and down at 0, so the
    // velocity alone makes the difference.
    const Case cases[] = {{"fast flick", 10, -401, true},
                          {"slow above the middle", bottom - mid + 10, -100, true},
                          {"slow down at the middle", bottom - mid, 100, true},
                          {"no velocity", bottom - mid + 10, 0, false},
                          {"slow below the middle", 10, -100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A translation upwards is negative. Calling the drag methods directly gives the release
        // an exact velocity, such as -401, one past the limit.
        page->scrollingInfoWithTranslation(-c.moveUp, c.velocity);
        page->endScrollingInfoWithVelocity(c.velocity);
        rltest::advance(1);
        EXPECT_EQ(page->isMapFullState(), c.mapFull);
        EXPECT_EQ(page->isNormalState(), !c.mapFull);
        EXPECT_LE(page->lastAnimationDuration, RLUserViewController_ver2::kMaxAnimation);
        if (c.mapFull) {
            EXPECT_DOUBLE_EQ(page->avatarLayoutView->frame().height(), 0);
            EXPECT_TRUE(page->mapView->zoomEnabled);
            // Brings the panel back to rest, because the distances in the table are measured from
            // there.
            ASSERT_TRUE(tapBareMap(page));
        }
        ASSERT_TRUE(page->isNormalState());
        // Checked after both outcomes: the full map squeezes the avatar's area to nothing, and its
        // height must come back exactly for the next case.
        EXPECT_DOUBLE_EQ(page->avatarLayoutView->frame().height(), page->kAvatarHeight);
        EXPECT_FALSE(page->mapView->zoomEnabled);
    }

    // The same through the toolkit's gestures: a quick flick up on the banner.
    EXPECT_TRUE(ui::sim::pan(page->infoBannerView, ui::Point(110, 40), ui::Point(110, 40 - 80.2), 0.2, 6));
    rltest::advance(1);
    EXPECT_TRUE(page->isMapFullState());
    // The drawer: a slow drag down past the middle opens it.
    ASSERT_TRUE(tapBareMap(page));
    const double drawerTravel = page->kDrawerBottomY - page->kDrawerTopY;
    // Three quarters of the travel in one second is slow: with a travel of 80 it would be 60
    // points a second. The place therefore decides, and it is past the middle.
    EXPECT_TRUE(ui::sim::pan(page->infoBannerView, ui::Point(110, 40), ui::Point(110, 40 + drawerTravel * 0.75), 1.0, 6));
    rltest::advance(1);
    EXPECT_TRUE(page->isDrawerOpenState());
    EXPECT_TRUE(page->isInfoDrawerExpanded);
    EXPECT_DOUBLE_EQ(page->mapCoverView->alpha(), 0.5);
}

TEST_F(SecondProfile, TheHeaderStretchesOnlyToTheCoverAndSpringsBack) {
    signInAs(99);
    servePage(99, fullUser(99, "Me", 5, 1), Json::array());
    auto page = openPage(99);
    ASSERT_TRUE(tapBanner(page));  // drawer open: a pull down now stretches the header
    rltest::advance(1);
    ASSERT_TRUE(page->isDrawerOpenState());
    // 40 pulls of 30 points make 1200, so the header meets its limit long before the last one and
    // the remaining pulls must add nothing.
    for (int i = 0; i < 40; ++i) page->scrollingInfoWithTranslation(30, 300);
    EXPECT_LE(page->avatarLayoutView->frame().height(), page->kAvatarHeightMax + RLUserViewController_ver2::kEqual);
    // Without this lower bound the test would also pass for a header that never stretched.
    EXPECT_GT(page->avatarLayoutView->frame().height(), page->kAvatarHeight);
    EXPECT_LE(page->infoLayoutView->frame().y(), page->kInfoBottomY + RLUserViewController_ver2::kEqual);
    page->endScrollingInfoWithVelocity(300);
    rltest::advance(1);
    EXPECT_DOUBLE_EQ(page->infoLayoutView->frame().y(), page->kBannerBottomY);
    EXPECT_DOUBLE_EQ(page->avatarLayoutView->frame().height(), page->kAvatarHeight);
}

TEST_F(SecondProfile, TheDrawerPushedPastClosedHandsTheRestToTheHeader) {
    signInAs(99);
    servePage(99, fullUser(99, "Me", 5, 1), Json::array());
    auto page = openPage(99);
    ASSERT_TRUE(tapBanner(page));
    rltest::advance(1);
    ASSERT_TRUE(page->isDrawerOpenState());
    // The drag is 30 points longer than the drawer's travel: with a travel of 80 it is -110, of
    // which 80 close the drawer and 30 are left over.
    page->scrollingInfoWithTranslation(-(page->kDrawerBottomY - page->kDrawerTopY) - 30, -200);
    EXPECT_FALSE(page->shouldContinueScrollingInfo);
    EXPECT_DOUBLE_EQ(page->infoDrawerView->frame().y(), page->kDrawerTopY);
    // The rest of the drag shrinks the header, down to the avatar's height.
    for (int i = 0; i < 30; ++i) page->scrollingAvatarWithTranslation(-20, -200);
    EXPECT_LT(page->avatarLayoutView->frame().height(), page->kAvatarHeight);
    EXPECT_GE(page->avatarLayoutView->frame().height(), page->kAvatarHeightMin - RLUserViewController_ver2::kEqual);
    // A release without velocity settles downwards, so the header grows back instead of giving the
    // map the screen.
    page->endScrollingAvatarWithVelocity(0);
    rltest::advance(1);
    EXPECT_TRUE(page->isNormalState());
    EXPECT_DOUBLE_EQ(page->avatarLayoutView->frame().height(), page->kAvatarHeight);
}

// A header or an avatar container as tall as the ranges they bound leave
// nothing to stretch: no division by a zero range.
TEST_F(SecondProfile, ZeroRangesStretchNothing) {
    signInAs(99);
    servePage(99, fullUser(99, "Me", 5, 1), Json::array());
    auto page = openPage(99);
    // With the smallest and the largest height both equal to the resting one, neither the drag up
    // nor the drag down has a range to divide by.
    page->kAvatarHeightMin = page->kAvatarHeight;
    page->kAvatarHeightMax = page->kAvatarHeight;
    page->scrollingAvatarWithTranslation(-40, 0);
    page->scrollingAvatarWithTranslation(40, 0);
    EXPECT_DOUBLE_EQ(page->avatarLayoutView->frame().height(), page->kAvatarHeight);
    page->kInfoBottomY = page->kBannerBottomY;
    // The drawer has to be open, since a pull down then goes to the stretch of the header, whose
    // range was just made zero.
    ASSERT_TRUE(tapBanner(page));
    rltest::advance(1);
    page->scrollingInfoWithTranslation(40, 0);
    // Dividing by the empty range would give an infinity or no number at all, and such a frame
    // would spread through the layout.
    EXPECT_TRUE(std::isfinite(page->infoLayoutView->frame().y()));
    EXPECT_LE(page->infoLayoutView->frame().y(), page->kBannerBottomY + 0.2);
}

TEST_F(SecondProfile, OpeningTheDrawerConfirmsTheFirstTutorialPageAndOffersTheSecond) {
    signInAs(99);
    servePage(99, fullUser(99, "Me", 5, 1), Json::array());
    auto manager = RLTutorialManager::shared();
    auto page = openPage(99);
    // Pages once confirmed are recorded and not offered again, so in a home where page 0 is
    // recorded there is nothing to watch here.
    if (!page->tutorialView0->superview()) GTEST_SKIP() << "this home has seen the tutorial";
    EXPECT_TRUE(manager->isPlaying());
    EXPECT_FALSE(page->tutorialView1->superview());
    ASSERT_TRUE(tapBanner(page));
    rltest::advance(1);
    EXPECT_FALSE(page->tutorialView0->superview());
    EXPECT_EQ(page->tutorialView1->superview(), page->mapLayoutView);
    // Under the open drawer, which hangs over the map: its counts never cover the hint.
    auto drawerBottom = [&page] {
        // The drawer and the hint lie in different parents. Their positions can be compared only
        // after the drawer's bottom is converted to the map area's coordinates.
        return page->infoDrawerView->convertRectToView(page->infoDrawerView->bounds(), page->mapLayoutView).maxY();
    };
    ASSERT_TRUE(page->isDrawerOpenState());
    EXPECT_GT(drawerBottom(), 0);
    EXPECT_DOUBLE_EQ(page->tutorialView1->frame().y(), drawerBottom() + 20);
    // Its finger shows the move: the page's box is not left empty.
    auto finger = std::dynamic_pointer_cast<ui::ImageView>(page->tutorialView1->viewWithTag(101));
    ASSERT_TRUE(finger);
    EXPECT_TRUE(finger->displayedImage());
    EXPECT_FALSE(manager->shouldDisplayPage(0, page)) << "page 0 recorded";
    // Closing and opening again confirms page 1 too.
    ASSERT_TRUE(tapBanner(page));
    rltest::advance(1);
    ASSERT_TRUE(tapBanner(page));
    rltest::advance(1);
    EXPECT_FALSE(page->tutorialView1->superview());
    EXPECT_FALSE(manager->shouldDisplayPage(1, page));
    EXPECT_FALSE(manager->isPlaying());
}

// The drawer's captions read whole, clear of the screen's edges and of
// each other, and the map lies wholly in the area that shows it, at rest and
// when it takes the screen.
TEST_F(SecondProfile, CaptionsAndTheMapShowWholeInBothLanguages) {
    signInAs(99);
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        // Set before the page is made, so that its texts and the widths measured from them are in
        // this language.
        core::setPreferredLanguages({language});
        servePage(2, fullUser(2, "Mika", 2, 3), Json{{116.4, 39.9}});
        auto page = openPage(2);
        std::vector<std::shared_ptr<ui::Label>> captions;
        for (const auto& view : page->infoDrawerView->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) captions.push_back(label);
        ASSERT_EQ(captions.size(), 5u);
        const double width = page->infoDrawerView->bounds().width();
        double lastRight = 0;
        for (const auto& caption : captions) {
            const ui::Rect frame = caption->frame();
            // The labels are taken in the order of the subviews, which must run from left to
            // right. Each starts at least 4 points after the one before, and the first at least 4
            // from the edge.
            EXPECT_GE(frame.x(), lastRight + 4) << caption->text();
            EXPECT_LE(frame.maxX(), width - 4) << caption->text();
            EXPECT_LE(frame.maxY(), page->infoDrawerView->bounds().height()) << caption->text();
            // The text is measured at the width the caption really has, so a translation that
            // wraps into more lines than the frame holds fails on its height.
            const ui::Size needed = caption->sizeThatFits({frame.width(), 0});
            EXPECT_LE(needed.width, frame.width()) << caption->text();
            EXPECT_LE(needed.height, frame.height()) << caption->text();
            lastRight = frame.maxX();
        }
        // Another user's page opens its drawer; closed, a tap on the map gives it the screen and back.
        ASSERT_TRUE(tapBanner(page));
        rltest::advance(1);
        ASSERT_TRUE(page->isNormalState());
        EXPECT_EQ(page->mapView->frame(), page->mapLayoutView->bounds()) << "at rest";
        for (const bool full : {true, false}) {
            ASSERT_TRUE(tapBareMap(page));
            EXPECT_EQ(page->isMapFullState(), full);
            EXPECT_EQ(page->mapView->frame(), page->mapLayoutView->bounds()) << (full ? "full" : "at rest again");
        }
        pop();
    }
    // The language setting outlives this test, and others compare English texts.
    core::setPreferredLanguages({"en"});
}

// Another user's kilometres read with their unit, rounded and shortened as
// everywhere else, and the button holds them between its neighbours.
TEST_F(SecondProfile, TheMileageReadsWithItsUnitInBothLanguages) {
    struct Case {
        double km;
        const char* english;
        const char* chinese;
    };
    // 665.4 loses its fraction. 10612 is 10.6 thousands in English but 1.06 ten-thousands in
    // Chinese, so the two languages differ in the divisor and in the decimals.
    const Case cases[] = {{665.4, "665 km", "665公里"}, {10612, "10.6K km", "1.06万公里"}, {0, "0 km", "0公里"}};
    signInAs(99);
    for (const char* language : {"en", "zh-Hans"}) {
        core::setPreferredLanguages({language});
        const bool chinese = std::string(language) == "zh-Hans";
        // The preferred language and the model's own flag are separate settings; the test changes
        // both together so that the unit and the number agree.
        OstraModel::sharedInstance()->chinese = chinese;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.km) + " " + language);
            // 1234 trips give the widest trips button used in these tests, which leaves the
            // mileage text the least room.
            Json user = fullUser(2, "Mika", 2, 1234);
            user["mileage"] = c.km;
            servePage(2, user, Json::array());
            auto page = openPage(2);
            EXPECT_EQ(page->mileagesBtn->label()->text(), chinese ? c.chinese : c.english);
            EXPECT_LE(page->tripsBtn->frame().maxX(), page->mileagesBtn->frame().x());
            EXPECT_LE(page->mileagesBtn->frame().maxX(), page->leftFlagBg->frame().x());
            pop();
        }
    }
    OstraModel::sharedInstance()->chinese = false;
    core::setPreferredLanguages({"en"});
}

TEST_F(SecondProfile, ThePageDrawsInBothLanguages) {
    signInAs(99);
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        core::setPreferredLanguages({language});
        Json user = fullUser(2, "Mika", 2, 12);
        user["passports"] = {{{"name", "Japan"}, {"code", "JP"}}, {{"name", "Portugal"}, {"code", "PT"}}};
        servePage(2, user, Json{{116.4, 39.9}, {135.8, 35.0}, {-9.1, 38.7}});
        auto page = openPage(2);
        // Another user's page opens its drawer; close it for the picture of the map.
        ASSERT_TRUE(tapBanner(page));
        rltest::advance(1);
        // The language is part of the name, so the second picture does not replace the first.
        const auto png = home.root() / (std::string("profile_ver2_") + language + ".png");
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
        EXPECT_TRUE(page->isNormalState());
        EXPECT_LE(page->tripsBtn->frame().maxX(), page->mileagesBtn->frame().x());
        EXPECT_LE(page->mileagesBtn->frame().maxX(), page->leftFlagBg->frame().x());
        EXPECT_LE(page->rightFlagBg->frame().maxX(), 320);
        // At rest the map's area begins exactly where the banner ends, with neither a gap nor an
        // overlap.
        EXPECT_DOUBLE_EQ(page->mapLayoutView->frame().y(), page->kBannerBottomY + page->infoBannerView->frame().height());
        pop();
    }
    core::setPreferredLanguages({"en"});
}

}  // namespace
}  // namespace profiletest

// The current-trip editor's screen: its rows and sections, the start pin,
// the inline name editor, the pull on the cover, the change-cover button,
// the item another screen asks to show, the tutorial, and the drawn screen.
#include <cstdlib>
#include <filesystem>

#include "app/map/OstraGMap.h"
#include "app/map/OstraGMapUserLocation.h"
#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraSyncService.h"
#include "app/trip/OstraWaypointEditingViewController.h"
#include "app/trip/RLLocalPreviewNewMapControllerViewController.h"
#include "app/shell/DialogTurn.h"
#include "app/shell/RLTutorialManager.h"
#include "app/trip/OstraWaypointEditingCell.h"
#include "app/trip/RLWaypointEditingReviewCell.h"
#include "platform/core/Bundle.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Format.h"
#include "platform/geo/LocationSource.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"
#include "tests/app/trip/PhoneTripEditorSupport.h"
#include "tests/support/Fingers.h"

namespace {

using namespace tripedit;

using PhoneTripEditorScreen = PhoneTripEditorTest;

TEST_F(PhoneTripEditorScreen, ATripWithoutDaysShowsOneTutorialRowWithoutHeader) {
    open();
    auto& table = *editor->table;
    ASSERT_EQ(editor->numberOfSectionsInTableView(table), 1);
    EXPECT_EQ(editor->numberOfRowsInSection(table, 0), 1);
    EXPECT_EQ(editor->heightForRowAtIndexPath(table, {0, 0}), 130);
    EXPECT_EQ(editor->heightForHeaderInSection(table, 0), 0);
    auto cell = table.cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->className(), "RLTripEditTutorViewCell");
    EXPECT_EQ(cell->frame().height(), 130);
    // A tap on it opens nothing.
    ASSERT_TRUE(rltest::tapRow(editor->table, {0, 0}));
    rltest::drain();
    EXPECT_EQ(editor->navigationController()->viewControllers().size(), 1u);
}

TEST_F(PhoneTripEditorScreen, OnlyTheLastRowOfTheLastDayGoesWithoutBottomBar) {
    struct Case {
        const char* what;
        bool lastIsTip;
    };
    for (const Case c : {Case{"a waypoint last", false}, Case{"a tip last", true}}) {
        SCOPED_TRACE(c.what);
        signIn();
        auto lunch = tripedit::point(OstraWaypointType::Text, 3600);
        lunch->setPoi(tripedit::restaurant(77));
        auto dinner = tripedit::point(OstraWaypointType::Text, kDay + 3600);
        dinner->setPoi(tripedit::restaurant(78, "Night Market"));
        trip->points = {lunch, dinner};
        trip->tips = {tripedit::tip(3700)};
        if (c.lastIsTip)
            trip->tips.push_back(tripedit::tip(kDay + 7200, "Late dinner", tripedit::restaurant(78, "Night Market")));
        open();
        auto& table = *editor->table;
        ASSERT_EQ(editor->numberOfSectionsInTableView(table), 2);
        EXPECT_EQ(editor->heightForHeaderInSection(table, 0), 34);
        const int lastRows = editor->numberOfRowsInSection(table, 1);
        ASSERT_EQ(lastRows, c.lastIsTip ? 2 : 1);
        // Day 1: a waypoint and a tip, both with the bar.
        EXPECT_EQ(editor->heightForRowAtIndexPath(table, {0, 0}), 106);
        auto firstTip =
            std::dynamic_pointer_cast<RLWaypointEditingReviewCell>(editor->cellForRowAtIndexPath(table, {0, 1}));
        ASSERT_TRUE(firstTip);
        EXPECT_FALSE(firstTip->bar->isHidden());
        EXPECT_EQ(editor->heightForRowAtIndexPath(table, {0, 1}), 130);
        // Day 2.
        EXPECT_EQ(editor->heightForRowAtIndexPath(table, {1, 0}), c.lastIsTip ? 106 : 92);
        if (c.lastIsTip) {
            auto lastTip =
                std::dynamic_pointer_cast<RLWaypointEditingReviewCell>(editor->cellForRowAtIndexPath(table, {1, 1}));
            ASSERT_TRUE(lastTip);
            EXPECT_TRUE(lastTip->bar->isHidden());
        }
        root->dismissViewControllerAnimated(false);
        rltest::drain();
    }
}

TEST_F(PhoneTripEditorScreen, TappingARowKeepsAReplacedPhotoMarkedUntilItsUploadSucceeds) {
    signIn();
    trip->setName(std::string("Coast road"));
    trip->travelId = 77;
    trip->setIsCreatedInServer(true);
    trip->shouldUpload = true;
    // On the server already; its photo was replaced since and not sent yet.
    auto harbour = tripedit::point(OstraWaypointType::Photo, 3600);
    harbour->countryCode = std::string("CN");
    harbour->remoteId = 501;
    harbour->lastModified = core::Date(1700010000.0);
    harbour->syncDate = harbour->lastModified;
    harbour->lastModified = core::Date(1700010060.0);
    harbour->imageUpdate = true;
    trip->points = {harbour};
    open();
    // The editor's stack is the one the app shows.
    model->rootNavigationController = editor->navigationController();
    ASSERT_TRUE(rltest::tapRow(editor->table, {0, 0}));
    rltest::advance(1);
    auto waypointEditor =
        std::dynamic_pointer_cast<OstraWaypointEditingViewController>(editor->navigationController()->topViewController());
    ASSERT_TRUE(waypointEditor);
    EXPECT_EQ(waypointEditor->_waypoint, harbour);
    EXPECT_TRUE(harbour->imageUpdate) << "a tap is no upload";

    // The upload sends the photo and only then is the mark gone.
    api.on("GET", "/misc/qiniu_upload_token/", Reply::json({{"enabled", false}}));
    api.on("POST", "/trips/77/waypoints/501/edit/", Reply::json({{"id", 501}}));
    OstraSyncService::sharedInstance()->timeToCheck();
    ASSERT_TRUE(rltest::runUntil([&] { return !harbour->needSyncToServer(); }));
    ASSERT_EQ(api.requestCount("/trips/77/waypoints/501/edit/"), 1u);
    EXPECT_TRUE(api.requestsTo("/trips/77/waypoints/501/edit/").front().part("photo")) << "the new photo went up";
    EXPECT_FALSE(harbour->imageUpdate);
}

TEST_F(PhoneTripEditorScreen, TheStartPinIsANewTextOnlyWhenTheFirstLocatedPointIsATrackPoint) {
    signIn();
    trip->setName(std::string("Coast road"));
    auto unlocated = tripedit::point(OstraWaypointType::Text, 10, false);
    auto track = tripedit::point(OstraWaypointType::Trackpoint, 20);
    auto photo = tripedit::point(OstraWaypointType::Photo, 30);
    photo->isStartPoint = true;  // an old mark goes
    trip->points = {unlocated, track, photo};
    open();
    const auto shown = editor->mapPoints();
    ASSERT_EQ(shown.size(), 4u);
    const auto& start = shown.front();
    // The map draws the located ones, the start among them.
    const auto& drawn = editor->map->waypoints();
    EXPECT_EQ(drawn.size(), 3u);
    EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(),
                            [](const auto& w) { return w->isStartPoint && w->type() == OstraWaypointType::Text; }),
              1);
    EXPECT_EQ(start->type(), OstraWaypointType::Text);
    EXPECT_TRUE(start->isStartPoint);
    EXPECT_EQ(start->note, core::format(core::localized("TRIP_START"), std::string("Coast road")));
    EXPECT_EQ(start->coordinate(), track->coordinate());
    EXPECT_EQ(start->date, track->date);
    ASSERT_EQ(trip->points.size(), 3u) << "the trip's own points are not changed";
    for (const auto& p : trip->points) EXPECT_FALSE(p->isStartPoint);

    // A photo first: it becomes the start, nothing is added.
    auto early = tripedit::point(OstraWaypointType::Photo, 15);
    trip->points = {unlocated, early, track};
    editor->modelDidLoad();
    EXPECT_EQ(editor->mapPoints().size(), 3u);
    ASSERT_EQ(editor->map->waypoints().size(), 2u);
    EXPECT_TRUE(early->isStartPoint);
    EXPECT_FALSE(track->isStartPoint);

    // Nothing located: nothing on the map.
    trip->points = {unlocated};
    editor->modelDidLoad();
    EXPECT_TRUE(editor->map->waypoints().empty());
}

TEST_F(PhoneTripEditorScreen, InlineNamesKeepEmptyRefuseOneOrOverFiftyAndAcceptTheRest) {
    signIn();
    trip->setName(std::string("Old name"));
    trip->shouldUpload = true;
    open();
    struct Case {
        std::string typed;
        bool accepted;
        const char* error;  // the alert's key, when refused
        std::string stored;
    };
    const std::string fifty(50, 'x');
    const std::vector<Case> cases = {
        {"   ", true, nullptr, "Old name"},
        {"a", false, "ERROR_TRIP_NAME_SHORT", "Old name"},
        {" ab \n", true, nullptr, "ab"},
        {fifty, true, nullptr, fifty},
        {fifty + "y", false, "ERROR_TRIP_NAME_LONG", fifty},
        {"湖", false, "ERROR_TRIP_NAME_SHORT", fifty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed + "\"");
        trip->dirty = false;
        ASSERT_TRUE(ui::sim::tap(editor->tripNameLabel));
        auto& field = *editor->tripNameTextField;
        EXPECT_FALSE(field.isHidden());
        EXPECT_TRUE(editor->tripNameLabel->isHidden());
        EXPECT_EQ(editor->tripStartDateLabel->frame().y(), editor->tripStartDateLabelY + 4);
        field.setText(c.typed);
        const size_t alertsBefore = ui::AlertView::shownAlerts().size();
        EXPECT_EQ(editor->textFieldShouldReturn(field), c.accepted);
        EXPECT_EQ(trip->name(), c.stored);
        if (!c.accepted) {
            ASSERT_EQ(ui::AlertView::shownAlerts().size(), alertsBefore + 1);
            EXPECT_EQ(ui::AlertView::shownAlerts().back()->message, core::localized(c.error));
            ui::AlertView::shownAlerts().back()->dismissWithClickedButtonIndex(0, false);
            EXPECT_TRUE(field.isFirstResponder()) << "the keyboard stays";
            EXPECT_FALSE(trip->dirty);
            field.setText("");
            ASSERT_TRUE(editor->textFieldShouldReturn(field));
            continue;
        }
        EXPECT_EQ(ui::AlertView::shownAlerts().size(), alertsBefore);
        EXPECT_EQ(trip->dirty, c.stored != "Old name");
        EXPECT_EQ(editor->tripNameLabel->text(), c.stored);
        EXPECT_TRUE(field.isHidden());
        EXPECT_FALSE(editor->tripNameLabel->isHidden());
        EXPECT_EQ(editor->tripStartDateLabel->frame().y(), editor->tripStartDateLabelY);
    }
}

// A link's page comes over the editor while the trip's name is typed: the
// app ends the typing to show it. A name that can be kept is kept as return
// would keep it (a refused one leaves the old name), and back on the editor
// the header shows the name again, not the field's editing box.
TEST_F(PhoneTripEditorScreen, ANameTypedWhenALinksPageComesIsKeptAndTheHeaderComesBack) {
    signIn();
    trip->shouldUpload = true;
    open();
    struct Case {
        std::string typed;
        std::string stored;
    };
    const std::vector<Case> cases = {
        {"Along the old Silk Road", "Along the old Silk Road"},
        {"  Lakes and rails ", "Lakes and rails"},
        {"a", "Lakes and rails"},
        {"   ", "Lakes and rails"},
        {std::string(51, 'x'), "Lakes and rails"},
    };
    auto stack = editor->navigationController();
    ASSERT_TRUE(stack);
    for (const auto& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed + "\"");
        ASSERT_TRUE(ui::sim::tap(editor->tripNameLabel));
        auto& field = *editor->tripNameTextField;
        ASSERT_TRUE(field.isFirstResponder());
        field.setText(c.typed);
        const size_t alertsBefore = ui::AlertView::shownAlerts().size();
        auto page = std::make_shared<ui::ViewController>();
        DialogTurn::openInFront([&] { ASSERT_TRUE(stack->pushViewController(page, false)); });
        rltest::advance(ui::kNavigationTransitionDuration);
        EXPECT_FALSE(field.isFirstResponder());
        EXPECT_EQ(trip->name(), c.stored);
        EXPECT_EQ(ui::AlertView::shownAlerts().size(), alertsBefore) << "no question over the link's page";
        ASSERT_TRUE(stack->popViewControllerAnimated(false));
        rltest::advance(ui::kNavigationTransitionDuration);
        window->layoutIfNeeded();
        EXPECT_TRUE(field.isHidden()) << "the editing box stays over the header";
        EXPECT_TRUE(editor->tripNameEditBg->isHidden());
        EXPECT_FALSE(editor->tripNameLabel->isHidden());
        EXPECT_EQ(editor->tripNameLabel->text(), c.stored);
        EXPECT_EQ(editor->tripStartDateLabel->frame().y(), editor->tripStartDateLabelY);
    }
}

// While the trip's name is typed the keyboard covers the list's lower part:
// a finger still scrolls the last row above the keyboard and back to the
// name being typed, and once the name is done the list ends where it did.
TEST_F(PhoneTripEditorScreen, WhileTheNameIsTypedTheLastRowAndTheNameScrollAboveTheKeyboard) {
    signIn();
    trip->setName(std::string("Lakes"));
    for (int i = 0; i < 8; ++i) trip->points.push_back(point(OstraWaypointType::Text, 3600.0 * (i + 1)));
    open();
    auto table = editor->table;
    const double insetBefore = table->contentInset().bottom;
    ASSERT_TRUE(ui::sim::tap(editor->tripNameLabel));
    rltest::advance(ui::Keyboard::kAnimationDuration);
    rltest::drain();
    ASSERT_TRUE(editor->tripNameTextField->isFirstResponder());
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    const double keyboardTop = ui::Keyboard::shared().frame().minY();
    auto inWindow = [](const std::shared_ptr<ui::View>& v) { return v->convertRectToView(v->bounds(), nullptr); };
    // A finger between the toolbar and the keyboard, up or down, until the
    // list moves no more.
    auto scrollAllTheWay = [&](double by) {
        for (int stroke = 0; stroke < 20; ++stroke) {
            const double before = table->contentOffset().y;
            const ui::Rect shown = table->bounds();
            const ui::Point from{shown.midX(), shown.minY() + (by < 0 ? 320 : 100)};
            EXPECT_TRUE(ui::sim::pan(table, from, {from.x, from.y + by}));
            rltest::advance(ui::ScrollView::kDecelerationTime);
            rltest::drain();
            window->layoutIfNeeded();
            if (table->contentOffset().y == before) return;
        }
    };
    scrollAllTheWay(-200);
    const int lastDay = table->numberOfSections() - 1;
    const ui::IndexPath lastRow = ui::IndexPath::forRow(table->numberOfRowsInSection(lastDay) - 1, lastDay);
    auto last = table->cellForRowAtIndexPath(lastRow);
    ASSERT_TRUE(last) << "the last row is on screen";
    EXPECT_LE(inWindow(last).maxY(), keyboardTop + 0.5) << "the last row lies under the keyboard";
    EXPECT_TRUE(editor->tripNameTextField->isFirstResponder()) << "scrolling ends no typing";

    scrollAllTheWay(200);
    const ui::Rect field = inWindow(editor->tripNameTextField);
    EXPECT_LE(field.maxY(), keyboardTop) << "the name being typed lies under the keyboard";
    EXPECT_TRUE(ui::sim::isHittable(editor->tripNameTextField));

    // The name done, the keyboard goes and the list ends where it did.
    ASSERT_TRUE(editor->tripNameTextField->insertText(" and rails"));
    ASSERT_TRUE(editor->tripNameTextField->pressReturn());
    EXPECT_EQ(trip->name(), "Lakes and rails");
    rltest::advance(ui::Keyboard::kAnimationDuration);
    rltest::drain();
    ASSERT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(table->contentInset().bottom, insetBefore);
}

TEST_F(PhoneTripEditorScreen, AnAcceptedNameAsksTheUploaderAtOnce) {
    signIn();
    trip->shouldUpload = true;  // not on the server yet: the check creates it
    api.on("POST", "/trips/create/", Reply::json({{"id", 501}}).after(5));
    open();
    auto sync = OstraSyncService::sharedInstance();
    ASSERT_EQ(sync->status(), OstraSyncStatus::Idle);
    ASSERT_TRUE(ui::sim::tap(editor->tripNameEditBtn));
    editor->tripNameTextField->setText("Harbour days");
    ASSERT_TRUE(editor->textFieldShouldReturn(*editor->tripNameTextField));
    EXPECT_EQ(sync->status(), OstraSyncStatus::Working);
    sync->stop();
}

TEST_F(PhoneTripEditorScreen, PullingAndScrollingMoveCoverBlurAndToolbar) {
    open();
    struct Case {
        double offset;
        double blurAlpha;
        std::optional<double> toolbarAlpha;  // nullopt: unchanged
        double coverTop, coverHeight;
        double nameAlpha;  // the trip's name fades out as it nears the toolbar
    };
    const Case cases[] = {
        {-100, 0, 0, -100, 318, 1}, {-20, 1, 0, -20, 238, 1},         {-60, 0.5, 0, -60, 278, 1},
        {186, 1, 0.5, 0, 218, 0},   {100, 1, std::nullopt, 0, 218, 0}, {57, 1, std::nullopt, 0, 218, 0.5},
        {218, 1, 1, 0, 218, 0},     {400, 1, 1, 0, 218, 0},           {0, 1, 0, 0, 218, 1},
    };
    editor->bgToolbar->setAlpha(0.25);
    double toolbar = 0.25;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        editor->table->setContentOffset({0, c.offset});
        editor->scrollViewDidScroll(*editor->table);
        EXPECT_DOUBLE_EQ(editor->imgBlurCoverView->alpha(), c.blurAlpha);
        if (c.toolbarAlpha) toolbar = *c.toolbarAlpha;
        EXPECT_DOUBLE_EQ(editor->bgToolbar->alpha(), toolbar);
        EXPECT_EQ(editor->coverVIew->frame().y(), c.coverTop);
        EXPECT_EQ(editor->coverVIew->frame().height(), c.coverHeight);
        EXPECT_NEAR(editor->tripNameLabel->alpha(), c.nameAlpha, 1e-9);
        if (c.nameAlpha == 0) {
            EXPECT_FALSE(ui::sim::isHittable(editor->editTtitleButton)) << "a finger finds the name that is gone";
        }
        EXPECT_EQ(editor->tripStartDateLabel->alpha() > 0, editor->tripStartDateLabel->frame().y() - c.offset > 64)
            << "nothing of the cover shows under the toolbar";
        if (c.offset <= 0) {
            const std::shared_ptr<ui::View> coverItems[] = {editor->avatarImageView, editor->tripNameEditBtn,
                                                            editor->tripStartDateLabel, editor->btnChangeCover};
            for (const auto& item : coverItems) EXPECT_EQ(item->alpha(), 1) << "the cover at rest shows all it carries";
        }
    }
}

TEST_F(PhoneTripEditorScreen, ChangingTheCoverNeedsTwoPhotoWaypoints) {
    signIn();
    trip->points = {tripedit::point(OstraWaypointType::Photo, 10), tripedit::point(OstraWaypointType::Text, 20),
                    tripedit::point(OstraWaypointType::Trackpoint, 30)};
    open();
    EXPECT_TRUE(editor->btnChangeCover->isHidden());
    trip->points.push_back(tripedit::point(OstraWaypointType::Photo, 40));
    editor->modelDidLoad();
    EXPECT_FALSE(editor->btnChangeCover->isHidden());
}

TEST_F(PhoneTripEditorScreen, TheItemAnotherScreenLeftIsScrolledToOnce) {
    signIn();
    for (int i = 0; i < 12; ++i) trip->points.push_back(tripedit::point(OstraWaypointType::Text, 600.0 * (i + 1)));
    auto wanted = trip->points[3];
    open();
    editor->table->setContentOffset({0, 0});
    model->currentTripModel->setCurrentEditItem(wanted);
    editor->modelDidLoad();
    rltest::advance(1);
    // The row at the top, under the day header that stays there.
    const double scrolled = editor->table->contentOffset().y;
    EXPECT_GE(scrolled, 318 + 3 * 106);
    EXPECT_LE(scrolled, 318 + 34 + 3 * 106);
    EXPECT_FALSE(model->currentTripModel->currentEditItem()) << "cleared";
    editor->table->setContentOffset({0, 0});
    editor->modelDidLoad();
    rltest::advance(1);
    EXPECT_EQ(editor->table->contentOffset().y, 0) << "not again";
    // An index that is not there scrolls nothing.
    editor->scrollTo(editor->indexForWaypoint(tripedit::point(OstraWaypointType::Text, 5)));
    rltest::advance(1);
    EXPECT_EQ(editor->table->contentOffset().y, 0);
}

// Counts as another class: the editor of uploaded trips derives like this.
class DerivedEditor : public RLPhoneTripEditViewController {};

// A finger on the button of that title inside a tutorial page.
bool tapPageButton(const std::shared_ptr<ui::View>& page, const std::string& key) {
    for (const auto& v : page->subviews())
        if (auto b = std::dynamic_pointer_cast<ui::Button>(v); b && b->currentTitle() == core::localized(key))
            return ui::sim::tap(b);
    return false;
}

// The tutorial pages on screen, by number.
std::vector<int> pagesUp(const RLPhoneTripEditViewController& editor) {
    std::vector<int> up;
    const std::shared_ptr<ui::View> pages[] = {editor.tutorialView0, editor.tutorialView1, editor.tutorialView2};
    for (int i = 0; i < 3; ++i) {
        auto window = pages[i] ? std::dynamic_pointer_cast<ui::Window>(pages[i]->window()) : nullptr;
        if (window && window->isVisible()) up.push_back(i);
    }
    return up;
}

TEST_F(PhoneTripEditorScreen, TheTutorialPlaysOnTheEditorButNeverOnASubclass) {
    // The tutorial is for a user signing in on this installation, while
    // the application is active.
    ui::Application::sharedApplication()->launch(Json::object());
    auto manager = RLTutorialManager::shared();
    signIn();
    auto derived = OstraViewControllerBase::initWithNibName<DerivedEditor>(RLPhoneTripEditViewController::kClassName);
    derived->initWithCustom();
    open(derived);
    rltest::advance(3);
    EXPECT_FALSE(manager->overlayWindow());
    EXPECT_FALSE(derived->tutorialTimer);
    root->dismissViewControllerAnimated(false);
    rltest::drain();

    open();
    rltest::advance(1.6);
    ASSERT_TRUE(manager->overlayWindow());
    EXPECT_EQ(pagesUp(*editor), std::vector<int>{0}) << "page 0 first";
    // "Later" on page 0 keeps the editor; page 1 comes once page 0 has gone,
    // never both at once.
    ASSERT_TRUE(tapPageButton(editor->tutorialView0, "TRIP_EDIT_TUTORIAL_CANCEL"));
    EXPECT_TRUE(manager->hasDisplayed(0, editor));
    for (int tick = 0; tick < 6; ++tick) {
        rltest::advance(0.25);
        EXPECT_LE(pagesUp(*editor).size(), 1u);
    }
    EXPECT_TRUE(editorShown());
    EXPECT_EQ(pagesUp(*editor), std::vector<int>{1});
    // Its "Later" ends the tutorial, the editor stays, and every window of a page goes.
    ASSERT_TRUE(tapPageButton(editor->tutorialView1, "TRIP_EDIT_TUTORIAL_CANCEL"));
    EXPECT_FALSE(editor->tutorialPlaying);
    EXPECT_FALSE(manager->isPlaying());
    rltest::advance(1.1);
    EXPECT_TRUE(manager->hasDisplayed(1, editor));
    EXPECT_TRUE(editorShown());
    EXPECT_FALSE(manager->overlayWindow());
    EXPECT_TRUE(pagesUp(*editor).empty());
}

TEST_F(PhoneTripEditorScreen, NoTutorialPageComesOverThePhotoSheetAndNoSheetOutlivesTheEditor) {
    ui::Application::sharedApplication()->launch(Json::object());
    auto manager = RLTutorialManager::shared();
    open();
    rltest::advance(1.6);
    ASSERT_EQ(pagesUp(*editor), std::vector<int>{0});
    // "Add a photo": the photo sheet, and no page while it is up.
    ASSERT_TRUE(tapPageButton(editor->tutorialView0, "TRIP_EDIT_TUTORIAL_CONFIRM_0"));
    auto sheet = lastSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(titlesOf(*sheet)[0], core::localized("TAKE_PHOTO"));
    rltest::advance(3);
    EXPECT_TRUE(pagesUp(*editor).empty());
    EXPECT_TRUE(sheet->isVisible());
    // Cancelled (a tap outside it), the sheet goes and page 1 follows.
    ASSERT_TRUE(ui::sim::tap(sheet->buttons().at(static_cast<size_t>(sheet->cancelButtonIndex))));
    EXPECT_FALSE(sheet->isVisible());
    rltest::advance(1.1);
    ASSERT_EQ(pagesUp(*editor), std::vector<int>{1});
    // Its "Got it" closes the editor (the trip waits on the phone) and leaves
    // neither a page nor a sheet behind.
    ASSERT_TRUE(tapPageButton(editor->tutorialView1, "TRIP_EDIT_TUTORIAL_CONFIRM_1"));
    rltest::advance(1);
    EXPECT_FALSE(editorShown());
    EXPECT_FALSE(manager->overlayWindow());
    EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty());
}

// The photo sheet of the first hint, and the editor closed from outside (a
// finished download of the server's trip closes what the root presents): the
// sheet goes with it and leaves nothing over the tabs.
TEST_F(PhoneTripEditorScreen, ASheetShownOverTheEditorGoesWhenTheEditorCloses) {
    ui::Application::sharedApplication()->launch(Json::object());
    auto manager = RLTutorialManager::shared();
    open();
    rltest::advance(1.6);
    ASSERT_EQ(pagesUp(*editor), std::vector<int>{0});
    ASSERT_TRUE(tapPageButton(editor->tutorialView0, "TRIP_EDIT_TUTORIAL_CONFIRM_0"));
    auto sheet = lastSheet();
    ASSERT_TRUE(sheet && sheet->isVisible());
    root->dismissViewControllerAnimated(false);
    rltest::drain();
    EXPECT_FALSE(editorShown());
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty());
    rltest::advance(2);
    EXPECT_TRUE(pagesUp(*editor).empty()) << "no hint of a closed editor";
    EXPECT_FALSE(manager->overlayWindow());
}

TEST_F(PhoneTripEditorScreen, ALongNameShowsWholeWhereThereIsRoomAndItsPencilStaysOnScreen) {
    struct Case {
        const char* name;
        bool whole;  // fits at some face down to 0.7 of 18
    };
    const Case cases[] = {{"Lakes", true},
                          {"Kyoto in autumn, Tokyo on the way", true},
                          {"Kyoto in autumn, Tokyo, Kamakura and Hakone on the way back", false}};
    signIn();
    fillTwoDays();
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        trip->setName(std::string(c.name));
        editor->modelDidLoad();
        window->layoutIfNeeded();
        auto& label = *editor->tripNameLabel;
        EXPECT_EQ(label.text(), c.name);
        EXPECT_EQ(label.frame().x(), RLPhoneTripEditViewController::kNameLeft);
        EXPECT_EQ(label.frame().maxX(), 320 - RLPhoneTripEditViewController::kNameLeft);
        auto shown = label.effectiveFont();
        ASSERT_TRUE(shown);
        const double width = gfx::TextMeasurer::current().lineWidth(label.text(), *shown);
        EXPECT_EQ(width <= label.frame().width(), c.whole) << width;
        EXPECT_GE(shown->pointSize(), 18 * RLPhoneTripEditViewController::kNameMinimumScale);
        const auto pencil = editor->tripNameEditBtn->frame();
        EXPECT_LE(pencil.maxX(), 320 - 10) << "the pencil stays on screen";
        EXPECT_GE(pencil.x(), label.frame().midX() + std::min(width, label.frame().width()) / 2)
            << "after the text's end";
    }
}

// A text written late in the evening, kept without a zone as the editor
// keeps a text without a place, on a trip begun in another zone days
// before: its day header's number and date are the device's date, either
// side of a local midnight, east and west of UTC.
TEST_F(PhoneTripEditorScreen, ALateTextsDayHeaderDatesTheDayItCounts) {
    struct Case {
        const char* device;    // where the text is written
        const char* tripZone;  // where the trip's first moment was
        const char* firstAt;   // the first moment, in tripZone
        const char* textAt;    // the text, on the device's clock
        const char* header;
    };
    const Case cases[] = {
        // +1, the trip begun at +8: Dec 17 has come in Shanghai.
        {"Europe/Zurich", "Asia/Shanghai", "2014-12-07 10:00", "2014-12-16 23:30", "Day 10  Dec 16, 2014"},
        {"Europe/Zurich", "Asia/Shanghai", "2014-12-07 10:00", "2014-12-17 00:30", "Day 11  Dec 17, 2014"},
        // +8, the trip begun at -5: Dec 16 is still to end in New York.
        {"Asia/Shanghai", "America/New_York", "2014-12-07 10:00", "2014-12-16 23:30", "Day 10  Dec 16, 2014"},
        {"Asia/Shanghai", "America/New_York", "2014-12-07 10:00", "2014-12-17 00:30", "Day 11  Dec 17, 2014"},
        // -5, the trip begun at +1: Dec 17 has come in Zürich.
        {"America/New_York", "Europe/Zurich", "2014-12-07 10:00", "2014-12-16 23:30", "Day 10  Dec 16, 2014"},
        {"America/New_York", "Europe/Zurich", "2014-12-07 10:00", "2014-12-17 00:30", "Day 11  Dec 17, 2014"},
    };
    auto at = [](const char* text, const char* zone) {
        return *core::DateFormatter::dateFromStringWithPattern(text, "yyyy-MM-dd HH:mm",
                                                               *core::TimeZone::timeZoneWithName(zone));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.textAt);
        core::TimeZone::setSystemTimeZone(core::TimeZone::timeZoneWithName(c.device));
        signIn();
        trip->setName(std::string("Late"));
        auto first = point(OstraWaypointType::Text, 0, false, "Arrived");
        first->date = at(c.firstAt, c.tripZone);
        first->timezone = core::TimeZone::timeZoneWithName(c.tripZone);
        auto late = point(OstraWaypointType::Text, 0, false, "Tea before the night train");
        late->date = at(c.textAt, c.device);
        late->timezone = std::nullopt;
        trip->points = {first, late};
        open();
        auto& table = *editor->table;
        ASSERT_EQ(editor->numberOfSectionsInTableView(table), 2);
        std::string text;
        editor->viewForHeaderInSection(table, 1)->visit([&](const std::shared_ptr<ui::View>& v) {
            if (auto label = std::dynamic_pointer_cast<ui::Label>(v)) text = label->text();
            return true;
        });
        EXPECT_EQ(text, c.header);
        root->dismissViewControllerAnimated(false);
        rltest::drain();
        core::TimeZone::setSystemTimeZone(std::nullopt);
    }
}

TEST_F(PhoneTripEditorScreen, TheDrawnEditorShowsHeaderDaysRowsAndToolbar) {
    signIn();
    user->userName = "demo";
    fillTwoDays();
    open();
    window->layoutIfNeeded();
    EXPECT_EQ(editor->tripNameLabel->text(), "Lakes");
    EXPECT_EQ(editor->tripStartDateLabel->text(), "2023.11.15");
    EXPECT_FALSE(editor->tripNameEditBtn->isHidden());
    EXPECT_GT(editor->tripNameEditBtn->frame().x(), editor->tripNameLabel->frame().x() + 40);
    EXPECT_FALSE(editor->btnChangeCover->isHidden());
    EXPECT_EQ(editor->headerView->frame(), ui::Rect(0, 0, 320, 318));
    EXPECT_EQ(editor->table->tableHeaderView(), editor->headerView);

    // Day sections: headers with the day's number.
    auto& table = *editor->table;
    ASSERT_EQ(editor->numberOfSectionsInTableView(table), 2);
    for (int section = 0; section < 2; ++section) {
        auto header = editor->viewForHeaderInSection(table, section);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->frame(), ui::Rect(0, 0, 320, 34));
        bool found = false;
        header->visit([&](const std::shared_ptr<ui::View>& v) {
            if (auto label = std::dynamic_pointer_cast<ui::Label>(v)) {
                found = label->text().find(std::to_string(section + 1)) != std::string::npos;
                EXPECT_EQ(label->frame(), ui::Rect(40, 0, 200, 15));
            }
            return true;
        });
        EXPECT_TRUE(found) << section;
    }
    // Rows: their frames follow one another under the header.
    auto first = table.cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(std::dynamic_pointer_cast<OstraWaypointEditingCell>(first));
    EXPECT_EQ(first->frame(), ui::Rect(0, 318 + 34, 320, 106));
    auto second = table.cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(second);
    EXPECT_EQ(second->frame().y(), 318 + 34 + 106);
    EXPECT_TRUE(std::dynamic_pointer_cast<RLWaypointEditingReviewCell>(table.cellForRowAtIndexPath({0, 2})));

    // The toolbar sits over the cover with its buttons inside, its
    // background hidden until the cover has scrolled away.
    EXPECT_EQ(editor->toolbarView->frame(), ui::Rect(0, 0, 320, 64));
    EXPECT_EQ(editor->bgToolbar->alpha(), 0);
    for (const auto& b :
         {editor->trackButton, editor->addTextBtn, editor->addPhotoBtn, editor->syncButton, editor->settingsButton}) {
        EXPECT_FALSE(b->isHidden());
        EXPECT_LE(b->frame().x() + b->frame().width(), 320);
    }
    EXPECT_FALSE(editor->trackOffBtn->isHidden());
    EXPECT_TRUE(editor->trackOnBtn->isHidden());

    const char* dir = std::getenv("RL_TRIP_PNG_DIR");
    const std::filesystem::path png = std::filesystem::path(dir ? dir : home.root().string()) / "trip_editor.png";
    ASSERT_TRUE(ui::renderToPng(window, png).ok());
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

}  // namespace

namespace {

using namespace tripedit;

using PhoneTripEditorMap = PhoneTripEditorTest;

// Without a position the map stops its spinner and says so once the device
// has told it (after its time-out).
TEST_F(PhoneTripEditorMap, TheMapSaysNoPositionIsKnownAfterTheTimeOut) {
    auto source = geo::LocationSource::shared();
    source->clearCurrentLocation();
    source->setAuthorizationStatus(geo::AuthorizationStatus::AuthorizedWhenInUse);
    source->setReportsNoFixAfter(3);
    open();
    editor->startLocateUser();
    rltest::advance(1);
    ASSERT_TRUE(editor->mapStatusLabel);
    EXPECT_TRUE(editor->mapStatusLabel->isHidden()) << "still locating";
    EXPECT_TRUE(editor->mapProgress->isAnimating());
    rltest::advance(2.5);
    EXPECT_FALSE(editor->mapProgress->isAnimating());
    EXPECT_FALSE(editor->mapStatusLabel->isHidden());
    EXPECT_EQ(editor->mapStatusLabel->text(), core::localized("LOCATION_UNKNOWN"));
    // On screen: in the map's area, with room for its text.
    const ui::Rect onScreen = editor->mapStatusLabel->convertRectToView(editor->mapStatusLabel->bounds(), nullptr);
    EXPECT_GT(onScreen.width(), 0);
    EXPECT_GE(editor->mapStatusLabel->bounds().width(), editor->mapStatusLabel->sizeThatFits({0, 0}).width);
    source->setReportsNoFixAfter(std::nullopt);
}

// The small map shows every pin of the trip whole, its full height inside
// the map with a margin, whether or not the device knows where it is, and
// with the device's marker too once a fix has come: pins just north or
// south of the device, spread along a day's walk or far from it.
TEST_F(PhoneTripEditorMap, EveryPinShowsWholeInsideTheSmallMap) {
    struct Case {
        const char* what;
        std::vector<geo::Coordinate> pins;
        std::optional<geo::Coordinate> device;
    };
    const geo::Coordinate station{47.3779, 8.5403};
    const std::vector<Case> cases = {
        {"a pin 200 m north of the device", {{47.3797, 8.5403}}, station},
        {"a pin 200 m south of the device", {{47.3761, 8.5403}}, station},
        {"pins along a walk, the device at its end", {{47.3660, 8.5450}, {47.3720, 8.5420}, {47.3779, 8.5403}},
         station},
        {"pins 100 km from the device", {{46.5960, 7.9080}, {46.6240, 7.9200}}, station},
        {"a pin and no position", {{47.3797, 8.5403}}, std::nullopt},
        {"pins along a walk and no position", {{47.3660, 8.5450}, {47.3720, 8.5420}}, std::nullopt},
    };
    constexpr double kMargin = 4;
    auto source = geo::LocationSource::shared();
    source->setAuthorizationStatus(geo::AuthorizationStatus::AuthorizedWhenInUse);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        source->clearCurrentLocation();
        signIn();
        trip->setName(std::string("Walks"));
        for (size_t i = 0; i < c.pins.size(); ++i) {
            auto pin = point(OstraWaypointType::Text, 600.0 * static_cast<double>(i + 1));
            pin->setCoordinate(c.pins[i]);
            trip->points.push_back(pin);
        }
        open();
        if (c.device) {
            source->pushLocation(*c.device);
            auto marker = editor->map->userLocation();
            ASSERT_TRUE(marker);
            ASSERT_TRUE(rltest::runUntil([&] { return marker->gotLocation(); }, 10, "the device's position"));
        }
        rltest::advance(1);
        rltest::drain();
        window->layoutIfNeeded();
        auto mapView = editor->map->realMapView();
        mapView->layoutIfNeeded();
        const ui::Rect inside = mapView->bounds().insetBy(kMargin, kMargin);
        int pinsSeen = 0;
        for (const auto& a : mapView->annotations()) {
            auto view = mapView->viewForAnnotation(a);
            if (!view || view->isHidden()) continue;
            const ui::Rect drawn = view->convertRectToView(view->bounds(), mapView);
            const bool device = a == editor->map->userLocation();
            if (!device) ++pinsSeen;
            const bool whole = drawn.minX() >= inside.minX() && drawn.maxX() <= inside.maxX() &&
                               drawn.minY() >= inside.minY() && drawn.maxY() <= inside.maxY();
            EXPECT_TRUE(whole) << (device ? "the device's marker" : "a pin") << " at " << drawn
                               << " is not whole inside " << inside;
        }
        EXPECT_EQ(pinsSeen, static_cast<int>(c.pins.size())) << "every pin has its view on the map";
        root->dismissViewControllerAnimated(false);
        rltest::drain();
        user.reset();
    }
    source->clearCurrentLocation();
}

// A tap on the small map opens the trip's full map, with its track switch,
// in the editor's stack; its back button returns to the editor.
TEST_F(PhoneTripEditorMap, ATapOnTheMapOpensTheTripsFullMapWithTheTrackSwitch) {
    open();
    auto stack = editor->navigationController();
    ASSERT_TRUE(stack);
    // The editor's stack is the one the app shows.
    model->rootNavigationController = stack;
    ASSERT_TRUE(editor->mapCoverButton);
    ASSERT_TRUE(ui::sim::tap(editor->mapCoverButton));
    rltest::advance(1);
    window->layoutIfNeeded();
    auto full = std::dynamic_pointer_cast<RLLocalPreviewNewMapControllerViewController>(stack->topViewController());
    ASSERT_TRUE(full) << "on top: " << (stack->topViewController() ? stack->topViewController()->className() : "none");
    EXPECT_EQ(full->className(), RLLocalPreviewNewMapControllerViewController::kClassName);
    EXPECT_EQ(full->trip(), trip);
    ASSERT_TRUE(full->startBtn);
    EXPECT_FALSE(full->startBtn->isHidden());
    ASSERT_TRUE(full->backBtn);
    ASSERT_TRUE(ui::sim::tap(full->backBtn));
    rltest::advance(1);
    EXPECT_EQ(stack->topViewController(), editor);
}

}  // namespace

namespace {

using PhoneTripEditorTrackSwitch = tripedit::PhoneTripEditorTest;

// "Record track" shows whole in both languages, inside the switch.
TEST_F(PhoneTripEditorTrackSwitch, TheRecordTrackTitleIsNeverCut) {
    struct English {
        ~English() { core::setPreferredLanguages({"en"}); }
    } english;
    for (const char* language : {"zh-Hans", "en"}) {
        SCOPED_TRACE(language);
        core::setPreferredLanguages({language});
        model->chinese = std::string(language) == "zh-Hans";
        open();
        window->layoutIfNeeded();
        auto button = editor->trackOffBtn;
        ASSERT_TRUE(button && !button->isHidden());
        button->layoutIfNeeded();
        auto title = button->titleLabel();
        ASSERT_EQ(title->text(), core::localized("TRACK_OFF"));
        const double needed =
            gfx::TextMeasurer::currentShared()->lineWidth(title->text(), *title->font());
        EXPECT_GE(title->bounds().width() + 0.5, needed) << "the title is cut";
        const ui::Rect inSwitch = button->convertRectToView(title->bounds(), editor->trackButton);
        EXPECT_GE(inSwitch.x(), 0);
        EXPECT_LE(inSwitch.maxX(), editor->trackButton->bounds().width() + 0.5);
        root->dismissViewControllerAnimated(false);
        rltest::drain();
    }
}

}  // namespace

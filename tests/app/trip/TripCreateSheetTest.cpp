// The trip-naming sheet: shown over a blurred opener on both phone heights,
// names refused or accepted, confirmation copying the choices into the trip
// and telling the opener only after the dismissal, cancelling leaving the
// trip alone, and the sheet made by name as the editors make it.
#include <filesystem>

#include "app/model/OstraCurrentTripPageModel.h"
#include "app/trip/OstraWaypointEditingSupport.h"
#include "app/trip/RLTripEditCreateViewController.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Toast.h"
#include "tests/app/trip/WaypointEditorTestSupport.h"

namespace {

using wptest::WaypointEditorTest;

// The opener: hears the sheet's answer and notes whether the sheet was
// still on screen then.
class Opener : public ui::ViewController, public RLTripEditCreateViewControllerDelegate {
public:
    // Answers are kept in order of arrival, so comparing with a vector of one entry also proves
    // that the sheet answered just once.
    std::vector<std::string> heard;
    // Overwritten at each answer. It starts out false, so a false value means something only once
    // `heard` is known to hold an answer, and the tests check both.
    bool sheetShownWhenHeard = false;
    void mgrPopupOK() override { note("ok"); }
    void mgrPopupCancel() override { note("cancel"); }

private:
    void note(const std::string& what) {
        heard.push_back(what);
        // The state has to be read inside the callback. By the time a test looks, the dismissal is
        // over and the opener presents nothing, whatever the order was.
        sheetShownWhenHeard = presentedViewController() != nullptr;
    }
};

// Shared ground for the tests on both screen heights. The trip, window, navigation controller and
// model come from the base class; this class adds an opener that records answers, a count of
// notifications and the helpers that show and confirm the sheet. A test prepares the trip first
// and then calls show(), because the sheet takes its copy of the choices from the trip.
class TripCreateSheetTest : public WaypointEditorTest {
protected:
    explicit TripCreateSheetTest(bool tall = true) : WaypointEditorTest(tall) {}
    std::shared_ptr<RLTripEditCreateViewController> sheet;
    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
    // Counts V_NEW_ITEM_ADDED posts: one is expected for a confirmed sheet, none after a refusal
    // or a cancel.
    int itemsAdded = 0;
    core::ObserverToken token;

    void SetUp() override {
        // Another test may have put a stand-in under the sheet's name.
        RLTripEditCreateViewController::registerClass();
        // The block captures `this`, so the token has to be given back in TearDown. An observer
        // left behind would count into a fixture that no longer exists.
        token = core::NotificationCenter::defaultCenter()->addObserverForName(
            V_NEW_ITEM_ADDED, nullptr, [this](const core::Notification&) { ++itemsAdded; });
    }
    void TearDown() override { core::NotificationCenter::defaultCenter()->removeObserver(token); }

    // Builds a new navigation controller and a new sheet at each call, so a test may call it once
    // per round of a loop. It has to stay a void function, since ASSERT_TRUE returns from it with
    // no value.
    void show() {
        nav = RLNavigationController::create(opener);
        window->setRootViewController(nav);
        // The model is pointed at the new controller as well, as the one it knew has just been
        // replaced.
        model->rootNavigationController = nav;
        rltest::drain();
        sheet = RLTripEditCreateViewController::create();
        ASSERT_TRUE(sheet);
        // The trip goes in before the sheet is shown, so the first layout already has its name and
        // choices.
        sheet->setTrip(trip);
        sheet->showInController(opener);
        // Time is moved on and the layout forced, so that the tests read settled frames.
        rltest::advance(1);
        window->layoutIfNeeded();
    }
    // Asks the opener and not the sheet, so it turns false only when the opener has let go of
    // whatever it presented.
    bool sheetShown() const { return opener->presentedViewController() != nullptr; }
    // Types and taps but does not move time on. The caller can therefore look at the trip between
    // the tap and the end of the dismissal, and has to call rltest::advance(1) itself before
    // checking that the sheet has gone.
    void confirmWith(const std::string& name) {
        sheet->tripNameField->setText(name);
        ASSERT_TRUE(ui::sim::tap(sheet->confirmButton));
    }
    // `n` counts pieces, not bytes: repeated("湖", 51) is 51 characters but 153 bytes in UTF-8,
    // which shows whether a length limit counts characters.
    static std::string repeated(const std::string& piece, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += piece;
        return s;
    }
};

// The same fixture on the short phone. Its test checks against a height of 480, where the tall one
// uses 568.
class ShortPhoneSheetTest : public TripCreateSheetTest {
protected:
    ShortPhoneSheetTest() : TripCreateSheetTest(false) {}
};

// Every row of the sheet lies on screen, under the one before it.
void expectRowsInOrder(const RLTripEditCreateViewController& s, double screenHeight) {
    // One view stands for each row, from top to bottom. The friends and private buttons sit beside
    // the public one and are checked separately below.
    const std::vector<std::shared_ptr<ui::View>> rows = {s.closeButton, s.tripNameField, s.privacyTitle, s.publicButton,
                                                         s.sinaButton,  s.wifiSwitch,    s.confirmButton};
    // Starts at 1 because each row is compared with the one before it. Equality passes, so rows
    // may touch but not overlap: after a row ending at 90 the next may begin at 90.
    for (size_t i = 1; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(rows[i]->frame().y(), rows[i - 1]->frame().maxY());
    }
    // The rows are known to go downwards by now, so the bottom edge of the last one bounds the
    // others too.
    EXPECT_LE(s.confirmButton->frame().maxY(), screenHeight);
    EXPECT_EQ(s.friendsButton->frame().y(), s.publicButton->frame().y());
    // The privacy choices run from left to right as public, friends, private, each beginning no
    // earlier than the previous one ends.
    EXPECT_GE(s.friendsButton->frame().x(), s.publicButton->frame().maxX());
    EXPECT_GE(s.privateButton->frame().x(), s.friendsButton->frame().maxX());
}

void keepPng(const std::shared_ptr<ui::Window>& window, const std::filesystem::path& dir, const std::string& name) {
    auto png = dir / name;
    // Has to stop here on failure, since std::filesystem::file_size throws when the file does not
    // exist.
    ASSERT_TRUE(ui::renderToPng(window, png).ok());
    EXPECT_GT(std::filesystem::file_size(png), 0u);
    // RL_KEEP_PNG names a directory that must already exist, because copy_file creates none.
    // Overwriting lets the same directory serve run after run.
    if (const char* keep = std::getenv("RL_KEEP_PNG"))
        std::filesystem::copy_file(png, std::string(keep) + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
}

TEST_F(TripCreateSheetTest, ShowsTheTripOverItsBlurredOpenerInItsOwnStack) {
    // A trip that still bears the localized default name counts as unnamed, which is why the field
    // below is expected to be empty.
    trip->setName(core::localized("TRIP_NAME_DEFAULT"));
    // Privacy 1 is the friends choice, as the selected button and the title below show; 2 is the
    // private one in the confirmation test.
    trip->privacy = 1;
    trip->wifiOnly = true;
    trip->setConnectToTencent(true);
    show();
    ASSERT_TRUE(sheet->navigationController());
    // The opener presents the sheet's navigation controller and not the sheet itself, so code
    // looking for the sheet has to go through that stack.
    EXPECT_EQ(opener->presentedViewController(), sheet->navigationController());
    EXPECT_TRUE(sheet->navigationController()->isNavigationBarHidden());
    // The sheet holds this view weakly. Locking it once keeps it alive for the checks that follow.
    auto blur = sheet->translucentView.lock();
    ASSERT_TRUE(blur);
    EXPECT_EQ(blur->blurRadius, 15);
    // The blur lies over the view of the whole navigation controller, not just that of the opener
    // inside it.
    EXPECT_EQ(blur->underlyingView.lock(), nav->view());
    EXPECT_TRUE(blur->snapshot());

    // The default name is a placeholder; the choices are the trip's.
    EXPECT_EQ(sheet->tripNameField->text(), "");
    // The default name appears only as a placeholder. The text stays empty, so confirming without
    // typing is refused as an empty name.
    EXPECT_EQ(sheet->tripNameField->placeholder, core::localized("TRIP_NAME_DEFAULT"));
    ASSERT_TRUE(sheet->tripNameField->leftView());
    EXPECT_EQ(sheet->tripNameField->leftView()->frame().size, (ui::Size{10, 10}));
    EXPECT_TRUE(sheet->friendsButton->isSelected());
    EXPECT_FALSE(sheet->publicButton->isSelected());
    EXPECT_EQ(sheet->privacyTitle->text(),
              core::localized("PRIVACY") + " - " + core::localized("TRIP_EDIT_PRIVACY_FRIEND"));
    EXPECT_TRUE(sheet->tencentButton->isSelected());
    // Only Tencent was switched on for the trip, so this shows that the two share buttons follow
    // separate settings.
    EXPECT_FALSE(sheet->sinaButton->isSelected());
    EXPECT_TRUE(sheet->wifiSwitch->isOn());
    EXPECT_EQ(sheet->vConstraint1, RLTripEditCreateViewController::kTallGaps[0]);
    // The first gap is also the field's y, so it is measured from the top of the view that holds
    // the field.
    EXPECT_EQ(sheet->tripNameField->frame().y(), RLTripEditCreateViewController::kTallGaps[0]);
    expectRowsInOrder(*sheet, 568);
    keepPng(window, home.root(), "trip_create_sheet.png");
}

TEST_F(TripCreateSheetTest, ANamedTripShowsItsName) {
    show();
    // "Lakes" is the name the fixture's trip starts with. Being a name of its own, it is put into
    // the field as text and not as a placeholder.
    EXPECT_EQ(sheet->tripNameField->text(), "Lakes");
}

TEST_F(ShortPhoneSheetTest, AShortScreenTightensTheFourGaps) {
    show();
    const double* gaps = RLTripEditCreateViewController::kShortGaps;
    // The gaps are written out as numbers here, so changing the constants alone makes this test
    // fail. The frame checks below then tie the first two to the layout.
    EXPECT_EQ(sheet->vConstraint1, 55);
    EXPECT_EQ(sheet->vConstraint2, 38);
    EXPECT_EQ(sheet->vConstraint3, 36);
    EXPECT_EQ(sheet->vConstraint4, 30);
    EXPECT_EQ(sheet->tripNameField->frame().y(), gaps[0]);
    // Each gap counts from the bottom of the row above: the title begins 38 below the field's
    // lower edge, wherever the field's height puts that.
    EXPECT_EQ(sheet->privacyTitle->frame().y(), sheet->tripNameField->frame().maxY() + gaps[1]);
    expectRowsInOrder(*sheet, 480);
    keepPng(window, home.root(), "trip_create_sheet_short.png");
}

TEST_F(TripCreateSheetTest, RefusedNamesToastAndKeepTheSheetAndTheTrip) {
    struct Case {
        std::string typed;
        const char* error;
    };
    // Trimming comes before counting: "  a  " is five characters long but counts as one and is too
    // short, and blanks with a line break count as empty. 51 is the first length refused at the
    // upper end, since 50 is accepted in the next test, and the limit is in characters for Latin
    // and Chinese alike.
    const Case cases[] = {
        {"", "ERROR_TRIP_NAME_EMPTY"},  // the default name left untouched
        {"   \n ", "ERROR_TRIP_NAME_EMPTY"},
        {"a", "ERROR_TRIP_NAME_SHORT"},
        {"  a  ", "ERROR_TRIP_NAME_SHORT"},
        {repeated("x", 51), "ERROR_TRIP_NAME_LONG"},
        {repeated("湖", 51), "ERROR_TRIP_NAME_LONG"},
    };
    trip->setName(core::localized("TRIP_NAME_DEFAULT"));
    // Shown once for all the cases, so each refusal also has to leave the sheet fit for another
    // try.
    show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The history keeps earlier toasts, so a case is judged by its growing by exactly one.
        const size_t toasts = ui::Toast::history().size();
        confirmWith(c.typed);
        rltest::advance(1);
        // Checked as fatal because back() on an empty history would be undefined.
        ASSERT_EQ(ui::Toast::history().size(), toasts + 1);
        EXPECT_EQ(ui::Toast::history().back()->text(), core::localized(c.error));
        EXPECT_TRUE(sheetShown());
        EXPECT_EQ(trip->name().value_or(""), core::localized("TRIP_NAME_DEFAULT"));
        EXPECT_FALSE(trip->dirty);
    }
    // Looked at after the last case, so it covers the whole series of refusals.
    EXPECT_TRUE(opener->heard.empty());
    EXPECT_EQ(itemsAdded, 0);
}

TEST_F(TripCreateSheetTest, AcceptedNamesCopyTheChoicesThenTellTheOpenerAfterTheDismissal) {
    // Two and fifty characters are the shortest and longest names let through. The last one has
    // blanks and a line break around it and must be stored as "Lakes and hills".
    const std::string cases[] = {"ab", repeated("x", 50), repeated("湖", 50), "  Lakes and hills \n"};
    for (const auto& typed : cases) {
        SCOPED_TRACE(typed);
        // One trip and one opener serve every round, so whatever a round changes is put back
        // first. A dirty flag or a privacy of 2 left from the round before would let a broken
        // confirmation pass.
        trip->setName(std::string("Lakes"));
        trip->privacy = 0;
        trip->wifiOnly = false;
        trip->dirty = false;
        trip->shouldUpload = false;
        trip->setConnectToSina(false);
        opener->heard.clear();
        itemsAdded = 0;
        // Each round needs a new sheet, as the confirmed one has been dismissed.
        show();
        ASSERT_TRUE(ui::sim::tap(sheet->privateButton));
        ASSERT_TRUE(ui::sim::tap(sheet->wifiSwitch));
        EXPECT_TRUE(sheet->wifiSwitch->isOn());
        ASSERT_TRUE(ui::sim::tap(sheet->sinaButton));  // linked: flips at once
        EXPECT_EQ(trip->privacy, 0) << "only the copy changes before the confirmation";
        EXPECT_FALSE(trip->wifiOnly);

        confirmWith(typed);
        // Checked before time moves on: the tap itself writes the name and choices into the trip,
        // while the answer to the opener waits for the dismissal.
        EXPECT_EQ(trip->name().value_or(""), core::trimWhitespace(typed));
        EXPECT_TRUE(trip->dirty);
        EXPECT_EQ(trip->privacy, 2);
        EXPECT_TRUE(trip->wifiOnly);
        EXPECT_TRUE(trip->connectToSina());
        // Its button was not tapped, so confirming must not switch it on along with the other one.
        EXPECT_FALSE(trip->connectToTencent());
        EXPECT_EQ(itemsAdded, 1);
        EXPECT_TRUE(opener->heard.empty()) << "not before the sheet is gone";
        // Lets the dismissal finish; only then is the opener told.
        rltest::advance(1);
        EXPECT_FALSE(sheetShown());
        EXPECT_EQ(opener->heard, (std::vector<std::string>{"ok"}));
        EXPECT_FALSE(opener->sheetShownWhenHeard);
        EXPECT_FALSE(trip->shouldUpload) << "confirming the upload is the opener's";
    }
}

TEST_F(TripCreateSheetTest, ClosingWithoutConfirmingLeavesTheTripAsItWas) {
    // Starts from the friends choice so that tapping the public button is a real change that
    // cancelling has to drop.
    trip->privacy = 1;
    show();
    ASSERT_TRUE(ui::sim::tap(sheet->publicButton));
    ASSERT_TRUE(ui::sim::tap(sheet->tencentButton));
    ASSERT_TRUE(ui::sim::tap(sheet->wifiSwitch));
    EXPECT_TRUE(sheet->wifiSwitch->isOn());
    // A name that would be accepted, so the trip stays unchanged because of the closing and not
    // because of a refusal.
    sheet->tripNameField->setText("Hills");
    ASSERT_TRUE(ui::sim::tap(sheet->closeButton));
    rltest::advance(1);
    EXPECT_FALSE(sheetShown());
    EXPECT_EQ(opener->heard, (std::vector<std::string>{"cancel"}));
    EXPECT_FALSE(opener->sheetShownWhenHeard);
    // From here on each value is the one the trip had before the sheet opened, although its
    // control was changed.
    EXPECT_EQ(trip->privacy, 1);
    EXPECT_FALSE(trip->wifiOnly);
    EXPECT_FALSE(trip->connectToTencent());
    EXPECT_EQ(trip->name().value_or(""), "Lakes");
    EXPECT_FALSE(trip->dirty);
    EXPECT_EQ(itemsAdded, 0);
}

TEST_F(TripCreateSheetTest, ChoicesAreReportedByTheirLabels) {
    show();
    // The labels are written out and not looked up as localized strings, so the reported text is
    // pinned whatever language the sheet is shown in.
    const std::pair<std::shared_ptr<ui::Button>, const char*> taps[] = {{sheet->publicButton, "公开旅程"},
                                                                        {sheet->friendsButton, "仅好友可见"},
                                                                        {sheet->privateButton, "仅自己可见"},
                                                                        {sheet->sinaButton, "新浪分享"},
                                                                        {sheet->tencentButton, "腾讯分享"}};
    for (const auto& [button, label] : taps) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(ui::sim::tap(button));
        auto events = outside::Analytics::events("创建旅程页点击");
        ASSERT_FALSE(events.empty());
        // Earlier taps stay in the list under the same event name, so only the newest entry
        // belongs to this button.
        EXPECT_EQ(events.back().label.value_or(""), label);
    }
}

TEST_F(TripCreateSheetTest, MadeByNameWithoutKeysItNamesTheCurrentTrip) {
    // With an empty set of keys the sheet finds its trip by itself and is expected to hold the
    // very object the fixture uses, not a copy.
    auto made = std::dynamic_pointer_cast<RLTripEditCreateViewController>(
        ScreenByName::make(RLTripEditCreateViewController::kClassName, {}, "test"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->trip, trip);
}

TEST_F(TripCreateSheetTest, MadeByNameItTakesTheTripAndTheOpener) {
    // The opener has two base classes, so it is cast to the delegate one before it is wrapped as
    // the "delegate" value.
    auto made = ScreenByName::make(
        RLTripEditCreateViewController::kClassName,
        {{"trip", ui::Value(trip)},
         {"delegate", ui::Value(std::static_pointer_cast<RLTripEditCreateViewControllerDelegate>(opener))}},
        "test");
    auto byName = std::dynamic_pointer_cast<RLTripEditCreateViewController>(made);
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->trip, trip);
    // Compared as delegate pointers: with two base classes, that part of the opener may lie at
    // another address than the object itself.
    EXPECT_EQ(byName->parentVC.lock().get(), static_cast<RLTripEditCreateViewControllerDelegate*>(opener.get()));

    // Presented bare, as the waypoint editor may, it still answers after closing.
    nav = RLNavigationController::create(opener);
    window->setRootViewController(nav);
    rltest::drain();
    // show() is not used here, as it would wrap the sheet in its own navigation controller.
    // Presented directly, the sheet has no such stack around it and must still dismiss itself and
    // answer.
    opener->presentViewController(byName, false);
    rltest::advance(1);
    byName->tripNameField->setText("Hills");
    ASSERT_TRUE(ui::sim::tap(byName->confirmButton));
    rltest::advance(1);
    EXPECT_FALSE(sheetShown());
    EXPECT_EQ(opener->heard, (std::vector<std::string>{"ok"}));
    EXPECT_EQ(trip->name().value_or(""), "Hills");
}

}  // namespace

namespace {

TEST_F(TripCreateSheetTest, TheWaypointEditorNamesAnUnconfirmedTripThroughTheSheetThenSaves) {
    // An unset shouldUpload is what makes the editor ask for a name before it saves.
    trip->shouldUpload = false;
    // No waypoint is handed in, so the editor works on a new one: the trip has no points at first
    // and one at the end.
    open(nullptr);
    editor->map->setCoordinate({30.0, 120.0});
    editor->textView->setText("Bridge");
    ASSERT_TRUE(tapDone());
    rltest::advance(1);
    // In this test the navigation controller does the presenting, so sheetShown(), which asks the
    // opener, would not see it.
    auto shown = nav->presentedViewController();
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(shown);
    ASSERT_TRUE(stack);
    auto named = std::dynamic_pointer_cast<RLTripEditCreateViewController>(stack->topViewController());
    ASSERT_TRUE(named);
    EXPECT_EQ(named->trip, trip);
    // The tip is held back while the sheet is open and joins the trip only after the name is
    // confirmed.
    EXPECT_TRUE(trip->points.empty());

    named->tripNameField->setText("Harbour days");
    ASSERT_TRUE(ui::sim::tap(named->confirmButton));
    rltest::advance(1);
    EXPECT_FALSE(nav->presentedViewController());
    // Here the waypoint editor is the one told, and it sets the flag in answer. The plain opener
    // of the other tests leaves it false.
    EXPECT_TRUE(trip->shouldUpload);
    EXPECT_EQ(trip->name().value_or(""), "Harbour days");
    ASSERT_EQ(trip->points.size(), 1u);
    EXPECT_EQ(trip->points[0]->note.value_or(""), "Bridge");
}

}  // namespace

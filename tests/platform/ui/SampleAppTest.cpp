// A small app built only from the toolkit, driven as a user would: a tab bar
// of navigation stacks whose screens come from registered scenes, segues
// that hand values over by key, an alert, a text field with the keyboard,
// and the screen rendered to PNG.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

// Trips are passed around by shared pointer, so the test can check that the detail screen holds
// the very object from the list and not an equal copy.
struct Trip {
    std::string name;
    int days = 0;
};

const gfx::Color kTeal = gfx::RGB(74, 189, 204);

std::shared_ptr<ui::Button> makeButton(const std::string& title, ui::Rect frame) {
    auto b = ui::Button::create(frame);
    b->setTitle(title);
    b->setTitleColor(gfx::Color::white());
    b->setBackgroundColor(kTeal);
    b->setCornerRadius(6);
    return b;
}

// The first tab: a list of trips; a tap opens one, "New" composes a note.
class TripListScreen : public ui::ViewController {
public:
    std::string className() const override { return "TripListScreen"; }
    std::vector<std::shared_ptr<Trip>> trips{std::make_shared<Trip>(Trip{"Paris", 5}),
                                             std::make_shared<Trip>(Trip{"Kyoto", 9})};
    // Runs parallel to trips: rows[i] opens trips[i], which lets the test tap row 1 and expect
    // Kyoto.
    std::vector<std::shared_ptr<ui::Button>> rows;

    // Takes its size from the main screen, so the phone size must be chosen before this view is
    // first loaded; SetUp does that before launch.
    void loadView() override {
        auto v = ui::View::create(ui::Screen::mainScreen().bounds());
        v->setBackgroundColor(gfx::Color::colorWithWhite(0.95));
        setView(v);
    }
    void viewDidLoad() override {
        setTitle("Trips");
        // The row buttons and the bar item store these actions and are themselves held by this
        // screen, so a strong pointer in them would keep the screen alive in a circle. Once the
        // screen is gone, the lock gives null and the action does nothing.
        std::weak_ptr<TripListScreen> weak = std::static_pointer_cast<TripListScreen>(shared_from_this());
        for (size_t i = 0; i < trips.size(); ++i) {
            auto row = makeButton(trips[i]->name, ui::Rect(20, 90 + 60.0 * i, 280, 44));
            row->addAction([weak, i](const std::shared_ptr<ui::Control>&, const ui::Event*) {
                // The trip travels as the sender and comes back in prepareForSegue, without this
                // screen naming the class it opens.
                if (auto self = weak.lock()) self->performSegueWithIdentifier("ShowTrip", self->trips[i]);
            }, ui::ControlEventTouchUpInside);
            view()->addSubview(row);
            rows.push_back(row);
        }
        navigationItem()->setRightBarButtonItem(
            ui::BarButtonItem::withTitle("New", ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
                if (auto self = weak.lock()) self->performSegueWithIdentifier("Compose", {});
            }));
    }
    // Has to run before the new screen loads its view, since TripScreen reads the trip in
    // viewDidLoad. The key "trip" works because TripScreen is registered with a setter for it. The
    // "Compose" segue carries no value and needs nothing here.
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override {
        if (segue->identifier() == "ShowTrip") {
            EXPECT_TRUE(ui::setValueForKey(segue->destinationViewController(), "trip", sender).ok());
        }
    }
};

// One trip; "Delete" asks first.
class TripScreen : public ui::ViewController, public ui::AlertViewDelegate {
public:
    std::string className() const override { return "TripScreen"; }
    std::shared_ptr<Trip> trip;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Button> deleteButton;
    bool deleted = false;

    // Stores the trip and updates no label, so it must come before viewDidLoad. A view loaded
    // while the trip is still null gets an empty title and label.
    void setTrip(std::shared_ptr<Trip> t) { trip = std::move(t); }
    void viewDidLoad() override {
        view()->setBackgroundColor(gfx::Color::white());
        setTitle(trip ? trip->name : "");
        nameLabel = ui::Label::create(ui::Rect(20, 90, 280, 30));
        nameLabel->setText(trip ? trip->name + ", " + std::to_string(trip->days) + " days" : "");
        view()->addSubview(nameLabel);
        deleteButton = makeButton("Delete", ui::Rect(20, 140, 280, 44));
        deleteButton->setBackgroundColor(gfx::Color::red());
        std::weak_ptr<TripScreen> weak = std::static_pointer_cast<TripScreen>(ViewController::shared_from_this());
        deleteButton->addAction([weak](const std::shared_ptr<ui::Control>&, const ui::Event*) {
            if (auto self = weak.lock()) {
                // This screen is the alert's delegate, so the answer arrives in
                // alertViewClickedButtonAtIndex and nothing is deleted here.
                auto alert = ui::AlertView::create("Delete trip?", self->trip->name, self, "Cancel", {"Delete"});
                alert->show();
            }
        }, ui::ControlEventTouchUpInside);
        view()->addSubview(deleteButton);
    }
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override {
        // Any index but that of "Delete", the first button besides Cancel, leaves the trip alone
        // and the screen open.
        if (index != alert.firstOtherButtonIndex()) return;
        deleted = true;
        navigationController()->popViewControllerAnimated(true);
    }
};

// A note editor presented in its own navigation controller; it follows the keyboard.
class ComposeScreen : public ui::ViewController {
public:
    std::string className() const override { return "ComposeScreen"; }
    std::shared_ptr<ui::TextField> field;
    // Notification names in order of arrival; the test compares the whole list, so an extra or a
    // missing one fails.
    std::vector<std::string> keyboardEvents;
    ui::Rect keyboardFrame;
    // The default centre outlives the screen, so the registrations from viewWillAppear are taken
    // back here.
    ~ComposeScreen() override { core::NotificationCenter::defaultCenter()->removeObserver(this); }

    void viewDidLoad() override {
        view()->setBackgroundColor(gfx::Color::white());
        setTitle("New note");
        field = ui::TextField::create(ui::Rect(20, 84, 280, 36));
        field->placeholder = "Where are you?";
        field->borderStyle = ui::TextBorderStyle::RoundedRect;
        view()->addSubview(field);
        std::weak_ptr<ComposeScreen> weak = std::static_pointer_cast<ComposeScreen>(shared_from_this());
        navigationItem()->setLeftBarButtonItem(
            ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Done, [weak](ui::BarButtonItem&) {
                if (auto self = weak.lock()) {
                    // Editing ends first, while the composer is still up, so the field gives up
                    // the keyboard before its screen goes away; the test expects both hide
                    // notifications to arrive here.
                    self->view()->endEditing(true);
                    self->dismissViewControllerAnimated(true);
                }
            }));
    }
    void viewWillAppear(bool) override {
        auto center = core::NotificationCenter::defaultCenter();
        auto self = std::static_pointer_cast<ComposeScreen>(shared_from_this());
        // The four names share one handler, which tells them apart by n.name. Registering before
        // the screen appears means that a tap on the field cannot come too early to be noticed.
        for (auto* name : {core::UIKeyboardWillShowNotification, core::UIKeyboardDidShowNotification,
                           core::UIKeyboardWillHideNotification, core::UIKeyboardDidHideNotification}) {
            center->addObserver(self, &ComposeScreen::keyboardChanged, name);
        }
    }
    void keyboardChanged(const core::Notification& n) {
        keyboardEvents.push_back(n.name);
        // A notification without an end frame leaves the last known frame in place.
        if (auto* end = n.userInfo.value(core::UIKeyboardFrameEndUserInfoKey)) keyboardFrame = ui::Keyboard::rectFromJson(*end);
    }
};

class ProfileScreen : public ui::ViewController {
public:
    std::string className() const override { return "ProfileScreen"; }
    void viewDidLoad() override {
        setTitle("Me");
        view()->setBackgroundColor(gfx::Color::white());
    }
};

// Connects names in steps: class names to C++ types, scene names to class names, segues to scene
// names. The registry and the storyboard are shared by the whole process, so the static flag keeps
// a second launch in the same run from registering it all twice.
void defineSampleStoryboard() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& registry = ui::ClassRegistry::shared();
    registry.registerClass<TripListScreen>("TripListScreen");
    registry.registerClass<TripScreen>("TripScreen").key("trip", &TripScreen::setTrip);
    registry.registerClass<ComposeScreen>("ComposeScreen");
    registry.registerClass<ProfileScreen>("ProfileScreen");
    auto board = ui::Storyboard::define("Sample");
    board->registerSceneClass("Trips", "TripListScreen");
    board->registerSceneClass("Trip", "TripScreen");
    board->registerSceneClass("Compose", "ComposeScreen");
    board->registerSceneClass("Profile", "ProfileScreen");
    board->registerSegue("Trips", "ShowTrip", ui::SegueDefinition(ui::SegueKind::Push, "Trip"));
    // ModalInNavigation wraps the composer in a navigation controller of its own, which gives it a
    // bar for its title and Done. Push puts the trip screen on the list's own stack.
    board->registerSegue("Trips", "Compose", ui::SegueDefinition(ui::SegueKind::ModalInNavigation, "Compose"));
}

class SampleAppDelegate : public ui::ApplicationDelegate {
public:
    // The storyboard must be defined before it is looked up by name, and the window gets its root
    // controller before it is shown.
    bool applicationDidFinishLaunchingWithOptions(ui::Application&, const Json&) override {
        defineSampleStoryboard();
        auto board = ui::Storyboard::storyboardWithName("Sample");
        auto trips = ui::NavigationController::create(board->instantiateViewControllerWithIdentifier("Trips"));
        auto profile = ui::NavigationController::create(board->instantiateViewControllerWithIdentifier("Profile"));
        trips->navigationBar()->barTintColor = kTeal;
        trips->navigationBar()->setTitleTextAttributes({nullptr, gfx::Color::white(), std::nullopt, {}});
        tabs = ui::TabBarController::create();
        // The order fixes the tab numbers: trips 0, profile 1. SetUp and the last part of the test
        // rely on them.
        tabs->setViewControllers({trips, profile});
        auto window = ui::Window::create();
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        setWindow(window);
        return true;
    }
    std::shared_ptr<ui::TabBarController> tabs;
};

class SampleAppTest : public ::testing::Test {
protected:
    // The screen size and the delegate have to be in place before launch, which runs the delegate
    // and builds the screens. A failed assertion here keeps the test body from running, so the
    // body can use trips and list without checking them.
    void SetUp() override {
        ui::Screen::mainScreen().usePhone();
        app->setDelegate(delegate);
        ASSERT_TRUE(app->launch());
        trips = std::dynamic_pointer_cast<ui::NavigationController>(delegate->tabs->viewControllers()[0]);
        ASSERT_TRUE(trips);
        list = std::dynamic_pointer_cast<TripListScreen>(trips->topViewController());
        ASSERT_TRUE(list);
    }
    // An ASSERT in this helper ends the helper alone; the test is marked as failed but goes on
    // with its next step. The size floor catches a picture that is close to empty. A folder named
    // by the variable must already exist, since copy_file does not create it.
    void saveScreen(const std::string& name) {
        auto path = home.root() / (name + ".png");
        ASSERT_TRUE(app->renderScreenToPng(path).ok());
        ASSERT_GT(std::filesystem::file_size(path), 1000u);
        // Set RL_UI_SAMPLE_DIR to keep the pictures for a look.
        if (const char* dir = std::getenv("RL_UI_SAMPLE_DIR"))
            std::filesystem::copy_file(path, std::filesystem::path(dir) / (name + ".png"),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    rltest::TempHome home;
    std::shared_ptr<ui::Application> app = ui::Application::sharedApplication();
    std::shared_ptr<SampleAppDelegate> delegate = std::make_shared<SampleAppDelegate>();
    std::shared_ptr<ui::NavigationController> trips;
    std::shared_ptr<TripListScreen> list;
};

}  // namespace

// One continuous visit: each block starts from the state the one before left, so the blocks cannot
// be reordered.
TEST_F(SampleAppTest, BrowsesDeletesAfterAskingComposesWithTheKeyboardAndRenders) {
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(trips->navigationBar()->displayedTitle(), "Trips");
    saveScreen("sample-trips");

    // A tap on a row pushes the trip screen, made from its scene, with the trip handed over by key.
    ASSERT_TRUE(ui::sim::tap(list->rows[1]));
    // Moves the loop on by a second, so that the push is over before the top screen is read.
    rltest::advance(1);
    auto detail = std::dynamic_pointer_cast<TripScreen>(trips->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->trip, list->trips[1]);
    // The text is built once, in viewDidLoad, so this also shows that the trip was set before the
    // view loaded.
    EXPECT_EQ(detail->nameLabel->text(), "Kyoto, 9 days");
    EXPECT_EQ(trips->navigationBar()->backButtonTitle(), "Trips");

    // Delete asks first; Cancel keeps the trip, Delete pops back.
    ASSERT_TRUE(ui::sim::tap(detail->deleteButton));
    auto alert = ui::AlertView::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, std::optional<std::string>("Delete trip?"));
    saveScreen("sample-alert");
    ASSERT_TRUE(alert->tapButtonWithTitle("Cancel"));
    EXPECT_FALSE(detail->deleted);
    ui::sim::tap(detail->deleteButton);
    // Button 0 is Cancel and 1 is Delete. This time the button is touched on screen, not picked by
    // its title.
    ASSERT_TRUE(ui::sim::tap(ui::AlertView::frontAlert()->buttons()[1]));
    EXPECT_TRUE(detail->deleted);
    rltest::advance(1);
    EXPECT_EQ(trips->topViewController(), list);

    // "New" presents the composer in its own navigation controller.
    auto newItem = list->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(ui::sim::tap(trips->navigationBar()->viewForItem(newItem)));
    rltest::advance(1);
    // The list asked for the segue, yet the tab bar controller does the presenting, so the wrapper
    // is found there.
    auto wrapper = std::dynamic_pointer_cast<ui::NavigationController>(delegate->tabs->presentedViewController());
    ASSERT_TRUE(wrapper);
    auto compose = std::dynamic_pointer_cast<ComposeScreen>(wrapper->topViewController());
    ASSERT_TRUE(compose);
    EXPECT_FALSE(list->isVisible());

    // Typing: a tap focuses the field, the keyboard comes up, text goes in.
    ASSERT_TRUE(ui::sim::tap(compose->field));
    EXPECT_TRUE(compose->field->isFirstResponder());
    // Right after the tap the keyboard is still on its way, so just the first notification is in;
    // the second follows when the animation time has passed.
    EXPECT_EQ(compose->keyboardEvents, std::vector<std::string>{core::UIKeyboardWillShowNotification});
    // 216 points high at the bottom of a 568-point screen: 568 - 216 = 352.
    EXPECT_EQ(compose->keyboardFrame, ui::Rect(0, 352, 320, 216));
    for (auto* word : {"Hello ", "Kyoto"}) compose->field->insertText(word);
    EXPECT_EQ(compose->field->text(), "Hello Kyoto");
    rltest::advance(ui::Keyboard::kAnimationDuration);
    EXPECT_EQ(compose->keyboardEvents.back(), core::UIKeyboardDidShowNotification);
    saveScreen("sample-compose");

    // Done hides the keyboard and dismisses the composer.
    auto done = compose->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(ui::sim::tap(wrapper->navigationBar()->viewForItem(done)));
    // One second has to cover both the keyboard's way out and the dismissal.
    rltest::advance(1);
    EXPECT_EQ(compose->keyboardEvents, (std::vector<std::string>{
                                           core::UIKeyboardWillShowNotification, core::UIKeyboardDidShowNotification,
                                           core::UIKeyboardWillHideNotification, core::UIKeyboardDidHideNotification}));
    EXPECT_EQ(delegate->tabs->presentedViewController(), nullptr);
    EXPECT_TRUE(list->isVisible());

    // The second tab.
    ASSERT_TRUE(ui::sim::tap(delegate->tabs->tabBar()->viewForItemAtIndex(1)));
    EXPECT_EQ(delegate->tabs->selectedIndex(), 1);
    // The list is still on top of its own stack, but that stack's tab is no longer the chosen one.
    EXPECT_FALSE(list->isVisible());
    // Each stack's tab takes its root screen's title.
    EXPECT_EQ(delegate->tabs->tabBar()->items()[0]->title, "Trips");
    EXPECT_EQ(delegate->tabs->tabBar()->items()[1]->title, "Me");
    saveScreen("sample-profile");
}

// The newer screen base: its start-up order, strategies, keyboard handling,
// messages, cover view, neighbours in the stack and photos.
#include <filesystem>

#include "app/category/NSString+DateFormat.h"
#include "app/shell/RLPushNoAnimationSegue.h"
#include "app/shell/RLViewControllerDeviceStrategy.h"
#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/graphics/Exif.h"
#include "platform/media/Camera.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/CrashReporter.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/Toast.h"
#include "tests/app/shell/ShellTestSupport.h"

namespace shelltest {
namespace {

// Drives a sample screen through a live navigation stack and reads back what it did. Most tests
// make a screen, push it onto the inherited nav, move the run loop or the clock with the rltest
// helpers, and then check the screen's log, its views or the platform's record of alerts, toasts
// and events. Nothing queued or animated happens until the loop is turned, so the order of push,
// drain, advance and check matters. The photo tests at the end build on the same fixture with a
// subclass that records each picked photo.
class NewerScreenBase : public ShellTest {
protected:
    // The keyboard wish is set before the caller pushes the screen, so it is already in place when
    // the screen first appears.
    std::shared_ptr<SampleNewerScreen> make(bool wantsKeyboard = false) {
        auto screen = RLViewController::create<SampleNewerScreen>();
        screen->wantsKeyboard = wantsKeyboard;
        return screen;
    }
};

TEST_F(NewerScreenBase, StartUpStepsRunOnceInOrderAfterViewDidLoad) {
    auto screen = make();
    ASSERT_NE(screen, nullptr);
    // Pushed by hand here, not through the push helper, so that the state between the push and the
    // next turn of the loop can be read.
    ASSERT_TRUE(nav->pushViewController(screen, false));
    // Not inside viewDidLoad, nor inside the push: after this turn of the loop.
    EXPECT_EQ(*screen->log, (Log{"viewDidLoad"}));
    EXPECT_FALSE(screen->hasStarted());
    // Lets the queued start-up run; the three steps after viewDidLoad must then stand in the log
    // in exactly this order.
    rltest::drain();
    EXPECT_EQ(*screen->log, (Log{"viewDidLoad", "configUI", "updateUI", "loadData"}));
    EXPECT_NE(screen->deviceStrategy, nullptr);

    // Covered and shown again: the loaded view does not start again.
    push(make());
    pop();
    // Draining again gives a wrongly queued second start the chance to reach the log before it is
    // compared.
    rltest::drain();
    EXPECT_EQ(*screen->log, (Log{"viewDidLoad", "configUI", "updateUI", "loadData"}));
}

TEST_F(NewerScreenBase, ScenesAreFoundByClassName) {
    EXPECT_NE(RLViewController::create<SampleNewerScreen>(), nullptr);
    // A class without a scene of its own finds nothing (the base's scene does not exist).
    EXPECT_EQ(RLViewController::create<RLViewController>(), nullptr);
    // The scene name is a good one here, so it is the unknown storyboard alone that must give
    // null.
    EXPECT_EQ(RLViewController::createScene("NoSuchStoryboard", "SampleNewerScreen"), nullptr);
}

TEST_F(NewerScreenBase, PhoneShowsTheBarInPortraitTabletHidesItInLandscape) {
    auto phone = make();
    push(phone);
    EXPECT_NE(std::dynamic_pointer_cast<RLViewControllerPhoneStrategy>(phone->deviceStrategy), nullptr);
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_EQ(phone->supportedInterfaceOrientations(), unsigned(ui::InterfaceOrientationMaskPortrait));

    // The device changes before the second screen is made, so that its strategy is chosen for a
    // tablet. Both screens share one nav, so the bar that showed for the phone must now be hidden.
    ui::Screen::mainScreen().usePad();
    auto pad = make();
    push(pad);
    EXPECT_NE(std::dynamic_pointer_cast<RLViewControllerPadStrategy>(pad->deviceStrategy), nullptr);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_EQ(pad->supportedInterfaceOrientations(), unsigned(ui::InterfaceOrientationMaskLandscape));
}

TEST_F(NewerScreenBase, KeyboardHandlingIsOptIn) {
    auto plain = make(false);
    push(plain);
    ASSERT_TRUE(plain->field->becomeFirstResponder());
    // Waits out the whole animation, so that a handler registered by mistake would have heard the
    // keyboard by now.
    rltest::advance(ui::Keyboard::kAnimationDuration);
    EXPECT_EQ(plain->dismissGR, nullptr);
    EXPECT_EQ(std::count(plain->log->begin(), plain->log->end(), "keyboardWillShow"), 0);
    // The keyboard is shared, so it is sent down and its animation finished before the test ends.
    plain->field->resignFirstResponder();
    rltest::advance(ui::Keyboard::kAnimationDuration);
}

TEST_F(NewerScreenBase, TheDismissRecogniserWorksOnlyWhileTheKeyboardIsUp) {
    auto screen = make(true);
    push(screen);
    ASSERT_NE(screen->dismissGR, nullptr);
    EXPECT_EQ(screen->dismissGR->view(), screen->view());
    // The recogniser is already on the view but switched off, so the tap below must end nothing.
    EXPECT_FALSE(screen->dismissGR->enabled);
    ui::sim::tap(screen->view(), ui::Point{160, 200});
    EXPECT_EQ(screen->dismissals, 0);

    ASSERT_TRUE(screen->field->becomeFirstResponder());
    EXPECT_FALSE(screen->dismissGR->enabled);  // will-show only
    // Raising the field only starts the animation; the recogniser is switched on once the keyboard
    // is fully up.
    rltest::advance(ui::Keyboard::kAnimationDuration);
    EXPECT_TRUE(screen->dismissGR->enabled);
    // A tap on the send button keeps the keyboard.
    ui::sim::tap(screen->sendButton);
    EXPECT_EQ(screen->dismissals, 0);
    // The same point that did nothing before the keyboard came up now dismisses once.
    ui::sim::tap(screen->view(), ui::Point{160, 200});
    EXPECT_EQ(screen->dismissals, 1);
    rltest::advance(ui::Keyboard::kAnimationDuration);
    EXPECT_FALSE(screen->dismissGR->enabled);
    // One show and one hide are expected, after the start-up steps; a handler registered twice
    // would log either of them again.
    EXPECT_EQ(*screen->log,
              (Log{"viewDidLoad", "configUI", "updateUI", "loadData", "keyboardWillShow", "keyboardWillHide"}));
}

// The recogniser ends the screen's own writing only: a keyboard another
// view's field raised (a sheet over the screen), one that went down before
// it finished showing, or one that went while the screen was covered leaves
// it off, and a tap on the screen then ends nothing.
TEST_F(NewerScreenBase, TheDismissRecogniserIsOffWhenTheKeyboardIsNotTheScreens) {
    auto screen = make(true);
    push(screen);
    // Hands back the simulator's result, so a test can tell a tap that went through and ended
    // nothing from one that never landed.
    auto tapBeside = [&] { return ui::sim::tap(screen->view(), ui::Point{160, 200}); };

    // A field of a sheet laid over the screen in its window.
    auto sheetField = ui::TextField::create({20, 20, 200, 30});
    // The field hangs from the window and not from the screen's view, so the first responder lies
    // outside the screen's own views.
    window->addSubview(sheetField);
    ASSERT_TRUE(sheetField->becomeFirstResponder());
    rltest::advance(ui::Keyboard::kAnimationDuration);
    // Without a visible keyboard the check on the recogniser would pass for the wrong reason.
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    EXPECT_FALSE(screen->dismissGR->enabled);
    EXPECT_TRUE(tapBeside());
    EXPECT_EQ(screen->dismissals, 0);
    EXPECT_TRUE(sheetField->isFirstResponder());
    // The sheet and its keyboard go completely before the next part, which needs the keyboard down
    // at its start.
    sheetField->resignFirstResponder();
    sheetField->removeFromSuperview();
    rltest::advance(ui::Keyboard::kAnimationDuration);

    // Down again before it finished showing: the late did-show finds it down.
    ASSERT_TRUE(screen->field->becomeFirstResponder());
    // Long enough for the keyboard to start moving, too short for it to finish showing.
    rltest::advance(0.1);
    screen->field->resignFirstResponder();
    rltest::advance(ui::Keyboard::kAnimationDuration);
    ASSERT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_FALSE(screen->dismissGR->enabled);

    // Up for the screen's field, then gone while another screen covered it.
    ASSERT_TRUE(screen->field->becomeFirstResponder());
    rltest::advance(ui::Keyboard::kAnimationDuration);
    // The recogniser has to be on first, or finding it off at the end would prove nothing.
    ASSERT_TRUE(screen->dismissGR->enabled);
    push(make());
    // A covered screen is not registered for keyboard messages, so it never hears this hide. Its
    // recogniser must still be off when it comes back.
    screen->field->resignFirstResponder();
    rltest::advance(ui::Keyboard::kAnimationDuration);
    pop();
    EXPECT_FALSE(screen->dismissGR->enabled);
    EXPECT_TRUE(tapBeside());
    EXPECT_EQ(screen->dismissals, 0);
}

TEST_F(NewerScreenBase, KeyboardHandlingFollowsEveryAppearance) {
    auto screen = make(true);
    push(screen);
    push(make());
    // Covered: unregistered, the recogniser kept but off the view.
    EXPECT_EQ(screen->dismissGR->view(), nullptr);
    // The cast needs no check because make() built the screen that was just pushed.
    auto other = std::static_pointer_cast<SampleNewerScreen>(nav->topViewController());
    ASSERT_TRUE(other->field->becomeFirstResponder());
    rltest::advance(ui::Keyboard::kAnimationDuration);
    // The keyboard did rise, but for the other screen; the covered one must have logged nothing.
    EXPECT_EQ(std::count(screen->log->begin(), screen->log->end(), "keyboardWillShow"), 0);
    other->field->resignFirstResponder();
    rltest::advance(ui::Keyboard::kAnimationDuration);

    pop();
    EXPECT_EQ(screen->dismissGR->view(), screen->view());
    ASSERT_TRUE(screen->field->becomeFirstResponder());
    rltest::advance(ui::Keyboard::kAnimationDuration);
    // Exactly one: zero would mean that the screen was not registered again on its return, two
    // that it was registered twice.
    EXPECT_EQ(std::count(screen->log->begin(), screen->log->end(), "keyboardWillShow"), 1);
    screen->field->resignFirstResponder();
    rltest::advance(ui::Keyboard::kAnimationDuration);
}

TEST_F(NewerScreenBase, ToastsAndErrorTexts) {
    auto screen = make();
    push(screen);
    // The text differs from both expected toasts, so it would be noticed if it leaked through to
    // the user.
    core::Error error("net", 1, "The connection failed");
    struct Case {
        const char* name;
        const core::Error* error;
        std::string message;
        std::string shown;  // "" for no toast
    };
    const Case cases[] = {
        {"message wins", &error, "Try later", "Try later"},
        // The error's own text is the transport's, never the user's.
        {"an error without a message", &error, "", core::localized("ERROR_NETWORK_FAIL")},
        {"nothing", nullptr, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The toast history keeps growing from case to case, so each case compares with the size
        // just before its own call. The last case expects no growth at all.
        size_t before = ui::Toast::history().size();
        screen->showError(c.error, c.message);
        ASSERT_EQ(ui::Toast::history().size(), before + (c.shown.empty() ? 0 : 1));
        if (c.shown.empty()) continue;
        EXPECT_EQ(ui::Toast::history().back()->text(), c.shown);
        EXPECT_EQ(ui::Toast::history().back()->durationMs(), 3000);
    }
}

TEST_F(NewerScreenBase, AlertsOfTheScreen) {
    auto screen = make();
    push(screen);
    auto alert = screen->showAlertTitle("Title", "Message", "No", std::string("Yes"));
    EXPECT_EQ(alert->numberOfButtons(), 2);
    // The delegate is one base of the screen, and its address may differ from the screen's own.
    // The cast makes both sides point at the same part.
    EXPECT_EQ(alert->delegate.lock().get(), static_cast<ui::AlertViewDelegate*>(screen.get()));

    // Taken after the first alert, so the two that follow are counted as one and two more.
    size_t shown = ui::AlertView::shownAlerts().size();
    // With no error object the given text is still shown, under the fixed title and button checked
    // below.
    screen->showAlertWithError(nullptr, "It broke");
    ASSERT_EQ(ui::AlertView::shownAlerts().size(), shown + 1);
    auto error = ui::AlertView::shownAlerts().back();
    EXPECT_EQ(error->title, "Error");
    EXPECT_EQ(error->message, "It broke");
    EXPECT_EQ(error->buttonTitleAtIndex(0), "OK");

    // With no button titles given, a single localized button closes the alert.
    screen->showAlertTitle("Notice", "Saved");
    ASSERT_EQ(ui::AlertView::shownAlerts().size(), shown + 2);
    auto notice = ui::AlertView::shownAlerts().back();
    EXPECT_EQ(notice->numberOfButtons(), 1);
    EXPECT_EQ(notice->buttonTitleAtIndex(0), core::localized("GOT_IT"));
}

TEST_F(NewerScreenBase, CoverViewsAreTheScreensOwnAndFoundEvenAfterTheBarChanged) {
    auto a = make();
    auto b = make();
    push(a);
    // Each screen has its own tag from 13000 up to, but not including, 26000. Two screens' covers
    // can lie in the same navigation view, and the tag tells them apart. The second screen was
    // never pushed, so a tag does not depend on being in a stack.
    int tagA = a->coverViewTag(), tagB = b->coverViewTag();
    EXPECT_GE(tagA, 13000);
    EXPECT_LT(tagA, 26000);
    EXPECT_NE(tagA, tagB);

    // The bar shows: the cover goes over the whole navigation view, bar included.
    a->showCoverView();
    auto cover = a->coverView();
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->superview(), nav->view());
    EXPECT_EQ(cover->frame(), nav->view()->bounds());
    EXPECT_EQ(cover->tag, tagA);
    EXPECT_EQ(cover->alpha(), 0.4);

    // The bar hides meanwhile; the cover still goes.
    nav->setNavigationBarHidden(true);
    a->hideCoverView();
    // The cover turns clear at once but stays in the view tree until its fade is over, so its
    // removal is checked only after 0.25 seconds.
    EXPECT_EQ(cover->alpha(), 0);
    rltest::advance(0.25);
    EXPECT_EQ(cover->superview(), nullptr);
    EXPECT_EQ(a->coverView(), nullptr);

    // Bar hidden: the cover goes into the screen's view, and a tap dismisses it.
    a->showCoverView(true, 0);
    cover = a->coverView();
    EXPECT_EQ(cover->superview(), a->view());
    EXPECT_EQ(a->view()->subviews().front(), cover);
    // The cover was put in as the lowest subview, so it is raised first; otherwise the views above
    // it could take the tap.
    a->view()->bringSubviewToFront(cover);
    ui::sim::tap(cover);
    rltest::advance(0.25);
    EXPECT_EQ(cover->superview(), nullptr);

    // Not dismissable by a tap.
    a->showCoverView(false);
    cover = a->coverView();
    ui::sim::tap(cover);
    rltest::advance(0.25);
    // The same wait that removed the dismissable cover leaves this one in place.
    EXPECT_EQ(cover->superview(), a->view());
}

TEST_F(NewerScreenBase, NeighboursInTheStack) {
    auto middle = make();
    auto top = make();
    push(middle);
    push(top);
    // The stack is root, middle, top, so the middle screen has a neighbour on each side and the
    // top one has none after it.
    EXPECT_EQ(middle->backViewController(), root);
    EXPECT_EQ(middle->nextViewController(), top);
    EXPECT_EQ(top->nextViewController(), nullptr);
    // A screen in no stack answers null for both neighbours.
    auto alone = make();
    EXPECT_EQ(alone->backViewController(), nullptr);
    EXPECT_EQ(alone->nextViewController(), nullptr);
    auto bottom = make();
    // Here a stack exists but nothing lies below its first screen, which must give null as well.
    // The controller is kept in a variable so that it is still alive when asked.
    auto ownNav = RLNavigationController::create(bottom);
    EXPECT_EQ(bottom->backViewController(), nullptr);
}

TEST_F(NewerScreenBase, ChildrenByTitle) {
    auto parent = make();
    auto first = ui::ViewController::create();
    first->setTitle("Photos of Kyoto");
    auto second = ui::ViewController::create();
    second->setTitle("Map");
    parent->addChildViewController(first);
    parent->addChildViewController(second);
    EXPECT_EQ(parent->childViewControllerWithTitle("Map"), second);
    // The plain lookup needs the whole title: "Photos" is only the start of "Photos of Kyoto", so
    // just the prefix lookup finds that child.
    EXPECT_EQ(parent->childViewControllerWithTitle("Photos"), nullptr);
    EXPECT_EQ(parent->childViewControllerWithTitlePrefix("Photos"), first);
    EXPECT_EQ(parent->childViewControllerWithTitlePrefix("Tips"), nullptr);
}

TEST_F(NewerScreenBase, ChromeButtonsCallTheirHooks) {
    auto screen = make();
    push(screen);
    screen->configUINavBack();
    screen->configUINavDone();
    EXPECT_NE(screen->navigationItem()->rightBarButtonItem(), nullptr);
    // The back item wraps a real button as its custom view, and that button is what gets tapped.
    auto back = std::dynamic_pointer_cast<ui::Button>(screen->navigationItem()->leftBarButtonItem()->customView);
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(ui::sim::tap(back));
    // The pop is animated, so the stack is read only after the transition has ended.
    rltest::advance(ui::kNavigationTransitionDuration);
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(NewerScreenBase, PagesCrashKeysAndEvents) {
    auto screen = make();
    push(screen);
    // The screen's class name serves both as the crash key's value and as the page name, so
    // renaming the class changes what is reported.
    EXPECT_EQ(outside::CrashReporter::customKeys()["current_view_controller"], "SampleNewerScreen");
    EXPECT_EQ(outside::Analytics::openPages().back(), "SampleNewerScreen");
    screen->trackEvent("查看", "label", Json{{"k", 1}});
    auto events = outside::Analytics::events("查看");
    // Stops the test here if the event is missing, since the next lines index into the list.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].label, "label");
    EXPECT_EQ(events[0].parameters, (Json{{"k", 1}}));
    // Leaving the screen writes its name under a second key.
    pop();
    EXPECT_EQ(outside::CrashReporter::customKeys()["last_view_controller"], "SampleNewerScreen");
}

TEST_F(NewerScreenBase, RotationTakesNoTouches) {
    auto screen = make();
    push(screen);
    // The two rotation calls form a pair: the first turns touches off, the second must turn them
    // on again or the screen stays dead.
    screen->willRotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait, 0.3);
    EXPECT_FALSE(screen->view()->userInteractionEnabled);
    screen->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::Portrait);
    EXPECT_TRUE(screen->view()->userInteractionEnabled);
}

TEST_F(NewerScreenBase, PushWithoutAnimationSegue) {
    auto storyboard = ui::Storyboard::define("ShellSegues");
    storyboard->registerSceneClass("SampleNewerScreen", "SampleNewerScreen");
    // The segue leads to another screen of the same class, which is why the result is told apart
    // by pointer and not by type.
    storyboard->registerSegue("SampleNewerScreen", "next", RLPushNoAnimationSegue::definition("SampleNewerScreen"));
    auto source = std::dynamic_pointer_cast<SampleNewerScreen>(
        storyboard->instantiateViewControllerWithIdentifier("SampleNewerScreen"));
    ASSERT_NE(source, nullptr);
    push(source);
    ASSERT_TRUE(ui::Storyboard::performSegue(source, "next", {}).ok());
    // Root, source and the new screen make three.
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_NE(nav->topViewController(), source);
    // No time has passed since the segue, so an animated push would still be in transit here.
    EXPECT_FALSE(nav->isTransitioning());
}

// ---- Photos ----

// What a screen's photo hook heard.
class PhotoScreen : public SampleNewerScreen {
public:
    // Date and metadata stay optional, so a test can tell a missing value from an empty one.
    struct Pick {
        ui::ImagePtr image;
        std::optional<core::Date> date;
        geo::Coordinate location;
        bool fromExif;
        std::optional<Json> metadata;
    };
    std::vector<Pick> picks;
    // The base's handling runs first, then the values are recorded. Tests wait for picks to become
    // non-empty as the sign that the hook was called.
    void didPickPhoto(ui::ImagePtr image, std::optional<core::Date> date, geo::Coordinate location, bool fromExif,
                      const std::optional<Json>& metadata) override {
        SampleNewerScreen::didPickPhoto(image, date, location, fromExif, metadata);
        picks.push_back({image, date, location, fromExif, metadata});
    }
};

gfx::Image photo(int w, int h) {
    gfx::Image img(w, h);
    for (size_t i = 0; i < img.rgba().size(); i += 4) {
        // Red is the pixel's column, which gives a ramp from left to right. With a width of 160,
        // byte 644 belongs to pixel 161, and 161 % 160 gives 1. Widths above 256 would wrap
        // around.
        img.rgba()[i] = uint8_t(i / 4 % w);
        img.rgba()[i + 1] = 120;
        img.rgba()[i + 2] = 80;
        img.rgba()[i + 3] = 255;
    }
    return img;
}

// Stands for both latitude and longitude when a photo has no place. It lies far outside the range
// of real coordinates, so it cannot be mistaken for one.
constexpr double kInvalid = 2147483647;

class NewerScreenPhotos : public NewerScreenBase {
protected:
    void SetUp() override {
        NewerScreenBase::SetUp();
        // Built directly, because create() finds a screen through a scene of its class name and
        // none is registered here for this one.
        screen = std::make_shared<PhotoScreen>();
        push(screen);
    }
    std::shared_ptr<PhotoScreen> screen;
};

TEST_F(NewerScreenPhotos, WithoutACameraTheUserIsTold) {
    // Set explicitly in each camera test, since the setting belongs to the class and not to a
    // screen.
    media::Camera::setAvailable(false);
    size_t shown = ui::AlertView::shownAlerts().size();
    screen->takePhoto();
    ASSERT_EQ(ui::AlertView::shownAlerts().size(), shown + 1);
    EXPECT_EQ(ui::AlertView::shownAlerts().back()->title, core::localized("ALERT_DEFAULT_TITLE"));
    EXPECT_EQ(ui::AlertView::shownAlerts().back()->message, core::localized("ERROR_NO_CAMERA"));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(NewerScreenPhotos, CameraPhotosTakeTheirCaptureTimeOrNow) {
    media::Camera::setAvailable(true);
    struct Case {
        const char* name;
        std::optional<std::string> exifDate;
        bool dateIsNow;
    };
    const Case cases[] = {
        {"with a capture time", std::string("2024:06:01 08:30:00"), false},
        {"without one", std::nullopt, true},
        {"with one that does not parse", std::string("June the first"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::Exif exif;
        exif.dateTimeOriginal = c.exifDate;
        exif.model = "Stand-in camera";
        // The photo is handed to the camera before the picker opens, with the case's own metadata.
        media::Camera::setNextPhoto(photo(160, 120), exif.toDictionary());
        // Picks from the round before would end the wait below at once and be checked by mistake.
        screen->picks.clear();
        screen->takePhoto();
        rltest::advance(ui::kPresentationDuration);
        auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(screen->presentedViewController());
        ASSERT_NE(picker, nullptr);
        // Read before the picture is taken, so a date of "now" can be no earlier than this.
        double before = core::Date::now().timeIntervalSince1970();
        ASSERT_TRUE(picker->takePicture());
        ASSERT_TRUE(rltest::runUntil([&] { return !screen->picks.empty(); }));
        const auto& pick = screen->picks.front();
        ASSERT_NE(pick.image, nullptr);
        EXPECT_EQ(pick.image->pixelWidth(), 160);
        ASSERT_TRUE(pick.date.has_value());
        if (c.dateIsNow)
            EXPECT_GE(pick.date->timeIntervalSince1970(), before);
        else
            EXPECT_EQ(*pick.date, *DateFormat::dateWithDateFormat("2024:06:01 08:30:00", "yyyy:MM:dd HH:mm:ss"));
        EXPECT_EQ(pick.location, (geo::Coordinate{kInvalid, kInvalid}));
        EXPECT_FALSE(pick.fromExif);
        ASSERT_TRUE(pick.metadata.has_value());
        EXPECT_EQ((*pick.metadata)["{TIFF}"]["Model"], "Stand-in camera");
        // The base leaves the camera to the screen.
        EXPECT_EQ(screen->presentedViewController(), picker);
        // Closed without animation, so that the next round can present a fresh picker straight
        // away.
        ASSERT_TRUE(screen->dismissViewControllerAnimated(false));
    }
    // Every camera photo also went to the album.
    ASSERT_TRUE(rltest::runUntil([] {
        // The album's folder appears with its first photo, which is saved in the background.
        if (!core::isDirectory(media::PhotoLibrary::folder())) return false;
        // Only regular files count, each adding one; three cases took one photo each, so three
        // files are awaited.
        size_t n = 0;
        for (auto& e : std::filesystem::directory_iterator(media::PhotoLibrary::folder())) n += e.is_regular_file();
        return n == 3;
    }));
}

TEST_F(NewerScreenPhotos, LibraryPhotosBringTheirPlaceDateAndMetadata) {
    gfx::Exif exif;
    exif.dateTimeOriginal = "2023:10:02 17:45:00";
    gfx::GpsPosition paris;  // outside China: the offset leaves it alone
    paris.latitude = 48.8584;
    paris.longitude = 2.2945;
    exif.gps = paris;
    core::Data data = *photo(200, 150).jpegData(0.9);
    // The metadata is written into the finished JPEG bytes, so the photo carries its place and
    // date inside the file.
    data = *exif.write(data);
    ASSERT_TRUE(core::writeAtomically(media::PhotoLibrary::folder() / "IMG_0001.JPG", data).ok());

    screen->choosePhoto({10, 100, 40, 40});
    // The library opens in a popover, so the picker is found as its content and not as the
    // presented screen.
    auto popover = screen->imagePickerPopoverController;
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->backgroundColor, gfx::Color::white());
    auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(popover->contentViewController());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->navigationBar()->barStyle, ui::BarStyle::Black);
    EXPECT_FALSE(picker->navigationBar()->translucent);
    // The picker fills its list in the background; index 0 means something only once that is done.
    ASSERT_TRUE(rltest::runUntil([&] { return picker->isLoaded(); }));
    ASSERT_TRUE(picker->pickPhotoAtIndex(0));
    ASSERT_TRUE(rltest::runUntil([&] { return !screen->picks.empty(); }));
    const auto& pick = screen->picks.front();
    EXPECT_NE(pick.image, nullptr);
    // Exif keeps positions as fractions of degrees, minutes and seconds, so the values come back
    // close but not bit for bit equal.
    EXPECT_NEAR(pick.location.latitude, 48.8584, 1e-4);
    EXPECT_NEAR(pick.location.longitude, 2.2945, 1e-4);
    EXPECT_TRUE(pick.fromExif);
    ASSERT_TRUE(pick.date.has_value());
    EXPECT_EQ(*pick.date, *DateFormat::dateWithDateFormat("2023:10:02 17:45:00", "yyyy:MM:dd HH:mm:ss"));
    ASSERT_TRUE(pick.metadata.has_value());
    EXPECT_EQ((*pick.metadata)["{Exif}"]["DateTimeOriginal"], "2023:10:02 17:45:00");
    // Unlike the camera, which is left to the screen, the popover is closed without the test
    // asking for it; a second covers the animation.
    rltest::advance(1);
    EXPECT_FALSE(popover->isPopoverVisible());
}

TEST_F(NewerScreenPhotos, AnAssetThatIsGoneStillReachesTheHook) {
    // This picker is never shown; the test calls the screen's handler itself to control exactly
    // what it receives.
    auto picker = ui::ImagePickerController::create();
    ui::ImagePickerMediaInfo info;
    info.originalImage = std::make_shared<const gfx::Image>(photo(20, 20));
    // The id matches no stored asset, so the lookup fails. The hook must still get the image, with
    // the current time, no place and no metadata.
    info.referenceUrl = core::Url::fromString("assets-library://asset/asset.JPG?id=gone&ext=JPG");
    double before = core::Date::now().timeIntervalSince1970();
    screen->didFinishPickingMediaWithInfo(*picker, info);
    EXPECT_TRUE(screen->picks.empty());  // the lookup answers later
    ASSERT_TRUE(rltest::runUntil([&] { return !screen->picks.empty(); }));
    const auto& pick = screen->picks.front();
    EXPECT_NE(pick.image, nullptr);
    EXPECT_GE(pick.date->timeIntervalSince1970(), before);
    EXPECT_EQ(pick.location, (geo::Coordinate{kInvalid, kInvalid}));
    EXPECT_FALSE(pick.metadata.has_value());

    // A movie: no image.
    screen->picks.clear();
    // The earlier pick refers into the list just cleared, so it must not be read from here on.
    ui::ImagePickerMediaInfo movie;
    movie.mediaType = "public.movie";
    // An image is supplied on purpose: the null that the hook receives must come from the media
    // type and not from a missing picture.
    movie.originalImage = info.originalImage;
    screen->didFinishPickingMediaWithInfo(*picker, movie);
    ASSERT_TRUE(rltest::runUntil([&] { return !screen->picks.empty(); }));
    EXPECT_EQ(screen->picks.front().image, nullptr);
}

}  // namespace
}  // namespace shelltest

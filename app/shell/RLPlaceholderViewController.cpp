/*
 * Stands in for screens whose class is not registered: screenOrPlaceholder makes the real screen
 * when the registry knows the name, and otherwise one of these with a title and a note. configUI
 * builds the views, and layoutHeader runs there and again on each appearance, because the
 * navigation bar may have been shown or hidden in between. viewWillAppear also adds the way out:
 * back when pushed, Done when presented as the root.
 */
#include "app/shell/RLPlaceholderViewController.h"

#include "app/shell/RLTutorialManager.h"
#include "platform/core/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace {
constexpr double kHeaderHeight = 64;
// The trip editor's class: its placeholder ends the overlay tutorial's play.
constexpr const char* kTripEditorClass = "RLPhoneTripEditViewController";
}  // namespace

std::shared_ptr<RLPlaceholderViewController> RLPlaceholderViewController::forClass(const std::string& className,
                                                                                   const std::string& title) {
    auto screen = std::make_shared<RLPlaceholderViewController>();
    screen->standsInFor_ = className;
    // configUI copies heading_ into the header strip, so it has to be filled before the view is
    // built.
    screen->heading_ = title;
    screen->setTitle(title);
    return screen;
}

std::shared_ptr<ui::ViewController> RLPlaceholderViewController::screenOrPlaceholder(const std::string& className,
                                                                                     const ScreenByName::Keys& keys,
                                                                                     const std::string& title,
                                                                                     const std::string& area) {
    // The keys and the area matter only to a registered class; a placeholder takes just the name
    // and the title.
    if (!ui::ClassRegistry::shared().isRegistered(className)) return forClass(className, title);
    return ScreenByName::make(className, keys, area);
}

void RLPlaceholderViewController::configUI() {
    RLViewController::configUI();
    auto root = view();
    root->setBackgroundColor(gfx::RGB(251, 247, 237));
    double width = root->bounds().width();
    noteLabel = ui::Label::create(ui::Rect(20, 92, width - 40, 40));
    noteLabel->setFont(gfx::Font::systemFontOfSize(14));
    noteLabel->textColor = gfx::RGB(140, 140, 140);
    noteLabel->textAlignment = gfx::TextAlignment::Center;
    noteLabel->numberOfLines = 2;
    noteLabel->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    noteLabel->setText(core::localized("PLACEHOLDER_NOTE"));
    root->addSubview(noteLabel);

    headerView = ui::View::create(ui::Rect(0, 0, width, kHeaderHeight));
    headerView->setBackgroundColor(gfx::RGB(74, 189, 204));
    headerView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    auto headerTitle = ui::Label::create(ui::Rect(0, 20, width, 44));
    headerTitle->setFont(gfx::Font::boldSystemFontOfSize(18));
    headerTitle->textColor = ui::Color::white();
    headerTitle->textAlignment = gfx::TextAlignment::Center;
    headerTitle->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    headerTitle->setText(heading_);
    headerView->addSubview(headerTitle);
    root->addSubview(headerView);
    layoutHeader();
}

void RLPlaceholderViewController::layoutHeader() {
    // headerView is created after noteLabel, so this one test covers both for a call that comes
    // before configUI.
    if (!headerView) return;
    auto nav = navigationController();
    // Without a navigation controller the bar counts as not shown, so the strip stays visible and
    // the title is still on screen.
    bool barShown = nav && !nav->isNavigationBarHidden();
    headerView->setHidden(barShown);
    double top = barShown ? 0 : kHeaderHeight;
    // With the strip the note starts at 64 + 56 = 120, under a navigation bar at 56. The width is
    // read back from the frame to keep what autoresizing has made of it.
    noteLabel->setFrame(ui::Rect(20, top + 56, noteLabel->frame().width(), 40));
}

void RLPlaceholderViewController::viewWillAppear(bool animated) {
    RLViewController::viewWillAppear(animated);
    layoutHeader();
    auto nav = navigationController();
    // Being first in the stack is not enough for Done: the stack must also be presented. The root
    // of a stack that is not presented gets neither button.
    bool presentedRoot = nav && !nav->viewControllers().empty() && nav->viewControllers().front().get() == this &&
                         nav->presentingViewController();
    // Pushed: the app's own back arrow, as every screen of the app has.
    const bool pushed = nav && !nav->viewControllers().empty() && nav->viewControllers().front().get() != this;
    // This runs on each appearance, so the test for an existing item keeps the button from being
    // made again or a different one from being replaced.
    if (pushed && !navigationItem()->leftBarButtonItem()) configUINavBack();
    if (presentedRoot && !navigationItem()->rightBarButtonItem()) {
        configUINavDone();
        if (auto item = navigationItem()->rightBarButtonItem(); item && item->customView)
            item->customView->accessibilityLabel = core::localized("DONE");
    }
    if (standsInFor_ == kTripEditorClass) RLTutorialManager::shared()->setIsPlaying(false);
}

void RLPlaceholderViewController::onDone() {
    // Dismissal goes to the navigation controller, which closes the whole presented stack; outside
    // one, Done does nothing.
    if (auto nav = navigationController(); nav && nav->presentingViewController())
        nav->dismissViewControllerAnimated(true);
}

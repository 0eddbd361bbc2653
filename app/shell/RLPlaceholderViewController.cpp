#include "app/shell/RLPlaceholderViewController.h"

#include "app/shell/RLTutorialManager.h"
#include "platform/core/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace {
// The trip editor's class: its placeholder ends the overlay tutorial's play.
constexpr const char* kTripEditorClass = "RLPhoneTripEditViewController";
}  // namespace

std::shared_ptr<RLPlaceholderViewController> RLPlaceholderViewController::forClass(const std::string& className,
                                                                                   const std::string& title) {
    auto screen = std::make_shared<RLPlaceholderViewController>();
    screen->standsInFor_ = className;
    screen->heading_ = title;
    screen->setTitle(title);
    return screen;
}

void RLPlaceholderViewController::configUI() {
    RLViewController::configUI();
    auto root = view();
    root->setBackgroundColor(gfx::RGB(251, 247, 237));
    double width = root->bounds().width();
    titleLabel = ui::Label::create(ui::Rect(20, 120, width - 40, 30));
    titleLabel->setFont(gfx::Font::boldSystemFontOfSize(22));
    titleLabel->textColor = gfx::RGB(74, 189, 204);
    titleLabel->textAlignment = gfx::TextAlignment::Center;
    titleLabel->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    titleLabel->setText(heading_);
    noteLabel = ui::Label::create(ui::Rect(20, 156, width - 40, 40));
    noteLabel->setFont(gfx::Font::systemFontOfSize(14));
    noteLabel->textColor = gfx::RGB(140, 140, 140);
    noteLabel->textAlignment = gfx::TextAlignment::Center;
    noteLabel->numberOfLines = 2;
    noteLabel->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    noteLabel->setText(core::localized("PLACEHOLDER_NOTE"));
    root->addSubview(titleLabel);
    root->addSubview(noteLabel);
}

void RLPlaceholderViewController::viewWillAppear(bool animated) {
    RLViewController::viewWillAppear(animated);
    auto nav = navigationController();
    bool presentedRoot = nav && !nav->viewControllers().empty() && nav->viewControllers().front().get() == this &&
                         nav->presentingViewController();
    if (presentedRoot && !navigationItem()->rightBarButtonItem()) {
        configUINavDone();
        if (auto item = navigationItem()->rightBarButtonItem(); item && item->customView)
            item->customView->accessibilityLabel = core::localized("DONE");
    }
    if (standsInFor_ == kTripEditorClass) RLTutorialManager::shared()->setIsPlaying(false);
}

void RLPlaceholderViewController::onDone() {
    if (auto nav = navigationController(); nav && nav->presentingViewController())
        nav->dismissViewControllerAnimated(true);
}

/*
 * Builds the views that the tablet's panel screens have in common: the sliding container, the
 * panel's root with its title, labels, the close button and tinted pictures. The functions keep no
 * state; each adds what it makes to the given parent or screen and returns it for the caller to
 * fill in or wire up.
 */
#include "app/pad/PadLayout.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace padlayout {

std::shared_ptr<ui::View> addLeftPanelContainer(const std::shared_ptr<ui::View>& root, double edgeX, double width) {
    const auto bounds = root->bounds();
    // The right edge is the fixed point: with edgeX 100 and width 320 the container starts at x
    // -220 and ends at 100.
    auto container = ui::View::create(ui::Rect(edgeX - width, 0, width, bounds.height()));
    container->autoresizingMask = ui::ViewAutoresizingFlexibleHeight;
    container->setBackgroundColor(kPanelBackground);
    container->accessibilityIdentifier = "leftPanel";
    root->addSubview(container);
    return container;
}

std::shared_ptr<ui::Label> addLabel(ui::View& parent, const ui::Rect& frame, double size, bool bold, gfx::Color colour) {
    auto label = ui::Label::create(frame);
    label->setFont(bold ? gfx::Font::boldSystemFontOfSize(size) : gfx::Font::systemFontOfSize(size));
    label->textColor = colour;
    parent.addSubview(label);
    return label;
}

std::shared_ptr<ui::Label> makePanelView(ui::ViewController& screen, double rightInset) {
    // The height is the screen's at the time of the call; the flexible mask lets the view follow
    // its container afterwards.
    auto root = ui::View::create(ui::Rect(0, 0, kLeftPanelWidth, ui::Screen::mainScreen().bounds().height()));
    root->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    root->setBackgroundColor(kPanelBackground);
    screen.setView(root);
    // Two lines: the title names a trip or a campaign, whose name may be long;
    // a longer one ends in an ellipsis.
    auto title = ui::Label::create(ui::Rect(kPanelMargin, 22, kLeftPanelWidth - kPanelMargin - rightInset, 50));
    title->setFont(gfx::Font::boldSystemFontOfSize(20));
    title->textColor = kPanelInk;
    title->numberOfLines = 2;
    title->fit = ui::LabelFit::MayShortenContent;
    root->addSubview(title);
    return title;
}

std::shared_ptr<ui::Button> addPanelCloseButton(const std::shared_ptr<ui::View>& root) {
    // On a 320 wide root the button spans 268 to 312, leaving 8 points at the right. The flexible
    // left margin keeps that gap when the root is widened, so the root needs its width before this
    // call.
    auto close = ui::Button::create(ui::Rect(root->bounds().width() - 52, 24, 44, 44));
    close->accessibilityLabel = "close";
    close->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin;
    close->setImage(panelCloseImage());
    root->addSubview(close);
    return close;
}

ui::ImagePtr inkedImage(const char* name, gfx::Color ink) {
    auto white = ui::imageNamed(name);
    if (!white) return nullptr;
    // Tinting makes a new image, so the named white picture stays as it is for dark bars.
    return std::make_shared<const gfx::Image>(white->tinted(ink.rgba()));
}

ui::ImagePtr panelCloseImage() { return inkedImage("account_close"); }

}  // namespace padlayout

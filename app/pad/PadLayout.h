#pragma once
// Sizes and colours the tablet screens share (their interface files'
// values, laid out in code).
#include <memory>

#include "platform/graphics/Color.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class Label;
class ViewController;
}  // namespace ui

namespace padlayout {

// The root's tab bar along the left edge.
inline constexpr double kTabBarWidth = 100;
// The status bar's strip at the top of the screen, kept clear of pages' content.
inline constexpr double kStatusBarHeight = 20;
inline constexpr double kTabButtonHeight = 96;
// The side panel.
inline constexpr double kLeftPanelWidth = 320;
// The user page's side panel, which holds its wider detail panes
// (conversation bubbles, tile rows).
inline constexpr double kDetailPanelWidth = 570;

inline const gfx::Color kPageBackground = gfx::Color::fromBytes(241, 239, 234);
inline const gfx::Color kTabBarBackground = gfx::Color::fromBytes(43, 48, 56);
inline const gfx::Color kPanelBackground = gfx::Color::fromBytes(250, 249, 246);
inline const gfx::Color kAccent = gfx::Color(74 / 255.0, 189 / 255.0, 204 / 255.0);
// The panel screens' side margin.
inline constexpr double kPanelMargin = 16;
// Texts and icons drawn on the panel's light background.
inline const gfx::Color kPanelInk = gfx::Color::fromBytes(92, 92, 92);

// A side-panel screen's view, set on `screen`: panel wide, full height,
// the panel's background, a bold title of up to two lines at the top-left leaving
// `rightInset` points for the screen's own buttons. Answers the title.
std::shared_ptr<ui::Label> makePanelView(ui::ViewController& screen, double rightInset);
// The close button at the top-right of a panel view (the caller adds its action).
std::shared_ptr<ui::Button> addPanelCloseButton(const std::shared_ptr<ui::View>& root);

// A bundle picture drawn white for dark bars, tinted `ink` for the tablet's
// light surfaces; nullptr when the bundle has no such picture.
ui::ImagePtr inkedImage(const char* name, gfx::Color ink = kPanelInk);
// The close picture for the panel's light background ("account_close" inked).
ui::ImagePtr panelCloseImage();

// The side panel's container, full height of `root`, laid out at its hidden
// place: its right edge at `edgeX` (under whatever lies above it there).
// Added to `root` as its last subview.
std::shared_ptr<ui::View> addLeftPanelContainer(const std::shared_ptr<ui::View>& root, double edgeX,
                                                double width = kLeftPanelWidth);

// A label in the system font of `size` (bold or regular), added to `parent`.
std::shared_ptr<ui::Label> addLabel(ui::View& parent, const ui::Rect& frame, double size, bool bold, gfx::Color colour);

}  // namespace padlayout

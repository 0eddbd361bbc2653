#pragma once
// Sizes and colours the tablet screens share (their interface files'
// values, laid out in code).
#include <memory>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

namespace padlayout {

// The root's tab bar along the left edge.
inline constexpr double kTabBarWidth = 100;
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

// The side panel's container, full height of `root`, laid out at its hidden
// place: its right edge at `edgeX` (under whatever lies above it there).
// Added to `root` as its last subview.
std::shared_ptr<ui::View> addLeftPanelContainer(const std::shared_ptr<ui::View>& root, double edgeX,
                                                double width = kLeftPanelWidth);

}  // namespace padlayout

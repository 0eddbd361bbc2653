#pragma once
// A shadow under the top edge of a scrolled list: a picture view (tag 5839)
// that follows the visible top edge and fades in over the first points of
// scrolling. Main thread only.
#include <memory>
#include <string_view>

#include "platform/ui/ScrollView.h"

namespace TopShadow {

inline constexpr int kShadowTag = 5839;

// true: adds the hidden shadow ("scrollview_top_shadow", as wide as the
// view) and starts following the content offset; false: removes both.
// Either value again changes nothing, so a false without an earlier true
// is harmless.
void setTopShadowEnabled(const std::shared_ptr<ui::ScrollView>& scrollView, bool enabled);
bool isTopShadowEnabled(const std::shared_ptr<ui::ScrollView>& scrollView);

// The follow step for a new offset (only the key path "contentOffset"
// acts): the shadow moves to the offset's y; below 1 it hides, else its
// alpha is y / d (at most 1), d being the top inset, else the bottom
// inset, else 20.
void observeValueForKeyPath(ui::ScrollView& scrollView, std::string_view keyPath, gfx::Point newOffset);

}  // namespace TopShadow

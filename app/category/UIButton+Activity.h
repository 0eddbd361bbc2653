#pragma once
// A white spinner in place of a button's content while it works.
// showActivity centres the spinner (tag kActivityIndicatorTag) in the
// button, keeps copies of the background colour, normal title and normal and
// highlighted images in a hidden placeholder button (tag kPlaceholderTag),
// then dims the button (black at half alpha) and takes its title, images and
// normal background picture away. hideActivity removes the spinner and the
// placeholder and clears the background; the caller sets the title and
// images again.
//
// A nullptr button does nothing. Main thread only.
#include <memory>

#include "platform/ui/Button.h"

namespace Activity {

inline constexpr int kActivityIndicatorTag = 99991234;
inline constexpr int kPlaceholderTag = 99991235;

void showActivity(const std::shared_ptr<ui::Button>& button);
void hideActivity(const std::shared_ptr<ui::Button>& button);

}  // namespace Activity

#pragma once
// What the load-more footers and rows share: the overscroll of a list, the
// arrow that turns over while the user pulls, the colours.
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScrollView.h"

namespace ListFooter {

// How far the list is dragged beyond its end (positive) or short of it;
// with `countBottomInset` the bottom content inset counts as content. 0 for
// a NaN anywhere.
double overscroll(const ui::ScrollView& scrollView, bool countBottomInset);
// Turns the arrow over in a 0.18 s transaction.
void turnArrowOver(ui::Layer& arrow);
// Back to rest without animation.
void restArrow(ui::Layer& arrow);
// While loading the arrow hides; otherwise the spinner stops and the arrow shows.
void showArrowOrSpinner(ui::Layer& arrow, ui::ActivityIndicator& spinner, bool loading);

}  // namespace ListFooter

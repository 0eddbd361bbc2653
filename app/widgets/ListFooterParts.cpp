/*
 * Measures how far a list is pulled past its end and switches a footer's arrow and spinner.
 */
#include "app/widgets/ListFooterParts.h"

#include <cmath>
#include <numbers>

#include "platform/ui/Animation.h"

namespace ListFooter {

// With offset 500, height 600 and content 1000 the answer is 100; a counted inset of 40 makes it
// 60.
double overscroll(const ui::ScrollView& s, bool countBottomInset) {
    const double v = s.contentOffset().y + s.frame().height() - s.contentSize().height -
                     (countBottomInset ? s.contentInset().bottom : 0);
    return std::isfinite(v) ? v : 0;
}

void turnArrowOver(ui::Layer& arrow) {
    ui::Transaction::begin();
    ui::Transaction::setAnimationDuration(0.18);
    arrow.transform = ui::AffineTransform::rotation(std::numbers::pi);
    ui::Transaction::commit();
}

void restArrow(ui::Layer& arrow) {
    ui::Transaction::begin();
    // Without this the layer would animate its way back.
    ui::Transaction::setDisableActions(true);
    arrow.transform = {};
    ui::Transaction::commit();
}

// Starting the spinner is left to the caller.
void showArrowOrSpinner(ui::Layer& arrow, ui::ActivityIndicator& spinner, bool loading) {
    if (loading) {
        arrow.hidden = true;
    } else {
        spinner.stopAnimating();
        arrow.hidden = false;
    }
}

}  // namespace ListFooter

/*
 * Declares a view whose visibility follows two flags, whether it animates and whether it hides
 * while stopped; starting, stopping and changing the hiding option keep the hidden state in step.
 */
#pragma once
// A spinner: white (20), grey (20) or large white (37). It hides itself
// while stopped when hidesWhenStopped (the default).
#include "platform/ui/View.h"

namespace ui {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicator : public View {
public:
    explicit ActivityIndicator(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    static std::shared_ptr<ActivityIndicator> withStyle(ActivityIndicatorStyle style) {
        return std::make_shared<ActivityIndicator>(style);
    }
    std::string className() const override { return "ActivityIndicator"; }

    ActivityIndicatorStyle style() const { return style_; }
    void setStyle(ActivityIndicatorStyle style);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    // When unset, drawing takes gray for the Gray style and white for the other two. Assigning
    // this plain field asks for no redraw, unlike setStyle.
    std::optional<Color> color;

    Size sizeThatFits(Size size) const override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;

private:
    ActivityIndicatorStyle style_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

}  // namespace ui

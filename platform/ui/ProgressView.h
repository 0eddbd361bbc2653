/*
 * Declares a bar that stores one fraction and paints it over a track. The fraction changes only
 * through setProgress(), which also asks for a redraw; style, tints and images are plain fields
 * read at draw time.
 */
#pragma once
// A progress bar: progress 0..1 (clamped; NaN ignored), track and progress
// colours or images.
#include "platform/ui/View.h"

namespace ui {

enum class ProgressViewStyle { Default, Bar };

class ProgressView : public View {
public:
    explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default);
    static std::shared_ptr<ProgressView> withStyle(ProgressViewStyle style = ProgressViewStyle::Default) {
        return std::make_shared<ProgressView>(style);
    }
    std::string className() const override { return "ProgressView"; }

    ProgressViewStyle style;
    double progress() const { return progress_; }
    void setProgress(double progress, bool animated = false);
    // Unset tints fall back to defaults when drawing, and an image replaces its tint.
    std::optional<Color> progressTintColor;
    std::optional<Color> trackTintColor;
    ImagePtr progressImage;
    ImagePtr trackImage;

    Size sizeThatFits(Size size) const override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;

private:
    double progress_ = 0;
};

}  // namespace ui

#pragma once
// The photo browser's progress overlay for copying and e-mailing: a dark
// rounded square (at least 120 x 120) in the middle of its host with a
// spinner (indeterminate mode) or a custom view (the checkmark), and a
// message under it. Once shown it stays at least minShowTime seconds: an
// earlier hide waits for the rest of that time on the loop's clock. It
// covers its host while shown, so nothing under it takes touches.
//
// The host keeps it while it is in the host; main loop only.
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class ActivityIndicator;
class Label;
}  // namespace ui

class GVPhotoBrowserHUD : public ui::View {
public:
    enum class Mode { Indeterminate, CustomView };

    // A hidden overlay over `host` (added to it).
    static std::shared_ptr<GVPhotoBrowserHUD> initWithView(const std::shared_ptr<ui::View>& host);
    GVPhotoBrowserHUD() = default;
    std::string className() const override { return "GVPhotoBrowserHUD"; }

    double minSize = 120;
    double minShowTime = 1.0;
    Mode mode = Mode::Indeterminate;
    std::shared_ptr<ui::View> customView;
    void setLabelText(const std::string& text);
    const std::string& labelText() const { return labelText_; }

    void show(bool animated);
    // Hidden now, or once minShowTime has passed since it was shown.
    void hide(bool animated);
    void hide(bool animated, double afterDelay);
    bool isShown() const { return shown_; }

    const std::shared_ptr<ui::View>& square() const { return square_; }
    const std::shared_ptr<ui::Label>& label() const { return label_; }
    const std::shared_ptr<ui::ActivityIndicator>& indicator() const { return indicator_; }

    void layoutSubviews() override;

private:
    void build();
    void hideNow();
    void cancelPendingHide();

    std::string labelText_;
    bool shown_ = false;
    double shownAt_ = 0;
    uint64_t hideTask_ = 0;
    std::shared_ptr<ui::View> square_;
    std::shared_ptr<ui::ActivityIndicator> indicator_;
    std::shared_ptr<ui::Label> label_;
};

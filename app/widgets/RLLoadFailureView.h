#pragma once
// The note a page shows in place of content it could not load: why, in a
// few centred lines near its top, and a button that tries again. It is
// opaque, so nothing half-built shows through, and it keeps its text in the
// upper part, clear of a centred toast that may tell the failure meanwhile.
// The retry button calls `retryBlock`; the page hides the note itself.
//
// Make it with create(frame); it resizes with its parent. Main loop only.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class RLLoadFailureView : public ui::View {
public:
    using ui::View::View;
    static std::shared_ptr<RLLoadFailureView> create(const ui::Rect& frame);
    std::string className() const override { return "RLLoadFailureView"; }

    // The reason, as the user reads it.
    void setMessage(const std::string& text);
    // Lies over `covered` (beside it in its superview, on its frame, resizing
    // as it does): a page that failed where the view would show it.
    void showOver(const std::shared_ptr<ui::View>& covered);
    std::function<void()> retryBlock;
    // A web page that did not load: the note "PAGE_LOAD_FAILED" over `page`,
    // made in `slot` the first time, its Retry running `retry`.
    static void showPageFailure(std::shared_ptr<RLLoadFailureView>& slot, const std::shared_ptr<ui::View>& page,
                                std::function<void()> retry);

    std::shared_ptr<ui::Label> messageLabel;
    std::shared_ptr<ui::Button> retryButton;

    void layoutSubviews() override;

private:
    void build();
};

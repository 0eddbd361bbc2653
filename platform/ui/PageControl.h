#pragma once
// Page dots. A tap on the left or right half moves one page and sends
// ValueChanged; currentPage is clamped to the pages. With one page (or
// none) and hidesForSinglePage, nothing is drawn.
#include "platform/ui/Control.h"

namespace ui {

class PageControl : public Control {
public:
    using Control::Control;
    static std::shared_ptr<PageControl> create(const Rect& frame = {}) { return std::make_shared<PageControl>(frame); }
    std::string className() const override { return "PageControl"; }

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int pages);
    int currentPage() const { return current_; }
    void setCurrentPage(int page);
    bool hidesForSinglePage = false;
    bool defersCurrentPageDisplay = false;
    void updateCurrentPageDisplay() { displayed_ = current_; setNeedsDisplay(); }
    // The page whose dot is drawn as current.
    int displayedPage() const { return defersCurrentPageDisplay ? displayed_ : current_; }
    std::optional<Color> pageIndicatorTintColor;
    std::optional<Color> currentPageIndicatorTintColor;

    static Size sizeForNumberOfPages(int pages);
    Size sizeThatFits(Size size) const override { (void)size; return sizeForNumberOfPages(pages_); }
    void endTracking(const Touch& touch, const Event* event) override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;

private:
    int pages_ = 0;
    int current_ = 0;
    int displayed_ = 0;
};

}  // namespace ui

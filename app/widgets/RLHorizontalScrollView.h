#pragma once
// Horizontal paging widgets.
//
// RLSlideContainerView holds one page screen of a slider: setting its
// controller puts that screen's view in the container (filling it) and
// takes the old one out. The new screen becomes a child of the old
// screen's parent, so a screen set into an empty container has no parent
// controller; the slider only needs its view in place.
//
// RLHorizontalScrollView holds a paging scroll view (`sv`) of page views,
// one page per view width. While it scrolls it reports every page that
// shows (one on a page boundary, both neighbours in between); when it
// settles it reports the page. A view without width has no pages and
// reports none.
//
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

class RLSlideContainerView : public ui::View {
public:
    explicit RLSlideContainerView(const ui::Rect& frame = {});
    static std::shared_ptr<RLSlideContainerView> create(const ui::Rect& frame = {}) {
        return std::make_shared<RLSlideContainerView>(frame);
    }
    std::string className() const override { return "RLSlideContainerView"; }

    const std::shared_ptr<ui::ViewController>& viewController() const { return viewController_; }
    void setViewController(const std::shared_ptr<ui::ViewController>& controller);

private:
    std::shared_ptr<ui::ViewController> viewController_;
};

class RLHorizontalScrollViewDelegate {
public:
    virtual ~RLHorizontalScrollViewDelegate() = default;
    virtual void didAppearPage(int page) = 0;
    virtual void didScrollToPage(int page) = 0;
};

class RLHorizontalScrollView : public ui::View, public ui::ScrollViewDelegate {
public:
    using ui::View::View;
    // From code (initWithFrame).
    static std::shared_ptr<RLHorizontalScrollView> create(const ui::Rect& frame);
    // From an interface file: also without the horizontal indicator.
    static std::shared_ptr<RLHorizontalScrollView> createFromNib(const ui::Rect& frame);
    std::string className() const override { return "RLHorizontalScrollView"; }

    const std::shared_ptr<ui::ScrollView>& sv() const { return sv_; }
    const std::vector<std::shared_ptr<ui::View>>& pageViews() const { return pageViews_; }
    std::weak_ptr<RLHorizontalScrollViewDelegate> horizontalSVDelegate;

    void setPageViews(const std::vector<std::shared_ptr<ui::View>>& views);
    void scrollToPage(int page);
    // The page at the left edge; 0 without width.
    int pageIndex() const;

    void layoutSubviews() override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

private:
    void build();
    std::shared_ptr<ui::ScrollView> sv_;
    std::vector<std::shared_ptr<ui::View>> pageViews_;
};

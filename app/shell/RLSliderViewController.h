#pragma once
// A full-screen pager of child screens with a page control. Only the page
// shown and its two neighbours have their screens (asked of the data source
// as they come near, released as they leave); the page control stays put on
// the inner pages and travels with the content on the first and the last.
// reloadData (after the data source is set) rebuilds the pages, keeping the
// current page where it still exists (else the last one).
//
// Made with create(); built in viewDidLoad. Data source and delegate are
// weak. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/shell/OstraViewControllerBase.h"
#include "app/widgets/RLHorizontalScrollView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"

class RLSliderViewController;

class RLSliderViewControllerDataSource {
public:
    virtual ~RLSliderViewControllerDataSource() = default;
    virtual int numberOfSlidesInPageViewController(RLSliderViewController& controller) = 0;
    virtual std::shared_ptr<ui::ViewController> sliderViewControllerViewControllerForPage(
        RLSliderViewController& controller, int page) = 0;
};

class RLSliderViewControllerDelegate {
public:
    virtual ~RLSliderViewControllerDelegate() = default;
    virtual void sliderViewControllerDidScrollToPage(RLSliderViewController& controller, int page) {
        (void)controller, (void)page;
    }
};

class RLSliderViewController : public OstraViewControllerBase, public ui::ScrollViewDelegate {
public:
    static constexpr const char* kNibName = "RLSliderViewController";
    static constexpr double kPageControlHeight = 12;

    ~RLSliderViewController() override;
    static std::shared_ptr<RLSliderViewController> create();
    std::string className() const override { return "RLSliderViewController"; }

    std::weak_ptr<RLSliderViewControllerDataSource> dataSource;
    std::weak_ptr<RLSliderViewControllerDelegate> delegate;
    int currentPage = 0;
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
    const std::vector<std::shared_ptr<RLSlideContainerView>>& pageViews() const { return pageViews_; }
    int numberOfPages() const { return numberOfPages_; }
    ui::Point originalPageControlCenter;

    virtual void commonInit() {}
    void viewDidLoad() override;
    void reloadData();
    // The current page and its neighbours get their screens; the others lose them.
    void loadViewControllers();
    void pageControlPageDidChange(const std::shared_ptr<ui::PageControl>& pageControl);
    void configPageControl(const std::shared_ptr<ui::PageControl>& pageControl);

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

private:
    void tellDelegate();
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::PageControl> pageControl_;
    std::vector<std::shared_ptr<RLSlideContainerView>> pageViews_;
    int numberOfPages_ = 0;
    bool pageControlPlaced_ = false;
};

#pragma once
// The pull-to-refresh header. It sits above the first row of a list (at
// negative y, outside the content), follows the owner's scroll callbacks and
// asks its delegate to refresh once the list is released 55 points or more
// beyond its top. While loading it keeps the list's top inset between 0 and
// 50 points so it stays visible; the list's bottom inset (a load-more footer
// adds to it) is always kept.
//
// The delegate is kept weakly; each of its operations may be left out (the
// defaults below mean "does not answer"). Showing the last-update text only
// reads; the text is written to the user defaults (kPULRefreshLastRefreshKey)
// when a load that brought data has finished.
//
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Date.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

class PULRefreshTableHeaderView;

// The last-update text shown after the last load that brought data, by
// any header; never read by the app.
inline constexpr const char* kPULRefreshLastRefreshKey = "PULRefreshTableView_LastRefresh";

enum class PULRefreshState { Pulling = 0, Normal = 1, Loading = 2 };

// Whether a load that ended brought data (only then is its time kept).
enum class RLRefreshResult { NoData, Loaded };

class PULRefreshTableHeaderDelegate {
public:
    virtual ~PULRefreshTableHeaderDelegate() = default;
    virtual void pulRefreshTableHeaderDidTriggerRefresh(PULRefreshTableHeaderView& header) { (void)header; }
    // Not answering counts as "not loading".
    virtual bool pulRefreshTableHeaderDataSourceIsLoading(PULRefreshTableHeaderView& header) {
        (void)header;
        return false;
    }
    // Whether the delegate answers the last-update question at all; without
    // an answer the last-update line stays empty.
    virtual bool respondsToLastUpdated() const { return false; }
    // nullopt: never updated.
    virtual std::optional<core::Date> pulRefreshTableHeaderDataSourceLastUpdated(PULRefreshTableHeaderView& header) {
        (void)header;
        return std::nullopt;
    }
};

class PULRefreshTableHeaderView : public ui::View {
public:
    // Distance past the top that arms the refresh, and the top inset kept
    // while loading.
    static constexpr double kTriggerOffset = 55;
    static constexpr double kLoadingInset = 50;

    // Make headers with create(): the parts are built once the view is owned.
    explicit PULRefreshTableHeaderView(const ui::Rect& frame) : ui::View(frame) {}
    // Builds the parts for `frame` (the height places them at its bottom).
    // `textColor` is accepted and not used: both label colours are fixed.
    static std::shared_ptr<PULRefreshTableHeaderView> create(const ui::Rect& frame, const std::string& arrowImageName,
                                                             const ui::Color& textColor);
    // The grey arrow ("grayArrow.png").
    static std::shared_ptr<PULRefreshTableHeaderView> create(const ui::Rect& frame);
    std::string className() const override { return "PULRefreshTableHeaderView"; }

    std::weak_ptr<PULRefreshTableHeaderDelegate> delegate;

    // Re-centres the arrow and spinner for the current bounds; owners call
    // it after their view is laid out.
    void layoutUI();
    void refreshLastUpdatedDate();
    PULRefreshState state() const { return state_; }
    void setState(PULRefreshState state);

    void pulRefreshScrollViewDidScroll(ui::ScrollView& scrollView);
    void pulRefreshScrollViewDidEndDragging(ui::ScrollView& scrollView);
    // The list springs back and the header returns to Normal; after a load
    // that brought data, the last-update text is also written down.
    void pulRefreshScrollViewDataSourceDidFinishedLoading(ui::ScrollView& scrollView,
                                                          RLRefreshResult result = RLRefreshResult::NoData);
    // Starts loading without a drag; the caller scrolls the list itself.
    void manualTrigger();

    // The parts, for owners and tests.
    const std::shared_ptr<ui::Label>& lastUpdatedLabel() const { return lastUpdatedLabel_; }
    const std::shared_ptr<ui::Label>& statusLabel() const { return statusLabel_; }
    const std::shared_ptr<ui::Layer>& arrowImage() const { return arrowImage_; }
    const std::shared_ptr<ui::ActivityIndicator>& activityView() const { return activityView_; }

private:
    void setup(const std::string& arrowImageName);
    bool delegateIsLoading();
    std::shared_ptr<ui::Label> lastUpdatedLabel_;
    std::shared_ptr<ui::Label> statusLabel_;
    std::shared_ptr<ui::Layer> arrowImage_;
    std::shared_ptr<ui::ActivityIndicator> activityView_;
    PULRefreshState state_ = PULRefreshState::Normal;
};

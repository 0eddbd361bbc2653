#pragma once
// The paging footer of the newer lists: shown while another page exists,
// it watches the overscroll (the bottom content inset counting as content)
// and asks its delegate for the next page when the user lets go 15 points
// or more past the end. States: hidden (no more pages) -> idle ("LOAD_MORE")
// -> prompting (arrow turned, accent colour) while dragged past 15 points
// -> loading (spinner, "LOADING") from the end of that drag until
// endLoading. A list may end a loading with failLoading instead: the page
// that did not come says why beside a Retry button, which asks for that
// page again as a drag would (dragging past the end still does too).
//
// Under a table it is the table's footer view (swapped for an empty view
// while there are no more pages, the scroll position kept). Under a grid
// it floats as a subview right under the last item, inside extra bottom
// inset of its own height.
//
// Made from the nib "RLPaginator" (create()), 44 points high. Table and
// collection links and the delegate are weak. Main thread only.
#include <memory>
#include <string>

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace ui {
class Button;
}

class RLPaginatorDelegate {
public:
    virtual ~RLPaginatorDelegate() = default;
    virtual void paginatorTriggeredLoadNext() = 0;
};

class RLPaginator : public ui::View {
public:
    static constexpr const char* kClassName = "RLPaginator";
    static constexpr double kHeight = 44;
    static constexpr double kTriggerDistance = 15;

    using ui::View::View;
    ~RLPaginator() override;
    // The last top-level object of the nib "RLPaginator" (registered on
    // first use); nullptr when the nib gives none.
    static std::shared_ptr<RLPaginator> create();
    // Registers the nib (idempotent).
    static void registerNib();
    std::string className() const override { return kClassName; }

    std::weak_ptr<ui::TableView> tableView;
    std::weak_ptr<ui::CollectionView> collectionView;
    std::weak_ptr<RLPaginatorDelegate> delegate;
    // Outlets.
    std::shared_ptr<ui::ActivityIndicator> indicator;
    std::shared_ptr<ui::Label> label;
    std::shared_ptr<ui::View> arrowView;
    // Shown only while a page failed.
    std::shared_ptr<ui::Button> retryButton;

    bool hasMorePage() const { return hasMorePage_; }
    // Shows or hides the footer (nothing when unchanged).
    void setHasMorePage(bool hasMorePage);
    bool isLoading() const { return isLoading_; }
    bool isPrompting() const { return isPrompting_; }

    virtual void awakeFromNib();
    // Applies the no-more-pages layout once.
    void configUI();
    void prompt();
    void stopPrompt();
    void beginLoading();
    void endLoading();
    // Ends the loading with `reason` and the Retry button; beginLoading or
    // endLoading put the footer back as it was.
    void failLoading(const std::string& reason);
    bool hasFailed() const { return hasFailed_; }
    void layoutSubviews() override;
    // Under a grid: on the next loop turn, right under its content.
    void layoutUI();
    void didScroll(ui::ScrollView& scrollView);
    void didEndDragging(ui::ScrollView& scrollView);

private:
    void showArrowOrSpinner();
    void clearFailure();
    bool hasMorePage_ = false;
    bool isLoading_ = false;
    bool isPrompting_ = false;
    bool hasFailed_ = false;
};

// A grid footer cell carrying a paginator from its nib; list screens that
// show the paginator as a section footer dequeue it ("PageFooterView") and
// take its paginator as their own.
class RLCollectionReusableFooterView : public ui::CollectionReusableView {
public:
    static constexpr const char* kClassName = "RLCollectionReusableFooterView";
    using ui::CollectionReusableView::CollectionReusableView;
    std::string className() const override { return kClassName; }
    // The footer as its nib builds it: a paginator filling it.
    static std::shared_ptr<RLCollectionReusableFooterView> create(const ui::Rect& frame = {0, 0, 320,
                                                                                           RLPaginator::kHeight});
    std::weak_ptr<RLPaginator> paginator;
};

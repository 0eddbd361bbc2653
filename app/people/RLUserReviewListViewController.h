#pragma once
// The reviews one user wrote about places, page by page (the paging footer
// of RLLoadMoreTableViewController). On the signed-in user's own list the
// add button and every row open the review editor through the segue
// "RLPushSegueToReviewEdit" ("RLReviewEditViewController", a placeholder
// while it is not registered), whose "action" report ("add", "remove", any
// other) changes the list in memory; on another user's list rows only show
// and the edit marks are hidden. The place name opens the place's page
// ("RLDestinationPOIViewController", key "poi").
//
// Pages come from OstraUserInfo::userReviews (newer client, "start" = the
// number held; a cached page and then the fresh one each replace the list).
// A missing "next_start" keeps paging, a null one or an empty page ends it.
// A failed first load hides the loading indicator and shows the error (a
// toast); a failed later page only ends the footer's loading. Either keeps
// the rows.
//
// The scene "RLUserReviewListViewController" of "RLUserStoryboard"; opened
// by name with "userInfo" (or "userId"). Main loop only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/OstraEditorLinks.h"
#include "app/shell/RLLoadMoreTableViewController.h"

namespace ui {
class Button;
class Control;
class Label;
}  // namespace ui
class OstraUserInfo;
class RLReview;
struct RLUserReviewRow;

class RLUserReviewListViewController : public RLLoadMoreTableViewController {
public:
    static constexpr const char* kClassName = "RLUserReviewListViewController";
    static constexpr const char* kStoryboardName = "RLUserStoryboard";
    static constexpr const char* kReviewEditSegue = "RLPushSegueToReviewEdit";
    static constexpr const char* kReviewEditClass = "RLReviewEditViewController";
    static constexpr const char* kAddEvent = "添加点评所有入口- 点击";
    static constexpr const char* kAddEventLabel = "个人中心 - 我的点评-(浮层)";
    // What the editor reports: "add", "edit", "remove" or "cancel", with its review.
    using ReviewEditAction = ::ReviewEditAction;

    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return kStoryboardName; }
    static void registerClass();

    std::shared_ptr<OstraUserInfo> userInfo;
    // None before the first report.
    std::optional<std::vector<std::shared_ptr<RLReview>>> reviews;
    bool moreReviews = false;
    std::shared_ptr<ui::Button> addReviewBtn;
    std::shared_ptr<ui::View> noReviewDataView;
    std::shared_ptr<ui::Label> noReviewLabel;

    bool isOwnList() const;
    size_t reviewCount() const { return reviews ? reviews->size() : 0; }
    RLUserReviewRow dataOfIndexPath(const ui::IndexPath& indexPath) const;
    double heightForCellAtIndexPath(const ui::IndexPath& indexPath);
    // Opens the page of the place of the review at the sender's tag.
    void onTitleView(const std::shared_ptr<ui::Control>& sender);
    // The editor's report: "add" puts the review first, "remove" takes it
    // out, anything else changes nothing; then the list is drawn again.
    void applyEditorReport(const std::string& action, const std::shared_ptr<RLReview>& review);
    void onAddReview();

    bool hasMoreData() override { return moreReviews; }
    void configUI() override;
    void loadData() override;
    void updateUI() override;
    void viewDidLoad() override;
    bool shouldPerformSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

protected:
    void loadView() override;
};

#pragma once
// The users a user follows (followings) or the users who follow that user
// (followers), page by page: one table of user rows (OstraUserCell) and the
// load-more row (OstraMoreCell) while the server says there is more. A tap
// opens the user's profile ("RLUserViewController", key "userInfo"; a
// placeholder while that screen is not registered).
//
// Pages go through the older screen base's cycle on the screen's accessor:
// the first page is tagged 1 and replaces the list, later pages ("?start="
// the number of users held) are tagged 0 and append; a request replaces a
// running one of its tag, so a first page is never cancelled by a next page.
// A tap or a drag on the load-more row while it loads asks for nothing more.
//
// A failed page stops the load-more row and keeps the users; a failed first
// page leaves no rows and no empty picture, and the next appearance asks
// again. Bad answers ("friends" and "items" missing or not arrays, entries
// that are not users) give what could be read: no users and the empty
// picture for a first page.
//
// Opened by name with "userinfo" (or "userId", a user with only that id)
// and "type" (0 followers, anything else followings). Main loop only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/OstraViewControllerBase.h"
#include "app/widgets/OstraMoreCell.h"
#include "platform/ui/TableView.h"

class OstraUserInfo;

class OstraUserListController : public OstraViewControllerBase,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "OstraUserListController";
    static constexpr const char* kNibName = "OstraUserListView";
    static constexpr int kFollowers = 0;
    static constexpr int kFollowings = 1;
    static constexpr int kFirstPageTag = 1;
    static constexpr int kNextPageTag = 0;
    // The last user row is this much taller when no load-more row follows.
    static constexpr double kLastRowExtra = 9;

    std::string className() const override { return kClassName; }
    static std::shared_ptr<OstraUserListController> initWithDefaultView();
    // The nib and the class by name (with its keys).
    static void registerClass();

    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<OstraUserInfo> userinfo;
    int type = kFollowers;
    bool listsFollowings() const { return type != kFollowers; }
    std::string noUserImageName;
    // None until the first page arrived.
    std::optional<std::vector<std::shared_ptr<OstraUserInfo>>> userList;
    bool more = false;
    std::shared_ptr<OstraMoreCell> moreCell;

    // The path of the list, relative to the API base ("users/<id>/followings").
    std::string listPath() const;
    size_t userCount() const { return userList ? userList->size() : 0; }
    // Under the empty picture: nobody yet, and for the own followings where
    // to find people.
    std::string emptyNote() const;

    bool isModelLoaded() override { return userList.has_value(); }
    void loadModel() override;
    void modelDidLoad() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

private:
    // The next page, unless one is loading already.
    void loadNextPage();
};

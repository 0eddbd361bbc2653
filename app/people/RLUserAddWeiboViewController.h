#pragma once
// The signed-in user's friends on one social network, as the service
// reports them (GET "accounts/recommended_friends/<net>/"): friends who use
// the app get a follow or unfollow button and open their profile when
// tapped (content type 0 only); friends who do not (content type 1) get an
// invite button that opens RLInviteDialog and sends the edited text through
// the network. A search narrows the list by name; the full list and the
// search each page on with their own cursor ("next_start_openid"; null or
// missing ends the list). Query and cursor go into the path each escaped as
// one query value, so a query can neither add nor cut parameters.
//
// Follow state lives in the row's user (its relation), the invitation in
// the row dictionary ("invited"); both survive scrolling. A failed first
// page leaves that list unloaded (asked again at the next appearance) and
// toasts the answer's "prompt"; a failed further page keeps what is shown.
//
// RLUserAddWeiboSinaViewController and RLUserAddWeiboTencentViewController
// differ only in the network. Older screens (nib
// "RLUserAddWeiboViewController"). Main loop only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/OstraViewControllerBase.h"
#include "app/widgets/RLBaseDialog.h"
#include "app/widgets/RLPaginator.h"
#include "app/widgets/RLSearchDisplayController.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class OstraUserInfo;

// A row: follow (type 0) or invite (type 1). `data` is the row dictionary,
// whose "user" holds the OstraUserInfo of a follow row (users()).
class RLUserAddWeiboViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kClassName = "RLUserAddWeiboViewCell";
    static constexpr double kHeight = 64;
    using ui::TableViewCell::TableViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLUserAddWeiboViewCell> createWithType(int type);

    int type = 0;
    Json* data = nullptr;  // the screen's row, not owned
    std::shared_ptr<OstraUserInfo> user;
    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::Label> nameLabel, weiboNameLabel;
    std::shared_ptr<ui::Button> followButton, followedButton, inviteButton;
    std::function<void()> followAction, unfollowAction, inviteAction;

    void setData(Json* row, std::shared_ptr<OstraUserInfo> rowUser);
    void updateButton();
    void onFollow();
    void onFollowed();
    void onInvite();
};

// The invitation text: at most 140 characters, no newline, a live counter.
class RLInviteDialog : public RLBaseDialog, public ui::TextViewDelegate {
public:
    static constexpr const char* kClassName = "RLInviteDialog";
    static constexpr size_t kMaxCharacters = 140;
    using Action = std::function<void(RLInviteDialog&)>;
    using RLBaseDialog::RLBaseDialog;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLInviteDialog> create();
    static void registerNib();

    std::shared_ptr<ui::Label> titleLabel, textCountLabel;
    std::shared_ptr<ui::TextView> textView;
    std::shared_ptr<ui::Button> cancelButton, sendButton;
    std::shared_ptr<OstraUserInfo> currentUser;
    Json friendData;
    Action sendAction, cancelAction;

    void initialize() override;
    void setTitle(const std::string& title);
    void setUser(std::shared_ptr<OstraUserInfo> user, const Json& friendRow);
    std::string text() const;
    void didShown() override;
    void onSend();
    void onCancel();
    void updateTextCountLabel();
    void truncateTextView();
    bool shouldChangeTextInRange(ui::TextView& view, ui::TextRange range, const std::string& text) override;
    void textViewDidChange(ui::TextView& view) override;
};

class RLUserAddWeiboViewController : public OstraViewControllerBase,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public RLPaginatorDelegate,
                                     public RLSearchDisplayDelegate {
public:
    static constexpr const char* kNibName = "RLUserAddWeiboViewController";
    static void registerNib();

    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<RLSearchDisplayController> searchController;
    std::shared_ptr<RLPaginator> paginator;
    // nullopt until the first page of that mode arrived.
    std::optional<std::vector<Json>> friendList, filteredFriendList;
    Json nextPageIndex, filteredNextPageIndex;  // null: no further page
    // 0: the network's display name; 1: its name in the API.
    std::map<int, std::string> weiboText;
    std::string weiboTextAt(int index) const;

    // The request path of the first page (more: of the next page).
    std::string urlForLoadingModel(bool more) const;
    void loadModelMore();
    void modelLoadFailed();
    void updateUI();
    std::optional<std::vector<Json>>& shownList();
    Json& shownCursor();
    // The follow rows' users by id, made once and kept while the screen
    // lives, so their relations survive scrolling, reloads and new pages.
    std::map<uint64_t, std::shared_ptr<OstraUserInfo>> users;
    std::shared_ptr<OstraUserInfo> userOfRow(const Json& row);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool isModelLoaded() override;
    void loadModel() override;
    void modelDidLoad() override;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return RLUserAddWeiboViewCell::kHeight;
    }
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    void paginatorTriggeredLoadNext() override;
    std::optional<bool> searchDisplayControllerShouldBeginSearch(RLSearchDisplayController& controller) override;
    void searchDisplayControllerDidBeginSearch(RLSearchDisplayController& controller) override;
    void searchDisplayControllerDidEndSearch(RLSearchDisplayController& controller) override;

private:
    void startPage(bool more);
    void takePage(bool searching, bool more, const Json* answer);
    std::optional<ui::IndexPath> selected_;
};

class RLUserAddWeiboSinaViewController : public RLUserAddWeiboViewController {
public:
    static constexpr const char* kClassName = "RLUserAddWeiboSinaViewController";
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLUserAddWeiboSinaViewController> initWithDefaultView();
};

class RLUserAddWeiboTencentViewController : public RLUserAddWeiboViewController {
public:
    static constexpr const char* kClassName = "RLUserAddWeiboTencentViewController";
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLUserAddWeiboTencentViewController> initWithDefaultView();
};

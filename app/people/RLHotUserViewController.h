#pragma once
// The recommended-users guide: one step per screen, suggesting people to
// follow. Type 0 lists the signed-in user's Sina Weibo friends who use the
// app, 1 the Tencent Weibo ones, 2 recommended travellers as a guide step,
// 3 recommended travellers on their own (the featured page's list, no
// "next"). A header row, then one row per user with the user's latest trip
// and a follow button; a follow-all button follows everyone listed, and
// unfollows them again when tapped a second time. "Next" opens the step of
// followingTypes' first type; on the last step it pops every step at once,
// back to the screen below the first.
//
// Showing a travellers screen (2 or 3) pauses the travellers step for a day:
// the app state's showHotUsers adds it again only after
// "HOT_USER_TAG_IN_DEFAULTS1_<user id>" has passed.
//
// Answers ("items" of "user", "latest_trip", "sns_username", "sns_type";
// nulls count as missing) are read leniently: an answer without a list
// gives an empty list (the empty-state picture, no header and no
// follow-all button); a failed request keeps the list unloaded, so the next
// appearance asks again. Follow-all keeps friends (relation 4) as friends.
//
// An older screen (nib "RLHotUserViewController"); rows are RLHotUserCell
// from the nib "RLHotUserCell". Main loop only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/OstraViewControllerBase.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class OstraComponentsView;
class OstraTrip;
class OstraUserInfo;

// One suggested user.
struct RLHotUserBlob {
    std::shared_ptr<OstraUserInfo> userinfo;
    std::shared_ptr<OstraTrip> latestTrip;
    std::optional<std::string> snsUsername;
    std::string snsName = "sina";  // "sina" or "tencent"

    // One element of an answer's "items"; nullptr for anything but an object.
    static std::shared_ptr<RLHotUserBlob> fromItem(const Json& item);
};

class RLHotUserCell : public ui::TableViewCell {
public:
    static constexpr const char* kClassName = "RLHotUserCell";
    static constexpr double kHeightWithTrip = 207;
    static constexpr double kHeightWithoutTrip = 176;

    using ui::TableViewCell::TableViewCell;
    std::string className() const override { return kClassName; }
    // The nib's cell, awoken.
    static std::shared_ptr<RLHotUserCell> create();
    static void registerNib();

    std::shared_ptr<RLHotUserBlob> userblob;
    std::shared_ptr<ui::ImageView> avatar, cover, ongoingFlag;
    std::shared_ptr<ui::View> avatarBg, tripContainer;
    std::shared_ptr<ui::Label> username;
    std::shared_ptr<OstraComponentsView> tripname, sns;
    std::shared_ptr<ui::Button> followBtn;

    void awakeFromNib();
    void displayUser(const std::shared_ptr<RLHotUserBlob>& blob);
    // The follow button's pictures by relation; a friend's ignores touches.
    void updateFollowButton();
    // Relation 2 unfollows, 1 follows; others nothing.
    void clickFollowButton();
    // NO hides the network row and moves avatar, name and button to fill it.
    void showSnsInfo(bool show);
    void showBackground();

private:
    bool snsShown_ = true;
};

class RLHotUserViewController : public OstraViewControllerBase,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "RLHotUserViewController";
    static constexpr int kListTag = 1;
    static constexpr double kHeaderRowHeight = 41;
    static constexpr double kTravellersPause = 86400;

    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLHotUserViewController> initWithDefaultView();
    // The recommended travellers on their own (type 3).
    static std::shared_ptr<RLHotUserViewController> create();
    static void registerNib();

    int type = 0;
    std::vector<int> followingTypes;
    void setType(int value) { type = value; }
    // A JSON array of numbers (other elements are skipped).
    void setFollowingTypes(const Json& types);
    std::optional<std::vector<std::shared_ptr<RLHotUserBlob>>> userlist;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::Button> followAllButton;

    // The request path of this step.
    std::string listPath() const;
    void handleResponse(const Json* answer);
    void updateUI();
    // "Next".
    void ok();
    void followAll();

    void viewDidLoad() override;
    bool isModelLoaded() override { return userlist.has_value(); }
    void loadModel() override;
    void modelDidLoad() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
};

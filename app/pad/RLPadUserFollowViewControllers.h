#pragma once
// The tablet's people lists in the user page's detail panel: the users a
// user follows (RLPadUserFollowingViewController), their followers
// (RLPadUserFollowerViewController) and a user search
// (RLPadUserInviteViewController), all as tiles three to a row
// (RLPadUserFollowCell, 184 points high). A tile opens the user (not the
// signed-in user's own) and its relation button follows, unfollows or
// befriends (or opens the sign-in panel while nobody is signed in).
//
// Paging: each page is asked with the users already shown ("start" = their
// number) and answers them followed by the new ones, so a cached page and
// the fresh one replace each other; an empty page ends the list. Failures
// toast and keep what the list shows. Relation changes anywhere
// (VNOTIFICATION_USER_RELATION_CHANGED) redraw the row of that user.
//
// The search runs only for a non-blank text (trimmed of spaces and tabs);
// before one, and under one that found nobody (with the empty view), the
// pane shows the travellers suggested to the user, under their caption. A following or follower
// list that holds nobody says so; the own following list also offers
// "Find friends", which switches the pane to the search.
//
// Main loop only. Made from their scenes (pad::makeScreen).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/model/OstraUserInfo.h"
#include "app/pad/RLPadContainerCell.h"
#include "app/people/RLViewController+RLRelation.h"
#include "app/shell/RLLoadMoreTableViewController.h"
#include "platform/ui/TextField.h"

namespace core {
struct Notification;
}
namespace ui {
class Button;
class ImageView;
class Label;
}
class RLPadUserDetailsTitleView;

class RLPadUserFollowCellCoverView : public RLPadContainerCellCoverView, public RLRelationView {
public:
    explicit RLPadUserFollowCellCoverView(const ui::Rect& frame) : RLPadContainerCellCoverView(frame) {}
    std::string className() const override { return "RLPadUserFollowCellCoverView"; }

    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> followingLabel;
    std::shared_ptr<ui::Label> followerLabel;
    std::shared_ptr<ui::Button> relationButtonView;
    std::shared_ptr<ui::ImageView> relationMarkView;

    static std::shared_ptr<RLPadUserFollowCellCoverView> create(const ui::Rect& frame);
    std::shared_ptr<OstraUserInfo> user() const { return data.object<OstraUserInfo>(); }

    void awakeFromNib() override;
    void onCover() override { onUser(); }
    void onUser();
    void onTapRelationship();
    void updateUI() override;

    // RLRelationView
    std::shared_ptr<OstraUserInfo> relationUser() const override { return user(); }
    std::shared_ptr<ui::Button> relationButton() const override { return relationButtonView; }
    void updateUIRelationButton() override;
    void updateUIRelationMarkView() override;
    void updateUIRelationCounts() override;
};

class RLPadUserFollowCell : public RLPadContainerCell {
public:
    static constexpr const char* kClassName = "RLPadUserFollowCell";
    static constexpr int kTilesPerRow = 3;
    static constexpr double kRowHeight = 184;
    using RLPadContainerCell::RLPadContainerCell;
    std::string className() const override { return kClassName; }
    int dataCount() const override { return kTilesPerRow; }
    static double heightWithData(const ui::Value&) { return kRowHeight; }
    // The nib "RLPadUserFollowCell": a row of three tiles.
    static void registerNib();
    // The tiles spread evenly over the row, however wide the pane is.
    void layoutSubviews() override;
};

class RLPadUserFollowingViewController : public RLLoadMoreTableViewController {
public:
    static constexpr const char* kClassName = "RLPadUserFollowingViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName();

    std::shared_ptr<OstraUserInfo> user;
    // nullopt until the first load starts.
    std::optional<OstraUserInfo::Users> users;
    bool moreData = false;
    std::string titleText;
    std::weak_ptr<RLPadUserDetailsTitleView> titleView;

    void setUser(const std::shared_ptr<OstraUserInfo>& value);
    virtual void setTitleText(const std::string& text) { titleText = text; }
    // The title with the user's following count as it is now.
    std::string countTitle() const;
    bool hasMoreData() override { return moreData; }
    // The users the tiles show (the base: `users`).
    virtual OstraUserInfo::Users* listedUsers() { return users ? &*users : nullptr; }

    void loadView() override;
    void viewDidLoad() override;
    void loadData() override;
    // The request of this list (the following list's: the user's followings).
    virtual void loadPage(const OstraUserInfo::Users& shown,
                          std::function<void(OstraUserInfo::UsersPage page)> success,
                          OstraUserInfo::FailureBlock failure);
    bool shouldShowLoadingIndicator() override { return !users || users->empty(); }
    void updateUI() override;
    virtual void updateUIHeader();
    // A loaded list with nobody in it says so, and the own following list
    // offers the way to find people.
    void updateUINobody();
    void relationshipDidChange(const core::Notification& notification);
    void performSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) override;
    void onDismiss();

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    std::weak_ptr<ui::Label> nobodyLabel;
    std::weak_ptr<ui::Button> findPeopleButton;

protected:
    // Where the table starts (below the title view).
    virtual double tableTop() const;
    // What the list says when it holds nobody ("" says nothing), and whether
    // it offers "Find friends" under it.
    virtual std::string nobodyText() const;
    virtual bool offersFindPeople() const;
    void onFindPeople();
};

class RLPadUserFollowerViewController : public RLPadUserFollowingViewController {
public:
    static constexpr const char* kClassName = "RLPadUserFollowerViewController";
    std::string className() const override { return kClassName; }
    // The follower title, whatever is given.
    void setTitleText(const std::string& text) override;
    void loadPage(const OstraUserInfo::Users& shown, std::function<void(OstraUserInfo::UsersPage page)> success,
                  OstraUserInfo::FailureBlock failure) override;

protected:
    std::string nobodyText() const override;
    bool offersFindPeople() const override { return false; }
};

class RLPadUserInviteSearchBar : public ui::View, public ui::TextFieldDelegate {
public:
    static constexpr double kHeight = 44;
    explicit RLPadUserInviteSearchBar(const ui::Rect& frame) : ui::View(frame) {}
    static std::shared_ptr<RLPadUserInviteSearchBar> create(const ui::Rect& frame);
    std::string className() const override { return "RLPadUserInviteSearchBar"; }

    std::shared_ptr<ui::TextField> searchField;
    std::shared_ptr<ui::ImageView> iconView;
    std::weak_ptr<ui::TextFieldDelegate> delegate;
    std::string text() const;
    void setText(const std::string& value);

    void awakeFromNib();
    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    // Field and icon: left while editing or holding text, else centred on
    // the placeholder.
    void updateUI();
    // The bar follows the pane's width: field and icon are laid out again.
    void layoutSubviews() override;
};

class RLPadUserInviteViewController : public RLPadUserFollowingViewController, public ui::TextFieldDelegate {
public:
    static constexpr const char* kClassName = "RLPadUserInviteViewController";
    std::string className() const override { return kClassName; }

    std::weak_ptr<RLPadUserInviteSearchBar> searchBar;
    // The list's header: the line that a search found nobody (emptyView)
    // over the suggestions' caption (or, when none came, how to search);
    // held here while the table shows no header.
    std::shared_ptr<ui::View> headerView;
    std::weak_ptr<ui::Label> emptyView;
    std::weak_ptr<ui::Label> suggestionsLabel;
    // The suggested travellers: nullopt until their answer, empty after a failure.
    std::optional<OstraUserInfo::Users> suggestions;
    // Whether the search in `users` was answered.
    bool searchAnswered = false;
    // Counts the searches begun; an answer to an older one is dropped.
    uint64_t searchGeneration = 0;

    void loadView() override;
    void loadData() override;
    void loadPage(const OstraUserInfo::Users& shown, std::function<void(OstraUserInfo::UsersPage page)> success,
                  OstraUserInfo::FailureBlock failure) override;
    void resetData();
    void updateUI() override;
    void updateUIHeader() override;
    void updateUIEmpty();
    // Nothing searched, or a search that found nobody.
    bool showsSuggestions() const;
    void loadSuggestions();
    OstraUserInfo::Users* listedUsers() override;
    void trimSearchText();
    void searchUser();
    // Typed or deleted text; an emptied field shows the suggestions again.
    void searchTextChanged();
    bool textFieldShouldReturn(ui::TextField& field) override;

protected:
    double tableTop() const override;
    // Its own line says that a search found nobody.
    std::string nobodyText() const override { return {}; }
    bool offersFindPeople() const override { return false; }
};

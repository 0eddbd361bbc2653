#pragma once
// The trip's comments in the trip page's left panel: the count line, every
// comment (RLPadTripCommentCell, round(text height + 40) high with the text
// 203 wide in 14-point type), the input bar. A tap on a row answers its
// author (a tap while a row shows its delete button only closes that);
// a send goes out with that reply target, which is cleared by the send and
// put back when the send fails. Rows may be swiped to delete by the trip's
// author, the comment's author or a user allowed to delete comments; the
// row goes at once and comes back as the last one when the server refuses,
// the typed draft untouched.
//
// Comments come a page at a time (RLCommentPages): the next page is asked
// for as the rows near the end show.
//
// A trip without comments asks nothing and raises the keyboard 0.1 s after
// the panel shows. The trip page's counters are refreshed after each change.
//
// Main loop only. Made from its scene inside the panel's navigation
// controller; key "trip".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/RLCommentPages.h"
#include "app/shell/RLTableViewCell.h"
#include "app/shell/RLTableViewController.h"
#include "app/pad/RLPadCommentInputBar.h"
#include "app/widgets/RLGrowingTextView.h"

class OstraCommentInfo;
class OstraTrip;
class OstraUserInfo;
namespace ui {
class Button;
class ImageView;
class Label;
}

class RLPadTripCommentCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLPadTripCommentCell";
    static constexpr double kTextWidth = 203;
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static void registerNib();

    std::shared_ptr<OstraUserInfo> tripAuthor;
    std::shared_ptr<ui::ImageView> avatarImageView, replyImageView;
    std::shared_ptr<ui::Label> usernameLabel, commentLabel, datetimeLabel;

    std::shared_ptr<OstraCommentInfo> comment() const;
    // round(tight text height + 40).
    static double heightWithData(const std::shared_ptr<OstraCommentInfo>& comment);
    // Whether the signed-in user may delete `comment` on a trip by `tripAuthor`.
    static bool mayDelete(const std::shared_ptr<OstraUserInfo>& tripAuthor, const std::shared_ptr<OstraCommentInfo>& comment);
    void awakeFromNib() override;
    void updateUI() override;
    void layoutUI() override;
    void onUser();
    void remove();
    void didEnterEdit() override;
    void didExitEdit() override;
};

class RLPadTripCommentViewController : public RLTableViewController,
                                       public OstraSwipeCellDelegate,
                                       public RLGrowingTextViewDelegate {
public:
    static constexpr const char* kClassName = "RLPadTripCommentViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName();

    std::shared_ptr<OstraTrip> trip;
    std::vector<std::shared_ptr<OstraCommentInfo>> comments;
    RLCommentPages pages;
    std::shared_ptr<OstraUserInfo> replyTo;
    std::weak_ptr<ui::Label> countLabel;
    std::weak_ptr<RLGrowingTextView> growingTextView;
    std::weak_ptr<ui::Button> sendButton;
    std::weak_ptr<ui::View> inputBgView;

    void setTrip(const std::shared_ptr<OstraTrip>& value) { trip = value; }
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    ~RLPadTripCommentViewController() override;
    void loadData() override;
    // The first page (replacing what is held) or the next one.
    void loadPage(bool first);
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void updateUI() override;
    void updateUIHeader();
    void updateUIAddComment(const std::shared_ptr<OstraCommentInfo>& comment);
    void updateUIRemoveComment(const std::shared_ptr<OstraCommentInfo>& comment);
    void updateUIParentActionButtons();
    void onSend();
    void sendComment(const std::shared_ptr<OstraCommentInfo>& comment);
    void removeComment(const std::shared_ptr<OstraCommentInfo>& comment);
    void editComment();
    void onBack() override;
    void onUser(const std::shared_ptr<OstraUserInfo>& user);
    // The text of the input (empty while the placeholder shows).
    std::string inputText() const;
    void setInputText(const std::string& text);
    void selectRow(int row);

    void tableViewCellEnterEdit(OstraSwipeCell& cell) override;
    void tableViewCellAction(OstraSwipeCell& cell) override;
    bool shouldDismissKeyboard(const ui::Touch& touch) override;
    void dismissKeyboard() override;
    void keyboardWillShow(const core::Notification& notification) override;
    void keyboardWillHide(const core::Notification& notification) override;

    void growingTextViewDidBeginEditing(RLGrowingTextView& view) override;
    void growingTextViewDidEndEditing(RLGrowingTextView& view) override;
    void growingTextViewDidChange(RLGrowingTextView& view) override;
    void growingTextViewWillChangeHeight(RLGrowingTextView& view, double height) override;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<ui::ViewController> tripPage() const;
    RLPadCommentInputBar inputBar;
};

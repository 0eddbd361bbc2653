#pragma once
// The row of one comment in the comment threads: the author's avatar (a tap
// opens the profile), the author's name in teal followed on the same line
// by the text, the relative date under them and a small reply mark on the
// right. The text shares the name's origin and is pushed right by a run of
// blanks as wide as "name: ", so it wraps under the name on later lines.
//
// On the swipe base: once the owning screen makes the row editable, a
// left or right swipe opens the delete button (unless the delegate
// refuses); its tap hands the row to the delegate's tableViewCellAction,
// and the row itself removes nothing. The open state lives on the comment
// (inEditing): a reused row shows the state of the comment it is given,
// and heightForComment measures an open row's text at its narrower width.
//
// The owner hands in: the delegate, then per row setComment, setEditable
// and setViewController (the screen whose navigation controller pushes the
// profile). Make it with create(). Main loop only.
#include <cstdint>
#include <memory>
#include <string>

#include "app/widgets/OstraSwipeCell.h"
#include "platform/graphics/Font.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui
class OstraCommentInfo;
class OstraLabel;

class OstraCommentCell : public OstraSwipeCell {
public:
    static constexpr const char* kClassName = "OstraCommentCell";
    static constexpr double kTextX = 62;
    static constexpr double kTextY = 5;
    static constexpr double kTextWidth = 243;
    // While the delete button is open: the text ends 8 pt before the button
    // (320 - 15 margin - 50 wide + 15 offset = 270), so neither its picture
    // nor a finger aimed at it meets the text.
    static constexpr double kEditingTextWidth = 200;
    // Above, between and below the text: 5 + 3 + 13 + 6.
    static constexpr double kHeightBesideText = 27;

    explicit OstraCommentCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                              std::string reuseIdentifier = "");
    static std::shared_ptr<OstraCommentCell> create(const std::string& reuseIdentifier = kClassName);
    std::string className() const override { return kClassName; }

    // Shows the comment (kept) and opens or closes the delete button as its
    // inEditing says. nullptr shows an empty row.
    void setComment(std::shared_ptr<OstraCommentInfo> comment);
    const std::shared_ptr<OstraCommentInfo>& comment() const { return comment_; }

    // The row height of a comment, before any row exists.
    static double heightForComment(const OstraCommentInfo& comment);
    // "%@: " of the user name.
    static std::string nameText(const std::string& userName);
    // The shortest run of blanks at least as wide as `nameText` in `font`.
    static std::string blanksForName(const std::string& nameText, const gfx::FontPtr& font);
    static gfx::FontPtr nameFont();
    static gfx::FontPtr textFont();

    // The author's profile, pushed on the owning screen's navigation
    // controller; nothing outside one.
    void avatarClicked();
    // The delete button's tap: the delegate's tableViewCellAction.
    void remove();

    ui::Point accessoryViewOffset() const override { return {15, 0}; }
    void didEnterEdit() override;
    void didExitEdit() override;

    const std::shared_ptr<ui::ImageView>& avatar() const { return avatar_; }
    const std::shared_ptr<ui::Button>& avatarBtn() const { return avatarBtn_; }
    const std::shared_ptr<OstraLabel>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<OstraLabel>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<ui::Label>& dateLabel() const { return dateLabel_; }
    const std::shared_ptr<ui::Label>& replyLabel() const { return replyLabel_; }
    const std::shared_ptr<ui::ImageView>& replyImage() const { return replyImage_; }

private:
    void build();
    // The two layouts: the text at the editing width without the reply
    // mark, or at the full width with it.
    void enterEditLayout();
    void cancelEditLayout();
    void layOutForEditing(bool editing);
    // The date and the reply mark under the text.
    void placeUnderText();

    std::shared_ptr<OstraCommentInfo> comment_;
    std::shared_ptr<ui::ImageView> avatar_;
    std::shared_ptr<ui::Button> avatarBtn_;
    std::shared_ptr<OstraLabel> nameLabel_;
    std::shared_ptr<OstraLabel> contentLabel_;
    std::shared_ptr<ui::Label> dateLabel_;
    std::shared_ptr<ui::Label> replyLabel_;
    std::shared_ptr<ui::ImageView> replyImage_;
    // setComment is opening or closing the button to match the comment.
    bool followingComment_ = false;
};

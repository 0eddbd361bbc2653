/*
 * Draws a comment's row and keeps its layout in step with the comment's inEditing flag. create()
 * builds the views once, then setComment() fills them and opens or closes the swipe button to
 * match. A finger's swipe arrives through didEnterEdit and didExitEdit, which end in the same
 * layOutForEditing as setComment. heightForComment measures without a row, from the same blanks,
 * font and widths as the drawn text, so the two must change together. Blank runs come from a cache
 * shared by the rows.
 */
#include "app/feed/OstraCommentCell.h"

#include <cfloat>
#include <cmath>
#include <unordered_map>

#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/category/UIView+shadow.h"
#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraModel.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/widgets/OstraLabel.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Reset.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace {

const gfx::Color kCommentCellTeal = gfx::RGB(74, 189, 204);
constexpr double kEditSeconds = 0.75;
// The text column's right edge, kTextX 62 + kTextWidth 243 = 305, so the reply mark lines up with
// full-width text.
constexpr double kReplyRight = 305;
constexpr double kReplyImageGap = 2.5;

double widthOf(const std::string& text, const gfx::FontPtr& font) {
    return gfx::TextMeasurer::current().lineWidth(text, *font);
}

// The runs hold for one measurer: another may give other widths, so blanksForName empties the map
// when the current one differs.
struct BlanksCache {
    const gfx::TextMeasurer* measurer = nullptr;
    std::unordered_map<std::string, std::string> runs;
};
// A full cache is emptied whole: at 512 runs the next new name clears the map and starts again
// with one entry.
constexpr size_t kCachedRuns = 512;

// Made once on the heap and not destroyed. The reset hook overwrites the contents in place, so the
// reference handed out here and the pointer in the hook stay valid across a reset.
BlanksCache& blanksCache() {
    static BlanksCache& cache = *[] {
        auto* made = new BlanksCache;
        core::registerResetHook([made] { *made = BlanksCache(); });
        return made;
    }();
    return cache;
}

std::string userNameOf(const OstraCommentInfo& comment) {
    return comment.userInfo ? comment.userInfo->userName : std::string();
}

// The blanks, then the comment's text.
std::string contentText(const OstraCommentInfo& comment) {
    const std::string name = OstraCommentCell::nameText(userNameOf(comment));
    return OstraCommentCell::blanksForName(name, OstraCommentCell::nameFont()) + comment.text.value_or("");
}

}  // namespace

OstraCommentCell::OstraCommentCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : OstraSwipeCell(style, std::move(reuseIdentifier)) {}

std::shared_ptr<OstraCommentCell> OstraCommentCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<OstraCommentCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    cell->build();
    return cell;
}

gfx::FontPtr OstraCommentCell::nameFont() { return Gotham::gothamBoldWithSize(14, true); }

gfx::FontPtr OstraCommentCell::textFont() { return Gotham::gothamBookWithSize(14, true); }

std::string OstraCommentCell::nameText(const std::string& userName) { return core::format("%@: ", userName); }

std::string OstraCommentCell::blanksForName(const std::string& nameText, const gfx::FontPtr& font) {
    // A thread repeats few names, and each run costs a measure per blank:
    // runs are kept by font and name for the measurer in use.
    auto& cache = blanksCache();
    if (cache.measurer != &gfx::TextMeasurer::current()) {
        cache.runs.clear();
        cache.measurer = &gfx::TextMeasurer::current();
    }
    // The font is part of the key because the same name can need another number of blanks in
    // another font or size.
    const std::string key = font->cacheKey() + '\n' + nameText;
    if (auto it = cache.runs.find(key); it != cache.runs.end()) return it->second;
    const double nameWidth = widthOf(nameText, font);
    // With blanks 4 pt wide and a name of 30 pt, 7 blanks give 28 and the loop goes on; 8 give 32
    // and it stops. The end depends on a blank adding width in the font.
    std::string blanks;
    // One blank at a time: the first run at least as wide as the name.
    while (widthOf(blanks, font) < nameWidth) blanks += ' ';
    if (cache.runs.size() >= kCachedRuns) cache.runs.clear();
    cache.runs.emplace(key, blanks);
    return blanks;
}

// An open comment is measured at 200 pt and a closed one at 243, the widths layOutForEditing
// renders at, so inEditing must be up to date before the height is asked for. Text 34 pt high
// gives a row of 34 + 27 = 61.
double OstraCommentCell::heightForComment(const OstraCommentInfo& comment) {
    const double width = comment.inEditing ? kEditingTextWidth : kTextWidth;
    const std::string name = nameText(userNameOf(comment));
    const std::string text = blanksForName(name, nameFont()) + comment.text.value_or("");
    return OstraLabel::sizeForText(text, textFont(), gfx::LineBreakMode::WordWrap, width, DBL_MAX).height +
           kHeightBesideText;
}

void OstraCommentCell::build() {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto content = contentView();
    // sharedAs needs the row to be held by a shared_ptr already, which is why create() calls
    // build() after construction. The actions hold the row weakly: the row owns the buttons that
    // own them, so a strong pointer would keep it alive for good.
    std::weak_ptr<OstraCommentCell> weak = sharedAs<OstraCommentCell>();
    auto onTap = [weak](void (OstraCommentCell::*action)()) {
        return [weak, action](auto&&...) {
            if (auto self = weak.lock()) ((*self).*action)();
        };
    };

    avatar_ = ui::ImageView::create({15, 3, 36, 36});
    avatar_->setContentMode(ui::ContentMode::ScaleAspectFill);
    Shadow::round(avatar_);
    content->addSubview(avatar_);
    avatarBtn_ = ui::Button::create({15, 3, 36, 36});
    avatarBtn_->accessibilityLabel = "comment author";
    avatarBtn_->addAction(onTap(&OstraCommentCell::avatarClicked), ui::ControlEventTouchUpInside);
    content->addSubview(avatarBtn_);

    nameLabel_ = OstraLabel::create({kTextX, kTextY, kTextWidth, 0});
    nameLabel_->setTextColor(kCommentCellTeal);
    nameLabel_->setFont(nameFont());
    nameLabel_->userInteractionEnabled = false;
    content->addSubview(nameLabel_);
    contentLabel_ = OstraLabel::create({kTextX, kTextY, kTextWidth, 0});
    contentLabel_->setTextColor(gfx::RGB(92, 92, 92));
    contentLabel_->setFont(textFont());
    contentLabel_->userInteractionEnabled = false;
    content->addSubview(contentLabel_);

    dateLabel_ = ui::Label::create({kTextX, 10, 200, 16});
    dateLabel_->textAlignment = gfx::TextAlignment::Left;
    dateLabel_->setBackgroundColor(gfx::Color::clear());
    dateLabel_->setFont(Gotham::gothamBookWithSize(12, false));
    dateLabel_->textColor = gfx::Color::colorWithWhite(0.6);
    content->addSubview(dateLabel_);

    replyLabel_ = ui::Label::create();
    replyLabel_->setBackgroundColor(gfx::Color::clear());
    replyLabel_->setFont(Gotham::gothamBookWithSize(12, true));
    replyLabel_->textColor = kCommentCellTeal;
    replyLabel_->setText(core::localized("REPLY"));
    // Worked back from the right edge: a word 30 pt wide puts the label at 305 - 30 = 275 and the
    // 13-pt picture at 305 - 30 - 13 - 2.5 = 259.5. The y of 0 lasts until placeUnderText.
    const double w = std::ceil(widthOf(replyLabel_->text(), replyLabel_->font()));
    replyLabel_->setFrame({kReplyRight - w, 0, w, 20});
    content->addSubview(replyLabel_);
    replyImage_ = ui::ImageView::create({kReplyRight - w - 13 - kReplyImageGap, 0, 13, 11});
    replyImage_->setImage(NoCache::imageNamedWithoutCache("reply.png"));
    content->addSubview(replyImage_);

    deleteButton = ui::Button::create({0, 0, 50, 50});
    // The 20-pt picture sits centred in the 50-pt button by itself; insets
    // here would shrink the picture, not the room around it.
    deleteButton->setImage(NoCache::imageNamedWithoutCache("delete.png"));
    deleteButton->accessibilityLabel = "delete comment";
    deleteButton->addAction(onTap(&OstraCommentCell::remove), ui::ControlEventTouchUpInside);
}

void OstraCommentCell::setComment(std::shared_ptr<OstraCommentInfo> comment) {
    RL_ASSERT_MAIN_THREAD();
    comment_ = std::move(comment);
    if (!comment_) {
        nameLabel_->displayText("", kTextWidth, 0);
        contentLabel_->displayText("", kTextWidth, DBL_MAX);
        dateLabel_->setText("");
        avatar_->setImage(nullptr);
        return;
    }
    auto placeholder = NoCache::imageNamedWithoutCache("avatar_placeholder.png");
    auto user = comment_->userInfo;
    if (user && user->avatar_m)
        ZQNetworking::setImageWithURL(avatar_, user->avatar_m->absoluteString(), placeholder);
    else
        avatar_->setImage(placeholder);

    const std::string name = nameText(userNameOf(*comment_));
    // The width read here may be left from the row's former state; layOutForEditing below renders
    // the text again at the right one.
    nameLabel_->displayText(name, contentLabel_->frame().width(), 0);
    contentLabel_->displayText(contentText(*comment_), contentLabel_->frame().width(), DBL_MAX);
    // The open state follows the comment (a reused row may have shown
    // another); following it tells the delegate nothing, as no finger moved.
    const bool open = comment_->inEditing;
    // The flag covers the hooks that run inside edit(): they return at once, so the layout is
    // applied explicitly afterwards.
    followingComment_ = true;
    edit(open);
    followingComment_ = false;
    if (open)
        enterEditLayout();
    else
        cancelEditLayout();
    dateLabel_->setText(OstraModel::sharedInstance()->stringFromDate(comment_->date).value_or(""));
    placeUnderText();
}

void OstraCommentCell::placeUnderText() {
    const auto text = contentLabel_->frame();
    const double bottom = text.y() + text.height();
    auto move = [](const std::shared_ptr<ui::View>& view, double y) {
        auto f = view->frame();
        view->setFrame({f.x(), y, f.width(), f.height()});
    };
    move(dateLabel_, bottom + 3);
    move(replyImage_, bottom + 3);
    move(replyLabel_, bottom - 3);
}

void OstraCommentCell::didEnterEdit() {
    if (followingComment_) return;
    // The comment is open before the delegate hears of it: a delegate that
    // reloads its list at once finds it so.
    auto shown = comment_;
    // Set through the local pointer, which the animation also needs: a delegate that reloads
    // during the base call may hand this row another comment.
    if (shown) shown->inEditing = true;
    OstraSwipeCell::didEnterEdit();
    std::weak_ptr<OstraCommentCell> weak = sharedAs<OstraCommentCell>();
    // layOutForEditing writes inEditing to the row's current comment, so without the check inside,
    // a reused row would mark the wrong comment as open.
    ui::View::animate(kEditSeconds, [weak, shown] {
        auto self = weak.lock();
        // A reload may have given the row another comment meanwhile.
        if (self && self->comment_ == shown && self->inEditing()) self->enterEditLayout();
    });
}

void OstraCommentCell::didExitEdit() {
    if (followingComment_) return;
    OstraSwipeCell::didExitEdit();
    cancelEditLayout();
}

void OstraCommentCell::enterEditLayout() { layOutForEditing(true); }

void OstraCommentCell::cancelEditLayout() { layOutForEditing(false); }

// Stores the state on the comment too, so heightForComment picks the width used here. Rendering
// comes before placeUnderText, which reads the text's new height.
void OstraCommentCell::layOutForEditing(bool editing) {
    if (comment_) comment_->inEditing = editing;
    replyLabel_->setAlpha(editing ? 0 : 1);
    replyImage_->setAlpha(editing ? 0 : 1);
    contentLabel_->renderWithWidth(editing ? kEditingTextWidth : kTextWidth);
    placeUnderText();
}

void OstraCommentCell::remove() {
    RL_ASSERT_MAIN_THREAD();
    if (auto d = delegate.lock()) d->tableViewCellAction(*this);
}

void OstraCommentCell::avatarClicked() {
    RL_ASSERT_MAIN_THREAD();
    if (!comment_ || !comment_->userInfo) return;
    auto owner = viewController();
    auto nav = owner ? owner->navigationController() : nullptr;
    if (!nav) return;
    auto profile = RLPlaceholderViewController::screenOrPlaceholder("RLUserViewController",
                                                                    {{"userInfo", ui::Value(comment_->userInfo)}},
                                                                    comment_->userInfo->userName, kClassName);
    if (profile) nav->pushViewController(profile, true);
}

/*
 * Shows a waypoint's likes and comments in a popover, with a bar below them for writing and
 * sending comments. Section 0 of the table holds the like rows and section 1 one row for each
 * entry of comments. Pages fill comments and userlist, then updateUI reloads the table, and
 * cellForRowAtIndexPath hands each cell its data and this controller before the cell draws itself.
 * Cells report back through the controller: avatar taps go to onUser, deletions through the swipe
 * delegate. Whether a row is open for deletion is kept in the comment's inEditing, not in the
 * cell, so it survives reloads and cell reuse.
 */
#include "app/pad/RLPadWaypointCommentsViewController.h"

#include <algorithm>
#include <cmath>

#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/pad/PadLayout.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadTripCells.h"
#include "app/pad/RLPadTripViewController.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"

namespace {

// Colour channels run from 0 to 1. Dividing by 255.0 keeps the arithmetic in floating point: 153 /
// 255.0 is 0.6, where integer division would give 0.
const gfx::Color kWaypointCommentsGrey = gfx::Color(153 / 255.0, 153 / 255.0, 153 / 255.0);
const gfx::Color kWaypointCommentsText = gfx::Color(92 / 255.0, 92 / 255.0, 92 / 255.0);
constexpr int kWaypointCommentsToastMs = 2000;

// Height of the count row, paired with waypointCommentsAvatarsHeight below. With no likes the two
// give 38 + 0 = 38, from one like on 14 + 51 = 65. Both the table rows and the popover's size are
// computed from this pair, so a change here reaches both.
double waypointCommentsNumberHeight(int likes) { return likes >= 1 ? 14 : 38; }
double waypointCommentsAvatarsHeight(int likes) { return likes >= 1 ? 51 : 0; }

std::shared_ptr<ui::Label> waypointCommentsLabel(ui::View& parent, const ui::Rect& frame, gfx::FontPtr font,
                                                 gfx::Color colour) {
    auto label = ui::Label::create(frame);
    label->setFont(std::move(font));
    label->textColor = colour;
    label->setBackgroundColor(gfx::Color::clear());
    parent.addSubview(label);
    return label;
}

// The likes rows lie on the popover's own ground, with the margin above
// them: in white they left that margin a band of another colour.
void onPopoverGround(ui::TableViewCell& cell) {
    cell.setBackgroundColor(gfx::Color::clear());
    cell.contentView()->setBackgroundColor(gfx::Color::clear());
}

}  // namespace

// ---- Like count row ----

std::shared_ptr<RLPadWaypointLikeNumberCell> RLPadWaypointLikeNumberCell::create() {
    auto cell = std::make_shared<RLPadWaypointLikeNumberCell>(ui::TableViewCellStyle::Default, kClassName);
    cell->setFrame({0, 0, RLPadWaypointCommentsViewController::kWidth, 38});
    cell->label = waypointCommentsLabel(*cell->contentView(), ui::Rect(15, 0, 450, 14), gfx::Font::systemFontOfSize(12),
                                        kWaypointCommentsGrey);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->awakeFromNib();
    onPopoverGround(*cell);
    return cell;
}

// The number is placed between two spaces, so 3 likes give " 3 " followed by the localized words.
// The same words serve for every count, 0 and 1 included.
std::string RLPadWaypointLikeNumberCell::textFor(int likes) {
    return core::format(" %d %@", likes, core::localized("PERSON_LIKE"));
}

// Expects the waypoint itself in data, as cellForRowAtIndexPath puts it there. Without one the row
// counts 0 likes.
void RLPadWaypointLikeNumberCell::updateUI() {
    auto waypoint = data.object<OstraWaypoint>();
    label->setText(textFor(waypoint ? waypoint->likeCount() : 0));
    RLTableViewCell::updateUI();
}

// ---- Likers row ----

std::shared_ptr<RLPadWaypointLikeAvatarsCell> RLPadWaypointLikeAvatarsCell::create() {
    auto cell = std::make_shared<RLPadWaypointLikeAvatarsCell>(ui::TableViewCellStyle::Default, kClassName);
    cell->setFrame({0, 0, RLPadWaypointCommentsViewController::kWidth, 51});
    auto content = cell->contentView();
    // The cell holds its avatars, which hold their recognizers and so these closures. A strong
    // pointer in them would close that circle and the cell would never be freed.
    std::weak_ptr<RLPadWaypointLikeAvatarsCell> weak = cell;
    for (int i = 0; i < kAvatars; ++i) {
        // Each avatar is 30 wide with a gap of 3, so they start at 15, 48, 81 and so on.
        auto avatar = ui::ImageView::create(ui::Rect(15 + i * 33, 10, 30, 30));
        avatar->setCornerRadius(15);
        avatar->setClipsToBounds(true);
        avatar->userInteractionEnabled = true;
        avatar->accessibilityIdentifier = "liker" + std::to_string(i);
        // The closure keeps the position, not the user, because a reused cell shows other likers
        // later. onUser looks the user up when the tap comes.
        const auto index = static_cast<size_t>(i);
        avatar->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, index](ui::GestureRecognizer&) {
            if (auto self = weak.lock()) self->onUser(index);
        }));
        content->addSubview(avatar);
        cell->avatarImageViews.push_back(avatar);
    }
    // Takes the place right after the last avatar: with 13 of them that is 15 + 13 * 33 = 444. Its
    // middle, 17 + 8 = 25, is level with that of the avatars, 10 + 15.
    cell->more = ui::ImageView::create(ui::Rect(15 + kAvatars * 33, 17, 16, 16));
    cell->more->setImage(ui::imageNamed("feed_more"));
    content->addSubview(cell->more);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->awakeFromNib();
    onPopoverGround(*cell);
    return cell;
}

// Returns a copy of the list in data, or an empty one if data holds something else, so callers
// need no check of their own beyond the index.
std::vector<std::shared_ptr<OstraUserInfo>> RLPadWaypointLikeAvatarsCell::users() const {
    auto list = data.get<std::vector<std::shared_ptr<OstraUserInfo>>>();
    return list ? *list : std::vector<std::shared_ptr<OstraUserInfo>>{};
}

// Fills the fixed set of avatar views from the list and hides those left over. Hiding is set both
// ways on each update, since a reused cell may have shown more or fewer likers before.
void RLPadWaypointLikeAvatarsCell::updateUI() {
    RLTableViewCell::updateUI();
    static const auto loading = ui::imageNamed("avatar_placeholder_26");
    static const auto placeholder = ui::imageNamed("avatar_placeholder.png");
    const auto list = users();
    for (size_t i = 0; i < avatarImageViews.size(); ++i) {
        const auto& view = avatarImageViews[i];
        view->setHidden(i >= list.size());
        if (i >= list.size()) continue;
        // Set first, so that a liker who is null or has no avatar gets this image and not the
        // picture of whoever the view showed before.
        view->setImage(loading);
        if (list[i] && list[i]->avatar_m) ZQNetworking::setImageWithURL(view, list[i]->avatar_m->absoluteString(), placeholder);
    }
    // The server is asked for one more than shown: a 14th means there are more.
    more->setHidden(list.size() <= static_cast<size_t>(kAvatars));
}

// Reads the list afresh and checks the index against it, because the data may have changed since
// the recognizer was made. The popover is found through viewController(), so a cell that was not
// given one ignores the tap.
void RLPadWaypointLikeAvatarsCell::onUser(size_t index) {
    const auto list = users();
    auto popover = std::dynamic_pointer_cast<RLPadWaypointCommentsViewController>(viewController());
    if (popover && index < list.size()) popover->onUser(list[index]);
}

// ---- Comment row ----

std::shared_ptr<RLPadWaypointCommentCell> RLPadWaypointCommentCell::create() {
    auto cell = std::make_shared<RLPadWaypointCommentCell>(ui::TableViewCellStyle::Default, kClassName);
    cell->setFrame({0, 0, RLPadWaypointCommentsViewController::kWidth, kHeight});
    auto content = cell->contentView();
    cell->avatar = ui::ImageView::create(ui::Rect(15, 10, 36, 36));
    cell->avatar->setCornerRadius(18);
    cell->avatar->setClipsToBounds(true);
    cell->avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
    cell->avatar->userInteractionEnabled = true;
    std::weak_ptr<RLPadWaypointCommentCell> weak = cell;
    // Weak for the same reason as in the likers row: the cell owns the avatar that owns this
    // closure.
    cell->avatar->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->onUser();
    }));
    content->addSubview(cell->avatar);
    // Has the same origin and first line as nameLabel, which is added after it and lies on top.
    // spacedText starts the text with enough spaces to keep the two from overlapping, so their
    // frames and font sizes must be changed together with that method.
    cell->contentLabel = waypointCommentsLabel(*content, ui::Rect(62, 9, kTextWidth, 17), gfx::Font::systemFontOfSize(14),
                                               kWaypointCommentsText);
    cell->contentLabel->numberOfLines = 0;
    cell->contentLabel->lineBreakMode = gfx::LineBreakMode::WordWrap;
    cell->nameLabel = waypointCommentsLabel(*content, ui::Rect(62, 9, kTextWidth, 17), gfx::Font::boldSystemFontOfSize(14),
                                            padlayout::kAccent);
    // The vertical place given here, like that of replyImage, is provisional: layoutContent moves
    // both under the text once its height is known.
    cell->dateLabel = waypointCommentsLabel(*content, ui::Rect(62, 10, 200, 16), gfx::Font::systemFontOfSize(12),
                                            kWaypointCommentsGrey);
    cell->replyImage = ui::ImageView::create(ui::Rect(444, 0, 16, 12));
    cell->replyImage->setImage(ui::imageNamed("comment"));
    content->addSubview(cell->replyImage);
    cell->deleteButton = ui::Button::create(ui::Rect(0, 0, 50, 50));
    cell->deleteButton->setImage(ui::imageNamed("delete.png"));
    cell->deleteButton->imageEdgeInsets = {15, 15, 15, 15};
    cell->deleteButton->accessibilityIdentifier = "delete";
    cell->deleteButton->addTarget(cell, &RLPadWaypointCommentCell::remove, ui::ControlEventTouchUpInside);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->awakeFromNib();
    // Closed to swiping until updateUI has a comment and can ask mayDelete about it.
    cell->setEditable(false);
    return cell;
}

// Serves both as the text of nameLabel and as the string spacedText measures, so the gap left
// always fits the name shown. A missing comment or author gives just ": ".
std::string RLPadWaypointCommentCell::nameText(const std::shared_ptr<OstraCommentInfo>& comment) {
    const std::string name = comment && comment->userInfo ? comment->userInfo->userName : std::string();
    return core::format("%@: ", name);
}

// Builds the text that is shown and also measured for the row height. Both uses must go through
// here, or the wrapping of the first line would differ between them.
std::string RLPadWaypointCommentCell::spacedText(const std::shared_ptr<OstraCommentInfo>& comment) {
    // Spaces as wide as the bold name, so the text goes on after it on the first line.
    const auto bold = gfx::Font::boldSystemFontOfSize(14);
    const auto regular = gfx::Font::systemFontOfSize(14);
    auto& measurer = gfx::TextMeasurer::current();
    const double nameWidth = measurer.lineWidth(nameText(comment), *bold);
    // Spaces are added one by one until they reach the name's width. If the name is 50 wide and a
    // space 4, twelve give 48 and a thirteenth 52, which ends the loop. The limit of 400 ends it
    // even if a space measures as nothing.
    std::string spaces;
    while (measurer.lineWidth(spaces, *regular) < nameWidth && spaces.size() < 400) spaces += ' ';
    return spaces + (comment ? comment->text.value_or("") : std::string());
}

// Turns the measured height into a whole number of lines and takes each at full line height. With
// a line height of 16.7, a measure of 47.4 is 2.84 lines, rounded to 3, which makes 50.1 and is
// rounded up to 51.
double RLPadWaypointCommentCell::textHeight(const std::string& text, double width) {
    // Each line at the font's whole line height: a label given the tight
    // measure (the last line only its point size) drops that last line.
    const auto font = gfx::Font::systemFontOfSize(14);
    // An empty text needs no room, and a line height that is not above 0 must not reach the
    // division below.
    if (text.empty() || !(font->lineHeight() > 0)) return 0;
    const double wrapped =
        gfx::TextMeasurer::current().sizeOfText(text, *font, {width, 0}, gfx::LineBreakMode::WordWrap).height;
    return std::ceil(std::max(1.0, std::round(wrapped / font->lineHeight())) * font->lineHeight());
}

// Static, so the table and the popover can ask for a row's height before a cell for it exists. The
// width is chosen as in layoutUI; if the two differed, the text would wrap into more or fewer
// lines than the row has room for.
double RLPadWaypointCommentCell::heightWithData(const std::shared_ptr<OstraCommentInfo>& comment) {
    const double width = comment && comment->inEditing ? kEditingTextWidth : kTextWidth;
    return textHeight(spacedText(comment), width) + kTextToBottom;
}

// Decides whether the row can be swiped open. With no current user the answer is no; otherwise the
// owner of the waypoint may delete whatever comment stands under it, an author their own, and
// beyond that the user's privilege decides. A missing waypoint or author just skips its test.
bool RLPadWaypointCommentCell::mayDelete(const std::shared_ptr<OstraWaypoint>& waypoint,
                                         const std::shared_ptr<OstraCommentInfo>& comment) {
    auto me = OstraModel::sharedInstance()->currentUserInfo();
    if (!me) return false;
    if (waypoint && waypoint->userInfo && waypoint->userInfo->userId == me->userId) return true;
    if (comment && comment->userInfo && comment->userInfo->userId == me->userId) return true;
    return me->privilegeDeleteComments;
}

// Takes the comment and waypoint out of the map in data, then refreshes texts, permission and open
// state. If data holds no map, the comment from the last update stays and is drawn again.
void RLPadWaypointCommentCell::updateUI() {
    if (auto map = data.get<std::map<std::string, ui::Value>>()) {
        auto next = map->count("comment") ? map->at("comment").object<OstraCommentInfo>() : nullptr;
        waypoint = map->count("waypoint") ? map->at("waypoint").object<OstraWaypoint>() : nullptr;
        // Compares pointers, so a reload with the same comment leaves the avatar alone and does
        // not start loading its image again. The texts below are set each time.
        if (next != comment) {
            comment = next;
            static const auto placeholder = ui::imageNamed("avatar_placeholder.png");
            auto author = comment ? comment->userInfo : nullptr;
            if (author && author->avatar_m)
                ZQNetworking::setImageWithURL(avatar, author->avatar_m->absoluteString(), placeholder);
            else
                avatar->setImage(placeholder);
        }
    }
    nameLabel->setText(nameText(comment));
    contentLabel->setText(spacedText(comment));
    dateLabel->setText(comment && comment->date ? OstraModel::sharedInstance()->stringFromDate(comment->date).value_or("")
                                                : std::string());
    // Asked again on each update, because the cell may have been reused for a comment with another
    // author.
    setEditable(mayDelete(waypoint, comment));
    // Brings the cell in line with the flag on its comment. A cell that was open for one row and
    // is reused for another is closed here, and an open row stays open through a reload.
    edit(comment && comment->inEditing);
    // Found through viewController(), so the controller must be set on the cell before updateUI
    // runs. Otherwise remove() has nobody to tell.
    delegate = std::dynamic_pointer_cast<OstraSwipeCellDelegate>(viewController());
    RLTableViewCell::updateUI();
}

// Stacks the row from the top: the text's height decides where the date goes, and the reply image
// follows the date. A text 34 high ends at 9 + 34 = 43, so date and image start at 46.
void RLPadWaypointCommentCell::layoutContent(double width) {
    contentLabel->setFrame(ui::Rect(62, 9, width, textHeight(contentLabel->text(), width)));
    auto name = nameLabel->frame();
    name.size.width = width;
    nameLabel->setFrame(name);
    auto date = dateLabel->frame();
    date.origin.y = contentLabel->frame().maxY() + 3;
    dateLabel->setFrame(date);
    auto reply = replyImage->frame();
    reply.origin.y = date.origin.y;
    replyImage->setFrame(reply);
}

void RLPadWaypointCommentCell::layoutUI() { layoutContent(comment && comment->inEditing ? kEditingTextWidth : kTextWidth); }

void RLPadWaypointCommentCell::onUser() {
    auto popover = std::dynamic_pointer_cast<RLPadWaypointCommentsViewController>(viewController());
    if (popover && comment) popover->onUser(comment->userInfo);
}

// Deletes nothing itself. The delegate asks the user first, and the row goes once the deletion has
// succeeded.
void RLPadWaypointCommentCell::remove() {
    if (auto d = delegate.lock()) d->tableViewCellAction(*this);
}

void RLPadWaypointCommentCell::didEnterEdit() {
    // Marked before the popover hears of it: it reloads its rows, and an
    // unmarked row would close its delete button again at once.
    if (comment) comment->inEditing = true;
    RLTableViewCell::didEnterEdit();
    auto reply = replyImage;
    // The animation holds the image itself but the cell only weakly, so a cell that has gone by
    // then is not laid out.
    std::weak_ptr<RLPadWaypointCommentCell> weak = sharedAs<RLPadWaypointCommentCell>();
    ui::View::animate(0.75, [reply, weak] {
        reply->setAlpha(0);
        if (auto self = weak.lock()) self->layoutContent(kEditingTextWidth);
    });
}

// Undoes didEnterEdit at once, without animation: the flag on the comment is cleared, the reply
// image shown again and the text given back its usual width.
void RLPadWaypointCommentCell::didExitEdit() {
    RLTableViewCell::didExitEdit();
    if (comment) comment->inEditing = false;
    replyImage->setAlpha(1);
    layoutContent(kTextWidth);
}

// ---- Popover ----

std::string RLPadWaypointCommentsViewController::storyboardName() { return pad::kMainStoryboard; }

// Cuts the link from the input back to this controller, so an input that is still held elsewhere
// does not go on reporting to it.
RLPadWaypointCommentsViewController::~RLPadWaypointCommentsViewController() {
    if (auto input = growingTextView.lock()) input->delegate.reset();
}

// Lays out the popover at its least height: the table on top and the input bar's height left free
// below it. The base class runs first, as the table is fetched from it afterwards.
void RLPadWaypointCommentsViewController::loadView() {
    RLLoadMoreTableViewController::loadView();
    auto root = view();
    const double height = defaultMinConentHeight;
    root->setFrame(ui::Rect(0, 0, kWidth, height));
    root->setBackgroundColor(gfx::Color::fromBytes(251, 247, 237));
    if (auto t = table()) {
        t->setFrame(ui::Rect(0, 0, kWidth, height - RLPadCommentInputBar::kHeight));
        // Lets the table follow when autoResize makes the popover higher.
        t->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        t->setBackgroundColor(gfx::Color::clear());
        t->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    }
    // Must come before the lines below, which use the send button and the other parts that build
    // creates.
    inputBar.build(*root, kWidth,
                   std::static_pointer_cast<RLGrowingTextViewDelegate>(sharedAs<RLPadWaypointCommentsViewController>()));
    inputBar.send->addTarget(sharedAs<RLPadWaypointCommentsViewController>(),
                             &RLPadWaypointCommentsViewController::sendButtonAction, ui::ControlEventTouchUpInside);
    inputBgView = inputBar.bar;
    growingTextView = inputBar.input;
    sendButton = inputBar.send;
}

void RLPadWaypointCommentsViewController::viewDidLoad() {
    RLLoadMoreTableViewController::viewDidLoad();
    if (auto t = table()) {
        // Changes the top alone and keeps the other insets as they were.
        // preferedContentSizeWithMinHeight counts the same kTopInset.
        auto inset = t->contentInset();
        inset.top = kTopInset;
        t->setContentInset(inset);
    }
}

// Goes by the counts the waypoint already carries: with neither likes nor replies there is nothing
// to ask for, so the empty state is drawn and the keyboard opened without a request. A single like
// is enough to load.
void RLPadWaypointCommentsViewController::loadData() {
    RL_ASSERT_MAIN_THREAD();
    if (!waypoint || (waypoint->likeCount() <= 0 && waypoint->replyCount() <= 0)) {
        updateUI();
        showKeyboardAfterDelay(0.1);
        return;
    }
    RLLoadMoreTableViewController::loadData();
    loadPage(true);
}

// Asks for the first page or the one after those held. The first is always requested, a later one
// only if pages wants it, so repeated calls while scrolling are harmless.
void RLPadWaypointCommentsViewController::loadPage(bool first) {
    if (!waypoint || (!first && !pages.wantsNext())) return;
    // Set before the request goes out, because the success handler reads it to recognise a second
    // answer for a later page.
    pages.loading = true;
    std::weak_ptr<RLPadWaypointCommentsViewController> weak = sharedAs<RLPadWaypointCommentsViewController>();
    OstraWaypoint::loadWaypointComments(
        waypoint, pages.query(first),
        [weak, first](OstraWaypoint::Replies replies) {
            auto self = weak.lock();
            if (!self) return;
            if (first) {
                self->pages.takeFirstPage(self->comments, std::move(replies.comments), replies.count);
                // The likers are taken from the first page alone; later pages add comments and
                // leave this list as it is.
                self->userlist = std::move(replies.userlist);
            } else {
                // A page answered twice (stored, then fresh) is taken once.
                if (!self->pages.loading) return;
                self->pages.takeNextPage(self->comments, std::move(replies.comments), replies.count);
            }
            self->updateUI();
            // Reached with zero replies when the waypoint has likes only. The keyboard then opens
            // as it does in loadData for a waypoint without either.
            if (first && self->waypoint->replyCount() == 0) self->showKeyboardAfterDelay(0.1);
        },
        [weak, first](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            auto self = weak.lock();
            if (!self) return;
            self->pages.loading = false;
            // With no rows to keep, or no footer to carry the message, the failure takes the
            // view's general error path.
            if (first || !self->paginator) {
                self->updateUIWithError(error ? &*error : nullptr, message.value_or(""));
                return;
            }
            // The rows held stay; the footer says the page failed and offers
            // it again. A toast would only say it twice, over the rows read.
            self->hideLoadingIndicator();
            self->updateUIPaginator();
            self->paginator->failLoading(core::localized("ERROR_GET_WAYPOINT_FAIL"));
            self->autoResize();
        });
}

void RLPadWaypointCommentsViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    RLLoadMoreTableViewController::scrollViewDidScroll(scrollView);
    // A failed footer stops the automatic loading. Without that test each further scroll near the
    // end would send the failed request again.
    if (comments.empty() || !pages.wantsNext() || (paginator && paginator->hasFailed())) return;
    if (!RLCommentPages::nearEnd(scrollView.contentOffset().y, scrollView.bounds().height(),
                                 scrollView.contentSize().height))
        return;
    // Through the footer, so its spinner shows while the page comes.
    if (paginator)
        paginator->beginLoading();
    else
        loadPage(false);
}

// Redraws everything from the current state. The order matters: rows are reloaded first, then the
// popover is resized, and scrolling comes last, when the new last row exists and the visible
// height is settled.
void RLPadWaypointCommentsViewController::updateUI() {
    RLLoadMoreTableViewController::updateUI();
    if (auto t = table()) {
        t->reloadData();
        showNoCommentsLine(*t);
    }
    autoResize();
    if (scrollToBottom) {
        // Cleared before scrolling, so one sent comment causes one jump and later updates leave
        // the reader's place alone.
        scrollToBottom = false;
        scrollToBottomCommentAnimated(false);
    }
}

// A waypoint without comments says so under its likes, instead of leaving
// the popover's least height an empty area.
void RLPadWaypointCommentsViewController::showNoCommentsLine(ui::TableView& table) {
    // An empty list is not enough: with a replyCount of 3 and no rows yet, the comments are still
    // to come and the line would be wrong.
    const bool none = comments.empty() && (!waypoint || waypoint->replyCount() <= 0);
    auto line = noCommentsLine_.lock();
    // Comparing with the table's present footer tells whether the line is still in place or
    // another footer has replaced it since.
    const bool showing = line && table.tableFooterView() == line;
    if (!none) {
        // Only the line goes: the footer may be the paging one.
        if (showing) table.setTableFooterView(nullptr);
        return;
    }
    if (showing) return;
    auto footer = ui::View::create(ui::Rect(0, 0, kWidth, 60));
    footer->setBackgroundColor(gfx::Color::clear());
    auto text = waypointCommentsLabel(*footer, ui::Rect(15, 20, kWidth - 30, 20), gfx::Font::systemFontOfSize(14),
                                      kWaypointCommentsGrey);
    text->textAlignment = ui::TextAlignment::Center;
    text->setText(core::localized("TRIP_NO_COMMENTS"));
    table.setTableFooterView(footer);
    // Remembered weakly, because the footer belongs to the table. Once replaced it may vanish, and
    // the next call that needs the line builds a new one.
    noCommentsLine_ = footer;
}

void RLPadWaypointCommentsViewController::updateUIWithError(const core::Error* error, const std::string& message) {
    RLLoadMoreTableViewController::updateUIWithError(error, message);
    autoResize();
}

std::string RLPadWaypointCommentsViewController::inputText() const { return inputBar.text(); }

void RLPadWaypointCommentsViewController::setInputText(const std::string& text) { inputBar.setText(text); }

// Sends the input as it stands, including the reply prefix selectComment may have put there. On
// success the comment joins the list and the input is reset; on failure text and reply target are
// kept, so the user can send again.
void RLPadWaypointCommentsViewController::sendButtonAction() {
    const std::string text = inputText();
    if (text.empty() || !waypoint) return;
    // An id of 0 means a plain comment. The id counts only together with a name, so a chosen
    // author without one is not addressed. The failure handler picks its message by the same
    // value.
    const uint64_t replyId = toUserName.empty() ? 0 : toUserId;
    showLoadingIndicator();
    std::weak_ptr<RLPadWaypointCommentsViewController> weak = sharedAs<RLPadWaypointCommentsViewController>();
    OstraWaypoint::postComment(
        text, replyId, waypoint,
        [weak](std::shared_ptr<OstraCommentInfo> comment) {
            auto self = weak.lock();
            if (!self) return;
            self->hideLoadingIndicator();
            // Raised before the notification is posted, so observers that read the waypoint find
            // the new count.
            self->waypoint->setReplyCount(self->waypoint->replyCount() + 1);
            core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_WAYPOINT_COMMENTS_COUNT_CHANGED, self->waypoint);
            self->pages.addSent(self->comments, comment);
            // Must be set before updateUI below, which reads it and brings the new comment into
            // view.
            self->scrollToBottom = true;
            // A later comment typed without choosing a row is a plain one.
            self->toUserName.clear();
            self->toUserId = 0;
            self->setInputText("");
            if (auto input = self->growingTextView.lock()) input->resignFirstResponder();
            self->updateUI();
            ui::Toast::show(core::localized("INFO_ADD_REPLY"), ui::ToastPosition::Center, kWaypointCommentsToastMs);
        },
        [weak, replyId](const std::optional<std::string>&, const std::optional<core::Error>&) {
            auto self = weak.lock();
            if (!self) return;
            self->hideLoadingIndicator();
            ui::Toast::show(core::localized(replyId != 0 ? "ERROR_ADD_REPLY_FAIL" : "ERROR_ADD_COMMENT_FAIL"),
                            ui::ToastPosition::Center, kWaypointCommentsToastMs);
        });
}

// Runs once the user has confirmed in the alert from tableViewCellAction. The comment is taken
// from the remembered cell now and captured by the handlers, because the cell may show another
// comment by the time the answer comes.
void RLPadWaypointCommentsViewController::removeCommentAction() {
    auto cell = removeingCommentCell;
    auto comment = cell ? cell->comment : nullptr;
    if (!comment) return;
    showLoadingIndicator();
    std::weak_ptr<RLPadWaypointCommentsViewController> weak = sharedAs<RLPadWaypointCommentsViewController>();
    OstraWaypoint::deleteComment(
        comment,
        [weak, comment](std::shared_ptr<OstraCommentInfo>) {
            auto self = weak.lock();
            if (!self) return;
            self->hideLoadingIndicator();
            // Held at 0 or above, in case the count was already lower than the rows suggested.
            self->waypoint->setReplyCount(std::max(0, self->waypoint->replyCount() - 1));
            core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_WAYPOINT_COMMENTS_COUNT_CHANGED, self->waypoint);
            // The row of the removed comment, wherever it is now.
            auto at = std::find(self->comments.begin(), self->comments.end(), comment);
            // If the list no longer holds this very object, no row is deleted; the count and the
            // reload below still apply.
            if (at != self->comments.end()) {
                // The row number is worked out before the removal, which makes the iterator
                // invalid. The list must also shrink before the table hears of it: with 5
                // comments, numberOfRowsInSection has to answer 4 when the row is deleted.
                const int row = static_cast<int>(at - self->comments.begin());
                (void)self->pages.remove(self->comments, comment);
                if (auto t = self->table())
                    t->deleteRowsAtIndexPaths({ui::IndexPath::forRow(row, 1)}, ui::TableViewRowAnimation::Right);
            }
            self->removeingCommentCell.reset();
            self->updateUI();
        },
        [weak](const std::optional<std::string>& message, const std::optional<core::Error>&) {
            auto self = weak.lock();
            if (!self) return;
            self->hideLoadingIndicator();
            ui::Toast::show(core::localized(message.value_or("")), ui::ToastPosition::Center, kWaypointCommentsToastMs);
        });
}

// Common end of taps on likers and on comment authors. The screen behind the popover performs the
// segue, so nothing happens once that screen is gone or when the user is null.
void RLPadWaypointCommentsViewController::onUser(const std::shared_ptr<OstraUserInfo>& user) {
    auto back = backViewController.lock();
    if (back && user) back->performSegueWithIdentifier(RLPadTripViewController::kSegueToUser, ui::Value(user));
}

// Holds the controller weakly, as the popover may be closed before the delay is over. An input
// that is already being edited is left alone.
void RLPadWaypointCommentsViewController::showKeyboardAfterDelay(double seconds) {
    std::weak_ptr<RLPadWaypointCommentsViewController> weak = sharedAs<RLPadWaypointCommentsViewController>();
    core::RunLoop::main().postAfter(seconds, [weak] {
        auto self = weak.lock();
        auto input = self ? self->growingTextView.lock() : nullptr;
        if (input && !input->isEditing()) input->becomeFirstResponder();
    });
}

// Comments are in section 1, so the last row is size - 1 there. The check for an empty list keeps
// that from becoming row -1.
void RLPadWaypointCommentsViewController::scrollToBottomCommentAnimated(bool animated) {
    if (comments.empty()) return;
    if (auto t = table())
        t->scrollToRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(comments.size()) - 1, 1),
                                  ui::TableViewScrollPosition::Bottom, animated);
}

// Stores the wanted size and applies it to an open popover, found by comparing its content
// controller with this one, so other open popovers keep their size.
void RLPadWaypointCommentsViewController::autoResize() {
    const auto size = preferedContentSize();
    preferredContentSize = size;
    for (const auto& popover : ui::PopoverController::visiblePopovers())
        if (popover->contentViewController().get() == this) popover->setPopoverContentSize(size);
}

ui::Size RLPadWaypointCommentsViewController::preferedContentSize() const {
    return preferedContentSizeWithMinHeight(defaultMinConentHeight);
}

// Adds up inset, like rows, comments and input bar, and returns at least minHeight. It uses the
// same height functions as the rows; if they drifted apart, the popover would show a gap or cut
// rows off.
ui::Size RLPadWaypointCommentsViewController::preferedContentSizeWithMinHeight(double minHeight) const {
    const int likes = waypoint ? waypoint->likeCount() : 0;
    const int replies = waypoint ? waypoint->replyCount() : 0;
    double c = 0;
    if (comments.empty()) {
        // Before they come each counts a row.
        c = RLPadWaypointCommentCell::kHeight * std::min(replies, RLCommentPages::kRepliesPageSize);
    } else {
        for (const auto& comment : comments) c += RLPadWaypointCommentCell::heightWithData(comment);
        if (paginator && paginator->hasMorePage()) c += RLPaginator::kHeight;
    }
    auto bar = inputBgView.lock();
    // The bar's real height is used because it can change with the text typed; the constant stands
    // in until the bar exists.
    const double b = bar ? bar->frame().height() : RLPadCommentInputBar::kHeight;
    const double total = kTopInset + waypointCommentsNumberHeight(likes) + waypointCommentsAvatarsHeight(likes) + c + b;
    return {kWidth, std::max(minHeight, total)};
}

// Turns a tapped comment into the target of a reply: name and id are kept for sendButtonAction and
// a prefix is put into the input, replacing what was there. A row outside the list just empties
// the input.
void RLPadWaypointCommentsViewController::selectComment(int row) {
    if (row < 0 || row >= static_cast<int>(comments.size())) {
        setInputText("");
    } else {
        auto author = comments[static_cast<size_t>(row)]->userInfo;
        toUserName = author ? author->userName : std::string();
        toUserId = author ? author->userId : 0;
        // Chinese is written without a space between the word for reply and the name; other
        // languages get one. An author without a name gives no prefix, and the comment is then
        // sent as a plain one.
        const char* format = OstraModel::sharedInstance()->chinese ? "%@%@: " : "%@ %@: ";
        setInputText(toUserName.empty() ? std::string() : core::format(format, core::localized("REPLY"), toUserName));
    }
    auto input = growingTextView.lock();
    if (input && !input->isEditing()) input->becomeFirstResponder();
}

// Section 0 goes by the waypoint's like count, section 1 by the comment's own text. A row beyond
// the list gets 0, so a stale index does not read past its end.
double RLPadWaypointCommentsViewController::heightFor(const ui::IndexPath& indexPath) const {
    const int likes = waypoint ? waypoint->likeCount() : 0;
    if (indexPath.section == 0) return indexPath.row == 0 ? waypointCommentsNumberHeight(likes) : waypointCommentsAvatarsHeight(likes);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(comments.size())) return 0;
    return RLPadWaypointCommentCell::heightWithData(comments[static_cast<size_t>(indexPath.row)]);
}

// Keeps at most one row open. When B opens while A is open, A's flag is cleared and the table
// reloaded; B opening again during that reload finds nothing left to close, and it ends there. A
// cell of another kind closes every comment row.
void RLPadWaypointCommentsViewController::tableViewCellEnterEdit(OstraSwipeCell& cell) {
    auto row = dynamic_cast<RLPadWaypointCommentCell*>(&cell);
    // Only a row closed here needs the reload (rows that open while the table
    // reloads come here too, and must not start another).
    bool closed = false;
    // Relies on comments holding no null entries, since each one is dereferenced.
    for (auto& comment : comments)
        if ((!row || comment != row->comment) && comment->inEditing) {
            comment->inEditing = false;
            closed = true;
        }
    if (auto t = table(); t && closed) t->reloadData();
}

void RLPadWaypointCommentsViewController::tableViewCellAction(OstraSwipeCell& cell) {
    // The cell is held until the alert is answered, so that cancelling can close this row again
    // and confirming knows its comment.
    removeingCommentCell = std::dynamic_pointer_cast<RLPadWaypointCommentCell>(cell.sharedAs<OstraSwipeCell>());
    auto alert = ui::AlertView::create(core::localized("ALERT_DEFAULT_TITLE"), core::localized("REMOVE_COMMENT_PROMPT"),
                                       nullptr, core::localized("CANCEL"), {core::localized("CONFIRM")});
    std::weak_ptr<RLPadWaypointCommentsViewController> weak = sharedAs<RLPadWaypointCommentsViewController>();
    alert->onClick = [weak](ui::AlertView& shown, int index) {
        auto self = weak.lock();
        if (!self) return;
        // Confirm is the single other button. Any other index counts as cancelling: the row is
        // closed and forgotten, and nothing is sent.
        if (index == shown.firstOtherButtonIndex()) {
            self->removeCommentAction();
            return;
        }
        if (self->removeingCommentCell) self->removeingCommentCell->edit(false);
        self->removeingCommentCell.reset();
    };
    alert->show();
}

void RLPadWaypointCommentsViewController::growingTextViewDidBeginEditing(RLGrowingTextView&) { inputBar.didBeginEditing(); }

void RLPadWaypointCommentsViewController::growingTextViewDidEndEditing(RLGrowingTextView&) { inputBar.didEndEditing(); }

void RLPadWaypointCommentsViewController::growingTextViewDidChange(RLGrowingTextView&) { inputBar.didChange(); }

void RLPadWaypointCommentsViewController::growingTextViewWillChangeHeight(RLGrowingTextView&, double height) {
    inputBar.willChangeHeight(height, table());
}

int RLPadWaypointCommentsViewController::numberOfRowsInSection(ui::TableView&, int section) {
    // The likers row appears once userlist has arrived. The popover's size counts that row by
    // likeCount instead, so its room is already reserved while the list loads.
    if (section == 0) return userlist.empty() ? 1 : 2;
    return static_cast<int>(comments.size());
}

// Picks the cell by position, reusing one if the table has it. Each kind expects its own type in
// data: the waypoint, the list of likers, or a map with comment and waypoint. Data of another type
// is not recognised by the cell's updateUI.
std::shared_ptr<ui::TableViewCell> RLPadWaypointCommentsViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                             const ui::IndexPath& indexPath) {
    std::shared_ptr<RLTableViewCell> cell;
    if (indexPath.section == 0 && indexPath.row == 0) {
        cell = std::dynamic_pointer_cast<RLTableViewCell>(table.dequeueReusableCellWithIdentifier(RLPadWaypointLikeNumberCell::kClassName));
        if (!cell) cell = RLPadWaypointLikeNumberCell::create();
        cell->data = ui::Value(waypoint);
    } else if (indexPath.section == 0) {
        cell = std::dynamic_pointer_cast<RLTableViewCell>(table.dequeueReusableCellWithIdentifier(RLPadWaypointLikeAvatarsCell::kClassName));
        if (!cell) cell = RLPadWaypointLikeAvatarsCell::create();
        cell->data = ui::Value(userlist);
    } else {
        cell = std::dynamic_pointer_cast<RLTableViewCell>(table.dequeueReusableCellWithIdentifier(RLPadWaypointCommentCell::kClassName));
        if (!cell) cell = RLPadWaypointCommentCell::create();
        std::map<std::string, ui::Value> values{{"waypoint", ui::Value(waypoint)}};
        // Past the end of the list the key is left out, and the cell then draws itself without a
        // comment.
        if (indexPath.row < static_cast<int>(comments.size()))
            values["comment"] = ui::Value(comments[static_cast<size_t>(indexPath.row)]);
        cell->data = ui::Value(values);
    }
    // Must come before updateUI, where a comment cell looks up its delegate through this
    // controller.
    cell->setViewController(sharedAs<ui::ViewController>());
    cell->updateUI();
    return cell;
}

std::optional<double> RLPadWaypointCommentsViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                  const ui::IndexPath& indexPath) {
    return heightFor(indexPath);
}

void RLPadWaypointCommentsViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    // Deselected at once, since the tap acts as a command and should leave no mark. Taps on the
    // like rows go no further; a comment row starts a reply.
    table.deselectRowAtIndexPath(indexPath, false);
    if (indexPath.section == 1) selectComment(indexPath.row);
}

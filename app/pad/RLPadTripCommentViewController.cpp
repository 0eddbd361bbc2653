#include "app/pad/RLPadTripCommentViewController.h"

#include <algorithm>
#include <cmath>

#include "app/category/NSString+Ostra.h"
#include "app/category/UILabel+Multiline.h"
#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/pad/PadLayout.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadTripViewController.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/widgets/RLAlertView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kTripCommentHeaderHeight = 64;
constexpr double kTripCommentKeyboardDelay = 0.1;
constexpr double kTripCommentSlide = 0.25;
const gfx::Color kTripCommentGrey = gfx::Color(153 / 255.0, 153 / 255.0, 153 / 255.0);
const gfx::Color kTripCommentText = gfx::Color(92 / 255.0, 92 / 255.0, 92 / 255.0);

}  // namespace

// ---- Row ----

void RLPadTripCommentCell::registerNib() {
    if (ui::Nib::exists(kClassName)) return;
    ui::Nib::registerNib(kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
        auto cell = std::make_shared<RLPadTripCommentCell>(ui::TableViewCellStyle::Default, kClassName);
        const double width = padlayout::kLeftPanelWidth;
        cell->setFrame({0, 0, width, 60});
        auto content = cell->contentView();
        cell->avatarImageView = ui::ImageView::create(ui::Rect(15, 10, 36, 36));
        cell->avatarImageView->setCornerRadius(18);
        cell->avatarImageView->setClipsToBounds(true);
        cell->avatarImageView->userInteractionEnabled = true;
        content->addSubview(cell->avatarImageView);
        cell->usernameLabel = padlayout::addLabel(*content, ui::Rect(62, 10, 120, 16), 13, true, padlayout::kAccent);
        // A long user name ends in an ellipsis beside the date.
        cell->usernameLabel->fit = ui::LabelFit::MayShortenContent;
        cell->datetimeLabel = padlayout::addLabel(*content, ui::Rect(186, 10, 80, 16), 11, false, kTripCommentGrey);
        cell->commentLabel = padlayout::addLabel(*content, ui::Rect(62, 30, kTextWidth, 20), 14, false, kTripCommentText);
        // Its height is the text's, set with the row's (layoutUI): grown with
        // the row as well, a reused row's label ran past the row's bottom.
        cell->commentLabel->numberOfLines = 0;
        cell->replyImageView = ui::ImageView::create(ui::Rect(width - 36, 12, 16, 12));
        cell->replyImageView->setImage(ui::imageNamed("comment"));
        content->addSubview(cell->replyImageView);
        cell->awakeFromNib();
        return {ui::Value(cell)};
    });
}

std::shared_ptr<OstraCommentInfo> RLPadTripCommentCell::comment() const { return data.object<OstraCommentInfo>(); }

double RLPadTripCommentCell::heightWithData(const std::shared_ptr<OstraCommentInfo>& comment) {
    const std::string text = comment ? comment->text.value_or("") : std::string();
    const double h = Multiline::strictSizeForText(text, gfx::Font::systemFontOfSize(14), gfx::LineBreakMode::TruncateTail,
                                                  ui::Rect(0, 0, kTextWidth, 1e7), {0, 1}, 0)
                         .height;
    return std::round(h + 40);
}

bool RLPadTripCommentCell::mayDelete(const std::shared_ptr<OstraUserInfo>& tripAuthor,
                                     const std::shared_ptr<OstraCommentInfo>& comment) {
    auto me = OstraModel::sharedInstance()->currentUserInfo();
    if (!me) return false;
    if (tripAuthor && tripAuthor->userId == me->userId) return true;
    if (comment && comment->userInfo && comment->userInfo->userId == me->userId) return true;
    return me->privilegeDeleteComments;
}

void RLPadTripCommentCell::awakeFromNib() {
    RLTableViewCell::awakeFromNib();
    deleteButton = ui::Button::create(ui::Rect(0, 0, 50, 50));
    deleteButton->setImage(ui::imageNamed("delete.png"));
    deleteButton->imageEdgeInsets = {15, 15, 15, 15};
    deleteButton->accessibilityIdentifier = "delete";
    deleteButton->addTarget(sharedAs<RLPadTripCommentCell>(), &RLPadTripCommentCell::remove, ui::ControlEventTouchUpInside);
    std::weak_ptr<RLPadTripCommentCell> weak = sharedAs<RLPadTripCommentCell>();
    avatarImageView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->onUser();
    }));
}

void RLPadTripCommentCell::updateUI() {
    static const auto placeholder = ui::imageNamed("avatar_placeholder");
    auto shown = comment();
    auto author = shown ? shown->userInfo : nullptr;
    if (author && author->avatar_m)
        ZQNetworking::setImageWithURL(avatarImageView, author->avatar_m->absoluteString(), placeholder);
    else
        avatarImageView->setImage(placeholder);
    usernameLabel->setText(author ? author->userName : std::string());
    commentLabel->setText(shown ? shown->text.value_or("") : std::string());
    datetimeLabel->setText(shown && shown->date ? OstraModel::sharedInstance()->stringFromDate(shown->date).value_or("") : std::string());
    setEditable(mayDelete(tripAuthor, shown));
    edit(shown && shown->inEditing);
    delegate = std::dynamic_pointer_cast<OstraSwipeCellDelegate>(viewController());
    RLTableViewCell::updateUI();
}

void RLPadTripCommentCell::layoutUI() {
    auto& measurer = gfx::TextMeasurer::current();
    const double dateWidth = std::ceil(measurer.lineWidth(datetimeLabel->text(), *datetimeLabel->font()));
    auto date = datetimeLabel->frame();
    date.size.width = dateWidth;
    const double nameWidth = std::min(std::ceil(measurer.lineWidth(usernameLabel->text(), *usernameLabel->font())),
                                      commentLabel->frame().width() - dateWidth);
    auto name = usernameLabel->frame();
    const double change = nameWidth - name.width();
    name.size.width = nameWidth;
    usernameLabel->setFrame(name);
    date.origin.x += change;
    datetimeLabel->setFrame(date);
    // The row's height counts the text's lines a little short of what they
    // draw: the label takes what its lines need, within the row's margin.
    auto text = commentLabel->frame();
    text.size.height = std::max(std::max(0.0, heightWithData(comment()) - 40),
                                commentLabel->sizeThatFits({text.width(), 1e6}).height);
    commentLabel->setFrame(text);
}

void RLPadTripCommentCell::onUser() {
    auto shown = comment();
    if (auto panel = std::dynamic_pointer_cast<RLPadTripCommentViewController>(viewController()); panel && shown)
        panel->onUser(shown->userInfo);
}

void RLPadTripCommentCell::remove() {
    if (auto d = delegate.lock()) d->tableViewCellAction(*this);
}

void RLPadTripCommentCell::didEnterEdit() {
    // Marked before the panel hears of it: the panel reloads its rows, and an
    // unmarked row would close its delete button again at once.
    auto shown = comment();
    if (shown) shown->inEditing = true;
    RLTableViewCell::didEnterEdit();
    auto reply = replyImageView;
    ui::View::animate(0.75, [reply] { reply->setAlpha(0); });
}

void RLPadTripCommentCell::didExitEdit() {
    RLTableViewCell::didExitEdit();
    if (auto shown = comment()) shown->inEditing = false;
    replyImageView->setAlpha(1);
}

// ---- Panel ----

std::string RLPadTripCommentViewController::storyboardName() { return pad::kMainStoryboard; }

RLPadTripCommentViewController::~RLPadTripCommentViewController() {
    if (auto input = growingTextView.lock()) input->delegate.reset();
}

void RLPadTripCommentViewController::loadView() {
    RLTableViewController::loadView();
    auto root = view();
    const double width = padlayout::kLeftPanelWidth;
    const double height = root->bounds().height();
    root->setFrame(ui::Rect(0, 0, width, height));
    root->setBackgroundColor(padlayout::kPanelBackground);
    auto header = ui::View::create(ui::Rect(0, 0, width, kTripCommentHeaderHeight));
    header->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    root->addSubview(header);
    auto back = ui::Button::create(ui::Rect(8, 20, 44, 44));
    back->setImage(ui::imageNamed("map_back_button"));
    back->accessibilityIdentifier = "back";
    back->addTarget(sharedAs<RLPadTripCommentViewController>(), &RLPadTripCommentViewController::onBack,
                    ui::ControlEventTouchUpInside);
    header->addSubview(back);
    auto count = padlayout::addLabel(*header, ui::Rect(56, 30, width - 112, 24), 16, true, kTripCommentText);
    count->textAlignment = gfx::TextAlignment::Center;
    countLabel = count;
    if (auto t = table()) {
        t->setFrame(ui::Rect(0, kTripCommentHeaderHeight, width, height - kTripCommentHeaderHeight - RLPadCommentInputBar::kHeight));
        t->setBackgroundColor(padlayout::kPanelBackground);
        t->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    }
    inputBar.build(*root, width, std::static_pointer_cast<RLGrowingTextViewDelegate>(sharedAs<RLPadTripCommentViewController>()));
    inputBar.send->addTarget(sharedAs<RLPadTripCommentViewController>(), &RLPadTripCommentViewController::onSend,
                             ui::ControlEventTouchUpInside);
    inputBgView = inputBar.bar;
    growingTextView = inputBar.input;
    sendButton = inputBar.send;
}

void RLPadTripCommentViewController::viewDidLoad() {
    RLPadTripCommentCell::registerNib();
    RLTableViewController::viewDidLoad();
    if (auto t = table()) RLTableViewCell::registerTableView<RLPadTripCommentCell>(t);
}

void RLPadTripCommentViewController::viewWillAppear(bool animated) {
    RLTableViewController::viewWillAppear(animated);
    registerKeyboard();
}

void RLPadTripCommentViewController::viewDidAppear(bool animated) {
    RLTableViewController::viewDidAppear(animated);
    if (trip && trip->replyCount() == 0) {
        std::weak_ptr<RLPadTripCommentViewController> weak = sharedAs<RLPadTripCommentViewController>();
        core::RunLoop::main().postAfter(kTripCommentKeyboardDelay, [weak] {
            if (auto self = weak.lock()) self->editComment();
        });
    }
}

void RLPadTripCommentViewController::loadData() {
    RL_ASSERT_MAIN_THREAD();
    if (!trip || trip->replyCount() == 0) {
        comments.clear();
        return;
    }
    RLTableViewController::loadData();
    loadPage(true);
}

void RLPadTripCommentViewController::loadPage(bool first) {
    pages.loading = true;
    std::weak_ptr<RLPadTripCommentViewController> weak = sharedAs<RLPadTripCommentViewController>();
    RLCommentPages::tripPage(
        trip, pages.query(first),
        [weak, first](std::vector<std::shared_ptr<OstraCommentInfo>> list, std::optional<int> total) {
            auto self = weak.lock();
            if (!self) return;
            if (first) {
                self->pages.takeFirstPage(self->comments, std::move(list), total);
            } else {
                // A page answered twice (stored, then fresh) is taken once.
                if (!self->pages.loading) return;
                self->pages.takeNextPage(self->comments, std::move(list), total);
            }
            self->updateUI();
        },
        [weak](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            auto self = weak.lock();
            if (!self) return;
            self->pages.loading = false;
            self->updateUIWithError(error ? &*error : nullptr, message.value_or(""));
        });
}

void RLPadTripCommentViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    RLTableViewController::scrollViewDidScroll(scrollView);
    if (comments.empty() || !pages.wantsNext()) return;
    if (RLCommentPages::nearEnd(scrollView.contentOffset().y, scrollView.bounds().height(),
                                scrollView.contentSize().height))
        loadPage(false);
}

void RLPadTripCommentViewController::updateUI() {
    RLTableViewController::updateUI();
    updateUIHeader();
    if (auto t = table()) t->reloadData();
}

void RLPadTripCommentViewController::updateUIHeader() {
    auto label = countLabel.lock();
    if (!label) return;
    const int count = trip ? trip->replyCount() : 0;
    label->setText(count > 0 ? Ostra::pluralStringForNumber(static_cast<uint64_t>(count),
                                                            core::localized("TRIP_N_COMMENTS_PLURAL"))
                             : core::localized("TRIP_NO_COMMENTS"));
}

void RLPadTripCommentViewController::updateUIAddComment(const std::shared_ptr<OstraCommentInfo>& comment) {
    setInputText("");
    pages.addSent(comments, comment);
    if (auto t = table()) {
        const auto path = ui::IndexPath::forRow(static_cast<int>(comments.size()) - 1, 0);
        t->insertRowsAtIndexPaths({path}, ui::TableViewRowAnimation::Right);
        t->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Bottom, false);
    }
    updateUIHeader();
    updateUIParentActionButtons();
    RLTableViewController::updateUI();
}

void RLPadTripCommentViewController::updateUIRemoveComment(const std::shared_ptr<OstraCommentInfo>& comment) {
    auto at = std::find(comments.begin(), comments.end(), comment);
    if (at == comments.end()) return;
    const int row = static_cast<int>(at - comments.begin());
    (void)pages.remove(comments, comment);
    if (auto t = table()) t->deleteRowsAtIndexPaths({ui::IndexPath::forRow(row, 0)}, ui::TableViewRowAnimation::Right);
    updateUIHeader();
    updateUIParentActionButtons();
    RLTableViewController::updateUI();
}

std::shared_ptr<ui::ViewController> RLPadTripCommentViewController::tripPage() const {
    auto nav = navigationController();
    return nav ? nav->parentViewController() : parentViewController();
}

void RLPadTripCommentViewController::updateUIParentActionButtons() {
    if (auto page = std::dynamic_pointer_cast<RLPadTripViewController>(tripPage())) page->updateUIActionButtons();
}

std::string RLPadTripCommentViewController::inputText() const { return inputBar.text(); }

void RLPadTripCommentViewController::setInputText(const std::string& text) { inputBar.setText(text); }

void RLPadTripCommentViewController::onSend() {
    const std::string text = inputText();
    if (text.empty()) return;
    auto comment = std::make_shared<OstraCommentInfo>();
    comment->userInfo = OstraModel::sharedInstance()->currentUserInfo();
    comment->type = 0;
    comment->text = text;
    comment->date = core::Date::now();
    sendComment(comment);
}

void RLPadTripCommentViewController::sendComment(const std::shared_ptr<OstraCommentInfo>& comment) {
    showLoadingIndicator();
    std::weak_ptr<RLPadTripCommentViewController> weak = sharedAs<RLPadTripCommentViewController>();
    const auto target = replyTo;
    OstraTrip::postComment(
        trip, comment, target,
        [weak](std::shared_ptr<OstraCommentInfo> sent) {
            if (auto self = weak.lock()) self->updateUIAddComment(sent);
        },
        [weak, target](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            auto self = weak.lock();
            if (!self) return;
            // A failed reply stays a reply when sent again.
            if (!self->replyTo) self->replyTo = target;
            self->updateUIWithError(error ? &*error : nullptr, message.value_or(""));
        });
    replyTo.reset();
}

void RLPadTripCommentViewController::removeComment(const std::shared_ptr<OstraCommentInfo>& comment) {
    std::weak_ptr<RLPadTripCommentViewController> weak = sharedAs<RLPadTripCommentViewController>();
    // The delete lowers the trip's count as it starts: the row goes after
    // that, so the title and the trip page's counter show the new count.
    OstraTrip::deleteComment(
        trip, comment, [](std::shared_ptr<OstraCommentInfo>) {},
        [weak, comment](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            auto self = weak.lock();
            if (!self) return;
            // Back as the last row; the draft in the input stays.
            comment->inEditing = false;
            self->pages.addSent(self->comments, comment);
            if (auto t = self->table())
                t->insertRowsAtIndexPaths({ui::IndexPath::forRow(static_cast<int>(self->comments.size()) - 1, 0)},
                                          ui::TableViewRowAnimation::Right);
            self->updateUIHeader();
            self->updateUIParentActionButtons();
            self->updateUIWithError(error ? &*error : nullptr, message.value_or(""));
        });
    updateUIRemoveComment(comment);
}

void RLPadTripCommentViewController::editComment() {
    if (auto input = growingTextView.lock()) input->becomeFirstResponder();
}

void RLPadTripCommentViewController::onBack() {
    if (auto page = std::dynamic_pointer_cast<RLViewController>(tripPage())) page->hideLeftPanel();
}

void RLPadTripCommentViewController::onUser(const std::shared_ptr<OstraUserInfo>& user) {
    if (!user) return;
    if (auto page = tripPage()) page->performSegueWithIdentifier(RLPadTripViewController::kSegueToUser, ui::Value(user));
}

void RLPadTripCommentViewController::selectRow(int row) {
    // A tap while a delete button shows only closes it.
    bool closed = false;
    for (auto& comment : comments)
        if (comment && comment->inEditing) {
            comment->inEditing = false;
            closed = true;
        }
    if (closed) {
        if (auto t = table()) t->reloadData();
        return;
    }
    if (row < 0 || row >= static_cast<int>(comments.size())) return;
    auto author = comments[static_cast<size_t>(row)]->userInfo;
    replyTo = author;
    const std::string name = author ? author->userName : std::string();
    setInputText(name.empty() ? std::string() : core::format(core::localized("REPLY_TO_FORMAT"), name));
    editComment();
}

void RLPadTripCommentViewController::tableViewCellEnterEdit(OstraSwipeCell& cell) {
    auto row = dynamic_cast<RLPadTripCommentCell*>(&cell);
    auto open = row ? row->comment() : nullptr;
    // Only a row closed here needs the reload (rows that open while the table
    // reloads come here too, and must not start another).
    bool closed = false;
    for (auto& comment : comments)
        if (comment != open && comment->inEditing) {
            comment->inEditing = false;
            closed = true;
        }
    if (auto t = table(); t && closed) t->reloadData();
}

void RLPadTripCommentViewController::tableViewCellAction(OstraSwipeCell& cell) {
    auto row = std::dynamic_pointer_cast<RLPadTripCommentCell>(cell.sharedAs<OstraSwipeCell>());
    if (!row) return;
    std::weak_ptr<RLPadTripCommentViewController> weak = sharedAs<RLPadTripCommentViewController>();
    std::weak_ptr<RLPadTripCommentCell> weakRow = row;
    auto comment = row->comment();
    RLAlertView::showWithTitle(
        core::localized("ALERT_DEFAULT_TITLE"), core::localized("REMOVE_COMMENT_PROMPT"),
        [weak, comment](int index, int firstOther) {
            auto self = weak.lock();
            if (self && comment && index == firstOther) self->removeComment(comment);
        },
        [weakRow] {
            if (auto shown = weakRow.lock()) shown->edit(false);
        });
}

bool RLPadTripCommentViewController::shouldDismissKeyboard(const ui::Touch& touch) {
    for (auto v = touch.view.lock(); v; v = v->superview())
        if (std::dynamic_pointer_cast<ui::Button>(v)) return false;
    auto t = table();
    if (!t) return true;
    const auto at = touch.locationInView(t);
    return !t->bounds().contains(at);
}

void RLPadTripCommentViewController::dismissKeyboard() {
    if (auto input = growingTextView.lock()) input->resignFirstResponder();
}

void RLPadTripCommentViewController::keyboardWillShow(const core::Notification& notification) {
    auto root = view();
    auto parent = root ? root->superview() : nullptr;
    if (!parent) return;
    const Json* end = notification.userInfo.value(core::UIKeyboardFrameEndUserInfoKey);
    if (!end) return;
    const auto keyboard = root->convertRectFromView(ui::Keyboard::rectFromJson(*end), nullptr);
    auto frame = root->frame();
    frame.size.height = parent->bounds().height() - keyboard.height();
    ui::View::animate(kTripCommentSlide, [root, frame] { root->setFrame(frame); });
}

void RLPadTripCommentViewController::keyboardWillHide(const core::Notification&) {
    auto root = view();
    auto parent = root ? root->superview() : nullptr;
    if (!parent) return;
    const auto bounds = parent->bounds();
    ui::View::animate(kTripCommentSlide, [root, bounds] { root->setFrame(bounds); });
}

void RLPadTripCommentViewController::growingTextViewDidBeginEditing(RLGrowingTextView&) { inputBar.didBeginEditing(); }

void RLPadTripCommentViewController::growingTextViewDidEndEditing(RLGrowingTextView&) { inputBar.didEndEditing(); }

void RLPadTripCommentViewController::growingTextViewDidChange(RLGrowingTextView&) { inputBar.didChange(); }

void RLPadTripCommentViewController::growingTextViewWillChangeHeight(RLGrowingTextView&, double height) {
    inputBar.willChangeHeight(height, table());
}

int RLPadTripCommentViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(comments.size()); }

std::shared_ptr<ui::TableViewCell> RLPadTripCommentViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<RLPadTripCommentCell>(
        table.dequeueReusableCellWithIdentifier(RLPadTripCommentCell::kClassName));
    if (!cell || indexPath.row >= static_cast<int>(comments.size())) return cell;
    cell->setViewController(sharedAs<ui::ViewController>());
    cell->data = ui::Value(comments[static_cast<size_t>(indexPath.row)]);
    cell->tripAuthor = trip ? trip->userInfo : nullptr;
    cell->updateUI();
    return cell;
}

std::optional<double> RLPadTripCommentViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                             const ui::IndexPath& indexPath) {
    if (indexPath.row >= static_cast<int>(comments.size())) return 0.0;
    return RLPadTripCommentCell::heightWithData(comments[static_cast<size_t>(indexPath.row)]);
}

void RLPadTripCommentViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPath(indexPath, false);
    selectRow(indexPath.row);
}

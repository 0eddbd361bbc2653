// The tablet's share composer (see RLPadShareViewControllers.h).
#include <algorithm>
#include <cmath>

#include "app/category/UIScrollView+TopShadow.h"
#include "app/pad/PadLayout.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadShareViewControllers.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace {

// Builds and runs the share panel in which a text is edited and posted to the chosen networks, and
// gives the share screens their helpers in padshare. updateUI fills the text and toggles from
// shareData and the connected networks, and postShare reads the toggles back as the list to post
// to. Success closes the panel and then records the share; a failure shows a notice and leaves the
// panel open. The layout is a chain of input, button row, notice and content size, so a height
// change moves the row first and then calls updateScrollViewContentSize.
constexpr double kComposeMargin = 16;
constexpr double kComposeHeaderHeight = 76;
constexpr double kComposeInputTop = 12;
constexpr double kComposeRowHeight = 44;
constexpr double kComposeContentBottomGap = 15;
constexpr double kComposeKeyboardSeconds = 0.25;
constexpr double kComposeInputFontSize = 14;
constexpr double kComposeNoticeFontSize = 14;
constexpr double kComposeNoticeGap = 8;

struct ComposeToggle {
    RLShareNetwork network;
    const char* label;
    // Picture of the unselected toggle; loadView adds "_on" to the name for the selected one.
    const char* image;
};
// The order is the order on screen, and loadView pairs it by index with its slots array, so both
// must change together.
constexpr ComposeToggle kComposeToggles[] = {
    {RLShareNetwork::Sina, "Sina Weibo", "trip_edit_share_sina"},
    {RLShareNetwork::QQ, "QZone", "trip_edit_share_qzone"},
    {RLShareNetwork::Tencent, "Tencent Weibo", "trip_edit_share_tencent"},
};

}  // namespace

namespace padshare {

// Matches the end of the identifier, with case: "Qzone" gives QQ, while "QZone" matches nothing
// and falls back to Sina, as does an empty identifier.
RLShareNetwork networkOfSegue(const std::string& identifier) {
    if (identifier.ends_with("Sina")) return RLShareNetwork::Sina;
    if (identifier.ends_with("Qzone")) return RLShareNetwork::QQ;
    if (identifier.ends_with("Tencent")) return RLShareNetwork::Tencent;
    return RLShareNetwork::Sina;
}

// Gives an empty string when data is no object, the key is missing or the value is no string, so
// callers can pass shareData before it is set.
std::string dataText(const Json& data, const char* key) {
    const Json* value = data.is_object() ? core::field(data, key) : nullptr;
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

// Climbs from the screen to its navigation controller and from there to that controller's parent,
// which owns the left panel. Returns false and closes nothing when the screen is in no stack or
// the parent is not an RLViewController.
bool closeSharePanelOf(const std::shared_ptr<ui::ViewController>& screen) {
    auto nav = screen ? screen->navigationController() : nullptr;
    auto host = std::dynamic_pointer_cast<RLViewController>(nav ? nav->parentViewController() : nullptr);
    if (!host) return false;
    host->hideLeftPanel();
    return true;
}

}  // namespace padshare

std::string RLPadShareComposeViewController::storyboardName() { return pad::kMainStoryboard; }

// The subviews can outlive the controller if something else still holds them, so the delegate and
// the shadow are taken off here.
RLPadShareComposeViewController::~RLPadShareComposeViewController() {
    if (auto input = inputView.lock()) input->delegate.reset();
    if (auto scroll = scrollView.lock()) TopShadow::setTopShadowEnabled(scroll, false);
}

void RLPadShareComposeViewController::loadView() {
    titleLabel = padlayout::makePanelView(*this, 60);
    auto root = view();
    const double width = root->bounds().width();

    auto close = padlayout::addPanelCloseButton(root);
    close->addTarget(sharedAs<RLPadShareComposeViewController>(), &RLPadShareComposeViewController::onDismiss,
                     ui::ControlEventTouchUpInside);

    auto scroll = ui::ScrollView::create(
        ui::Rect(0, kComposeHeaderHeight, width, root->bounds().height() - kComposeHeaderHeight));
    scroll->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    scroll->accessibilityIdentifier = "shareScroll";
    root->addSubview(scroll);
    scrollView = scroll;
    TopShadow::setTopShadowEnabled(scroll, true);

    auto input = RLGrowingTextView::create(
        ui::Rect(kComposeMargin, kComposeInputTop, width - 2 * kComposeMargin, kButtonRowOffset));
    input->setBackgroundColor(gfx::Color::white());
    input->layer()->cornerRadius = 4;
    input->accessibilityIdentifier = "shareText";
    scroll->addSubview(input);
    inputView = input;

    // The toggles and Send, placed under an input of kButtonRowOffset until
    // configInputView sizes the input.
    auto row = ui::View::create(
        ui::Rect(kComposeMargin, kComposeInputTop + kButtonRowOffset + 10, width - 2 * kComposeMargin, kComposeRowHeight));
    row->accessibilityIdentifier = "shareButtons";
    scroll->addSubview(row);
    buttonContainerView = row;
    // Has the same order as kComposeToggles: the index i picks both the toggle's data and the
    // member that keeps its button. A further toggle needs a further slot, or the loop would write
    // past this array.
    std::weak_ptr<ui::Button>* slots[] = {&sinaButton, &qzoneButton, &tencentButton};
    for (size_t i = 0; i < std::size(kComposeToggles); ++i) {
        const auto& toggle = kComposeToggles[i];
        auto button = ui::Button::create(ui::Rect(static_cast<double>(i) * 48, 0, 44, kComposeRowHeight));
        button->accessibilityLabel = toggle.label;
        button->setImage(ui::imageNamed(toggle.image));
        button->setImage(ui::imageNamed(std::string(toggle.image) + "_on"), ui::ControlStateSelected);
        // The button is owned by the controller's view, so a strong reference in its action would
        // keep the two alive in a cycle.
        std::weak_ptr<RLPadShareComposeViewController> weak = sharedAs<RLPadShareComposeViewController>();
        button->addAction(
            [weak](const std::shared_ptr<ui::Control>& sender, const ui::Event*) {
                if (auto self = weak.lock()) self->onSNSButton(std::dynamic_pointer_cast<ui::Button>(sender));
            },
            ui::ControlEventTouchUpInside);
        row->addSubview(button);
        *slots[i] = button;
    }
    // Sits at the row's right end, 36 high with 4 above and below in the 44-pt row; the flexible
    // left margin keeps it there when the width changes.
    auto send = ui::Button::create(ui::Rect(row->bounds().width() - 96, 4, 96, kComposeRowHeight - 8));
    send->setTitle(core::localized("SEND"));
    send->titleLabel()->setFont(gfx::Font::boldSystemFontOfSize(16));
    send->setBackgroundColor(padlayout::kAccent);
    send->setTitleColor(gfx::Color::white());
    send->setTitleColor(gfx::Color::white().withAlpha(0.5), ui::ControlStateDisabled);
    send->layer()->cornerRadius = 4;
    send->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin;
    send->addTarget(sharedAs<RLPadShareComposeViewController>(), &RLPadShareComposeViewController::onSend,
                    ui::ControlEventTouchUpInside);
    row->addSubview(send);
    sendButton = send;

    // What keeps a share from going, under the row (laid out with the content size).
    auto notice = ui::Label::create(ui::Rect(kComposeMargin, row->frame().maxY(), row->bounds().width(), 0));
    notice->setFont(gfx::Font::systemFontOfSize(kComposeNoticeFontSize));
    notice->textColor = padlayout::kAccent;
    notice->numberOfLines = 0;
    notice->lineBreakMode = gfx::LineBreakMode::WordWrap;
    // While hidden, the notice takes no part in updateScrollViewContentSize.
    notice->setHidden(true);
    notice->accessibilityIdentifier = "shareNotice";
    scroll->addSubview(notice);
    noticeLabel = notice;
}

void RLPadShareComposeViewController::viewDidLoad() {
    RLViewController::viewDidLoad();
    configInputView();
}

void RLPadShareComposeViewController::viewWillAppear(bool animated) {
    RLViewController::viewWillAppear(animated);
    registerKeyboard();
}

// The row offset passed on must be the input height that loadView laid the row out under.
void RLPadShareComposeViewController::configInputView() { configInput(kMinLines, kMaxLines, kButtonRowOffset); }

// Sizes the input and moves the button row to match. The shift is relative to the place loadView
// gave the row, so a second call on the same view would add it again.
void RLPadShareComposeViewController::configInput(int minLines, int maxLines, double rowOffset) {
    auto input = inputView.lock();
    if (!input) return;
    input->setMinNumberOfLines(minLines);
    input->setMaxNumberOfLines(maxLines);
    input->internalTextView()->returnKeyType = ui::ReturnKeyType::Default;
    input->setFont(gfx::Font::systemFontOfSize(kComposeInputFontSize));
    input->setTextColor(gfx::Color::fromBytes(92, 92, 92));
    input->setContentInset(ui::EdgeInsets{5, 0, 5, 0});
    input->internalTextView()->setBackgroundColor(gfx::Color::clear());
    // Set after the line limits, font and inset, so that a height change they cause does not reach
    // growingTextViewWillChangeHeight and move the row a second time.
    input->delegate = sharedAs<RLPadShareComposeViewController>();
    if (auto row = buttonContainerView.lock()) {
        auto frame = row->frame();
        // Keeps the 10-pt gap under the input: if the input came out 6 pt lower in height than
        // rowOffset, the row moves up by 6.
        frame.origin.y += input->frame().height() - rowOffset;
        row->setFrame(frame);
    }
    updateScrollViewContentSize();
}

// Refills the whole form from shareData, so text the user has typed and toggles they have changed
// are replaced.
void RLPadShareComposeViewController::updateUI() {
    RLViewController::updateUI();
    if (auto title = titleLabel.lock())
        title->setText(core::format("%@ %@", core::localized("SHARE"), padshare::dataText(shareData, "campaign_title")));
    setInputText(padshare::dataText(shareData, "share_text"));
    const std::pair<std::weak_ptr<ui::Button>*, RLShareNetwork> toggles[] = {
        {&sinaButton, RLShareNetwork::Sina}, {&qzoneButton, RLShareNetwork::QQ}, {&tencentButton, RLShareNetwork::Tencent}};
    for (const auto& [slot, network] : toggles)
        if (auto button = slot->lock()) button->setSelected(RLShareService::isConnected(network));
    updateUISend();
}

void RLPadShareComposeViewController::setInputText(const std::string& text) {
    auto input = inputView.lock();
    if (!input) return;
    input->setText(text);
    // Setting the text in code is reported as a change as well.
    growingTextViewDidChange(*input);
}

void RLPadShareComposeViewController::updateUISend() {
    auto send = sendButton.lock();
    if (!send) return;
    auto input = inputView.lock();
    // Without a network Send still answers: it says which is missing and where to link one.
    send->setEnabled(input && input->hasText());
}

// An empty text hides the notice. Visibility is set before the content size is computed, because
// the size counts the notice only while it is visible, and the scrolling needs the new size.
void RLPadShareComposeViewController::showNotice(const std::string& text) {
    auto notice = noticeLabel.lock();
    if (!notice) return;
    notice->setText(text);
    notice->setHidden(text.empty());
    updateScrollViewContentSize();
    if (!text.empty()) scrollToBottom(true);
}

// The button states are the record of the choice. The result is in the order Sina, QQ, Tencent,
// whatever order they were tapped in.
std::vector<RLShareNetwork> RLPadShareComposeViewController::selectedShareTypes() const {
    std::vector<RLShareNetwork> types;
    const std::pair<const std::weak_ptr<ui::Button>*, RLShareNetwork> toggles[] = {
        {&sinaButton, RLShareNetwork::Sina}, {&qzoneButton, RLShareNetwork::QQ}, {&tencentButton, RLShareNetwork::Tencent}};
    for (const auto& [slot, network] : toggles)
        if (auto button = slot->lock(); button && button->isSelected()) types.push_back(network);
    return types;
}

// A tap does not flip the toggle itself: RLShareService::connect does so through its second
// callback, or hands over a sign-in page to push through its first. A sender that is neither the
// QZone nor the Tencent button counts as Sina.
void RLPadShareComposeViewController::onSNSButton(const std::shared_ptr<ui::Button>& sender) {
    RLShareNetwork network = RLShareNetwork::Sina;
    if (sender && sender == qzoneButton.lock()) network = RLShareNetwork::QQ;
    if (sender && sender == tencentButton.lock()) network = RLShareNetwork::Tencent;
    std::weak_ptr<RLPadShareComposeViewController> weak = sharedAs<RLPadShareComposeViewController>();
    std::weak_ptr<ui::Button> weakButton = sender;
    RLShareService::connect(
        network,
        [weak](const std::shared_ptr<ui::ViewController>& signIn) {
            auto self = weak.lock();
            if (auto nav = self ? self->navigationController() : nullptr) nav->pushViewController(signIn, true);
        },
        [weak, weakButton] {
            auto self = weak.lock();
            auto button = weakButton.lock();
            if (!self || !button) return;
            button->setSelected(!button->isSelected());
            // The notice may be the one about a missing network, which no longer holds once a
            // network is selected.
            if (!self->selectedShareTypes().empty()) self->showNotice("");
            self->updateUISend();
        },
        nullptr);
}

// Posts the input's text with the given data to the selected networks. The list is read once and
// captured, so that didShare records the networks posted to even if a toggle changes while the
// service works.
void RLPadShareComposeViewController::postShare(const RLShareData& data) {
    const std::vector<RLShareNetwork> types = selectedShareTypes();
    if (types.empty()) {
        showNotice(core::localized("PAD_SHARE_NO_NETWORK"));
        return;
    }
    showNotice("");
    showLoadingIndicator();
    auto input = inputView.lock();
    std::weak_ptr<RLPadShareComposeViewController> weak = sharedAs<RLPadShareComposeViewController>();
    RLShareService::share(
        input ? input->text() : "", types, data,
        [weak, types] {
            auto self = weak.lock();
            if (!self) return;
            self->hideLoadingIndicator();
            // The locked self keeps the controller alive through the closing, so didShare can
            // still read shareData afterwards.
            self->onDismiss();
            self->didShare(types);
        },
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->hideLoadingIndicator();
            // The text and toggles stay as they are, so the user can press Send again.
            self->showNotice(core::localized("ERROR_SHARE_FAILED"));
        });
}

void RLPadShareComposeViewController::onSend() {
    RLShareData data;
    // Without "sns_image" the service posts nothing and reports a failure.
    if (shareData.is_object())
        if (const Json* image = core::field(shareData, "sns_image"); image && image->is_string())
            data.snsImage = image->get<std::string>();
    postShare(data);
}

// Records one event per network: Sina and QQ chosen together give a single event, the one for
// Sina.
void RLPadShareComposeViewController::didShare(const std::vector<RLShareNetwork>& types) {
    const std::string campaign = padshare::dataText(shareData, "campaign_title");
    // QZone records nothing.
    for (RLShareNetwork network : types) {
        if (network != RLShareNetwork::Sina && network != RLShareNetwork::Tencent) continue;
        RLViewController::trackEvent(padshare::kPageShareEvent, campaign,
                                     Json{{padshare::kChannelKey, network == RLShareNetwork::Sina ? "新浪微博" : "腾讯微博"},
                                          {padshare::kSourceKey, padshare::kSourcePad}});
    }
}

void RLPadShareComposeViewController::onDismiss() { padshare::closeSharePanelOf(sharedAs<ui::ViewController>()); }

double RLPadShareComposeViewController::scrollTop() const {
    auto scroll = scrollView.lock();
    return scroll ? scroll->frame().minY() : 0;
}

// Derives the scrollable height from the row's bottom edge, so callers move the row first. With
// the row ending at 150 the height is 165; a visible notice 17 high goes to 158, ends at 175 and
// makes it 190.
void RLPadShareComposeViewController::updateScrollViewContentSize() {
    auto scroll = scrollView.lock();
    auto row = buttonContainerView.lock();
    if (!scroll || !row) return;
    double bottom = row->frame().maxY();
    if (auto notice = noticeLabel.lock(); notice && !notice->isHidden()) {
        const double width = row->bounds().width();
        // The height of 1e6 leaves the wrapped text practically unlimited, and rounding up keeps a
        // fraction of a point from cutting the last line.
        const double height = std::ceil(notice->sizeThatFits(ui::Size(width, 1e6)).height);
        notice->setFrame(ui::Rect(row->frame().minX(), bottom + kComposeNoticeGap, width, height));
        bottom = notice->frame().maxY();
    }
    scroll->setContentSize(ui::Size(scroll->bounds().width(), bottom + kComposeContentBottomGap));
}

// Moves by the part that does not fit: content of 500 in a view of 400 gives an offset of 100.
// When everything fits, the offset is left as it is.
void RLPadShareComposeViewController::scrollToBottom(bool animated) {
    auto scroll = scrollView.lock();
    if (!scroll) return;
    const double overflow = scroll->contentSize().height - scroll->bounds().height();
    if (overflow > 0) scroll->setContentOffset(ui::Point(0, overflow), animated);
}

void RLPadShareComposeViewController::growingTextViewDidChange(RLGrowingTextView&) { updateUISend(); }

void RLPadShareComposeViewController::growingTextViewDidEndEditing(RLGrowingTextView&) { updateUISend(); }

// Runs before the input is resized, so view.frame() still has the old height and the difference is
// the row's shift: from 40 to 57 moves it down by 17.
void RLPadShareComposeViewController::growingTextViewWillChangeHeight(RLGrowingTextView& view, double height) {
    if (auto row = buttonContainerView.lock()) {
        auto frame = row->frame();
        frame.origin.y += height - view.frame().height();
        row->setFrame(frame);
    }
    updateScrollViewContentSize();
    scrollToBottom(false);
}

// Shortens the scroll view to end above the keyboard. The height comes from the panel's height and
// not from the scroll view's present one, so repeated notices with a changed keyboard do not add
// up.
void RLPadShareComposeViewController::keyboardWillShow(const core::Notification& notification) {
    auto scroll = scrollView.lock();
    if (!scroll || !isViewLoaded()) return;
    // Stays empty when the notification has no end frame; the scroll view then reaches the panel's
    // bottom.
    ui::Rect keyboard;
    if (const Json* end = notification.userInfo.value(core::UIKeyboardFrameEndUserInfoKey))
        keyboard = view()->convertRectFromView(ui::Keyboard::rectFromJson(*end), nullptr);
    auto frame = scroll->frame();
    // A panel 768 high with a keyboard of 352 and the scroll view at 76 leaves 340. The lower
    // limit of 0 prevents a negative height in a short panel.
    frame.size.height = std::max(0.0, view()->bounds().height() - keyboard.height() - frame.minY());
    std::weak_ptr<RLPadShareComposeViewController> weak = sharedAs<RLPadShareComposeViewController>();
    // Scrolling waits for the completion because scrollToBottom reads the scroll view's bounds,
    // which must have their final height.
    ui::View::animate(
        kComposeKeyboardSeconds, [scroll, frame] { scroll->setFrame(frame); },
        [weak](bool) {
            if (auto self = weak.lock()) self->scrollToBottom(true);
        });
}

void RLPadShareComposeViewController::keyboardWillHide(const core::Notification&) {
    auto scroll = scrollView.lock();
    if (!scroll || !isViewLoaded()) return;
    auto frame = scroll->frame();
    frame.size.height = view()->bounds().height() - frame.minY();
    scroll->setFrame(frame);
    scroll->setContentOffset(ui::Point(0, 0), true);
}

// Walks up from the touched view, so a touch on a label or picture inside a button counts as the
// button. Keeping the keyboard then matters because keyboardWillHide scrolls to the top, which
// would move the button under the finger.
bool RLPadShareComposeViewController::shouldDismissKeyboard(const ui::Touch& touch) {
    for (auto v = touch.view.lock(); v; v = v->superview())
        if (std::dynamic_pointer_cast<ui::Button>(v)) return false;
    return true;
}

void RLPadShareComposeViewController::dismissKeyboard() {
    if (auto input = inputView.lock()) input->resignFirstResponder();
}

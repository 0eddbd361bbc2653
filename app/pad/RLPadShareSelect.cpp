// The tablet's share target choice (see RLPadShareViewControllers.h).
#include "app/pad/PadLayout.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadShareViewControllers.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

// Shows a column of share targets and passes what is shared to another app or to the composer. The
// rows come from kSelectTargets, whose entries name the method to run on a tap. Weixin and QZone
// shares meet in handOver, which closes the panel on success and keeps it open with an alert on
// failure. A segue to a composer gets its network and data in prepareForSegue. titleSubject and
// shareObject say what is shared; the trip's target choice has its own of both.
constexpr double kSelectMargin = 16;
// Five rows under a two-line title fit the 349-pt popover over the trip page.
constexpr double kSelectFirstRowY = 80;
constexpr double kSelectRowHeight = 44;
// Rows lie 52 apart, at 80, 132, 184, 236 and 288, and the last ends at 332, within the 349
// points. A sixth would end at 384.
constexpr double kSelectRowGap = 8;

struct SelectTarget {
    const char* titleKey;
    const char* image;  // "" for a text-only row
    // Run on the controller when the row is touched; loadView passes it to addTarget unchanged.
    void (RLPadShareSelectViewController::*action)();
};
// The order here is the order of the rows from the top.
constexpr SelectTarget kSelectTargets[] = {
    {"WEIXIN_FRIEND", "share_weixin_friend", &RLPadShareSelectViewController::onWeixin},
    {"WEIXIN_TIMELINE", "share_weixin_timeline", &RLPadShareSelectViewController::onWeixinTimeline},
    {"SHARE_QZONE", "trip_edit_share_qzone_on", &RLPadShareSelectViewController::onQzone},
    {"SHARE_SINA_WEIBO", "trip_edit_share_sina_on", &RLPadShareSelectViewController::onSina},
    {"SHARE_TENCENT_WEIBO", "trip_edit_share_tencent_on", &RLPadShareSelectViewController::onTencent},
};

// The channel names of the page's event.
const char* channelOf(RLShareNetwork type) {
    switch (type) {
    case RLShareNetwork::WeixinTimeline:
        return "微信朋友圈";
    case RLShareNetwork::WeixinFriend:
        return "微信好友";
    case RLShareNetwork::QQ:
        return "QQ空间";
    // Sina and Tencent end here without a name: the composer's didShare records those shares with
    // names of its own.
    default:
        return "";
    }
}

}  // namespace

std::string RLPadShareSelectViewController::storyboardName() { return pad::kMainStoryboard; }

void RLPadShareSelectViewController::loadView() {
    titleLabel = padlayout::makePanelView(*this, 60);
    auto root = view();
    const double width = root->bounds().width();

    auto close = padlayout::addPanelCloseButton(root);
    close->addTarget(sharedAs<RLPadShareSelectViewController>(), &RLPadShareSelectViewController::onDismiss,
                     ui::ControlEventTouchUpInside);

    double y = kSelectFirstRowY;
    for (const auto& target : kSelectTargets) {
        auto button = ui::Button::create(ui::Rect(kSelectMargin, y, width - 2 * kSelectMargin, kSelectRowHeight));
        button->setTitle(core::localized(target.titleKey));
        button->accessibilityLabel = core::localized(target.titleKey);
        button->titleLabel()->setFont(gfx::Font::systemFontOfSize(16));
        button->setTitleColor(padlayout::kPanelInk);
        button->setBackgroundColor(gfx::Color::white());
        button->layer()->cornerRadius = 4;
        button->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
        // Tests for the empty name that marks a text-only row, so no picture is looked up for it.
        if (*target.image) button->setImage(ui::imageNamed(target.image));
        button->addTarget(sharedAs<RLPadShareSelectViewController>(), target.action, ui::ControlEventTouchUpInside);
        root->addSubview(button);
        y += kSelectRowHeight + kSelectRowGap;
    }
}

void RLPadShareSelectViewController::updateUI() {
    RLViewController::updateUI();
    if (auto title = titleLabel.lock())
        title->setText(core::format("%@ %@", core::localized("SHARE"), titleSubject()));
}

// The part of the title after the word for sharing; empty when the data has no campaign title.
std::string RLPadShareSelectViewController::titleSubject() const {
    return padshare::dataText(shareData, "campaign_title");
}

// Wraps the page's data as it is; a share made from this screen takes the object at the moment of
// the tap.
RLShareObject RLPadShareSelectViewController::shareObject() const { return shareData; }

void RLPadShareSelectViewController::shareWeixin(RLShareNetwork type) { handOver(type, true); }

void RLPadShareSelectViewController::shareQzone(RLShareNetwork type) { handOver(type, false); }

// The weixin flag picks both the service call and the alert text, so the two must agree with the
// type passed in. The indicator shown here is taken down in both callbacks, and both hold the
// controller weakly because the panel can be closed before the other app answers.
void RLPadShareSelectViewController::handOver(RLShareNetwork type, bool weixin) {
    showLoadingIndicator();
    std::weak_ptr<RLPadShareSelectViewController> weak = sharedAs<RLPadShareSelectViewController>();
    auto success = [weak, type] {
        auto self = weak.lock();
        if (!self) return;
        self->hideLoadingIndicator();
        self->onDismiss();
        // Asked after the panel has closed, so a screen that records nothing still closes on
        // success.
        if (!self->recordsShareEvent()) return;
        self->RLViewController::trackEvent(padshare::kPageShareEvent,
                                           padshare::dataText(self->shareData, "campaign_title"),
                                           Json{{padshare::kChannelKey, channelOf(type)},
                                                {padshare::kSourceKey, padshare::kSourcePad}});
    };
    // A missing app, or a page that makes no message, keeps the panel open.
    auto failure = [weak, weixin] {
        auto self = weak.lock();
        if (!self) return;
        self->hideLoadingIndicator();
        self->showAlertTitle("", core::localized(weixin ? "NO_WEIXIN_INSTALLED" : "NO_QQ_INSTALLED"));
    };
    if (weixin)
        RLShareService::shareWeixin(type, shareObject(), success, failure);
    else
        RLShareService::shareQzone(type, shareObject(), success, failure);
}

void RLPadShareSelectViewController::onDismiss() { padshare::closeSharePanelOf(sharedAs<ui::ViewController>()); }

// Fills the composer before it is shown. Other destinations are left to the base class. An
// identifier with an unknown ending gives the composer Sina as its shareType.
void RLPadShareSelectViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                     const ui::Value& sender) {
    RLViewController::prepareForSegue(segue, sender);
    auto composer = std::dynamic_pointer_cast<RLPadShareComposeViewController>(segue->destinationViewController());
    if (!composer) return;
    composer->shareType = padshare::networkOfSegue(segue->identifier());
    composer->shareData = shareData;
}

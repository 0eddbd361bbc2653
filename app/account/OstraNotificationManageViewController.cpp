/*
 * Shows one labelled switch for each kind of push message, fills the switches from the service's
 * answer and writes single flips back. The switch tag ties the parts together: viewDidLoad gives
 * each switch its tag, and that number then indexes the API keys and the captions. succeedCallback
 * stores the answer in notificationSetting, which is also what marks the model as loaded, and
 * modelDidLoad copies it into the switches. A flip goes the other way, from switchValueChanged
 * through changeSwitchWithTag to the services hub, and leaves the stored answer alone.
 */
#include "app/account/OstraNotificationManageViewController.h"

#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/shell/OstraServices.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Window.h"

// Indexed by switch tag, so the order must match kCaptionKeys and both arrays in viewDidLoad.
// Moving an entry here alone would make a switch read and write another kind's setting.
const std::array<const char*, OstraNotificationManageViewController::kKinds>
    OstraNotificationManageViewController::kKeys = {"system_ad", "message",     "comment", "like",    "bookmark",
                                                    "start_trip", "update_trip", "friend",  "end_trip"};
const std::array<const char*, OstraNotificationManageViewController::kKinds>
    OstraNotificationManageViewController::kCaptionKeys = {
        "FEATURED_MESSAGE",        "PRIVATE_MESSAGE",          "COMMENT",
        "LIKE",                    "BOOKMARK_TRIP_NOTIFICATION", "START_TRIP_NOTIFICATION",
        "UPDATE_TRIP_NOTIFICATION", "ADD_FRIEND_NOTIFICATION",  "FINISH_TRIP_NOTIFICATION"};

namespace {

// Marks the read of the settings; succeedCallback drops an answer whose request carries another
// tag.
constexpr int kPushSettingsTag = 0;

}  // namespace

std::shared_ptr<OstraNotificationManageViewController> OstraNotificationManageViewController::initWithDefaultView() {
    return initWithNibName<OstraNotificationManageViewController>(kNibName);
}

// This order is that of the rows on screen, not of the tags: friend_ stands at index 4 here but
// has tag 7. Use control->tag, never the position in this array, to look up a key.
std::array<std::shared_ptr<ui::Switch>, OstraNotificationManageViewController::kKinds>
OstraNotificationManageViewController::switches() const {
    return {featured, pm, comment, like, friend_, bookmark, tripstart, tripupdate, tripend};
}

// One row a kind, in the order of the screen: the caption left, the switch right.
void OstraNotificationManageViewController::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const ui::Rect bounds = ui::Screen::mainScreen().bounds();
        const double w = bounds.width();
        auto view = ui::View::create({0, 0, w, bounds.height() - 64});
        auto screen = nibOwner<OstraNotificationManageViewController>(owner);
        using Outlets = std::pair<std::shared_ptr<ui::Switch>*, std::shared_ptr<ui::Label>*>;
        // Pointers to the screen's members, in row order, so that the loop can fill them by index.
        // With an owner of another class they stay null, and the check on screen in the loop keeps
        // them from being followed.
        std::array<Outlets, kKinds> outlets{};
        if (screen)
            outlets = {Outlets{&screen->featured, &screen->featuredLabel}, {&screen->pm, &screen->pmLabel},
                       {&screen->comment, &screen->commentLabel},         {&screen->like, &screen->likeLabel},
                       {&screen->friend_, &screen->friendLabel},          {&screen->bookmark, &screen->bookmarkLabel},
                       {&screen->tripstart, &screen->tripstartLabel},     {&screen->tripupdate, &screen->tripupdateLabel},
                       {&screen->tripend, &screen->tripendLabel}};
        for (int i = 0; i < kKinds; ++i) {
            // Rows are 44 high with a gap of 2 between them: the first starts at 10, the second at
            // 56 and the ninth at 378.
            const double y = 10 + i * 46;
            auto row = ui::View::create({0, y, w, 44});
            row->setBackgroundColor(gfx::Color::white());
            auto label = ui::Label::create({15, 0, w - 90, 44});
            // Leaves a margin of 15 at the right edge (66 - 51). On a width of 320 the switch
            // starts at 254 and the label ends at 245, so they don't overlap.
            auto control = ui::Switch::create({w - 66, 6, 51, 31});
            row->addSubview(label);
            row->addSubview(control);
            view->addSubview(row);
            if (screen) {
                *outlets[static_cast<size_t>(i)].first = control;
                *outlets[static_cast<size_t>(i)].second = label;
            }
        }
        return {ui::Value(view)};
    });
}

void OstraNotificationManageViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    auto self = sharedAs<OstraNotificationManageViewController>();
    // Here the position is the tag, so the order follows kKeys and differs from the rows: bookmark
    // gets 4 and friend_ gets 7. The captions below are in the same order.
    const std::array<std::shared_ptr<ui::Switch>, kKinds> byTag = {featured,  pm,         comment, like,   bookmark,
                                                                   tripstart, tripupdate, friend_, tripend};
    const std::array<std::shared_ptr<ui::Label>, kKinds> captions = {
        featuredLabel,  pmLabel,
        commentLabel,   likeLabel,
        bookmarkLabel,  tripstartLabel,
        tripupdateLabel, friendLabel,
        tripendLabel};
    for (int tag = 0; tag < kKinds; ++tag) {
        const auto& control = byTag[static_cast<size_t>(tag)];
        if (control) {
            // The tag has to be set before modelDidLoad or a flip uses it, since it is the only
            // link from a switch to its key.
            control->tag = tag;
            control->addTarget(self, &OstraNotificationManageViewController::switchValueChanged,
                               ui::ControlEventValueChanged);
        }
        if (const auto& label = captions[static_cast<size_t>(tag)]) {
            label->textColor = gfx::Color::fromBytes(92, 92, 92);
            label->setText(core::localized(kCaptionKeys[static_cast<size_t>(tag)]));
        }
    }
}

void OstraNotificationManageViewController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    setOstraTitle(core::localized("PROFILE_PUSH_SETTING"));
}

void OstraNotificationManageViewController::loadModel() {
    auto request = requestWithUrl(core::format("%@/%@", ostraAPIBase(), "accounts/push_notifications/"));
    request->tag = kPushSettingsTag;
    request->titleForErrorMsg = "";
    // Flips are written separately, so a cached answer could show the settings as they were before
    // the last flip.
    request->disableCache = true;
    startAsyncRequest(request);
}

void OstraNotificationManageViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                            std::shared_ptr<OstraResponse> response) {
    // Without a response notificationSetting stays as it is, so a first read that brings nothing
    // leaves the model unloaded.
    if (!request || request->tag != kPushSettingsTag || !response) return;
    const Json* answer = response->responseDictionary();
    // Anything but an object keeps what the screen knew; the overlay goes
    // all the same (the base hides it only once the model is loaded).
    if (answer && answer->is_object())
        notificationSetting = *answer;
    else
        hideWVProgressHUD();
}

bool OstraNotificationManageViewController::isSwitchWithTagOn(int tag) const {
    // False here means that nothing can be looked up (no answer yet, or a tag outside 0 to 8).
    // This differs from a key missing in a loaded answer, which reads true below.
    if (!notificationSetting || tag < 0 || tag >= kKinds) return false;
    // A kind the user never set is sent: a key the answer lacks reads on.
    return core::boolValue(*notificationSetting, kKeys[static_cast<size_t>(tag)], true);
}

void OstraNotificationManageViewController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    // The state is looked up by each switch's own tag, so the row order of switches() does no
    // harm: friend_ comes fifth but asks for tag 7, the key "friend".
    for (const auto& control : switches())
        if (control) control->setOn(isSwitchWithTagOn(control->tag), true);
}

void OstraNotificationManageViewController::switchValueChanged(const std::shared_ptr<ui::Switch>& control) {
    if (control) changeSwitchWithTag(control->tag, control->isOn());
}

void OstraNotificationManageViewController::changeSwitchWithTag(int tag, bool isOn) {
    // The tag comes from the control and indexes kKeys directly, so a value outside 0 to 8 must
    // stop here.
    if (tag < 0 || tag >= kKinds) return;
    OstraServices::sharedInstance()->changeNotification(kKeys[static_cast<size_t>(tag)], isOn);
}

void OstraNotificationManageViewController::unload_and_dealoc() {
    OstraViewControllerBase::unload_and_dealoc();
    // The loops go over the addresses of the members; looping over copies of the shared pointers
    // would reset the copies and leave the screen holding its views.
    for (auto* control : {&featured, &pm, &comment, &like, &friend_, &bookmark, &tripstart, &tripupdate, &tripend})
        control->reset();
    for (auto* label : {&featuredLabel, &pmLabel, &commentLabel, &likeLabel, &friendLabel, &bookmarkLabel,
                        &tripstartLabel, &tripupdateLabel, &tripendLabel})
        label->reset();
}

/*
 * Runs the app's small server errands and its prompts from one shared object. A request built by
 * makeRequest carries a tag and names the hub as its delegate; an accessor sends it, and
 * requestDidSucceed, requestDidFail or requestDidCancel act on the tag, while a few requests use a
 * succeed block instead. Prompts go the same way: the alert is tagged and
 * alertViewClickedButtonAtIndex acts on the tag, in part with the same constants. init needs a hub
 * already owned by a shared_ptr, which sharedInstance sees to. wireServices fills the hook tables
 * through which other code reaches the hub.
 */
#include "app/shell/OstraServices.h"

#include <algorithm>

#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraSyncService.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraServicesHooks.h"
#include "app/net/RLInterfaceManager.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/shell/DialogTurn.h"
#include "app/shell/RLTutorialManager.h"
#include "app/shell/RLUpdateIndicatorService.h"
#include "app/shell/ScreenOpening.h"
#include "app/trip/OstraLocationService.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Digest.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Timer.h"
#include "platform/core/UserDefaults.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Toast.h"

namespace {

constexpr const char* kServicesLog = "OstraServices";
constexpr int kToastMs = 2000;

// Takes the key of a localized text, not the text itself.
void toast(const std::string& key) { ui::Toast::show(core::localized(key), ui::ToastPosition::Center, kToastMs); }

std::shared_ptr<OstraUserInfo> servicesSignedInUser() { return OstraModel::sharedInstance()->currentUserInfo(); }

// "AA:BB:..." of a link-level address text in any case; "" when it is not six bytes.
std::string upperHardwareAddress(const std::string& text) {
    // "0:1b:2c:3d:4e:5f" becomes "00:1B:2C:3D:4E:5F", so addresses can be compared as text
    // whatever form they came in.
    auto parts = core::split(text, ":");
    if (parts.size() != 6) return "";
    std::string out;
    for (const auto& part : parts) {
        // Checked before std::stoi, which throws on text without a leading number and would accept
        // "1g" as 1.
        if (part.empty() || part.size() > 2 || !std::all_of(part.begin(), part.end(), ::isxdigit)) return "";
        if (!out.empty()) out += ":";
        out += core::format("%02X", static_cast<int>(std::stoi(part, nullptr, 16)));
    }
    return out;
}

}  // namespace

// ---- Creation ----

std::shared_ptr<OstraServices> OstraServices::sharedInstance() {
    static core::SharedInstance<OstraServices> holder;
    return holder.get([] {
        std::shared_ptr<OstraServices> hub(new OstraServices());
        // init takes weak_from_this(), which is empty until a shared_ptr owns the hub, so it runs
        // here and not in the constructor.
        hub->init();
        hub->showHotUserAfterConnect = true;
        return hub;
    });
}

OstraServices::~OstraServices() {
    // The timer repeats until it is invalidated, so it is stopped with the hub.
    if (timer_) timer_->invalidate();
    if (accessor_) accessor_->clearAllRequests();
}

void OstraServices::init() {
    RL_ASSERT_MAIN_THREAD();
    accessor_ = std::make_shared<OstraHTTPAccessor>();
    // The recorder and the uploader are the process's own; the hub keeps them.
    locationService_ = OstraLocationService::sharedInstance();
    syncService_ = OstraSyncService::sharedInstance();
    // Reads the identifiers that registerForDeviceID and registerForDeviceToken send later; a post
    // before this would carry empty ones.
    getDeviceID();
    trackAPNEnabled();
    std::weak_ptr<OstraServices> weak = weak_from_this();
    // The callback holds the hub weakly: a strong reference would make timer and hub keep each
    // other alive.
    timer_ = core::Timer::scheduled(kCheckInterval, true, [weak](core::Timer&) {
        if (auto self = weak.lock()) self->checkNotificationAndSNSConnection();
    });
}

std::shared_ptr<OstraJsonRequest> OstraServices::makeRequest(const std::string& path, int tag) {
    auto request = OstraJsonRequest::requestWithURL(ostraAPIURL(path));
    // The tag selects the case in the reply switches, and on one accessor a new request cancels an
    // older one with the same tag. Give a new kind of request a tag of its own.
    request->tag = tag;
    request->delegate = weak_from_this();
    return request;
}

void OstraServices::start(const std::shared_ptr<OstraRequest>& request) { accessor_->startAsyncRequest(request); }

// ---- Unread count, social links, read mark, push settings ----

void OstraServices::checkNotificationAndSNSConnection() {
    RL_ASSERT_MAIN_THREAD();
    // The timer runs on while nobody is signed in; such a round sends nothing.
    if (!servicesSignedInUser()) return;
    checkNotification();
    checkSNSConnection();
}

void OstraServices::checkNotification() {
    RL_ASSERT_MAIN_THREAD();
    auto request = makeRequest("accounts/notifications/v2/count/", kTagUnreadCount);
    // No message for a poll the user did not start: requestDidFail asks each request to show its
    // network error.
    request->networkErrorMessage = std::nullopt;
    start(request);
}

void OstraServices::checkSNSConnection() {
    RL_ASSERT_MAIN_THREAD();
    auto request = OstraJsonRequest::requestWithURL(ostraAPIURL("accounts/check_sync/"));
    request->setSucceedBlock([](std::shared_ptr<OstraJsonResponse> response) {
        const Json* answer = response ? response->responseJSON() : nullptr;
        // Read when the answer comes, as the user may have signed out since the request went.
        auto user = servicesSignedInUser();
        if (!user || !answer || !answer->is_object()) return;
        // Replaces the whole setting, including a mark loginSucceed has made, so a network absent
        // from the answer no longer counts as linked.
        user->snsSetting = *answer;
    });
    start(request);
}

void OstraServices::readNotification(const std::shared_ptr<OstraNotificationInfo>& notification) {
    RL_ASSERT_MAIN_THREAD();
    if (!notification) return;
    // The badge is lowered in requestDidSucceed, once the server has confirmed the read mark.
    auto request = makeRequest("accounts/read_notification/", kTagReadNotification);
    request->setPostValue(notification->notificationId, "id");
    start(request);
}

void OstraServices::changeNotification(const std::string& key, bool status) {
    RL_ASSERT_MAIN_THREAD();
    auto request = makeRequest("/accounts/update_push_notifications/", kTagPushSetting);
    // The setting's key is the field's name: the arguments are value first, then key. A failure
    // brings a toast; a success says nothing.
    request->setPostValue(status ? 1 : 0, key);
    start(request);
}

// ---- Version check ----

void OstraServices::checkNewVersion() {
    RL_ASSERT_MAIN_THREAD();
    // The version is escaped for a query; version 2.1 on a phone gives
    // "check_version/?version=2.1".
    const char* format = core::Device::isPad() ? "ipad/check_version/?version=%@" : "check_version/?version=%@";
    auto request = makeRequest(core::format(format, core::percentEscapeQueryValue(core::Bundle::shortVersion())),
                               kTagCheckVersion);
    // A cached answer could hide a release that has come out since.
    request->disableCache = true;
    request->networkErrorMessage = std::nullopt;
    start(request);
}

void OstraServices::versionChecked(const Json& answer) {
    const Json* duration = core::field(answer, "duration");
    // The server gives the least time between two prompts in hours: 24 becomes 86400 seconds. A
    // missing or zero duration means no prompt.
    double interval = core::isMissing(duration) ? 0 : core::toDouble(duration) * 3600.0;
    auto defaults = core::UserDefaults::standardUserDefaults();
    auto last = defaults->dateForKey(kCheckUpgradeDateKey);
    const auto now = core::Date::now();
    bool shown = false;
    // With 86400 seconds, a prompt 10 hours ago (36000) keeps this one back. The date is set when
    // the alert is shown, so either button starts the wait anew.
    if (interval > 0 && (!last || now.timeIntervalSinceDate(*last) > interval)) {
        showAlert(kTagCheckVersion, core::localized("HAS_NEW_VERSION"), core::optionalString(answer, "prompt"),
                  "NEXT_TIME", "UPDATE_NOW");
        defaults->setDate(now, kCheckUpgradeDateKey);
        shown = true;
    }
    if (checkUpdateAction) {
        // One use only: the hook is emptied before it runs, so it can set a successor. It learns
        // whether the alert was shown.
        auto action = std::move(checkUpdateAction);
        checkUpdateAction = nullptr;
        action(shown);
    }
}

// ---- Trips ----

void OstraServices::removeTrip(const std::shared_ptr<OstraTrip>& trip) {
    RL_ASSERT_MAIN_THREAD();
    if (!trip) return;
    auto model = OstraModel::sharedInstance();
    // A trip the server knows is removed there first, and the local side waits for the answer; one
    // it does not know is dropped at once.
    if (trip->isCreatedInServer()) {
        auto request = makeRequest("trips/delete/", kTagRemoveTrip);
        request->setPostValue(trip->travelId, "id");
        // Kept with the request because the reply handler needs the id for its notifications and
        // for the current trip.
        request->userinfo["id"] = trip->travelId;
        request->titleForErrorMsg = core::localized("ERROR_REMOVE_TRIP_FAIL");
        // An accessor of its own: on the hub's, a second removal would cancel
        // the first (same tag) and report it failed although the server may
        // have removed that trip.
        auto removal = std::make_shared<OstraHTTPAccessor>();
        // The list keeps the accessor alive until removeTripAnswered erases it.
        removals_.push_back(removal);
        removal->startAsyncRequest(request);
        return;
    }
    auto current = model->currentTripInfo();
    if (current && current->travelId == trip->travelId) model->clearCurrentTrip();
    core::NotificationCenter::defaultCenter()->post(V_REMOVE_TRAVEL_SUCCEED);
}

void OstraServices::removeTripAnswered(const std::shared_ptr<OstraRequest>& request, bool succeeded) {
    // The removal's accessor goes once its answer has been delivered whole.
    if (auto removal = request->owner.lock()) {
        std::weak_ptr<OstraServices> weak = weak_from_this();
        // Erasing at once could destroy the accessor while it is still calling this method; the
        // block's own pointer holds it until the main loop comes round.
        core::dispatchMain([weak, removal] {
            if (auto self = weak.lock()) std::erase(self->removals_, removal);
        });
    }
    const uint64_t id = core::toId(core::field(request->userinfo, "id"));
    core::UserInfo info(Json{{"filterkey", id}});
    if (!succeeded) {
        core::NotificationCenter::defaultCenter()->post(V_REMOVE_TRAVEL_FAILED, nullptr, info);
        return;
    }
    auto model = OstraModel::sharedInstance();
    auto current = model->currentTripInfo();
    // Compared by id again, since the current trip may have changed while the request was under
    // way.
    if (current && current->travelId == id) model->clearCurrentTrip();
    core::NotificationCenter::defaultCenter()->post(V_REMOVE_TRAVEL_SUCCEED, nullptr, info);
}

void OstraServices::markPhotoAsCover(const std::shared_ptr<OstraWaypoint>& waypoint) {
    RL_ASSERT_MAIN_THREAD();
    if (!waypoint) return;
    // Noted before the flag is set below, or the last test would always see a cover.
    const bool wasCover = waypoint->cover;
    // Without both server ids the request would name trip or waypoint 0.
    if (!waypoint->needSyncToServer() && waypoint->travelId != 0 && waypoint->remoteId != 0) {
        auto request = makeRequest(core::format("trips/%llu/change_cover/", waypoint->travelId), kTagMarkCover);
        request->setPostValue(waypoint->remoteId, "waypoint_id");
        start(request);
        waypoint->cover = true;
    }
    auto model = OstraModel::sharedInstance();
    auto current = model->currentTripInfo();
    // Only the current trip has its waypoints at hand here; for another trip the work ends with
    // the request.
    if (!current || current->travelId != waypoint->travelId) return;
    for (size_t i = 0; i < current->points.size(); ++i) {
        // A point kept as a row is judged by its flag first, so among rows points[i] is reached
        // only for those marked as cover.
        if (current->points.isRow(i) && !current->points.row(i).has(OstraTrackRow::Cover)) continue;
        const auto& point = current->points[i];
        if (!point || point == waypoint || !point->cover) continue;
        // The old cover loses its mark and is flagged as edited; the loop stops there, as a trip
        // has one cover at most.
        point->cover = false;
        point->markEdited(OstraWaypointField::Cover);
        break;
    }
    // Also reached by a waypoint that skipped the request, for lack of a server id or because it
    // still needs syncing.
    waypoint->cover = true;
    if (!wasCover) waypoint->markEdited(OstraWaypointField::Cover);  // already the cover: nothing to send
    if (model->localCache) model->localCache->saveCurrentTripWaypoints();
}

// ---- Device ----

std::string OstraServices::macAddressFromInterfaces() {
    auto list = core::Device::networkInterfaces();
    if (!list.ok()) {
        core::logWarning(kServicesLog, "ioctl error: " + list.error().message);
        return "";
    }
    // The up IPv4 interfaces, once per name in list order, with the first
    // hardware address listed for that name.
    struct Entry {
        std::string name;
        std::string hardware;
    };
    std::vector<Entry> entries;
    // "en0:1" is cut to "en0" and joined with a record of that name just before it. Only
    // neighbours are compared, so this relies on the list keeping one interface's records
    // together.
    std::string previous;
    for (const auto& record : *list) {
        if (record.family != core::InterfaceAddress::Family::IPv4) continue;
        std::string name = record.name.substr(0, record.name.find(':'));
        if (name == previous) continue;
        previous = name;
        // previous is set before this test, so further records of an interface that is down are
        // passed over as well.
        if (!record.up) continue;
        entries.push_back({name, ""});
    }
    for (const auto& record : *list) {
        if (record.family != core::InterfaceAddress::Family::Link) continue;
        // Upper-cased first: the comparison with kFixedHardwareAddress below is by exact text.
        std::string hardware = upperHardwareAddress(record.address);
        if (hardware.empty()) continue;
        for (auto& entry : entries)
            if (entry.name == record.name && entry.hardware.empty()) {
                entry.hardware = hardware;
                break;
            }
    }
    std::string mac;
    for (const auto& entry : entries) {
        // Wants a name starting with "en" and a known address other than the fixed one. The loop
        // does not stop at a match: with en0 and en1 both usable, listed in that order, en1's
        // address is returned.
        if (entry.name.rfind("en", 0) != 0 || entry.hardware.empty() || entry.hardware == kFixedHardwareAddress)
            continue;
        mac = entry.hardware;
        // "00:1B:2C:3D:4E:5F" is returned as "001B2C3D4E5F".
        mac.erase(std::remove(mac.begin(), mac.end(), ':'), mac.end());
    }
    return mac;
}

void OstraServices::getDeviceID() {
    // Read once per hub; later calls keep the first values, even if those were empty.
    if (deviceIdRead_) return;
    deviceIdRead_ = true;
    advertisingIdentifier_ = core::Device::advertisingIdentifier();
    macAddress_ = macAddressFromInterfaces();
}

void OstraServices::trackAPNEnabled() {
    auto report = [] {
        auto app = ui::Application::sharedApplication();
        // isRegisteredForRemoteNotifications exists from iOS 8 on; before that, any enabled
        // notification type counts as on.
        bool enabled = core::Device::compareSystemVersion("8.0") < 0 ? app->enabledRemoteNotificationTypes() != 0
                                                                     : app->isRegisteredForRemoteNotifications();
        outside::Analytics::event(enabled ? "推送已被打开" : "推送已被关闭");
    };
    // Off the main loop the report still runs there, a second later.
    core::RunLoop::main().postAfter(1.0, report);
}

void OstraServices::registerForDeviceID() {
    RL_ASSERT_MAIN_THREAD();
    auto model = OstraModel::sharedInstance();
    // Sent even without a push token, as an empty text; registerForDeviceToken stays silent in
    // that case.
    Json fields = {{"token", model->deviceToken.value_or("")},
                   {"uuid", advertisingIdentifier_},
                   {"mac_address", macAddress_},
                   {"newly_installed", RLTutorialManager::shared()->hasInstalled() ? 0 : 1}};
    RLInterfaceManager::shared()->post("add_device_token/", fields, nullptr, nullptr);
}

void OstraServices::registerForDeviceToken() {
    RL_ASSERT_MAIN_THREAD();
    auto model = OstraModel::sharedInstance();
    if (!model->deviceToken) return;
    Json fields = {{"token", *model->deviceToken},
                   {"uuid", advertisingIdentifier_},
                   {"macaddress", macAddress_},
                   {"newly_installed", RLTutorialManager::shared()->hasInstalled()}};
    // Chosen by whether a user is signed in at this moment, so a call before sign-in does not
    // reach the accounts path.
    const char* path = model->currentUserInfo() ? "accounts/add_device_token/" : "add_device_token/";
    RLInterfaceManager::shared()->post(path, fields, nullptr, nullptr);
}

// ---- Prompts ----

void OstraServices::showAlert(int tag, const std::optional<std::string>& title,
                              const std::optional<std::string>& message, const std::string& cancel,
                              const std::string& other) {
    // title and message are finished texts, while cancel and other are keys localized here; a key
    // passed as the message would not be looked up.
    auto alert =
        ui::AlertView::create(title, message, shared_from_this(), core::localized(cancel), {core::localized(other)});
    alert->tag = tag;
    alert->show();
}

// The prompts wait their turn: never a second dialog over a sheet or alert.
// Over a web page the sign-up prompt is the page's to ask for (its sign-in
// command): the app's own would come unasked, and a page that signs
// readers up to something of its own would seem to ask twice. Over the
// sign-in or sign-up the user is signing up already: not asked.
void OstraServices::askForSignUp() {
    RL_ASSERT_MAIN_THREAD();
    std::weak_ptr<OstraServices> weak = weak_from_this();
    DialogTurn::askWhenClear([weak] {
        auto self = weak.lock();
        // Asked again here, as the user may have signed in while the prompt waited for its turn.
        if (!self || OstraModel::sharedInstance()->currentUserInfo()) return;
        if (shell::webPageOnTop() || shell::signInOnScreen()) return;
        self->showAlert(kTagSignUp, std::nullopt,
                        core::localized(core::Device::isPad() ? "IPAD_ASK_FOR_SIGN_UP" : "ASK_FOR_SIGN_UP"), "CANCEL",
                        "SIGN_UP");
    });
}

void OstraServices::askForRating() {
    RL_ASSERT_MAIN_THREAD();
    auto rated = [] { return core::UserDefaults::standardUserDefaults()->boolForKey(kRateKey); };
    // Tested now to avoid waiting for nothing, and again at the turn, when an earlier prompt may
    // have been answered.
    if (rated()) return;
    std::weak_ptr<OstraServices> weak = weak_from_this();
    DialogTurn::askWhenClear([weak, rated] {
        auto self = weak.lock();
        if (!self || rated()) return;
        self->showAlert(kTagRating, std::nullopt, core::localized("PROFILE_LIKE_US"), "LATER", "RATE");
    });
}

void OstraServices::askForSharingWithFriends() {
    RL_ASSERT_MAIN_THREAD();
    if (core::Device::isPad()) return;
    auto user = servicesSignedInUser();
    if (!user || !user->connectedTo("sina")) return;
    // Without the service a share cannot work: the question waits for a
    // later exit with a network, as it does after "Later" for the run.
    if (shareAppPutOff_ || !RLInterfaceManager::shared()->isOnline()) return;
    auto defaults = core::UserDefaults::standardUserDefaults();
    if (defaults->boolForKey(kShareFriendsKey)) return;
    // Set before the alert is up, so a second call cannot queue another one, and leaving the
    // prompt by its cancel button keeps it from coming back. The "Later" button clears the flag
    // again.
    defaults->setBool(true, kShareFriendsKey);
    defaults->synchronizeOrLog();
    std::weak_ptr<OstraServices> weak = weak_from_this();
    // Over a web page it would seem the page's own: it waits for an app screen.
    DialogTurn::askWhenClear(
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            // Built by hand, as showAlert has room for one button besides cancel. SHARE_NOW is the
            // first other button and LATER the one after it, which the click handler relies on.
            auto alert = ui::AlertView::create(std::nullopt, core::localized("SHARE_APP_TO_FRIENDS"), self,
                                               core::localized("NO_MORE_PROMPT"),
                                               {core::localized("SHARE_NOW"), core::localized("LATER")});
            alert->tag = kTagShareApp;
            alert->show();
        },
        DialogTurn::Asked::Anyway, DialogTurn::Over::AppScreens);
}

void OstraServices::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    RL_ASSERT_MAIN_THREAD();
    // Must come before the test below, which drops any index but the first other button.
    if (alert.tag == kTagShareApp && index == alert.firstOtherButtonIndex() + 1) {
        // "Later": asked again at a later launch.
        shareAppPutOff_ = true;
        auto defaults = core::UserDefaults::standardUserDefaults();
        defaults->setBool(false, kShareFriendsKey);
        defaults->synchronizeOrLog();
        return;
    }
    if (index != alert.firstOtherButtonIndex()) return;
    switch (alert.tag) {
    case kTagCheckVersion:
        ui::Application::sharedApplication()->openURL(kAppStoreURL);
        break;
    case kTagRating: {
        ui::Application::sharedApplication()->openURL(kAppStoreURL);
        auto defaults = core::UserDefaults::standardUserDefaults();
        // Set as soon as the store is opened; whether the user rates there is not known.
        defaults->setBool(true, kRateKey);
        defaults->synchronizeOrLog();
        break;
    }
    case kTagSignUp:
        if (core::Device::idiom() != core::Idiom::Phone)
            core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_AUTH_SHOW);
        else
            (void)OstraModel::sharedInstance()->showLoginPrompt();
        break;
    // The posts use these tags too: a failed one leads requestDidFail to ask again.
    case kTagSharePassports:
        doSharePassportsIfPossible();
        break;
    case kTagShareMileage:
        doShareMileagesIfPossible();
        break;
    case kTagShareApp:
        selectForSharingWithFriends();
        break;
    default:
        break;
    }
}

void OstraServices::checkDestinationUpdates() {
    RL_ASSERT_MAIN_THREAD();
    if (core::Device::isPad()) return;
    auto request = OstraJsonRequest::requestWithURL(ostraAPIURL("destination/last_modified/"));
    request->disableCache = true;
    request->networkErrorMessage = std::nullopt;
    request->setSucceedBlock([](std::shared_ptr<OstraJsonResponse> response) {
        const Json* answer = response ? response->responseJSON() : nullptr;
        if (!answer || !answer->is_object()) return;
        auto serverDate = OstraModel::dateFromNumber(core::field(*answer, "last_modified"));
        auto stored = core::UserDefaults::standardUserDefaults()->dateForKey(RLDestinationUpdateDateKey);
        // Without a stored date nothing is posted. The stored date is not moved here, so each
        // check posts again until it is written elsewhere.
        if (serverDate && stored && *stored < *serverDate)
            core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_DESTINATION_UPDATE);
    });
    start(request);
}

// ---- Replies ----

void OstraServices::requestDidSucceed(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) {
    RL_ASSERT_MAIN_THREAD();
    const Json* answer = response ? response->responseDictionary() : nullptr;
    static const Json kEmpty = Json::object();
    // Lets the cases read fields without a null test. signOnAnswered gets the raw pointer instead,
    // because it must tell a missing answer from an empty one.
    const Json& json = answer && answer->is_object() ? *answer : kEmpty;
    auto model = OstraModel::sharedInstance();
    switch (request->tag) {
    case kTagUnreadCount: {
        // A count that is missing, negative or not a number (nor the text of
        // one) leaves the badge as it is.
        const Json* count = core::field(json, "notification_count");
        if (core::isMissing(count)) break;
        if (count->is_string()) {
            const auto& text = count->get_ref<const std::string&>();
            // all_of is true for an empty text, hence the separate test; a sign fails isdigit, so
            // "12" passes and "-3" does not.
            if (text.empty() || !std::all_of(text.begin(), text.end(), ::isdigit)) break;
        } else if (!count->is_number()) {
            break;
        }
        int64_t value = core::toInt(count, -1);
        // Capped before the cast, which would otherwise wrap: 4294967296 would become 0.
        if (value >= 0) model->setNotification_count(static_cast<unsigned>(std::min<int64_t>(value, UINT32_MAX)));
        break;
    }
    case kTagReadNotification:
        // The count is unsigned: taking 1 from 0 would wrap to a huge badge.
        if (model->notification_count() != 0) model->setNotification_count(model->notification_count() - 1);
        break;
    case kTagRemoveTrip:
        removeTripAnswered(request, true);
        break;
    case kTagCheckVersion:
        versionChecked(json);
        break;
    case kTagMarkCover:
        toast("INFO_UPLOAD_COVER");
        break;
    case kTagSharePassports:
    case kTagShareMileage:
        toast("SHARE_SUCCEED");
        break;
    case kTagSinaSignOn:
    case kTagTencentSignOn:
    case kTagQQSignOn:
        signOnAnswered(request, answer);
        break;
    default:
        break;
    }
}

void OstraServices::requestDidFail(std::shared_ptr<OstraRequest> request, const core::Error* error,
                                   std::shared_ptr<OstraResponse> response) {
    RL_ASSERT_MAIN_THREAD();
    (void)error, (void)response;
    // Comes first for every tag; what follows is the extra reaction of some.
    request->showNetworkErrorIfNeeded();
    switch (request->tag) {
    case kTagRemoveTrip:
        removeTripAnswered(request, false);
        break;
    case kTagPushSetting:
        toast("ERROR_PUSHNOTIFICATION_SETTING_FAIL");
        break;
    case kTagSharePassports:
        askForSharePassports();
        break;
    case kTagShareMileage:
        askForShareMileage();
        break;
    case kTagSinaSignOn:
        loginFailed(OstraSocialNetwork::SinaWeibo);
        break;
    case kTagTencentSignOn:
        loginFailed(OstraSocialNetwork::TencentWeibo);
        break;
    case kTagQQSignOn:
        loginFailed(OstraSocialNetwork::QQ);
        break;
    default:
        break;
    }
}

void OstraServices::requestDidCancel(std::shared_ptr<OstraRequest> request) {
    RL_ASSERT_MAIN_THREAD();
    // A cancelled removal is reported as failed, so listeners waiting on that trip hear an
    // outcome. Other requests are dropped silently.
    if (request->tag == kTagRemoveTrip) removeTripAnswered(request, false);
}

// ---- Wiring ----

void wireServices() {
    // Looked up at each call: wiring alone does not create the hub, the first slot used does.
    auto hub = [] { return OstraServices::sharedInstance(); };
    auto& slots = OstraServicesHooks::shared();
    slots.shareNewMilageWithTrip = [hub](const std::shared_ptr<OstraTrip>& trip) {
        hub()->shareNewMilageWithTrip(trip);
    };
    slots.shareFinishedTrip = [hub](const std::shared_ptr<OstraTrip>& trip) { hub()->shareFinishedTrip(trip); };
    slots.reportShareToWeixin = [hub](uint64_t tripId, bool isSession) {
        hub()->reportShareToWeixin(tripId, isSession);
    };
    slots.shareImage = [hub](const std::shared_ptr<const gfx::Image>& image, const std::string& title,
                             const std::string& url, OstraShareTarget target, bool isPath) {
        // A null pointer becomes an empty optional; otherwise the image object itself is copied.
        std::optional<gfx::Image> copy;
        if (image) copy = *image;
        hub()->shareImage(copy, title, url, static_cast<int>(target), isPath);
    };
    slots.registerForDeviceID = [hub] { hub()->registerForDeviceID(); };
    slots.fetchSplashImage = [hub] { hub()->fetchSplashImage(); };
    slots.showSplashImage = [hub] { hub()->showSplashImage(); };
    slots.checkNewVersion = [hub] { hub()->checkNewVersion(); };
    slots.readNotification = [hub](const std::shared_ptr<OstraNotificationInfo>& notification) {
        hub()->readNotification(notification);
    };
    slots.handleTencentWeiboURL = [hub](const std::string& url) { return hub()->handleTencentWeiboURL(url); };
    slots.handleSinaWeiboURL = [hub](const std::string& url) { return hub()->handleSinaWeiboURL(url); };
    slots.askForSignUp = [hub] { hub()->askForSignUp(); };
    slots.askForRating = [hub] { hub()->askForRating(); };
    slots.askForSharingWithFriends = [hub] { hub()->askForSharingWithFriends(); };
    slots.removeTrip = [hub](const std::shared_ptr<OstraTrip>& trip) { hub()->removeTrip(trip); };
    slots.markPhotoAsCover = [hub](const std::shared_ptr<OstraWaypoint>& waypoint) {
        hub()->markPhotoAsCover(waypoint);
    };

    auto& model = OstraModelServices::shared();
    model.registerForDeviceToken = [hub] { hub()->registerForDeviceToken(); };
    model.checkNotificationAndSNSConnection = [hub] { hub()->checkNotificationAndSNSConnection(); };
    model.checkSNSConnection = [hub] { hub()->checkSNSConnection(); };
    model.logoutSelfForPushnotification = [hub] { hub()->logoutSelfForPushnotification(); };
    model.shareNewPassport = [hub](std::shared_ptr<OstraPassportInfo> passport) { hub()->shareNewPassport(passport); };
}

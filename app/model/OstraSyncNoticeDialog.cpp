/*
 * Turns a sync notice into an alert: a title, a message and the buttons its kind allows. show
 * picks the buttons and their actions, title and message supply the texts, and itemName names a
 * skipped item within its message. User texts are shortened for display, while the actions work on
 * the full text. The answers that keep or drop something go to the shared sync service, and the
 * caller's callback then lets the editor refresh.
 */
#include "app/model/OstraSyncNoticeDialog.h"

#include <memory>
#include <vector>

#include "app/category/NSString+Ostra.h"
#include "app/model/OstraSyncService.h"
#include "app/model/OstraWaypoint.h"
#include "app/widgets/RLAlertView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Strings.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Toast.h"

namespace OstraSyncNoticeDialog {

namespace {

// A text as a message quotes it: trimmed, at most this many UTF-16 units.
constexpr size_t kQuotedLength = 80;

// Length is measured after trimming. A text of 80 units stays whole; one of 100 is cut to 79 plus
// the ellipsis, 80 in total. The second trim removes a space left at the cut, which can make the
// result shorter.
std::string quoted(const std::string& text) {
    const std::string trimmed = core::trimWhitespace(text);
    if (core::utf16Length(trimmed) <= kQuotedLength) return trimmed;
    return core::trimWhitespace(core::utf16Prefix(trimmed, kQuotedLength - 1)) + "…";
}

bool hasWords(const OstraSyncNotice& notice) { return !core::trimWhitespace(notice.words).empty(); }

}  // namespace

// Goes by the step first, and looks at the item just for a waypoint. CreateTrip and None share the
// last return, which names the trip itself.
std::string itemName(const OstraSyncNotice& notice) {
    switch (notice.step) {
        case OstraSyncStep::Waypoint:
            // The note wins over the photo, so a captioned photo is called by its words. A null
            // item, or one of another class, falls through to the general word for a moment.
            if (auto point = std::dynamic_pointer_cast<OstraWaypoint>(notice.item)) {
                if (point->note && !core::trimWhitespace(*point->note).empty())
                    return "“" + quoted(*point->note) + "”";
                if (point->hasPhoto()) return core::localized("SYNC_ITEM_PHOTO");
            }
            return core::localized("SYNC_ITEM_MOMENT");
        case OstraSyncStep::Trackpoints: return core::localized("SYNC_ITEM_TRACK");
        case OstraSyncStep::Flight: return core::localized("SYNC_ITEM_FLIGHT");
        case OstraSyncStep::Stay: return core::localized("SYNC_ITEM_STAY");
        case OstraSyncStep::Tip: return core::localized("SYNC_ITEM_TIP");
        case OstraSyncStep::UpdateTrip: return core::localized("SYNC_ITEM_TRIP_NAME");
        case OstraSyncStep::CompleteTrip: return core::localized("SYNC_ITEM_TRIP_END");
        case OstraSyncStep::CreateTrip:
        case OstraSyncStep::None: break;
    }
    return core::localized("SYNC_ITEM_TRIP");
}

std::string title(const OstraSyncNotice& notice) {
    switch (notice.kind) {
        case OstraSyncNoticeKind::EditReplaced: return core::localized("SYNC_EDIT_REPLACED_TITLE");
        case OstraSyncNoticeKind::WaypointGone: return core::localized("SYNC_WAYPOINT_GONE_TITLE");
        case OstraSyncNoticeKind::TripRemoved: return core::localized("SYNC_TRIP_REMOVED_TITLE");
        case OstraSyncNoticeKind::ItemSkipped: return core::localized("SYNC_ITEM_SKIPPED_TITLE");
        case OstraSyncNoticeKind::NameReplaced: return core::localized("SYNC_NAME_REPLACED_TITLE");
    }
    // Reached just for a value outside the enum, since the switch handles every kind.
    return {};
}

std::string message(const OstraSyncNotice& notice) {
    switch (notice.kind) {
        case OstraSyncNoticeKind::EditReplaced:
            return hasWords(notice) ? core::localizedFormat("SYNC_EDIT_REPLACED", quoted(notice.words))
                                    : core::localized("SYNC_EDIT_REPLACED_PLAIN");
        case OstraSyncNoticeKind::WaypointGone:
            return hasWords(notice) ? core::localizedFormat("SYNC_WAYPOINT_GONE_TEXT", quoted(notice.words))
                                    : core::localized("SYNC_WAYPOINT_GONE");
        case OstraSyncNoticeKind::TripRemoved:
            // The trip's name goes in first and the counted items second; the localized format
            // must take them in that order.
            return notice.unsent > 0 ? core::localizedFormat("SYNC_TRIP_REMOVED_UNSENT", quoted(notice.words),
                                                             Ostra::localizedCount("SYNC_N_ITEMS_PLURAL",
                                                                                   static_cast<int64_t>(notice.unsent)))
                                     : core::localizedFormat("SYNC_TRIP_REMOVED_ALL_SENT", quoted(notice.words));
        case OstraSyncNoticeKind::ItemSkipped: {
            const std::string prompt = core::trimWhitespace(notice.prompt);
            if (prompt.empty()) return core::localizedFormat("SYNC_ITEM_SKIPPED_PLAIN", itemName(notice));
            // back() needs the empty check above it. "Title too long" becomes "Title too long.",
            // while "Try again!" keeps its own ending.
            const char last = prompt.back();
            return core::localizedFormat("SYNC_ITEM_SKIPPED", itemName(notice),
                                         last == '.' || last == '!' || last == '?' ? prompt : prompt + ".");
        }
        case OstraSyncNoticeKind::NameReplaced:
            // The name the service keeps comes first, the one this device sent second.
            return core::localizedFormat("SYNC_NAME_REPLACED", quoted(notice.kept), quoted(notice.words));
    }
    return {};
}

void show(const OstraSyncNotice& notice, std::function<void()> changed) {
    std::optional<std::string> cancel = core::localized("GOT_IT");
    std::vector<std::string> others;
    std::function<void()> onOther, onCancel;
    auto service = OstraSyncService::sharedInstance();
    switch (notice.kind) {
        case OstraSyncNoticeKind::EditReplaced:
            if (hasWords(notice)) {
                others = {core::localized("SYNC_COPY_MY_WORDS")};
                // The words are copied into the action because it runs when the user answers,
                // after show has returned. The pasteboard gets the whole text, not the 80-unit
                // quote.
                onOther = [words = notice.words] {
                    ui::Pasteboard::generalPasteboard()->setString(words);
                    ui::Toast::show(core::localized("SYNC_WORDS_COPIED"), ui::ToastPosition::Center,
                                    ui::Toast::kDefaultDurationMs);
                };
            }
            break;
        case OstraSyncNoticeKind::WaypointGone:
            if (hasWords(notice)) {
                cancel = core::localized("SYNC_LET_IT_GO");
                others = {core::localized("SYNC_KEEP_AS_NEW_MOMENT")};
                // The captured notice holds shared pointers to the trip and waypoint, so both last
                // until the answer. `changed` runs just when a new moment was really made; a null
                // result leaves the editor alone.
                onOther = [notice, changed] {
                    if (OstraSyncService::sharedInstance()->keepGoneWaypointText(notice) && changed) changed();
                };
            }
            break;
        case OstraSyncNoticeKind::TripRemoved:
            // Set for both layouts: with nothing unsent, the single "Got it" button is the cancel
            // button and lets the trip go.
            onCancel = [] { OstraSyncService::sharedInstance()->letRemovedTripGo(); };
            if (notice.unsent > 0) {
                cancel = core::localized("SYNC_LET_IT_GO");
                others = {core::localized("SYNC_KEEP_AS_NEW_TRIP")};
                onOther = [changed] {
                    OstraSyncService::sharedInstance()->keepRemovedTripAsNew();
                    if (changed) changed();
                };
            }
            break;
        case OstraSyncNoticeKind::ItemSkipped:
        case OstraSyncNoticeKind::NameReplaced: break;
    }
    // The button index can be ignored because `others` holds at most one entry. An action left
    // empty above makes its button simply close the alert.
    RLAlertView::showWithTitle(
        title(notice), message(notice), cancel, others,
        [onOther](int, int) {
            if (onOther) onOther();
        },
        [onCancel] {
            if (onCancel) onCancel();
        });
}

}  // namespace OstraSyncNoticeDialog

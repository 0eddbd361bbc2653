// The per-user message histories and the request delegate, both kept in the
// user defaults.
#include "app/model/OstraLocalCache+Internal.h"
#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModelHooks.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraRequest.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/UserDefaults.h"

using localcache::idText;

// --- Message history ----------------------------------------------------------

std::string OstraLocalCache::ownUserIdText() const {
    // The id prefixes the history and oldest-message keys below, so each account has its own
    // entries. With no hook set or no current user, the prefix is the text "(null)": the history
    // then sits under "(null)-MH".
    auto& hooks = OstraModelHooks::shared();
    auto user = hooks.currentUserInfo ? hooks.currentUserInfo() : nullptr;
    return user ? idText(user->userId) : "(null)";
}

namespace {

using Conversations = std::map<std::string, std::vector<std::shared_ptr<core::Archivable>>>;

// The history is kept as {"users": [other user ids], "<id>": [messages]}.
// nullopt when a stored history cannot be read.
std::optional<Conversations> readConversations(const std::string& key) {
    Conversations conversations;
    auto defaults = core::UserDefaults::standardUserDefaults();
    auto data = defaults->dataForKey(key);
    if (!data) {
        // No entry at all is an empty history, which a save may start from; an entry that yields
        // no data counts as unreadable, so the caller can tell the two apart.
        if (core::isMissing(defaults->objectForKey(key))) return conversations;
        return std::nullopt;
    }
    auto coder = core::KeyedUnarchiver::forReadingWithData(*data);
    if (!coder) return std::nullopt;
    const Json users = (*coder)->decodeJsonForKey("users");
    if (!users.is_array()) return std::nullopt;
    for (const auto& user : users) {
        // An id that is not text is skipped, and since a save encodes only what was read here, it
        // is gone from the list after the next one.
        if (!user.is_string()) continue;
        conversations[user.get<std::string>()] = (*coder)->decodeArrayForKey(user.get<std::string>());
    }
    return conversations;
}

}  // namespace

// An unreadable history, an unknown user and an empty list all come back as nullopt.
std::optional<std::vector<std::shared_ptr<core::Archivable>>> OstraLocalCache::archivedMessageHistory(uint64_t userId) {
    auto conversations = readConversations(ownUserIdText() + "-MH");
    if (!conversations) return std::nullopt;
    auto it = conversations->find(idText(userId));
    if (it == conversations->end() || it->second.empty()) return std::nullopt;
    // The map is local and about to go, so the list is moved out instead of copied.
    return std::move(it->second);
}

// All conversations share one archive, so saving one reads and encodes the others again too.
void OstraLocalCache::setArchivedMessages(const std::vector<std::shared_ptr<core::Archivable>>& messages,
                                          uint64_t receiverId) {
    // An empty list leaves the stored conversation as it was; it does not clear it.
    if (messages.empty()) return;
    const std::string key = ownUserIdText() + "-MH";
    auto defaults = core::UserDefaults::standardUserDefaults();
    auto stored = readConversations(key);
    // Histories that cannot be read are kept aside, not replaced by this one.
    if (!stored) (void)defaults->keepAside(key);
    Conversations conversations = stored.value_or(Conversations{});
    // Replaces this user's list, never appends: the caller passes the full history to keep.
    conversations[idText(receiverId)] = messages;

    core::KeyedArchiver archiver;
    Json users = Json::array();
    // Each list goes under its user's id, and the ids are gathered on the way because the reader
    // finds the lists only through "users".
    for (const auto& [user, list] : conversations) {
        users.push_back(user);
        archiver.encodeArray(list, user);
    }
    archiver.encodeJson(users, "users");
    auto data = archiver.encodedData();
    if (!data) return;  // keep what was stored
    defaults->setData(*data, key);
    defaults->synchronizeOrLog();
}

// Kept outside the history archive, one entry per pair: user 7 talking with user 42 uses
// "7-42-FIRST_MID".
Json OstraLocalCache::oldestMessageIdWithUserId(uint64_t userId) {
    return core::UserDefaults::standardUserDefaults()->objectForKey(ownUserIdText() + "-" + idText(userId) +
                                                                     "-FIRST_MID");
}

void OstraLocalCache::setOldestMessageId(const Json& messageId, uint64_t WithUserId) {
    auto defaults = core::UserDefaults::standardUserDefaults();
    defaults->setObject(messageId, ownUserIdText() + "-" + idText(WithUserId) + "-FIRST_MID");
    defaults->synchronizeOrLog();
}

// --- Request delegate ---------------------------------------------------------

void OstraLocalCache::requestDidSucceed(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse>) {
    if (!request) return;
    // One branch is a temporary, so the result is a copy, which the const reference keeps alive to
    // the end of the method.
    const Json& waypoint = request->userinfo.is_object() && request->userinfo.contains("waypoint")
                               ? request->userinfo["waypoint"]
                               : Json();
    std::string localId;
    // The waypoint may be given as its local id or as an object holding one; any other form leaves
    // the id empty and nothing is removed.
    if (waypoint.is_string()) localId = waypoint.get<std::string>();
    else if (waypoint.is_object() && waypoint.contains("localId") && waypoint["localId"].is_string())
        localId = waypoint["localId"].get<std::string>();
    if (localId.empty()) return;
    auto defaults = core::UserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(localId);
    defaults->synchronizeOrLog();
}

// Only success removes the entry under the waypoint's local id; after a failure it stays.
void OstraLocalCache::requestDidFail(std::shared_ptr<OstraRequest>, const core::Error*,
                                     std::shared_ptr<OstraResponse>) {}

void OstraLocalCache::requestDidCancel(std::shared_ptr<OstraRequest>) {}

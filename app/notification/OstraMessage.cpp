/*
 * Fetches or sends messages with one user and turns the answer into the rows a conversation shows:
 * dates, single messages and runs of one sender. message() builds the request from the parameters,
 * and resultForAnswer() joins the answer to the rows the caller already had, in front for an older
 * page and at the end otherwise. groupArr() does the grouping for both directions, while
 * getResultArryByItems() also decides how new rows meet the last old one. Items are expected
 * oldest first, since gaps are measured from each message to the next.
 */
#include "app/notification/OstraMessage.h"

#include <set>

#include "app/category/NSNumber+idValue.h"
#include "app/model/RLModelValues.h"
#include "app/net/RLInterfaceManager.h"
#include "platform/core/Format.h"

RL_ARCHIVABLE_CLASS(OstraMessage);

// Each of the three makers fills only the member that belongs to its kind, so a reader of a row
// has to check kind before touching date, message or group.
OstraMessageRow OstraMessageRow::dateRow(std::optional<core::Date> date) {
    OstraMessageRow row;
    row.kind = Kind::Date;
    row.date = date;
    return row;
}

OstraMessageRow OstraMessageRow::messageRow(std::shared_ptr<OstraMessage> message) {
    OstraMessageRow row;
    row.kind = Kind::Message;
    row.message = std::move(message);
    return row;
}

OstraMessageRow OstraMessageRow::groupRow(std::vector<std::shared_ptr<OstraMessage>> group) {
    OstraMessageRow row;
    row.kind = Kind::Group;
    row.group = std::move(group);
    return row;
}

// The keys and their types must match encodeWithCoder(), or stored messages lose fields when read
// back. Note that remoteId is kept under "id".
OstraMessage::OstraMessage(core::KeyedUnarchiver& coder) {
    content = coder.decodeStringForKey("content");
    date = coder.decodeDateForKey("date");
    senderId = coder.decodeUInt64ForKey("senderId");
    receiverId = coder.decodeUInt64ForKey("receiverId");
    remoteId = coder.decodeUInt64ForKey("id");
    read = coder.decodeBoolForKey("read");
}

std::shared_ptr<OstraMessage> OstraMessage::initWithCoder(core::KeyedUnarchiver& coder) {
    return std::make_shared<OstraMessage>(coder);
}

void OstraMessage::encodeWithCoder(core::KeyedArchiver& coder) const {
    coder.encodeString(content, "content");
    coder.encodeDate(date, "date");
    coder.encodeUInt64(senderId, "senderId");
    coder.encodeUInt64(receiverId, "receiverId");
    coder.encodeUInt64(remoteId, "id");
    coder.encodeBool(read, "read");
}

std::shared_ptr<OstraMessage> OstraMessage::messageFromDict(const Json& dict) {
    auto message = std::make_shared<OstraMessage>();
    // An item that is no object still gives a message, with its default values, so the caller gets
    // one message per item and never a null.
    if (!dict.is_object()) return message;
    if (const Json* content = core::field(dict, "content"); content && content->is_string())
        message->content = content->get<std::string>();
    message->date = RLModelValues::dateFromNumber(core::field(dict, "date_added"));
    message->senderId = idValue::idValue(core::field(dict, "sender_id"));
    message->remoteId = idValue::idValue(core::field(dict, "id"));
    message->read = core::boolValue(dict, "has_readed");
    return message;
}

namespace {

// In seconds. The comparisons are strict, so exactly five minutes apart still brings no new date
// row.
constexpr double kDateGap = 300;

double secondsOf(const std::shared_ptr<OstraMessage>& message) {
    // A missing message or date counts as 1970, so a dated message after an undated one shows a
    // large gap and gets its date row.
    return message && message->date ? message->date->timeIntervalSince1970() : 0;
}

// The newest message a list shows: the last row, or the last of a group.
std::shared_ptr<OstraMessage> newestShown(const std::vector<OstraMessageRow>& rows) {
    if (rows.empty()) return nullptr;
    const auto& last = rows.back();
    if (last.kind == OstraMessageRow::Kind::Message) return last.message;
    if (last.kind == OstraMessageRow::Kind::Group && !last.group.empty()) return last.group.back();
    return nullptr;
}

}  // namespace

// Walks the messages in pairs and closes a run when the sender changes. Senders 7, 7, 9 at seconds
// 0, 60 and 400 give a date, a group of two, a second date (340 is over 300) and a single message.
// needDate counts for a lone item only; longer lists start with a date row regardless.
std::vector<OstraMessageRow> OstraMessage::groupArr(const Json& items, bool needDate) {
    std::vector<OstraMessageRow> rows;
    if (!items.is_array() || items.empty()) return rows;
    std::vector<std::shared_ptr<OstraMessage>> messages;
    for (const auto& item : items) messages.push_back(messageFromDict(item));
    if (messages.size() == 1) {
        if (needDate) rows.push_back(OstraMessageRow::dateRow(messages[0]->date));
        rows.push_back(OstraMessageRow::messageRow(messages[0]));
        return rows;
    }
    std::vector<std::shared_ptr<OstraMessage>> group;
    std::set<size_t> placed;  // items already in the open group
    for (size_t i = 1; i < messages.size(); ++i) {
        const auto& previous = messages[i - 1];
        const auto& current = messages[i];
        bool lastPair = i + 1 == messages.size();
        if (i == 1) rows.push_back(OstraMessageRow::dateRow(messages[0]->date));
        if (previous->senderId != current->senderId) {
            // An open group already holds the previous message, so it is closed as a whole; with
            // no open group the previous message stood alone and gets its own row.
            if (!group.empty()) {
                rows.push_back(OstraMessageRow::groupRow(group));
                group.clear();
                placed.clear();
            } else {
                rows.push_back(OstraMessageRow::messageRow(previous));
                placed.insert(i - 1);
            }
            // Gaps are looked at only where the sender changes; a pause within one sender's run
            // adds no date.
            if (secondsOf(current) - secondsOf(previous) > kDateGap)
                rows.push_back(OstraMessageRow::dateRow(current->date));
            // The current message is otherwise placed by the next pair, and the last one has no
            // next pair.
            if (lastPair) rows.push_back(OstraMessageRow::messageRow(current));
        } else {
            // Neighbouring pairs share a message, so in a run of three the middle one comes up
            // twice; the set lets it in once.
            if (placed.insert(i - 1).second) group.push_back(previous);
            if (placed.insert(i).second) group.push_back(current);
            if (lastPair) {
                rows.push_back(OstraMessageRow::groupRow(group));
                group.clear();
                placed.clear();
            }
        }
    }
    return rows;
}

// Returns whether there were items to add, which the caller uses as its scroll flag.
bool OstraMessage::getResultArryByItems(const Json& items, const std::vector<OstraMessageRow>& current,
                                        std::vector<OstraMessageRow>& result) {
    if (!items.is_array() || items.empty()) {
        result = current;
        return false;
    }
    auto newest = newestShown(current);
    // Past this test, needDate false means that the last row is a message or a non-empty group,
    // which the back() and front() calls below rely on.
    bool needDate = current.empty() || !newest;
    if (!needDate) {
        double first = RLModelValues::dateFromNumber(core::field(items[0], "date_added"))
                           .value_or(core::Date(0))
                           .timeIntervalSince1970();
        // With the newest shown message at second 1000, a first item at 1300 needs no date row and
        // one at 1301 does.
        needDate = first - secondsOf(newest) > kDateGap;
    }
    auto grouped = groupArr(items, needDate);
    result = current;
    // A single new message without a date joins the last row when the sender is the same, turning
    // a message row into a group of two. Anything else is appended as it is.
    if (!needDate && grouped.size() == 1 && grouped[0].kind == OstraMessageRow::Kind::Message) {
        auto& last = result.back();
        const auto& lastSender = last.kind == OstraMessageRow::Kind::Group ? last.group.front() : last.message;
        if (lastSender && lastSender->senderId == grouped[0].message->senderId) {
            auto merged = last.kind == OstraMessageRow::Kind::Group ? last.group
                                                                    : std::vector<std::shared_ptr<OstraMessage>>{last.message};
            merged.push_back(grouped[0].message);
            last = OstraMessageRow::groupRow(std::move(merged));
            return true;
        }
    }
    result.insert(result.end(), grouped.begin(), grouped.end());
    return true;
}

// Only the presence of the key counts; a value of false still means sending.
bool OstraMessage::isSend(const Json& parameters) { return parameters.is_object() && parameters.contains("isSend"); }

// For user 42 this gives "message/42", or "message/42/send/" when sending.
std::string OstraMessage::requestPath(const Json& parameters) {
    uint64_t userId = idValue::idValue(core::field(parameters, "user_id"));
    return isSend(parameters) ? core::format("message/%llu/send/", userId) : core::format("message/%llu", userId);
}

Json OstraMessage::requestParameters(const Json& parameters) {
    Json out = {{"count", 20}};
    // An id of 0 stands for no bound and is left out of the request.
    for (const char* key : {"since_id", "before_id"})
        if (uint64_t id = idValue::idValue(core::field(parameters, key)); id != 0) out[key] = id;
    if (const Json* content = core::field(parameters, "content")) {
        out["content"] = *content;
        if (const Json* user = core::field(parameters, "user_id")) out["user_id"] = *user;
    }
    return out;
}

OstraMessage::Result OstraMessage::resultForAnswer(const Json& parameters, const std::vector<OstraMessageRow>& messages,
                                                   const Json& answer) {
    Result result;
    const Json& items = core::arrayValue(answer, "items");
    // A non-zero before_id asks for older messages: they go in front under their own date row, are
    // not merged with the first old row, and leave the scroll position alone.
    if (idValue::idValue(core::field(parameters, "before_id")) != 0) {
        result.messages = groupArr(items, true);
        result.messages.insert(result.messages.end(), messages.begin(), messages.end());
        result.scroll = false;
    } else {
        result.scroll = getResultArryByItems(items, messages, result.messages);
    }
    if (const Json* oldest = core::field(answer, "oldest_id")) result.oldest_id = *oldest;
    if (const Json* sender = core::field(answer, "sender")) result.sender = *sender;
    return result;
}

void OstraMessage::message(const Json& parameters, std::vector<OstraMessageRow> messages, SuccessBlock success,
                           FailureBlock failure) {
    // The GET may answer twice, from the cache and then from the network. The captured rows stay
    // unchanged, so each answer is joined to the same starting list and the second result replaces
    // the first instead of doubling its messages.
    auto onSuccess = [parameters, messages = std::move(messages), success](
                         const std::shared_ptr<RLJSONRequestOperation>&, Json& json) {
        if (success) success(resultForAnswer(parameters, messages, json));
    };
    auto onFailure = [failure](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
        if (!failure) return;
        // The client gives no message when there is no error either; the caller then gets an empty
        // text.
        failure(message.value_or(std::string()), error);
    };
    auto client = RLInterfaceManager::shared();
    if (isSend(parameters))
        client->post(requestPath(parameters), requestParameters(parameters), onSuccess, onFailure);
    else
        client->get(requestPath(parameters), requestParameters(parameters), onSuccess, onFailure);
}

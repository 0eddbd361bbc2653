#pragma once
// One private message between the signed-in user and another user: read
// from the service's JSON, kept with keyed archiving in the per-user message
// history, and turned, a page at a time, into the rows of a conversation
// (single messages, runs of one sender, date separators).
//
// Requests go through the newer client (RLInterfaceManager).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/Error.h"
#include "platform/core/Json.h"
#include "platform/core/KeyedUnarchiver.h"

class OstraMessage;

// One row of a conversation list. A date row never ends a list: it is
// always followed by the message or group it introduces.
struct OstraMessageRow {
    enum class Kind { Date, Message, Group };
    Kind kind = Kind::Message;
    std::optional<core::Date> date;                      // Date rows
    std::shared_ptr<OstraMessage> message;               // Message rows
    std::vector<std::shared_ptr<OstraMessage>> group;    // Group rows: two or more, one sender

    static OstraMessageRow dateRow(std::optional<core::Date> date);
    static OstraMessageRow messageRow(std::shared_ptr<OstraMessage> message);
    static OstraMessageRow groupRow(std::vector<std::shared_ptr<OstraMessage>> group);
};

class OstraMessage : public core::Archivable {
public:
    OstraMessage() = default;
    // "content", "date", "senderId", "receiverId", "id", "read"; a missing
    // number reads as 0.
    explicit OstraMessage(core::KeyedUnarchiver& coder);
    static std::shared_ptr<OstraMessage> initWithCoder(core::KeyedUnarchiver& coder);
    void encodeWithCoder(core::KeyedArchiver& coder) const override;

    // "content", "date_added" (seconds), "sender_id", "id" (id values) and
    // "has_readed"; anything missing or wrongly typed leaves the default.
    static std::shared_ptr<OstraMessage> messageFromDict(const Json& dict);

    // Rows of message dictionaries in ascending time: a date row first (for
    // a single item only when needDate), a date row wherever the sender
    // changes after a gap of more than 300 s, runs of one sender as groups.
    static std::vector<OstraMessageRow> groupArr(const Json& items, bool needDate);
    // Places a page of new messages after `current` into `result`: with a
    // date row when the conversation is empty or the first new message comes
    // more than 300 s after the newest shown; a single new message of the
    // last row's sender joins that row. True when rows were added or changed.
    static bool getResultArryByItems(const Json& items, const std::vector<OstraMessageRow>& current,
                                     std::vector<OstraMessageRow>& result);

    // The request of a parameters dictionary ("user_id", "since_id",
    // "before_id", "content", "isSend"): "message/<user id>/send/" when
    // sending, else "message/<user id>" (no trailing slash).
    static std::string requestPath(const Json& parameters);
    // "count" 20; "since_id" and "before_id" when present and not 0; with
    // "content", "content" and "user_id".
    static Json requestParameters(const Json& parameters);
    static bool isSend(const Json& parameters);

    // What the success block of the request receives.
    struct Result {
        std::vector<OstraMessageRow> messages;
        Json oldest_id;  // the answer's value unchanged; null when absent
        Json sender;     // the answer's "sender"; null when absent
        bool scroll = false;  // the caller should scroll to the newest row
    };
    using SuccessBlock = std::function<void(const Result& result)>;
    // The client's message (the answer's "prompt", else the localised
    // network text; empty without an error); and the error.
    using FailureBlock = std::function<void(const std::string& message, const std::optional<core::Error>& error)>;
    // Fetches (the two-step cached GET: `success` may run twice, the second
    // result replacing the first) or, with "isSend", sends a form POST. Each
    // answer is applied to `messages` as given (resultForAnswer). A failure
    // only calls `failure`.
    static void message(const Json& parameters, std::vector<OstraMessageRow> messages, SuccessBlock success,
                        FailureBlock failure);

    // Applies one answer ("items", "oldest_id", "sender") to the caller's
    // rows: older messages (a "before_id" in the parameters) go in front and
    // never scroll; new ones are placed by getResultArryByItems.
    static Result resultForAnswer(const Json& parameters, const std::vector<OstraMessageRow>& messages,
                                  const Json& answer);

    std::string content;
    std::optional<core::Date> date;
    uint64_t senderId = 0;
    uint64_t receiverId = 0;  // archives only; never filled from the service
    uint64_t remoteId = 0;
    bool read = false;
};

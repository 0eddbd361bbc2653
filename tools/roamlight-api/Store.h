#pragma once
// The stand-in's data: one SQLite file (WAL journal) under the data folder.
// Content is kept as JSON documents in typed rows, so a new kind of content
// needs no schema change:
//   items      every object (trip, waypoint, comment, place, ...): id, kind,
//              parent (the trip of a waypoint, the trip or waypoint of a
//              comment...), owner (a user id), sort key, JSON document
//   track      bare GPS track points of a trip
//   relations  user -> target marks: follows, friends, likes, wishes...
//   users, sessions, uploads, upload tokens, meta (counters and single values)
// Ids of items and track points come from one sequence, so a track point
// and a waypoint never share an id (the app merges them by id).
//
// Thread-safe: one connection behind a recursive mutex; transaction() holds
// it for the whole function. A failing statement throws StoreError, which
// the server turns into a 500 answer. Documents are written with broken
// UTF-8 replaced (U+FFFD), so no text can make a write fail.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Json.h"

struct sqlite3;
struct sqlite3_stmt;

namespace standin {

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Item {
    uint64_t id = 0;
    std::string kind;
    uint64_t parent = 0;
    uint64_t owner = 0;
    double sort = 0;
    Json doc;  // always holds "id"
};

struct TrackPoint {
    uint64_t id = 0;
    double time = 0;  // seconds since 1970
    double latitude = 0, longitude = 0;          // global datum
    double shownLatitude = 0, shownLongitude = 0;  // as maps of the region show it
};

struct UserRecord {
    uint64_t id = 0;
    std::string name;
    std::string email;
    std::string salt;  // hex
    std::string hash;  // hex
    Json doc;          // profile fields of the user dictionary
};

struct Upload {
    std::string key;
    std::string file;  // relative to the media folder
    std::string contentType;
    uint64_t owner = 0;
    uint64_t size = 0;
};

enum class Order { Ascending, Descending };

// Whether a new upload may take a key that is there already.
enum class KeyUse {
    NewOnly,     // never: an upload of the photo service names its own new key
    OwnOrNew,    // when the same owner has it (keys made from the owner and the content)
};

// One relation mark with its place in the order marks were made (unique,
// rising; a mark made again after a removal comes later).
struct Mark {
    int64_t sequence = 0;
    std::string target;
};

class Store {
public:
    // Opens (creating when missing) the database file and its tables.
    explicit Store(const std::filesystem::path& file);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Runs `work` inside one transaction; an exception rolls it back and is
    // rethrown. Called inside another transaction, the work joins that one.
    void transaction(const std::function<void()>& work);

    // --- ids and single values ---------------------------------------------------
    uint64_t nextId();
    std::optional<std::string> meta(const std::string& key);
    void setMeta(const std::string& key, const std::string& value);

    // --- items -------------------------------------------------------------------
    // A new item with a fresh id (0) or the given one; doc["id"] is set to it.
    uint64_t insert(const std::string& kind, uint64_t parent, uint64_t owner, double sort, Json doc, uint64_t id = 0);
    std::optional<Item> item(const std::string& kind, uint64_t id);
    // Replaces the document (and the sort key when given); false when there is no such item.
    // Routes change what clients write with editItem, never with this.
    bool update(const std::string& kind, uint64_t id, const Json& doc, std::optional<double> sort = std::nullopt);
    // Reads the item, lets `edit` change its document and sort key and writes
    // it back, all in one transaction, so the fields another request wrote
    // meanwhile are kept. The item as written; nullopt when there is no such item.
    std::optional<Item> editItem(const std::string& kind, uint64_t id, const std::function<void(Item&)>& edit);
    bool remove(const std::string& kind, uint64_t id);
    // Items of a kind under a parent (parent 0: any), by sort key then id.
    std::vector<Item> children(const std::string& kind, uint64_t parent, Order order = Order::Ascending,
                               int limit = -1, int offset = 0);
    std::vector<Item> ownedBy(const std::string& kind, uint64_t owner, Order order = Order::Descending,
                              int limit = -1, int offset = 0);
    // Items whose document's `field` (a top-level text or number) equals `value`.
    std::vector<Item> withField(const std::string& kind, const std::string& field, const Json& value);
    int countChildren(const std::string& kind, uint64_t parent);
    int countOwned(const std::string& kind, uint64_t owner);

    // --- track points ------------------------------------------------------------
    // Gives each point without an id a fresh one.
    void addTrackPoints(uint64_t trip, std::vector<TrackPoint>& points);
    std::vector<TrackPoint> trackPoints(uint64_t trip);
    int countTrackPoints(uint64_t trip);

    // --- relations (user -> target) ------------------------------------------------
    // Sets or clears the mark; answers whether anything changed.
    bool mark(const std::string& kind, uint64_t user, const std::string& target, bool on);
    bool isMarked(const std::string& kind, uint64_t user, const std::string& target);
    int countMarksOn(const std::string& kind, const std::string& target);
    int countMarksBy(const std::string& kind, uint64_t user);
    std::vector<uint64_t> usersMarking(const std::string& kind, const std::string& target, int limit = -1);
    std::vector<std::string> targetsOf(const std::string& kind, uint64_t user);
    // The user's marks of a kind made before `before` (all when 0), the latest first.
    std::vector<Mark> marksBy(const std::string& kind, uint64_t user, int64_t before = 0);

    // --- users and sessions ----------------------------------------------------------
    // A new account: under user.id, or a fresh id picked by the insert itself
    // when it is 0. It never replaces one: nullopt when the id or the name is
    // taken. Check what else must be unique (the e-mail) in the same transaction().
    [[nodiscard]] std::optional<uint64_t> addUser(const UserRecord& user);
    // Reads the user, lets `edit` change it and writes it back, all in one
    // transaction, so a write made meanwhile by another request is kept. A
    // name another account has throws StoreError. False when there is no such user.
    bool editUser(uint64_t id, const std::function<void(UserRecord&)>& edit);
    bool editUserDoc(uint64_t id, const std::function<void(Json&)>& edit);
    std::optional<UserRecord> user(uint64_t id);
    // By name or e-mail, ignoring case.
    std::optional<UserRecord> userNamed(const std::string& nameOrEmail);
    std::vector<UserRecord> users();
    void putSession(const std::string& token, uint64_t user, double expires);
    // The user of an unexpired session; 0 when none.
    uint64_t sessionUser(const std::string& token, double now);
    void removeSession(const std::string& token);
    // Ends every session of the user but `kept` (a password change ends the
    // others), remembering why until each would have expired.
    void removeSessionsOf(uint64_t user, const std::string& kept, const std::string& reason);
    // Why the session of `token` was ended, while it would still run; none
    // for a session that runs, expired or was never there.
    std::optional<std::string> endedSession(const std::string& token, double now);

    // --- uploads -------------------------------------------------------------------------
    void putUpload(const Upload& upload);
    // Whether `use` lets an upload of `owner` take the key from what is
    // there. Ask inside transaction(), with the file's move into place and
    // putUpload, so two uploads of one key never both win.
    bool mayTakeUploadKey(const std::string& key, uint64_t owner, KeyUse use);
    std::optional<Upload> upload(const std::string& key);
    int countUploads();
    // Tokens of the photo upload service: each good for one upload by its
    // user until it expires. The user of an unexpired token (0 when none);
    // take... also uses it up (and drops every expired token).
    void putUploadToken(const std::string& token, uint64_t user, double expires);
    uint64_t uploadTokenUser(const std::string& token, double now);
    uint64_t takeUploadToken(const std::string& token, double now);

private:
    class Statement;
    Statement prepare(const char* sql);
    void exec(const char* sql);
    // Tables of tokens with a user and an expiry (sessions, upload tokens): a
    // statement of three bindings (token, user, expiry) and a lookup of two
    // (token, now) that answers the user.
    void putToken(const char* sql, const std::string& token, uint64_t user, double expires);
    uint64_t tokenUser(const char* sql, const std::string& token, double now);
    static Item readItem(Statement& s);
    std::vector<Item> readItems(Statement& s);
    static UserRecord readUser(Statement& s);

    sqlite3* db_ = nullptr;
    std::recursive_mutex mutex_;
    std::map<const char*, sqlite3_stmt*> statements_;  // by the literal SQL text
    int depth_ = 0;  // open transaction() calls, under mutex_
};

}  // namespace standin

/*
 * Reads and writes items, track points, marks, accounts, tokens and upload records through one
 * SQLite connection. A call takes the recursive mutex, gets a cached statement from prepare(),
 * binds values in placeholder order, steps it, and turns rows into structs with readItem or
 * readUser; the Statement's destructor then resets it for the next call. Methods that read and
 * write back go through transaction(), and since the mutex is recursive they can call the simpler
 * methods inside it. Results that depend on the connection, such as sqlite3_changes and the last
 * row id, are read before the lock is released.
 */
#include "tools/roamlight-api/Store.h"

#include <sqlite3.h>

#include <limits>

#include "platform/core/Json.h"

namespace standin {

namespace {

// Run at each open, so each statement here has to bear repeating on a filled database. Foreign
// keys are off: removing an item or a user leaves the rows that point to it. Names are unique
// ignoring case, while e-mails are not unique at all, so addUser can't refuse a taken e-mail. The
// closing DELETE drops meta rows whose key begins like an upload token; the tokens read here come
// from the upload_tokens table.
const char* kSchema = R"sql(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
PRAGMA foreign_keys = OFF;
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS items(
  id INTEGER PRIMARY KEY, kind TEXT NOT NULL, parent INTEGER NOT NULL DEFAULT 0,
  owner INTEGER NOT NULL DEFAULT 0, sort REAL NOT NULL DEFAULT 0, doc TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS items_by_parent ON items(kind, parent, sort);
CREATE INDEX IF NOT EXISTS items_by_owner ON items(kind, owner, sort);
CREATE TABLE IF NOT EXISTS track(
  id INTEGER PRIMARY KEY, trip INTEGER NOT NULL, time REAL NOT NULL,
  lat REAL NOT NULL, lng REAL NOT NULL, shown_lat REAL NOT NULL, shown_lng REAL NOT NULL);
CREATE INDEX IF NOT EXISTS track_by_trip ON track(trip, time);
CREATE TABLE IF NOT EXISTS relations(
  kind TEXT NOT NULL, user_id INTEGER NOT NULL, target TEXT NOT NULL, added REAL NOT NULL DEFAULT 0,
  PRIMARY KEY(kind, user_id, target));
CREATE INDEX IF NOT EXISTS relations_by_target ON relations(kind, target);
CREATE TABLE IF NOT EXISTS users(
  id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, email TEXT NOT NULL COLLATE NOCASE,
  salt TEXT NOT NULL, hash TEXT NOT NULL, doc TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sessions(token TEXT PRIMARY KEY, user_id INTEGER NOT NULL, expires REAL NOT NULL);
CREATE TABLE IF NOT EXISTS ended_sessions(token TEXT PRIMARY KEY, reason TEXT NOT NULL, expires REAL NOT NULL);
CREATE TABLE IF NOT EXISTS uploads(
  key TEXT PRIMARY KEY, file TEXT NOT NULL, content_type TEXT NOT NULL, owner INTEGER NOT NULL, size INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS upload_tokens(token TEXT PRIMARY KEY, user_id INTEGER NOT NULL, expires REAL NOT NULL);
DELETE FROM meta WHERE key LIKE 'upload_token:%';
)sql";

// Ids start high enough that seeded users (small fixed ids) never meet them.
constexpr uint64_t kFirstId = 100000;

}  // namespace

// One use of a prepared statement (kept by the store for its next use):
// binds by position (1-based), reads columns 0-based; reset when done.
class Store::Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    // Reset and cleared here because the statement outlives this object in the store's cache;
    // without it the next user would meet a half-read query or old bindings.
    ~Statement() {
        if (!stmt_) return;
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    // The source gives up its statement, so only the new owner resets it; otherwise the dying
    // source would clear bindings already made.
    Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_), next_(other.next_) { other.stmt_ = nullptr; }
    Statement(const Statement&) = delete;

    Statement& bind(int64_t v) { return check(sqlite3_bind_int64(stmt_, next_++, v)); }
    // SQLite integers are signed, so an id of 2^63 or more is stored as a negative number; the
    // casts back to uint64_t in the readers restore the same bits.
    Statement& bind(uint64_t v) { return bind(static_cast<int64_t>(v)); }
    // Needed for limits and offsets: a plain int converts equally well to int64_t, uint64_t and
    // double, so the call would be ambiguous.
    Statement& bind(int v) { return bind(static_cast<int64_t>(v)); }
    Statement& bind(double v) { return check(sqlite3_bind_double(stmt_, next_++, v)); }
    Statement& bind(const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite take its own copy. Callers bind temporaries, such as the
        // path built in withField, which are gone by the time the statement is stepped.
        return check(sqlite3_bind_text(stmt_, next_++, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    }
    Statement& bind(const char* v) { return bind(std::string(v)); }

    // True while a row is there.
    bool step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // Any other result ends in a StoreError, including a lock still held by another connection
        // after the busy timeout.
        throw StoreError(std::string("step: ") + sqlite3_errmsg(db_));
    }
    // Makes the same object ready for another row, with binding starting again at position 1;
    // addTrackPoints relies on this.
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        next_ = 1;
    }
    void run() {
        while (step()) {
        }
    }
    // Runs a write; false when a constraint refused it (a taken key or name).
    [[nodiscard]] bool runUnlessRefused() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        // The low byte holds the primary code, the higher bits the detail. A unique violation may
        // come as 2067, and 2067 & 0xff is 19, SQLITE_CONSTRAINT. Such a refusal undoes only this
        // statement, so a surrounding transaction stays open and the caller decides what follows.
        if ((rc & 0xff) == SQLITE_CONSTRAINT) return false;
        throw StoreError(std::string("step: ") + sqlite3_errmsg(db_));
    }
    int64_t integer(int col) { return sqlite3_column_int64(stmt_, col); }
    double real(int col) { return sqlite3_column_double(stmt_, col); }
    std::string text(int col) {
        // The text is fetched before its length: sqlite3_column_text may convert the value, and
        // sqlite3_column_bytes then gives the size of the converted UTF-8. A NULL column becomes
        // an empty string.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
    }

private:
    // A binding past the last placeholder fails here too, so a chain with too many values throws
    // instead of running.
    Statement& check(int rc) {
        if (rc != SQLITE_OK) throw StoreError(std::string("bind: ") + sqlite3_errmsg(db_));
        return *this;
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    // Position of the next binding. It moves on with each bind, so the order of the chained calls
    // must match the question marks in the SQL.
    int next_ = 1;
};

Store::Store(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite may hand back a connection even when opening fails. Its message is copied before
        // the close that would invalidate it, and the close happens here because the destructor
        // doesn't run for a constructor that throws.
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open " + file.string() + ": " + message);
    }
    // Waits up to 5 seconds for a lock held by another connection before a statement fails. Set
    // before the schema runs, which may need that lock itself.
    sqlite3_busy_timeout(db_, 5000);
    exec(kSchema);
}

Store::~Store() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

// Looks up the statement by the address of its text, not by its characters. The text must
// therefore outlive the store: a string built for one call could leave its address to another
// query, which would then get the wrong statement. Call it with mutex_ held, as the map has no
// lock of its own.
Store::Statement Store::prepare(const char* sql) {
    // Statements are prepared once per text (every caller passes a literal);
    // a statement is never in use twice at once: each caller steps it to the
    // end under the lock before another query starts.
    sqlite3_stmt*& stmt = statements_[sql];
    if (!stmt && sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        // The slot stays empty after a failure, so the next call with this text tries to prepare
        // it again.
        stmt = nullptr;
        throw StoreError(std::string("prepare: ") + sqlite3_errmsg(db_));
    }
    return Statement(db_, stmt);
}

// Runs one or more statements that take no values and give no rows back: the schema and the
// transaction commands. SQLite allocates the error text, so it is copied and freed before the
// throw.
void Store::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError(message);
    }
}

// The outermost call begins and ends the SQLite transaction; inner ones only count depth_ up and
// down. editUser called inside another transaction takes depth_ from 1 to 2 and back to 1, with no
// BEGIN or COMMIT of its own. There are no savepoints, so a failure in an inner call is rolled
// back only when its exception also leaves the outermost work; catching it in between keeps what
// was already written.
void Store::transaction(const std::function<void()>& work) {
    std::lock_guard lock(mutex_);
    // Inside another transaction the work simply joins it.
    if (depth_ > 0) {
        ++depth_;
        try {
            work();
        } catch (...) {
            --depth_;
            throw;
        }
        --depth_;
        return;
    }
    // IMMEDIATE takes the write lock at the start, so no other connection can write between what
    // `work` reads and what it writes back.
    exec("BEGIN IMMEDIATE");
    depth_ = 1;
    try {
        work();
    } catch (...) {
        depth_ = 0;
        exec("ROLLBACK");
        throw;
    }
    depth_ = 0;
    exec("COMMIT");
}

// The stored value is the next id to give out: on a new database the first call answers 100000 and
// stores 100001. Reading and raising it happen under one lock, so two threads can't get the same
// id. Inside a transaction that rolls back, the counter goes back as well and those ids are given
// out again.
uint64_t Store::nextId() {
    std::lock_guard lock(mutex_);
    auto current = meta("next_id");
    uint64_t id = current ? std::stoull(*current) : kFirstId;
    setMeta("next_id", std::to_string(id + 1));
    return id;
}

std::optional<std::string> Store::meta(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto s = prepare("SELECT value FROM meta WHERE key = ?");
    s.bind(key);
    if (!s.step()) return std::nullopt;
    return s.text(0);
}

// Inserts the key, or replaces its value when it is there already, in one statement.
void Store::setMeta(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    prepare("INSERT INTO meta(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .bind(key)
        .bind(value)
        .run();
}

// --- items ---------------------------------------------------------------------------

Item Store::readItem(Statement& s) {
    Item item;
    item.id = static_cast<uint64_t>(s.integer(0));
    item.kind = s.text(1);
    item.parent = static_cast<uint64_t>(s.integer(2));
    item.owner = static_cast<uint64_t>(s.integer(3));
    item.sort = s.real(4);
    auto parsed = core::parseJson(s.text(5));
    // A document that doesn't parse, or isn't an object, reads as an empty object, so one bad row
    // doesn't make a whole list fail. The id is then set from the column, which overrides whatever
    // the text held.
    item.doc = parsed.ok() && parsed->is_object() ? std::move(*parsed) : Json::object();
    item.doc["id"] = item.id;
    return item;
}

std::vector<Item> Store::readItems(Statement& s) {
    std::vector<Item> out;
    while (s.step()) out.push_back(readItem(s));
    return out;
}

// The document is taken by value, so the caller's copy doesn't get the id. A given id that is
// already in the table, under any kind, throws StoreError rather than replacing the item. A given
// id also leaves the counter of nextId() where it is.
uint64_t Store::insert(const std::string& kind, uint64_t parent, uint64_t owner, double sort, Json doc, uint64_t id) {
    std::lock_guard lock(mutex_);
    if (id == 0) id = nextId();
    doc["id"] = id;
    prepare("INSERT INTO items(id, kind, parent, owner, sort, doc) VALUES(?, ?, ?, ?, ?, ?)")
        .bind(id)
        .bind(kind)
        .bind(parent)
        .bind(owner)
        .bind(sort)
        .bind(core::toCompactJson(doc))
        .run();
    return id;
}

std::optional<Item> Store::item(const std::string& kind, uint64_t id) {
    std::lock_guard lock(mutex_);
    // Ids are unique across kinds, and the kind is still compared: asking for a comment with the
    // id of a trip finds nothing.
    auto s = prepare("SELECT id, kind, parent, owner, sort, doc FROM items WHERE id = ? AND kind = ?");
    s.bind(id).bind(kind);
    if (!s.step()) return std::nullopt;
    return readItem(s);
}

bool Store::update(const std::string& kind, uint64_t id, const Json& doc, std::optional<double> sort) {
    std::lock_guard lock(mutex_);
    if (sort) {
        prepare("UPDATE items SET doc = ?, sort = ? WHERE id = ? AND kind = ?").bind(core::toCompactJson(doc)).bind(*sort).bind(id).bind(kind).run();
    } else {
        prepare("UPDATE items SET doc = ? WHERE id = ? AND kind = ?").bind(core::toCompactJson(doc)).bind(id).bind(kind).run();
    }
    // SQLite counts the rows matched, not the values that differ, so writing the same document
    // again still answers true.
    return sqlite3_changes(db_) > 0;
}

// Only the document and the sort key are written back; a parent or owner changed by `edit` shows
// in the returned item but isn't stored. An exception from `edit` rolls back and reaches the
// caller.
std::optional<Item> Store::editItem(const std::string& kind, uint64_t id, const std::function<void(Item&)>& edit) {
    std::optional<Item> edited;
    transaction([&] {
        edited = item(kind, id);
        if (!edited) return;
        edit(*edited);
        // Put back after the edit, which may have replaced the whole document.
        edited->doc["id"] = id;
        update(kind, id, edited->doc, edited->sort);
    });
    return edited;
}

bool Store::remove(const std::string& kind, uint64_t id) {
    std::lock_guard lock(mutex_);
    prepare("DELETE FROM items WHERE id = ? AND kind = ?").bind(id).bind(kind).run();
    return sqlite3_changes(db_) > 0;
}

std::vector<Item> Store::children(const std::string& kind, uint64_t parent, Order order, int limit, int offset) {
    std::lock_guard lock(mutex_);
    // Two texts rather than "(? = 0 OR parent = ?)", which keeps SQLite from
    // the (kind, parent, sort) index: every lookup would scan the whole kind.
    static const char* const texts[2][2] = {
        {"SELECT id, kind, parent, owner, sort, doc FROM items WHERE kind = ? ORDER BY sort, id LIMIT ? OFFSET ?",
         "SELECT id, kind, parent, owner, sort, doc FROM items WHERE kind = ? ORDER BY sort DESC, id DESC LIMIT ? "
         "OFFSET ?"},
        {"SELECT id, kind, parent, owner, sort, doc FROM items WHERE kind = ? AND parent = ? "
         "ORDER BY sort, id LIMIT ? OFFSET ?",
         "SELECT id, kind, parent, owner, sort, doc FROM items WHERE kind = ? AND parent = ? "
         "ORDER BY sort DESC, id DESC LIMIT ? OFFSET ?"}};
    // The two conditions pick the text as 0 or 1: parent 7 in descending order takes texts[1][1].
    // The parent is bound only for the second pair, since the first has no placeholder for it. A
    // limit of -1 means no limit to SQLite.
    auto s = prepare(texts[parent != 0][order == Order::Descending]);
    s.bind(kind);
    if (parent != 0) s.bind(parent);
    s.bind(limit).bind(offset);
    return readItems(s);
}

std::vector<Item> Store::ownedBy(const std::string& kind, uint64_t owner, Order order, int limit, int offset) {
    std::lock_guard lock(mutex_);
    const char* asc = "SELECT id, kind, parent, owner, sort, doc FROM items WHERE kind = ? AND owner = ? "
                      "ORDER BY sort, id LIMIT ? OFFSET ?";
    const char* desc = "SELECT id, kind, parent, owner, sort, doc FROM items WHERE kind = ? AND owner = ? "
                       "ORDER BY sort DESC, id DESC LIMIT ? OFFSET ?";
    auto s = prepare(order == Order::Ascending ? asc : desc);
    s.bind(kind).bind(owner).bind(limit).bind(offset);
    return readItems(s);
}

// Both sides go through json_extract so that they compare as plain SQL values: the JSON text "abc"
// with its quotes becomes abc, and 5 becomes a number. The field name is put into a JSON path,
// "name" giving "$.name", so a dot in it would be read as a step into a nested object. A null
// value finds nothing, because NULL equals nothing in SQL.
std::vector<Item> Store::withField(const std::string& kind, const std::string& field, const Json& value) {
    std::lock_guard lock(mutex_);
    auto s = prepare("SELECT id, kind, parent, owner, sort, doc FROM items WHERE kind = ? "
                     "AND json_extract(doc, ?) = json_extract(?, '$') ORDER BY sort, id");
    s.bind(kind).bind("$." + field).bind(core::toCompactJson(value));
    return readItems(s);
}

// Unlike children(), parent 0 is no wildcard here: it counts only the items stored with parent 0.
int Store::countChildren(const std::string& kind, uint64_t parent) {
    std::lock_guard lock(mutex_);
    auto s = prepare("SELECT COUNT(*) FROM items WHERE kind = ? AND parent = ?");
    s.bind(kind).bind(parent);
    return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

int Store::countOwned(const std::string& kind, uint64_t owner) {
    std::lock_guard lock(mutex_);
    auto s = prepare("SELECT COUNT(*) FROM items WHERE kind = ? AND owner = ?");
    s.bind(kind).bind(owner);
    return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

// --- track points --------------------------------------------------------------------

void Store::addTrackPoints(uint64_t trip, std::vector<TrackPoint>& points) {
    // One transaction for the whole batch: either all points are stored or none, and the journal
    // is committed once rather than per point.
    transaction([&] {
        auto s = prepare("INSERT INTO track(id, trip, time, lat, lng, shown_lat, shown_lng) VALUES(?, ?, ?, ?, ?, ?, ?)");
        for (auto& p : points) {
            // Written into the caller's vector, so the caller learns the new ids.
            if (p.id == 0) p.id = nextId();
            // After seven bindings the next position is 8, so without the reset the second point
            // would fail to bind.
            s.reset();
            s.bind(p.id).bind(trip).bind(p.time).bind(p.latitude).bind(p.longitude).bind(p.shownLatitude).bind(p.shownLongitude);
            s.run();
        }
    });
}

std::vector<TrackPoint> Store::trackPoints(uint64_t trip) {
    std::lock_guard lock(mutex_);
    auto s = prepare("SELECT id, time, lat, lng, shown_lat, shown_lng FROM track WHERE trip = ? ORDER BY time, id");
    s.bind(trip);
    std::vector<TrackPoint> out;
    while (s.step())
        out.push_back(TrackPoint{static_cast<uint64_t>(s.integer(0)), s.real(1), s.real(2), s.real(3), s.real(4), s.real(5)});
    return out;
}

int Store::countTrackPoints(uint64_t trip) {
    std::lock_guard lock(mutex_);
    auto s = prepare("SELECT COUNT(*) FROM track WHERE trip = ?");
    s.bind(trip);
    return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

// --- relations -----------------------------------------------------------------------

bool Store::mark(const std::string& kind, uint64_t user, const std::string& target, bool on) {
    std::lock_guard lock(mutex_);
    if (on) {
        prepare("INSERT OR IGNORE INTO relations(kind, user_id, target, added) VALUES(?, ?, ?, strftime('%s','now'))")
            .bind(kind)
            .bind(user)
            .bind(target)
            .run();
    } else {
        prepare("DELETE FROM relations WHERE kind = ? AND user_id = ? AND target = ?").bind(kind).bind(user).bind(target).run();
    }
    return sqlite3_changes(db_) > 0;
}

bool Store::isMarked(const std::string& kind, uint64_t user, const std::string& target) {
    std::lock_guard lock(mutex_);
    auto s = prepare("SELECT 1 FROM relations WHERE kind = ? AND user_id = ? AND target = ?");
    s.bind(kind).bind(user).bind(target);
    return s.step();
}

int Store::countMarksOn(const std::string& kind, const std::string& target) {
    std::lock_guard lock(mutex_);
    auto s = prepare("SELECT COUNT(*) FROM relations WHERE kind = ? AND target = ?");
    s.bind(kind).bind(target);
    return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

int Store::countMarksBy(const std::string& kind, uint64_t user) {
    std::lock_guard lock(mutex_);
    auto s = prepare("SELECT COUNT(*) FROM relations WHERE kind = ? AND user_id = ?");
    s.bind(kind).bind(user);
    return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

// Newest marks first. Marks made within the same second tie, and the user id then keeps the order
// steady.
std::vector<uint64_t> Store::usersMarking(const std::string& kind, const std::string& target, int limit) {
    std::lock_guard lock(mutex_);
    auto s = prepare("SELECT user_id FROM relations WHERE kind = ? AND target = ? ORDER BY added DESC, user_id LIMIT ?");
    s.bind(kind).bind(target).bind(limit);
    std::vector<uint64_t> out;
    while (s.step()) out.push_back(static_cast<uint64_t>(s.integer(0)));
    return out;
}

std::vector<Mark> Store::marksBy(const std::string& kind, uint64_t user, int64_t before) {
    std::lock_guard lock(mutex_);
    auto s = prepare("SELECT rowid, target FROM relations WHERE kind = ? AND user_id = ? AND rowid < ? ORDER BY rowid DESC");
    // The bound is exclusive, so a caller pages by passing the last sequence it got: with marks 9,
    // 7 and 4, `before` 7 gives only 4. Zero or less becomes the largest integer, which lets one
    // query serve the first page too.
    s.bind(kind).bind(user).bind(before > 0 ? before : std::numeric_limits<int64_t>::max());
    std::vector<Mark> out;
    while (s.step()) out.push_back(Mark{s.integer(0), s.text(1)});
    return out;
}

std::vector<std::string> Store::targetsOf(const std::string& kind, uint64_t user) {
    std::lock_guard lock(mutex_);
    auto s = prepare("SELECT target FROM relations WHERE kind = ? AND user_id = ? ORDER BY added DESC, target");
    s.bind(kind).bind(user);
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
}

// --- users and sessions -----------------------------------------------------------------

UserRecord Store::readUser(Statement& s) {
    UserRecord u;
    u.id = static_cast<uint64_t>(s.integer(0));
    u.name = s.text(1);
    u.email = s.text(2);
    u.salt = s.text(3);
    u.hash = s.text(4);
    auto parsed = core::parseJson(s.text(5));
    u.doc = parsed.ok() && parsed->is_object() ? std::move(*parsed) : Json::object();
    return u;
}

std::optional<uint64_t> Store::addUser(const UserRecord& user) {
    std::lock_guard lock(mutex_);
    // Id 0 lets SQLite pick the next one inside the insert itself.
    const bool added = prepare("INSERT INTO users(id, name, email, salt, hash, doc) VALUES(NULLIF(?, 0), ?, ?, ?, ?, ?)")
                           .bind(user.id)
                           .bind(user.name)
                           .bind(user.email)
                           .bind(user.salt)
                           .bind(user.hash)
                           .bind(core::toCompactJson(user.doc))
                           .runUnlessRefused();
    if (!added) return std::nullopt;
    // This value belongs to the connection, so it must be read before the lock is released;
    // another thread's insert would change it.
    return static_cast<uint64_t>(sqlite3_last_insert_rowid(db_));
}

// `edit` works on a copy and its result reaches the table only if it returns normally. A taken
// name throws inside the transaction, which undoes whatever else was written in it.
bool Store::editUser(uint64_t id, const std::function<void(UserRecord&)>& edit) {
    bool found = false;
    transaction([&] {
        auto current = user(id);
        if (!current) return;
        found = true;
        UserRecord edited = *current;
        edit(edited);
        // The id can't be changed by an edit, so the UPDATE below goes to the row that was read.
        edited.id = id;
        if (!prepare("UPDATE users SET name = ?, email = ?, salt = ?, hash = ?, doc = ? WHERE id = ?")
                 .bind(edited.name)
                 .bind(edited.email)
                 .bind(edited.salt)
                 .bind(edited.hash)
                 .bind(core::toCompactJson(edited.doc))
                 .bind(id)
                 .runUnlessRefused())
            throw StoreError("the user name " + edited.name + " is taken");
    });
    return found;
}

std::optional<UserRecord> Store::user(uint64_t id) {
    std::lock_guard lock(mutex_);
    auto s = prepare("SELECT id, name, email, salt, hash, doc FROM users WHERE id = ?");
    s.bind(id);
    if (!s.step()) return std::nullopt;
    return readUser(s);
}

// The columns' NOCASE collation ignores case for ASCII letters only. One account's name may equal
// another's e-mail; the lowest id then wins.
std::optional<UserRecord> Store::userNamed(const std::string& nameOrEmail) {
    std::lock_guard lock(mutex_);
    auto s = prepare("SELECT id, name, email, salt, hash, doc FROM users WHERE name = ? OR email = ? ORDER BY id LIMIT 1");
    s.bind(nameOrEmail).bind(nameOrEmail);
    if (!s.step()) return std::nullopt;
    return readUser(s);
}

std::vector<UserRecord> Store::users() {
    std::lock_guard lock(mutex_);
    auto s = prepare("SELECT id, name, email, salt, hash, doc FROM users ORDER BY id");
    std::vector<UserRecord> out;
    while (s.step()) out.push_back(readUser(s));
    return out;
}

bool Store::editUserDoc(uint64_t id, const std::function<void(Json&)>& edit) {
    return editUser(id, [&](UserRecord& user) { edit(user.doc); });
}

// The SQL must take token, user and expiry in that order. Both callers use a plain INSERT, so a
// token already in the table throws StoreError instead of passing to another user.
void Store::putToken(const char* sql, const std::string& token, uint64_t user, double expires) {
    std::lock_guard lock(mutex_);
    prepare(sql).bind(token).bind(user).bind(expires).run();
}

// Answers 0 for an unknown or expired token. That can't be mistaken for an account, since addUser
// turns id 0 into a fresh one. The callers compare with expires > now, so a token that expires at
// 1000 is already refused when now is 1000.
uint64_t Store::tokenUser(const char* sql, const std::string& token, double now) {
    std::lock_guard lock(mutex_);
    auto s = prepare(sql);
    s.bind(token).bind(now);
    return s.step() ? static_cast<uint64_t>(s.integer(0)) : 0;
}

void Store::putSession(const std::string& token, uint64_t user, double expires) {
    putToken("INSERT INTO sessions(token, user_id, expires) VALUES(?, ?, ?)", token, user, expires);
}

uint64_t Store::sessionUser(const std::string& token, double now) {
    return tokenUser("SELECT user_id FROM sessions WHERE token = ? AND expires > ?", token, now);
}

// Leaves no reason behind, so endedSession() answers nothing for a session removed this way.
void Store::removeSession(const std::string& token) {
    std::lock_guard lock(mutex_);
    prepare("DELETE FROM sessions WHERE token = ?").bind(token).run();
}

void Store::removeSessionsOf(uint64_t user, const std::string& kept, const std::string& reason) {
    std::lock_guard lock(mutex_);
    // The tokens are copied with the reason before the DELETE below, which uses the same
    // condition; in the other order there would be nothing left to copy. Each row keeps its
    // session's own expiry, which is how long endedSession() will report it.
    prepare("INSERT OR REPLACE INTO ended_sessions(token, reason, expires) "
            "SELECT token, ?, expires FROM sessions WHERE user_id = ? AND token != ?")
        .bind(reason)
        .bind(user)
        .bind(kept)
        .run();
    prepare("DELETE FROM sessions WHERE user_id = ? AND token != ?").bind(user).bind(kept).run();
}

std::optional<std::string> Store::endedSession(const std::string& token, double now) {
    std::lock_guard lock(mutex_);
    auto s = prepare("SELECT reason FROM ended_sessions WHERE token = ? AND expires > ?");
    s.bind(token).bind(now);
    if (!s.step()) return std::nullopt;
    return s.text(0);
}

// --- uploads ---------------------------------------------------------------------------

void Store::putUpload(const Upload& upload) {
    std::lock_guard lock(mutex_);
    prepare("INSERT OR REPLACE INTO uploads(key, file, content_type, owner, size) VALUES(?, ?, ?, ?, ?)")
        .bind(upload.key)
        .bind(upload.file)
        .bind(upload.contentType)
        .bind(upload.owner)
        .bind(upload.size)
        .run();
}

std::optional<Upload> Store::upload(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto s = prepare("SELECT key, file, content_type, owner, size FROM uploads WHERE key = ?");
    s.bind(key);
    if (!s.step()) return std::nullopt;
    return Upload{s.text(0), s.text(1), s.text(2), static_cast<uint64_t>(s.integer(3)), static_cast<uint64_t>(s.integer(4))};
}

// A free key may be taken under either rule. If user 5 holds it, OwnOrNew lets user 5 through and
// refuses user 6, while NewOnly refuses both. The lock is held only during the lookup, so the
// answer lasts only if the caller holds a transaction around it.
bool Store::mayTakeUploadKey(const std::string& key, uint64_t owner, KeyUse use) {
    auto existing = upload(key);
    return !existing || (use == KeyUse::OwnOrNew && existing->owner == owner);
}

void Store::putUploadToken(const std::string& token, uint64_t user, double expires) {
    putToken("INSERT INTO upload_tokens(token, user_id, expires) VALUES(?, ?, ?)", token, user, expires);
}

uint64_t Store::uploadTokenUser(const std::string& token, double now) {
    return tokenUser("SELECT user_id FROM upload_tokens WHERE token = ? AND expires > ?", token, now);
}

uint64_t Store::takeUploadToken(const std::string& token, double now) {
    std::lock_guard lock(mutex_);
    // Read before the DELETE, with the lock held across both, so two requests with the same token
    // can't both get its user. The second one finds no row and gets 0.
    uint64_t user = uploadTokenUser(token, now);
    // Used or not, an expired token goes too.
    prepare("DELETE FROM upload_tokens WHERE token = ? OR expires <= ?").bind(token).bind(now).run();
    return user;
}

int Store::countUploads() {
    std::lock_guard lock(mutex_);
    auto s = prepare("SELECT COUNT(*) FROM uploads");
    return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

}  // namespace standin

#pragma once
// Base of every item the current trip uploads to the server one by one
// (waypoints, flights, hotel stays, tips and reviews, achievement records):
// the item's two identities (server id and a local id made on the device),
// its dates, the test whether it must still go to the server, and its
// archive keys.
//
// The local track id is Unix seconds x 10 + a random digit - 13000000000, so
// two items made within one second can share it. Each item therefore also
// carries a random stamp, made with it, kept by copies and archives; never
// look an item up by the local track id alone: use isSameItem / sameItem,
// which never answer with a different item.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/OstraSyncDate.h"
#include "app/model/OstraTrackRow.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/CompactOptionalDate.h"
#include "platform/core/Date.h"
#include "platform/core/KeyedUnarchiver.h"

// Not a request owner (see RLRequestOwner): a trip holds its points by the
// ten thousand, and only reviews start requests of their own.
class OstraSyncModel : public core::Archivable, public std::enable_shared_from_this<OstraSyncModel> {
public:
    // A new item: dated now, a fresh local track id, active, never uploaded.
    OstraSyncModel();
    // Restores from an archive; keys missing in older archives get the
    // fallbacks of the archive table (see encodeWithCoder).
    explicit OstraSyncModel(core::KeyedUnarchiver& coder);
    // With `readKeys` false, starts from the empty values for a subclass
    // that reads the sync values from a flat record of its own.
    OstraSyncModel(core::KeyedUnarchiver& coder, bool readKeys);
    static std::shared_ptr<OstraSyncModel> initWithCoder(core::KeyedUnarchiver& coder);

    // Writes "date", "localTrackId", "lastmodified", "syncdate", "itemid",
    // "isactive" and "localstamp". Reading fallbacks: no date, the plain
    // current Unix seconds, the current date, no sync date, 0, active, and
    // no stamp (0).
    void encodeWithCoder(core::KeyedArchiver& coder) const override;

    // A fresh object of the receiver's class (its init values), then given
    // the receiver's local track id, remote id, dates and `syncing`. The copy
    // is active whatever the receiver is.
    virtual std::shared_ptr<OstraSyncModel> copy() const;

    // Ascending order by `date` (-1, 0, 1); an item without a date sorts first.
    virtual int compareDateWith(const OstraSyncModel& other) const;
    // True while the item was never uploaded (no sync date).
    bool isLocal() const { return !syncDate.has_value(); }
    // True when the item must be uploaded: never uploaded, or changed after
    // the change the server last accepted. Fills a missing lastModified with
    // `date` first.
    virtual bool needSyncToServer();

    // A fresh local id text for a new waypoint: "%llu-%@-%d" of the current
    // trip's local id, the process's unique string and a number below 1000.
    static std::string nextId();
    // The same for a waypoint of the trip with this local id, current or not
    // (the trip's files are found by that prefix).
    static std::string nextId(uint64_t tripLocalId);
    // The same text in a buffer of the calling thread, valid until its next
    // call there: for makers that keep the id in a form of their own.
    static std::string_view nextIdView(uint64_t tripLocalId);
    static std::string_view nextIdView();
    // The local track id formula, for the current time.
    static uint64_t makeLocalTrackId();
    // The sync values and flags of a new item, as OstraSyncModel() sets them,
    // in a row (see OstraTrackRow.h).
    static OstraTrackRow newRow();

    // True when `other` is the item this one stands for: the same object, or
    // the same local track id and stamp (a copy, an archived and restored
    // item). Items that merely share a local track id are different items;
    // only when one of them comes from an archive written before stamps
    // existed does the local track id alone decide.
    bool isSameItem(const OstraSyncModel& other) const;
    // The same rule over the ids alone (items that are not the same object).
    static bool sameIds(uint64_t localTrackId, uint64_t localStamp, uint64_t otherTrackId, uint64_t otherStamp) {
        if (localTrackId != otherTrackId) return false;
        return localStamp == 0 || otherStamp == 0 || localStamp == otherStamp;  // 0: written before stamps existed
    }
    // The element of `items` that is `item` (see isSameItem); the same object
    // wins over an equal one. nullptr when there is none.
    template <typename T>
    static std::shared_ptr<T> sameItem(const std::vector<std::shared_ptr<T>>& items, const OstraSyncModel& item) {
        auto index = indexOfSameItem(items, item);
        return index ? items[*index] : nullptr;
    }
    template <typename T>
    static std::optional<size_t> indexOfSameItem(const std::vector<std::shared_ptr<T>>& items,
                                                 const OstraSyncModel& item) {
        std::optional<size_t> found;
        for (size_t i = 0; i < items.size(); ++i) {
            if (!items[i]) continue;
            if (items[i].get() == &item) return i;
            if (!found && items[i]->isSameItem(item)) found = i;
        }
        return found;
    }

    uint64_t remoteId = 0;                // server id; 0 until the server gave one
    uint64_t localTrackId = 0;            // local id made on the device
    core::CompactOptionalDate date;       // creation or event time; sort key (an optional in 8 bytes)
    // Last local change; the lastModified the server last accepted. Writes
    // that may make the item pending again are counted (see OstraSyncDate.h).
    OstraSyncDate<OstraSyncDateRole::LastModified> lastModified;
    OstraSyncDate<OstraSyncDateRole::SyncDate> syncDate;
    uint64_t localStamp = 0;  // random, never 0 for new items; 0: unknown (older archive)
    // Last, so that a subclass's own small fields fill the room after them.
    bool syncing = false;  // an upload of this item runs
    bool isActive = true;

protected:
    // The item a compact row stands for (its sync values and flags as they
    // are, no write counted as a pending change).
    explicit OstraSyncModel(const OstraTrackRow& row);
    // shared_from_this() as the subclass's own type.
    template <typename T>
    std::shared_ptr<T> sharedAs() {
        return std::static_pointer_cast<T>(shared_from_this());
    }
    // A new, initialised object of the receiver's own class. Subclasses
    // override it so that copy() keeps their class.
    virtual std::shared_ptr<OstraSyncModel> newInstance() const;
    // Copies the fields copy() hands over.
    void copySyncFieldsFrom(const OstraSyncModel& other);
};

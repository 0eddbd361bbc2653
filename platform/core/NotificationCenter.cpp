/*
 * Delivers notifications in two phases: post() first copies the matching registrations under the
 * mutex, then calls their blocks without it. Registrations are shared entries, so a removal can
 * flag one that a running post still holds in its copy. Both kinds of observer go through add(),
 * and the three ways to remove go through removeIf(). UserInfo, the payload, keeps JSON values and
 * objects in separate maps, and its setters clear the key from the other map.
 */
#include "platform/core/NotificationCenter.h"

#include <algorithm>

#include "platform/core/Reset.h"

namespace core {

UserInfo& UserInfo::set(const std::string& key, Json value) {
    objects_.erase(key);
    // operator[] with a text key throws on an array or a scalar, so values that are not an object
    // are replaced by an empty one.
    if (!values_.is_object()) values_ = Json::object();
    values_[key] = std::move(value);
    return *this;
}

UserInfo& UserInfo::setObject(const std::string& key, AnyObject object) {
    if (values_.is_object()) values_.erase(key);
    objects_[key] = std::move(object);
    return *this;
}

const Json* UserInfo::value(const std::string& key) const {
    if (!values_.is_object()) return nullptr;
    auto it = values_.find(key);
    // The pointer leads into values_, so it must not be kept past a change to this UserInfo.
    return it == values_.end() ? nullptr : &*it;
}

AnyObject UserInfo::object(const std::string& key) const {
    auto it = objects_.find(key);
    return it == objects_.end() ? AnyObject() : it->second;
}

bool UserInfo::contains(const std::string& key) const { return value(key) != nullptr || objects_.count(key) > 0; }

bool UserInfo::empty() const { return objects_.empty() && (!values_.is_object() || values_.empty()); }

namespace {
std::mutex& centerMutex() {
    static std::mutex m;
    return m;
}
// Never destroyed: observers that go at process exit still find the centre.
std::shared_ptr<NotificationCenter>& centerSlot() {
    static auto& center = *new std::shared_ptr<NotificationCenter>();
    return center;
}
}  // namespace

std::shared_ptr<NotificationCenter> NotificationCenter::defaultCenter() {
    // The static makes the hook register once, on the first call. The hook only drops the slot's
    // reference: whoever still holds the old centre can go on using it, while the next call here
    // makes a new one.
    static const bool hooked = [] {
        registerResetHook([] {
            std::lock_guard lock(centerMutex());
            centerSlot().reset();
        });
        return true;
    }();
    (void)hooked;
    std::lock_guard lock(centerMutex());
    auto& slot = centerSlot();
    if (!slot) slot = std::make_shared<NotificationCenter>();
    return slot;
}

ObserverToken NotificationCenter::add(std::shared_ptr<Entry> entry) {
    std::lock_guard lock(mutex_);
    // Ids start at 1 because 0 marks an empty token.
    entry->id = nextId_++;
    // Drop registrations whose owner has gone so the list does not grow
    // with screens that never removed themselves.
    std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return e->hasOwner && e->owner.expired(); });
    entries_.push_back(entry);
    return ObserverToken(entry->id);
}

ObserverToken NotificationCenter::addObserverForName(const std::string& name, const AnyObject& object, Block block) {
    // Without a block nothing is registered, and the empty token returned is ignored by
    // removeObserver.
    if (!block) return {};
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    // An empty object gives a null identity, which post() takes as "any sender".
    entry->objectIdentity = object.identity();
    entry->objectWeak = object.pointer();
    entry->block = std::move(block);
    return add(std::move(entry));
}

ObserverToken NotificationCenter::addObserver(const std::shared_ptr<const void>& owner, Block block,
                                              const std::string& name, const AnyObject& object) {
    if (!block || !owner) return {};
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->objectIdentity = object.identity();
    entry->objectWeak = object.pointer();
    // A weak_ptr that was never set also reports expired, so this flag is what tells a block
    // observer from one whose owner has died.
    entry->hasOwner = true;
    entry->ownerAddress = owner.get();
    entry->owner = owner;
    entry->block = std::move(block);
    return add(std::move(entry));
}

void NotificationCenter::removeIf(const std::function<bool(const Entry&)>& match) {
    std::lock_guard lock(mutex_);
    // `match` runs with the mutex held, so it must not call back into the centre.
    std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
        if (!match(*e)) return false;
        e->removed = true;  // a post already running skips it
        return true;
    });
}

void NotificationCenter::removeObserver(ObserverToken token) {
    if (!token) return;
    removeIf([&](const Entry& e) { return e.id == token.id_; });
}

void NotificationCenter::removeObserver(const void* owner) {
    if (!owner) return;
    // Compares the stored address, because the weak reference can no longer be locked once the
    // owner's destructor runs.
    removeIf([&](const Entry& e) { return e.hasOwner && e.ownerAddress == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name, const AnyObject& object) {
    if (!owner) return;
    removeIf([&](const Entry& e) {
        // The conditions must all hold. An observer registered for every name has an empty name
        // itself, so removing by a specific name leaves it in place.
        return e.hasOwner && e.ownerAddress == owner && (name.empty() || e.name == name) &&
               (!object || e.objectIdentity == object.identity());
    });
}

void NotificationCenter::post(const std::string& name, const AnyObject& object, const UserInfo& userInfo) {
    post(Notification{name, object, userInfo});
}

void NotificationCenter::post(const Notification& notification) {
    // The copy keeps the entries alive and the loop valid while blocks add or remove observers.
    std::vector<std::shared_ptr<Entry>> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_) {
            if (!e->name.empty() && e->name != notification.name) continue;
            if (e->objectIdentity) {
                // An observer for a sender that has died never matches, even
                // if a new object now lives at the same address.
                if (e->objectIdentity != notification.object.identity() || e->objectWeak.expired()) continue;
            }
            matching.push_back(e);
        }
    }
    for (const auto& e : matching) {
        std::shared_ptr<const void> keepOwner;
        {
            // Locked anew for each observer, so a removal made by an earlier block is seen, and
            // released before the block runs.
            std::lock_guard lock(mutex_);
            if (e->removed) continue;
        }
        if (e->hasOwner) {
            // The strong reference lasts through the call, so the owner cannot be destroyed while
            // its block runs.
            keepOwner = e->owner.lock();
            if (!keepOwner) continue;
        }
        e->block(notification);
    }
}

size_t NotificationCenter::observerCount() const {
    std::lock_guard lock(mutex_);
    // Entries of dead owners stay in the list until the next add(), so they are left out of the
    // count here.
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const std::shared_ptr<Entry>& e) {
        return !e->hasOwner || !e->owner.expired();
    }));
}

}  // namespace core

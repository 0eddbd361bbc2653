/*
 * Relays system notifications to registered listeners through one system subscription per name,
 * however many listeners share it. addListener fills two maps keyed by name, one of registrations
 * and one of subscription tokens; removal empties the lists and sweepEmptyNames drops both entries
 * together. notificationFired picks the matching registrations under the mutex and calls them
 * after releasing it.
 */
#include "app/widgets/OstraNotificationCenter.h"

#include <algorithm>

#include "platform/core/SharedInstance.h"

bool OstraFilterKey::matches(const core::UserInfo& userInfo) const {
    switch (kind_) {
        case Kind::None:
            return false;
        case Kind::Value: {
            const Json* value = userInfo.value(OstraNotificationFilterKey);
            // A missing value matches nothing, not even a key holding JSON null; that key needs an
            // explicit null in the user info.
            return value && *value == value_;
        }
        case Kind::Object:
            // object_ is not null here, because the constructor turns a null object into
            // Kind::None.
            return userInfo.object(OstraNotificationFilterKey) == object_;
    }
    return false;
}

std::shared_ptr<OstraNotificationCenter> OstraNotificationCenter::sharedInstance() {
    static core::SharedInstance<OstraNotificationCenter> instance;
    return instance.get([] { return std::make_shared<OstraNotificationCenter>(); });
}

OstraNotificationCenter::OstraNotificationCenter() : systemCenter_(core::NotificationCenter::defaultCenter()) {}

OstraNotificationCenter::~OstraNotificationCenter() {
    // The tokens live on the system centre, which can outlast the hub, so each one is handed back
    // here.
    for (auto& [name, token] : subscriptions_) systemCenter_->removeObserver(token);
}

void OstraNotificationCenter::addListener(std::shared_ptr<void> listener, const std::string& notification,
                                          Selector selector, OstraFilterKey filterKey) {
    if (!listener || !selector) return;
    std::lock_guard lock(mutex_);
    // listener() locks the mutex again on the same thread, which is why it is recursive. The
    // this-> is needed because the parameter hides the method's name.
    if (this->listener(listener.get(), notification)) return;

    auto& list = notifications[notification];
    if (!subscriptions_.count(notification)) {
        // A strong pointer in the callback could keep the hub alive through its own subscription.
        // The weak one is usable only if a shared_ptr owns the hub; otherwise the callback does
        // nothing.
        std::weak_ptr<OstraNotificationCenter> weak = weak_from_this();
        subscriptions_[notification] =
            systemCenter_->addObserverForName(notification, nullptr, [weak](const core::Notification& n) {
                if (auto self = weak.lock()) self->notificationFired(n);
            });
    }
    list.push_back(std::make_shared<listenerObj>(listenerObj{std::move(listener), std::move(selector),
                                                             std::move(filterKey)}));
}

void OstraNotificationCenter::removeListener(const void* listener, const std::string& withName) {
    // Dropping the last reference can run a listener's destructor, which may call removeListener
    // again. Outside the lock that call finds both maps complete instead of halfway through an
    // erase.
    std::vector<std::shared_ptr<listenerObj>> removed;  // released after the lock
    {
        std::lock_guard lock(mutex_);
        auto it = notifications.find(withName);
        if (it != notifications.end()) {
            auto& list = it->second;
            // Entries to keep move to the front in their old order, so delivery still follows
            // registration order.
            auto split = std::stable_partition(list.begin(), list.end(),
                                               [&](const auto& entry) { return entry->obj.get() != listener; });
            removed.assign(split, list.end());
            list.erase(split, list.end());
        }
        sweepEmptyNames();
    }
}

void OstraNotificationCenter::removeListener(const void* listener) {
    // Collects across all names, so a listener registered under several is released only after the
    // whole loop and the sweep.
    std::vector<std::shared_ptr<listenerObj>> removed;
    {
        std::lock_guard lock(mutex_);
        for (auto& [name, list] : notifications) {
            auto split = std::stable_partition(list.begin(), list.end(),
                                               [&](const auto& entry) { return entry->obj.get() != listener; });
            removed.insert(removed.end(), split, list.end());
            list.erase(split, list.end());
        }
        sweepEmptyNames();
    }
}

bool OstraNotificationCenter::listener(const void* listener, const std::string& existsForNotification) const {
    std::lock_guard lock(mutex_);
    auto it = notifications.find(existsForNotification);
    if (it == notifications.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(),
                       [&](const auto& entry) { return entry->obj.get() == listener; });
}

void OstraNotificationCenter::notificationFired(const core::Notification& notification) {
    std::vector<std::shared_ptr<listenerObj>> matching;
    {
        std::lock_guard lock(mutex_);
        auto it = notifications.find(notification.name);
        // A delivery already under way can get here after the last listener was removed. The sweep
        // has normally dropped the token by then, so a missing one is accepted.
        if (it == notifications.end()) {
            auto token = subscriptions_.find(notification.name);
            if (token != subscriptions_.end()) {
                systemCenter_->removeObserver(token->second);
                subscriptions_.erase(token);
            }
            return;
        }
        // The copied pointers keep each entry and its listener alive until the calls below are
        // done, even if a callback removes them.
        for (const auto& entry : it->second)
            if (entry->filter.isNil() || entry->filter.matches(notification.userInfo)) matching.push_back(entry);
    }
    // Called without the lock: listeners may register and remove meanwhile.
    for (const auto& entry : matching) entry->selector(notification);
}

std::vector<std::string> OstraNotificationCenter::registeredNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& [name, list] : notifications) names.push_back(name);
    return names;
}

// Checks every name, not just the one touched by the caller. The lock must be held throughout, so
// that no thread sees a name in only one of the maps.
void OstraNotificationCenter::sweepEmptyNames() {
    for (auto it = notifications.begin(); it != notifications.end();) {
        if (!it->second.empty()) {
            ++it;
            continue;
        }
        auto token = subscriptions_.find(it->first);
        if (token != subscriptions_.end()) {
            systemCenter_->removeObserver(token->second);
            subscriptions_.erase(token);
        }
        // erase returns the next position, so the iterator is advanced by hand only for names that
        // stay.
        it = notifications.erase(it);
    }
}

#pragma once
// The in-process listener hub. Posters post on the system notification
// centre; the hub relays each notification of a name that has listeners to
// those whose filter matches the value under "filterkey" in the
// notification's user info (or to every listener registered without a
// filter), in registration order.
//
// Ownership: the hub keeps a listener alive until its last registration is
// removed. A screen registers when it appears and calls removeListener when
// it disappears; a long-lived service may remove itself in its destructor,
// knowing that it stays alive while registered.
//
// Threads: registration and removal happen on the main loop. Delivery runs
// synchronously on the posting thread, before the post returns. The matching
// registrations are collected before the first call, so a listener may add
// or remove registrations from inside its callback: removed ones still hear
// the current notification, added ones first hear the next one.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/NotificationCenter.h"

// The user-info key whose value selects the listeners of a relayed notification.
inline constexpr const char* OstraNotificationFilterKey = "filterkey";

// What a listener asks for: no filter (every notification of the name), a
// plain value compared by JSON equality (the number 42 matches 42 or 42.0
// but not the text "42"), or an object compared by identity.
class OstraFilterKey {
public:
    OstraFilterKey() = default;
    OstraFilterKey(std::nullptr_t) {}
    // A plain value (number, text, ...). A JSON null is a value too; only
    // the default key means "no filter".
    template <typename V, typename = std::enable_if_t<std::is_constructible_v<Json, V> &&
                                                      !std::is_same_v<std::decay_t<V>, std::nullptr_t> &&
                                                      !std::is_same_v<std::decay_t<V>, OstraFilterKey> &&
                                                      !std::is_same_v<std::decay_t<V>, core::AnyObject>>>
    OstraFilterKey(V&& value) : kind_(Kind::Value), value_(Json(std::forward<V>(value))) {}
    OstraFilterKey(core::AnyObject object) : kind_(object ? Kind::Object : Kind::None), object_(std::move(object)) {}
    template <typename T>
    OstraFilterKey(std::shared_ptr<T> object) : OstraFilterKey(core::AnyObject(std::move(object))) {}

    bool isNil() const { return kind_ == Kind::None; }
    // True when the notification's "filterkey" value equals this key. A nil
    // key equals nothing (it stands for "no filter", handled by the hub).
    bool matches(const core::UserInfo& userInfo) const;

private:
    enum class Kind { None, Value, Object };
    Kind kind_ = Kind::None;
    Json value_;
    core::AnyObject object_;
};

class OstraNotificationCenter : public std::enable_shared_from_this<OstraNotificationCenter> {
public:
    // The operation run on the listener, with the notification as its one argument.
    using Selector = std::function<void(const core::Notification&)>;

    // The one hub; made on first use (a process reset forgets it).
    static std::shared_ptr<OstraNotificationCenter> sharedInstance();
    OstraNotificationCenter();
    ~OstraNotificationCenter();

    // Registers `listener` for `notification`. A listener already registered
    // for that name keeps its first selector and filter (nothing changes).
    // The hub subscribes on the system centre when a name gets its first
    // listener. `selector` is called while the hub keeps `listener` alive.
    void addListener(std::shared_ptr<void> listener, const std::string& notification, Selector selector,
                     OstraFilterKey filterKey = {});
    template <typename T>
    void addListener(const std::shared_ptr<T>& listener, const std::string& notification,
                     void (T::*selector)(const core::Notification&), OstraFilterKey filterKey = {}) {
        T* target = listener.get();  // kept alive by the registration itself
        addListener(std::static_pointer_cast<void>(listener), notification,
                    [target, selector](const core::Notification& n) { (target->*selector)(n); },
                    std::move(filterKey));
    }

    // Removes the listener's registration for one name, then unsubscribes
    // every name left without listeners. Unknown listeners or names change nothing.
    void removeListener(const void* listener, const std::string& withName);
    // Removes the listener's registrations for every name, then the same sweep.
    void removeListener(const void* listener);
    template <typename T>
    void removeListener(const std::shared_ptr<T>& listener, const std::string& withName) {
        removeListener(static_cast<const void*>(listener.get()), withName);
    }
    template <typename T>
    void removeListener(const std::shared_ptr<T>& listener) {
        removeListener(static_cast<const void*>(listener.get()));
    }

    // True when the listener (by identity) has a registration for the name.
    bool listener(const void* listener, const std::string& existsForNotification) const;
    template <typename T>
    bool listener(const std::shared_ptr<T>& listener, const std::string& existsForNotification) const {
        return this->listener(static_cast<const void*>(listener.get()), existsForNotification);
    }

    // The hub's observer on the system centre: delivers to the matching
    // listeners of the notification's name.
    void notificationFired(const core::Notification& notification);

    // Names that have listeners (and are subscribed on the system centre), sorted.
    std::vector<std::string> registeredNames() const;

private:
    struct listenerObj {
        std::shared_ptr<void> obj;  // kept alive while registered
        Selector selector;
        OstraFilterKey filter;  // nil: the wildcard
    };
    void sweepEmptyNames();  // called with mutex_ held

    mutable std::recursive_mutex mutex_;
    std::map<std::string, std::vector<std::shared_ptr<listenerObj>>> notifications;
    std::map<std::string, core::ObserverToken> subscriptions_;
    std::shared_ptr<core::NotificationCenter> systemCenter_;  // the centre the subscriptions live on
};

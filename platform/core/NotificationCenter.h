#pragma once
// The system notification centre: named notifications posted synchronously
// to the observers registered for that name (and, optionally, one sender).
//
// Threads: every method may be called from any thread. post() calls the
// observers on the posting thread, one after another, before it returns; no
// lock is held while an observer runs, so observers may post, add and
// remove observers. An observer removed (or whose owner died) while a post
// is running is not called for the rest of that post; one added during a
// post first hears the next post.
//
// Ownership: the centre never keeps an observer's owner alive; it holds a
// weak reference and silently drops the observer once the owner is gone. A
// block observer keeps whatever its block captures: capture a weak_ptr to
// your own object (the template addObserver below does that for you).
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

using Json = nlohmann::json;

namespace core {

// Any kept object handed along with a notification (its sender or a value of
// its user info). Compared by identity; read back with as<T>() using the type
// it was made from (another type gives nullptr, never a bad cast).
class AnyObject {
public:
    AnyObject() = default;
    AnyObject(std::nullptr_t) {}
    template <typename T>
    AnyObject(std::shared_ptr<T> object) : pointer_(object), held_(std::move(object)) {}

    explicit operator bool() const { return pointer_ != nullptr; }
    // The address of the object, as made from the shared_ptr it came from.
    const void* identity() const { return pointer_.get(); }
    const std::shared_ptr<void>& pointer() const { return pointer_; }
    template <typename T>
    std::shared_ptr<T> as() const {
        const auto* p = std::any_cast<std::shared_ptr<T>>(&held_);
        return p ? *p : nullptr;
    }
    bool operator==(const AnyObject& other) const { return identity() == other.identity(); }

private:
    std::shared_ptr<void> pointer_;
    std::any held_;
};

// The user info of a notification: plain values as JSON (numbers, texts,
// frames) and kept objects by key ("waypoint", or a "filterkey" that is an
// object). A key lives in one of the two.
class UserInfo {
public:
    UserInfo() = default;
    // Implicit so that post(name, nullptr, {{"progress", 42}}) reads naturally.
    // Note: UserInfo{json} (braces) would wrap the value in an array; use
    // parentheses to pass an existing Json.
    UserInfo(Json values) : values_(std::move(values)) {}
    UserInfo(Json::initializer_list_t values) : values_(values) {}

    UserInfo& set(const std::string& key, Json value);
    UserInfo& setObject(const std::string& key, AnyObject object);

    // The JSON values (an object, or null when there are none).
    const Json& values() const { return values_; }
    // The plain value under `key`, or nullptr.
    const Json* value(const std::string& key) const;
    // The object under `key` (empty when none).
    AnyObject object(const std::string& key) const;
    template <typename T>
    std::shared_ptr<T> objectAs(const std::string& key) const {
        return object(key).as<T>();
    }
    bool contains(const std::string& key) const;
    bool empty() const;

private:
    Json values_;
    std::map<std::string, AnyObject> objects_;
};

struct Notification {
    std::string name;
    AnyObject object;
    UserInfo userInfo;
};

// Identifies one registration; hand it back to removeObserver().
class ObserverToken {
public:
    ObserverToken() = default;
    explicit operator bool() const { return id_ != 0; }
    bool operator==(const ObserverToken&) const = default;

private:
    friend class NotificationCenter;
    explicit ObserverToken(uint64_t id) : id_(id) {}
    uint64_t id_ = 0;
};

class NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;

    // The one system centre; a process reset gives a fresh one.
    static std::shared_ptr<NotificationCenter> defaultCenter();
    NotificationCenter() = default;

    // A block observer for `name` (empty: every name) and, when `object` is
    // set, only for posts from that object. The centre does not keep
    // `object` alive. Remove it with the returned token.
    ObserverToken addObserverForName(const std::string& name, const AnyObject& object, Block block);

    // An observer belonging to `owner`: called only while the owner is
    // alive, removed with removeObserver(owner) or the token.
    ObserverToken addObserver(const std::shared_ptr<const void>& owner, Block block, const std::string& name,
                              const AnyObject& object = nullptr);
    // Calls observer->method(notification) while the observer is alive.
    template <typename T>
    ObserverToken addObserver(const std::shared_ptr<T>& observer, void (T::*method)(const Notification&),
                              const std::string& name, const AnyObject& object = nullptr) {
        std::weak_ptr<T> weak = observer;
        return addObserver(std::shared_ptr<const void>(observer),
                           [weak, method](const Notification& n) {
                               if (auto self = weak.lock()) ((*self).*method)(n);
                           },
                           name, object);
    }

    void removeObserver(ObserverToken token);
    // Every registration of `owner` (by address, so it also works from the
    // owner's destructor with `this`).
    void removeObserver(const void* owner);
    // The owner's registrations for `name` (empty: all names) and, when
    // `object` is set, for that sender only.
    void removeObserver(const void* owner, const std::string& name, const AnyObject& object = nullptr);

    // Calls every matching observer now, on this thread, in the order they
    // were added.
    void post(const Notification& notification);
    void post(const std::string& name, const AnyObject& object = nullptr, const UserInfo& userInfo = {});

    // Registrations still in place whose owner (if any) is alive.
    size_t observerCount() const;

private:
    struct Entry {
        uint64_t id = 0;
        std::string name;
        const void* objectIdentity = nullptr;
        std::weak_ptr<void> objectWeak;  // tells a dead sender from a new one at the same address
        bool hasOwner = false;
        const void* ownerAddress = nullptr;
        std::weak_ptr<const void> owner;
        Block block;
        bool removed = false;  // guarded by mutex_
    };
    ObserverToken add(std::shared_ptr<Entry> entry);
    void removeIf(const std::function<bool(const Entry&)>& match);

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
    uint64_t nextId_ = 1;
};

// Names the system posts (application life cycle, memory, keyboard).
inline constexpr const char* UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* UIApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";
inline constexpr const char* UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* UIKeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";

// User-info keys of the keyboard notifications. Frames are JSON objects
// {"x", "y", "width", "height"} in screen points; the duration is seconds;
// the curve is the animation curve number.
inline constexpr const char* UIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* UIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* UIKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

}  // namespace core

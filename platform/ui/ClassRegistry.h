#pragma once
// Objects made by class name, and values handed to them by key.
//
// Screens made from scenes, cells made from prototypes and routes that open a
// screen by name all go through the registry: a class is registered once
// under its name with a factory and the keys it accepts. setValueForKey hands
// a value to an object by key, converted to the type the key declares; an
// unknown key or a value of the wrong type is refused with an error and kept
// in the registry's reports, never silently dropped. The toolkit's own
// views and controllers are registered under their class names. Main thread
// only.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Json.h"

namespace ui {

// Readable name of a C++ type (demangled).
std::string demangledName(const std::type_info& type);

// A value handed over by key: nil, a shared object, a number, a text, Json or
// any copyable value. Shared objects keep their dynamic type, so a receiver
// asking for one of the object's base classes gets it.
class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(const char* text) : any_(std::string(text ? text : "")) {
        if (!text) any_.reset();
    }

    template <class T, class D = std::decay_t<T>,
              std::enable_if_t<!std::is_same_v<D, Value> && !std::is_same_v<D, std::nullptr_t> &&
                                   !std::is_same_v<D, const char*> && !std::is_same_v<D, char*>,
                               int> = 0>
    Value(T&& v) {
        if constexpr (isSharedPtr<D>::value) {
            using U = typename D::element_type;
            if (!v) return;
            object_ = std::const_pointer_cast<std::remove_const_t<U>>(std::shared_ptr<U>(v));
            thrower_ = [](void* raw) { throw static_cast<std::remove_const_t<U>*>(raw); };
            any_ = std::forward<T>(v);
        } else {
            any_ = std::forward<T>(v);
        }
    }

    bool isNil() const { return !any_.has_value(); }
    bool isObject() const { return object_ != nullptr; }
    // The stored C++ type (void for nil).
    const std::type_info& type() const { return any_.type(); }
    std::string typeName() const { return isNil() ? std::string("nil") : demangledName(type()); }

    // The shared object as T (a base class of its dynamic type will do);
    // nullptr when nil or not a T.
    template <class T>
    std::shared_ptr<T> object() const {
        if (!thrower_) return nullptr;
        if (auto* exact = std::any_cast<std::shared_ptr<T>>(&any_)) return *exact;
        try {
            thrower_(object_.get());
        } catch (T* p) {
            return std::shared_ptr<T>(object_, p);
        } catch (...) {
        }
        return nullptr;
    }

    // The value as T. Numbers convert between numeric types and bool, texts
    // and numbers convert to Json and back, shared objects to their bases.
    // nullopt when the value cannot be a T (nil is a T only for shared_ptr
    // and Json, where it reads as nullptr / null).
    template <class T>
    std::optional<T> get() const {
        if (auto* exact = std::any_cast<T>(&any_)) return *exact;
        if constexpr (isSharedPtr<T>::value) {
            if (isNil()) return T{};
            auto p = object<typename T::element_type>();
            if (p) return T(p);
            return std::nullopt;
        } else if constexpr (std::is_same_v<T, Json>) {
            if (isNil()) return Json();
            if (auto s = std::any_cast<std::string>(&any_)) return Json(*s);
            if (auto n = number()) {
                if (std::any_cast<bool>(&any_)) return Json(*n != 0);
                if (isIntegral()) return Json(static_cast<long long>(*n));
                return Json(*n);
            }
            return std::nullopt;
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (auto j = std::any_cast<Json>(&any_); j && j->is_string()) return j->template get<std::string>();
            return std::nullopt;
        } else if constexpr (std::is_arithmetic_v<T>) {
            if (auto n = number()) {
                if constexpr (std::is_same_v<T, bool>) return *n != 0;
                else return static_cast<T>(*n);
            }
            return std::nullopt;
        } else {
            return std::nullopt;
        }
    }

private:
    template <class X>
    struct isSharedPtr : std::false_type {};
    template <class X>
    struct isSharedPtr<std::shared_ptr<X>> : std::true_type {};

    std::optional<long double> number() const;
    bool isIntegral() const;

    std::any any_;
    std::shared_ptr<void> object_;
    // Throws the object as its own type, so a catch of a base finds it.
    void (*thrower_)(void*) = nullptr;
};

// What a key's value is, in a word a reader of a screen list understands:
// "flag", "number", "text", "JSON", or the class of the object it takes.
template <class X>
struct IsSharedObject : std::false_type {};
template <class X>
struct IsSharedObject<std::shared_ptr<X>> : std::true_type {
    using Object = X;
};

template <class V>
std::string keyTypeName() {
    if constexpr (std::is_same_v<V, bool>)
        return "flag";
    else if constexpr (std::is_arithmetic_v<V>)
        return "number";
    else if constexpr (std::is_same_v<V, std::string>)
        return "text";
    else if constexpr (std::is_same_v<V, Json>)
        return "JSON";
    else if constexpr (IsSharedObject<V>::value)
        return demangledName(typeid(typename IsSharedObject<V>::Object));
    else
        return demangledName(typeid(V));
}

// An object that wants to see keys its class does not declare (instead of
// them being refused) derives from this.
class UndefinedKeyReceiver {
public:
    virtual ~UndefinedKeyReceiver() = default;
    // Returns true when the value was taken.
    virtual bool setValueForUndefinedKey(const std::string& key, const Value& value) = 0;
    // Asked after setValueForUndefinedKey answered false: why a key this
    // object knows was refused (the value does not fit), reported instead
    // of "not key value coding-compliant"; nullopt when the key is unknown.
    virtual std::optional<std::string> refusalForUndefinedKey(const std::string& key, const Value& value) const {
        (void)key, (void)value;
        return std::nullopt;
    }
};

class ClassRegistry {
public:
    // A key's setter; it is told its key and the name of the class that
    // declared it for its refusals (capturing them would copy two texts
    // per setter and per copy).
    using Setter = std::function<core::Status(const Value& self, const Value& value, const std::string& key,
                                              const std::string& className)>;
    using Getter = std::function<Value(const Value& self)>;

    // What was refused: an unknown class or key, a value of the wrong type,
    // or a value the object itself refused (with its reason).
    struct Report {
        std::string className;
        std::string key;  // empty for an unknown class
        Value value;
        core::Error error;
    };

    // Declares the keys of a registered class.
    template <class T>
    class Builder {
    public:
        Builder(ClassRegistry& r, std::string name) : registry_(r), name_(std::move(name)) {}
        // A key received through a setter taking a V (by value or reference).
        template <class V>
        Builder& key(const std::string& key, void (T::*setter)(V)) {
            using Plain = std::decay_t<V>;
            registry_.addSetter(name_, key, makeSetter<Plain>([setter](T& t, Plain v) { (t.*setter)(std::move(v)); }),
                                keyTypeName<Plain>());
            return *this;
        }
        // A key that is a public member.
        template <class V>
        Builder& property(const std::string& key, V T::*member) {
            registry_.addSetter(name_, key, makeSetter<V>([member](T& t, V v) { t.*member = std::move(v); }),
                                keyTypeName<V>());
            registry_.addGetter(name_, key, [member](const Value& self) -> Value {
                auto t = self.object<T>();
                return t ? Value((*t).*member) : Value();
            });
            return *this;
        }
        // A key with a typed receiver written as a lambda.
        template <class V, class F>
        Builder& receive(const std::string& key, F fn) {
            registry_.addSetter(name_, key, makeSetter<V>(std::move(fn)), keyTypeName<V>());
            return *this;
        }
        // A key the object takes itself, as an UndefinedKeyReceiver (with its
        // own reasons to refuse a value): declared so that keysOf() names it.
        template <class V>
        Builder& undefinedKey(const std::string& key) {
            registry_.addKeyType(name_, key, keyTypeName<V>());
            return *this;
        }
        // A key that takes any value as it comes (the receiver inspects it).
        Builder& anyValue(const std::string& key, std::function<void(T&, const Value&)> fn) {
            registry_.addSetter(
                name_, key,
                [fn](const Value& self, const Value& v, const std::string&,
                     const std::string& className) -> core::Status {
                    auto t = self.object<T>();
                    if (!t) return notAnObjectOf(className);
                    fn(*t, v);
                    return {};
                },
                "any value");
            return *this;
        }
        // A readable key.
        template <class V>
        Builder& getter(const std::string& key, std::function<V(const T&)> fn) {
            registry_.addGetter(name_, key, [fn](const Value& self) -> Value {
                auto t = self.object<T>();
                return t ? Value(fn(*t)) : Value();
            });
            return *this;
        }

    private:
        template <class V, class F>
        static Setter makeSetter(F fn) {
            return [fn](const Value& self, const Value& v, const std::string& key,
                        const std::string& className) -> core::Status {
                auto t = self.object<T>();
                if (!t) return notAnObjectOf(className);
                auto typed = v.get<V>();
                if (!typed) return wrongType(key, className, v, typeid(V));
                fn(*t, std::move(*typed));
                return {};
            };
        }
        ClassRegistry& registry_;
        std::string name_;
    };

    static ClassRegistry& shared();

    // A setter's refusals, built out of line: every key's setter reports them.
    static core::Error notAnObjectOf(const std::string& className);
    static core::Error wrongType(const std::string& key, const std::string& className, const Value& value,
                                 const std::type_info& wanted);

    // Registers T under `name` with a factory (default: std::make_shared<T>()):
    // a callable returning std::shared_ptr<T>, or an empty std::function or
    // nullptr for the default. Super, when given and registered, lends T its
    // keys. Registering a name again replaces its factory and keeps its keys.
    //
    // Every class the app registers instantiates this, so it keeps to one
    // type-erased callable per class (the factory); the rest are plain
    // function pointers, which cost the compiler far less than std::function.
    template <class T, class Super = void, class F = std::nullptr_t>
    Builder<T> registerClass(const std::string& name, F factory = nullptr) {
        Factory make;
        if constexpr (std::is_null_pointer_v<F>) {
            make = defaultFactory<T>();
        } else if constexpr (IsStdFunction<F>::value) {
            if (factory) make = [factory = std::move(factory)]() -> std::shared_ptr<void> { return factory(); };
            else make = defaultFactory<T>();
        } else {
            make = [factory = std::move(factory)]() -> std::shared_ptr<void> { return std::shared_ptr<T>(factory()); };
        }
        return registerWith<T, Super>(name, std::move(make));
    }

    // Registers a base class under `name` for the keys it lends its
    // subclasses: it makes nothing by name (hasFactory() is false).
    template <class T, class Super = void>
    Builder<T> registerBaseClass(const std::string& name) {
        return registerWith<T, Super>(name, nullptr);
    }

    bool isRegistered(const std::string& name) const;
    // Whether the class makes objects by name (a base registered only for
    // the keys it lends has no factory).
    bool hasFactory(const std::string& name) const;
    // Whether objects of the named class are Bases, told without making one;
    // false for an unknown name.
    template <class Base>
    bool isKindOf(const std::string& name) const {
        auto it = classes_.find(name);
        if (it == classes_.end() || !it->second.kind) return false;
        try {
            it->second.kind();
        } catch (Base*) {
            return true;
        } catch (...) {}
        return false;
    }
    // A key a class takes and the type of its value (keyTypeName()).
    struct KeyInfo {
        std::string key;
        std::string type;
        bool operator==(const KeyInfo&) const = default;
    };
    // The keys the named class takes: its own, then each registered super
    // class's not already named, each class's in name order; empty for an
    // unknown name. Keys an object takes through UndefinedKeyReceiver are
    // named when its class declared them (Builder::undefinedKey).
    std::vector<KeyInfo> keysOf(const std::string& name) const;
    // Forgets a class and its keys (a stand-in a test registered); unknown
    // names are ignored.
    void unregisterClass(const std::string& name);
    std::vector<std::string> classNames() const;

    // A new object of the named class as a Base; nullptr (and a report) when
    // the name is unknown, has no factory or is not a Base.
    template <class Base>
    std::shared_ptr<Base> make(const std::string& name) {
        Value v = makeValue(name);
        if (v.isNil()) return nullptr;
        auto p = v.object<Base>();
        if (!p) report({name, "", v, core::Error("ClassRegistry", 4, name + " is not a " + demangledName(typeid(Base)))});
        return p;
    }
    Value makeValue(const std::string& name);

    // The registered name of an object's class, else its C++ name.
    template <class T>
    std::string classNameOf(const std::shared_ptr<T>& object) const {
        if (!object) return "nil";
        return nameForType(dynamicType(object));
    }

    // Hands `value` to `object` under `key`. Errors: 1 unknown key, 2 wrong
    // type, 5 no object. Every error is also kept in reports().
    template <class T>
    core::Status setValueForKey(const std::shared_ptr<T>& object, const std::string& key, const Value& value) {
        if (!object) return core::Error("ClassRegistry", 5, "no object for key '" + key + "'");
        UndefinedKeyReceiver* fallback = nullptr;
        if constexpr (std::is_polymorphic_v<T>) fallback = dynamic_cast<UndefinedKeyReceiver*>(object.get());
        return setValue(dynamicType(object), selfValue(object), key, value, fallback);
    }
    template <class T>
    std::optional<Value> valueForKey(const std::shared_ptr<T>& object, const std::string& key) const {
        if (!object) return std::nullopt;
        return getValue(dynamicType(object), selfValue(object), key);
    }
    // Whether the object's class (or a registered super class) takes `key`.
    template <class T>
    bool respondsToKey(const std::shared_ptr<T>& object, const std::string& key) const {
        return object && hasSetter(dynamicType(object), key);
    }

    const std::vector<Report>& reports() const { return reports_; }
    void clearReports() { reports_.clear(); }

private:
    ClassRegistry();
    // The toolkit's own classes ("View", "ViewController", "NavigationController", ...).
    void registerBuiltIns();
    // Makes an object, held as void: `self` gives it back typed.
    using Factory = std::function<std::shared_ptr<void>()>;
    using SelfMaker = Value (*)(void* complete, const std::shared_ptr<void>& owner);
    using KindThrower = void (*)();
    template <class X>
    struct IsStdFunction : std::false_type {};
    template <class R, class... A>
    struct IsStdFunction<std::function<R(A...)>> : std::true_type {};
    template <class T>
    static Factory defaultFactory() {
        if constexpr (std::is_default_constructible_v<T>)
            return static_cast<std::shared_ptr<void> (*)()>([]() -> std::shared_ptr<void> { return std::make_shared<T>(); });
        else
            return nullptr;
    }
    template <class T, class Super>
    Builder<T> registerWith(const std::string& name, Factory make) {
        std::optional<std::type_index> super;
        if constexpr (!std::is_void_v<Super>) super = std::type_index(typeid(Super));
        // Rebuilds a typed handle from the complete object, so keys declared
        // by any registered base can reach it.
        SelfMaker self = [](void* complete, const std::shared_ptr<void>& owner) -> Value {
            return Value(std::shared_ptr<T>(owner, static_cast<T*>(complete)));
        };
        // Answers what T is without making one: the caller catches a base.
        KindThrower kind = [] { throw static_cast<T*>(nullptr); };
        addClass(name, std::type_index(typeid(T)), std::move(make), super, self, kind);
        return Builder<T>(*this, name);
    }
    struct ClassInfo {
        std::string name;
        Factory make;
        SelfMaker self = nullptr;
        std::optional<std::type_index> super;
        KindThrower kind = nullptr;  // throws a null T*
        std::map<std::string, Setter> setters;
        std::map<std::string, std::string> keyTypes;
        std::map<std::string, Getter> getters;
    };
    template <class T>
    static std::type_index dynamicType(const std::shared_ptr<T>& object) {
        if constexpr (std::is_polymorphic_v<T>) return std::type_index(typeid(*object));
        else return std::type_index(typeid(T));
    }
    void addClass(const std::string& name, std::type_index type, Factory make,
                  std::optional<std::type_index> super, SelfMaker self, KindThrower kind);
    // The object as its registered dynamic class (as itself when unregistered).
    template <class T>
    Value selfValue(const std::shared_ptr<T>& object) const {
        const ClassInfo* info = infoFor(dynamicType(object));
        if (!info || !info->self) return Value(object);
        void* complete;
        if constexpr (std::is_polymorphic_v<T>) complete = const_cast<void*>(dynamic_cast<const void*>(object.get()));
        else complete = const_cast<void*>(static_cast<const void*>(object.get()));
        return info->self(complete, std::const_pointer_cast<std::remove_const_t<T>>(object));
    }
    void addSetter(const std::string& className, const std::string& key, Setter s, std::string type);
    void addKeyType(const std::string& className, const std::string& key, std::string type);
    void addGetter(const std::string& className, const std::string& key, Getter g);
    const ClassInfo* infoFor(std::type_index type) const;
    std::string nameForType(std::type_index type) const;
    bool hasSetter(std::type_index type, const std::string& key) const;
    core::Status setValue(std::type_index type, const Value& self, const std::string& key, const Value& value,
                          UndefinedKeyReceiver* fallback);
    std::optional<Value> getValue(std::type_index type, const Value& self, const std::string& key) const;
    void report(Report r);

    std::map<std::string, ClassInfo> classes_;
    std::map<std::type_index, std::string> nameOfType_;
    std::vector<Report> reports_;
};

// Shorthands for the shared registry.
template <class T>
core::Status setValueForKey(const std::shared_ptr<T>& object, const std::string& key, const Value& value) {
    return ClassRegistry::shared().setValueForKey(object, key, value);
}

}  // namespace ui

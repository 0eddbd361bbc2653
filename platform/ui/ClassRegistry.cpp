/*
 * Keeps a table of classes by name and a second map from C++ type to name, and uses them to make
 * objects and to pass values by key. A key lookup goes from the object's dynamic type to its name,
 * then to its entry, and climbs the super types until one declares the key. Setting a value falls
 * back to the object itself when no class declares the key, and refusals found there are logged
 * and kept as reports. Super classes are stored as types and resolved at each lookup, so they may
 * be registered later than their subclasses.
 */
#include "platform/ui/ClassRegistry.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/core/Reset.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewController.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {

namespace {
std::string demangle(const char* mangled) {
    int status = 0;
    // The demangler allocates the returned buffer with malloc, so it is copied into a string and
    // released with free; on failure name is null, which free accepts, and the mangled text is
    // returned.
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = (status == 0 && name) ? name : mangled;
    std::free(name);
    return out;
}
}  // namespace

std::string demangledName(const std::type_info& type) { return demangle(type.name()); }

namespace {
// The pointer form of any_cast matches the stored type exactly and gives null otherwise, without
// converting or throwing. That is why number() has to try each arithmetic type by name.
template <class N>
bool readNumber(const std::any& a, long double& out) {
    if (auto p = std::any_cast<N>(&a)) {
        out = static_cast<long double>(*p);
        return true;
    }
    return false;
}
}  // namespace

std::optional<long double> Value::number() const {
    long double n = 0;
    if (readNumber<int>(any_, n) || readNumber<long>(any_, n) || readNumber<long long>(any_, n) ||
        readNumber<unsigned>(any_, n) || readNumber<unsigned long>(any_, n) ||
        readNumber<unsigned long long>(any_, n) || readNumber<short>(any_, n) ||
        readNumber<unsigned short>(any_, n) || readNumber<double>(any_, n) || readNumber<float>(any_, n) ||
        readNumber<long double>(any_, n) || readNumber<bool>(any_, n) || readNumber<char>(any_, n) ||
        readNumber<signed char>(any_, n) || readNumber<unsigned char>(any_, n))
        return n;
    if (auto j = std::any_cast<Json>(&any_)) {
        // A Json true reads as 1 and false as 0; Json texts, arrays, objects and null fall through
        // to nullopt.
        if (j->is_boolean()) return j->get<bool>() ? 1.0L : 0.0L;
        // Unsigned is asked before the general integer test, so a value above the int64_t range is
        // not read through the signed type.
        if (j->is_number_unsigned()) return static_cast<long double>(j->get<uint64_t>());
        if (j->is_number_integer()) return static_cast<long double>(j->get<int64_t>());
        if (j->is_number_float()) return static_cast<long double>(j->get<double>());
    }
    return std::nullopt;
}

// Tells only the three floating types apart, so it answers true for a text or nil as well. It has
// meaning only after number() has returned a value, which is how get() uses it.
bool Value::isIntegral() const {
    return !(any_.type() == typeid(double) || any_.type() == typeid(float) || any_.type() == typeid(long double));
}

ClassRegistry::ClassRegistry() {
    // Classes are code and stay registered; what was refused is per test.
    core::registerResetHook([this] { reports_.clear(); });
    // Runs while shared() is still initialising its static, so the registrations must go through
    // this object; calling shared() from here would re-enter that initialisation.
    registerBuiltIns();
}

void ClassRegistry::registerBuiltIns() {
    // A property can be set and read back, while a key has a setter only: valueForKey finds "tag"
    // on a View but gives nullopt for "hidden".
    registerClass<View>("View")
        .property("tag", &View::tag)
        .property("accessibilityIdentifier", &View::accessibilityIdentifier)
        .key("hidden", &View::setHidden)
        .key("alpha", &View::setAlpha);
    // The setter must take exactly one argument to be bound as a key, which the title setter with
    // a state does not.
    registerClass<Button, View>("Button").key("title", &Button::setTitleAttribute);
    registerClass<NavigationBar, View>("NavigationBar");
    registerClass<TabBar, View>("TabBar");
    registerClass<ViewController>("ViewController")
        .key("title", &ViewController::setTitle)
        .property("hidesBottomBarWhenPushed", &ViewController::hidesBottomBarWhenPushed)
        .property("preferredContentSize", &ViewController::preferredContentSize);
    registerClass<NavigationController, ViewController>("NavigationController");
    registerClass<TabBarController, ViewController>("TabBarController");
    registerClass<TableView, View>("TableView");
    registerClass<TableViewCell, View>("TableViewCell");
    registerClass<TableViewController, ViewController>("TableViewController");
    registerClass<CollectionView, View>("CollectionView");
    registerClass<CollectionReusableView, View>("CollectionReusableView");
    // The chain has two steps here: a key such as "alpha" is looked for in CollectionViewCell,
    // then CollectionReusableView, then found in View.
    registerClass<CollectionViewCell, CollectionReusableView>("CollectionViewCell");
    registerClass<CollectionViewController, ViewController>("CollectionViewController");
    registerClass<PickerView, View>("PickerView");
    registerClass<DatePicker, View>("DatePicker");
    registerClass<SearchBar, View>("SearchBar");
    registerClass<Toolbar, View>("Toolbar");
    registerClass<BlurView, View>("BlurView");
    registerClass<ImagePickerController, ViewController>("ImagePickerController");
}

core::Error ClassRegistry::notAnObjectOf(const std::string& className) {
    return core::Error("ClassRegistry", 3, "object is not a " + className);
}

core::Error ClassRegistry::wrongType(const std::string& key, const std::string& className, const Value& value,
                                     const std::type_info& wanted) {
    return core::Error("ClassRegistry", 2,
                       "wrong type for key '" + key + "' of " + className + ": got " + value.typeName() + ", wants " +
                           demangledName(wanted));
}

ClassRegistry& ClassRegistry::shared() {
    // Allocated once and never deleted, so the registry stays usable during static destruction and
    // the pointer captured by the reset hook stays valid.
    static ClassRegistry* registry = new ClassRegistry();
    return *registry;
}

void ClassRegistry::addClass(const std::string& name, std::type_index type, Factory make,
                             std::optional<std::type_index> super, SelfMaker self, KindThrower kind) {
    // An existing entry is reused, and its setters, getters and key types are left alone while the
    // factory, super and function pointers are replaced.
    ClassInfo& info = classes_[name];
    info.name = name;
    info.make = std::move(make);
    info.self = self;
    info.kind = kind;
    info.super = super;
    // A type registered under a second name resolves to the latest one from then on.
    nameOfType_.insert_or_assign(type, name);
}

void ClassRegistry::addSetter(const std::string& className, const std::string& key, Setter s, std::string type) {
    auto& info = classes_[className];
    info.setters[key] = std::move(s);
    info.keyTypes[key] = std::move(type);
}

void ClassRegistry::addGetter(const std::string& className, const std::string& key, Getter g) {
    // No key type is recorded here, so a key with only a getter is not listed by keysOf().
    classes_[className].getters[key] = std::move(g);
}

bool ClassRegistry::isRegistered(const std::string& name) const { return classes_.count(name) > 0; }

void ClassRegistry::addKeyType(const std::string& className, const std::string& key, std::string type) {
    // Adds no setter: the key is listed by keysOf(), yet hasSetter() does not find it and
    // setValue() goes on to the object's own receiver.
    classes_[className].keyTypes[key] = std::move(type);
}

bool ClassRegistry::hasFactory(const std::string& name) const {
    auto it = classes_.find(name);
    return it != classes_.end() && it->second.make != nullptr;
}

std::vector<ClassRegistry::KeyInfo> ClassRegistry::keysOf(const std::string& name) const {
    std::vector<KeyInfo> keys;
    auto it = classes_.find(name);
    const ClassInfo* info = it == classes_.end() ? nullptr : &it->second;
    // Walk the registered super classes; a cycle cannot be longer than the table.
    for (size_t depth = 0; info && depth <= classes_.size(); ++depth) {
        for (const auto& [key, type] : info->keyTypes) {
            // Subclasses are visited first, so when a super class declares the same key the
            // subclass's type is the one listed. For "Button" the result is title, then View's
            // accessibilityIdentifier, alpha, hidden and tag.
            bool named = std::any_of(keys.begin(), keys.end(), [&](const KeyInfo& k) { return k.key == key; });
            if (!named) keys.push_back({key, type});
        }
        info = info->super ? infoFor(*info->super) : nullptr;
    }
    return keys;
}

void ClassRegistry::unregisterClass(const std::string& name) {
    if (classes_.erase(name) == 0) return;
    // The type entries go too, so objects of that class are named by their C++ name again.
    // Subclasses that name it as super stay registered, but their key walk now ends before it.
    std::erase_if(nameOfType_, [&](const auto& entry) { return entry.second == name; });
}

std::vector<std::string> ClassRegistry::classNames() const {
    std::vector<std::string> out;
    for (auto& [name, info] : classes_) out.push_back(name);
    return out;
}

Value ClassRegistry::makeValue(const std::string& name) {
    auto it = classes_.find(name);
    if (it == classes_.end()) {
        report({name, "", Value(), core::Error("ClassRegistry", 6, "unknown class " + name)});
        return Value();
    }
    if (!it->second.make) {
        report({name, "", Value(), core::Error("ClassRegistry", 7, "class " + name + " has no factory")});
        return Value();
    }
    // A factory may register classes, its own name too (a screen's create()
    // does): the entry can be replaced while it runs, so call a copy and keep
    // what is needed after it.
    const Factory make = it->second.make;
    const SelfMaker self = it->second.self;
    auto made = make();
    // A factory that returns null yields nil without a report, unlike an unknown name or a missing
    // factory.
    if (!made) return Value();
    // The object as its registered class, so a base's catch finds it.
    return self(made.get(), made);
}

// Matches the exact type only. An object whose own class is unregistered gets nullptr here even if
// its C++ base is registered, so it takes no keys from that base.
const ClassRegistry::ClassInfo* ClassRegistry::infoFor(std::type_index type) const {
    auto n = nameOfType_.find(type);
    if (n == nameOfType_.end()) return nullptr;
    auto c = classes_.find(n->second);
    return c == classes_.end() ? nullptr : &c->second;
}

std::string ClassRegistry::nameForType(std::type_index type) const {
    auto n = nameOfType_.find(type);
    if (n != nameOfType_.end()) return n->second;
    return demangle(type.name());
}

bool ClassRegistry::hasSetter(std::type_index type, const std::string& key) const {
    // Walk the registered super classes; a cycle cannot be longer than the table.
    const ClassInfo* info = infoFor(type);
    for (size_t depth = 0; info && depth <= classes_.size(); ++depth) {
        if (info->setters.count(key)) return true;
        info = info->super ? infoFor(*info->super) : nullptr;
    }
    return false;
}

core::Status ClassRegistry::setValue(std::type_index type, const Value& self, const std::string& key,
                                     const Value& value, UndefinedKeyReceiver* fallback) {
    // Reports name the object's own class, while the setter is told the class that declared the
    // key. For a Button refused under "hidden", the report says Button and the setter's error says
    // View.
    std::string className = nameForType(type);
    const ClassInfo* info = infoFor(type);
    for (size_t depth = 0; info && depth <= classes_.size(); ++depth) {
        auto s = info->setters.find(key);
        if (s != info->setters.end()) {
            core::Status st = s->second(self, value, key, info->name);
            if (!st.ok()) report({className, key, value, st.error()});
            // The nearest class that declares the key decides: its refusal is final, and neither a
            // super class nor the receiver is tried afterwards.
            return st;
        }
        info = info->super ? infoFor(*info->super) : nullptr;
    }
    if (fallback && fallback->setValueForUndefinedKey(key, value)) return {};
    // Reached only when there is no receiver or it declined the value. A reason means the key is
    // known but the value does not fit, giving code 4; no reason falls through to code 1.
    if (auto why = fallback ? fallback->refusalForUndefinedKey(key, value) : std::nullopt) {
        core::Error refused("ClassRegistry", 4, className + " refused the value of " + key + ": " + *why);
        report({className, key, value, refused});
        return refused;
    }
    core::Error error("ClassRegistry", 1, className + " is not key value coding-compliant for the key " + key);
    report({className, key, value, error});
    return error;
}

// Climbs like setValue() but reports nothing. Nullopt means no class in the chain has a getter for
// the key, whereas a nil Value is an answer from a getter.
std::optional<Value> ClassRegistry::getValue(std::type_index type, const Value& self, const std::string& key) const {
    const ClassInfo* info = infoFor(type);
    for (size_t depth = 0; info && depth <= classes_.size(); ++depth) {
        auto g = info->getters.find(key);
        if (g != info->getters.end()) return g->second(self);
        info = info->super ? infoFor(*info->super) : nullptr;
    }
    return std::nullopt;
}

void ClassRegistry::report(Report r) {
    core::logWarning("ui", r.error.message);
    // Each report holds a copy of the refused value, so a shared object in it stays alive until
    // the reports are cleared.
    reports_.push_back(std::move(r));
}

}  // namespace ui

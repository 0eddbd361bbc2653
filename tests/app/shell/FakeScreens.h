#pragma once
// Stand-ins for the screens of later work that the shell opens by class
// name (tabs, sign-in, profile, inbox, trip page, ...): each takes any key
// and keeps it, and counts its loads and re-selections. Registered once per
// test program under the real class names (the registry outlives tests).
#include <map>
#include <memory>
#include <string>

#include "app/model/OstraUserInfo.h"
#include "app/notification/OstraUserFeedScreen.h"
#include "app/shell/RLViewController.h"
#include "platform/ui/ClassRegistry.h"

namespace fakescreens {

class FakeScreenBase : public RLViewController, public ui::UndefinedKeyReceiver {
public:
    std::map<std::string, ui::Value> values;
    int loads = 0;
    int shown = 0;
    bool setValueForUndefinedKey(const std::string& key, const ui::Value& value) override {
        values[key] = value;
        return true;
    }
    bool has(const std::string& key) const { return values.count(key) > 0; }
    template <class T>
    std::shared_ptr<T> object(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? nullptr : it->second.object<T>();
    }
    template <class T>
    std::optional<T> number(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? std::nullopt : it->second.get<T>();
    }
    void loadData() override { ++loads; }
    void viewDidShown() override { ++shown; }
    bool shouldShowLoadingIndicator() override { return false; }
};

// One C++ type per class name (the registry names objects by their type).
template <int N>
class FakeScreen : public FakeScreenBase {
public:
    std::string className() const override { return "FakeScreen" + std::to_string(N); }
};

// The conversation screen, which the root screen also asks directly.
class FakeUserFeed : public FakeScreen<99>, public OstraUserFeedScreen {
public:
    int fetches = 0;
    int switches = 0;
    std::shared_ptr<OstraUserInfo> feedUser() const override { return object<OstraUserInfo>("user"); }
    void fetchNewMessage() override { ++fetches; }
    void setFeedUser(const std::shared_ptr<OstraUserInfo>& user) override { values["user"] = ui::Value(user); }
    void switchToPrivateMessage() override { ++switches; }
};

// Registers T in place of the app's class of that name. The app's keys go
// first: they are typed for the app's class and would refuse the stand-in
// what an earlier test's launch registered them for.
template <class T>
ui::ClassRegistry::Builder<T> registerStandIn(const std::string& name) {
    ui::ClassRegistry::shared().unregisterClass(name);
    return ui::ClassRegistry::shared().registerClass<T, RLViewController>(name);
}

inline void registerFakeScreens() {
    registerStandIn<FakeScreen<0>>("RLFeaturedViewController");
    registerStandIn<FakeScreen<1>>("RLDestinationViewController");
    registerStandIn<FakeScreen<2>>("RLPhoneTripEditViewController");
    registerStandIn<FakeScreen<3>>("RLUserViewController");
    registerStandIn<FakeScreen<4>>("RLFeedVacationViewController");
    // The sign-in screen's keys, kept by the stand-in under the same names.
    auto keep = [](const char* key) {
        return [key](FakeScreen<5>& screen, const ui::Value& value) { screen.values[key] = value; };
    };
    registerStandIn<FakeScreen<5>>("OstraUserLoginController")
        .anyValue("loginBlock", keep("loginBlock"))
        .anyValue("loginOnRootBlock", keep("loginOnRootBlock"));
    registerStandIn<FakeScreen<6>>("RLUnreadNotificationViewController");
    registerStandIn<FakeScreen<7>>("OstraTripViewController");
    registerStandIn<FakeScreen<8>>("OstraRootCommentsViewController");
    registerStandIn<FakeScreen<9>>("OstraTripCommentsViewController");
    registerStandIn<FakeScreen<10>>("RLDestinationPlaceViewController");
    registerStandIn<FakeUserFeed>("OstraUserFeedViewController");
}

}  // namespace fakescreens

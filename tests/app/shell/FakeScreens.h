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

// Registering again replaces the app's classes of the same names (the
// registry keeps their keys).
inline void registerFakeScreens() {
    auto& r = ui::ClassRegistry::shared();
    r.registerClass<FakeScreen<0>, RLViewController>("RLFeaturedViewController");
    r.registerClass<FakeScreen<1>, RLViewController>("RLDestinationViewController");
    r.registerClass<FakeScreen<2>, RLViewController>("RLPhoneTripEditViewController");
    r.registerClass<FakeScreen<3>, RLViewController>("RLUserViewController");
    r.registerClass<FakeScreen<4>, RLViewController>("RLFeedVacationViewController");
    // The real sign-in screen declares these keys; the stand-in takes them over.
    auto keep = [](const char* key) {
        return [key](FakeScreen<5>& screen, const ui::Value& value) { screen.values[key] = value; };
    };
    r.registerClass<FakeScreen<5>, RLViewController>("OstraUserLoginController")
        .anyValue("loginBlock", keep("loginBlock"))
        .anyValue("loginOnRootBlock", keep("loginOnRootBlock"));
    r.registerClass<FakeScreen<6>, RLViewController>("RLUnreadNotificationViewController");
    r.registerClass<FakeScreen<7>, RLViewController>("OstraTripViewController");
    r.registerClass<FakeScreen<8>, RLViewController>("OstraRootCommentsViewController");
    r.registerClass<FakeScreen<9>, RLViewController>("OstraTripCommentsViewController");
    r.registerClass<FakeScreen<10>, RLViewController>("RLDestinationPlaceViewController");
    r.registerClass<FakeUserFeed, RLViewController>("OstraUserFeedViewController");
}

}  // namespace fakescreens

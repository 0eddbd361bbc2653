#pragma once
// The achievement page of one user: name and first-trip date, a world map
// with the places been to and wished for, the stat tiles and the grid of
// passport stamps over the blurred cover; the owner can share it as a text.
// The profile page presents it (modal segue "RLModalSegueAchievement", in a
// navigation controller) and hands over "user".
//
// Loading: OstraUserInfo::userAchievements (the newer client's cached GET
// of "users/<id>/achievement/", which can answer twice); each answer
// replaces the user's passports and mileage, is kept in `achievements` and
// redraws the four parts (RLUserAchievementViews.h). A failure shows the
// base's error and leaves the page as drawn: name, avatar, cover, empty
// tiles and the stamps the user object already had.
//
// The scene "RLUserAchievementViewController" of "RLUserStoryboard"; by name
// with "user" (or "userId"). The navigation bar stays hidden. Main loop only.
#include <memory>
#include <string>

#include "app/shell/RLViewController.h"
#include "platform/core/Json.h"

namespace ui {
class Button;
class ImageView;
class TableView;
}  // namespace ui
class OstraUserInfo;
class RLUserAchievementMapView;
class RLUserAchievementNameView;
class RLUserAchievementPassportView;
class RLUserAchievementStatView;
class RLUserAchievementStatsView;

class RLUserAchievementViewController : public RLViewController {
public:
    static constexpr const char* kClassName = "RLUserAchievementViewController";
    static constexpr const char* kEvent = "按钮点击-旅行成就";
    static constexpr double kInsetBase = 107;
    static constexpr double kInsetPerRow = 45;
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLUserStoryboard"; }
    static void registerClass();

    std::shared_ptr<OstraUserInfo> user;
    // The last answer; null before the first.
    Json achievements;

    std::shared_ptr<ui::Button> backButton, shareButton, beenButton, wishesButton;
    std::shared_ptr<ui::TableView> rootScrollTableView;
    std::shared_ptr<ui::ImageView> backgroundCoverView, avatarImageView;
    std::shared_ptr<RLUserAchievementNameView> nameContainerView;
    std::shared_ptr<RLUserAchievementMapView> mapContainerView;
    std::shared_ptr<RLUserAchievementStatsView> statsContainerView;
    std::shared_ptr<RLUserAchievementPassportView> passportContainerView;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void configUI() override;
    void updateUI() override;
    void loadData() override;

    void onBack() override;
    void onShare();
    // The tapped tile's link in the in-app browser.
    void onVerified(const std::shared_ptr<RLUserAchievementStatView>& tile);
    void onLevel(const std::shared_ptr<RLUserAchievementStatView>& tile);
    void onPoints(const std::shared_ptr<RLUserAchievementStatView>& tile);
    void onWish();

protected:
    void loadView() override;

private:
    void openTileLink(const std::shared_ptr<RLUserAchievementStatView>& tile, const std::string& label);
};

#pragma once
// The achievements pane of the tablet user page: seven counters (likes,
// favourites, downloads and shares of the user's content, distance,
// countries, cities), a scrolling row of passport stamps and a map with a
// pin per place the user has been. Until the achievements answer arrives
// the title, the counters and the map stay hidden; the stamp row shows the
// user's passports as held. The answer may come twice (cached, then
// fresh); each redraws the pane.
//
// Main loop only. Made from its scene (pad::makeScreen).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/RLViewController.h"
#include "platform/core/Json.h"
#include "platform/geo/MapView.h"
#include "platform/ui/ScrollView.h"

namespace ui {
class Button;
class ImageView;
class Label;
}
class OstraPassportInfo;
class OstraUserInfo;
class RLPadUserDetailsTitleView;

// The stamp row: 34-point stamps 42 points apart, centred while they fit,
// with end covers that show where more stamps lie beyond an edge.
class RLPadUserAchievementPassportView : public ui::View, public ui::ScrollViewDelegate {
public:
    explicit RLPadUserAchievementPassportView(const ui::Rect& frame) : ui::View(frame) {}
    static std::shared_ptr<RLPadUserAchievementPassportView> create(const ui::Rect& frame);
    std::string className() const override { return "RLPadUserAchievementPassportView"; }

    std::weak_ptr<ui::ScrollView> scrollView;
    std::weak_ptr<ui::ImageView> leftCover, rightCover;
    // The user's list (the user owns it).
    std::vector<std::shared_ptr<OstraPassportInfo>> passports;

    void setPassports(const std::vector<std::shared_ptr<OstraPassportInfo>>& value) { passports = value; }
    // Replaces the stamps of an earlier refresh.
    void updateUI();
    void updateUICover();
    // The stamps the last updateUI placed (each a ringed frame holding its image).
    const std::vector<std::shared_ptr<ui::View>>& stamps() const { return stamps_; }
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

private:
    std::vector<std::shared_ptr<ui::View>> stamps_;
};

class RLPadUserAchievementViewController : public RLViewController, public geo::MapViewDelegate {
public:
    static constexpr const char* kClassName = "RLPadUserAchievementViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName();

    std::shared_ptr<OstraUserInfo> user;
    // The answer; nullopt until loaded.
    std::optional<Json> achievements;
    std::weak_ptr<RLPadUserDetailsTitleView> titleView;
    std::weak_ptr<ui::View> infoContainerView, mapContainerView;
    std::weak_ptr<ui::Button> likeCount, favCount, downloadCount, shareCount, mileageCount, countryCount, cityCount;
    std::weak_ptr<ui::Label> passportTitle;
    std::weak_ptr<RLPadUserAchievementPassportView> passportView;
    std::weak_ptr<geo::MapView> mapView;

    // The same user again changes nothing.
    void setUser(const std::shared_ptr<OstraUserInfo>& value);
    void loadView() override;
    void loadData() override;
    void updateUI() override;
    void updateUIHeader();
    void updateUIInfo();
    void updateUIPassport();
    void updateUIMap();
    void onDismiss();
    std::shared_ptr<geo::AnnotationView> mapViewViewForAnnotation(geo::MapView& map,
                                                                  const geo::AnnotationPtr& annotation) override;
};

#pragma once
// The achievement summary of the second profile layout: how often the
// user's content was liked, bookmarked, downloaded and shared, the numbers
// of countries or areas and of cities, the passport stamps six a row and
// the total mileage; a share button when the user object is the very one
// the app state holds as signed in (an equal id is not enough).
//
// Loading: one GET of "users/<id>/achievement/" on the older request stack
// from the screen's load, with the progress indicator up until it ends.
// The answer replaces the user's passports (only from a list) and mileage;
// counts that are missing keep the labels as laid out. A failure hides the
// indicator and changes nothing.
//
// Made with initWithDefaultView (nib "RLAchievementsViewController") and
// "userinfo" (or "userId" by name). Main loop only.
#include <memory>
#include <string>
#include <vector>

#include "app/shell/OstraViewControllerBase.h"
#include "platform/core/Json.h"

namespace ui {
class ImageView;
class Label;
class ScrollView;
}  // namespace ui
class OstraComponentsView;
class OstraUserInfo;

class RLAchievementsViewController : public OstraViewControllerBase {
public:
    static constexpr const char* kClassName = "RLAchievementsViewController";
    static constexpr int kPerRow = 6;
    static constexpr double kStampStep = 41;
    std::string className() const override { return kClassName; }
    static void registerClass();
    static std::shared_ptr<RLAchievementsViewController> initWithDefaultView();

    std::shared_ptr<OstraUserInfo> userinfo;
    std::shared_ptr<ui::Label> likedCountLabel, bookmarkedCountLabel, downloadedCountLabel, sharedCountLabel;
    std::shared_ptr<ui::Label> countryAreaCountLabel, cityCountLabel;
    std::shared_ptr<ui::ScrollView> sv;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::ImageView> passportsAreaBg;
    // The stamps and the mileage row drawn by the last answer.
    std::vector<std::shared_ptr<ui::ImageView>> passportImages;
    std::shared_ptr<OstraComponentsView> mileageRow;

    void viewDidLoad() override;
    // Does nothing: the indicator stays up through the appearance until
    // the answer or the failure hides it.
    void modelDidLoad() override {}
    void share();
    // Takes an answer (an object; anything else reads as one without keys).
    void takeAnswer(const Json& answer);
    void renderPassports();
    void placePassportImages(const std::vector<std::shared_ptr<ui::ImageView>>& images);
    void addShadowFor(const std::shared_ptr<ui::ImageView>& image);
    void renderTotalMileage();
    void unload_and_dealoc() override;
};

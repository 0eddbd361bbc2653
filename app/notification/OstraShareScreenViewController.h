#pragma once
// The phone screen that posts a screenshot of a trip's route map, with a
// text, to Sina Weibo and/or Tencent Weibo through the web API (multipart
// POST "accounts/share_to_sns/": "photo" the screenshot scaled to 320 points
// wide, "text", "trip_id", "share_to" the chosen names only). The full-screen
// trip map opens it with the screenshot, the trip's name and id. Sending
// also saves the screenshot to the album (also when the post then fails).
// The link settings are asked once ("accounts/check_sync/") and the toggles
// follow them; a failed post keeps the screen and its text.
//
// Main loop only. Made by initWithDefaultView (nib "OstraShareScreenView").
#include <cstdint>
#include <memory>
#include <string>

#include "app/notification/RLWeiboToggles.h"
#include "app/shell/OstraViewControllerBase.h"
#include "platform/ui/TextView.h"

namespace gfx {
class Image;
}
namespace ui {
class ImageView;
}

class OstraShareScreenViewController : public OstraViewControllerBase, public ui::TextViewDelegate {
public:
    static constexpr const char* kClassName = "OstraShareScreenViewController";
    static constexpr const char* kNibName = "OstraShareScreenView";
    static constexpr const char* kDefaultText = "SHARE_TRIP_MAP_TEXT";  // a key
    static constexpr double kPhotoWidth = 320;
    static constexpr int kTagLinks = 0;
    static constexpr int kTagShare = 1;

    static std::shared_ptr<OstraShareScreenViewController> initWithDefaultView() {
        return initWithNibName<OstraShareScreenViewController>(kNibName);
    }
    static void registerNib();
    std::string className() const override { return kClassName; }

    std::shared_ptr<const gfx::Image> screenshot;
    std::string tripName;
    uint64_t tripId = 0;

    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::TextView> textView;
    std::shared_ptr<ui::View> progressBg;
    RLWeiboToggles toggles;

    // The screenshot as uploaded: 320 wide, its height in proportion.
    static gfx::Image uploadedPhoto(const gfx::Image& screenshot);

    void send();
    void clickImage();
    void doSinaButton();
    void doTencentButton();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldChangeTextInRange(ui::TextView& view, ui::TextRange range, const std::string& text) override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void cancelCallback(std::shared_ptr<OstraRequest> request) override;

private:
    bool firstLoad_ = true;
};

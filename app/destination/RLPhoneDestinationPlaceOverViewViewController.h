#pragma once
// The overview tab of a place (first tab of its tab container): in one
// scrolling container, a carousel of the place's hottest entries (or its
// cover, or an empty image), the been-here and want-to-go buttons with
// their counters, and the place's introduction, the web page
// "<web>/mobile/destination/<type>/<id>/intro/", stretched to the height
// the page reports so that only the container scrolls.
//
// The page speaks through two commands: "app:jump:place:<id>:map" opens
// the container's place map (never loaded), and
// "app:ready:resetheight:<height>" sets the web view's height (at least
// 138; a height that is no number is ignored). Everything else goes to the
// browser's bridge.
//
// A place without an introduction moves the container to its second tab
// 0.8 s after the details first arrive (only the first time) and fills the
// page 1.1 s after them; where the page would be it says that the place has
// no introduction ("PLACE_NO_INTRODUCTION"), whatever the web host answered.
// Counters: Chinese below 100000 as is, else "<n>万", shown before the
// button's title as the place page puts the number first; other languages
// " <n>" below 10000, else " <n>k" (whole thousands), after it.
// Been-here and want-to-go need a signed-in user (else the sign-in prompt);
// a been-here mark with the user's waypoint there cannot be cancelled
// ("CANNOT_CANCEL_BEEN_HERE"). Key "place". Main loop only.
#include <memory>
#include <optional>
#include <string>

#include "app/shell/RLTabBarController.h"
#include "app/shell/RLWebViewController.h"

class OstraPlace;
class RLPhotoGallery;
namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
}  // namespace ui

class RLPhoneDestinationPlaceOverViewViewController : public RLWebViewController, public RLTabBarStatusBarProtocol {
public:
    static constexpr const char* kClassName = "RLPhoneDestinationPlaceOverViewViewController";
    static constexpr double kMinimumWebHeight = 138;
    static constexpr double kWebTop = 246;
    static constexpr double kSwitchDelay = 0.8;
    static constexpr double kShowDelay = 1.1;
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    static std::shared_ptr<RLPhoneDestinationPlaceOverViewViewController> create();
    static void registerClass();

    std::shared_ptr<OstraPlace> place;
    bool switchToNext = false;
    std::shared_ptr<ui::ScrollView> containerView;
    std::shared_ptr<RLPhotoGallery> photogallery;
    std::shared_ptr<ui::ImageView> emptyImageView;
    std::shared_ptr<ui::Button> beenButton, wishButton;
    std::shared_ptr<ui::Label> beenLabel, wishLabel;
    std::shared_ptr<ui::ImageView> progressIndicator;
    // Shown instead of the page for a place without an introduction.
    std::shared_ptr<ui::Label> noIntroductionLabel;
    // The web view's height (the layout constraint of the scene).
    double webHeight = kMinimumWebHeight;

    void setPlace(const std::shared_ptr<OstraPlace>& value) { place = value; }
    // The introduction's address; empty without a usable place.
    std::string pageURL() const;
    // The counter text of `count` in the interface language.
    static std::string countText(int count, bool chinese);

    bool isModelLoaded() override;
    void loadModel() override;
    void modelDidLoad() override;
    void showView();
    void setupUI();
    void showPlace();
    void updateUIWithWebView(double offsetHeight);
    void jumpToPlace(int index);
    void clickBeenHereButton();
    void clickWishButton();
    void doJumpToGoneView();
    void doJumpToWishView();
    void showStaticCloud();
    void hideStaticCloud();
    void scrollViewSrollToTop() override;

    bool webViewShouldStartLoadWithRequest(ui::WebView& webView, const ui::WebRequest& request,
                                           ui::WebViewNavigationType navigationType,
                                           const ui::WebNavigationSource& source) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoadWithError(ui::WebView& webView, const core::Error& error) override;
    void viewDidLoad() override;

private:
    void buildContainer();
    void layoutCounters();
    void marked(bool beenHere, bool added);
};

#pragma once
// Two small pages of "RLDestinationStoryboard":
//
// RLPhoneDestinationExperienceViewController: the in-app browser showing a
// page of the web host: a named place's experiences,
// "<web>/m/destination/<type>/<id>/experience/", or, for a place that only
// carries a position (setCoord, or a place without a name), the travel
// products near it, "<web>/m/nearby/products?lat=<lat>&lng=<lng>". Clear
// until the page has loaded, then cream and opaque. Keys "place", "coord".
//
// RLDestinationPOIDescriptionViewController: the full description of a
// point of interest ("poi") in a read-only text view, titled with its
// English name outside the Chinese interface when it has one, else its
// name. It requests nothing.
//
// Main loop only.
#include <memory>
#include <string>

#include "app/shell/RLTabBarController.h"
#include "app/shell/RLViewController.h"
#include "app/shell/RLWebViewController.h"
#include "platform/geo/Coordinate.h"

class OstraPlace;
namespace ui {
class TextView;
}

class RLPhoneDestinationExperienceViewController : public RLWebViewController, public RLTabBarStatusBarProtocol {
public:
    static constexpr const char* kClassName = "RLPhoneDestinationExperienceViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    static std::shared_ptr<RLPhoneDestinationExperienceViewController> create();
    static void registerClass();

    std::shared_ptr<OstraPlace> place;
    geo::Coordinate coord = geo::kCoordinateInvalid;
    void setPlace(const std::shared_ptr<OstraPlace>& value) { place = value; }
    // A bare place at `value` without a name.
    void setCoord(geo::Coordinate value);
    // The page's address; empty without a place.
    std::string pageURL() const;
    static int destType() { return 7; }

    void viewDidLoad() override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void scrollViewSrollToTop() override;
};

class RLDestinationPOIDescriptionViewController : public RLViewController {
public:
    static constexpr const char* kClassName = "RLDestinationPOIDescriptionViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    static std::shared_ptr<RLDestinationPOIDescriptionViewController> create();
    static void registerClass();

    std::shared_ptr<OstraPlace> poi;
    std::shared_ptr<ui::TextView> contentView;
    // The title: the English name outside the Chinese interface, when it has one.
    static std::string titleFor(const OstraPlace& poi, bool chinese);

    void configUI() override;
    void updateUI() override;
    void viewDidAppear(bool animated) override;
    void onBack() override;

protected:
    void loadView() override;
};

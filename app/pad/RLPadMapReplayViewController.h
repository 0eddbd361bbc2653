#pragma once
// The trip page's map: the full-screen trip map embedded in the page's
// header. Folded it shows the track alone (no avatar, no callout, no
// controls); expanded (didExpand) it shows the playback controls, the fold
// button and the owner's avatar; willFold stops playback and goes back to
// the street map. Only the button of the other map type shows. Its fold
// button asks the page (its parent) to fold.
//
// Main loop only. Made by the page's embed segue; titled
// "RLPadMapReplayViewController", by which the page finds it.
#include <map>
#include <memory>
#include <string>

#include "app/mapscreen/OstraFullScreenMap.h"

class RLPadMapReplayViewController : public OstraFullScreenMap {
public:
    static constexpr const char* kClassName = "RLPadMapReplayViewController";
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLPadMapReplayViewController> create();

    std::shared_ptr<ui::Button> foldbutton;
    std::shared_ptr<ui::View> actionContainerView;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void unload_and_dealoc() override;
    void configActionButtons() override;
    void configMap() override;
    void updateUI() override;
    void renderToolbar() override;
    std::map<std::string, std::string> imageNameForButton(const std::shared_ptr<ui::Button>& button) override;
    void useStreet() override;
    void useSatellite() override;

    void didExpand();
    void willFold();
    void onFoldMap();
    void showActionButtons();
    void hideActionButtons();
    void showAvatar();
    void hideAvatar();
    void hideCallout();
    bool isMapStreet() const;

private:
    // Shows only the button of the map type not shown.
    void showTypeButtons();
};

#pragma once
// The phone root screen's own tab bar: five 64 x 49 buttons on a teal
// gradient (featured, destinations, the centre trip button, deals, me, from
// the left; index 3 is "me" in the fifth place and index 4 "deals" in the
// fourth), with the unfinished-trip download's animation and percentage over
// the centre button.
//
// Selection: touching a button asks the delegate (the root screen), then
// setSelectedIndex(index, force NO); touching the selected tab's button
// again tells the delegate buttonOfIndexSelected once more (the root screen
// then tells the tab's screen viewDidShown). Index 2 never becomes selected: it
// opens the trip editor (signed in) or the sign-in prompt, whose sign-in
// tries again a second later; index 3 without a signed-in user prompts for
// sign-in and tries again at once after it. The centre button's picture
// follows the trip state (changeTabimage), also when a trip is created or
// completed.
//
// Main loop only. The delegate is not kept.
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class Button;
class Control;
class GradientLayer;
class ImageView;
class Label;
}  // namespace ui

// Posted on the system centre when the trip editor creates a new trip.
inline constexpr const char* V_CREATE_NEW_TRAVEL = "V_CREATE_NEW_TRAVEL";

class OstraCustomTabbarDelegate {
public:
    virtual ~OstraCustomTabbarDelegate() = default;
    virtual void buttonOfIndexSelected(int index) = 0;
    virtual bool shouldSelectIndex(int index) = 0;
    virtual void showCurrentTrip() = 0;
};

class OstraCustomTabbar : public ui::View {
public:
    static constexpr double kButtonWidth = 64;
    static constexpr double kHeight = 49;
    static constexpr int kTabCount = 5;
    static constexpr int kTripIndex = 2;
    static constexpr int kMeIndex = 3;
    // Seconds between a sign-in and the centre tab's second try.
    static constexpr double kTripRetrySeconds = 1.0;

    explicit OstraCustomTabbar(const ui::Rect& frame);
    ~OstraCustomTabbar() override;
    // A prepared bar.
    static std::shared_ptr<OstraCustomTabbar> create(const ui::Rect& frame);
    std::string className() const override { return "OstraCustomTabbar"; }

    void setDelegate(const std::shared_ptr<OstraCustomTabbarDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<OstraCustomTabbarDelegate> delegate() const { return delegate_.lock(); }
    int selectedIndex = 0;

    std::shared_ptr<ui::Button> exploreBtn, destBtn, tripBtn, meBtn, offlineBtn;
    std::shared_ptr<ui::ImageView> syncingAnimationView;
    std::shared_ptr<ui::Label> syncingProgressLabel, syncingUnitLabel;
    // The button of a tab index (nullptr outside 0..4).
    std::shared_ptr<ui::Button> buttonAtIndex(int index) const;

    // Gradient, buttons, pictures, sync views, listeners (once).
    void prepare();
    // Only the selected button shows selected; reports the tab choice.
    void renderBar();
    // The pictures of the tab buttons for the language and the trip state.
    void changeTabimage();
    std::shared_ptr<ui::GradientLayer> addGradientsColor();
    // Whether the index was taken (see the file comment).
    bool setSelectedIndex(int index, bool force);
    // Touch-down action of every button.
    void buttonSelected(const std::shared_ptr<ui::Control>& sender);
    // Unselects and highlights the button (not connected by the bar).
    void buttonTouched(const std::shared_ptr<ui::Control>& sender);
    // 0 shows the sync views, 100 hides them; the label shows the percent.
    void setSyncingProgress(unsigned percent);

    void layoutSubviews() override;

private:
    void layoutSyncingShare();

    std::weak_ptr<OstraCustomTabbarDelegate> delegate_;
    std::shared_ptr<ui::GradientLayer> gradient_;
    std::shared_ptr<void> listener_;
    bool prepared_ = false;
};

#pragma once
// The app's own loading animation, in two looks: yellow (two pieces that
// swing towards each other and back) and black (a ring of dots, an
// animated picture of 3 s a turn). Each look has one shared instance that
// is moved into whichever view shows it; it covers that view but lets
// touches through to it (RLTouchThroughView).
//
// The shared instances live until the process state is reset. A screen
// base may put a tag on the shared yellow one; it stays until reset.
// Main thread only.
#include <memory>
#include <string>

#include "app/widgets/RLTouchThroughView.h"
#include "platform/ui/ImageView.h"

// The looks by the numbers the screens ask for: 0 and 2 yellow (the app
// always asks for 2), 3 black; any other value has no indicator.
enum class RLActivityIndicatorStyle { Default = 0, Yellow = 2, Black = 3 };

class RLActivityIndicatorView : public RLTouchThroughView {
public:
    using RLTouchThroughView::RLTouchThroughView;
    std::string className() const override { return "RLActivityIndicatorView"; }

    // The shared indicator of the look, or nullptr for a style without one.
    static std::shared_ptr<RLActivityIndicatorView> shared(RLActivityIndicatorStyle style);
    // Shown above the host's last subview, touches passing through; answers the indicator.
    std::shared_ptr<RLActivityIndicatorView> displayInView(const std::shared_ptr<ui::View>& host);
    // Each look inserts itself above `sibling`; the base shows nothing and answers nullptr.
    virtual std::shared_ptr<RLActivityIndicatorView> displayInView(const std::shared_ptr<ui::View>& host,
                                                                   const std::shared_ptr<ui::View>& sibling);
    // Takes both shared indicators out of the views showing them (when they were made).
    static void remove();
    // A white cover at alpha 0.8 behind the animation, or none; answers the indicator.
    std::shared_ptr<RLActivityIndicatorView> showCover(bool cover);
};

class RLYellowActivityIndicatorView : public RLActivityIndicatorView {
public:
    // Pieces swing by this much, there and back, in this time.
    static constexpr double kSwing = 20;
    static constexpr double kSwingDuration = 1.5;

    using RLActivityIndicatorView::RLActivityIndicatorView;
    std::string className() const override { return "RLYellowActivityIndicatorView"; }

    // Made on first use: the container and its two pieces, as the look's
    // interface file lays them out.
    static std::shared_ptr<RLYellowActivityIndicatorView> shared();
    // Its frame is the host's bounds, or, when the host's screen hides its
    // navigation bar, those bounds less 64 points at the top and at the bottom.
    std::shared_ptr<RLActivityIndicatorView> displayInView(const std::shared_ptr<ui::View>& host,
                                                           const std::shared_ptr<ui::View>& sibling) override;
    using RLActivityIndicatorView::displayInView;
    static void remove();

    // Pieces at their ends (left at the bottom left, right at the top
    // right), then the swing under the key "swing" of each piece.
    void startAnimating();
    void stopAnimating();

    std::weak_ptr<ui::View> containerView;
    std::weak_ptr<ui::ImageView> leftIndicator;
    std::weak_ptr<ui::ImageView> rightIndicator;

    void layoutSubviews() override;

private:
    void loadFromInterface();
};

class RLBlackActivityIndicatorView : public RLActivityIndicatorView {
public:
    static constexpr const char* kFramePrefix = "black_activity_indicator_";
    static constexpr double kCycle = 3.0;

    using RLActivityIndicatorView::RLActivityIndicatorView;
    std::string className() const override { return "RLBlackActivityIndicatorView"; }

    static std::shared_ptr<RLBlackActivityIndicatorView> shared();
    // Its frame is the host's bounds; the picture is centred on it.
    std::shared_ptr<RLActivityIndicatorView> displayInView(const std::shared_ptr<ui::View>& host,
                                                           const std::shared_ptr<ui::View>& sibling) override;
    using RLActivityIndicatorView::displayInView;
    static void remove();

    std::weak_ptr<ui::ImageView> animatedImageView;
};

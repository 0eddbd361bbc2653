// The blocking progress overlay and the shared loading indicators.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/widgets/OstraProgressHUD.h"
#include "app/widgets/RLActivityIndicatorView.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tests/support/TempHome.h"

namespace {

class ProgressOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        // System 12 is 10 points a character: texts of known widths.
        gfx::TextMeasurer::install(std::make_shared<gfx::FixedTextMeasurer>(10.0 / 12.0));
        window = ui::Window::create({0, 0, 320, 480});
        host = ui::View::create({0, 0, 320, 480});
        window->addSubview(host);
        window->makeKeyAndVisible();
    }
    // Returns the overlays in subview order, so index 0 is the lowest one. Other subviews, such as
    // buttons, labels and loading indicators, are skipped by the cast.
    std::vector<std::shared_ptr<OstraProgressHUD>> overlays() const {
        std::vector<std::shared_ptr<OstraProgressHUD>> found;
        for (const auto& v : host->subviews())
            if (auto hud = std::dynamic_pointer_cast<OstraProgressHUD>(v)) found.push_back(hud);
        return found;
    }
    // The window and host are new for each test, but the shared indicators are not: they outlive a
    // test and keep their state until they are shown again.
    rltest::TempHome home;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> host;
};

// An untagged show takes away the earlier untagged overlay on the same host, while a tagged one is
// left alone. Three calls therefore leave two overlays: tag 7 and the second untagged one.
TEST_F(ProgressOverlay, UntaggedOverlaysReplaceEachOtherAndTaggedOnesStay) {
    auto tagged = OstraProgressHUD::showProgressHUD(host, 7);
    auto first = OstraProgressHUD::showProgressHUD(host);
    auto second = OstraProgressHUD::showProgressHUD(host);
    ASSERT_EQ(overlays().size(), 2u);
    EXPECT_EQ(overlays()[0], tagged);
    EXPECT_EQ(overlays()[1], second);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(host->subviews().back(), second);  // on top

    // The parts of one overlay.
    EXPECT_EQ(second->frame(), ui::Rect(0, 0, 320, 480));
    EXPECT_EQ(second->backgroundColor(), std::nullopt);
    EXPECT_EQ(second->layer()->zPosition, 10);
    // The 55-point square is centred in the host: (320 - 55) / 2 = 132.5 and (480 - 55) / 2 =
    // 212.5. The 20-point indicator is centred the same way, at 150 and 230.
    EXPECT_EQ(second->blackBackground->frame(), ui::Rect(132.5, 212.5, 55, 55));
    EXPECT_EQ(second->blackBackground->alpha(), 0.5);
    EXPECT_EQ(second->blackBackground->cornerRadius(), 4);
    EXPECT_EQ(second->indicator->frame(), ui::Rect(150, 230, 20, 20));
    EXPECT_TRUE(second->indicator->isAnimating());
    EXPECT_EQ(second->label->superview(), nullptr);  // only overlays with a text show it

    // Hiding without a tag removes just the untagged overlay. A tag that no overlay carries, such
    // as 3, removes nothing, so the tagged one goes only when 7 is given.
    OstraProgressHUD::hideProgresssHUD(host);
    ASSERT_EQ(overlays().size(), 1u);
    EXPECT_EQ(overlays()[0], tagged);
    OstraProgressHUD::hideProgresssHUD(host, 3);
    EXPECT_EQ(overlays().size(), 1u);
    OstraProgressHUD::hideProgresssHUD(host, 7);
    EXPECT_TRUE(overlays().empty());
}

TEST_F(ProgressOverlay, TextOverlaysWidenTheSquareAndKeepEarlierOverlays) {
    auto plain = OstraProgressHUD::showProgressHUD(host);
    auto shortText = OstraProgressHUD::showProgressHUD(host, std::optional<std::string>("OK"));
    // The square is the text width plus 20, but at least 55. Eight characters give 80 + 20 = 100,
    // centred at (320 - 100) / 2 = 110; "OK" gives 20 + 20 = 40 and stays at 55.
    auto longText = OstraProgressHUD::showProgressHUD(host, std::optional<std::string>("Saving 1"));  // 80 points
    EXPECT_EQ(overlays().size(), 3u);
    EXPECT_EQ(plain->superview(), host);

    EXPECT_EQ(shortText->blackBackground->frame(), ui::Rect(132.5, 212.5, 55, 55));
    // The indicator moves from 230 to 222.5 to make room for the label. It then ends at 242.5, the
    // label runs from 244.5 to 264.5, and the square ends at 267.5, so the parts don't overlap.
    EXPECT_EQ(shortText->indicator->frame().y(), 222.5);  // moved up by 7.5
    EXPECT_EQ(shortText->label->superview(), shortText);
    EXPECT_EQ(shortText->label->text(), "OK");
    EXPECT_EQ(shortText->label->frame(), ui::Rect(132.5, 244.5, 55, 20));

    EXPECT_EQ(longText->blackBackground->frame(), ui::Rect(110, 212.5, 100, 55));
    EXPECT_EQ(longText->blackBackground->frame().midX(), 160);
    EXPECT_EQ(longText->label->frame(), ui::Rect(110, 244.5, 100, 20));
    EXPECT_EQ(longText->label->textColor, gfx::Color::white());
    EXPECT_EQ(longText->label->font()->pointSize(), 12);

    // An optional without a value still goes through the text overload: the label exists and holds
    // an empty string.
    auto nothing = OstraProgressHUD::showProgressHUD(host, std::optional<std::string>());
    EXPECT_EQ(nothing->blackBackground->frame().width(), 55);  // nil text counts 20
    EXPECT_EQ(nothing->label->text(), "");
}

TEST_F(ProgressOverlay, TheOverlayBlocksTouchesAndTheIndicatorLetsThemThrough) {
    auto button = ui::Button::create({10, 10, 80, 40});
    int taps = 0;
    button->addAction([&](const std::shared_ptr<ui::Control>&, const ui::Event*) { ++taps; },
                      ui::ControlEventTouchUpInside);
    host->addSubview(button);
    OstraProgressHUD::showProgressHUD(host);
    // The button lies under the overlay, which covers the whole host, so the tap must miss it.
    // Both the result and the counter are checked.
    EXPECT_FALSE(ui::sim::tap(button));
    EXPECT_EQ(taps, 0);
    // The overlay has to go first, or it would keep blocking the button and hide what the
    // indicator does.
    OstraProgressHUD::hideProgresssHUD(host);

    auto indicator = RLActivityIndicatorView::shared(RLActivityIndicatorStyle::Yellow)->displayInView(host);
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->superview(), host);
    EXPECT_EQ(host->subviews().back(), indicator);
    EXPECT_TRUE(ui::sim::tap(button));
    EXPECT_EQ(taps, 1);
    // The flag is set on the shared object, so it would stay on for later users. That is why
    // displayInView has to reset it, which the last two lines of this test check.
    indicator->blockInteraction = true;
    EXPECT_FALSE(ui::sim::tap(button));
    // showCover paints a white cover, and touches still decide by blockInteraction.
    EXPECT_EQ(indicator->showCover(true)->backgroundColor(), gfx::Color::white().withAlpha(0.8));
    EXPECT_EQ(indicator->showCover(false)->backgroundColor(), gfx::Color::clear());
    indicator->displayInView(host);  // showing again lets touches through again
    EXPECT_TRUE(ui::sim::tap(button));
}

TEST_F(ProgressOverlay, OneSharedIndicatorPerLookMovesBetweenHosts) {
    using S = RLActivityIndicatorStyle;
    auto yellow = RLActivityIndicatorView::shared(S::Yellow);
    // Default is another way to ask for the yellow look and gives the same object, not a second
    // one. The typed shared() of the subclass returns that object too.
    EXPECT_EQ(RLActivityIndicatorView::shared(S::Default), yellow);
    EXPECT_EQ(std::dynamic_pointer_cast<RLYellowActivityIndicatorView>(yellow),
              RLYellowActivityIndicatorView::shared());
    auto black = RLActivityIndicatorView::shared(S::Black);
    EXPECT_NE(std::dynamic_pointer_cast<RLBlackActivityIndicatorView>(black), nullptr);
    // The numbers 1 and 4 stand for no look. The answer is null and not a fallback to the yellow
    // indicator, so a caller that casts a number must check the result.
    EXPECT_EQ(RLActivityIndicatorView::shared(static_cast<S>(1)), nullptr);
    EXPECT_EQ(RLActivityIndicatorView::shared(static_cast<S>(4)), nullptr);

    auto other = ui::View::create({0, 0, 100, 100});
    yellow->displayInView(host);
    // A view has one superview, so showing the indicator in a second host takes it out of the
    // first. Its frame is set anew to the second host's bounds, here 100 by 100.
    yellow->displayInView(other);
    EXPECT_EQ(yellow->superview(), other);
    EXPECT_EQ(yellow->frame(), ui::Rect(0, 0, 100, 100));
    // The black look is a separate object: it fills the first host while the yellow one stays in
    // the other.
    black->displayInView(host);
    EXPECT_EQ(black->frame(), ui::Rect(0, 0, 320, 480));
    // The indicator's parts are held weakly, so they have to be locked and checked for null before
    // use.
    auto picture = std::dynamic_pointer_cast<RLBlackActivityIndicatorView>(black)->animatedImageView.lock();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->center(), ui::Point(160, 240));
    ASSERT_NE(picture->image(), nullptr);
    EXPECT_TRUE(picture->image()->isAnimated());
    EXPECT_DOUBLE_EQ(picture->image()->animationDuration(), RLBlackActivityIndicatorView::kCycle);

    // Takes no host and no look: both indicators leave, although they sit in different hosts. The
    // shared objects themselves survive, so the next request for the yellow look returns the same
    // one.
    RLActivityIndicatorView::remove();
    EXPECT_EQ(yellow->superview(), nullptr);
    EXPECT_EQ(black->superview(), nullptr);
    RLActivityIndicatorView::remove();  // nothing shown: nothing happens
    EXPECT_EQ(RLActivityIndicatorView::shared(S::Yellow), yellow);
}

TEST_F(ProgressOverlay, TheYellowPiecesSwingUnderOneKey) {
    auto yellow = RLYellowActivityIndicatorView::shared();
    yellow->displayInView(host);
    auto left = yellow->leftIndicator.lock();
    auto right = yellow->rightIndicator.lock();
    auto container = yellow->containerView.lock();
    ASSERT_TRUE(left && right && container);
    // The container is centred across the host, and the two pieces sit in opposite corners of it:
    // left at the bottom left, right at the top right.
    EXPECT_EQ(container->frame().midX(), 160);
    EXPECT_EQ(left->frame().x(), 0);
    EXPECT_EQ(left->frame().maxY(), container->bounds().height());
    EXPECT_EQ(right->frame().maxX(), container->bounds().width());
    EXPECT_EQ(right->frame().y(), 0);
    // Showing the indicator has already started the swing. Because the animation is added under a
    // fixed key, starting again replaces it, and the layer still lists one key instead of two.
    yellow->startAnimating();  // again: replaced, not added
    EXPECT_EQ(ui::Animation::animationKeys(left->layer()), std::vector<std::string>{"swing"});
    auto swing = ui::Animation::animationForKey(right->layer(), "swing");
    ASSERT_NE(swing, nullptr);
    // byValue is relative to where the piece stands. With the automatic way back the piece returns
    // to its corner each time, and the swing runs until stopAnimating removes it.
    EXPECT_EQ(swing->byValue, -RLYellowActivityIndicatorView::kSwing);
    EXPECT_TRUE(swing->autoreverses);
    EXPECT_TRUE(swing->isEndless());
    yellow->stopAnimating();
    EXPECT_TRUE(ui::Animation::animationKeys(left->layer()).empty());
}

TEST_F(ProgressOverlay, AHiddenNavigationBarLeavesBandsAtTopAndBottom) {
    auto screen = std::make_shared<ui::ViewController>();
    auto navigation = ui::NavigationController::create(screen);
    window->setRootViewController(navigation);
    // Layout gives the screen's view its size, so it has to run before the bounds are read.
    window->layoutIfNeeded();
    auto yellow = RLYellowActivityIndicatorView::shared();
    // Read once, while the bar is visible; both expectations below are measured against this size.
    const ui::Rect bounds = screen->view()->bounds();
    yellow->displayInView(screen->view());
    EXPECT_EQ(yellow->frame(), bounds);
    navigation->setNavigationBarHidden(true);
    // The indicator is shown again after the bar is hidden, and the new frame is checked then. It
    // starts at 64 and is 2 * 64 = 128 points shorter, which leaves 64 points free at each end.
    yellow->displayInView(screen->view());
    EXPECT_EQ(yellow->frame(), ui::Rect(0, 64, bounds.width(), bounds.height() - 128));
}

TEST_F(ProgressOverlay, OddHostsNeverCrash) {
    // Without a host the overlay is still returned, so callers can go on using the result.
    // displayInView differs: it returns null for a null host, and its callers have to check.
    EXPECT_NE(OstraProgressHUD::showProgressHUD(nullptr), nullptr);
    OstraProgressHUD::hideProgresssHUD(nullptr);
    // A NaN width would spread through the centring arithmetic into every frame derived from it,
    // so the overlay's own frame must come out finite.
    auto bad = ui::View::create({0, 0, std::nan(""), -20});
    auto hud = OstraProgressHUD::showProgressHUD(bad, std::optional<std::string>(""));
    EXPECT_TRUE(hud->frame().isFinite());
    EXPECT_EQ(RLActivityIndicatorView::shared(RLActivityIndicatorStyle::Yellow)->displayInView(nullptr), nullptr);
}

TEST_F(ProgressOverlay, AnOverlayOnASampleScreenIsDrawnAboveItsContent) {
    // Real faces give widths that are not known in advance, so this test compares positions with
    // each other instead of with fixed numbers. The next SetUp installs the fixed measurer again.
    gfx::TextMeasurer::install(nullptr);  // the real faces for the picture
    host->setBackgroundColor(gfx::RGB(251, 247, 237));
    const char* rows[] = {"Kyoto in Autumn", "Three days in Lisbon", "Hiking the Dolomites", "Night trains to Vienna"};
    for (int i = 0; i < 4; ++i) {
        auto row = ui::Label::create({15, 80.0 + i * 60, 290, 44});
        row->setText(rows[i]);
        row->setBackgroundColor(gfx::Color::white());
        host->addSubview(row);
    }
    auto hud = OstraProgressHUD::showProgressHUD(host, std::optional<std::string>("Uploading photos"));
    const ui::Rect square = hud->blackBackground->frame();
    EXPECT_GT(square.width(), 55);
    EXPECT_EQ(square.midX(), 160);
    EXPECT_EQ(hud->label->frame().width(), square.width());
    EXPECT_GE(hud->label->frame().y(), hud->indicator->frame().maxY());
    EXPECT_LE(hud->label->frame().maxY(), square.maxY());  // the text stays inside the square
    // The text's natural width must fit the square, or the label would cut it off.
    EXPECT_TRUE(hud->label->sizeThatFits({0, 0}).width <= square.width());
    auto image = ui::renderToImage(host, 2);
    EXPECT_EQ(image.pixelWidth(), 640);
    // Pictures are written only when this variable names a directory; an ordinary run checks the
    // layout and leaves no files.
    if (const char* dir = std::getenv("RL_WIDGETS_PNG_DIR")) {
        EXPECT_TRUE(ui::renderToPng(host, std::string(dir) + "/progress_overlay.png", 2).ok());
    }

    // The same screen loading: the yellow indicator in the middle, the black one elsewhere.
    OstraProgressHUD::hideProgresssHUD(host);
    auto yellow = RLYellowActivityIndicatorView::shared();
    yellow->displayInView(host);
    auto container = yellow->containerView.lock();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->frame().center(), ui::Point(160, 240));
    for (const auto& piece : {yellow->leftIndicator.lock(), yellow->rightIndicator.lock()}) {
        ASSERT_NE(piece, nullptr);
        ASSERT_NE(piece->image(), nullptr);  // the bundle's pictures
        EXPECT_EQ(piece->frame().size, ui::Size(14, 14));
    }
    if (const char* dir = std::getenv("RL_WIDGETS_PNG_DIR")) {
        EXPECT_TRUE(ui::renderToPng(host, std::string(dir) + "/yellow_indicator.png", 2).ok());
        // The two looks are separate views, so the yellow one is taken off first to keep it out of
        // the black one's picture.
        RLActivityIndicatorView::remove();
        RLBlackActivityIndicatorView::shared()->displayInView(host);
        EXPECT_TRUE(ui::renderToPng(host, std::string(dir) + "/black_indicator.png", 2).ok());
    }
}

}  // namespace

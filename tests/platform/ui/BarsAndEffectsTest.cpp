// Toolbars, blur views, appearance inside containers and constraints from the visual format.
#include <gtest/gtest.h>

#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SystemChrome.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "tests/support/TempHome.h"

using namespace ui;

TEST(Toolbar, FlexibleSpacesShareTheRoomTheItemsLeave) {
    rltest::TempHome home;
    // The bar is 320 wide and 44 high; the item views are 30 high, so they are centred at y = (44
    // - 30) / 2 = 7.
    auto bar = Toolbar::create({0, 0, 320, 44});
    int pressed = 0;
    // A lambda, so that the three flexible spaces in the list below are three separate items and
    // not one item listed three times.
    auto flex = [] { return BarButtonItem::withSystemItem(BarButtonSystemItem::FlexibleSpace); };
    auto fixed = BarButtonItem::withSystemItem(BarButtonSystemItem::FixedSpace);
    // A fixed space takes its width out of the room before the flexible spaces share the rest,
    // though it gets no view of its own.
    fixed->width = 20;
    auto like = BarButtonItem::withCustomView(View::create({0, 0, 60, 30}));
    auto share = BarButtonItem::withCustomView(View::create({0, 0, 40, 30}));
    auto done = BarButtonItem::withTitle("Done", BarButtonItemStyle::Done, [&](BarButtonItem&) { ++pressed; });
    done->width = 50;
    bar->setItems({flex(), like, flex(), fixed, share, flex(), done});
    bar->layoutIfNeeded();
    // Room: 320 - 2 x 12 - (60 + 20 + 40 + 50) = 126, 42 for each flexible space (no two views touch).
    EXPECT_EQ(bar->viewForItem(like)->frame(), Rect(12 + 42, 7, 60, 30));
    // Traced from the left: like ends at 54 + 60 = 114, the flexible space runs to 156 and the
    // fixed one to 176, where share starts.
    EXPECT_EQ(bar->viewForItem(share)->frame(), Rect(12 + 42 + 60 + 42 + 20, 7, 40, 30));
    // The same place is reached from both sides: share ends at 216 and the last flexible space
    // adds 42, which gives 258, and 320 - 12 - 50 is 258 too. A rounding loss in the shared room
    // would show up here.
    EXPECT_EQ(bar->viewForItem(done)->frame(), Rect(320 - 12 - 50, 7, 50, 30));
    EXPECT_EQ(bar->viewForItem(fixed), nullptr);
    // press() runs the handler given to withTitle, without a touch on the view, and returns true
    // when it did.
    EXPECT_TRUE(done->press());
    EXPECT_EQ(pressed, 1);
    // Background images by metrics, any position as the fallback.
    auto portrait = std::make_shared<gfx::Image>(gfx::Image::fromColor({1, 0, 0, 1}));
    auto landscape = std::make_shared<gfx::Image>(gfx::Image::fromColor({0, 1, 0, 1}));
    bar->setBackgroundImage(portrait, BarPosition::Any, BarMetrics::Default);
    bar->setBackgroundImage(landscape, BarPosition::Any, BarMetrics::LandscapePhone);
    // Nothing was set for Bottom, so both lookups fall back to Any. The metrics are still told
    // apart, which is why the two calls give different images.
    EXPECT_EQ(bar->backgroundImage(BarPosition::Bottom, BarMetrics::Default), portrait);
    EXPECT_EQ(bar->backgroundImage(BarPosition::Bottom, BarMetrics::LandscapePhone), landscape);
    // appearance() hands back shared settings, which a toolbar takes over when it is created; the
    // new bar is black with nothing set on it directly.
    Toolbar::appearance().barStyle = BarStyle::Black;
    EXPECT_EQ(Toolbar::create()->barStyle, BarStyle::Black);
}

TEST(BlurView, ShowsABlurredSnapshotOfWhatLiesUnder) {
    rltest::TempHome home;
    auto root = View::create({0, 0, 200, 200});
    root->setBackgroundColor(Color::white());
    auto stripe = View::create({0, 0, 100, 200});  // black left half
    stripe->setBackgroundColor(Color::black());
    root->addSubview(stripe);
    // The blur view covers x from 50 to 150 and the stripe ends at x = 100, so the black and white
    // edge runs through the middle of the picture.
    auto blur = BlurView::create({50, 50, 100, 100});
    blur->blurRadius = 10;
    blur->setBackgroundColor(gfx::RGB(255, 0, 0));  // its own look is left out of the picture
    root->addSubview(blur);
    // Being added to a parent takes no picture; the first one is made by the layout pass that
    // follows.
    EXPECT_EQ(blur->snapshot(), nullptr);
    root->layoutIfNeeded();
    auto picture = blur->snapshot();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), 100);
    EXPECT_EQ(picture->height(), 100);
    // pixel() counts in pixels, while width() and height() above are in points, so the sample
    // places are worked out from the pixel size.
    int w = picture->pixelWidth(), h = picture->pixelHeight();
    // The outer samples lie nearly 50 points from the edge, far beyond the blur radius of 10, so
    // they stay almost pure black and white. The middle one sits on the edge and must come out as
    // a grey between 0.2 and 0.8.
    gfx::RGBA left = picture->pixel(2, h / 2), middle = picture->pixel(w / 2, h / 2),
              right = picture->pixel(w - 3, h / 2);
    EXPECT_LT(left.r, 0.1);
    EXPECT_GT(right.r, 0.9);
    EXPECT_GT(middle.r, 0.2) << "the edge is blurred";
    EXPECT_LT(middle.r, 0.8);
    // Black, white and their mixtures have equal channels. Had the view's red background been
    // drawn into the picture, r would stand clearly above g.
    EXPECT_LT(std::abs(middle.g - middle.r), 0.05) << "no red from the view itself";
    // Static: a change underneath shows only after asking again.
    stripe->setBackgroundColor(Color::white());
    root->layoutIfNeeded();
    // Compares the pointers: a further layout pass keeps the same image object and takes no new
    // picture.
    EXPECT_EQ(blur->snapshot(), picture);
    // This is the explicit request that renews the picture. The stripe is white by now, so the
    // left sample, black before, turns white; h can be used again because the view has kept its
    // size.
    EXPECT_TRUE(blur->updateSnapshot());
    EXPECT_GT(blur->snapshot()->pixel(2, h / 2).r, 0.9);
    EXPECT_FALSE(BlurView::create({0, 0, 10, 10})->updateSnapshot()) << "nothing under it";
}

TEST(Appearance, BarsInsideAContainerClassTakeItsLook) {
    rltest::TempHome home;
    NavigationBar::appearance().barStyle = BarStyle::Default;
    NavigationBar::appearance().tintColor = Color::red();
    // Must be a reference, since the lines below change the registered look itself; a copy would
    // leave the bars untouched. The container is named by a string that is matched against
    // className().
    auto& inside = NavigationBar::appearanceWhenContainedIn("PickerLikeNavigation");
    inside.barStyle = BarStyle::Black;
    inside.tintColor = Color::white();
    TextAttributes white;
    white.textColor = Color::white();
    BarButtonItem::appearanceWhenContainedIn("PickerLikeNavigation").titleAttributes[BarItemStateNormal] = white;

    class PickerLikeNavigation : public NavigationController {
    public:
        // This name ties the class to the look registered above; if the two strings differ, the
        // picker's bar falls back to the general look. A className() call made inside the base
        // class constructor would not reach this override yet.
        std::string className() const override { return "PickerLikeNavigation"; }
    };
    auto plain = NavigationController::create(ViewController::create());
    auto picker = std::make_shared<PickerLikeNavigation>();
    picker->setViewControllers({ViewController::create()});
    // A bar outside the container keeps the general look, so the settings made for the container
    // do not leak into the shared ones.
    EXPECT_EQ(plain->navigationBar()->barStyle, BarStyle::Default);
    EXPECT_EQ(plain->navigationBar()->tintColor, Color::red());
    // Both values were also set in the general look, so this shows that the look for the container
    // goes before it.
    EXPECT_EQ(picker->navigationBar()->barStyle, BarStyle::Black);
    EXPECT_EQ(picker->navigationBar()->tintColor, Color::white());
    auto item = BarButtonItem::withTitle("Albums", BarButtonItemStyle::Plain, {});
    picker->viewControllers().front()->navigationItem()->setRightBarButtonItem(item);
    // The cast gives null both when the bar has made no view for the item and when the view is of
    // another kind, so the check below has to stop the test before the pointer is used.
    auto button = std::dynamic_pointer_cast<ChromeButton>(picker->navigationBar()->viewForItem(item));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->textColor, Color::white());
}

TEST(LayoutConstraint, VisualFormatMakesTheConstraintsItSays) {
    rltest::TempHome home;
    auto super = View::create({0, 0, 320, 100});
    auto a = View::create(), b = View::create();
    // Both views need their parent before a format is read, because "|" stands for the superview
    // of the views in it.
    super->addSubview(a);
    super->addSubview(b);
    std::map<std::string, std::shared_ptr<View>> views{{"a", a}, {"b", b}};
    // The expected texts are in the order in which the constraints are made: a view's size comes
    // first, then its distance to what stands before it. The later item is named first, so a gap
    // has a positive constant: "[b]-15-|" means super.Trailing = b.Trailing + 15. A bare "-" at
    // the superview's edge gives 20, and a format without "H:" or "V:" is horizontal.
    struct Case {
        const char* format;
        std::vector<std::string> expect;  // "first.attr rel second.attr constant"
    } cases[] = {
        {"|-15-[a]", {"a.Leading == super.Leading 15"}},
        {"[b]-15-|", {"super.Trailing == b.Trailing 15"}},
        {"H:|-[a(80)]-8-[b(>=50@750)]-|",
         {"a.Width == - 80", "a.Leading == super.Leading 20", "b.Width >= - 50", "b.Leading == a.Trailing 8",
          "super.Trailing == b.Trailing 20"}},
        {"V:[a][b(==a)]", {"b.Height == a.Height 0", "b.Top == a.Bottom 0"}},
        {"[a]-(>=pad)-[b]", {"b.Leading >= a.Trailing 12"}},
    };
    // Turns a view pointer back into the name used in the expected texts; any other pointer
    // becomes "-".
    auto name = [&](const std::shared_ptr<View>& v) {
        return v == a ? "a" : v == b ? "b" : v == super ? "super" : "-";
    };
    auto attr = [](LayoutAttribute x) {
        switch (x) {
        case LayoutAttribute::Leading:
            return "Leading";
        case LayoutAttribute::Trailing:
            return "Trailing";
        case LayoutAttribute::Top:
            return "Top";
        case LayoutAttribute::Bottom:
            return "Bottom";
        case LayoutAttribute::Width:
            return "Width";
        case LayoutAttribute::Height:
            return "Height";
        default:
            return "";
        }
    };
    for (auto& c : cases) {
        // "pad" is looked up among the metrics given here, so "(>=pad)" ends up with the constant
        // 12.
        auto made = LayoutConstraint::constraintsWithVisualFormat(c.format, {{"pad", 12}}, views);
        // The result holds either the constraints or an error. The loop below dereferences it, so
        // a failure must end the test here.
        ASSERT_TRUE(made) << c.format << ": " << made.error().message;
        std::vector<std::string> got;
        for (auto& k : *made) {
            const char* rel = k->relation() == LayoutRelation::Equal                ? "=="
                              : k->relation() == LayoutRelation::GreaterThanOrEqual ? ">="
                                                                                    : "<=";
            // A plain size such as "(80)" has no second item; it is written as a lone "-", which
            // gives "a.Width == - 80".
            std::string second =
                k->secondItem() ? std::string(name(k->secondItem())) + "." + attr(k->secondAttribute()) : "-";
            // The cast to int makes the text "80"; std::to_string on a floating point value would
            // add decimals and match none of the expected texts.
            got.push_back(std::string(name(k->firstItem())) + "." + attr(k->firstAttribute()) + " " + rel + " " +
                          second + " " + std::to_string(int(k->constant())));
        }
        // Comparing whole vectors also catches a missing, an extra or a misplaced constraint.
        EXPECT_EQ(got, c.expect) << c.format;
    }
    // The texts above leave the priority out, so the number after "@" is checked here. The format
    // makes just the width constraint, which is therefore the front one.
    auto priority = LayoutConstraint::constraintsWithVisualFormat("[a(>=50@750)]", {}, views);
    EXPECT_EQ(priority->front()->priority, 750);
    // Among the refused formats are a view missing from the map, an unclosed bracket, a metric
    // that was not passed in, a "|" between two views and a relation without a value.
    for (const char* bad : {"[c]", "|-[a", "[a]-x-[b]", "[a]|[b]", "", "[a(==)]"}) {
        auto made = LayoutConstraint::constraintsWithVisualFormat(bad, {}, views);
        EXPECT_FALSE(made) << bad;
    }
    // The name is known this time, but the view was never added to a parent, so "|" has nothing to
    // refer to.
    auto orphan = View::create();
    EXPECT_FALSE(LayoutConstraint::constraintsWithVisualFormat("|[o]", {}, {{"o", orphan}})) << "no superview";
}

TEST(LayoutConstraint, ConstantsAreOutletsThatMarkLayout) {
    rltest::TempHome home;
    auto super = View::create({0, 0, 320, 200});
    auto child = View::create({10, 10, 100, 30});
    super->addSubview(child);
    // No second item and NotAnAttribute make this a fixed height of 30, not a relation between two
    // views.
    auto height = LayoutConstraint::constraintWithItem(child, LayoutAttribute::Height, LayoutRelation::Equal, nullptr,
                                                       LayoutAttribute::NotAnAttribute, 1, 30);
    height->setActive(true);
    // A constraint on one view alone is kept by that view, while the one between child and parent
    // below is kept by the parent.
    EXPECT_EQ(height->owner(), child);
    auto gap = LayoutConstraint::constraintWithItem(super, LayoutAttribute::Bottom, LayoutRelation::Equal, child,
                                                    LayoutAttribute::Bottom, 1, 12);
    gap->setActive(true);
    EXPECT_EQ(gap->owner(), super);
    super->layoutIfNeeded();
    // The width is the child's right edge, 10 + 100 = 110. The height is its top, its fixed height
    // and the gap: 10 + 30 + 12 = 52.
    EXPECT_EQ(super->systemLayoutSizeFittingSize(LayoutFittingCompressedSize), Size(110, 52));
    // A constant that is not a number is stored as 0, so NaN cannot spread into the frames; the
    // change still marks the owner for layout.
    gap->setConstant(NAN);
    EXPECT_EQ(gap->constant(), 0);
    EXPECT_TRUE(super->needsLayout());
    gap->setActive(false);
    // Switching a constraint off takes it from its owner's list. The height constraint is still
    // active, but it is kept by the child and so does not count here.
    EXPECT_TRUE(super->constraints().empty());
    auto pins = LayoutConstraint::constraintsPinningEdges(child, {1, 2, 3, 4});
    // An assertion, because pins[2] below would read past the end of a shorter list. The
    // constraints follow the order of the insets, so index 2 carries the 3.
    ASSERT_EQ(pins.size(), 4u);
    EXPECT_EQ(pins[2]->constant(), 3);
    // A view without a parent has no edges to be pinned to; the answer is an empty list and not a
    // null entry or a failure.
    EXPECT_TRUE(LayoutConstraint::constraintsPinningEdges(View::create()).empty());
}

TEST(Appearance, ViewsOfAClassTakeItsLookWhenTheyJoinAWindow) {
    rltest::TempHome home;
    class EffectCell : public View {
    public:
        std::string className() const override { return "EffectCell"; }
    };
    // Registered under the string that className() returns, so the C++ type itself plays no part
    // in the match.
    appearanceForClass("EffectCell").backgroundColor = Color::darkGray();
    auto window = Window::create();
    auto plain = std::make_shared<EffectCell>();
    auto own = std::make_shared<EffectCell>();
    own->setBackgroundColor(Color::white());
    auto other = View::create();
    EXPECT_FALSE(plain->backgroundColor()) << "not before it is shown";
    // The element type is spelled out because the list mixes EffectCell and View pointers. Joining
    // the window is the moment at which the class look is applied.
    for (auto& v : std::vector<std::shared_ptr<View>>{plain, own, other}) window->addSubview(v);
    EXPECT_EQ(plain->backgroundColor(), Color::darkGray());
    EXPECT_EQ(own->backgroundColor(), Color::white()) << "a value set on the view wins";
    // A plain View reports another class name, so the look of EffectCell must not reach it.
    EXPECT_FALSE(other->backgroundColor());
}

namespace {

TEST(BarButtonItems, SystemItemsWithoutATitleShowTheirGlyphAndAreNamed) {
    rltest::TempHome home;
    // The label is what accessibility reads out, not the name of the constant: Trash is spoken as
    // "Delete" and Action as "Share". The last column tells whether a glyph is expected; Cancel
    // and Done have a title and no image.
    const struct {
        BarButtonSystemItem item;
        const char* label;
        bool glyph;
    } cases[] = {{BarButtonSystemItem::Camera, "Camera", true},
                 {BarButtonSystemItem::Trash, "Delete", true},
                 {BarButtonSystemItem::Action, "Share", true},
                 {BarButtonSystemItem::Cancel, "Cancel", false},
                 {BarButtonSystemItem::Done, "Done", false}};
    for (const auto& c : cases) {
        auto view = std::dynamic_pointer_cast<ChromeButton>(
            BarButtonItem::withSystemItem(c.item)->makeView(Color::black()));
        ASSERT_TRUE(view) << c.label;
        EXPECT_EQ(view->accessibilityLabel, c.label);
        EXPECT_EQ(view->image != nullptr, c.glyph) << c.label;
    }
    // A picture of the app's own wins over the glyph.
    auto own = BarButtonItem::withSystemItem(BarButtonSystemItem::Camera);
    own->image = std::make_shared<gfx::Image>(gfx::Image::fromColor({1, 0, 0, 1}, 4, 4));
    // Compares pointers, so the view must show the very image that was set and not the camera
    // glyph.
    EXPECT_EQ(std::dynamic_pointer_cast<ChromeButton>(own->makeView(Color::black()))->image, own->image);
}

TEST(BarButtonItems, SystemTitlesSpeakTheAppsLanguage) {
    rltest::TempHome home;
    // The translated titles are looked up in the bundle, so its root has to point at the source
    // tree's resources before a title is asked for.
    core::Bundle::setRoot(rltest::sourceDir() / "resources");
    // The order of the languages decides: "en-GB" before "zh-Hans" gives English though Chinese is
    // on the list too. "zh-CN" must find the same texts as "zh-Hans".
    const struct {
        std::vector<std::string> languages;
        const char* cancel;
        const char* done;
    } cases[] = {{{"zh-Hans", "en"}, "取消", "完成"}, {{"zh-CN"}, "取消", "完成"}, {{"en-GB", "zh-Hans"}, "Cancel", "Done"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languages.front());
        // Set before the items and the search bar are made, so that they take their titles in this
        // round's language.
        core::setPreferredLanguages(c.languages);
        auto cancel = std::dynamic_pointer_cast<ChromeButton>(
            BarButtonItem::withSystemItem(BarButtonSystemItem::Cancel)->makeView(Color::black()));
        ASSERT_TRUE(cancel);
        EXPECT_EQ(cancel->text, c.cancel);
        EXPECT_EQ(BarButtonItem::withSystemItem(BarButtonSystemItem::Done)->displayTitle(), c.done);
        auto search = SearchBar::create({0, 0, 320, 44});
        // The search bar's cancel button has to be shown before it can be asked for; it must use
        // the same translation as the bar button item.
        search->setShowsCancelButton(true, false);
        ASSERT_TRUE(search->cancelButton());
        EXPECT_EQ(search->cancelButton()->currentTitle(), c.cancel);
    }
    // A title of the app's own is kept in either language.
    auto own = BarButtonItem::withSystemItem(BarButtonSystemItem::Cancel);
    own->title = "Later";
    EXPECT_EQ(own->displayTitle(), "Later");
}

}  // namespace

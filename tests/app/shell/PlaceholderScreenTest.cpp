// The placeholder of a screen not built yet: its title shows once (in the
// bar, or in its own band where no bar shows), and pushed it goes back with
// the app's arrow.
#include "app/shell/RLPlaceholderViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SystemChrome.h"
#include "tests/app/shell/ShellTestSupport.h"

namespace shelltest {
namespace {

// Texts equal to `text` on screen: labels and the bar's own, not hidden
// themselves or by an ancestor.
int shownTimes(const std::shared_ptr<ui::View>& root, const std::string& text) {
    int count = 0;
    std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& v) {
        if (v->isHidden() || v->alpha() <= 0) return;
        if (auto label = std::dynamic_pointer_cast<ui::Label>(v); label && label->text() == text) ++count;
        if (auto chrome = std::dynamic_pointer_cast<ui::ChromeLabel>(v); chrome && chrome->text == text) ++count;
        for (const auto& sub : v->subviews()) walk(sub);
    };
    walk(root);
    return count;
}

using PlaceholderScreen = ShellTest;

TEST_F(PlaceholderScreen, ItsTitleShowsOnceInTheBarOrInItsBand) {
    // The phone's screens show the bar; the tablet's hide it, so the band
    // carries the title there.
    struct Case {
        const char* name;
        core::Idiom idiom;
        bool barHidden;
    };
    for (const Case c : {Case{"on the phone, under the bar", core::Idiom::Phone, false},
                         Case{"on the tablet, without a bar", core::Idiom::Pad, true}}) {
        SCOPED_TRACE(c.name);
        core::Device::setIdiom(c.idiom);
        auto screen = RLPlaceholderViewController::forClass("RLFeaturedViewController", "Featured");
        push(screen);
        window->layoutIfNeeded();
        EXPECT_EQ(nav->isNavigationBarHidden(), c.barHidden);
        EXPECT_EQ(shownTimes(window, "Featured"), 1);
        EXPECT_EQ(screen->headerView->isHidden(), !c.barHidden);
        EXPECT_EQ(shownTimes(window, core::localized("PLACEHOLDER_NOTE")), 1);
        // The note sits under whichever carries the title.
        const auto note = screen->noteLabel->convertRectToView(screen->noteLabel->bounds(), window);
        EXPECT_GE(note.y(), 64) << "below the bar or the band";
        pop();
        core::Device::setIdiom(core::Idiom::Phone);
    }
}

TEST_F(PlaceholderScreen, PushedItGoesBackWithTheAppsArrow) {
    auto screen = RLPlaceholderViewController::forClass("OstraTripCommentsViewController", "Trip Comments");
    push(screen);
    auto item = screen->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(item);
    auto arrow = std::dynamic_pointer_cast<ui::Button>(item->customView);
    ASSERT_TRUE(arrow) << "the app's picture button, not the bar's own text";
    EXPECT_TRUE(arrow->currentImage());
    ASSERT_TRUE(ui::sim::tap(arrow));
    rltest::advance(ui::kNavigationTransitionDuration);
    EXPECT_EQ(nav->topViewController(), root);
}

}  // namespace
}  // namespace shelltest

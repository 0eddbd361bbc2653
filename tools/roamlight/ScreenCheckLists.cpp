// The check's rule for lists: last-row.
#include <algorithm>
#include <cmath>

#include "platform/core/Format.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/TableView.h"
#include "tools/roamlight/Runner.h"
#include "tools/roamlight/ScreenCheckRules.h"
#include "tools/roamlight/ScreenScene.h"

namespace runner {

namespace {

// Bars this much narrower than the list are not laid across it.
constexpr double kBarWidthShare = 0.9;
// A drawn view with less fill than this does not hide the rows under it.
constexpr double kBarFill = 0.3;

struct LastRow {
    ui::IndexPath path;
    gfx::Rect rect;  // content coordinates
};

std::optional<LastRow> lastRowOf(const std::shared_ptr<ui::View>& view) {
    if (auto table = std::dynamic_pointer_cast<ui::TableView>(view)) {
        // Rows a negative bottom inset keeps below the list's end on purpose
        // (a footer that shows only while the list is pulled up) are not its last.
        const double inset = table->contentInset().bottom;
        const double hiddenFrom = inset < 0 ? table->contentSize().height + inset : HUGE_VAL;
        for (int s = table->numberOfSections() - 1; s >= 0; --s) {
            for (int r = table->numberOfRowsInSection(s) - 1; r >= 0; --r) {
                auto path = ui::IndexPath::forRow(r, s);
                const gfx::Rect rect = table->rectForRowAtIndexPath(path);
                if (rect.minY() >= hiddenFrom - 0.5) continue;
                return LastRow{path, rect};
            }
        }
    } else if (auto list = std::dynamic_pointer_cast<ui::CollectionView>(view)) {
        for (int s = list->numberOfSections() - 1; s >= 0; --s) {
            int items = list->numberOfItemsInSection(s);
            if (items <= 0) continue;
            auto path = ui::IndexPath::forItem(items - 1, s);
            auto attributes = list->layoutAttributesForItemAtIndexPath(path);
            if (!attributes) return std::nullopt;
            return LastRow{path, attributes->frame};
        }
    }
    return std::nullopt;
}

bool scrollsSideways(const std::shared_ptr<ui::View>& view) {
    auto list = std::dynamic_pointer_cast<ui::CollectionView>(view);
    auto flow = list ? std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(list->collectionViewLayout()) : nullptr;
    return flow && flow->scrollDirection() == ui::CollectionViewScrollDirection::Horizontal;
}

// How far down the list shows: its part on the screen, less the bars drawn
// over its bottom after it (a tab bar, a toolbar, an input bar, the keyboard).
double shownBottom(const Scene& scene, int index, std::string& under) {
    const auto& nodes = scene.nodes();
    const gfx::Rect shown = nodes[static_cast<size_t>(index)].shown;
    double bottom = shown.maxY();
    for (bool moved = true; moved;) {
        moved = false;
        auto lower = [&](const gfx::Rect& bar, const std::string& name) {
            gfx::Rect over = bar.intersection(shown);
            if (over.isEmpty() || over.width() < shown.width() * kBarWidthShare) return;
            if (over.maxY() < bottom - 1 || over.minY() >= bottom || over.minY() <= shown.minY()) return;
            bottom = over.minY();
            under = name;
            moved = true;
        };
        lower(scene.keyboardFrame(), "the keyboard");
        for (size_t j = static_cast<size_t>(nodes[static_cast<size_t>(index)].end); j < nodes.size(); ++j) {
            const int k = static_cast<int>(j);
            auto fill = scene.fillOf(k);
            if (!scene.drawsPicture(k) && !(fill && fill->a() >= kBarFill)) continue;
            lower(nodes[j].shown, describeView(nodes[j].view));
        }
    }
    return bottom;
}

// Whether the view the touch reached belongs to a view over the whole window
// that does not hold `list`: what the finger meets there is modal.
bool overlayOver(const Touchdown& touch, const std::shared_ptr<ui::View>& list) {
    for (auto view = touch.view; view; view = view->superview()) {
        if (list->isDescendantOfView(view)) return false;
        if (catchesWholeWindow(touch.window, view)) return true;
    }
    return false;
}

}  // namespace

void checkLists(const Scene& scene, std::vector<CheckFinding>& findings) {
    const auto& nodes = scene.nodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const int index = static_cast<int>(i);
        auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(nodes[i].view);
        if (!scroll || !(std::dynamic_pointer_cast<ui::TableView>(scroll) || std::dynamic_pointer_cast<ui::CollectionView>(scroll)))
            continue;
        // A list that does not scroll inside one that does is the outer one's to show.
        if (!scroll->scrollEnabled && nodes[i].scroller >= 0) continue;
        if (!eyeSees(scene, index)) continue;
        auto last = lastRowOf(scroll);
        if (!last) continue;
        const gfx::Point farthest = scroll->scrollEnabled ? scroll->maximumContentOffset() : scroll->contentOffset();
        const gfx::Rect& list = nodes[i].rect;
        std::string under;
        double end = 0, shows = 0;
        if (scrollsSideways(scroll)) {
            end = list.minX() + last->rect.maxX() - farthest.x;
            shows = nodes[i].shown.maxX();
        } else {
            end = list.minY() + last->rect.maxY() - farthest.y;
            shows = shownBottom(scene, index, under);
        }
        if (end <= shows + 1) continue;
        // Under a modal overlay that holds every touch (a hint dimming the
        // window until tapped, a step's card on a view over the whole window)
        // the list is not for scrolling now.
        const gfx::Rect seen = nodes[i].shown;
        Touchdown touch = touchdownAt({seen.midX(), seen.midY()});
        if (!scene.isWithin(scene.indexOf(touch.view.get()), index) && overlayOver(touch, scroll)) continue;
        findings.push_back(findingAbout(
            CheckRule::LastRow, scroll,
            core::format("at its largest offset its last row [%d, %d] ends %g pt beyond what shows of the list%@",
                         last->path.section, last->path.row, std::ceil(end - shows),
                         under.empty() ? std::string() : " (it lies under " + under + ")")));
    }
}

}  // namespace runner

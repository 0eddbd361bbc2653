// The profile page's trips table: a count row (or the no-trips hint), then
// one row per trip and a footer row that hides below the end of a long list.
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/people/RLUserTravelCells.h"
#include "app/people/RLUserViewController.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "platform/graphics/Color.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"

namespace {

constexpr const char* kUserTravelFooter = "RLUserTravelFooterCell";
constexpr const char* kUserTravelNoFooter = "cellFooterNil";

}  // namespace

int RLUserViewController::numberOfSectionsInTableView(ui::TableView&) { return travelList.empty() ? 1 : 2; }

int RLUserViewController::numberOfRowsInSection(ui::TableView&, int section) {
    if (section == 0) return 1;
    return section == 1 && !travelList.empty() ? static_cast<int>(travelList.size()) + 1 : 0;
}

std::optional<double> RLUserViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) return travelList.empty() ? kHintRowHeight : kCountRowHeight;
    return static_cast<size_t>(indexPath.row) < travelList.size() ? kTripRowHeight : kFooterRowHeight;
}

std::shared_ptr<ui::TableViewCell> RLUserViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                               const ui::IndexPath& indexPath) {
    const size_t n = travelList.size();
    if (indexPath.section == 0 && n > 0) {
        auto cell = std::dynamic_pointer_cast<RLUserTravelHeaderCell>(
            tableView.dequeueReusableCellWithIdentifier(RLUserTravelHeaderCell::kClassName));
        if (!cell) cell = RLUserTravelHeaderCell::create(RLUserTravelHeaderCell::kClassName);
        cell->tripCounts = static_cast<int>(n);
        cell->updateUI();
        return cell;
    }
    if (indexPath.section == 0) {
        auto cell = std::dynamic_pointer_cast<RLUserTravelTipCell>(
            tableView.dequeueReusableCellWithIdentifier(RLUserTravelTipCell::kClassName));
        if (!cell) cell = RLUserTravelTipCell::create(RLUserTravelTipCell::kClassName);
        cell->isSelf = isOwnPage();
        cell->loadFailed = travelsLoadFailed;
        cell->updateUI();
        return cell;
    }
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < n) {
        const auto& trip = travelList[static_cast<size_t>(indexPath.row)];
        auto cell = std::dynamic_pointer_cast<RLUserTravelCell>(
            tableView.dequeueReusableCellWithIdentifier(RLUserTravelCell::kClassName));
        // One identifier for every trip row: a row of its own identifier is
        // never reused, and every such row would stay with its cover.
        if (!cell) cell = RLUserTravelCell::create(RLUserTravelCell::kClassName);
        cell->trip = trip;
        cell->updateUI();
        return cell;
    }
    // The footer lies under the visible end of a list taller than the table,
    // and shows only while the list is pulled up.
    if (tableView.contentSize().height > tableView.frame().height()) {
        tableView.setContentInset(ui::EdgeInsets{0, 0, -kFooterRowHeight, 0});
        auto cell = tableView.dequeueReusableCellWithIdentifier(kUserTravelFooter);
        if (!cell) cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, kUserTravelFooter);
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
        return cell;
    }
    auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, kUserTravelNoFooter);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->setBackgroundColor(gfx::Color::clear());
    return cell;
}

void RLUserViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.section != 1 || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= travelList.size()) return;
    const auto& trip = travelList[static_cast<size_t>(indexPath.row)];
    pushScreen(RLPlaceholderViewController::screenOrPlaceholder(
        "OstraTripViewController", {{"tripId", ui::Value(trip->travelId)}}, trip->name().value_or(""), kClassName));
}

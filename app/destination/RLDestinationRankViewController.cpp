/*
 * Shows groups of entries as a flat table of titles, thin lines and button rows, and opens the
 * place or web page behind a tapped button. setData() runs the JSON through parseData() into
 * tableData, and a row's type then decides its height, its cell identifier and how it is filled.
 * rankMakeCell() builds the fixed views of a cell, while cellForRowAtIndexPath() finds them again
 * by tag and fills them for the row. Taps return through a weak reference to rankButtonClicked(),
 * which works from the entry stored in the button.
 */
#include "app/destination/RLDestinationRankViewController.h"

#include "app/destination/DestinationOpening.h"
#include "app/model/OstraPlace.h"
#include "app/model/RLModelValues.h"
#include "app/shell/ScreenOpening.h"
#include "app/shell/ShellClasses.h"
#include "app/widgets/KeyboardInset.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

// These identifiers also tell rankMakeCell() which views to build, so a new one needs a branch
// there and a registration in viewDidLoad().
constexpr const char* kRankNormalCell = "RLDestinationRankNormalCell";
constexpr const char* kRankTitleCell = "RLDestinationRankTitleCell";
constexpr const char* kRankTopLineCell = "RLDestinationRankTopLineCell";
constexpr const char* kRankBottomLineCell = "RLDestinationRankBottomLineCell";
const gfx::Color kRankText = gfx::RGB(92, 92, 92);

// Destination and theme rows share one cell, so a recycled cell can change between the two; the
// buttons therefore get their type again at each fill.
const char* rankCellFor(int kind) {
    switch (kind) {
        case 0:
        case 1: return kRankNormalCell;
        case 2: return kRankTitleCell;
        case 3: return kRankTopLineCell;
        default: return kRankBottomLineCell;
    }
}

// The row cells: tag 1 the title label, tag 2 the line, tags 11-13 the buttons.
std::shared_ptr<ui::TableViewCell> rankMakeCell(const std::string& identifier,
                                                const std::weak_ptr<RLDestinationRankViewController>& owner) {
    // Builds the parts that stay the same for an identifier; texts, titles and hidden states are
    // left to cellForRowAtIndexPath(). An identifier that is neither the title nor the normal one
    // gets a line.
    auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, identifier);
    cell->setBackgroundColor(gfx::Color::clear());
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto content = cell->contentView();
    if (identifier == kRankTitleCell) {
        auto label = ui::Label::create(ui::Rect(15, 0, 290, 48));
        label->setFont(gfx::Font::boldSystemFontOfSize(15));
        label->textColor = kRankText;
        label->tag = 1;
        content->addSubview(label);
    } else if (identifier == kRankNormalCell) {
        for (int i = 0; i < 3; ++i) {
            // The buttons start at x 15, 115 and 215, and the last ends at 305, the same right
            // edge as the title label and the lines (15 + 290).
            auto button = std::make_shared<RLRankButton>(ui::Rect(15 + i * 100, 5, 90, 30));
            button->tag = 11 + i;
            button->setTitleColor(kRankText);
            button->titleLabel()->setFont(gfx::Font::systemFontOfSize(14));
            // A longer name ("Island hopping") reads whole a little smaller,
            // clear of the chip's sides.
            button->contentEdgeInsets = {0, 6, 0, 6};
            button->titleLabel()->adjustsFontSizeToFitWidth = true;
            button->titleLabel()->minimumScaleFactor = 0.7;
            button->setBackgroundColor(gfx::Color::white());
            button->layer()->cornerRadius = 3;
            // The button stores this action, so a strong capture of the button would make it own
            // itself and never be freed. The owner is weak for the same reason: its table holds
            // the cells.
            std::weak_ptr<RLRankButton> weakButton = button;
            button->addAction(
                [owner, weakButton](auto&&...) {
                    auto self = owner.lock();
                    auto tapped = weakButton.lock();
                    if (self && tapped) self->rankButtonClicked(*tapped);
                },
                ui::ControlEventTouchUpInside);
            content->addSubview(button);
        }
    } else {
        // In a row 12.5 high, the top line at y 12 lies on the bottom edge, right above the
        // buttons. The bottom line at y 0 lies on the top edge, close under the buttons before it,
        // and leaves 12 points before the next title.
        const double y = identifier == kRankTopLineCell ? 12 : 0;
        auto line = ui::View::create(ui::Rect(15, y, 290, 0.5));
        line->setBackgroundColor(gfx::RGB(204, 204, 204));
        line->tag = 2;
        content->addSubview(line);
    }
    return cell;
}

}  // namespace

void RLRankButton::setData(const Json& entry) {
    // The button keeps the entry itself, so a tap needs neither a row index nor tableData, which
    // may have been replaced since.
    data = entry;
    setTitle(RLModelValues::textOrEmpty(entry, "name"), ui::ControlStateNormal);
    accessibilityLabel = titleForState(ui::ControlStateNormal).value_or("");
}

void RLDestinationRankViewController::registerClass() {
    // The static initialiser runs once, so calling registerClass() again does not register the
    // class or the scene a second time.
    static const bool done = [] {
        ui::ClassRegistry::shared()
            .registerClass<RLDestinationRankViewController, RLViewController>(
                kClassName, [] { return RLViewController::create<RLDestinationRankViewController>(); })
            .receive<Json>("data", [](RLDestinationRankViewController& self, Json groups) { self.setData(groups); })
            .receive<bool>("showNavbar", [](RLDestinationRankViewController& self, bool show) { self.showNavbar = show; });
        ui::Storyboard::define(storyboardName())->registerScene(kClassName, [] {
            return std::make_shared<RLDestinationRankViewController>();
        });
        return true;
    }();
    (void)done;
}

// These heights belong to the frames in rankMakeCell(): 40 is a 30-point button with 5 above and
// below, 48 is the title label's height, and 12.5 is 12 points of space plus a 0.5 line.
double RLDestinationRankViewController::heightForKind(int kind) {
    switch (kind) {
        case 0:
        case 1: return 40;
        case 2: return 48;
        default: return 12.5;
    }
}

// Flattens the groups into rows. A first group of four entries followed by a second of two gives
// title, begin line, three buttons, one button, end line, title, begin line, two buttons. The end
// line is added when a next group starts, so the last group has none. A group without entries
// still gets its title and begin line.
std::vector<RLDestinationRankRow> RLDestinationRankViewController::parseData(const Json& groups) {
    std::vector<RLDestinationRankRow> rows;
    if (!groups.is_array()) return rows;
    bool first = true;
    for (const Json& group : groups) {
        // Skipping comes before the end line is added, so an unreadable group leaves no stray line
        // behind.
        if (!group.is_object()) continue;
        if (!first) rows.push_back({RLDestinationRankRow::EndLine, "end line"});
        first = false;
        rows.push_back({RLDestinationRankRow::Title, RLModelValues::textOrEmpty(group, "title")});
        rows.push_back({RLDestinationRankRow::BeginLine, "begin line"});
        const int kind = RLModelValues::textOrEmpty(group, "type") == "theme" ? RLDestinationRankRow::Themes
                                                                      : RLDestinationRankRow::Destinations;
        Json collected = Json::array();
        for (const Json& entry : core::arrayValue(group, "elements")) {
            if (!entry.is_object()) continue;
            collected.push_back(entry);
            // A full row is flushed at once and collecting starts anew: seven entries give rows of
            // 3, 3 and 1, and six leave nothing over, so no empty button row follows.
            if (collected.size() == 3) {
                rows.push_back({kind, collected});
                collected = Json::array();
            }
        }
        if (!collected.empty()) rows.push_back({kind, collected});
    }
    return rows;
}

void RLDestinationRankViewController::setData(const Json& groups) {
    data = groups;
    // The rows are replaced before the reload, because the table reads them by index while it
    // reloads. If there is no table to reload, they are still stored, and viewWillAppear() reloads
    // later. Anything but an array empties the list.
    tableData = parseData(groups);
    if (auto t = table()) t->reloadData();
}

void RLDestinationRankViewController::loadView() {
    RLTableViewController::loadView();
    view()->setBackgroundColor(gfx::RGB(251, 247, 237));
    if (auto t = table()) {
        t->setBackgroundColor(gfx::RGB(251, 247, 237));
        t->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    }
}

void RLDestinationRankViewController::viewDidLoad() {
    RLTableViewController::viewDidLoad();
    auto t = table();
    if (!t) return;
    // The table keeps these factories and this controller keeps the table, so a strong reference
    // here would keep both alive.
    std::weak_ptr<RLDestinationRankViewController> weak = sharedAs<RLDestinationRankViewController>();
    // The factory passes on the identifier it was asked for. All four that rankCellFor() can
    // return must be listed, or those rows would have no cell to dequeue.
    for (const char* id : {kRankNormalCell, kRankTitleCell, kRankTopLineCell, kRankBottomLineCell})
        t->registerCellFactory(id, [weak](const std::string& identifier) { return rankMakeCell(identifier, weak); });
    // The overlay opens with the search field's keyboard: its last rows scroll above it.
    KeyboardInset::keepLastRowAboveKeyboard(t);
}

void RLDestinationRankViewController::viewWillAppear(bool animated) {
    RLTableViewController::viewWillAppear(animated);
    // Inside a tab, the bar is the tab's: the destination tab keeps it hidden.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(!showNavbar, false);
    // The reload precedes the keyboard fit, so the fit works on a table with the current rows.
    if (auto t = table()) t->reloadData();
    KeyboardInset::fitNow(table());
}

// The parent is null when the controller is taken out of its container; there is nothing to fit
// then.
void RLDestinationRankViewController::didMoveToParentViewController(const std::shared_ptr<ui::ViewController>& parent) {
    RLTableViewController::didMoveToParentViewController(parent);
    // Embedded, it is not told it appears: the keyboard may already be up.
    if (parent) KeyboardInset::fitNow(table());
}

int RLDestinationRankViewController::numberOfRowsInSection(ui::TableView&, int) {
    // The section is ignored here and in the row methods, since the row number alone indexes
    // tableData.
    return static_cast<int>(tableData.size());
}

std::optional<double> RLDestinationRankViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                              const ui::IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= tableData.size()) return 0.0;
    return heightForKind(tableData[static_cast<size_t>(indexPath.row)].type);
}

std::shared_ptr<ui::TableViewCell> RLDestinationRankViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    // The negative test must come before the cast to an unsigned type. A row outside the list gets
    // no cell here and a height of 0 above.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= tableData.size()) return nullptr;
    const auto& row = tableData[static_cast<size_t>(indexPath.row)];
    auto cell = table.dequeueReusableCellWithIdentifier(rankCellFor(row.type), indexPath);
    if (!cell) return nullptr;
    auto content = cell->contentView();
    // Line rows match neither branch: rankMakeCell() has already drawn all they show.
    if (row.type == RLDestinationRankRow::Title) {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(content->viewWithTag(1))) {
            label->setText(row.data.is_string() ? row.data.get<std::string>() : "");
            label->accessibilityLabel = label->text();
        }
    } else if (row.type == RLDestinationRankRow::Destinations || row.type == RLDestinationRankRow::Themes) {
        for (int i = 0; i < 3; ++i) {
            auto button = std::dynamic_pointer_cast<RLRankButton>(content->viewWithTag(11 + i));
            if (!button) continue;
            // A recycled cell may still show three buttons of another row. Hiding first means a
            // row with one entry shows the first button and leaves the other two hidden.
            button->setHidden(true);
            if (static_cast<size_t>(i) < row.data.size()) {
                button->setHidden(false);
                // rankButtonClicked() chooses between place and web page by this type, so it has
                // to be set together with the entry.
                button->type = row.type;
                button->setData(row.data[static_cast<size_t>(i)]);
            }
        }
    }
    return cell;
}

void RLDestinationRankViewController::rankButtonClicked(const RLRankButton& button) {
    std::string label;
    // The numbers are the row kinds Destinations (0) and Themes (1), copied into the button when
    // its row was filled. An entry that gives no place ends here, with nothing opened or recorded.
    if (button.type == 0) {
        auto place = OstraPlace::placeFromDict(&button.data);
        if (!place) return;
        label = place->name;
        destination::showPlace(place, sharedAs<ui::ViewController>());
    } else if (button.type == 1) {
        label = RLModelValues::textOrEmpty(button.data, "url");
        auto web = shell::makeScreen("RLWebViewController", {{"url", label}});
        // The click is recorded after the web screen has been put on the visible stack; if it
        // cannot be made or shown, no event is sent.
        if (!web || !shell::showOnVisibleStack(web)) return;
    } else {
        return;
    }
    trackEvent("搜索下拉菜单点击量", label, Json());
}

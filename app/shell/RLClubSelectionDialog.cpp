/*
 * Builds two modal pickers in code and feeds their tables from JSON held by each dialog. A dialog
 * is made by a registered nib factory, wired by initialize() as data source and delegate of its
 * own tables, then given its list, which triggers a reload. Table callbacks read the stored JSON
 * afresh each time, so the list and the selected place index are the only state the rows depend
 * on. A tap on a final choice goes to the weakly held delegate and then dismisses the dialog,
 * while a tap on a place changes the index and reloads both columns.
 */
#include "app/shell/RLClubSelectionDialog.h"

#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace {

// The dialog covers its host; the panel sits in the middle third.
constexpr double kWidth = 320, kHeight = 504;
constexpr double kPanelTop = 60, kPanelHeight = 308;

std::shared_ptr<ui::TableView> makeTable(const ui::Rect& frame) {
    auto table = ui::TableView::create(frame);
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    table->setBackgroundColor(gfx::RGB(242, 242, 242));
    return table;
}

// A row: centred or left text, grey, and the thin line the rows share.
std::shared_ptr<ui::TableViewCell> rowCell(ui::TableView& table, const char* identifier, double width, double height,
                                           double fontSize) {
    // A reused cell arrives with whatever its last row left on it, so the shared look is set again
    // on each call and the callers set text, colour and alignment themselves.
    auto cell = table.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, identifier);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto label = cell->textLabel();
    label->setFont(gfx::Font::systemFontOfSize(fontSize));
    label->setBackgroundColor(gfx::Color::clear());
    // Tag 99 marks the separator, so a reused cell gets no second one. The line keeps the frame of
    // its first use: for a 44-point row it sits at y = 43, one point high.
    if (!cell->contentView()->viewWithTag(99)) {
        auto line = ui::View::create(ui::Rect(0, height - 1, width, 1));
        line->tag = 99;
        line->setBackgroundColor(gfx::RGB(231, 231, 231));
        cell->contentView()->addSubview(line);
    }
    return cell;
}

// Folds "missing" and "not a list" into one null, so callers need a single check before indexing
// or counting.
const Json* arrayAt(const Json* value) { return value && value->is_array() ? value : nullptr; }

}  // namespace

// ---- Clubs ----

void RLClubSelectionDialog::registerNibs() {
    // The static initializer runs the lambda on the first call and later calls skip it, which lets
    // each create() call this freely.
    static const bool done = [] {
        ui::Nib::registerNib(kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
            auto dialog = std::make_shared<RLClubSelectionDialog>(ui::Rect(0, 0, kWidth, kHeight));
            dialog->setBackgroundColor(gfx::Color(0, 0, 0, 0.4));
            dialog->dialogView = ui::View::create(ui::Rect(0, kPanelTop, kWidth, kPanelHeight));
            dialog->dialogView->setBackgroundColor(gfx::Color::white());
            dialog->placeTable = makeTable(ui::Rect(0, 0, 120, kPanelHeight));
            dialog->placeTable->setBackgroundColor(gfx::Color::white());
            // The club column takes what the place column leaves: it starts at x = 120 and is 320
            // - 120 = 200 wide.
            dialog->clubTable = makeTable(ui::Rect(120, 0, kWidth - 120, kPanelHeight));
            dialog->dialogView->addSubview(dialog->placeTable);
            dialog->dialogView->addSubview(dialog->clubTable);
            dialog->addSubview(dialog->dialogView);
            return {ui::Value(dialog)};
        });
        ui::Nib::registerNib(
            RLTravelProductSelectionDialog::kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
                auto dialog = std::make_shared<RLTravelProductSelectionDialog>(ui::Rect(0, 0, kWidth, kHeight));
                dialog->setBackgroundColor(gfx::Color(0, 0, 0, 0.4));
                dialog->dialogView = ui::View::create(ui::Rect(0, kPanelTop, kWidth, kPanelHeight));
                dialog->table = makeTable(ui::Rect(0, 0, kWidth, kPanelHeight));
                dialog->dialogView->addSubview(dialog->table);
                dialog->addSubview(dialog->dialogView);
                return {ui::Value(dialog)};
            });
        return true;
    }();
    (void)done;
}

std::shared_ptr<RLClubSelectionDialog> RLClubSelectionDialog::create() {
    registerNibs();
    auto dialog = ui::Nib::loadObject<RLClubSelectionDialog>(kClassName);
    if (!dialog) return nullptr;
    // Has to follow the load, because the factory is what fills in placeTable and clubTable, and
    // initialize() wires only tables that exist.
    dialog->initialize();
    return dialog;
}

void RLClubSelectionDialog::initialize() {
    RLBaseDialog::initialize();
    // The tables are given a shared pointer to the dialog, so it must already be owned by one
    // here; this cannot move into the constructor.
    auto self = sharedAs<RLClubSelectionDialog>();
    for (const auto& table : {placeTable, clubTable}) {
        if (!table) continue;
        table->setDataSource(self);
        table->setDelegate(self);
    }
    reloadTables();
}

const Json* RLClubSelectionDialog::places() const { return arrayAt(core::field(data_, "history")); }

// Depends on both data_ and placeIndexSelected, so either one changing calls for a reload of the
// club table. Null, which counts as no rows, comes back when there is no place at the index or its
// "activities" is not a list.
const Json* RLClubSelectionDialog::clubsOfSelectedPlace() const {
    const Json* list = places();
    const Json* place = list ? core::element(*list, static_cast<size_t>(placeIndexSelected)) : nullptr;
    return place ? arrayAt(core::field(*place, "activities")) : nullptr;
}

void RLClubSelectionDialog::setData(const Json& data) {
    RL_ASSERT_MAIN_THREAD();
    data_ = data;
    // Reset before the search, so an index from an earlier, longer list cannot survive when
    // nothing matches.
    placeIndexSelected = 0;
    std::string currentPlace = core::stringValue(core::objectValue(data_, "current"), "place");
    if (const Json* list = places()) {
        for (size_t i = 0; i < list->size(); ++i) {
            const Json& place = (*list)[i];
            // The key test keeps a place without a "label" from matching an empty current place.
            // The first match wins: with labels A, B, B and current place B the index becomes 1.
            if (place.is_object() && core::hasKey(place, "label") &&
                core::stringValue(place, "label") == currentPlace) {
                placeIndexSelected = static_cast<int>(i);
                break;
            }
        }
    }
    reloadTables();
}

void RLClubSelectionDialog::showInView(const std::shared_ptr<ui::View>& host) {
    RLBaseDialog::showInView(host);
    reloadTables();
}

// Takes the place from the current selection, not from the club, so the club passed in should
// belong to the place selected at that moment.
std::string RLClubSelectionDialog::titleForSelectedClub(const Json& club) const {
    const Json* list = places();
    const Json* place = list ? core::element(*list, static_cast<size_t>(placeIndexSelected)) : nullptr;
    return core::format("%@%@", place ? core::stringValue(*place, "label") : std::string(),
                        core::stringValue(club, "label"));
}

void RLClubSelectionDialog::reloadTables() {
    if (placeTable) placeTable->reloadData();
    if (clubTable) clubTable->reloadData();
}

int RLClubSelectionDialog::numberOfRowsInSection(ui::TableView& table, int) {
    // The two tables share these callbacks and are told apart by address; a table other than
    // placeTable is answered as the club column.
    const Json* list = &table == placeTable.get() ? places() : clubsOfSelectedPlace();
    return list ? static_cast<int>(list->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> RLClubSelectionDialog::cellForRowAtIndexPath(ui::TableView& table,
                                                                                const ui::IndexPath& path) {
    bool isPlace = &table == placeTable.get();
    double width = table.bounds().width();
    auto cell = rowCell(table, isPlace ? kPlaceCell : kClubCell, width, 44, 15);
    auto label = cell->textLabel();
    label->textColor = gfx::RGB(153, 153, 153);
    const Json* list = isPlace ? places() : clubsOfSelectedPlace();
    const Json* entry = list ? core::element(*list, static_cast<size_t>(path.row)) : nullptr;
    if (isPlace) {
        label->textAlignment = gfx::TextAlignment::Center;
        label->setText(entry ? core::stringValue(*entry, "label") : std::string());
        // The selected place has the same grey as the club rows, so it reads as joined to the
        // column beside it. The colour is worked out per row, which is why a new selection needs
        // the place table reloaded too.
        cell->setBackgroundColor(path.row == placeIndexSelected ? gfx::RGB(242, 242, 242) : gfx::Color::white());
    } else {
        label->textAlignment = gfx::TextAlignment::Left;
        // A club's label and title outrun the column: a second line, not an ellipsis.
        label->numberOfLines = 2;
        label->setText(
            entry ? core::format(core::localized("CLUB_ROW_FORMAT"), core::stringValue(*entry, "label"),
                               core::stringValue(*entry, "title"))
                  : std::string());
        cell->setBackgroundColor(gfx::RGB(242, 242, 242));
    }
    return cell;
}

void RLClubSelectionDialog::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    RL_ASSERT_MAIN_THREAD();
    if (&table == placeTable.get()) {
        placeIndexSelected = path.row;
        // Both tables reload: the place column to move the grey background, the club column to
        // show the new place's list. The dialog stays open.
        reloadTables();
        return;
    }
    const Json* clubs = clubsOfSelectedPlace();
    const Json* club = clubs ? core::element(*clubs, static_cast<size_t>(path.row)) : nullptr;
    if (club && club->is_object()) {
        if (auto listener = delegate.lock()) {
            // The label is changed on a copy. Writing it into data_ would show the joined name in
            // the row and put the place in front again on the next pick.
            Json chosen = *club;
            chosen["label"] = titleForSelectedClub(*club);
            listener->onSelectClub(chosen);
        }
    }
    // Reached for each club row tap, even when the entry is not an object or the delegate is gone;
    // the listener is called before the dialog is dismissed.
    dismiss();
}

// ---- Products ----

std::shared_ptr<RLTravelProductSelectionDialog> RLTravelProductSelectionDialog::create() {
    // The product nib is registered together with the club one, so this has to come before the
    // base class loads it.
    RLClubSelectionDialog::registerNibs();
    return RLBaseDialog::create<RLTravelProductSelectionDialog>();
}

void RLTravelProductSelectionDialog::initialize() {
    RLBaseDialog::initialize();
    if (!table) return;
    auto self = sharedAs<RLTravelProductSelectionDialog>();
    table->setDataSource(self);
    table->setDelegate(self);
}

void RLTravelProductSelectionDialog::setProductList(const Json& products) {
    RL_ASSERT_MAIN_THREAD();
    // Input that is not a list is stored as an empty array, which clears the rows of an earlier
    // list.
    productList_ = products.is_array() ? products : Json::array();
    if (table) table->reloadData();
}

// When several products are marked current the first counts: flags false, true, true give row 1.
std::optional<int> RLTravelProductSelectionDialog::currentRow() const {
    if (!productList_.is_array()) return std::nullopt;
    for (size_t i = 0; i < productList_.size(); ++i)
        if (core::boolValue(productList_[i], "is_current")) return static_cast<int>(i);
    return std::nullopt;
}

void RLTravelProductSelectionDialog::showInView(const std::shared_ptr<ui::View>& host) {
    RLBaseDialog::showInView(host);
    if (!table) return;
    // Reload comes before the scroll so that the table knows the rows of the present list when it
    // is asked for one of them. The scroll is not animated, so the dialog does not open with a
    // visible jump.
    table->reloadData();
    if (auto row = currentRow())
        table->scrollToRowAtIndexPath(ui::IndexPath::forRow(*row, 0), ui::TableViewScrollPosition::Middle, false);
}

int RLTravelProductSelectionDialog::numberOfRowsInSection(ui::TableView&, int) {
    return productList_.is_array() ? static_cast<int>(productList_.size()) : 0;
}

std::shared_ptr<ui::TableViewCell> RLTravelProductSelectionDialog::cellForRowAtIndexPath(ui::TableView& t,
                                                                                         const ui::IndexPath& path) {
    auto cell = rowCell(t, kProductCell, t.bounds().width(), 51, 16);
    const Json* product = core::element(productList_, static_cast<size_t>(path.row));
    // Tested per row, so if several products carry the flag each is drawn darker, though only the
    // first is scrolled to.
    bool current = product && core::boolValue(*product, "is_current");
    auto label = cell->textLabel();
    label->textAlignment = gfx::TextAlignment::Center;
    label->textColor = current ? gfx::RGB(92, 92, 92) : gfx::RGB(153, 153, 153);
    label->setText(product ? core::stringValue(*product, "title") : std::string());
    cell->setBackgroundColor(gfx::RGB(242, 242, 242));
    return cell;
}

void RLTravelProductSelectionDialog::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    RL_ASSERT_MAIN_THREAD();
    const Json* product = core::element(productList_, static_cast<size_t>(path.row));
    if (product && product->is_object())
        if (auto listener = delegate.lock()) listener->onSelectProduct(*product);
    // The dialog goes whether or not a product was handed over.
    dismiss();
}

// The place page's grid: sections, cells, sizes, taps, segues and analytics.
#include "app/destination/RLDestinationPlaceViewController.h"

#include "app/model/OstraPlace.h"
#include "app/model/RLModelValues.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/ScreenOpening.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Url.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

// Section types of the place-details answer.
constexpr int kPlaceHeaderSection = 0;
constexpr int kPlaceToolsSection = 1;
// Also the highest type the page draws: cellForItemAtIndexPath passes data on only up to this
// value, so a further type has to move that limit too.
constexpr int kPlaceHotSection = 2;

// Event numbers: 1 to 8 are the tool types, 9 the header, 10 the "more" footer.
constexpr int kPlaceHeaderEvent = 9;
// Must stay above the tool types, which double as event numbers, and within the label table of
// trackPlaceLabel, where event 10 reads entry 9.
constexpr int kPlaceMoreEvent = 10;

// These names do double duty: openSegue looks screens up by them, and actionForClass compares
// against them to choose its branch. A name returned by itemNextViewControllerClassForType without
// a branch there opens nothing.
constexpr const char* kPlaceGridPhotoWall = "RLDestinationPlaceExplorePhotoViewController";
constexpr const char* kPlaceGridPOI = "RLDestinationPOIViewController";
constexpr const char* kPlaceGridTrips = "RLPhoneDestinationTripViewController";
constexpr const char* kPlaceGridPOIList = "RLPhoneDestinationPOITabListViewController";
constexpr const char* kPlaceGridRouteList = "RLRouteListViewController";
constexpr const char* kPlaceGridWeb = "RLWebViewController";
constexpr const char* kPlaceGridCities = "RLDestinationCitysViewController";
constexpr const char* kPlaceGridEvent = "目的地 - 国家/城市页面点击";

double placeGridWidth() { return ui::Screen::mainScreen().bounds().width(); }

}  // namespace

// ---- Content ----

const RLDestinationSection* RLDestinationPlaceViewController::sectionAt(int section) const {
    // The result points into placeArray, so it must not be kept across a change of that array. An
    // index outside the array gives null, which the callers below turn into type -1, an empty
    // count or an early return.
    if (section < 0 || static_cast<size_t>(section) >= placeArray.size()) return nullptr;
    return &placeArray[static_cast<size_t>(section)];
}

// An index outside the section gives an empty value and not an error, so callers have to test what
// they read from it.
ui::Value RLDestinationPlaceViewController::dataOfIndexPath(const ui::IndexPath& indexPath) const {
    const auto* section = sectionAt(indexPath.section);
    if (!section || indexPath.item() < 0 || static_cast<size_t>(indexPath.item()) >= section->data.size()) return {};
    return section->data[static_cast<size_t>(indexPath.item())];
}

// Types 0 and 1 have one class each, but in a type 2 section the class is chosen per item, so
// points of interest and other places can stand side by side. An item that holds no place falls
// back to the place cell. The empty result means the type is not drawn here.
std::string RLDestinationPlaceViewController::itemClassForType(int type, const ui::IndexPath& indexPath) const {
    switch (type) {
        case kPlaceHeaderSection: return RLDestinationPlaceHeaderCell::kClassName;
        case kPlaceToolsSection: return RLDestinationPlaceButtonCell::kClassName;
        case kPlaceHotSection: {
            auto item = dataOfIndexPath(indexPath).object<OstraPlace>();
            return item && item->isPOI() ? RLDestinationPOICell::kClassName : RLDestinationPlaceCell::kClassName;
        }
        default: return "";
    }
}

// -1 stands for a section that does not exist; like an unknown type it gets a size of zero, so the
// empty cell made for it takes up no room.
ui::Size RLDestinationPlaceViewController::itemSizeAtIndexPath(const ui::IndexPath& indexPath) const {
    const auto* section = sectionAt(indexPath.section);
    switch (section ? section->type : -1) {
        case kPlaceHeaderSection: return {placeGridWidth(), kCoverHeight};
        case kPlaceToolsSection: return RLDestinationPlaceButtonCell::size();
        case kPlaceHotSection: return RLDestinationPlaceCell::size();
        default: return {0, 0};
    }
}

int RLDestinationPlaceViewController::sectionForSeparator() const {
    // Searches from the end. The test compares i before lowering it, so the body sees size - 1
    // down to 0 and the unsigned index never wraps inside it. With types 0, 1, 2 it looks at index
    // 2, then returns 1; an empty array gives kNoSection.
    for (size_t i = placeArray.size(); i-- > 0;)
        if (placeArray[i].type == kPlaceToolsSection) return static_cast<int>(i);
    return kNoSection;
}

// ---- Grid ----

int RLDestinationPlaceViewController::numberOfSectionsInCollectionView(ui::CollectionView&) {
    return static_cast<int>(placeArray.size());
}

int RLDestinationPlaceViewController::numberOfItemsInSection(ui::CollectionView&, int section) {
    const auto* found = sectionAt(section);
    return found ? static_cast<int>(found->data.size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> RLDestinationPlaceViewController::cellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& indexPath) {
    const auto* section = sectionAt(indexPath.section);
    std::string identifier = itemClassForType(section ? section->type : -1, indexPath);
    // A section of a type this page does not draw still needs a cell: an empty one.
    if (identifier.empty()) identifier = RLDestinationPlaceCell::kClassName;
    auto cell = std::dynamic_pointer_cast<RLCollectionViewCell>(
        view.dequeueReusableCellWithReuseIdentifier(identifier, indexPath));
    if (!cell) return nullptr;
    cell->data = section && section->type <= kPlaceHotSection ? dataOfIndexPath(indexPath) : ui::Value();
    // Data and controller must both be in place before updateUI, which reads the data; the cell's
    // taps later find their navigation controller through the controller set here.
    cell->setViewController(sharedAs<ui::ViewController>());
    cell->updateUI();
    // Done as soon as the header is filled, since a cell can be made or reused while the page is
    // already scrolled.
    if (auto header = std::dynamic_pointer_cast<RLDestinationPlaceHeaderCell>(cell)) keepHeaderClearOfBar(header);
    return cell;
}

std::shared_ptr<ui::CollectionReusableView> RLDestinationPlaceViewController::viewForSupplementaryElementOfKind(
    ui::CollectionView& view, const std::string& kind, const ui::IndexPath& indexPath) {
    const auto* section = sectionAt(indexPath.section);
    if (!section) return nullptr;
    // Any kind other than the section header is answered with a footer.
    if (kind == ui::CollectionElementKindSectionHeader) {
        auto header = std::dynamic_pointer_cast<RLDestinationPlaceSectionHeader>(view.dequeueReusableSupplementaryViewOfKind(
            kind, RLDestinationPlaceSectionHeader::kClassName, indexPath));
        if (!header) return nullptr;
        header->data = ui::Value(section->title);
        header->indexPath = indexPath;
        header->setViewController(sharedAs<ui::ViewController>());
        header->updateUI();
        return header;
    }
    // A section that does not say whether there is more counts as having no more, and so gets the
    // gap without a button.
    const bool more = section->more.value_or(false);
    const char* identifier = more ? RLDestinationPlaceSectionFooter::kClassName
                                  : RLDestinationPlaceSectionGapFooter::kClassName;
    // The gap footer derives from the plain one, so this one cast serves both identifiers.
    auto footer = std::dynamic_pointer_cast<RLDestinationPlaceSectionFooter>(
        view.dequeueReusableSupplementaryViewOfKind(kind, identifier, indexPath));
    if (!footer) return nullptr;
    // The gap gets an empty value, which updateUI turns into an empty title, so no footer text
    // reaches its hidden button.
    footer->data = more ? ui::Value(section->footer) : ui::Value();
    // Set anew each time the view is handed out, because onSectionFooter sends this path back to
    // didSelectFooterAtIndexPath.
    footer->indexPath = indexPath;
    footer->setViewController(sharedAs<ui::ViewController>());
    footer->updateUI();
    return footer;
}

std::optional<ui::Size> RLDestinationPlaceViewController::sizeForItemAtIndexPath(ui::CollectionView&,
                                                                                 ui::CollectionViewLayout&,
                                                                                 const ui::IndexPath& indexPath) {
    return itemSizeAtIndexPath(indexPath);
}

std::optional<ui::EdgeInsets> RLDestinationPlaceViewController::insetForSectionAtIndex(ui::CollectionView&,
                                                                                      ui::CollectionViewLayout&,
                                                                                      int section) {
    const auto* found = sectionAt(section);
    // The side margins decide how many items fit in a row. At a width of 320 the places have 320 -
    // 20 = 300 points, exactly two tiles of 147 and a gap of 6. The tools have 320 - 10 = 310
    // points, room for four buttons of 74 with three gaps of 2 (302) but not for a fifth.
    switch (found ? found->type : -1) {
        case kPlaceHeaderSection: return ui::EdgeInsets(0, 0, 0, 0);
        case kPlaceToolsSection: return ui::EdgeInsets(0, 5, 0, 5);
        default: return ui::EdgeInsets(0, 10, 0, 10);
    }
}

std::optional<double> RLDestinationPlaceViewController::minimumLineSpacingForSectionAtIndex(ui::CollectionView&,
                                                                                           ui::CollectionViewLayout&,
                                                                                           int section) {
    const auto* found = sectionAt(section);
    switch (found ? found->type : -1) {
        case kPlaceHeaderSection: return 21.0;
        case kPlaceToolsSection: return 1.0;
        case kPlaceHotSection: return 6.0;
        default: return 1.0;
    }
}

std::optional<double> RLDestinationPlaceViewController::minimumInteritemSpacingForSectionAtIndex(
    ui::CollectionView&, ui::CollectionViewLayout&, int section) {
    const auto* found = sectionAt(section);
    // Raising the 6 would break the pair of place tiles at a width of 320, where they fill the row
    // to the point.
    return found && found->type == kPlaceToolsSection ? 2.0 : 6.0;
}

std::optional<ui::Size> RLDestinationPlaceViewController::referenceSizeForHeaderInSection(ui::CollectionView&,
                                                                                         ui::CollectionViewLayout&,
                                                                                         int section) {
    const auto* found = sectionAt(section);
    // A section without a title has no header at all; otherwise the height is the 57 points that
    // RLDestinationPlaceSectionHeader::create lays out.
    if (!found || found->title.empty()) return ui::Size(0, 0);
    return ui::Size(placeGridWidth(), 57);
}

std::optional<ui::Size> RLDestinationPlaceViewController::referenceSizeForFooterInSection(ui::CollectionView&,
                                                                                         ui::CollectionViewLayout&,
                                                                                         int section) {
    const auto* found = sectionAt(section);
    if (!found) return ui::Size(0, 0);
    // The height follows the footer text, whereas the choice between button and gap follows the
    // section's `more` flag. The two heights are those the footers are created with, 65 with a
    // button and 57 for the gap.
    if (!found->footer.empty()) return ui::Size(placeGridWidth(), 65);
    // Without a footer text only a type 2 section keeps some space below it; the header and the
    // tools run straight on into the next section.
    if (found->type == kPlaceHotSection) return ui::Size(placeGridWidth(), 57);
    return ui::Size(0, 0);
}

int RLDestinationPlaceViewController::sectionForDecorationViewOfKind(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                     const std::string&) {
    // The same section is named whatever the kind or layout: the last tools section, or kNoSection
    // if there is none.
    return sectionForSeparator();
}

// ---- Taps ----

void RLDestinationPlaceViewController::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    const auto* section = sectionAt(indexPath.section);
    if (!section) return;
    // Choosing the screen also records the tap, so this is called just once per tap, even if
    // nothing opens afterwards.
    auto screen = itemNextViewControllerClassForType(section->type, indexPath);
    actionForClass(screen, dataOfIndexPath(indexPath));
}

// Not a plain lookup despite being const: header and tool taps send an analytics event from here,
// so calling it merely to learn the class would count as a tap. The header and tool branches name
// a screen even without an item, and actionForClass decides whether it can open.
std::optional<std::string> RLDestinationPlaceViewController::itemNextViewControllerClassForType(
    int type, const ui::IndexPath& indexPath) const {
    const ui::Value item = dataOfIndexPath(indexPath);
    // Needed because the tracking methods are not const. The cast is defined only as long as the
    // screen object itself was not created const.
    auto self = const_cast<RLDestinationPlaceViewController*>(this);
    switch (type) {
        case kPlaceHeaderSection:
            self->trackEvent(kPlaceHeaderEvent, ui::Value());
            return std::string(kPlaceGridPhotoWall);
        case kPlaceToolsSection: {
            const Json tool = item.get<Json>().value_or(Json());
            const int toolType = RLModelValues::codeIn(core::field(tool, "type")).value_or(0);
            self->trackPlaceToolbarButtonType(toolType);
            switch (toolType) {
                case 6: return std::string(kPlaceGridRouteList);
                case 3: return std::string(kPlaceGridTrips);
                case 2: return std::string(kPlaceGridPOIList);
                // Tool types without a screen of their own go to the web page, including type 0
                // for a missing type. The tap on types 1 to 8 is already recorded by now, even if
                // actionForClass then finds no usable url.
                default: return std::string(kPlaceGridWeb);
            }
        }
        case kPlaceHotSection: {
            auto hot = item.object<OstraPlace>();
            // Without a place there is nothing to open, and the empty optional makes
            // actionForClass return at once.
            if (!hot) return std::nullopt;
            if (hot->isPOI()) return std::string(kPlaceGridPOI);
            // Countries and route maps carry no address for the browser:
            // they open as places too.
            return std::string(kClassName);
        }
        // A section type not known here is treated like a web link, which opens only if its item
        // is a Json tool with a usable url.
        default: return std::string(kPlaceGridWeb);
    }
}

void RLDestinationPlaceViewController::actionForClass(const std::optional<std::string>& className,
                                                      const ui::Value& item) {
    if (!className) return;
    const std::string& screen = *className;
    auto itemPlace = item.object<OstraPlace>();
    // The title is the item's name if it is a place, else that of the page's own place, else
    // empty. Tools are Json and not places, so their screens carry the page's name.
    const std::string title = itemPlace ? itemPlace->name : (place ? place->name : std::string());
    if (screen == kPlaceGridPhotoWall) {
        // The header's item is sent if it is a place; otherwise the page's own place steps in, so
        // the photo screen is still given a place.
        openSegue("RLSeguePlaceToPhotos", item.object<OstraPlace>() ? item : ui::Value(place), screen, title);
    } else if (screen == kPlaceGridPOI) {
        openSegue("RLSeguePOI", item, screen, title);
    } else if (screen == kPlaceGridTrips) {
        openSegue("RLSegueTrips", item, screen, title);
    } else if (screen == kPlaceGridPOIList) {
        openSegue("RLSeguePOIList", item, screen, title);
    } else if (screen == kClassName) {
        // Opens a further page of this same class on top of this one, with the tapped place as its
        // data, so the user can go down from place to place and back again.
        auto page = shell::screenOrPlaceholder(kClassName, {{"data", item}}, title);
        if (auto nav = navigationController(); nav && page) nav->pushViewController(page, true);
    } else if (screen == kPlaceGridRouteList) {
        // The route list is about the page's place, so that is handed over and not the tapped
        // tool.
        auto page = shell::screenOrPlaceholder(kPlaceGridRouteList, {{"data", ui::Value(place)}}, title);
        if (auto nav = navigationController(); nav && page) nav->pushViewController(page, true);
    } else if (screen == kPlaceGridWeb) {
        const Json tool = item.get<Json>().value_or(Json());
        // Nothing to show without a usable address.
        if (!RLDestinationToolHasURL(tool)) return;
        const std::string address = RLModelValues::textOrEmpty(tool, "url");
        auto page = shell::screenOrPlaceholder(kPlaceGridWeb, {{"data", ui::Value(core::format("%@", address))}}, title);
        if (auto nav = navigationController(); nav && page) nav->pushViewController(page, true);
    }
}

void RLDestinationPlaceViewController::didSelectFooterAtIndexPath(const ui::IndexPath& indexPath) {
    const auto* section = sectionAt(indexPath.section);
    // The flag is tested again here, so a call for a section with nothing more has no effect even
    // if it did not come from the button.
    if (!section || !section->more.value_or(false)) return;
    // The first item stands for the whole section: a point of interest leads to the list of those,
    // anything else, an empty section included, to the list of cities. Only the cities branch
    // records the "more" event.
    auto first = dataOfIndexPath(ui::IndexPath::forItem(0, indexPath.section)).object<OstraPlace>();
    const std::string title = place ? place->name : std::string();
    if (first && first->isPOI()) {
        openSegue("RLSeguePOIList", ui::Value(place), kPlaceGridPOIList, title);
    } else {
        openSegue("RLSuguePushPlaceToCitys", ui::Value(place), kPlaceGridCities, title);
        trackEvent(kPlaceMoreEvent, ui::Value());
    }
}

void RLDestinationPlaceViewController::openSegue(const std::string& identifier, const ui::Value& sender,
                                                 const std::string& screen, const std::string& title) {
    // Required for the modal case too, although only the pushes use it.
    auto nav = navigationController();
    if (!nav) return;
    if (!ui::ClassRegistry::shared().isRegistered(screen)) {
        // Not there yet: its titled placeholder.
        nav->pushViewController(RLPlaceholderViewController::forClass(screen, title), true);
        return;
    }
    // The page is made by name as often as from its scene, so it runs its
    // segues itself: the destination by class name, prepared, then shown.
    auto destination = shell::makeScreen(screen, {});
    if (!destination) return;
    const bool modal = identifier == "RLSeguePlaceToPhotos";
    std::shared_ptr<ui::ViewController> shown = destination;
    // The photo screen is presented on its own and so gets a navigation controller around it. The
    // segue then carries the wrapper, which prepareForSegue has to open again to reach the screen.
    if (modal) shown = ui::NavigationController::create(destination);
    prepareForSegue(std::make_shared<ui::StoryboardSegue>(identifier, sharedAs<ui::ViewController>(), shown), sender);
    if (modal)
        presentViewController(shown, true);
    else
        nav->pushViewController(shown, true);
}

void RLDestinationPlaceViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                       const ui::Value& sender) {
    auto destination = segue->destinationViewController();
    if (!destination) return;
    const std::string& identifier = segue->identifier();
    // A value the destination does not accept is logged under its key and the rest are still
    // handed over, so one wrong key does not stop the screen from opening.
    auto hand = [&](const std::shared_ptr<ui::ViewController>& to, const std::string& key, const ui::Value& value) {
        core::logIfFailed(ui::setValueForKey(to, key, value), kClassName, "handing over " + key);
    };
    if (identifier == "RLSeguePlaceToPhotos") {
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(destination);
        // The values belong to the screen inside the wrapper. Without a wrapper, or with an empty
        // one, they go to the destination itself.
        auto first = nav && !nav->viewControllers().empty() ? nav->viewControllers().front() : destination;
        hand(first, "place", sender);
    } else if (identifier == "RLSeguePOI") {
        hand(destination, "poi", sender);
    } else if (identifier == "RLSegueTrips") {
        // The sender is the tapped tool, a Json, so the page's own place is handed over in its
        // stead.
        hand(destination, "place", ui::Value(place));
    } else if (identifier == "RLSeguePOIList") {
        // This segue comes from a tool, with a Json as sender, and from a footer, with a place.
        // Using the page's place makes both open the same list, starting at its first sub-list.
        hand(destination, "place", ui::Value(place));
        hand(destination, "selectedSubItemIndex", ui::Value(0));
    } else if (identifier == "RLSuguePushPlaceToCitys") {
        auto parent = sender.object<OstraPlace>();
        // Here the sender is the page's place, as didSelectFooterAtIndexPath passes it; if it is
        // null the title becomes an empty text.
        hand(destination, "parentPlace", sender);
        hand(destination, "citiesTitle", ui::Value(parent ? parent->name : std::string()));
    }
}

// ---- Analytics ----

const char* RLDestinationPlaceViewController::trackPlaceLabel(int event) {
    // The order is fixed by the event numbers: event 1 reads entry 0, the header's event 9 entry 8
    // and the footer's event 10 entry 9. A new label therefore needs its number added and the
    // range test below widened.
    static constexpr const char* kLabels[] = {"实用须知", "旅行地点", "精品游记", "主题榜单", "漫光特价",
                                              "推荐路线", "不可错过", "小组话题", "图片",     "全部热门地点"};
    if (event < 1 || event > 10) return nullptr;
    return kLabels[event - 1];
}

void RLDestinationPlaceViewController::trackPlaceToolbarButtonType(int type) {
    // The range keeps a tool of type 9 or 10 from being counted as a tap on the header or the
    // footer, whose events have those numbers.
    if (type >= 1 && type <= 8) trackEvent(type, ui::Value());
}

void RLDestinationPlaceViewController::trackEvent(int event, const ui::Value&) {
    // An event without a label is dropped silently. The base class has to be named, because this
    // class's own trackEvent hides the one that takes category, label and Json.
    if (const char* label = trackPlaceLabel(event)) RLViewController::trackEvent(kPlaceGridEvent, label, Json());
}

/*
 * Fetches what lies around a place and shows it as a grid with one section for each kind of entry.
 * viewWillAppear starts a delayed request, requestData sends it, and readAnswer turns the answer
 * into resultDict, poikeysArray and the counts before updateUI picks the grid or the notice. The
 * grid methods turn a section number into a key through poikeysArray and look that key up in
 * resultDict, so the two must change together. Cells, footers and follow-on screens are found by
 * class name and given their values by key, with simple replacements for classes that are not
 * registered.
 */
#include "app/destination/RLPhoneDestinationAroundViewController.h"

#include <algorithm>

#include "app/destination/DestinationOpening.h"
#include "app/destination/DestinationScenes.h"
#include "app/destination/RLDestinationNearbyGrids.h"
#include "app/destination/RLDestinationList.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/model/RLPlaceSubitem.h"
#include "app/net/RLInterfaceManager.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

// The names without the RL prefix are the grid's reuse identifiers; those with it are class names
// looked up in the registry. viewDidLoad binds one to the other, so a replacement class is
// dequeued under the same identifier as the real one.
constexpr const char* kAroundCell = "DestNearByCell";
constexpr const char* kAroundBannerCell = "DestNearByBannerCell";
constexpr const char* kAroundCellClass = "RLDestNearByCell";
constexpr const char* kAroundBannerCellClass = "RLDestNearByBannerCell";
constexpr const char* kAroundHeader = "HeaderView";
constexpr const char* kAroundFooter = "FooterView";
constexpr const char* kAroundFooterClass = "RLDestNearbyReuseableFooterView";
constexpr const char* kAroundPOITabs = "RLPhoneDestinationPOITabCollectionViewController";
constexpr const char* kAroundPOIList = "RLPhoneDestinationPOITabListViewController";
const gfx::Color kAroundBackground = gfx::RGB(251, 247, 237);

// Stands in for the point-of-interest cells while they are not registered:
// the entry's name on a grey tile.
class RLDestinationAroundNameCell : public RLCollectionViewCell {
public:
    static constexpr const char* kClassName = "RLDestinationAroundNameCell";
    using RLCollectionViewCell::RLCollectionViewCell;
    std::string className() const override { return kClassName; }
    std::shared_ptr<ui::Label> nameLabel;
    // Present so that cellForItemAtIndexPath can hand "filterBy" to whichever cell class is in
    // use; this cell does not read it.
    std::string filterBy;
    // The label is built on first use and then kept. A null entry sets an empty text, which clears
    // the name left by a reused cell.
    void setPoi(const std::shared_ptr<OstraPlace>& poi) {
        build();
        nameLabel->setText(poi ? poi->name : std::string());
    }
    void build() {
        if (nameLabel) return;
        contentView()->setBackgroundColor(gfx::RGB(214, 208, 196));
        nameLabel = ui::Label::create(ui::Rect(8, 8, 124, 124));
        nameLabel->numberOfLines = 0;
        nameLabel->textColor = gfx::Color::white();
        nameLabel->setFont(gfx::Font::boldSystemFontOfSize(15));
        nameLabel->textAlignment = gfx::TextAlignment::Center;
        nameLabel->setBackgroundColor(gfx::Color::clear());
        contentView()->addSubview(nameLabel);
    }
    void layoutSubviews() override {
        RLCollectionViewCell::layoutSubviews();
        // The name fills the tile, whichever size the grid gives it.
        if (nameLabel) {
            const ui::Rect bounds = contentView()->bounds();
            // Leaves 8 points on each side: a 290 by 140 tile gives a label of 274 by 124. The
            // lower bound of 0 avoids a negative size while the tile is smaller than its margins.
            nameLabel->setFrame(ui::Rect(8, 8, std::max(0.0, bounds.width() - 16), std::max(0.0, bounds.height() - 16)));
        }
    }
};

// Stands in for the footer while it is not registered: the total as a line.
class RLDestinationAroundCountFooter : public RLCollectionReusableView {
public:
    static constexpr const char* kClassName = "RLDestinationAroundCountFooter";
    using RLCollectionReusableView::RLCollectionReusableView;
    std::string className() const override { return kClassName; }
    std::shared_ptr<ui::Label> titleLabel;
    // The first call creates the label and later calls only change its text, so a reused footer
    // does not collect several labels.
    void setPoiCount(int64_t count) {
        if (!titleLabel) {
            titleLabel = ui::Label::create(ui::Rect(15, 0, 290, 30));
            titleLabel->setFont(gfx::Font::systemFontOfSize(13));
            titleLabel->textColor = gfx::RGB(74, 189, 204);
            titleLabel->textAlignment = gfx::TextAlignment::Center;
            titleLabel->setBackgroundColor(gfx::Color::clear());
            addSubview(titleLabel);
        }
        // The total is narrowed to int for the format call, so the localized text must hold an int
        // placeholder.
        titleLabel->setText(core::format(core::localized("DEST_AROUND_SEE_ALL"), static_cast<int>(count)));
    }
};

void registerAroundStandIns() {
    // The static initializer runs once per process, which lets both registerClass and viewDidLoad
    // call this without registering the classes twice.
    static const bool done = [] {
        ui::ClassRegistry::shared()
            .registerClass<RLDestinationAroundNameCell>(RLDestinationAroundNameCell::kClassName,
                                                        [] { return std::make_shared<RLDestinationAroundNameCell>(); })
            .receive<std::shared_ptr<OstraPlace>>(
                "poi", [](RLDestinationAroundNameCell& self, std::shared_ptr<OstraPlace> poi) { self.setPoi(poi); })
            .property("filterBy", &RLDestinationAroundNameCell::filterBy);
        // "place" and "poiKey" are accepted and dropped. The grid hands the same keys to whichever
        // footer is in use, and without these receivers the replacement would have nothing to take
        // them.
        ui::ClassRegistry::shared()
            .registerClass<RLDestinationAroundCountFooter>(
                RLDestinationAroundCountFooter::kClassName,
                [] { return std::make_shared<RLDestinationAroundCountFooter>(); })
            .receive<std::shared_ptr<OstraPlace>>("place", [](RLDestinationAroundCountFooter&, std::shared_ptr<OstraPlace>) {})
            .receive<std::string>("poiKey", [](RLDestinationAroundCountFooter&, std::string) {})
            .receive<int64_t>("poiCount",
                              [](RLDestinationAroundCountFooter& self, int64_t count) { self.setPoiCount(count); });
        return true;
    }();
    (void)done;
}

// A registered class, else its stand-in.
std::string aroundClassOr(const char* wanted, const char* standIn) {
    // The registry is asked at the moment of the call. viewDidLoad uses the result to bind its
    // reuse identifiers, so a class registered later is picked up by the next controller that
    // loads, not by one already on screen.
    return ui::ClassRegistry::shared().isRegistered(wanted) ? wanted : standIn;
}

// A failed hand-over is logged with its key and goes no further, so one refused value does not
// stop the rest of the cell or footer from being filled.
void aroundHand(const std::shared_ptr<ui::View>& view, const char* key, const ui::Value& value) {
    core::logIfFailed(ui::ClassRegistry::shared().setValueForKey(view, key, value),
                      RLPhoneDestinationAroundViewController::kClassName, std::string("handing over ") + key);
}

}  // namespace

void UICollectionReusableHeaderView::awakeFromNib() {
    // Safe to repeat: an existing label is kept. The grid's factory calls this by hand because it
    // creates the header in code, and viewForSupplementaryElementOfKind calls it again before
    // using titleLabel.
    if (titleLabel) return;
    titleLabel = ui::Label::create(ui::Rect(15, 15, 290, 25));
    titleLabel->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    titleLabel->setFont(gfx::Font::boldSystemFontOfSize(16));
    titleLabel->textColor = gfx::RGB(60, 60, 60);
    titleLabel->setBackgroundColor(gfx::Color::clear());
    addSubview(titleLabel);
}

// ---- Making ----

std::vector<std::string> RLPhoneDestinationAroundViewController::allKeys() {
    // The order here is the order of the sections on screen, since getDatasource filters this list
    // without sorting it. A key added here also needs a name in getPOIName, or it is titled as a
    // city.
    return {"cities", "11", "5", "10", "6", "21"};
}

std::shared_ptr<RLPhoneDestinationAroundViewController> RLPhoneDestinationAroundViewController::create() {
    registerClass();
    return destination::makeScene<RLPhoneDestinationAroundViewController>();
}

void RLPhoneDestinationAroundViewController::registerClass() {
    static const bool done = [] {
        registerAroundStandIns();
        // "place" is received through setPlace and not bound as a plain property, so a place
        // handed over by key takes the same route as a direct call.
        destination::registerOlderScene<RLPhoneDestinationAroundViewController>()
            .receive<std::shared_ptr<OstraPlace>>(
                "place", [](RLPhoneDestinationAroundViewController& self, std::shared_ptr<OstraPlace> place) {
                    self.setPlace(std::move(place));
                });
        auto storyboard = ui::Storyboard::define(storyboardName());
        // The two target screens are known only by class name. performSegueWithIdentifier checks
        // that the class is registered before it lets one of these segues run.
        destination::registerSceneOfClass(kAroundPOITabs);
        destination::registerSceneOfClass(kAroundPOIList);
        storyboard->registerSegue(kClassName, "RLNearbyPOI", ui::SegueDefinition(ui::SegueKind::Push, kAroundPOITabs));
        storyboard->registerSegue(kClassName, "RLNearbyNotPOI", ui::SegueDefinition(ui::SegueKind::Push, kAroundPOIList));
        return true;
    }();
    (void)done;
}

void RLPhoneDestinationAroundViewController::loadView() {
    const auto size = ui::Screen::mainScreen().bounds().size;
    auto root = ui::View::create(ui::Rect(0, 0, size.width, size.height - 104));
    root->setBackgroundColor(kAroundBackground);
    setView(root);

    imageTravelNotice = ui::ImageView::withImage(ui::imageNamed("destination_place_trip_empty"));
    imageNearbyNotice = ui::ImageView::withImage(ui::imageNamed("destination_place_explore_feed_empty"));
    // Both images share one frame, centred across the width: on a 320 point screen x is (320 -
    // 120) / 2 = 100. updateUI shows at most one of them, so they do not overlap visibly.
    for (const auto& image : {imageTravelNotice, imageNearbyNotice}) {
        image->setFrame(ui::Rect((size.width - 120) / 2, 80, 120, 110));
        image->setContentMode(ui::ContentMode::Center);
        image->setHidden(true);
        root->addSubview(image);
    }
    lblNotice = ui::Label::create(ui::Rect(20, 200, size.width - 40, 40));
    lblNotice->numberOfLines = 2;
    lblNotice->textAlignment = gfx::TextAlignment::Center;
    lblNotice->textColor = gfx::RGB(153, 153, 153);
    lblNotice->setFont(gfx::Font::systemFontOfSize(14));
    lblNotice->setBackgroundColor(gfx::Color::clear());
    lblNotice->setText(core::localized("DEST_AROUND_EMPTY"));
    lblNotice->setHidden(true);
    root->addSubview(lblNotice);

    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setMinimumLineSpacing(10);
    layout->setMinimumInteritemSpacing(10);
    colView = ui::CollectionView::create(root->bounds(), layout);
    colView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    colView->setBackgroundColor(kAroundBackground);
    colView->alwaysBounceVertical = true;
    // The grid is added last and covers the notices, so updateUI has to hide it before an image
    // and its text can be seen.
    root->addSubview(colView);
}

void RLPhoneDestinationAroundViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    registerAroundStandIns();
    // Both cell identifiers may end up bound to the same replacement class. The banner and the
    // ordinary tile then differ only in the size given by sizeForItemAtIndexPath.
    colView->registerClassNamed(aroundClassOr(kAroundCellClass, RLDestinationAroundNameCell::kClassName), kAroundCell);
    colView->registerClassNamed(aroundClassOr(kAroundBannerCellClass, RLDestinationAroundNameCell::kClassName),
                                kAroundBannerCell);
    colView->registerSupplementaryFactory(ui::CollectionElementKindSectionHeader, kAroundHeader, [] {
        auto header = std::make_shared<UICollectionReusableHeaderView>();
        header->awakeFromNib();
        return header;
    });
    // The footer class is chosen once and copied into the factory, so the footers of this grid are
    // all of one class.
    const std::string footerClass = aroundClassOr(kAroundFooterClass, RLDestinationAroundCountFooter::kClassName);
    colView->registerSupplementaryFactory(ui::CollectionElementKindSectionFooter, kAroundFooter,
                                          [footerClass]() -> std::shared_ptr<ui::CollectionReusableView> {
                                              return ui::ClassRegistry::shared().make<ui::CollectionReusableView>(
                                                  footerClass);
                                          });
    auto self = sharedAs<RLPhoneDestinationAroundViewController>();
    colView->setDataSource(self);
    colView->setDelegate(self);
}

void RLPhoneDestinationAroundViewController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    // An answer with at least one section is kept and not fetched again. An empty answer does not
    // count, so the next appearance asks once more. requestPending_ prevents a second timer when
    // the screen reappears during the delay.
    if ((resultDict && !resultDict->empty()) || requestPending_) return;
    requestPending_ = true;
    showWVProgressHUD();
    auto self = sharedAs<RLPhoneDestinationAroundViewController>();
    // The wait holds the screen until it runs.
    core::dispatchAfter(kRequestDelay, [self] {
        // The flag covers only the delay. It is cleared before the request is sent, so a
        // requestData that fails does not block a later attempt.
        self->requestPending_ = false;
        self->requestData();
    });
}

// ---- Reading ----

std::string RLPhoneDestinationAroundViewController::keyStr() const {
    // The name of the entry list inside each section of the answer. Reading, counting and display
    // all go through it, so they agree on the field for the current place.
    return place && place->isPOI() ? "pois" : "places";
}

std::optional<std::string> RLPhoneDestinationAroundViewController::requestPath() const {
    if (!place) return std::nullopt;
    auto base = RLDestinationList::placePath(*place);
    // The cut is made by length alone, so it relies on placePath returning a path that begins with
    // "destination/place/".
    if (!base) return std::nullopt;
    // "destination/place/<type>/<id>/" -> "destination/place/poi/<type>/<id>/?v=1".
    const std::string rest = base->substr(std::string("destination/place/").size());
    // A place that is itself a point of interest uses the other branch: "destination/place/3/42/"
    // becomes "destination/place/nearbypoi/3/42/?v=1".
    return std::string("destination/place/") + (place->isPOI() ? "nearbypoi/" : "poi/") + rest + "?v=1";
}

void RLPhoneDestinationAroundViewController::requestData() {
    RL_ASSERT_MAIN_THREAD();
    std::weak_ptr<RLPhoneDestinationAroundViewController> weak = sharedAs<RLPhoneDestinationAroundViewController>();
    // Shared by the missing path and the failed request, so both hide the progress display and
    // show a toast. An empty message is replaced by the general failure text.
    auto failed = [weak](const std::string& message) {
        auto self = weak.lock();
        if (!self) return;
        self->hideWVProgressHUD();
        ui::Toast::show(message.empty() ? RLInterfaceManager::failureText() : message, ui::ToastPosition::Center);
    };
    auto path = requestPath();
    if (!path) {
        // Reported through the main queue and not directly, so the failure arrives after
        // requestData has returned, as a network failure would.
        core::dispatchMain([failed] { failed(""); });
        return;
    }
    RLInterfaceManager::shared()->get(
        *path, Json::object(),
        [weak](const auto&, Json& json) {
            auto self = weak.lock();
            if (!self) return;
            self->readAnswer(json);
            self->hideWVProgressHUD();
        },
        [failed](const std::optional<std::string>& message, const std::optional<core::Error>&) {
            failed(message.value_or(""));
        });
}

// Copies the sections that have a non-empty entry list and narrows poikeysArray to the same keys.
// If only "11" and "5" have entries, the result holds those two and poikeysArray becomes {"11",
// "5"}. An answer that is not an object leaves both empty. Because the key list shrinks, it must
// be refilled with allKeys before each new answer.
Json RLPhoneDestinationAroundViewController::getDatasource(const Json& answer) {
    Json result = Json::object();
    const std::string entries = keyStr();
    std::vector<std::string> kept;
    for (const auto& key : poikeysArray) {
        const Json* section = answer.is_object() ? core::field(answer, key) : nullptr;
        const Json* list = section && section->is_object() ? core::field(*section, entries) : nullptr;
        if (list && list->is_array() && !list->empty()) {
            result[key] = *section;
            kept.push_back(key);
        }
    }
    poikeysArray = std::move(kept);
    return result;
}

void RLPhoneDestinationAroundViewController::readAnswer(const Json& answer) {
    // Every answer stands alone: its keys and its sections.
    poikeysArray = allKeys();
    // The order matters: getDatasource narrows the keys, and both hasActivity and the count below
    // read the narrowed list.
    resultDict = getDatasource(answer);
    hasActivity = std::find(poikeysArray.begin(), poikeysArray.end(), "21") != poikeysArray.end();
    // nearbyPlaceRealCount adds to sectionCount without resetting it, so it has to start from 0
    // for each answer.
    sectionCount = 0;
    allPOIsCount = nearbyPlaceRealCount(*resultDict);
    updateUI();
}

// Counts the entries actually received, not the totals the answer reports. Sections with 4, 3 and
// 5 entries return 12 and raise sectionCount by 3. That side effect means a second call needs
// sectionCount reset first.
int64_t RLPhoneDestinationAroundViewController::nearbyPlaceRealCount(const Json& result) {
    int64_t count = 0;
    const std::string entries = keyStr();
    for (const auto& key : poikeysArray) {
        const Json* section = core::field(result, key);
        const Json* list = section && section->is_object() ? core::field(*section, entries) : nullptr;
        if (!list || !list->is_array() || list->empty()) continue;
        count += static_cast<int64_t>(list->size());
        ++sectionCount;
    }
    return count;
}

void RLPhoneDestinationAroundViewController::updateUI() {
    // The outlets exist only after loadView, so an update before that is dropped.
    if (!isViewLoaded()) return;
    const bool poi = place && place->isPOI();
    auto notice = poi ? imageNearbyNotice : imageTravelNotice;
    (poi ? imageTravelNotice : imageNearbyNotice)->setHidden(true);
    // Only received entries decide here. An answer that reports totals but carries no entries
    // shows the notice.
    if (allPOIsCount > 0) {
        colView->setHidden(false);
        lblNotice->setHidden(true);
        notice->setHidden(true);
        colView->reloadData();
    } else {
        notice->setHidden(false);
        lblNotice->setHidden(false);
        colView->setHidden(true);
    }
}

// ---- Sections ----

std::string RLPhoneDestinationAroundViewController::getPOIKeyWithSection(int section) const {
    // A section outside the list gives an empty key. That is not one of allKeys, so lookups in
    // resultDict find nothing and callers fall back to their empty result.
    if (section < 0 || static_cast<size_t>(section) >= poikeysArray.size()) return "";
    return poikeysArray[static_cast<size_t>(section)];
}

std::string RLPhoneDestinationAroundViewController::getPOIName(const std::string& key) {
    if (key == "11") return core::localized("DESTINATION_FILTER_ATTRACTION");
    if (key == "5") return core::localized("DESTINATION_FILTER_RESTAURANT");
    if (key == "10") return core::localized("DESTINATION_FILTER_HOTEL");
    if (key == "6") return core::localized("DESTINATION_FILTER_SHOPPING");
    if (key == "21") return core::localized("DESTINATION_FILTER_ACTIVITY");
    // "cities" has no test of its own and is named here, together with every key not listed above.
    return core::localized("DEST_CITY");
}

// Returns a copy of the section's entries, or an empty array when the answer, the section or the
// list is missing. Callers can therefore take its size or index it without testing for null.
Json RLPhoneDestinationAroundViewController::getPOIArrWithDatasource(const ui::IndexPath& indexPath) const {
    if (!resultDict) return Json::array();
    const Json* section = core::field(*resultDict, getPOIKeyWithSection(indexPath.section));
    const Json* list = section && section->is_object() ? core::field(*section, keyStr()) : nullptr;
    return list && list->is_array() ? *list : Json::array();
}

std::shared_ptr<OstraPlace> RLPhoneDestinationAroundViewController::getPOIFromPOIArr(
    const ui::IndexPath& indexPath) const {
    const Json entries = getPOIArrWithDatasource(indexPath);
    // Checked against the copied list, so a stale index path gives nullptr instead of reading past
    // the end. Callers must allow for null.
    if (indexPath.item() < 0 || static_cast<size_t>(indexPath.item()) >= entries.size()) return nullptr;
    const Json& entry = entries[static_cast<size_t>(indexPath.item())];
    if (!entry.is_object()) return nullptr;
    // The type is chosen for the whole answer, not for each section: if "cities" was kept, entries
    // from the other sections are built through OstraPlace as well.
    if (resultDict && resultDict->contains("cities")) return OstraPlace::placeFromDict(entry);
    return OstraPOI::poiFromDict(entry);
}

int64_t RLPhoneDestinationAroundViewController::getPOICountWithDatasource(int section) const {
    if (!resultDict) return 0;
    const Json* entry = core::field(*resultDict, getPOIKeyWithSection(section));
    // The total the answer reports, which can exceed the number of entries received. Its field is
    // "poi_count" or "places_count", so it cannot be formed from keyStr, which gives "pois" for a
    // point of interest. A missing or non-numeric field counts as 0.
    const Json* total = entry && entry->is_object()
                            ? core::field(*entry, (place && place->isPOI() ? "poi" : "places") + std::string("_count"))
                            : nullptr;
    return total && total->is_number() ? total->get<int64_t>() : 0;
}

bool RLPhoneDestinationAroundViewController::isBannerItem(const ui::IndexPath& indexPath) const {
    // With an odd number of entries the first takes a full row so the rest pair up: five entries
    // give one wide tile and two rows of two, while four give two plain rows. The cell and size
    // methods both ask here, which keeps cell class and size matched.
    return indexPath.item() == 0 && getPOIArrWithDatasource(indexPath).size() % 2 == 1;
}

ui::Size RLPhoneDestinationAroundViewController::CGSizeWithViewSection(int section, ViewType type) const {
    const bool entries = !getPOIArrWithDatasource(ui::IndexPath::forItem(0, section)).empty();
    if (type == ViewType::Header) return entries ? ui::Size(320, 50) : ui::Size(0, 0);
    // Footers depend on the reported total, and the last section gets a taller one. For three
    // sections with totals 12, 4 and 9, the footer heights are 35, 0 and 55.
    if (getPOICountWithDatasource(section) <= 4) return ui::Size(0, 0);
    const int sections = resultDict ? static_cast<int>(resultDict->size()) : 0;
    if (section == sections - 1) return ui::Size(320, 55);
    return entries ? ui::Size(320, 35) : ui::Size(0, 0);
}

int RLPhoneDestinationAroundViewController::numberOfSectionsInCollectionView(ui::CollectionView&) {
    // Keys and sections come from the same answer, so they agree.
    return resultDict ? static_cast<int>(std::min(resultDict->size(), poikeysArray.size())) : 0;
}

int RLPhoneDestinationAroundViewController::numberOfItemsInSection(ui::CollectionView&, int section) {
    return static_cast<int>(getPOIArrWithDatasource(ui::IndexPath::forItem(0, section)).size());
}

std::shared_ptr<ui::CollectionViewCell> RLPhoneDestinationAroundViewController::cellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& indexPath) {
    auto cell =
        view.dequeueReusableCellWithReuseIdentifier(isBannerItem(indexPath) ? kAroundBannerCell : kAroundCell, indexPath);
    // A null entry is handed over too, so a reused cell is told to drop its previous one.
    aroundHand(cell, "poi", ui::Value(getPOIFromPOIArr(indexPath)));
    aroundHand(cell, "filterBy", ui::Value(std::string(place && place->isPOI() ? "distance" : "default")));
    return cell;
}

std::shared_ptr<ui::CollectionReusableView> RLPhoneDestinationAroundViewController::viewForSupplementaryElementOfKind(
    ui::CollectionView& view, const std::string& kind, const ui::IndexPath& indexPath) {
    if (kind == ui::CollectionElementKindSectionHeader) {
        auto header = view.dequeueReusableSupplementaryViewOfKind(kind, kAroundHeader, indexPath);
        if (auto titled = std::dynamic_pointer_cast<UICollectionReusableHeaderView>(header)) {
            titled->awakeFromNib();
            // Only the surrounding phrase changes with the kind of place; the section's name is
            // inserted into it, so both localized texts need a string placeholder.
            const char* format = place && place->isPOI() ? "DESTINATION_PLACE_AROUND_PRE" : "DESTINATION_PLACE_POI_PRE";
            titled->titleLabel->setText(
                core::format(core::localized(format), getPOIName(getPOIKeyWithSection(indexPath.section))));
        }
        return header;
    }
    auto footer = view.dequeueReusableSupplementaryViewOfKind(kind, kAroundFooter, indexPath);
    aroundHand(footer, "place", ui::Value(place));
    aroundHand(footer, "poiKey", ui::Value(getPOIKeyWithSection(indexPath.section)));
    // This is the reported total, the same number CGSizeWithViewSection tests, so a footer that is
    // given a height here has a count above 4.
    aroundHand(footer, "poiCount", ui::Value(getPOICountWithDatasource(indexPath.section)));
    // The "see all" footer leads on from this screen.
    if (std::dynamic_pointer_cast<RLDestNearbyReuseableFooterView>(footer))
        aroundHand(footer, "controller", ui::Value(sharedAs<ui::ViewController>()));
    return footer;
}

void RLPhoneDestinationAroundViewController::didSelectItemAtIndexPath(ui::CollectionView&,
                                                                      const ui::IndexPath& indexPath) {
    auto entry = getPOIFromPOIArr(indexPath);
    if (!entry) return;
    destination::showPlace(entry, sharedAs<ui::ViewController>());
    trackEvent("POI CELL点击", entry->name, Json());
}

std::optional<ui::Size> RLPhoneDestinationAroundViewController::sizeForItemAtIndexPath(ui::CollectionView&,
                                                                                       ui::CollectionViewLayout&,
                                                                                       const ui::IndexPath& indexPath) {
    // The wide tile equals two ordinary ones and the gap between them: 140 + 10 + 140 = 290. With
    // the side insets of 15 each, that fills a width of 320.
    return isBannerItem(indexPath) ? ui::Size(290, 140) : ui::Size(140, 140);
}

std::optional<ui::EdgeInsets> RLPhoneDestinationAroundViewController::insetForSectionAtIndex(ui::CollectionView&,
                                                                                           ui::CollectionViewLayout&,
                                                                                           int section) {
    // When a single section has no reported total, the space below it is dropped. In other cases
    // the bottom inset is 15, so sections stay apart from a footer or from each other.
    const bool lone = sectionCount == 1 && getPOICountWithDatasource(section) == 0;
    return ui::EdgeInsets(0, 15, lone ? 0 : 15, 15);
}

std::optional<ui::Size> RLPhoneDestinationAroundViewController::referenceSizeForHeaderInSection(
    ui::CollectionView&, ui::CollectionViewLayout&, int section) {
    return CGSizeWithViewSection(section, ViewType::Header);
}

std::optional<ui::Size> RLPhoneDestinationAroundViewController::referenceSizeForFooterInSection(
    ui::CollectionView&, ui::CollectionViewLayout&, int section) {
    return CGSizeWithViewSection(section, ViewType::Footer);
}

// ---- Segues ----

void RLPhoneDestinationAroundViewController::performSegueWithIdentifier(const std::string& identifier,
                                                                        const ui::Value& sender) {
    // Stored before the base class runs the segue, because prepareForSegue looks this sub-list up
    // to find its index.
    if (identifier == "RLNearbyNotPOI") selectedSubItem = sender.object<RLPlaceSubitem>();
    // The name is meaningful only for the two identifiers tested next; any other segue skips the
    // check and goes straight to the base class.
    const char* scene = identifier == "RLNearbyPOI" ? kAroundPOITabs : kAroundPOIList;
    if ((identifier == "RLNearbyPOI" || identifier == "RLNearbyNotPOI") &&
        !ui::ClassRegistry::shared().isRegistered(scene)) {
        // Not there yet: its titled placeholder.
        if (auto nav = navigationController())
            nav->pushViewController(RLPlaceholderViewController::forClass(scene, place ? place->name : ""), true);
        return;
    }
    OstraViewControllerBase::performSegueWithIdentifier(identifier, sender);
}

void RLPhoneDestinationAroundViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                             const ui::Value& sender) {
    OstraViewControllerBase::prepareForSegue(segue, sender);
    auto destination = segue->destinationViewController();
    if (!destination) return;
    // The destination is filled by key because its type is not known here. A refused key is logged
    // and the remaining ones are still handed over.
    auto hand = [&](const char* key, const ui::Value& value) {
        core::logIfFailed(ui::ClassRegistry::shared().setValueForKey(destination, key, value), kClassName,
                          std::string("handing over ") + key);
    };
    if (segue->identifier() == "RLNearbyNotPOI") {
        hand("place", ui::Value(place));
        int index = 0;
        if (place && place->subItemList) {
            const auto& list = *place->subItemList;
            auto at = std::find(list.begin(), list.end(), selectedSubItem);
            // Position of the chosen sub-list within the place: the third one gives 2. A sub-list
            // that is not found, or a place without a list, opens the first tab.
            index = at == list.end() ? 0 : static_cast<int>(at - list.begin());
        }
        hand("selectedSubItemIndex", ui::Value(index));
    } else if (segue->identifier() == "RLNearbyPOI") {
        hand("place", ui::Value(place));
        // For this segue the sender is the tab index itself. A sender that holds no int selects
        // index 0.
        auto number = sender.get<int>();
        hand("selectedSubItemIndex", ui::Value(number ? *number : 0));
        hand("hasActivity", ui::Value(hasActivity));
    }
}

void RLPhoneDestinationAroundViewController::scrollViewSrollToTop() {
    // The grid does not exist until loadView has run, and a request to scroll can come before
    // that.
    if (colView) colView->setContentOffset(ui::Point(0, 0), true);
}

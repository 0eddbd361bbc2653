/*
 * Shows the detail page of one point: a cover picture behind a table whose sections come from the
 * answer to loadData. The answer replaces the point and the section list together, and updateUI
 * then redraws the cover, the bookmark and the table from them. Cell building, row heights and
 * selection take a row's kind from the same function, so the three agree on what a row is. While
 * the table scrolls, its offset drives the cover's frame, the toolbar's fade and the floating
 * review button. Other pages are opened by class name with keyed values.
 */
#include "app/place/RLDestinationPOIViewController.h"

#include <algorithm>

#include "app/destination/RLDestinationPOICells.h"
#include "app/feed/RLFeaturedCells.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLReview.h"
#include "app/place/PlaceListSupport.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/ScreenOpening.h"
#include "app/widgets/RLActionSheet.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kPOIPageLog = "RLDestinationPOIViewController";
// This name and the next are shared by several cases of trackEvent, which tells those cases apart
// by the label and the JSON beside them.
constexpr const char* kPOIPageEvent = "目的地 - POI详情页点击";
constexpr const char* kPOIAddReviewEvent = "添加点评所有入口- 点击";
const gfx::Color kPOIPageBackground = gfx::RGB(251, 247, 237);
constexpr double kPOIToolbarHeight = 64;
// Taken from the header cell's own constant, so that onWriteReview compares against the very
// number that cell defines.
constexpr int kPOIHeaderWriteReviewTag = RLDestinationPOIInfoViewCell::kWriteReviewTag;

}  // namespace

// ---- Making ----

void RLDestinationPOIViewController::registerClass() {
    auto& registry = ui::ClassRegistry::shared();
    // Again every time: a test may have put a stand-in under the name.
    registry.unregisterClass(kClassName);
    // A place given under "poi" or "data" goes through poiOfPlace first, because the page works
    // with points. "data" also fills the base's `data` by way of setData.
    registry.registerClass<RLDestinationPOIViewController, RLViewController>(kClassName, [] {
            return std::make_shared<RLDestinationPOIViewController>();
        })
        .receive<std::shared_ptr<OstraPlace>>(
            "poi", [](RLDestinationPOIViewController& page, std::shared_ptr<OstraPlace> p) { page.poi = PlaceLists::poiOfPlace(p); })
        .property("childrenPOI", &RLDestinationPOIViewController::childrenPOI)
        .key("data", &RLDestinationPOIViewController::setData)
        .anyValue("poiId", [](RLDestinationPOIViewController& page, const ui::Value& value) {
            // An id that leads to no point leaves the point already set untouched.
            if (auto keyed = PlaceLists::poiWithId(value)) page.poi = keyed;
        });
    PlaceLists::defineScene(storyboardName(), kClassName);
}

std::shared_ptr<RLDestinationPOIViewController> RLDestinationPOIViewController::create() {
    return RLViewController::create<RLDestinationPOIViewController>();
}

// Two numbers may lead to one page: 1 and 1003 both give this class. An unlisted number gives
// nullopt, so a caller has to be ready for no page.
std::optional<std::string> RLDestinationPOIViewController::classForType(int pageType) {
    switch (pageType) {
    case 1:
    case 1003:
        return std::string(kClassName);
    case 2:
        return std::string("RLPhoneDestinationPOITabCollectionViewController");
    case 1001:
        return std::string("RLDestinationPlaceExplorePhotoViewController");
    case 1002:
        return std::string("RLDestinationReviewListViewController");
    default:
        return std::nullopt;
    }
}

// The place is converted once, and the same object goes to `data` and to setPoi, so the two start
// out as one point.
void RLDestinationPOIViewController::setData(const std::shared_ptr<OstraPlace>& value) {
    auto point = PlaceLists::poiOfPlace(value);
    data = point;
    setPoi(point);
}

// The class name doubles as the reuse identifier in cellForRowAtIndexPath, so a new kind needs a
// name here and a cell registered under it.
const char* RLDestinationPOIViewController::classNameOf(RowKind kind) {
    switch (kind) {
    case RowKind::Info: return RLDestinationPOIInfoViewCell::kClassName;
    case RowKind::BasicInfoLine: return RLDestinationBasicInfoViewLineCell::kClassName;
    case RowKind::BasicInfo: return RLDestinationBasicInfoViewCell::kClassName;
    case RowKind::ReviewLine: return RLDestinationReviewLineCell::kClassName;
    case RowKind::Review: return RLDestinationReviewCell::kClassName;
    case RowKind::NearbySingle: return RLDestinationPOINearbySingleCell::kClassName;
    case RowKind::NearbyDouble: return RLDestinationPOINearbyDoubleCell::kClassName;
    case RowKind::Footer: return RLDestinationPOISectionFooter::kClassName;
    case RowKind::None: break;
    }
    // Stands for RowKind::None; cellForRowAtIndexPath returns a plain cell for that kind before it
    // would ask for a name.
    return "";
}

// ---- View ----

void RLDestinationPOIViewController::loadView() {
    // The order of the addSubview calls is the drawing order: cover at the bottom, then the table,
    // the toolbar's colour, the title, and the buttons on top. The members set here for the cover,
    // labels and buttons are locked before use elsewhere, so the view tree is what keeps those
    // views alive.
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    auto root = ui::View::create(screen);
    root->setBackgroundColor(kPOIPageBackground);
    root->setClipsToBounds(true);
    setView(root);

    auto cover = ui::View::create(ui::Rect(0, 0, screen.width(), kCoverHeight));
    cover->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    cover->setClipsToBounds(true);
    root->addSubview(cover);
    coverView = cover;
    auto image = featuredcells::picture(cover->bounds());
    // The picture flexes in both directions, so it grows with the cover when layoutCover makes
    // that taller.
    image->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    image->setImage(ui::imageNamed("trip_edit_cover_default.png"));
    image->accessibilityLabel = "cover";
    cover->addSubview(image);
    imgPOICover = image;
    auto count = featuredcells::label(ui::Rect(screen.width() - 90, kCoverHeight - 56, 80, 20),
                                      gfx::Font::boldSystemFontOfSize(13), gfx::Color::white());
    count->textAlignment = ui::TextAlignment::Right;
    // With the left margin flexible, the label keeps its distance to the right edge when the width
    // changes.
    count->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin;
    cover->addSubview(count);
    lblWayPointCount = count;
    auto english = featuredcells::label(ui::Rect(12, kCoverHeight - 32, screen.width() - 24, 20),
                                        gfx::Font::systemFontOfSize(13), gfx::Color::white());
    english->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    cover->addSubview(english);
    lblPOINameEN = english;

    // The table lies over the cover; its header leaves the cover visible.
    auto list = ui::TableView::create(screen);
    list->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    list->setBackgroundColor(gfx::Color::clear());
    list->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    list->alwaysBounceVertical = true;
    // The tap for the photos sits on this clear header and not on the cover, because the table
    // lies above the cover and takes the touches there.
    auto gap = ui::View::create(ui::Rect(0, 0, screen.width(), kCoverHeight));
    gap->setBackgroundColor(gfx::Color::clear());
    // The handlers below live in views that the page itself holds, so a strong pointer in them
    // would form a cycle and keep the page alive.
    std::weak_ptr<RLDestinationPOIViewController> weak = sharedAs<RLDestinationPOIViewController>();
    gap->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](auto&) {
        if (auto self = weak.lock()) self->tapCoverRecognizerHandler();
    }));
    list->setTableHeaderView(gap);
    auto footer = ui::View::create(ui::Rect(0, 0, screen.width(), 10));
    // Stays hidden until an answer has arrived; updateCoverUI shows it once isLoaded is set.
    footer->setHidden(true);
    list->setTableFooterView(footer);
    root->addSubview(list);
    tableView = list;

    auto bar = ui::View::create(ui::Rect(0, 0, screen.width(), kPOIToolbarHeight));
    bar->setBackgroundColor(gfx::RGB(74, 189, 204));
    // Starts clear and is faded in by updateToolbar as the cover scrolls away.
    bar->setAlpha(0);
    bar->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    // The bar is mere colour: touches go through it to the table below, also when it is fully
    // drawn.
    bar->userInteractionEnabled = false;
    root->addSubview(bar);
    bgToolbar = bar;
    auto title = featuredcells::label(ui::Rect(60, 20, screen.width() - 120, 44), gfx::Font::boldSystemFontOfSize(17),
                                      gfx::Color::white());
    title->textAlignment = ui::TextAlignment::Center;
    title->setAlpha(0);
    title->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    root->addSubview(title);
    lblTitle = title;

    // Added after the bar and the title, so it stays visible and takes touches whatever the bar's
    // alpha is.
    auto backButton = ui::Button::create(ui::Rect(0, 20, 44, 44));
    backButton->setImage(ui::imageNamed("navbar_back"), ui::ControlStateNormal);
    backButton->accessibilityLabel = "back";
    backButton->addAction(
        [weak](auto&&...) {
            if (auto self = weak.lock()) self->back();
        },
        ui::ControlEventTouchUpInside);
    root->addSubview(backButton);

    auto bookmark = ui::Button::create(ui::Rect(screen.width() - 44, 20, 44, 44));
    bookmark->setImage(ui::imageNamed("dest_place_like"), ui::ControlStateNormal);
    bookmark->setImage(ui::imageNamed("dest_place_liked"), ui::ControlStateSelected);
    bookmark->accessibilityLabel = "want to go";
    bookmark->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin;
    bookmark->addAction(
        [weak](auto&&...) {
            if (auto self = weak.lock()) self->onBookmark();
        },
        ui::ControlEventTouchUpInside);
    root->addSubview(bookmark);
    btnBookmark = bookmark;

    // Centred by its frame, for example x = 85 on a screen 320 wide, and kept centred by flexible
    // margins on both sides. The flexible top margin holds it at the same distance from the
    // bottom.
    auto write = ui::Button::create(ui::Rect((screen.width() - 150) / 2, screen.height() - 60, 150, 38));
    write->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleLeftMargin |
                              ui::ViewAutoresizingFlexibleRightMargin;
    write->setBackgroundColor(gfx::RGB(74, 189, 204));
    // Half of the height of 38, which makes both ends round.
    write->layer()->cornerRadius = 19;
    write->setImage(ui::imageNamed("user_review_add"), ui::ControlStateNormal);
    write->setTitle(core::localized("DESTINATION_WRITE_REVIEW"), ui::ControlStateNormal);
    write->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    write->titleLabel()->setFont(gfx::Font::boldSystemFontOfSize(14));
    // Moves the picture 4 points left, away from the title. configUI derives the title's insets
    // from these values, so a change here shifts the title in other languages too.
    write->imageEdgeInsets = ui::EdgeInsets{0, -4, 0, 4};
    write->accessibilityLabel = "write review";
    // Hidden until updateWriteReviewButton finds a scroll position that calls for it.
    write->setHidden(true);
    write->addAction(
        [weak](const std::shared_ptr<ui::Control>& sender, const ui::Event*) {
            // The tag tells onWriteReview which button was used; whatever differs from the header
            // cell's tag counts as this floating one.
            if (auto self = weak.lock()) self->onWriteReview(sender ? sender->tag : 0);
        },
        ui::ControlEventTouchUpInside);
    root->addSubview(write);
    btnWriteReview = write;
}

void RLDestinationPOIViewController::viewDidLoad() {
    RLTableViewController::viewDidLoad();
    // The table made in loadView must know the cell classes before cellForRowAtIndexPath dequeues
    // the first one by name.
    registerPOICells(table());
}

void RLDestinationPOIViewController::viewWillAppear(bool animated) {
    RLTableViewController::viewWillAppear(animated);
    // The page draws its own toolbar.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
    // Set by onWriteReview when the editor opens. It is cleared before the load, so one visit to
    // the editor causes one reload, whether or not a review was written there.
    if (reloadOnReturn) {
        reloadOnReturn = false;
        loadData();
    }
}

void RLDestinationPOIViewController::configUI() {
    RLTableViewController::configUI();
    // Until the next answer sets it again, updateCoverUI keeps the table's footer hidden.
    isLoaded = false;
    auto model = OstraModel::existingInstance();
    // Without a model the language is unknown and is treated as not Chinese, which gives the
    // smaller font.
    if (auto write = btnWriteReview.lock(); write && !(model && model->chinese)) {
        write->titleLabel()->setFont(gfx::Font::boldSystemFontOfSize(12));
        // Starts from the picture's insets: left -4 + 6 = 2 and right 4 - 6 = -2, so the title
        // moves 2 points to the right while the picture stays 4 to the left.
        auto insets = write->imageEdgeInsets;
        insets.left += 6;
        insets.right -= 6;
        write->titleEdgeInsets = insets;
    }
}

// ---- Data ----

void RLDestinationPOIViewController::loadData() {
    RL_ASSERT_MAIN_THREAD();
    RLTableViewController::loadData();
    // Without a point there is nothing to ask for, so the indicator has to be taken away here; no
    // answer will come to do it.
    if (!poi) {
        hideLoadingIndicator();
        return;
    }
    // The answer may come after the page was closed; the weak pointer then fails to lock and the
    // answer is dropped.
    std::weak_ptr<RLDestinationPOIViewController> weak = sharedAs<RLDestinationPOIViewController>();
    RLDestinationList::destinationPOI(
        poi,
        [weak](RLDestinationPOIDetail detail) {
            auto self = weak.lock();
            if (!self) return;
            // An answer without a point keeps the page as it is.
            if (!detail.poi) {
                self->hideLoadingIndicator();
                return;
            }
            // A sight keeps its own type: its reviews and map are asked for under it.
            if (self->poi && self->poi->placeType() == 4) detail.poi->setPlaceType(4);
            // The answer's point replaces the one the page was opened with. The old type had to be
            // read before this line, since the old point may be gone after it.
            self->poi = std::move(detail.poi);
            self->poiDetailArray = std::move(detail.poidetail);
            self->hasActivity = detail.has_entertainment;
            // Must be set before updateUI, which reads it to show the table's footer.
            self->isLoaded = true;
            self->updateUI();
        },
        [weak](const std::string& message, const std::optional<core::Error>& error) {
            // The error is passed as a pointer into the caller's optional, so it must not be kept
            // beyond this call; without an error the pointer is null.
            if (auto self = weak.lock()) self->updateUIWithError(error ? &*error : nullptr, message);
        });
}

// Runs after an answer, and draws whatever point and sections the page holds at that moment. The
// table is reloaded before its content size is changed, because the trim has to start from the
// size of the new rows.
void RLDestinationPOIViewController::updateUI() {
    RLTableViewController::updateUI();
    updateCoverUI();
    if (auto bookmark = btnBookmark.lock()) bookmark->setSelected(poi && poi->inMyWishList);
    if (auto list = table()) {
        list->reloadData();
        // Shorter by the trim, but never above the last row's end: the last
        // section's footer ("all nearby") must scroll into view.
        auto size = list->contentSize();
        // Walks back from the last section to the nearest one that has rows, as trailing sections
        // may be empty. With no rows at all it stays 0 and only the trim counts.
        double rowsEnd = 0;
        for (int s = list->numberOfSections() - 1; s >= 0 && rowsEnd <= 0; --s)
            if (const int rows = list->numberOfRowsInSection(s); rows > 0)
                rowsEnd = list->rectForRowAtIndexPath(ui::IndexPath::forRow(rows - 1, s)).maxY();
        // The larger value wins. If the trim were 40, a height of 1000 with the last row ending at
        // 980 would give 980 and not 960. The 0 keeps a short table from getting a negative
        // height.
        list->setContentSize(ui::Size(size.width, std::max({0.0, rowsEnd, size.height - kContentHeightTrim})));
    }
    hideLoadingIndicator();
}

// Also works without a point: the count reads 0 and the English name is empty.
void RLDestinationPOIViewController::updateCoverUI() {
    if (auto count = lblWayPointCount.lock()) count->setText(core::format("%d", poi ? poi->photoCount : 0));
    if (auto english = lblPOINameEN.lock()) english->setText(poi ? poi->name_en : "");
    if (auto list = table())
        if (auto footer = list->tableFooterView()) footer->setHidden(!isLoaded);
    auto image = imgPOICover.lock();
    // Without a hot place the cover keeps the picture it has, at first the default one from
    // loadView.
    if (!image || !poi || !poi->hotPlaceList || poi->hotPlaceList->empty()) return;
    std::optional<std::string> address;
    // Only the first entry supplies the cover. It may be a place, a waypoint or a bare URL, and
    // each holds its address differently; an entry without an address leaves the picture alone.
    const auto& first = poi->hotPlaceList->front();
    if (auto hot = std::get_if<std::shared_ptr<OstraPlace>>(&first)) {
        if (*hot && (*hot)->coverUrl) address = (*hot)->coverUrl->absoluteString();
    } else if (auto waypoint = std::get_if<std::shared_ptr<OstraWaypoint>>(&first)) {
        if (*waypoint && (*waypoint)->image_m) address = (*waypoint)->image_m->absoluteString();
    } else if (auto url = std::get_if<core::Url>(&first)) {
        address = url->absoluteString();
    }
    if (address) featuredcells::loadImage(image, address, "trip_edit_cover_default.png");
}

// ---- Table ----

const RLDestinationSection* RLDestinationPOIViewController::sectionAt(int section) const {
    // Gives nullptr for an index outside the list, which callers test for. The pointer leads into
    // poiDetailArray, so it must not be kept across a load, which replaces that array.
    if (section < 0 || static_cast<size_t>(section) >= poiDetailArray.size()) return nullptr;
    return &poiDetailArray[static_cast<size_t>(section)];
}

// Gives an empty value for a missing section or row, so callers can ask it for a type and simply
// get nothing.
ui::Value RLDestinationPOIViewController::itemAt(const ui::IndexPath& indexPath) const {
    const auto* section = sectionAt(indexPath.section);
    if (!section || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= section->data.size()) return {};
    return section->data[static_cast<size_t>(indexPath.row)];
}

// Picks the cell from the section's type and the row's place in it. The last content row gets the
// variant without "Line" in its kind, the rows before it the one with it.
RLDestinationPOIViewController::RowKind RLDestinationPOIViewController::itemClassForType(
    int type, const ui::IndexPath& indexPath) const {
    const auto* section = sectionAt(indexPath.section);
    if (!section) return RowKind::None;
    const int n = static_cast<int>(section->data.size());
    const int r = indexPath.row;
    // A section that does not say whether it has more counts as having none.
    const bool more = section->more.value_or(false);
    // With more to show, the last entry of the data stands for the footer row. This test comes
    // before the type, so it holds for any section.
    if (more && r == n - 1) return RowKind::Footer;
    // The last content row, leaving out the footer's entry. Four entries with more give row 3 as
    // the footer and row 2 as last; without more, row 3 is last.
    const int last = more ? n - 2 : n - 1;
    switch (type) {
    case 0:
        return RowKind::Info;
    case 1:
        return r == last ? RowKind::BasicInfo : RowKind::BasicInfoLine;
    case 2:
        return r == last ? RowKind::Review : RowKind::ReviewLine;
    case 3: {
        // The item says what it is: a pair of two goes side by side, one
        // point fills the row.
        const ui::Value item = itemAt(indexPath);
        if (item.object<OstraPOI>()) return RowKind::NearbySingle;
        // A pair holding just one point, as an odd count can leave at the end, is drawn like a
        // single point.
        if (auto pair = item.get<RLDestinationPOIPair>(); pair && pair->size() == 1) return RowKind::NearbySingle;
        return RowKind::NearbyDouble;
    }
    default:
        return RowKind::None;
    }
}

RLDestinationPOIViewController::RowKind RLDestinationPOIViewController::kindAt(const ui::IndexPath& indexPath) const {
    const auto* section = sectionAt(indexPath.section);
    return section ? itemClassForType(section->type, indexPath) : RowKind::None;
}

int RLDestinationPOIViewController::numberOfSectionsInTableView(ui::TableView&) {
    return static_cast<int>(poiDetailArray.size());
}

int RLDestinationPOIViewController::numberOfRowsInSection(ui::TableView&, int section) {
    // The count includes the footer's entry, since that is part of the section's data.
    const auto* s = sectionAt(section);
    return s ? static_cast<int>(s->data.size()) : 0;
}

std::shared_ptr<ui::TableViewCell> RLDestinationPOIViewController::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const RowKind kind = kindAt(indexPath);
    // The table needs a cell for every row it counts, so an unknown section type gets an empty
    // one; heightForRowAtIndexPath gives such a row no height.
    if (kind == RowKind::None) return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "none");
    auto cell = std::dynamic_pointer_cast<RLTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(classNameOf(kind), indexPath));
    if (!cell) return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "none");
    // The controller and the data go in before updateUI below, which draws the cell from them.
    cell->setViewController(weakAs<ui::ViewController>());
    cell->data = itemAt(indexPath);
    if (auto info = std::dynamic_pointer_cast<RLDestinationPOIInfoViewCell>(cell)) {
        // Set on every pass because a reused cell comes from an earlier row. The pointer is weak
        // since the page's own table holds the cell.
        std::weak_ptr<RLDestinationPOIViewController> weak = sharedAs<RLDestinationPOIViewController>();
        info->onWriteReview = [weak](int tag) {
            if (auto self = weak.lock()) self->onWriteReview(tag);
        };
    }
    cell->updateUI();
    return cell;
}

std::optional<double> RLDestinationPOIViewController::heightForRowAtIndexPath(ui::TableView& tableView,
                                                                              const ui::IndexPath& indexPath) {
    const ui::Value item = itemAt(indexPath);
    switch (kindAt(indexPath)) {
    case RowKind::NearbySingle:
    case RowKind::NearbyDouble:
        return kNearbyRowHeight;
    case RowKind::Footer:
        // The footer of the last section has its own height, as no further section follows it.
        return indexPath.section == static_cast<int>(poiDetailArray.size()) - 1 ? kFooterHeightLast : kFooterHeight;
    case RowKind::BasicInfo:
    case RowKind::BasicInfoLine:
        // One function measures both kinds of basic information row, with or without the line; the
        // reviews below do the same.
        return RLDestinationBasicInfoViewLineCell::heightWithData(item);
    case RowKind::Review:
    case RowKind::ReviewLine:
        return RLDestinationReviewLineCell::heightWithData(item);
    case RowKind::Info: {
        // This row's height depends on its content, so a spare cell is filled and laid out like
        // the real one and its frame is read afterwards. Reading the height before updateUI would
        // give that of an earlier filling.
        auto sizing = std::dynamic_pointer_cast<RLTableViewCell>(
            tableView.sizingCellForReuseIdentifier(RLDestinationPOIInfoViewCell::kClassName));
        // A fixed height stands in when the table has no sizing cell of the expected type.
        if (!sizing) return 100.0;
        sizing->data = item;
        sizing->updateUI();
        return sizing->frame().height();
    }
    case RowKind::None:
        break;
    }
    // Rows of an unknown section type take no room.
    return 0.0;
}

std::optional<double> RLDestinationPOIViewController::heightForHeaderInSection(ui::TableView&, int section) {
    const auto* s = sectionAt(section);
    // A title over no rows (a point without any basic information) is not drawn.
    return s && !s->title.empty() && !s->data.empty() ? kSectionHeaderHeight : 0.0;
}

std::shared_ptr<ui::View> RLDestinationPOIViewController::viewForHeaderInSection(ui::TableView&, int section) {
    const auto* s = sectionAt(section);
    const double width = view()->bounds().width();
    // The same conditions as in heightForHeaderInSection, so a header view is built just where
    // room is left for it.
    if (!s || s->title.empty() || s->data.empty()) return ui::View::create(ui::Rect(0, 0, width, 0));
    auto header = RLDestinationPOISectionHeader::create();
    header->setFrame(ui::Rect(0, 0, width, kSectionHeaderHeight));
    header->data = ui::Value(Json{{"title", s->title}});
    header->updateUI();
    return header;
}

// ---- Selection ----

void RLDestinationPOIViewController::push(const std::shared_ptr<ui::ViewController>& screen) {
    // Does nothing outside a navigation controller or without a screen, so callers need not check
    // either.
    if (auto nav = navigationController(); nav && screen) nav->pushViewController(screen, true);
}

void RLDestinationPOIViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto* section = sectionAt(indexPath.section);
    if (!section) return;
    // The point's name serves as the title passed along with the opened screen.
    const std::string title = poi ? poi->name : "";
    switch (kindAt(indexPath)) {
    case RowKind::Footer:
        // A footer opens the full list of its section: reviews for type 2, nearby places for type
        // 3. Footers of other types open nothing.
        if (section->type == 2) {
            trackEvent(3, {});
            push(shell::screenOrPlaceholder("RLDestinationReviewListViewController", {{"poi", ui::Value(poi)}}, title));
        } else if (section->type == 3) {
            trackEvent(4, {});
            push(shell::screenOrPlaceholder("RLPhoneDestinationPOITabCollectionViewController",
                                            {{"data", ui::Value(poi)}, {"selectedSubItemIndex", ui::Value(0)},
                                             {"hasActivity", ui::Value(false)}},
                                            title));
        }
        return;
    case RowKind::Review:
    case RowKind::ReviewLine:
        // A touched review opens the whole list, the same page as the footer, but without counting
        // an event.
        push(shell::screenOrPlaceholder("RLDestinationReviewListViewController", {{"poi", ui::Value(poi)}}, title));
        return;
    case RowKind::NearbySingle:
    case RowKind::NearbyDouble:
        // A double row holds two points, so the index path alone cannot say which one is meant.
        // The page opens `childrenPOI`, and nothing when that is not set.
        if (childrenPOI)
            push(shell::screenOrPlaceholder(kClassName, {{"data", ui::Value(childrenPOI)}}, childrenPOI->name));
        return;
    case RowKind::BasicInfo:
    case RowKind::BasicInfoLine:
        break;
    case RowKind::Info:
    case RowKind::None:
        return;
    }
    const ui::Value item = itemAt(indexPath);
    // From here on only basic information rows are left, and these are JSON objects; any other
    // value ends here.
    auto row = item.get<Json>();
    if (!row || !row->is_object()) return;
    // The row's own type picks the action: 1 the description, 2 the map, 8 a telephone call, 9 the
    // website. The event numbers are a separate series, so row type 8 is counted as event 7 and 9
    // as event 8.
    const int kind = static_cast<int>(core::intValue(*row, "type"));
    const std::string content = core::stringValue(*row, "content");
    switch (kind) {
    case 1:
        trackEvent(1, {});
        push(shell::screenOrPlaceholder("RLDestinationPOIDescriptionViewController", {{"poi", ui::Value(poi)}}, title));
        break;
    case 2:
        trackEvent(2, {});
        push(shell::screenOrPlaceholder("RLDestinationPlaceMapViewController",
                                        {{"place", ui::Value(std::static_pointer_cast<OstraPlace>(poi))}}, title));
        break;
    case 8:
        trackEvent(7, {});
        makePhoneCall(content);
        break;
    case 9: {
        trackEvent(8, {});
        // Text that makes no URL opens no page, though the touch has been counted by then.
        if (auto url = core::Url::fromString(core::format("%@", content)))
            push(shell::screenOrPlaceholder("RLWebViewController", {{"data", ui::Value(*url)}}, title));
        break;
    }
    default:
        break;  // how to get there, opening time, fee, time to spend: nothing to open
    }
}

// ---- Telephone ----

std::vector<std::string> RLDestinationPOIViewController::phoneNumbers(const std::string& text) {
    // Works on a copy in which wide commas become plain ones, so one split handles both. The wide
    // comma takes three bytes in UTF-8 and its replacement one, and the search goes on just behind
    // the new comma.
    std::string plain = text;
    const std::string wide = "，";
    for (size_t at = plain.find(wide); at != std::string::npos; at = plain.find(wide, at + 1))
        plain.replace(at, wide.size(), ",");
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound includes the end of the text; the last piece sets start to size + 1, which ends
    // the loop.
    while (start <= plain.size()) {
        size_t end = plain.find(',', start);
        if (end == std::string::npos) end = plain.size();
        std::string part = plain.substr(start, end - start);
        // Pieces without anything to dial are dropped, the others kept as written for the action
        // sheet. "010-1234,ext,5678" gives "010-1234" and "5678".
        if (!dialString(part).empty()) parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

// Keeps digits, '*', '#' and ',' and drops the rest, so "010-1234 5678" becomes "01012345678". An
// empty result means there is nothing to dial.
std::string RLDestinationPOIViewController::dialString(const std::string& number) {
    std::string out;
    for (char c : number)
        if ((c >= '0' && c <= '9') || c == '*' || c == '#' || c == ',') out.push_back(c);
    return out;
}

void RLDestinationPOIViewController::makePhoneCall(const std::string& text) {
    auto app = ui::Application::sharedApplication();
    // Asked first, so that a device unable to call shows the message at once and offers no choice
    // of numbers.
    if (!app || !app->canOpenURL("tel://")) {
        ui::Toast::show(core::localized("DESTINATION_PLACE_POI_NOPHONE"), ui::ToastPosition::Center, 2000);
        return;
    }
    const auto parts = phoneNumbers(text);
    if (parts.empty()) {
        ui::Toast::show(core::localized("DESTINATION_PLACE_POI_NOPHONE"), ui::ToastPosition::Center, 2000);
        return;
    }
    // One number is called directly; the sheet appears only when there is a choice.
    if (parts.size() == 1) {
        callNumber(parts.front());
        return;
    }
    std::weak_ptr<RLDestinationPOIViewController> weak = sharedAs<RLDestinationPOIViewController>();
    RLActionSheet::showWithTitle(
        core::localized("DESTINATION_PLACE_POI_CALL"), view(), core::localized("CANCEL"), std::nullopt, parts,
        [weak, parts](int index, RLActionSheet&) {
            auto self = weak.lock();
            // An index outside the list, such as a negative one, calls nothing.
            if (self && index >= 0 && static_cast<size_t>(index) < parts.size())
                self->callNumber(parts[static_cast<size_t>(index)]);
        },
        nullptr);
}

void RLDestinationPOIViewController::callNumber(const std::string& number) {
    // The spoken form is reduced to dialable characters only here, so the sheet can show the
    // number as it was written.
    const std::string dial = dialString(number);
    if (dial.empty()) return;
    if (auto app = ui::Application::sharedApplication()) {
        // The warning leaves out the number itself.
        if (!app->openURL("tel://" + dial)) core::logWarning(kPOIPageLog, "no app takes the telephone number");
    }
}

// ---- Want to go, cover, editor ----

void RLDestinationPOIViewController::onBookmark() {
    auto model = OstraModel::sharedInstance();
    // Marking needs a signed-in user. The prompt ends this tap, so the user has to tap again after
    // signing in.
    if (!model->currentUserInfo()) {
        model->showLoginPrompt();
        return;
    }
    if (!poi) return;
    // Fixed at the time of the tap: the event and the message need to know the direction after the
    // request, when the flag may have changed.
    const bool removing = poi->inMyWishList;
    std::weak_ptr<RLDestinationPOIViewController> weak = sharedAs<RLDestinationPOIViewController>();
    // A load may replace the page's point while the request runs; the handler must still speak of
    // the point that was marked.
    auto marked = poi;
    auto done = [weak, marked, removing] {
        auto self = weak.lock();
        if (!self) return;
        if (auto bookmark = self->btnBookmark.lock()) bookmark->setSelected(marked->inMyWishList);
        // The base's trackEvent is named in full because this class's own function of that name
        // takes an event number and hides it.
        self->RLViewController::trackEvent("我想去", removing ? "关闭" : "打开", Json());
        ui::Toast::show(core::localizedFormat(removing ? "REMOVED_FROM_WISHLIST" : "ADDED_TO_WISHLIST", marked->name),
                        ui::ToastPosition::Center, 2000);
    };
    // A failure keeps the button as it was.
    if (removing)
        poi->cancelWishToGoSucceedBlock(done, nullptr);
    else
        poi->markWishToGoSucceedBlock(done, nullptr);
}

// Reached by a tap on the cover area and by pulling the table down far enough.
void RLDestinationPOIViewController::tapCoverRecognizerHandler() {
    push(shell::screenOrPlaceholder("RLDestinationPlaceExplorePhotoViewController",
                                    {{"place", ui::Value(std::static_pointer_cast<OstraPlace>(poi))}},
                                    poi ? poi->name : ""));
}

void RLDestinationPOIViewController::onWriteReview(int senderTag) {
    // Event 5 is the button in the header row, 6 the floating one.
    trackEvent(senderTag == kPOIHeaderWriteReviewTag ? 5 : 6, {});
    // Set before the editor is pushed, so that viewWillAppear finds it when the user comes back
    // and loads the reviews again.
    reloadOnReturn = true;
    push(shell::screenOrPlaceholder("RLReviewEditViewController", {{"poi", ui::Value(poi)}},
                                    core::localized("RLREVIE_ADD_TITLE")));
}

// Turns the page's own event numbers into the names and labels to be counted: 1, 2, 7 and 8 are
// basic information rows told apart by the JSON, 3 and 4 the section footers, 5 and 6 the ways to
// write a review. An unknown number counts nothing.
void RLDestinationPOIViewController::trackEvent(int event, const ui::Value&) {
    switch (event) {
    case 1: RLViewController::trackEvent(kPOIPageEvent, "基本信息", Json{{"type", "概览"}}); break;
    case 2: RLViewController::trackEvent(kPOIPageEvent, "基本信息", Json{{"type", "住址"}}); break;
    case 3: RLViewController::trackEvent(kPOIPageEvent, "更多点评", Json()); break;
    case 4: RLViewController::trackEvent(kPOIPageEvent, "全部附近地点", Json()); break;
    case 5: RLViewController::trackEvent(kPOIAddReviewEvent, "POI详情页-(上方)", Json()); break;
    case 6: RLViewController::trackEvent(kPOIAddReviewEvent, "POI详情页-(浮层)", Json()); break;
    case 7: RLViewController::trackEvent(kPOIPageEvent, "基本信息", Json{{"type", "联络方式"}}); break;
    case 8: RLViewController::trackEvent(kPOIPageEvent, "基本信息", Json{{"type", "官方网站"}}); break;
    default: break;
    }
}

// ---- Scrolling ----

void RLDestinationPOIViewController::layoutCover(double y) {
    // A negative offset means the table is pulled down. At y = -30 the cover stays at the top and
    // is 30 taller; at y = 50 it keeps its height and its top moves to -50.
    coverY_ = y < 0 ? y : 0;
    coverHeight_ = y < 0 ? kCoverHeight - y : kCoverHeight;
    if (auto cover = coverView.lock()) {
        // The cover follows the table up, and stretches when pulled down.
        cover->setFrame(ui::Rect(0, y < 0 ? 0 : -y, cover->frame().width(), coverHeight_));
    }
}

void RLDestinationPOIViewController::updateToolbar(double y) {
    auto bar = bgToolbar.lock();
    auto title = lblTitle.lock();
    if (!bar || !title) return;
    const std::string name = poi ? poi->name : "";
    // The bar and title fade in together, from 0 at kTitleFadeStart to 1 after kTitleFadeLength;
    // halfway along that length alpha is 0.5, and beyond it min holds it at 1.
    if (y > kTitleFadeStart) {
        const double alpha = std::min(1.0, (y - kTitleFadeStart) / kTitleFadeLength);
        bar->setAlpha(alpha);
        title->setAlpha(alpha);
        title->setText(name);
    }
    // Once the cover has scrolled past, the bar is solid whatever the fade gave.
    if (y >= kCoverHeight) {
        bar->setAlpha(1);
    } else if (y <= 0) {
        bar->setAlpha(0);
        // At the top the title disappears by losing its text, as its alpha is not changed here.
        title->setText("");
    }
}

// Shows the floating button only where no other section's header or the point's own row is in
// view. It reads the table's current layout, so it has to run again on every scroll.
void RLDestinationPOIViewController::updateWriteReviewButton() {
    auto write = btnWriteReview.lock();
    auto list = table();
    if (!write || !list) return;
    const double y = list->contentOffset().y;
    // In the table's content coordinates, the same as the header and row rectangles it is compared
    // with below.
    const ui::Rect visible(0, y, list->bounds().width(), list->bounds().height());
    bool hide = false;
    for (int s = 0; s < static_cast<int>(poiDetailArray.size()); ++s) {
        const auto& section = poiDetailArray[static_cast<size_t>(s)];
        // The review section does not hide the button, since that is where writing one belongs.
        if (section.type == 2) continue;
        // A visible header of the point's header, information or nearby
        // sections, or the point's own header row, hides the button.
        if (!section.title.empty() && list->rectForHeaderInSection(s).intersects(visible)) hide = true;
        if (section.type == 0 && !section.data.empty() &&
            list->rectForRowAtIndexPath(ui::IndexPath::forRow(0, s)).intersects(visible))
            hide = true;
    }
    // The largest offset without bouncing: content of 1500 in a table 600 high gives 900. Content
    // shorter than the table gives a negative value, and the button then stays hidden.
    const double scrollable = list->contentSize().height - list->bounds().height();
    // Both ends are left out, so the button is hidden at the very top, at the bottom and while
    // bouncing beyond them. Three reviews are not enough to show it, four are.
    const bool show = !hide && y > 0 && y < scrollable && poi && poi->reviewCount > 3;
    write->setHidden(!show);
}

void RLDestinationPOIViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    const double y = scrollView.contentOffset().y;
    layoutCover(y);
    updateToolbar(y);
    updateWriteReviewButton();
}

// Looks at the offset when the finger lifts, so pulling down and easing back before letting go
// opens nothing.
void RLDestinationPOIViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    // Pulled down far enough: the photos.
    if (scrollView.contentOffset().y < kPhotoWallPull) tapCoverRecognizerHandler();
}

// The trip page's table (the header section and the day sections), its
// header card, the counts of points of interest, the header map and the
// full-screen map it opens, and the bar items.
#include <algorithm>

#include "app/category/RLMileageText.h"
#include "app/category/MKMapView+GLogo.h"
#include "app/category/NSString+Ostra.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/category/UIView+Hierarchy.h"
#include "app/feed/RLBanner.h"
#include "app/map/OstraCustomAnnotationMap.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLReview.h"
#include "app/model/TripDates.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "app/shell/OstraFullScreenController.h"
#include "app/trip/OstraTripSmartDays.h"
#include "app/trip/OstraTripViewController.h"
#include "app/trip/OstraWaypointCell.h"
#include "app/trip/RLTripViewPOILabel.h"
#include "app/trip/RLTripViewPlaceLabel.h"
#include "app/trip/RLWaypointReviewCell.h"
#include "app/trip/TripDayHeader.h"
#include "app/widgets/OstraComponentsView.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationItem.h"

namespace {

const gfx::Color kTableGold = gfx::RGB(168, 145, 94);
const gfx::Color kTableGrey = gfx::RGB(153, 153, 153);
// The cream of the window the page shows through.
const gfx::Color kDayHeaderBackground = gfx::RGB(251, 247, 237);

// The first two identifiers each stand for a single cell, because each holds the page's one header
// view or one counts view. Waypoint cells share the third and are reused freely.
constexpr const char* kTripInfoCell = "tripinfoview";
constexpr const char* kTripPOICell = "trippoiview";
constexpr const char* kWaypointCell = "waypointcell";

// Builds a text piece of the mileage row in the shared grey; the cup, which is a picture without
// text, is put together in renderHeader.
std::shared_ptr<OstraAttrItem> attrItem(std::string text, gfx::FontPtr font, gfx::Point margin) {
    auto item = std::make_shared<OstraAttrItem>();
    item->text = std::move(text);
    item->font = std::move(font);
    item->margin = margin;
    item->color = kTableGrey;
    return item;
}

// The dash keeps positions apart that would otherwise read the same: section 1 row 12 gives
// "1-12", section 11 row 2 gives "11-2".
std::string indexPathText(const ui::IndexPath& indexPath) {
    return std::to_string(indexPath.section) + "-" + std::to_string(indexPath.row);
}

}  // namespace

// ---- Sections and rows ----

const std::vector<OstraDay::Item>& OstraTripViewController::rowsOfSection(int section) {
    // An empty list that outlives the call, so a reference can be returned for section 0, a
    // missing day or a page without days. Day sections count from 1: section 3 shows days[2].
    // References into sectionRows_ end when that list is cleared or rebuilt, so callers must not
    // keep them.
    static const std::vector<OstraDay::Item> kNone;
    if (!smartDaysObj_ || section < 1) return kNone;
    const auto& days = smartDaysObj_->daysContainsTipsAndWaypoints();
    // Only the number of days is compared. Newly arrived days are noticed here, but a change
    // within a day is not; reloadTable clears the lists so that the next ask builds them again.
    if (sectionRows_.size() != days.size()) {
        // Made once per load: a day's merged list is built afresh on every ask.
        sectionRows_.clear();
        for (const auto& day : days) sectionRows_.push_back(day->waypointsAndTips());
    }
    const size_t index = static_cast<size_t>(section - 1);
    return index < sectionRows_.size() ? sectionRows_[index] : kNone;
}

// Gives null for the header section, a row out of range and a row that holds a tip, so callers
// need just one check.
std::shared_ptr<OstraWaypoint> OstraTripViewController::waypointAt(const ui::IndexPath& indexPath) {
    const auto& rows = rowsOfSection(indexPath.section);
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= rows.size()) return nullptr;
    const auto* waypoint = std::get_if<std::shared_ptr<OstraWaypoint>>(&rows[static_cast<size_t>(indexPath.row)]);
    return waypoint ? *waypoint : nullptr;
}

void OstraTripViewController::reloadTable() {
    // Must come before the reload, which asks for rows and would otherwise be answered from the
    // old lists.
    sectionRows_.clear();
    if (table) table->reloadData();
}

int OstraTripViewController::numberOfSectionsInTableView(ui::TableView&) {
    // Rows and headers need both the trip and its grouped days, so with either one absent the
    // table stays empty, header cards included.
    if (!trip_ || !smartDaysObj_) return 0;
    // One section for the header cards, then one for each day: five days give six sections.
    return 1 + static_cast<int>(smartDaysObj_->daysContainsTipsAndWaypoints().size());
}

int OstraTripViewController::numberOfRowsInSection(ui::TableView&, int section) {
    if (section == 0) return 2;
    return static_cast<int>(rowsOfSection(section).size());
}

std::shared_ptr<ui::TableViewCell> OstraTripViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        const bool card = indexPath.row == 0;
        const std::string identifier = card ? kTripInfoCell : kTripPOICell;
        auto cell = table.dequeueReusableCellWithIdentifier(identifier);
        if (!cell) {
            cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
            cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
            cell->setBackgroundColor(gfx::Color::clear());
            // A view has one parent at a time, so adding the card to a new cell takes it out of
            // any earlier one. A dequeued cell got its card when it was made and needs nothing
            // more.
            cell->contentView()->addSubview(card ? tripInfo : poiInfoView);
        }
        return cell;
    }
    const auto& rows = rowsOfSection(indexPath.section);
    const size_t row = static_cast<size_t>(indexPath.row);
    // The table must always get a cell, so a row beyond the list becomes a blank one;
    // heightForRowAtIndexPath gives the same row no height.
    if (row >= rows.size()) return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    // Only the last row of the last section ends the time line. With three days that is section 3,
    // as there are four sections; the last row of section 2 still draws its line on towards the
    // next day.
    const bool lastOfTrip = indexPath.section == numberOfSectionsInTableView(table) - 1 && row + 1 == rows.size();
    if (const auto* waypoint = std::get_if<std::shared_ptr<OstraWaypoint>>(&rows[row])) {
        auto cell =
            std::dynamic_pointer_cast<OstraWaypointCell>(table.dequeueReusableCellWithIdentifier(kWaypointCell));
        // No cell to reuse, or one of another class, leads here; the new one carries the same
        // identifier, so it can be dequeued later.
        if (!cell) cell = OstraWaypointCell::create(kWaypointCell);
        cell->setWaypoint(*waypoint);
        cell->setClickPhotoGoToGalleryMode(true);
        cell->setBackgroundColor(gfx::Color::clear());
        cell->hasTimeLine(!lastOfTrip);
        return cell;
    }
    // Whatever is not a waypoint is taken to be a review. A third kind of item in the variant
    // would make std::get throw here and in heightForRowAtIndexPath.
    const auto& tip = std::get<std::shared_ptr<RLReview>>(rows[row]);
    auto dequeued =
        table.dequeueReusableCellWithIdentifier(RLTableViewCell::reuseIdentifierOf<RLWaypointReviewCell>(), indexPath);
    auto cell = std::dynamic_pointer_cast<RLWaypointReviewCell>(dequeued);
    // A cell of an unexpected class is handed over unfilled, as the table needs some cell for the
    // row.
    if (!cell) return dequeued;
    cell->data = ui::Value(tip);
    cell->updateUI();
    cell->updateBottombar(!lastOfTrip);
    return cell;
}

std::optional<double> OstraTripViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        // One point less than the view, so its lowest point reaches into the next row: 270 gives
        // 269.
        if (indexPath.row == 0) return tripInfo->frame().height() - 1;
        // renderPOIs sets this height, so it has to run before the table is reloaded, the order
        // modelDidLoad keeps.
        return poiInfoView->frame().height();
    }
    const auto& rows = rowsOfSection(indexPath.section);
    const size_t row = static_cast<size_t>(indexPath.row);
    if (row >= rows.size()) return 0.0;
    if (const auto* waypoint = std::get_if<std::shared_ptr<OstraWaypoint>>(&rows[row])) {
        const std::string key = indexPathText(indexPath);
        // The key is a position, not a waypoint, so an entry holds only as long as the same
        // content stays at that section and row.
        if (auto cached = cellHeightCache_.find(key); cached != cellHeightCache_.end()) return cached->second;
        double height = OstraWaypointCell::heightForWaypoint(*waypoint);
        if (row == 0) height -= 1;  // the day header's rule takes the point
        cellHeightCache_[key] = height;
        return height;
    }
    // Heights of tips are worked out on every ask and do not enter the cache.
    return RLWaypointReviewCell::heightWithDate(std::get<std::shared_ptr<RLReview>>(rows[row]));
}

std::shared_ptr<ui::View> OstraTripViewController::viewForHeaderInSection(ui::TableView&, int section) {
    if (section == 0 || !smartDaysObj_ || !trip_) return nullptr;
    const auto& days = smartDaysObj_->daysContainsTipsAndWaypoints();
    // Section 0 has already returned above, so the subtraction cannot go below zero; section 1
    // leads to days[0].
    const size_t index = static_cast<size_t>(section - 1);
    if (index >= days.size()) return nullptr;
    // Opaque: the header stays pinned while the rows scroll under it, and its picture covers only the bar.
    return TripDayHeader::make(*days[index], kDayHeaderBackground, trip_->datesTimeZone(), trip_->startDate());
}

std::optional<double> OstraTripViewController::heightForHeaderInSection(ui::TableView&, int section) {
    // The header cards get no header, in step with the null view above; each day section gets the
    // same fixed height.
    return section == 0 ? 0 : kSectionHeaderHeight;
}

std::shared_ptr<ui::View> OstraTripViewController::viewForFooterInSection(ui::TableView&, int section) {
    if (section != 0) return nullptr;
    // An empty, clear strip that sets the header cards apart from the first day.
    // heightForFooterInSection uses the same constant, so view and room agree.
    auto footer = ui::View::create({0, 0, 320, kHeaderFooterHeight});
    footer->setBackgroundColor(gfx::Color::clear());
    return footer;
}

std::optional<double> OstraTripViewController::heightForFooterInSection(ui::TableView&, int section) {
    return section == 0 ? kHeaderFooterHeight : 0;
}

// ---- Rendering ----

void OstraTripViewController::modelDidLoad() {
    // Can run more than once for a page: the header, counts and rows are made anew, while checks
    // on bannerView and trackRequested_ keep the banner and the track request from being repeated.
    OstraViewControllerBase::modelDidLoad();
    if (!trip_ || !isViewLoaded()) return;
    trip_->changedInServer = false;
    renderHeader();

    // Goes before the reload, since the second row's height is read from the view that this call
    // resizes.
    renderPOIs();
    reloadTable();
    // A jump and the reading position wait for the whole trip's rows.
    if (!isReadingDays()) {
        // With no waypoint asked for, the call does nothing. The reset that follows makes the jump
        // happen once, so a later load does not pull the reader back.
        scrollWaypointToVisible(waypointScrollTo_);
        waypointScrollTo_.reset();
    }

    bookmarkButton->setBackgroundImage(NoCache::imageNamedWithoutCache("tripview_bookmark.png"));
    tripbarBookmarkBtn->setSelected(trip_->isRecommended());
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    // Without a signed-in user, or without an owner on the trip, nobody counts as the owner and
    // the button keeps its bookmark look.
    const bool owner = user && trip_->userInfo && user->userId == trip_->userInfo->userId;
    if (owner) {
        // The owner's button edits the trip.
        tripbarBookmarkBtn->setImage(NoCache::imageNamedWithoutCache("trip_new_edit.png"));
        tripbarBookmarkBtn->setImage(NoCache::imageNamedWithoutCache("trip_new_edit_hl.png"),
                                     ui::ControlStateHighlighted);
        // The trip may be marked as selected just above; without its own picture for that state
        // the button falls back to the edit icon instead of showing the bookmark.
        tripbarBookmarkBtn->setImage(nullptr, ui::ControlStateSelected);
        tripbarBookmarkBtn->accessibilityLabel = "edit";
    }
    setNavItems();

    const int replies = trip_->replyCount();
    // The badge has room for a single character: no replies give an empty text, 7 gives "7" and 10
    // or more give "N".
    tripbarReplyCountLabel->setText(replies == 0 ? "" : replies <= 9 ? std::to_string(replies) : "N");

    if (trackpointsLoaded_) {
        renderMap();
    } else {
        // The flag keeps a repeated load from asking for the track again while the first request
        // is under way. Until the track is there the spinner replaces the play sign; renderMap
        // swaps them back.
        if (!trackRequested_) loadTrackPoints();
        mapPlay->setHidden(true);
        mapLoading->setHidden(false);
    }
    updateOfflineButton();

    // Done once: the offset is lowered by the banner's height below, and doing that on every load
    // would push the rows down each time.
    if (banner_ && !bannerView) {
        bannerView = RLAdBannerView::create();
        bannerView->delegate = std::static_pointer_cast<RLAdBannerDelegate>(self());
        // On the table's top edge, in the room its inset leaves: the route
        // map above stays uncovered.
        auto frame = bannerView->frame();
        // With the table at y 150 the banner starts at 149.5, half a point over the map's lower
        // edge, which leaves no gap between them.
        bannerView->setFrame({frame.origin.x, table->frame().origin.y - 0.5, frame.size.width, frame.size.height});
        std::optional<std::string> url;
        if (banner_->bannerImageUrl) url = banner_->bannerImageUrl->absoluteString();
        ImageCache::setImageWithUrlFromImageCache(bannerView->bannerImageView(), url, nullptr);
        view()->addSubview(bannerView);
        auto inset = table->contentInset();
        inset.top = kBannerInset;
        table->setContentInset(inset);
        auto offset = table->contentOffset();
        // The inset alone makes room without moving what is shown. Lowering the offset by the same
        // amount slides the rows down with it: an offset of 0 becomes -kBannerInset and the first
        // row starts right below the banner.
        table->setContentOffset({0, offset.y - kBannerInset});
    }
    // Follows the banner block, which shifts the offset itself; a position restored earlier would
    // be moved off its place.
    if (!isReadingDays()) restoreReadingPosition();
}

// Uses the trip without a check, so the caller must have made sure there is one, as modelDidLoad
// does.
void OstraTripViewController::renderHeader() {
    const bool chinese = Gotham::chineseInterface();
    avatarImage->setImage(nullptr);
    std::optional<std::string> avatar;
    if (trip_->userInfo && trip_->userInfo->avatar_m) avatar = trip_->userInfo->avatar_m->absoluteString();
    ImageCache::setImageOrPlaceholder(avatarImage, avatar, NoCache::imageNamedWithoutCache("avatar_placeholder.png"));
    timeLineView->setHidden(false);
    ongoingTag->setHidden(trip_->endDate.has_value());

    // Items are appended below, so without clearing them a second load would show the cup and the
    // figure twice.
    mileageLabel->clearItems();
    auto cup = std::make_shared<OstraAttrItem>();
    cup->image = NoCache::imageNamedWithoutCache("mileage_cup_blue.png");
    cup->margin = {8, 2};
    mileageLabel->appendItem(cup);
    // The figure is left out in one case only, a current trip with no mileage yet, which shows
    // just the cup. A trip that is not current gets its figure even at zero.
    if (trip_->mileage > 0 || !trip_->isCurrentTrip()) {
        const std::string figure = RLMileageText::figure(trip_->mileage, RLMileageText::interfaceLanguage());
        const std::string unit = RLMileageText::unitAfter(figure);
        mileageLabel->appendItem(attrItem(figure, Gotham::gothamBookWithSize(14), {2, -2}));
        mileageLabel->appendItem(attrItem(unit, Gotham::gothamBookWithSize(10, unit), {0, 0}));
    }
    // Lays the items out first, because only then is the row's width known. It is then widened by
    // 8 and centred: a row of 72 becomes 80 wide and starts at (320 - 80) / 2 = 120. Its white
    // background hides that stretch of the rule.
    mileageLabel->renderWithLeft(0, 233, 20);
    auto row = mileageLabel->frame();
    const double width = row.size.width + 8;
    mileageLabel->setFrame({(320 - width) / 2, row.origin.y, width, row.size.height});

    tripNameLabel->setText(trip_->name().value_or(""));

    const std::string start = TripDates::startText(*trip_, "yyyy.MM.dd");
    // The trip's own count, as every list shows it; a page grouped over more
    // days than the count knows (the running trip) shows them all.
    const int shownDays = std::max(trip_->daysShown(), smartDaysObj_ ? smartDaysObj_->lastDays() : 0);
    const std::string days =
        Ostra::pluralStringForNumber(static_cast<uint64_t>(shownDays), core::localized("N_DAYS_PLURAL"));
    if (trip_->recommenCount() != 0) {
        // Those who keep the trip, worded as every list words them.
        const std::string keepers = Ostra::localizedCount("N_BOOKMARKS_PLURAL", std::max(0, trip_->recommenCount()));
        dateLabel->setText(core::format("%@ %@  |  %@", start, days, keepers));
    } else {
        dateLabel->setText(core::format("%@ %@", start, days));
    }

    bool located = false;
    // One waypoint with an address is enough to show the places band, so the search stops at the
    // first.
    if (smartDaysObj_)
        for (const auto& point : smartDaysObj_->waypointsWithCoordinage())
            if (point->formattedAddress()) {
                located = true;
                break;
            }
    locationCover->setHidden(!located);
    // The cities stand in one line with a bullet between them, as in "A • B"; a single city gets
    // no bullet.
    locationLabel->setText(located ? core::join(trip_->cities, " \u2022 ") : "");
    (void)chinese;

    bookmarkCountLabel->setText(std::to_string(trip_->recommenCount()));
}

OstraTripViewController::HeaderCounts OstraTripViewController::headerCounts() const {
    if (!trip_) return {};
    // The values are filled in by position, so their order has to match the order of the fields in
    // HeaderCounts. Two neighbours swapped would still compile and show the wrong figures.
    return {trip_->flightsCount, trip_->hotelsCount, trip_->attractionsCount, trip_->resturantsCount, trip_->shopCount};
}

void OstraTripViewController::renderPOIs() {
    // Works on its own copy of the list, as removing a view changes the parent's. Only the two
    // label classes are taken out, so the white card behind them stays; without this step each
    // load would lay new labels over the old.
    for (auto subviews = poiInfoView->subviews(); const auto& view : subviews)
        if (std::dynamic_pointer_cast<RLTripViewPOILabel>(view) ||
            std::dynamic_pointer_cast<RLTripViewPlaceLabel>(view))
            view->removeFromSuperview();
    if (!trip_) return;
    const HeaderCounts counts = headerCounts();
    auto flights = RLTripViewPOILabel::create({27, 0, 123, 27});
    flights->setPOICount(counts.flights, static_cast<int>(RLTripPOIKind::Flight));
    poiInfoView->addSubview(flights);
    auto hotels = RLTripViewPOILabel::create({170, 0, 123, 27});
    hotels->setPOICount(counts.hotels, static_cast<int>(RLTripPOIKind::Hotel));
    poiInfoView->addSubview(hotels);

    // The next free y, from which the view's height follows as y + 27. Flights and hotels alone
    // give 68; a second row of counts gives 75 + 27 = 102; places without that row give 41 + 39 +
    // 27 = 107; both together give 141.
    double y = 41;
    if (counts.attractions + counts.restaurants + counts.shops >= 1) {
        auto attractions = RLTripViewPOILabel::create({27, 35, 123, 27});
        attractions->setPOICount(counts.attractions, static_cast<int>(RLTripPOIKind::Attraction));
        poiInfoView->addSubview(attractions);
        auto second = RLTripViewPOILabel::create({170, 35, 123, 27});
        // Restaurants and shops share one slot, and restaurants win it. Counts of 2 and 4 show the
        // restaurants, 0 and 4 show the shops, and 0 and 0 show the restaurants with zero beside
        // the attractions.
        if (counts.restaurants >= 1 || counts.shops < 1)
            second->setPOICount(counts.restaurants, static_cast<int>(RLTripPOIKind::Restaurant));
        else
            second->setPOICount(counts.shops, static_cast<int>(RLTripPOIKind::Shop));
        poiInfoView->addSubview(second);
        y = 75;
    }
    if (!trip_->countries.empty() || !trip_->cities.empty()) {
        auto places = RLTripViewPlaceLabel::create({26, y, 268, 27});
        places->setCountries(trip_->countries, trip_->cities);
        poiInfoView->addSubview(places);
        y += 39;
    }
    auto frame = poiInfoView->frame();
    // Only the height changes. The table reads it when it next asks for row heights, so a reload
    // has to follow for it to show.
    poiInfoView->setFrame({frame.origin.x, frame.origin.y, frame.size.width, y + 27});
}

void OstraTripViewController::renderMap() {
    RL_ASSERT_MAIN_THREAD();
    if (!map || !trip_) return;
    mapPlay->setHidden(false);
    mapLoading->setHidden(true);
    // The end is marked only on a trip that has an end date; a running one has no last point yet.
    map->showEndpoint = trip_->endDate.has_value();
    auto points = allPoints();
    // Set before the zoom below, which fits the view to the map's own list of waypoints.
    map->setWaypoints(points);
    OstraCustomAnnotationMap::zoomToFitMapAnnotations(*map, map->waypoints(), false);
    if (map->map()) GLogo::avoidBlankMapTiles(*map->map());
}

// Gives null without a trip or when no screen could be made by that name, so the caller has to
// check before switching to it.
std::shared_ptr<ui::ViewController> OstraTripViewController::fullMapController() {
    if (!trip_) return nullptr;
    std::string avatar;
    if (trip_->userInfo && trip_->userInfo->avatar_m) avatar = trip_->userInfo->avatar_m->absoluteString();
    ScreenByName::Keys keys{
        {"avatarURL", ui::Value(avatar)}, {"waypoints", ui::Value(allPoints())}, {"tripInfo", ui::Value(trip_)}};
    // Sent only to turn the mark off for a trip without an end date; otherwise the screen keeps
    // its own default.
    if (!trip_->endDate) keys.emplace_back("showEndpoint", ui::Value(false));
    auto mapScreen = ScreenByName::make("OstraFullScreenMap", keys, kClassName);
    if (!mapScreen) return nullptr;
    auto container = OstraFullScreenController::initWithDefaultView();
    container->setController(mapScreen);
    return container;
}

// A tap ends in one of three ways: it is noted while the track is still missing, it brings an
// alert when no point has a usable position, or it opens the full-screen map.
void OstraTripViewController::doClickMap() {
    RL_ASSERT_MAIN_THREAD();
    if (!trackpointsLoaded_) {
        // Kept until the track is read, under the spinner over the map.
        mapTapPending_ = true;
        // Starts the reading only if nothing has asked for it yet. Without a trip nothing is
        // requested, and the tap is simply remembered.
        if (trip_ && !trackRequested_) loadTrackPoints();
        mapPlay->setHidden(true);
        mapLoading->setHidden(false);
        return;
    }
    // Cleared before anything opens, so a tap that has been answered does not count as waiting any
    // more.
    mapTapPending_ = false;
    auto points = allPoints();
    // A single valid coordinate is enough to open the map; null entries are passed over.
    const bool anyLocated = std::any_of(points->begin(), points->end(), [](const auto& point) {
        return point && geo::CoordinateIsValid(point->coordinate());
    });
    if (!anyLocated) {
        showAlert(core::localized("ERROR_NO_TRACKPOINTS"), "");
        return;
    }
    if (auto controller = fullMapController()) switchToController(controller, true);
}

// Fixed positions are set here, not shifts, so the method can be called again after each load
// without the badge or the icon wandering.
void OstraTripViewController::setNavItems() {
    auto count = tripbarReplyCountLabel->frame();
    tripbarReplyCountLabel->setFrame({14.5, 8, count.size.width, count.size.height});
    auto status = statusImageView->frame();
    statusImageView->setFrame({28, 7, status.size.width, status.size.height});
    // Added only if it is not on the button already, so repeated calls leave the view tree alone.
    if (statusImageView->superview() != downloadButton) downloadButton->addSubview(statusImageView);
    auto item = navigationItem();
    item->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(tripbarBackButton));
    // Nothing to like, comment on, share or download before a trip shows.
    if (!trip_) {
        // An empty list also removes buttons left from an earlier call; the back button set above
        // remains, so the page can be left without a trip.
        item->setRightBarButtonItems({});
        return;
    }
    // From the right edge: share, comments, like (or edit), download; the
    // owner's sheet after them.
    std::vector<ui::BarButtonItemPtr> right{
        ui::BarButtonItem::withCustomView(tripbarShareBtn), ui::BarButtonItem::withCustomView(tripbarReplyBtn),
        ui::BarButtonItem::withCustomView(tripbarBookmarkBtn), ui::BarButtonItem::withCustomView(downloadButton)};
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    // The same test as in modelDidLoad, so the edit icon and the extra button turn up for the same
    // user.
    if (trip_ && user && trip_->userInfo && user->userId == trip_->userInfo->userId)
        right.push_back(ui::BarButtonItem::withCustomView(tripbarMoreButton));
    item->setRightBarButtonItems(std::move(right));
}

// ---- Bringing a waypoint into view ----

void OstraTripViewController::scrollWaypointToVisible(const std::shared_ptr<OstraWaypoint>& waypoint) {
    // A null waypoint is ordinary here: modelDidLoad passes its stored one whether or not an
    // opener set it.
    if (!waypoint || !table || !smartDaysObj_) return;
    std::optional<ui::IndexPath> found;
    std::shared_ptr<OstraWaypoint> matched;
    const int sections = static_cast<int>(smartDaysObj_->daysContainsTipsAndWaypoints().size());
    for (int section = 1; section <= sections; ++section) {
        const auto& rows = rowsOfSection(section);
        for (size_t row = 0; row < rows.size(); ++row) {
            const auto* candidate = std::get_if<std::shared_ptr<OstraWaypoint>>(&rows[row]);
            if (!candidate || !*candidate) continue;
            // Ids count only when there is one: waypoints not uploaded all have 0.
            const bool sameId = waypoint->remoteId != 0 && (*candidate)->remoteId == waypoint->remoteId;
            // Comparing the pointers finds a waypoint that has no id yet. The loops go on after a
            // match, so if two rows match, the later one is used.
            if (sameId || *candidate == waypoint) {
                found = ui::IndexPath::forRow(static_cast<int>(row), section);
                matched = *candidate;
            }
        }
    }
    // Only needed when the row was found by id and holds another object than the opener's; if both
    // are the same object there is nothing to exchange.
    if (found && matched && matched != waypoint && matched->jsonDict()) {
        // The opener's object takes the row's place, filled like the row.
        Json dict = *matched->jsonDict();
        std::weak_ptr<OstraTripViewController> weak = self();
        const ui::IndexPath at = *found;
        // Runs in a later turn of the main queue, when the page may be gone, hence the weak
        // pointer. The data is copied, and replaceRow checks the position again, as the rows may
        // have changed by then.
        core::dispatchMain([weak, waypoint, dict, at, matched] {
            auto page = weak.lock();
            if (!page) return;
            // Filled before it enters the list, so the row never holds a waypoint without its
            // data.
            waypoint->setWithData(dict);
            page->replaceRow(at.section, static_cast<size_t>(at.row), waypoint);
        });
    }
    // A waypoint that is not in the table leads to the very first row, so the page scrolls to its
    // top.
    const ui::IndexPath target = found.value_or(ui::IndexPath::forRow(0, 0));
    auto rect = table->rectForRowAtIndexPath(target);
    // The rectangle is as tall as the table, so the row ends up near the top and not merely
    // somewhere in view. For a row at y 1000 in a table 354 high, it covers 354 points from 1000 -
    // kScrollMargin down.
    table->scrollRectToVisible({rect.origin.x, rect.origin.y - kScrollMargin, rect.size.width, table->frame().height()},
                               false);
}

void OstraTripViewController::replaceRow(int section, size_t row, std::shared_ptr<OstraWaypoint> waypoint) {
    if (!smartDaysObj_) return;
    const auto& days = smartDaysObj_->daysContainsTipsAndWaypoints();
    // Section 0 turns into a huge index through the unsigned cast and is refused by the check
    // below, so the header section can never be changed here.
    const size_t index = static_cast<size_t>(section - 1);
    if (index >= days.size()) return;
    // A copy, so the cached list stays whole until the day has been given the new rows. The call
    // also fills sectionRows_ if it was empty, which the indexed write at the end depends on.
    auto rows = rowsOfSection(section);
    if (row >= rows.size()) return;
    rows[row] = std::move(waypoint);
    // The day and the cached list both have to get the new rows: the day is what the list is
    // rebuilt from after a clear, the list is what the table reads until then. The copy is moved
    // away only after the day has used it.
    days[index]->setWaypointsAndTips(rows);
    sectionRows_[index] = std::move(rows);
}

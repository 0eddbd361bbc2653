/*
 * Turns a place into a paged list of trips. viewDidLoad builds the request path from the place,
 * the list base fetches it, and succeedCallback passes each answer to
 * RLDestinationTripsPage::readInto, which changes the base's travelList and returns the cursor
 * kept in moreDataIndex. That cursor drives hasMoreData() and, through it, the bottom inset, while
 * the number of trips held decides which row is a trip and which is the load-more row. Trip rows
 * are reused, so a cell sets every text, image and width again for the trip it is given. The place
 * has to be set before the view loads, because the path is built once.
 */
#include "app/destination/RLPhoneDestinationTripViewController.h"

#include <algorithm>
#include <cmath>

#include "app/category/NSString+Ostra.h"
#include "app/category/UILabel+Multiline.h"
#include "app/category/UIView+RLPosition.h"
#include "app/destination/DestinationScenes.h"
#include "app/destination/RLDestinationList.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraTrip.h"
#include "app/model/TripDates.h"
#include "app/net/OstraJsonResponse.h"
#include "app/net/OstraRequest.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/shell/ShellClasses.h"
#include "app/widgets/RLNumberFormatter.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"

namespace {
const gfx::Color kTripListBackground = gfx::RGB(251, 247, 237);
}  // namespace

// ---- A page of trips ----

uint64_t RLDestinationTripsPage::cursorValue(const Json* value) {
    if (!value || value->is_null()) return 0;
    // "<null>" is the text Cocoa prints for its null object, so it counts as no cursor just like a
    // real null.
    if (value->is_string() && value->get<std::string>() == "<null>") return 0;
    return core::toId(value, 0);
}

RLDestinationTripsPage RLDestinationTripsPage::read(const Json* answer) {
    RLDestinationTripsPage page;
    if (!answer || !answer->is_object()) return page;
    page.nextStart = cursorValue(core::field(*answer, "next_start"));
    // Entries that are no objects, or that OstraTrip cannot read, are dropped, so a page can hold
    // fewer trips than "items" has entries. The cursor is read separately and does not depend on
    // how many trips survive.
    for (const Json& entry : core::arrayValue(*answer, "items"))
        if (entry.is_object())
            if (auto trip = OstraTrip::travelInfoFromDict(entry)) page.trips.push_back(std::move(trip));
    return page;
}

std::optional<std::string> RLDestinationTripsPage::path(const OstraPlace& place) {
    auto base = RLDestinationList::placePath(place);
    if (!base) return std::nullopt;
    return *base + "trips/";
}

std::optional<uint64_t> RLDestinationTripsPage::readInto(OstraTravelListController& list, const OstraRequest& request,
                                                        const std::shared_ptr<OstraResponse>& response) {
    using List = OstraTravelListController;
    // Two kinds of answer touch the list. Any other tag returns nullopt, which tells
    // succeedCallback to leave its cursor alone; returning 0 instead would end the paging.
    if (request.tag != List::kPageTag && request.tag != List::kRefreshTag) return std::nullopt;
    auto json = std::dynamic_pointer_cast<OstraJsonResponse>(response);
    // A response that is missing or not JSON becomes a null answer, which read() turns into an
    // empty page with cursor 0. No separate error path is needed below.
    auto page = read(json ? json->responseJSON() : nullptr);
    if (request.tag == List::kPageTag) {
        // travelList is an optional: before the first page it is unset, and that page becomes the
        // list. Later pages go at the end, so 20 trips held plus a page of 20 gives 40, with the
        // older rows keeping their indexes.
        if (list.travelList)
            list.travelList->insert(list.travelList->end(), page.trips.begin(), page.trips.end());
        else
            list.travelList = std::move(page.trips);
        if (list.moreCell) list.moreCell->stopLoading();
    } else {
        // A refresh answers for the list from its start, so it replaces what is held; appending
        // would show the trips twice.
        list.travelList = std::move(page.trips);
    }
    return page.nextStart;
}

std::shared_ptr<OstraPlace> destinationPlaceFromKey(const std::string& key) {
    const auto slash = key.find('/');
    // Both sides of the first slash must have text: "/5", "12/" and "12" all give nullptr. Further
    // slashes stay part of the id, so "1/a/b" has the id "a/b".
    if (slash == std::string::npos || slash == 0 || slash + 1 >= key.size()) return nullptr;
    const std::string typeText = key.substr(0, slash);
    const std::string id = key.substr(slash + 1);
    for (char c : typeText)
        if (!core::isAsciiDigit(c)) return nullptr;
    // With digits only and at most four of them, std::stoi below can neither throw nor overflow.
    if (typeText.size() > 4) return nullptr;
    const int type = std::stoi(typeText);
    Json dict = {{"type", type}, {"name", ""}};
    // Type 1 keeps its id as text, whatever it contains; the other types need a number other than
    // 0. So "1/abc" names a place, "2/57" names one with the number 57, and "2/abc" gives nullptr.
    if (type == 1) {
        dict["id"] = id;
    } else {
        Json text = id;
        const uint64_t number = core::toId(&text, 0);
        if (number == 0) return nullptr;
        dict["id"] = number;
    }
    return OstraPlace::placeFromDict(dict);
}

// ---- The row ----

std::shared_ptr<RLPhoneDestTripCell> RLPhoneDestTripCell::create() {
    auto cell = std::make_shared<RLPhoneDestTripCell>(ui::TableViewCellStyle::Default, kClassName);
    cell->awakeFromNib();
    return cell;
}

std::string RLPhoneDestTripCell::getCountStr(const std::string& key, int64_t count) {
    // 99999 is still written in full; 100000 is the first count to be abbreviated. The real count
    // is passed in both cases, and only the text shown for the number differs.
    if (count < 100000) return Ostra::localizedCount(key, count);
    return Ostra::localizedCount(key, count, RLNumberFormatter::abbreviationStringWithNumber(static_cast<double>(count)));
}

void RLPhoneDestTripCell::awakeFromNib() {
    setFrame(ui::Rect(0, 0, 320, kHeight));
    RLTableViewCell::awakeFromNib();
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setBackgroundColor(kTripListBackground);
    auto content = contentView();
    content->setBackgroundColor(kTripListBackground);

    tripCoverImageView = ui::ImageView::create(ui::Rect(10, 6, 300, 126));
    tripCoverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    tripCoverImageView->setClipsToBounds(true);
    tripCoverImageView->setBackgroundColor(gfx::RGB(210, 206, 196));
    content->addSubview(tripCoverImageView);

    // Added after the cover and before the labels, so it darkens the picture but not the white
    // text that lies over it.
    shadowImageView = ui::ImageView::create(ui::Rect(10, 6, 300, 126));
    shadowImageView->setBackgroundColor(gfx::Color(0, 0, 0, 0.25));
    content->addSubview(shadowImageView);

    containerView = ui::View::create(ui::Rect(20, 16, 280, kTitleHeight));
    containerView->setBackgroundColor(gfx::Color::clear());
    content->addSubview(containerView);
    tripnameLabel = ui::Label::create(ui::Rect(0, 0, 280, kTitleHeight));
    tripnameLabel->setFont(gfx::Font::boldSystemFontOfSize(17));
    tripnameLabel->textColor = gfx::Color::white();
    tripnameLabel->numberOfLines = 0;
    tripnameLabel->setBackgroundColor(gfx::Color::clear());
    tripnameLabel->autoresizingMask = ui::ViewAutoresizingFlexibleHeight;
    Multiline::setVerticalPadding(tripnameLabel, 3);
    containerView->addSubview(tripnameLabel);

    auto whiteLabel = [&](const ui::Rect& frame, double size) {
        auto label = ui::Label::create(frame);
        label->setFont(gfx::Font::systemFontOfSize(size));
        label->textColor = gfx::Color::white();
        label->setBackgroundColor(gfx::Color::clear());
        content->addSubview(label);
        return label;
    };
    dateLabel = whiteLabel(ui::Rect(20, 104, 170, 18), 12);
    lblTripCount = whiteLabel(ui::Rect(190, 104, 50, 18), 12);
    lblCollection = whiteLabel(ui::Rect(240, 104, 64, 18), 12);
    // Beside two long counts the date reads whole a little smaller.
    dateLabel->adjustsFontSizeToFitWidth = true;
    dateLabel->minimumScaleFactor = 0.7;
    lblTripCount->textAlignment = gfx::TextAlignment::Right;
    lblCollection->textAlignment = gfx::TextAlignment::Right;
}

void RLPhoneDestTripCell::updateUI() {
    if (!trip) return;
    tripnameLabel->setText(trip->name().value_or(""));
    const int days = trip->daysShown();
    const std::string length =
        Ostra::pluralStringForNumber(static_cast<uint64_t>(std::max(days, 0)), core::localized("N_DAYS_TRIP_PLURAL"));
    dateLabel->setText(core::format("%s   %s", TripDates::rowStartText(*trip).c_str(), length.c_str()));
    // A reused row still holds the picture of its former trip, so a trip without a cover has to
    // clear it.
    if (trip->coverUrl)
        ZQNetworking::setImageWithURL(tripCoverImageView, trip->coverUrl->absoluteString());
    else
        tripCoverImageView->setImage(nullptr);
    lblTripCount->setText(getCountStr("N_WAYPOINTS_PLURAL", trip->waypointsCount));
    lblCollection->setText(getCountStr("N_BOOKMARKS_PLURAL", trip->recommenCount()));
    // The two counts as wide as they read, from the right edge; the date takes what is left.
    const double right = lblCollection->frame().maxX();
    const double bookmarks = std::ceil(lblCollection->sizeThatFits(ui::Size(1000, 18)).width);
    const double waypoints = std::ceil(lblTripCount->sizeThatFits(ui::Size(1000, 18)).width);
    lblCollection->setFrame(ui::Rect(right - bookmarks, 104, bookmarks, 18));
    lblTripCount->setFrame(ui::Rect(right - bookmarks - 6 - waypoints, 104, waypoints, 18));
    RLPosition::setFrameWidth(dateLabel, lblTripCount->frame().x() - 4 - dateLabel->frame().x());
    RLTableViewCell::updateUI();
}

void RLPhoneDestTripCell::layoutUI() {
    // The name fits its text tightly; the block grows with it (from the
    // scene's heights, so a reused row does not keep growing).
    titleHeight = kTitleHeight;
    RLPosition::setFrameHeight(containerView, kTitleHeight);
    RLPosition::setFrameHeight(tripnameLabel, kTitleHeight);
    const double change = Multiline::adjustedHeightThatTightlyFits(tripnameLabel);
    titleHeight += change;
    RLPosition::setFrameHeight(containerView, kTitleHeight + change);
    // The label has a flexible height and may already have been resized along with its container,
    // so its own height is set last and ends at exactly kTitleHeight + change.
    RLPosition::setFrameHeight(tripnameLabel, titleHeight);
}

// ---- The screen ----

std::shared_ptr<RLPhoneDestinationTripViewController> RLPhoneDestinationTripViewController::create() {
    registerClass();
    return destination::makeScene<RLPhoneDestinationTripViewController>();
}

void RLPhoneDestinationTripViewController::registerClass() {
    // Again every time: a test may have put a stand-in under the name.
    ui::ClassRegistry::shared().unregisterClass(kClassName);
    // "place" and "data" both set the place, and "data" also keeps the value in the data field.
    // "placeKey" sets a null place when its text names none, and viewDidLoad then uses its
    // fallback path.
    destination::registerOlderScene<RLPhoneDestinationTripViewController>()
            .receive<std::shared_ptr<OstraPlace>>(
                "place", [](RLPhoneDestinationTripViewController& self, std::shared_ptr<OstraPlace> place) {
                    self.setPlace(std::move(place));
                })
            .receive<std::shared_ptr<OstraPlace>>(
                "data", [](RLPhoneDestinationTripViewController& self, std::shared_ptr<OstraPlace> place) {
                    self.data = ui::Value(place);
                    self.setPlace(std::move(place));
                })
            .receive<std::string>("placeKey", [](RLPhoneDestinationTripViewController& self, std::string key) {
                self.setPlace(destinationPlaceFromKey(key));
            });
}

void RLPhoneDestinationTripViewController::viewDidLoad() {
    OstraTravelListController::viewDidLoad();
    // The path is fixed here; setting another place afterwards does not change the address the
    // list loads from.
    auto trips = place ? RLDestinationTripsPage::path(*place) : std::nullopt;
    // Without a usable place the path names nothing: the page fails and stays empty.
    url = trips.value_or("destination/place/0/0/trips/");
    noTripImageName = kEmptyImage;
    if (table) table->setBackgroundColor(kTripListBackground);
    setOstraTitle(core::localized("DEST_HOT_TRIPS"));
}

void RLPhoneDestinationTripViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                           std::shared_ptr<OstraResponse> response) {
    // The new cursor replaces the old one even when it is 0, which is how the last page switches
    // hasMoreData() off.
    if (auto next = RLDestinationTripsPage::readInto(*this, *request, response)) moreDataIndex = *next;
}

void RLPhoneDestinationTripViewController::modelDidLoad() {
    OstraTravelListController::modelDidLoad();
    if (!table) return;
    auto size = table->contentSize();
    table->setContentSize(ui::Size(size.width, size.height + 3));
    auto inset = table->contentInset();
    // hasMoreData() reads the cursor stored by succeedCallback, so the room below the rows follows
    // the latest page.
    inset.bottom = hasMoreData() ? kInsetWithMore : kInsetAtEnd;
    table->setContentInset(inset);
}

void RLPhoneDestinationTripViewController::scrollViewSrollToTop() {
    if (table) table->setContentOffset(ui::Point(0, 0), true);
}

std::optional<double> RLPhoneDestinationTripViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                    const ui::IndexPath& indexPath) {
    // The load-more row comes right after the last trip: with 15 trips, rows 0 to 14 are trips and
    // row 15 is the lower one.
    return indexPath.row == travelCount() ? kMoreHeight : kRowHeight;
}

std::shared_ptr<ui::TableViewCell> RLPhoneDestinationTripViewController::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const int row = indexPath.row;
    // Besides the row after the last trip, this catches a list that is not set yet, so the
    // dereference below always has a list and an index within it.
    if (row >= travelCount() || !travelList) {
        moreCell->setBackgroundColor(kTripListBackground);
        moreCell->contentView()->setBackgroundColor(kTripListBackground);
        return moreCell;
    }
    auto cell = std::dynamic_pointer_cast<RLPhoneDestTripCell>(
        tableView.dequeueReusableCellWithIdentifier(RLPhoneDestTripCell::kClassName));
    if (!cell) cell = RLPhoneDestTripCell::create();
    // The trip has to be set before updateUI(), which reads it and returns early without one.
    cell->setTrip((*travelList)[static_cast<size_t>(row)]);
    cell->updateUI();
    return cell;
}

#pragma once
// The trips of a place, page by page, on the paged trip list base
// (OstraTravelListController): the first page is
// "destination/place/<type>/<id>/trips/", a further one "...?start=<trips
// listed>" (the count held, whatever the answer's cursor said), and every
// return to the screen reloads the trips held from the start (the base's
// refresh). Rows are RLPhoneDestTripCell, 132 high; the load-more row (40)
// follows while "next_start" is set. A tap opens the trip page by name
// ("OstraTripViewController", key "tripId").
//
// Reading a page: "next_start" as an unsigned id, 0 (no further page) when
// it is missing, null, "<null>" or no number; one trip per object of
// "items" (anything else skipped). An answer that is no object reads as an
// empty last page. A failed page keeps the list (the base's handling).
//
// Keys "place" and "data" (an OstraPlace); "placeKey" ("<type>/<id>", a bare
// place, for the runner). Made by create() (scene
// "RLPhoneDestinationTripViewController" of "RLDestinationStoryboard").
// Main loop only.
//
// RLDestinationTripsPage is shared with the place's trips tab
// (RLDestinationPlaceExploreViewController.h).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/people/OstraTravelListController.h"
#include "app/shell/RLTabBarController.h"
#include "app/shell/RLTableViewCell.h"

class OstraPlace;
namespace ui {
class ImageView;
class Label;
}  // namespace ui

struct RLDestinationTripsPage {
    std::vector<std::shared_ptr<OstraTrip>> trips;
    uint64_t nextStart = 0;

    static RLDestinationTripsPage read(const Json* answer);
    // "next_start" (or any cursor value): 0 for missing, null, "<null>" or
    // a text that is no whole number.
    static uint64_t cursorValue(const Json* value);
    // "destination/place/<type>/<id>/trips/"; nullopt without a usable identifier.
    static std::optional<std::string> path(const OstraPlace& place);
    // Reads the answer of `list`'s request: a page (tag kPageTag) is appended
    // (or becomes the list) and stops the load-more row, a refresh replaces
    // the list; other tags change nothing. The cursor read, or nullopt for
    // another tag.
    static std::optional<uint64_t> readInto(OstraTravelListController& list, const OstraRequest& request,
                                            const std::shared_ptr<OstraResponse>& response);
};

// A place from a "<type>/<id>" text (the runner's way of naming one);
// nullptr when the text names none.
std::shared_ptr<OstraPlace> destinationPlaceFromKey(const std::string& key);

class RLPhoneDestTripCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLPhoneDestTripCell";
    static constexpr double kHeight = 132;
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLPhoneDestTripCell> create();
    static double height() { return kHeight; }
    // The count in the localised plural forms of `key`: whole below 100000,
    // else written short.
    static std::string getCountStr(const std::string& key, int64_t count);

    std::shared_ptr<OstraTrip> trip;
    void setTrip(const std::shared_ptr<OstraTrip>& value) { trip = value; }

    std::shared_ptr<ui::ImageView> tripCoverImageView;
    std::shared_ptr<ui::ImageView> shadowImageView;
    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::Label> tripnameLabel;
    std::shared_ptr<ui::Label> dateLabel;
    std::shared_ptr<ui::Label> lblTripCount;
    std::shared_ptr<ui::Label> lblCollection;
    // The name area's height (the storyboard's constraint).
    double titleHeight = kTitleHeight;
    static constexpr double kTitleHeight = 24;

    void awakeFromNib() override;
    void updateUI() override;
    // Grows the name area and its block by what the name needs.
    void layoutUI() override;
};

class RLPhoneDestinationTripViewController : public OstraTravelListController, public RLTabBarStatusBarProtocol {
public:
    static constexpr const char* kClassName = "RLPhoneDestinationTripViewController";
    static constexpr const char* kEmptyImage = "destination_place_trip_empty";
    static constexpr double kRowHeight = RLPhoneDestTripCell::kHeight;
    static constexpr double kMoreHeight = 40;
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    static std::shared_ptr<RLPhoneDestinationTripViewController> create();
    static void registerClass();

    std::shared_ptr<OstraPlace> place;
    uint64_t moreDataIndex = 0;
    void setPlace(const std::shared_ptr<OstraPlace>& value) { place = value; }

    bool hasMoreData() override { return moreDataIndex != 0; }
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void modelDidLoad() override;
    void scrollViewSrollToTop() override;
    void viewDidLoad() override;

    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
};

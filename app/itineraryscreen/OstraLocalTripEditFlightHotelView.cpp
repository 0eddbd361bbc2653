/*
 * Draws the flight and hotel panels of a trip editor and turns taps into delegate calls. The host
 * stores both lists first; nothing changes on screen until viewUpdate, which removes the old
 * subviews, lays out the panels and then stacks rows, add buttons and sync marks on them. Rows
 * carry their list index as tag, and the edit handlers use it to find the item again. Callbacks
 * look the delegate up at tap time, so a tap without one does nothing.
 */
#include "app/itineraryscreen/OstraLocalTripEditFlightHotelView.h"

#include "app/category/NSDate+DateFormat.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIView+Rotation.h"
#include "app/itinerary/RLAirport.h"
#include "app/itineraryscreen/JourneyParts.h"
#include "app/model/OstraFlightInfo.h"
#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraSleepInfo.h"
#include "app/widgets/OstraComponentsView.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"

namespace {

constexpr double kBlockRow = 44;

// No date gives an empty text. Without a zone the device's local one decides the day, so the same
// instant can show as a different day once startDateTimeZone is set.
std::string blockDayText(const std::optional<core::Date>& date, const std::optional<core::TimeZone>& zone) {
    if (!date) return "";
    return DateFormat::stringWithDateFormat(*date, "yyyy.MM.dd", zone.value_or(core::TimeZone::localTimeZone()));
}

std::shared_ptr<OstraAttrItem> blockText(const std::string& text, gfx::Point margin, bool forChinese = false) {
    auto item = std::make_shared<OstraAttrItem>();
    item->text = text;
    item->font = Gotham::gothamBookWithSize(18, forChinese);
    item->color = journey::kNameGrey;
    item->margin = margin;
    item->autoFitWidth = true;
    return item;
}

// The IATA code is preferred; the city name stands in when the code is empty, and a missing
// airport gives an empty text.
std::string blockAirportText(const std::shared_ptr<RLAirport>& airport) {
    if (!airport) return "";
    return airport->iata.empty() ? airport->cityName : airport->iata;
}

}  // namespace

OstraLocalTripEditFlightHotelView::OstraLocalTripEditFlightHotelView(const ui::Rect& frame) : ui::View(frame) {
    flightsView = ui::View::create();
    hotelsView = ui::View::create();
}

// Null and inactive stays are dropped here, so row indices and tags count the kept stays only: of
// three stays with the second inactive, the third gets index 1. setFlights does no such filtering,
// so the flight rows have to check for null.
void OstraLocalTripEditFlightHotelView::setHotels(const std::vector<std::shared_ptr<OstraSleepInfo>>& list) {
    hotels_.clear();
    for (const auto& stay : list)
        if (stay && stay->isActive) hotels_.push_back(stay);
}

// Two flights give 44 * 2 + 27 = 115, where the last 27 is left for the add button; with no
// flights the button alone fills the 44.
double OstraLocalTripEditFlightHotelView::flightPanelHeight() const {
    return flights_.empty() ? 44 : kBlockRow * static_cast<double>(flights_.size()) + 27;
}

double OstraLocalTripEditFlightHotelView::hotelPanelHeight() const {
    return hotels_.empty() ? 44 : kBlockRow * static_cast<double>(hotels_.size()) + 27;
}

// Adds an empty panel and returns it. Rows and buttons are later added to the block itself, not to
// this view, so their coordinates are the block's and the panel has to be added before them to lie
// underneath.
std::shared_ptr<ui::View> OstraLocalTripEditFlightHotelView::panel(double y, double h, const char* icon,
                                                                   double iconHeight) {
    auto view = journey::filled({15, y, 290, h}, gfx::Color::white());
    view->addSubview(journey::filled({0, 0, 52, h}, gfx::RGB(74, 189, 204)));
    view->addSubview(journey::filled({0, h - 3, 52, 3}, gfx::RGB(46, 157, 171)));
    auto image = ui::ImageView::create({15, (h - iconHeight) / 2, 38, iconHeight});
    image->setImage(ui::imageNamed(icon));
    image->setContentMode(ui::ContentMode::Center);
    view->addSubview(image);
    addSubview(view);
    return view;
}

std::shared_ptr<ui::View> OstraLocalTripEditFlightHotelView::addButton(double y, double h, bool hasRows,
                                                                       const char* titleKey) {
    auto button = ui::Button::create({67, y, 238, h});
    button->setTitle(core::localized(titleKey));
    button->setTitleColor(journey::kPriceGrey);
    button->titleLabel()->setFont(Gotham::defaultWithSize(14));
    // The title starts right of the icon.
    button->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
    // The icon covers 60 to 76, so an inset of 84 leaves a gap of 8 before the title.
    button->titleEdgeInsets = {0, 84, 0, 0};
    if (hasRows) button->setBackgroundColor(gfx::RGB(242, 242, 242));
    button->addSubview(journey::filled({0, h - 3, 238, 3}, hasRows ? gfx::RGB(201, 201, 201) : journey::kRuleGrey));
    auto icon = ui::ImageView::create({60, (h - 16) / 2 - 1, 16, 16});
    icon->setImage(ui::imageNamed("tripedit_flights_add.png"));
    button->addSubview(icon);
    addSubview(button);
    return button;
}

// One item being sent is enough for the turning mark, even if others wait. With nothing being
// sent, one waiting item suppresses the mark. Null items are skipped, so an empty list would come
// out as synced; viewUpdate therefore asks only for lists with items.
template <class List>
std::shared_ptr<ui::View> OstraLocalTripEditFlightHotelView::syncMark(const List& items, double y) {
    bool syncing = false, waiting = false;
    for (const auto& item : items) {
        if (!item) continue;
        syncing = syncing || item->syncing;
        waiting = waiting || item->needSyncToServer();
    }
    if (!syncing && waiting) return nullptr;
    auto mark = ui::ImageView::create({5, y, 20, 20});
    mark->setImage(ui::imageNamed(syncing ? "syncing.png" : "synced.png"));
    mark->accessibilityLabel = syncing ? "syncing" : "synced";
    addSubview(mark);
    if (syncing) Rotation::startRotate(mark);
    return mark;
}

void OstraLocalTripEditFlightHotelView::addFlightRow(size_t index) {
    const auto& fly = flights_[index];
    const double y = kBlockRow * static_cast<double>(index);
    auto row = ui::Button::create({67, y, 238, kBlockRow});
    row->tag = static_cast<int>(index);
    // shared_from_this needs the block to be owned by a shared_ptr, as create makes it, so rows
    // can't be built from the constructor.
    row->addTarget(std::static_pointer_cast<OstraLocalTripEditFlightHotelView>(shared_from_this()),
                   &OstraLocalTripEditFlightHotelView::editFly, ui::ControlEventTouchUpInside);
    auto date = ui::Label::create({11, 4, 200, 15});
    date->setFont(Gotham::gothamBookWithSize(11, false));
    date->textColor = journey::kPriceGrey;
    date->setText(blockDayText(fly ? fly->departureDate : std::nullopt, startDateTimeZone));
    row->addSubview(date);

    const auto info = fly ? fly->flightInfo : nullptr;
    // Three outcomes follow. Known info shows the route; no info, with neither a pending fetch nor
    // a successful parse, offers to add it; otherwise the flight number stands alone, without the
    // separator.
    const bool hasInfo = info && info->hasInfo();
    const bool pending = fly && fly->needFetchDetailFromServer;
    const bool parsed = fly && fly->serverParseSucceed();
    auto lineView = OstraComponentsView::create();
    lines_.push_back(lineView);
    auto& line = *lineView;
    line.appendItem(blockText(info ? info->flightNo : "", {0, -1}));
    if (hasInfo || (!pending && !parsed)) line.appendItem(blockText(" / ", {0, -1}));
    // The items live in lines_, which this block owns, so a strong pointer in their actions would
    // keep the block alive through itself.
    std::weak_ptr<OstraLocalTripEditFlightHotelView> weak =
        std::static_pointer_cast<OstraLocalTripEditFlightHotelView>(shared_from_this());
    auto image = [](const char* name, gfx::Point margin) {
        auto item = std::make_shared<OstraActionItem>();
        item->image = ui::imageNamed(name);
        item->margin = margin;
        return item;
    };
    if (hasInfo) {
        const bool stops = fly->hasStops();
        // With stops, each part of the route becomes tappable and opens the route choice; without
        // stops the item passes through unchanged.
        auto route = [&](std::shared_ptr<OstraAttrItem> item) {
            if (!stops) return item;
            auto action = std::make_shared<OstraActionItem>();
            static_cast<OstraAttrItem&>(*action) = *item;
            action->action = [weak, fly] {
                auto block = weak.lock();
                auto owner = block ? block->delegate.lock() : nullptr;
                if (!owner) return;
                // Set before the call, so the delegate already finds the chosen flight on the
                // block while selectRoutes runs.
                block->flyChoosingRoutes = fly;
                owner->selectRoutes(fly);
            };
            return std::static_pointer_cast<OstraAttrItem>(action);
        };
        line.appendItem(route(blockText(blockAirportText(info->departureAirport), {0, -1})));
        line.appendItem(route(image("fly_to.png", {3, 5})));
        line.appendItem(route(blockText(blockAirportText(info->arrivalAirport), {3, 0})));
        if (stops) {
            auto more = image("input_flight_info.png", {3, 1});
            more->hightlightImage = ui::imageNamed("input_flight_info_hl.png");
            line.appendItem(route(more));
        }
    } else if (!pending && !parsed) {
        auto ask = [weak, fly] {
            auto block = weak.lock();
            if (auto owner = block ? block->delegate.lock() : nullptr) owner->addRoutes(fly);
        };
        auto text = std::make_shared<OstraActionItem>();
        static_cast<OstraAttrItem&>(*text) = *blockText(core::localized("EDIT_TRIP_ADD_FLIGHT_INFO"), {0, -1}, true);
        text->action = ask;
        line.appendItem(text);
        auto more = image("input_flight_info.png", {5, 1});
        more->hightlightImage = ui::imageNamed("input_flight_info_hl.png");
        more->action = ask;
        line.appendItem(more);
    }
    line.drawAtView(row, {11, 16, 216, 25});
    if (index + 1 < flights_.size()) row->addSubview(journey::filled({11, 43, 216, 1}, journey::kRuleGrey));
    addSubview(row);
}

// y is the row's top in the block, already including the flight panel above. The parts sit
// directly on the block, while a flight row keeps its parts inside its button.
void OstraLocalTripEditFlightHotelView::addHotelRow(size_t index, double y) {
    const auto& stay = hotels_[index];
    auto me = std::static_pointer_cast<OstraLocalTripEditFlightHotelView>(shared_from_this());
    auto date = ui::Label::create({78, y + 7, 200, 15});
    date->setFont(Gotham::gothamBookWithSize(11, false));
    date->textColor = journey::kPriceGrey;
    date->setText(stay ? blockDayText(stay->checkinDate(), startDateTimeZone) : "");
    addSubview(date);
    auto name = ui::Label::create({78, y + 18, 216, 25});
    name->setFont(Gotham::gothamBookWithSize(18, true));
    name->textColor = journey::kNameGrey;
    name->setText(stay && stay->hotel ? stay->hotel->name : "");
    name->userInteractionEnabled = true;
    name->tag = static_cast<int>(index);
    std::weak_ptr<OstraLocalTripEditFlightHotelView> weak = me;
    name->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& tap) {
        if (auto block = weak.lock()) block->onTapHotel(tap);
    }));
    addSubview(name);
    // Added last, the button lies over date and name up to x 290. It and the name carry the same
    // tag, so a tap ends in editHotel with the same stay either way.
    auto button = ui::Button::create({50, y, 240, kBlockRow});
    button->tag = static_cast<int>(index);
    button->addTarget(me, &OstraLocalTripEditFlightHotelView::editHotel, ui::ControlEventTouchUpInside);
    addSubview(button);
    if (index + 1 < hotels_.size()) addSubview(journey::filled({78, y + 43, 216, 1}, journey::kRuleGrey));
}

// The loop runs over a copy because removing a view changes the list of subviews. Clearing lines_
// afterwards lets go of the old flight items together with their rows.
void OstraLocalTripEditFlightHotelView::viewUpdate() {
    for (auto view : std::vector<std::shared_ptr<ui::View>>(subviews())) view->removeFromSuperview();
    lines_.clear();
    // With two flights and no stay f is 115 and h is 44: the hotel panel starts at 124 and the
    // block ends at 168.
    const double f = flightPanelHeight(), h = hotelPanelHeight();
    flightsView = panel(0, f, "flight_icon_white.png", 12);
    hotelsView = panel(f + 9, h, "poi_hotel_new_icon.png", 16);
    for (size_t i = 0; i < flights_.size(); ++i) addFlightRow(i);
    const double addFlightY = kBlockRow * static_cast<double>(flights_.size());
    auto addFly = addButton(addFlightY, f - addFlightY, !flights_.empty(), "EDIT_TRIP_ADD_FLIGHT");
    std::weak_ptr<OstraLocalTripEditFlightHotelView> weak =
        std::static_pointer_cast<OstraLocalTripEditFlightHotelView>(shared_from_this());
    std::static_pointer_cast<ui::Button>(addFly)->addAction(
        [weak](const auto&, const auto*) {
            auto block = weak.lock();
            if (auto owner = block ? block->delegate.lock() : nullptr) owner->addNewFly();
        },
        ui::ControlEventTouchUpInside);
    flightSyncMark = flights_.empty() ? nullptr : syncMark(flights_, (f - 20) / 2);

    for (size_t j = 0; j < hotels_.size(); ++j) addHotelRow(j, f + 9 + kBlockRow * static_cast<double>(j));
    const double rowsEnd = f + 9 + kBlockRow * static_cast<double>(hotels_.size());
    auto addHotel = addButton(rowsEnd, f + 9 + h - rowsEnd, !hotels_.empty(), "EDIT_TRIP_ADD_HOTEL");
    std::static_pointer_cast<ui::Button>(addHotel)->addAction(
        [weak](const auto&, const auto*) {
            auto block = weak.lock();
            if (auto owner = block ? block->delegate.lock() : nullptr) owner->addNewHotel();
        },
        ui::ControlEventTouchUpInside);
    hotelSyncMark = hotels_.empty() ? nullptr : syncMark(hotels_, f + 9 + (h - 20) / 2);
    setFrame({0, 0, 320, f + 9 + h});
}

// setFlights can replace the list while old rows are still shown, so the tag is checked against
// the current list. Call viewUpdate after a change, or a tag still in range names whatever now
// stands at that index.
void OstraLocalTripEditFlightHotelView::editFly(const std::shared_ptr<ui::Control>& sender) {
    auto owner = delegate.lock();
    if (!owner || !sender || sender->tag < 0 || static_cast<size_t>(sender->tag) >= flights_.size()) return;
    owner->editFly(flights_[static_cast<size_t>(sender->tag)]);
}

void OstraLocalTripEditFlightHotelView::editHotel(const std::shared_ptr<ui::View>& sender) {
    auto owner = delegate.lock();
    if (!owner || !sender || sender->tag < 0 || static_cast<size_t>(sender->tag) >= hotels_.size()) return;
    owner->editHotel(hotels_[static_cast<size_t>(sender->tag)]);
}

void OstraLocalTripEditFlightHotelView::onTapHotel(ui::GestureRecognizer& recognizer) { editHotel(recognizer.view()); }

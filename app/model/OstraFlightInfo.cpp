/*
 * Builds a flight's status record from a server answer or an archive, writes it back and copies
 * it. flightFromDict fills the airports from the server's data, asks hasInfo whether both cities
 * are known, turns to the user's cities through the two setters if not, and then picks the
 * departure time from one of three sources. The airport pointers are public and can be null, so
 * the methods that use them check first.
 */
#include "app/model/OstraFlightInfo.h"

#include "app/itinerary/RLAirport.h"
#include "app/model/RLModelValues.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Strings.h"

RL_ARCHIVABLE_CLASS(OstraFlightInfo);

namespace {

// Full-width parentheses, as Chinese input methods type them, become ASCII.
std::string asciiParentheses(const std::string& text) {
    return core::replaceAll(core::replaceAll(text, "（", "("), "）", ")");
}

// A departure time: a text with a time or only a day, read in `zone`, or
// Unix seconds.
std::optional<core::Date> departureTime(const Json* value, const std::optional<core::TimeZone>& zone) {
    if (!value) return std::nullopt;
    // A number already names an instant, so `zone` plays no part; it matters only for texts.
    if (value->is_number()) return RLModelValues::dateFromNumber(value);
    if (!value->is_string()) return std::nullopt;
    // The pattern with a time goes first so that the time of day is not lost: "2024-05-01
    // 08:30:00" should match here, while "2024-05-01" is left for the day-only pattern.
    for (const char* pattern : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
        // zone nullopt: the device's zone
        if (auto date = core::DateFormatter::dateFromStringWithPattern(value->get_ref<const std::string&>(), pattern, zone))
            return date;
    }
    return std::nullopt;
}

}  // namespace

OstraFlightInfo::OstraFlightInfo()
    : departureAirport(std::make_shared<RLAirport>()), arrivalAirport(std::make_shared<RLAirport>()) {}

OstraFlightInfo::OstraFlightInfo(core::KeyedUnarchiver& coder)
    : OstraPOI(coder), departureAirport(std::make_shared<RLAirport>()), arrivalAirport(std::make_shared<RLAirport>()) {
    departureAirport->cityName = coder.decodeStringForKey("departureCity");
    arrivalAirport->cityName = coder.decodeStringForKey("arrivalCity");
    departureAirport->iata = coder.decodeStringForKey("departureCode");
    arrivalAirport->iata = coder.decodeStringForKey("arrivalCode");
    // One key stands for both ids because encodeWithCoder writes them as a pair. An archive
    // without it leaves both airports with the ids they were constructed with.
    if (coder.containsValueForKey("departureAirportId")) {
        departureAirport->airportId = coder.decodeUInt64ForKey("departureAirportId");
        arrivalAirport->airportId = coder.decodeUInt64ForKey("arrivalAirportId");
    }
    flightNo = coder.decodeStringForKey("flightNo");
    departureDate = coder.decodeDateForKey("departureDate");
}

std::shared_ptr<OstraFlightInfo> OstraFlightInfo::initWithCoder(core::KeyedUnarchiver& coder) {
    return std::make_shared<OstraFlightInfo>(coder);
}

void OstraFlightInfo::encodeWithCoder(core::KeyedArchiver& coder) const {
    OstraPOI::encodeWithCoder(coder);
    // Stands in for a null airport so that every key is still written; such an airport comes back
    // from the archive as an empty one, not as null. The references below may point at it, so it
    // has to live until the last encode call.
    RLAirport none;
    const RLAirport& departure = departureAirport ? *departureAirport : none;
    const RLAirport& arrival = arrivalAirport ? *arrivalAirport : none;
    coder.encodeString(departure.cityName, "departureCity");
    coder.encodeString(arrival.cityName, "arrivalCity");
    coder.encodeString(departure.iata, "departureCode");
    coder.encodeString(arrival.iata, "arrivalCode");
    coder.encodeUInt64(departure.airportId, "departureAirportId");
    coder.encodeUInt64(arrival.airportId, "arrivalAirportId");
    coder.encodeString(flightNo, "flightNo");
    coder.encodeDate(departureDate, "departureDate");
}

std::shared_ptr<OstraFlightInfo> OstraFlightInfo::flightFromDict(const Json& dict) {
    auto flight = std::make_shared<OstraFlightInfo>();
    flight->flightNo = RLModelValues::textFromValue(core::field(dict, "flight")).value_or("");
    const Json& statuses = core::objectValue(dict, "flight_statuses");
    flight->departureAirport = RLAirport::airportFromDict(core::field(statuses, "departure_airport"));
    flight->arrivalAirport = RLAirport::airportFromDict(core::field(statuses, "arrival_airport"));
    // One missing city is enough to enter this branch, and then both user cities are applied. If
    // the server named only the departure, a "departure_city" from the user replaces it too, while
    // a city the user did not give leaves the airport as it was.
    if (!flight->hasInfo()) {
        if (const Json* user = core::field(dict, "flight_statuses_user"); user && user->is_object()) {
            if (auto city = RLModelValues::textFromValue(core::field(*user, "departure_city")))
                flight->setDepartureCity(*city);
            if (auto city = RLModelValues::textFromValue(core::field(*user, "arrival_city")))
                flight->setArrivalCity(*city);
            flight->completeByUser = true;
        }
    }

    // The airport's local time first, then GMT, then the day of the flight.
    const Json& date = core::objectValue(statuses, "departure_date");
    // The source is chosen by which field is present, not by which one parses: a "date_local" that
    // cannot be read gives no departure time, and the later sources are not tried.
    if (const Json* local = core::field(date, "date_local"))
        flight->departureDate = departureTime(local, std::nullopt);
    else if (const Json* utc = core::field(date, "date_utc"))
        flight->departureDate = departureTime(utc, core::TimeZone::utc());
    else
        flight->departureDate = departureTime(core::field(dict, "departure_date"), core::TimeZone::utc());
    return flight;
}

bool OstraFlightInfo::hasInfo() const {
    // Only city names count. A record with both airport codes but no cities has no info, which is
    // what sends flightFromDict to the user's cities.
    return departureAirport && !departureAirport->cityName.empty() && arrivalAirport &&
           !arrivalAirport->cityName.empty();
}

void OstraFlightInfo::setDepartureCity(const std::string& city) {
    std::string text = asciiParentheses(city);
    if (!departureAirport) departureAirport = std::make_shared<RLAirport>();
    if (departureAirport->cityName != text) departureAirport->cityName = text;
}

void OstraFlightInfo::setArrivalCity(const std::string& city) {
    std::string text = asciiParentheses(city);
    if (!arrivalAirport) arrivalAirport = std::make_shared<RLAirport>();
    if (arrivalAirport->cityName != text) arrivalAirport->cityName = text;
}

std::shared_ptr<OstraPOI> OstraFlightInfo::newInstance() const { return std::make_shared<OstraFlightInfo>(); }

std::shared_ptr<OstraPOI> OstraFlightInfo::copy() const {
    // The downcast is unchecked and relies on the base copy being made through newInstance, which
    // returns this class. A subclass with fields of its own needs its own newInstance and copy.
    auto flight = std::static_pointer_cast<OstraFlightInfo>(OstraPOI::copy());
    flight->flightNo = flightNo;
    // The airports are copied so that changing a city in one record leaves the other alone. A null
    // airport is not carried over: the new record keeps the empty one from its constructor.
    if (departureAirport) flight->departureAirport = departureAirport->copy();
    if (arrivalAirport) flight->arrivalAirport = arrivalAirport->copy();
    flight->departureDate = departureDate;
    return flight;
}

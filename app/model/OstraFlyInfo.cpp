/*
 * Reads, archives, copies and orders one flight of an itinerary. The status record in flightInfo
 * holds the cities and the exact departure time, while departureDate here is the day used for
 * sorting. Both are read from the same server object in flyFromDict. The constructors make sure a
 * status record exists, but the field is public, so later methods still check it for null. The
 * stopovers feed generatedPath, which pairs them into possible legs.
 */
#include "app/model/OstraFlyInfo.h"

#include "app/category/NSNumber+idValue.h"
#include "app/category/NSString+DateFormat.h"
#include "app/itinerary/RLAirport.h"
#include "app/itinerary/RLFlightPath.h"
#include "app/model/OstraFlightInfo.h"

RL_ARCHIVABLE_CLASS(OstraFlyInfo);

OstraFlyInfo::OstraFlyInfo() : flightInfo(std::make_shared<OstraFlightInfo>()) {}

OstraFlyInfo::OstraFlyInfo(core::KeyedUnarchiver& coder) : OstraSyncModel(coder) {
    departureDate = coder.decodeDateForKey("departure");
    flightInfo = coder.decodeObjectOfClass<OstraFlightInfo>("flightinfo");
    if (!flightInfo) flightInfo = std::make_shared<OstraFlightInfo>();
    needFetchDetailFromServer = coder.decodeBoolForKey("needFetchDetailFromServer");
    availabelStopovers = coder.decodeArrayOfClass<RLAirport>("routes");
    needUpdateDepartureArrivalInformation = coder.decodeBoolForKey("needUpdateDepartureArrivalInformation");
}

std::shared_ptr<OstraFlyInfo> OstraFlyInfo::initWithCoder(core::KeyedUnarchiver& coder) {
    return std::make_shared<OstraFlyInfo>(coder);
}

void OstraFlyInfo::encodeWithCoder(core::KeyedArchiver& coder) const {
    OstraSyncModel::encodeWithCoder(coder);
    coder.encodeDate(departureDate, "departure");
    coder.encodeObject(flightInfo, "flightinfo");
    coder.encodeBool(needFetchDetailFromServer, "needFetchDetailFromServer");
    coder.encodeArray(availabelStopovers, "routes");
    coder.encodeBool(needUpdateDepartureArrivalInformation, "needUpdateDepartureArrivalInformation");
}

std::shared_ptr<OstraFlyInfo> OstraFlyInfo::flyFromDict(const Json& dict) {
    auto fly = std::make_shared<OstraFlyInfo>();
    fly->remoteId = idValue::idValue(core::field(dict, "id"));
    fly->flightInfo = OstraFlightInfo::flightFromDict(dict);
    // The status record may read this same text, but in GMT, so the two dates can be different
    // instants. In a zone eight hours ahead, "2024-05-01" is 16:00 GMT on April 30 here and 00:00
    // GMT on May 1 there.
    if (const Json* day = core::field(dict, "departure_date"); day && day->is_string())
        fly->departureDate = DateFormat::dateWithDateFormat(day->get_ref<const std::string&>(), "yyyy-MM-dd");
    const Json& stopovers = core::objectValue(core::objectValue(dict, "flight_statuses"), "stopovers");
    for (const Json& airport : core::arrayValue(stopovers, "airports"))
        if (airport.is_object()) fly->availabelStopovers.push_back(RLAirport::airportFromDict(airport));
    fly->syncDate = core::Date::now();
    return fly;
}

std::shared_ptr<OstraSyncModel> OstraFlyInfo::newInstance() const { return std::make_shared<OstraFlyInfo>(); }

std::shared_ptr<OstraSyncModel> OstraFlyInfo::copy() const {
    auto fly = std::static_pointer_cast<OstraFlyInfo>(OstraSyncModel::copy());
    // The status record's copy is virtual and returns an OstraFlightInfo behind its base pointer,
    // which makes this cast valid.
    if (flightInfo) fly->flightInfo = std::static_pointer_cast<OstraFlightInfo>(flightInfo->copy());
    fly->departureDate = departureDate;
    // Null entries are dropped, so the copy's route can be shorter than this one.
    for (const auto& airport : availabelStopovers)
        if (airport) fly->availabelStopovers.push_back(airport->copy());
    fly->needFetchDetailFromServer = needFetchDetailFromServer;
    fly->needUpdateDepartureArrivalInformation = needUpdateDepartureArrivalInformation;
    return fly;
}

int OstraFlyInfo::compareDateWith(const OstraSyncModel& other) const {
    const auto* fly = dynamic_cast<const OstraFlyInfo*>(&other);
    if (!fly) return OstraSyncModel::compareDateWith(other);
    // Two flights without a day are equal. An empty optional compares less than one with a value,
    // which gives -1 when only this flight lacks a day.
    if (departureDate == fly->departureDate) return 0;
    return departureDate < fly->departureDate ? -1 : 1;  // no day sorts first
}

std::optional<std::string> OstraFlyInfo::identifier() const {
    return flightInfo ? flightInfo->identifier() : std::nullopt;
}

// Looks only at the city names, so it also turns true once setUserDepartureCity has stored two
// non-empty names.
bool OstraFlyInfo::serverParseSucceed() const { return flightInfo && flightInfo->hasInfo(); }

void OstraFlyInfo::setUserDepartureCity(const std::string& departureCity, const std::string& arrivalCity) {
    if (!flightInfo) flightInfo = std::make_shared<OstraFlightInfo>();
    if (!flightInfo->departureAirport) flightInfo->departureAirport = std::make_shared<RLAirport>();
    if (!flightInfo->arrivalAirport) flightInfo->arrivalAirport = std::make_shared<RLAirport>();
    // The names are stored exactly as given, without the parenthesis conversion that the setters
    // of OstraFlightInfo apply.
    flightInfo->departureAirport->cityName = departureCity;
    flightInfo->arrivalAirport->cityName = arrivalCity;
    lastModified = core::Date::now();
}

std::vector<std::shared_ptr<RLFlightPath>> OstraFlyInfo::generatedPath() const {
    std::vector<std::shared_ptr<RLFlightPath>> paths;
    for (size_t i = 0; i < availabelStopovers.size(); ++i) {
        // Starting at i + 1 skips an airport paired with itself and the reverse legs. Four
        // stopovers give 3 + 2 + 1 = 6 legs. The legs point at the airport objects of the route,
        // not at copies, so a change to one shows in both.
        for (size_t j = i + 1; j < availabelStopovers.size(); ++j) {
            auto path = std::make_shared<RLFlightPath>();
            path->departureAirport = availabelStopovers[i];
            path->arrivalAirport = availabelStopovers[j];
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

#pragma once
// One flight of a trip's itinerary: a sync item uploaded by the sync
// service, holding the flight's status record, its day and the airports of
// its route.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/OstraSyncModel.h"
#include "platform/core/Json.h"

class OstraFlightInfo;
class RLAirport;
class RLFlightPath;

class OstraFlyInfo : public OstraSyncModel {
public:
    // A new flight with a new, empty status record.
    OstraFlyInfo();
    // The sync keys, then "departure", "flightinfo",
    // "needFetchDetailFromServer", "routes" and
    // "needUpdateDepartureArrivalInformation" (false, an empty route and
    // false when missing). A missing status record gives a new empty one.
    explicit OstraFlyInfo(core::KeyedUnarchiver& coder);
    static std::shared_ptr<OstraFlyInfo> initWithCoder(core::KeyedUnarchiver& coder);
    void encodeWithCoder(core::KeyedArchiver& coder) const override;

    // A flight object: "id" (server id), the status record from the same
    // object, "departure_date" ("yyyy-MM-dd", device zone), and the stopover
    // airports of "flight_statuses" > "stopovers" > "airports". Uploaded as
    // read: the sync date is now; both flags false.
    static std::shared_ptr<OstraFlyInfo> flyFromDict(const Json& dict);

    // An independent flight: the sync fields, a copy of the status record,
    // the departure day, copies of the stopovers and both flags.
    std::shared_ptr<OstraSyncModel> copy() const override;

    // Against another flight: by departure day (-1 earlier, 0 same, 1 later;
    // a flight without a day sorts first). Other items compare by `date`.
    int compareDateWith(const OstraSyncModel& other) const override;
    // The status record's identifier.
    std::optional<std::string> identifier() const;
    // The server worked out the flight's cities.
    bool serverParseSucceed() const;
    bool hasStops() const { return !availabelStopovers.empty(); }
    // Sets the two airports' city names as the user typed them; the flight
    // becomes pending (lastModified now).
    void setUserDepartureCity(const std::string& departureCity, const std::string& arrivalCity);
    // One leg for every pair of stopovers i < j, in the order (0,1), (0,2),
    // ..., (1,2), ...; empty for fewer than two stopovers.
    std::vector<std::shared_ptr<RLFlightPath>> generatedPath() const;

    std::shared_ptr<OstraFlightInfo> flightInfo;
    std::optional<core::Date> departureDate;
    std::vector<std::shared_ptr<RLAirport>> availabelStopovers;
    bool needFetchDetailFromServer = false;
    bool needUpdateDepartureArrivalInformation = false;

protected:
    std::shared_ptr<OstraSyncModel> newInstance() const override;
};

/*
 * Requests destination data as JSON and turns the answers into places, points of interest, reviews
 * and page sections. A request builds its path, passes it to destinationGet, and runs a reader on
 * the answer before calling the success block. The readers work only on the JSON they are given
 * and leave out entries they can't use instead of failing the whole answer. Paged requests send
 * the number of items already held as `start` and hand back old and new items together, with
 * `next_start` telling whether more can be asked for. Requests have to start on the main thread.
 */
#include "app/destination/RLDestinationList.h"

#include "app/category/NSString+Ostra.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/model/RLModelValues.h"
#include "app/model/RLReview.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/RLInterfaceManager.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"

namespace {

bool destinationIsNullText(const Json* value) {
    // A null pointer, a JSON null and the text "<null>" all count as null. An empty string
    // doesn't.
    return !value || value->is_null() || (value->is_string() && value->get<std::string>() == "<null>");
}

// A basic-info value worth a row: present, not null, not empty, not "<null>".
std::optional<std::string> destinationInfoText(const std::optional<std::string>& value) {
    if (!value || value->empty() || *value == "<null>") return std::nullopt;
    return value;
}

Json destinationInfoRow(int kind, const std::string& content) { return Json{{"type", kind}, {"content", content}}; }

const Json& destinationArray(const Json& answer, std::string_view key) {
    // Static because a reference is returned: a local array would be gone before the caller could
    // loop over it.
    static const Json empty = Json::array();
    if (!answer.is_object()) return empty;
    return core::arrayValue(answer, key);
}

// GET `path` through the newer client; a missing path fails on the next turn.
void destinationGet(const std::optional<std::string>& path, std::function<void(Json&)> read,
                    const RLDestinationList::Failure& failure,
                    RLDestinationList::Source source = RLDestinationList::Source::StoredThenFresh) {
    RL_ASSERT_MAIN_THREAD();
    if (!path) {
        // Deferred so that the caller never gets the failure from inside its own call. The block
        // is captured by value, as the reference would not outlast this function.
        core::dispatchMain([failure] {
            if (failure) failure(RLInterfaceManager::failureText(), std::nullopt);
        });
        return;
    }
    // The parameters are already part of the path, so the object passed beside it is empty.
    RLInterfaceManager::shared()->get(
        *path, Json::object(), source == RLDestinationList::Source::StoredThenFresh,
        [read](const auto&, Json& json) { read(json); },
        [failure](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            // A failure without a message arrives as an empty string, so the block needs no
            // separate case for it.
            if (failure) failure(message.value_or(""), error);
        });
}

}  // namespace

// ---- Readers ----

std::optional<std::string> RLDestinationList::placePath(const OstraPlace& place) {
    auto id = place.identifier();
    if (!id) return std::nullopt;
    // An identifier that would need escaping is no single segment.
    auto segment = ostraPathSegment(*id);
    if (!segment || *segment != *id) return std::nullopt;
    // Type 3 and identifier 45 give "destination/place/3/45/". Callers append "tips/" or "cities/"
    // after the closing slash, and the experience page cuts off the fixed beginning, so both ends
    // of this format matter.
    return core::format("destination/place/%d/%@/", place.placeType(), *id);
}

bool RLDestinationList::hasNextStart(const Json& answer) {
    if (!answer.is_object()) return true;
    auto next = answer.find("next_start");
    // find is used because a missing key and a null value mean different things here: {} gives
    // true, {"next_start": null} gives false and {"next_start": 20} gives true.
    if (next == answer.end()) return true;
    return !destinationIsNullText(&*next);
}

std::vector<std::shared_ptr<OstraPlace>> RLDestinationList::readPlaces(const Json& answer, std::string_view key) {
    std::vector<std::shared_ptr<OstraPlace>> places;
    // Entries that give no place are dropped, so the list can be shorter than the array and its
    // positions need not match.
    for (const Json& entry : destinationArray(answer, key))
        if (auto place = OstraPlace::placeFromDict(&entry)) places.push_back(std::move(place));
    return places;
}

RLDestinationHome RLDestinationList::readDestinations(const Json& answer) {
    RLDestinationHome home;
    if (!answer.is_object()) return home;
    // Anything but an array leaves `searchdata` at its default.
    if (const Json* ranks = core::field(answer, "search_data"); ranks && ranks->is_array()) home.searchdata = *ranks;
    for (const Json& element : destinationArray(answer, "elements")) {
        if (!element.is_object()) continue;
        RLDestinationElement out;
        out.title = RLModelValues::textOrEmpty(element, "title");
        // An element whose entries give no places is still added, with an empty list.
        out.places = readPlaces(element, "data");
        out.more = core::boolValue(element, "more");
        out.index = RLModelValues::keyTextFromValue(core::field(element, "index")).value_or("");
        home.destinations.push_back(std::move(out));
    }
    return home;
}

std::vector<ui::Value> RLDestinationList::nearbyRows(const std::vector<std::shared_ptr<OstraPOI>>& pois) {
    std::vector<ui::Value> rows;
    // A row holds either a single point of interest or a pair, and whoever shows it has to check
    // which. One alone is a single; three are a single followed by a pair.
    if (pois.size() == 1) {
        rows.emplace_back(pois[0]);
        return rows;
    }
    if (pois.size() == 3) {
        rows.emplace_back(pois[0]);
        rows.emplace_back(RLDestinationPOIPair{pois[1], pois[2]});
        return rows;
    }
    // Other counts go two by two, and an odd last one becomes a pair with one member: 5 gives (0,
    // 1), (2, 3), (4). An empty list gives no rows.
    for (size_t i = 0; i < pois.size(); i += 2) {
        RLDestinationPOIPair pair{pois[i]};
        if (i + 1 < pois.size()) pair.push_back(pois[i + 1]);
        rows.emplace_back(std::move(pair));
    }
    return rows;
}

RLDestinationPOIDetail RLDestinationList::readPOI(const Json& answer) {
    RLDestinationPOIDetail out;
    if (!answer.is_object()) return out;
    auto poi = OstraPOI::poiDetailFromDict(answer);
    if (!poi) return out;
    out.poi = poi;
    // The first number of a section names its kind, not its place in the list. Reviews (2) and
    // surroundings (3) can be absent, so without reviews the surroundings, number 3, are at index
    // 2.
    out.poidetail.push_back({0, "", "", {ui::Value(poi)}, false});

    RLDestinationSection info{1, core::localized("DESTINATION_SECTION_BASICINFO"), "", {}, false};
    if (poi->hasDescription) info.data.emplace_back(destinationInfoRow(1, poi->descriptionStr));
    // The order here is the order of the rows. The pointers refer to members of `poi`, so they are
    // never null, though the optionals behind them may be empty. The fee is kind 6 for type 11 and
    // kind 5 for other types, never both.
    const std::pair<int, const std::optional<std::string>*> rows[] = {
        {2, &poi->address},  {3, &poi->arriveBy}, {4, &poi->openTime},  {poi->type == 11 ? 6 : 5, &poi->fee},
        {7, &poi->spendTime}, {8, &poi->tel},     {9, &poi->website}};
    for (const auto& [kind, value] : rows)
        if (auto text = destinationInfoText(*value)) info.data.emplace_back(destinationInfoRow(kind, *text));
    // Added even when no row was worth showing, unlike the two sections below.
    out.poidetail.push_back(std::move(info));

    // The stated count decides, not the entries: a count of 3 with no usable "tips" still gives a
    // section, just without rows.
    if (poi->reviewCount != 0) {
        RLDestinationSection reviews{2, core::localized("DESTINATION_SECTION_REVIEWS"), "", {}, false};
        for (const Json& entry : destinationArray(answer, "tips"))
            if (entry.is_object())
                if (auto review = RLReview::createWithData(entry)) reviews.data.emplace_back(review);
        // From a count of 5 a text row follows the reviews, so `data` then mixes RLReview objects
        // with a string in last place. A count of 4 adds none.
        if (poi->reviewCount >= 5) {
            reviews.data.emplace_back(Ostra::localizedCount("DESTINATION_SECTION_MORE_REVIEWS_PLURAL", poi->reviewCount));
            reviews.more = true;
        }
        out.poidetail.push_back(std::move(reviews));
    }

    const Json& nearby = core::objectValue(answer, "nearby");
    std::vector<std::shared_ptr<OstraPOI>> pois;
    for (const Json& entry : destinationArray(nearby, "nearby_pois"))
        if (entry.is_object())
            if (auto near = OstraPOI::poiFromDict(entry)) pois.push_back(std::move(near));
    // Here the entries that could be read decide whether there is a section; the stated count only
    // decides about the closing text row.
    if (!pois.empty()) {
        RLDestinationSection around{3, core::localized("DESTINATION_SECTION_AROUND"), "", nearbyRows(pois), false};
        if (poi->neadbyPOICount >= 5) {
            around.data.emplace_back(Ostra::localizedCount("DESTINATION_SECTION_ALL_AROUND_PLURAL", poi->neadbyPOICount));
            around.more = true;
        }
        out.poidetail.push_back(std::move(around));
        // Read only when there are surroundings to show; otherwise the field keeps its default.
        out.has_entertainment = core::boolValue(nearby, "has_entertainment");
    }
    return out;
}

bool RLDestinationList::keepsTool(const Json& tool, int placeType) {
    // A tool without a type has no button to show.
    if (!tool.is_object() || !core::field(tool, "type")) return false;
    // core::field reads "<null>" as missing.
    if (const Json* url = core::field(tool, "url"); url && url->is_string() && !url->get<std::string>().empty())
        return true;
    // A type that can't be read as a code becomes 0, which none of the tests below accept.
    const int type = RLModelValues::codeIn(core::field(tool, "type")).value_or(0);
    if (type == 7 || type == 2) return true;
    // Without a url, types 7, 2 and 3 stay for any place. Type 4 stays only where placeType is 3,
    // and type 1 only where it isn't.
    if (placeType == 3) return type == 4 || type == 3;
    return type == 3 || type == 1;
}

RLDestinationPlaceDetail RLDestinationList::readPlaceDetail(const Json& answer) {
    RLDestinationPlaceDetail out;
    if (!answer.is_object()) return out;
    auto place = OstraPlace::placeDetailFromDict(answer);
    if (!place) return out;
    out.place = place;
    // This section leaves its last field unset, while the sections below start theirs at false.
    out.result.push_back({0, "", "", {ui::Value(place)}, std::nullopt});
    // The key alone brings the section: if keepsTool rejects every tool, it is still added,
    // possibly empty.
    if (core::field(answer, "tools")) {
        RLDestinationSection tools{1, "", "", {}, false};
        for (const Json& tool : destinationArray(answer, "tools"))
            if (keepsTool(tool, place->placeType())) tools.data.emplace_back(tool);
        // Added after the filter and not through it: keepsTool would reject type 6 with an empty
        // url.
        if (place->hasRouteMaps) tools.data.emplace_back(Json{{"type", 6}, {"url", ""}});
        out.result.push_back(std::move(tools));
    }
    if (core::field(answer, "hottest_sites")) {
        // One flag picks both the heading and the footer, so the two always speak of the same
        // thing.
        const bool cities = place->handlingType == 1 || place->handlingType == 2;
        RLDestinationSection sites{2, core::localized(cities ? "DESTINATION_PLACE_SECTION_CITY" : "DESTINATION_PLACE_SECTION_POI"),
                                   "", {}, false};
        for (auto& site : readPlaces(answer, "hottest_sites")) sites.data.emplace_back(std::move(site));
        // Counts the sites that could be read: 5 give no footer, 6 do. The list isn't shortened
        // here, so whoever shows it gets them all.
        if (sites.data.size() > 5) {
            sites.footer = core::localized(cities ? "DESTINATION_PLACE_SECTION_FOOTER_CITY"
                                                  : "DESTINATION_PLACE_SECTION_FOOTER_PLACE");
            sites.more = true;
        }
        out.result.push_back(std::move(sites));
    }
    return out;
}

// ---- Requests ----

void RLDestinationList::destinations(std::function<void(RLDestinationHome)> success, Failure failure) {
    destinationGet(std::string("destination/v3/"), [success](Json& json) {
        if (success) success(readDestinations(json));
    }, failure);
}

void RLDestinationList::destinationPlaces(const std::string& identifier,
                                          std::function<void(std::vector<std::shared_ptr<OstraPlace>>)> success,
                                          Failure failure) {
    std::optional<std::string> path;
    // The same test as in placePath. An identifier that fails it leaves `path` empty, and
    // destinationGet then reports the failure without sending a request.
    if (auto segment = ostraPathSegment(identifier); segment && *segment == identifier)
        path = core::format("destination/index_places/%@/", identifier);
    destinationGet(path, [success](Json& json) {
        if (success) success(readPlaces(json, "data"));
    }, failure);
}

void RLDestinationList::destinationPOI(const std::shared_ptr<OstraPOI>& poi,
                                       std::function<void(RLDestinationPOIDetail)> success, Failure failure) {
    // A missing point of interest is handled like one without a path, so the caller hears of it
    // through `failure`.
    destinationGet(poi ? placePath(*poi) : std::nullopt, [success](Json& json) {
        if (success) success(readPOI(json));
    }, failure);
}

void RLDestinationList::destinationPlaceDetail(const std::shared_ptr<OstraPlace>& place,
                                               std::function<void(RLDestinationPlaceDetail)> success,
                                               Failure failure, Source source) {
    // The one request that lets its caller choose the source; the others use destinationGet's
    // default.
    destinationGet(place ? placePath(*place) : std::nullopt, [success](Json& json) {
        if (success) success(readPlaceDetail(json));
    }, failure, source);
}

void RLDestinationList::destinationReviewList(const std::shared_ptr<OstraPOI>& poi,
                                              std::vector<std::shared_ptr<RLReview>> reviews,
                                              const std::string& tipId,
                                              std::function<void(RLDestinationPage<RLReview>)> success,
                                              Failure failure) {
    std::optional<std::string> path;
    // With 20 reviews held and the tip "9" this ends in "tips/?start=20&tip_id=9". The tip is
    // escaped because it stands in the query, while the identifier in the path must need no
    // escaping at all.
    if (auto base = poi ? placePath(*poi) : std::nullopt)
        path = *base + core::format("tips/?start=%d&tip_id=%@", static_cast<int>(reviews.size()),
                                    core::percentEscapeQueryValue(tipId));
    // The answer comes once: the earlier reviews move into its page.
    destinationGet(path, [success, reviews = std::move(reviews)](Json& json) mutable {
        if (success) success(readReviewPage(json, std::move(reviews)));
    }, failure);
}

RLDestinationPage<RLReview> RLDestinationList::readReviewPage(const Json& answer,
                                                             std::vector<std::shared_ptr<RLReview>> reviews) {
    RLDestinationPage<RLReview> page;
    // The earlier reviews stay in front and new ones follow in the answer's order. Nothing is
    // compared, so a review that comes twice is listed twice.
    page.items = std::move(reviews);
    for (const Json& entry : destinationArray(answer, "tips"))
        if (entry.is_object())
            if (auto review = RLReview::createWithData(entry)) page.items.push_back(std::move(review));
    // The key has to be present as well, since hasNextStart alone takes a missing one as a sign of
    // more. An answer of {} therefore ends the review list.
    page.next_start = core::field(answer, "next_start") != nullptr && hasNextStart(answer);
    return page;
}

void RLDestinationList::destinationCitys(const std::shared_ptr<OstraPlace>& place,
                                         const std::vector<std::shared_ptr<OstraPlace>>& cities,
                                         std::function<void(RLDestinationPage<OstraPlace>)> success,
                                         Failure failure) {
    std::optional<std::string> path;
    if (auto base = place ? placePath(*place) : std::nullopt)
        path = *base + core::format("cities/?start=%d", static_cast<int>(cities.size()));
    destinationGet(path, [success, cities](Json& json) {
        RLDestinationPage<OstraPlace> page;
        // The block keeps its own copy of the cities and copies from it again here, so each run
        // starts from the list the caller passed.
        page.items = cities;
        for (auto& city : readPlaces(json, "items")) page.items.push_back(std::move(city));
        // Unlike in readReviewPage, an answer without the key counts as having more; only a null
        // ends the list.
        page.next_start = hasNextStart(json);
        if (success) success(std::move(page));
    }, failure);
}

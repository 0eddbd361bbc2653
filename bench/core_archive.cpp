// Keyed archives against plain JSON: a trip of 9,900 small points sharing
// 100 places (10,000 objects) written and read back.
//
// Baselines: nlohmann::json dump + parse of the same data already held as
// JSON, and the same with the objects converted to and from JSON by hand
// (the work an archive does for the app).
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

using Json = nlohmann::json;

// Times a graph of trip, points and shared places going through the keyed archive and through
// JSON. The three classes write their fields under string keys and read them back under the same
// keys, each level handing its children to the coder. makeTrip builds the graph that every
// benchmark here begins with, outside the timed loop. The JSON side converts with toPlainJson and
// fromPlainJson, which keep the sharing by storing place ids in the points and looking them up
// again.
class BenchPlace : public core::Archivable {
public:
    uint64_t placeId = 0;
    std::string name;
    // The key strings are the link to initWithCoder, so a key renamed here has to be renamed there
    // too.
    void encodeWithCoder(core::KeyedArchiver& coder) const override {
        coder.encodeUInt64(placeId, "placeId");
        coder.encodeString(name, "name");
    }
    static std::shared_ptr<BenchPlace> initWithCoder(core::KeyedUnarchiver& coder) {
        auto p = std::make_shared<BenchPlace>();
        p->placeId = coder.decodeUInt64ForKey("placeId");
        p->name = coder.decodeStringForKey("name");
        return p;
    }
};
RL_ARCHIVABLE_CLASS(BenchPlace);

class BenchPoint : public core::Archivable {
public:
    uint64_t localTrackId = 0;
    std::string note;
    double latitude = 0, longitude = 0;
    core::Date date;
    int32_t privacy = 0;
    bool isRecommended = false;
    std::shared_ptr<BenchPlace> place;

    void encodeWithCoder(core::KeyedArchiver& coder) const override {
        coder.encodeUInt64(localTrackId, "localTrackId");
        coder.encodeString(note, "note");
        coder.encodeDouble(latitude, "latitude");
        coder.encodeDouble(longitude, "longitude");
        coder.encodeDate(date, "date");
        coder.encodeInt32(privacy, "privacy");
        coder.encodeBool(isRecommended, "isrecommended");
        coder.encodeObject(place, "place");
    }
    static std::shared_ptr<BenchPoint> initWithCoder(core::KeyedUnarchiver& coder) {
        auto p = std::make_shared<BenchPoint>();
        p->localTrackId = coder.decodeUInt64ForKey("localTrackId");
        p->note = coder.decodeStringForKey("note");
        p->latitude = coder.decodeDoubleForKey("latitude");
        p->longitude = coder.decodeDoubleForKey("longitude");
        // The date comes back as an optional; when it is empty the point gets a default Date
        // instead of failing.
        p->date = coder.decodeDateForKey("date").value_or(core::Date());
        p->privacy = coder.decodeInt32ForKey("privacy");
        p->isRecommended = coder.decodeBoolForKey("isrecommended");
        p->place = coder.decodeObjectOfClass<BenchPlace>("place");
        return p;
    }
};
RL_ARCHIVABLE_CLASS(BenchPoint);

class BenchTrip : public core::Archivable {
public:
    std::vector<std::shared_ptr<BenchPoint>> points;
    void encodeWithCoder(core::KeyedArchiver& coder) const override { coder.encodeArray(points, "points"); }
    static std::shared_ptr<BenchTrip> initWithCoder(core::KeyedUnarchiver& coder) {
        auto t = std::make_shared<BenchTrip>();
        t->points = coder.decodeArrayOfClass<BenchPoint>("points");
        return t;
    }
};
RL_ARCHIVABLE_CLASS(BenchTrip);

namespace {

constexpr int kPlaces = 100;
// A multiple of kPlaces, so each place serves exactly 99 points. The two counts add up to the
// 10,000 items reported per iteration; the trip object itself is not counted.
constexpr int kPoints = 9900;

// Every value follows from the index, so all benchmarks measure identical data. Point 250, for
// example, gets localTrackId 1400000000250, latitude 30.025, longitude 120.025, a date of
// 1400000000 + 15125 = 1400015125, privacy 1, isRecommended true and place 50.
std::shared_ptr<BenchTrip> makeTrip() {
    std::vector<std::shared_ptr<BenchPlace>> places;
    for (int i = 0; i < kPlaces; ++i) {
        auto p = std::make_shared<BenchPlace>();
        // Starts above 2147483647, the signed 32-bit maximum, so these ids would not fit a signed
        // 32-bit field.
        p->placeId = 4000000000ull + static_cast<uint64_t>(i);
        p->name = "Place " + std::to_string(i);
        places.push_back(p);
    }
    auto trip = std::make_shared<BenchTrip>();
    for (int i = 0; i < kPoints; ++i) {
        auto p = std::make_shared<BenchPoint>();
        p->localTrackId = 1400000000000ull + static_cast<uint64_t>(i);
        p->note = "note " + std::to_string(i);
        p->latitude = 30.0 + i * 1e-4;
        p->longitude = 120.0 + i * 1e-4;
        p->date = core::Date(1400000000.0 + i * 60.5);
        p->privacy = i % 3;
        p->isRecommended = i % 2 == 0;
        // Copies the shared pointer and not the place: points 0, 100, 200 and so on all refer to
        // the same object.
        p->place = places[static_cast<size_t>(i % kPlaces)];
        trip->points.push_back(p);
    }
    return trip;
}

// The same data as the web API would send it: places once, points by place id.
Json toPlainJson(const BenchTrip& trip) {
    Json places = Json::array();
    std::vector<const BenchPlace*> seen;
    for (const auto& p : trip.points) {
        // Compares addresses, so two separate places with equal ids would both be listed. The scan
        // is linear, over at most 100 entries here, and runs inside the timed loop of
        // BM_JsonObjectsRoundTrip.
        if (std::find(seen.begin(), seen.end(), p->place.get()) != seen.end()) continue;
        seen.push_back(p->place.get());
        places.push_back({{"placeId", p->place->placeId}, {"name", p->place->name}});
    }
    Json points = Json::array();
    for (const auto& p : trip.points)
        points.push_back({{"localTrackId", p->localTrackId},
                          {"note", p->note},
                          {"latitude", p->latitude},
                          {"longitude", p->longitude},
                          {"date", p->date.timeIntervalSince1970()},
                          {"privacy", p->privacy},
                          {"isrecommended", p->isRecommended},
                          {"place", p->place->placeId}});
    return Json{{"places", std::move(places)}, {"points", std::move(points)}};
}

// Places are read first because the points hold just an id and need the finished map. Every key
// must be present: operator[] on a const Json has no defined result for a missing one.
std::shared_ptr<BenchTrip> fromPlainJson(const Json& j) {
    std::unordered_map<uint64_t, std::shared_ptr<BenchPlace>> places;
    for (const auto& pj : j["places"]) {
        auto p = std::make_shared<BenchPlace>();
        p->placeId = pj["placeId"].get<uint64_t>();
        p->name = pj["name"].get<std::string>();
        places[p->placeId] = p;
    }
    auto trip = std::make_shared<BenchTrip>();
    for (const auto& pj : j["points"]) {
        auto p = std::make_shared<BenchPoint>();
        p->localTrackId = pj["localTrackId"].get<uint64_t>();
        p->note = pj["note"].get<std::string>();
        p->latitude = pj["latitude"].get<double>();
        p->longitude = pj["longitude"].get<double>();
        p->date = core::Date(pj["date"].get<double>());
        p->privacy = pj["privacy"].get<int32_t>();
        p->isRecommended = pj["isrecommended"].get<bool>();
        // operator[] would insert a null pointer for an unknown id. toPlainJson lists the place of
        // every point, so each lookup here finds its entry, and points with equal ids share one
        // object again.
        p->place = places[pj["place"].get<uint64_t>()];
        trip->points.push_back(p);
    }
    return trip;
}

void BM_ArchiveRoundTrip(benchmark::State& state) {
    auto trip = makeTrip();
    size_t bytes = 0;
    for (auto _ : state) {
        auto data = core::KeyedArchiver::archivedDataWithRootObject(trip);
        auto back = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<BenchTrip>(*data);
        // An empty result is tested first, so it is not dereferenced for the size. The check
        // compares the number of points, not their fields.
        if (!back || (*back)->points.size() != kPoints) state.SkipWithError("round trip failed");
        bytes = data->size();
        benchmark::DoNotOptimize(back);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kPoints + kPlaces));
}
BENCHMARK(BM_ArchiveRoundTrip)->Unit(benchmark::kMillisecond);

void BM_ArchiveEncode(benchmark::State& state) {
    auto trip = makeTrip();
    for (auto _ : state) benchmark::DoNotOptimize(core::KeyedArchiver::archivedDataWithRootObject(trip));
}
BENCHMARK(BM_ArchiveEncode)->Unit(benchmark::kMillisecond);

void BM_ArchiveDecode(benchmark::State& state) {
    auto data = *core::KeyedArchiver::archivedDataWithRootObject(makeTrip());
    for (auto _ : state) benchmark::DoNotOptimize(core::KeyedUnarchiver::unarchiveObjectOfClassWithData<BenchTrip>(data));
}
BENCHMARK(BM_ArchiveDecode)->Unit(benchmark::kMillisecond);

void BM_JsonDumpParse(benchmark::State& state) {
    // The conversion from objects is done here, before timing, which leaves the loop with the text
    // work alone: dump and parse.
    const Json plain = toPlainJson(*makeTrip());
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = plain.dump();
        Json back = Json::parse(text);
        bytes = text.size();
        benchmark::DoNotOptimize(back);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_JsonDumpParse)->Unit(benchmark::kMillisecond);

void BM_JsonObjectsRoundTrip(benchmark::State& state) {
    auto trip = makeTrip();
    for (auto _ : state) {
        // Converts from objects in every iteration, unlike BM_JsonDumpParse, so the time covers
        // both hand conversions as well as dump and parse.
        std::string text = toPlainJson(*trip).dump();
        auto back = fromPlainJson(Json::parse(text));
        if (back->points.size() != kPoints) state.SkipWithError("round trip failed");
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_JsonObjectsRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

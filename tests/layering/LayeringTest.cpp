/*
 * Holds the real folder order and the list of tolerated includes, and runs the include check on
 * the whole source tree with them. A second test runs the same readers and the same check on small
 * trees written to a temporary folder, with an order of its own, so a change to the real order or
 * list leaves its expected results alone. Each small case gives files, allowed entries and the
 * problems that must come out, and passes only when their count, order and quoted parts agree. A
 * new folder with code needs a rank here before the first test passes.
 */
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/layering/IncludeCheck.h"
#include "tests/support/TempHome.h"

using layering::AllowedGroup;
using layering::FolderOrder;

namespace {

// The order includes follow, lowest first. Folders of one rank may include
// each other one way (never in a circle). Folders that have no code yet are
// listed with the rank they will take.
FolderOrder roamlightOrder() {
    // ranks is keyed by layer and then by the bare folder name, while includedAs and interfaceOnly
    // take layer and folder as one text, such as "app/shell". In those two, a key of another form
    // matches nothing and its rule has no effect.
    FolderOrder order;
    // Only the comparison of two ranks in one layer counts, not the distance between them. http,
    // graphics and webengine share 1: each may include core, and among themselves includes may run
    // one way. Platform ranks are never compared with app ranks.
    order.ranks["platform"] = {
        {"core", 0},  // the system itself: loop, files, texts, errors
        {"http", 1},    {"graphics", 1}, {"webengine", 1},  // network; images and drawing; the web engine module
        {"ui", 2},      {"geo", 2},      {"media", 2},  // views; maps and locations; photo library
        {"outside", 3},  // stand-ins for outside services
    };
    // A subsystem at 3 may include model, net or category freely, while model at 2 including trip
    // at 3 is refused. Moving a folder to another rank can turn entries of the allowed list into
    // stale ones, which the check then reports.
    order.ranks["app"] = {
        {"category", 0},
        {"widgets", 0},  // extensions of system types; shared views
        {"net", 1},
        {"map", 1},
        {"itinerary", 1},  // request stacks and commands; maps; flights and stays
        {"model", 2},  // the app state, trips, places, users, store, sync
        // the subsystems with screens
        {"account", 3},
        {"trip", 3},
        {"mapscreen", 3},
        {"itineraryscreen", 3},  // the itinerary screen, its cells and the flight and stay editors
        {"photo", 3},
        {"feed", 3},
        {"destination", 3},
        {"place", 3},
        {"people", 3},
        {"notification", 3},
        {"offline", 3},
        {"pad", 3},
        {"shell", 4},  // the screen bases and the one place where the parts are wired
    };
    // Screens derive from the shell's screen, list and cell bases; the rest of
    // the shell (launch, wiring) includes the screens.
    order.includedAs["app/shell"] = 3;
    // The engine is a module loaded on first need; the toolkit sees its interface only.
    order.interfaceOnly["platform/webengine"] = "platform/webengine/WebEngine.h";
    return order;
}

// Declared here so that the test can use it while the long list stands at the end. Unnamed
// namespaces in one source file are one namespace, so this and the definition below are the same
// function.
const std::vector<AllowedGroup>& allowedToday();

}  // namespace

TEST(Layering, IncludesFollowTheFolderOrder) {
    const auto root = rltest::sourceDir();
    const auto includes = layering::readIncludes(root);
    // The readers skip a layer folder that is not there without an error. With a wrong root the
    // check would then call every allowed entry stale, so the test stops here and names the root
    // instead.
    ASSERT_GT(includes.size(), 1000u) << "no includes read under " << root;
    const auto problems = layering::check(includes, layering::foldersWithCode(root), roamlightOrder(), allowedToday());
    std::string text;
    for (const auto& p : problems) text += "\n  " + p;
    EXPECT_TRUE(problems.empty()) << problems.size() << " against the folder order:" << text;
}

// ---- The checker itself, on small trees ----

namespace {

// The table fills these fields by position, so their order matters. An empty expected list demands
// a tree without problems.
struct TreeCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // path -> text
    std::vector<AllowedGroup> allowed;
    std::vector<std::string> expected;  // a part of each problem, in order
};

// Has an entry for each kind of rule: equal ranks, a folder counted lower when included, and a
// folder with one public header. app/stray and app/planned have no rank, which one of the cases
// depends on.
FolderOrder smallOrder() {
    FolderOrder order;
    order.ranks["platform"] = {{"core", 0}, {"http", 1}, {"graphics", 1}, {"engine", 1}, {"ui", 2}};
    order.ranks["app"] = {{"category", 0}, {"net", 1},  {"map", 1},  {"model", 2},
                          {"trip", 3},     {"feed", 3}, {"shell", 4}};
    order.includedAs["app/shell"] = 3;
    order.interfaceOnly["platform/engine"] = "platform/engine/Engine.h";
    return order;
}

std::vector<std::string> problemsIn(const rltest::TempHome& home, const TreeCase& c) {
    const auto root = home.root() / "src";
    for (const auto& [path, text] : c.files) {
        // An ofstream does not create folders, so they are made first. The stream is a temporary
        // that closes at the end of its statement, so the text is written out before readIncludes
        // opens the file.
        std::filesystem::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }
    // Only the text of the include lines is read. The headers they name need not exist, and none
    // of the cases writes one.
    return layering::check(layering::readIncludes(root), layering::foldersWithCode(root), smallOrder(), c.allowed);
}

}  // namespace

TEST(Layering, TheCheckFindsEveryKindOfWrongInclude) {
    // In the first case net includes map at equal rank 1, which is one edge and no circle, and the
    // spaced-out include line must still be recognised. The layer case lists its platform file
    // first but expects the app problem first, as readIncludes goes through app/ before platform/.
    // The stray case yields one problem, not two: a folder without a rank is reported once and its
    // includes skip the rank comparison. app/planned holds only a .txt file, so it does not count
    // as a folder with code.
    const std::vector<TreeCase> cases = {
        {"down and beside, one way",
         {{"app/model/Trip.cpp", "#include \"app/model/Trip.h\"\n#include \"app/net/Call.h\"\n#include <vector>\n"},
          {"app/net/Call.cpp", "  #  include \"app/map/Geo.h\"\n#include \"platform/ui/View.h\"\n"},
          {"platform/ui/View.cpp", "#include \"platform/engine/Engine.h\"\n#include \"platform/core/Loop.h\"\n"}},
         {},
         {}},
        {"up the order",
         {{"app/model/Trip.cpp", "#include \"app/trip/Editor.h\"\n"}},
         {},
         {"app/model/Trip.cpp:1 includes app/trip/Editor.h: goes up the folder order"}},
        {"out of the layer",
         {{"platform/core/Loop.cpp", "#include \"app/model/Trip.h\"\n"},
          {"app/net/Call.cpp", "#include <tests/support/TempHome.h>\n"}},
         {},
         {"app/net/Call.cpp:1 includes tests/support/TempHome.h: app/ includes only app/ and platform/",
          "platform/core/Loop.cpp:1 includes app/model/Trip.h: platform/ includes only platform/"}},
        {"a header named without its folder",
         {{"app/net/Call.cpp", "#include \"Call.h\"\n"}},
         {},
         {"name the header from the source root (\"app/net/Call.h\")"}},
        {"a module's private header",
         {{"platform/ui/View.cpp", "#include \"platform/engine/Pages.h\"\n"}},
         {},
         {"platform/engine is reached only through platform/engine/Engine.h"}},
        {"two folders of one rank in a circle",
         {{"app/net/Call.cpp", "#include \"app/map/Geo.h\"\n"}, {"app/map/Geo.cpp", "#include \"app/net/Call.h\"\n"}},
         {},
         {"in a circle: app/map/Geo.cpp:1 includes app/net/Call.h; app/net/Call.cpp:1 includes app/map/Geo.h;"}},
        {"a folder outside the order, unless it has no code yet",
         {{"app/stray/Thing.cpp", "#include \"app/model/Trip.h\"\n"}, {"app/planned/notes.txt", "later\n"}},
         {},
         {"app/stray is not in the folder order"}},
        {"allowed today, and an entry that no longer matches",
         {{"app/net/Call.cpp", "#include \"app/model/Trip.h\"\n"}},
         {{"commands write answers into the trip",
           {{"app/net/Call.cpp", "app/model/Trip.h"}, {"app/net/Call.cpp", "app/model/Gone.h"}}}},
         {"allowed include no longer found (take it off the list): app/net/Call.cpp -> app/model/Gone.h"}},
        {"screens include the shell's bases; the model does not",
         {{"app/trip/Editor.cpp", "#include \"app/shell/Base.h\"\n"},
          {"app/shell/Launch.cpp", "#include \"app/trip/Editor.h\"\n"},
          {"app/model/Trip.cpp", "#include \"app/shell/Base.h\"\n"}},
         {},
         {"app/model/Trip.cpp:1 includes app/shell/Base.h: goes up the folder order"}},
        {"an allowed entry for an include that goes down is stale",
         {{"app/model/Trip.cpp", "#include \"app/net/Call.h\"\n"}},
         {{"no longer needed", {{"app/model/Trip.cpp", "app/net/Call.h"}}}},
         {"allowed include no longer found"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rltest::TempHome home;
        const auto problems = problemsIn(home, c);
        // A differing count ends the whole test, so the loop below cannot index past expected, and
        // later cases do not run. front() is guarded because it is undefined on an empty vector.
        ASSERT_EQ(problems.size(), c.expected.size()) << (problems.empty() ? "" : problems.front());
        for (size_t i = 0; i < problems.size(); ++i)
            EXPECT_NE(problems[i].find(c.expected[i]), std::string::npos) << problems[i];
    }
}

// ---- Includes that go against the order today ----
//
// Mend one by giving the lower folder an interface (a hook slot, a base
// class, a source the higher folder sets) and take its line off the list.

namespace {

// Built on the first call and shared afterwards. Each entry must equal the file and header texts
// from readIncludes exactly, with forward slashes from the source root. An entry covers one file
// and one header: OstraModel.h included from an unlisted file in app/net is still refused, while a
// second include line of the same pair in one file is covered. The reason is for readers; check
// does not look at it.
const std::vector<AllowedGroup>& allowedToday() {
    static const std::vector<AllowedGroup> list = {
        {"Background commands and business requests write the server's answer into the trip and its items and read "
         "the app state; the model runs them (sync steps), so they sit below it",
         {
             {"app/net/OstraCompleteTripAPICall.cpp", "app/model/OstraModel.h"},
             {"app/net/OstraCompleteTripAPICall.cpp", "app/model/OstraTrip.h"},
             {"app/net/OstraCompleteTripBusiness.cpp", "app/model/OstraModel.h"},
             {"app/net/OstraCompleteTripBusiness.cpp", "app/model/OstraTrip.h"},
             {"app/net/OstraCompleteTripBusiness.cpp", "app/model/OstraWaypoint.h"},
             {"app/net/OstraCreateTripAPICall.cpp", "app/model/OstraModel.h"},
             {"app/net/OstraCreateTripAPICall.cpp", "app/model/OstraTrip.h"},
             {"app/net/OstraLikeWaypointBusinessRequest.cpp", "app/model/OstraModel.h"},
             {"app/net/OstraLikeWaypointBusinessRequest.cpp", "app/model/OstraModelHooks.h"},
             {"app/net/OstraLikeWaypointBusinessRequest.cpp", "app/model/OstraWaypoint.h"},
             {"app/net/OstraRemoveCommentBusinessRequest.cpp", "app/model/OstraCommentInfo.h"},
             {"app/net/OstraUpdateTripOperationAPICall.cpp", "app/model/OstraTrip.h"},
             {"app/net/OstraUploadTrackpointsAPICall.cpp", "app/model/OstraLocalCache.h"},
             {"app/net/OstraUploadTrackpointsAPICall.cpp", "app/model/OstraModel.h"},
             {"app/net/OstraUploadTrackpointsAPICall.cpp", "app/model/OstraTrip.h"},
             {"app/net/OstraUploadTrackpointsAPICall.cpp", "app/model/OstraWaypoint.h"},
             {"app/itinerary/OstraGetFlightInfoAPICall.cpp", "app/model/OstraFlightInfo.h"},
             {"app/itinerary/OstraGetFlightInfoAPICall.cpp", "app/model/OstraFlyInfo.h"},
             {"app/itinerary/OstraGetFlightInfoAPICall.cpp", "app/model/OstraModel.h"},
             {"app/itinerary/OstraGetFlightInfoAPICall.cpp", "app/model/OstraTrip.h"},
             {"app/itinerary/OstraNewFlysHotelAPICall.cpp", "app/model/OstraFlightInfo.h"},
             {"app/itinerary/OstraNewFlysHotelAPICall.cpp", "app/model/OstraFlyInfo.h"},
             {"app/itinerary/OstraNewFlysHotelAPICall.cpp", "app/model/OstraHotelInfo.h"},
             {"app/itinerary/OstraNewFlysHotelAPICall.cpp", "app/model/OstraSleepInfo.h"},
             {"app/itinerary/OstraNewFlysHotelAPICall.cpp", "app/model/OstraTrip.h"},
             {"app/itinerary/RLUpdateFlyInfoAPICall.cpp", "app/model/OstraFlightInfo.h"},
             {"app/itinerary/RLUpdateFlyInfoAPICall.cpp", "app/model/OstraFlyInfo.h"},
         }},
        {"The newer client's sign-in stores the signed-in user through the model's hooks",
         {
             {"app/net/RLAuthService.cpp", "app/model/OstraModelHooks.h"},
             {"app/net/RLAuthService.cpp", "app/model/OstraUserInfo.h"},
         }},
        {"Airports read their JSON with the model's value readers",
         {
             {"app/itinerary/RLAirport.cpp", "app/model/RLModelValues.h"},
         }},
        {"Map pins, the encoded route and the geocoder show and fill waypoints, points of interest and users",
         {
             {"app/map/EncodedPolyline.cpp", "app/model/OstraWaypoint.h"},
             {"app/map/OstraCalloutAnnotationView.cpp", "app/model/OstraWaypoint.h"},
             {"app/map/OstraCustomAnnotationMap+Playback.cpp", "app/model/OstraWaypoint.h"},
             {"app/map/OstraCustomAnnotationMapWithCallout.cpp", "app/model/OstraModel.h"},
             {"app/map/OstraCustomAnnotationMapWithCallout.cpp", "app/model/OstraTrip.h"},
             {"app/map/OstraCustomAnnotationMapWithCallout.cpp", "app/model/OstraWaypoint.h"},
             {"app/map/OstraLocateButton.cpp", "app/model/OstraWaypoint.h"},
             {"app/map/OstraLocationMap.cpp", "app/model/OstraWaypoint.h"},
             {"app/map/OstraCustomAnnotationMap.cpp", "app/model/OstraWaypoint.h"},
             {"app/map/OstraGMapUserLocation.cpp", "app/model/OstraWaypoint.h"},
             {"app/map/OstraGeo.cpp", "app/model/OstraModelHooks.h"},
             {"app/map/OstraGeo.cpp", "app/model/OstraTrip.h"},
             {"app/map/OstraGeo.cpp", "app/model/OstraWaypoint.h"},
             {"app/map/OstraMapAnnotationBase.cpp", "app/model/OstraPOI.h"},
             {"app/map/OstraMapAnnotationBase.cpp", "app/model/OstraUserInfo.h"},
             {"app/map/OstraMapAnnotationBase.cpp", "app/model/OstraWaypoint.h"},
         }},
        {"User and place answers carry passport stamps and experience; their classes live with the people pages",
         {
             {"app/model/OstraPlace.cpp", "app/people/OstraPassportInfo.h"},
             {"app/model/OstraUserInfo.cpp", "app/people/OstraPassportInfo.h"},
             {"app/model/ostraUploadWaypointAPICall.cpp", "app/people/OstraPassportInfo.h"},
         }},
        {"The app state owns the image loader of the older screens",
         {
             {"app/model/OstraModel.cpp", "app/photo/OstraImageCache.h"},
         }},
    };
    return list;
}

}  // namespace

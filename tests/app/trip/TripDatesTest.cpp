// One trip on its three screens: the trip page, its preview and its editor
// show the same start, the same day 1 and the same counts of places.
#include <cmath>
#include <regex>

#include "app/category/NSDate+DateFormat.h"
#include "app/model/OstraTrip.h"
#include "app/trip/OstraRemoteTripEditingViewController.h"
#include "app/trip/RLLocalTripViewController.h"
#include "platform/core/TimeZone.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "tests/app/trip/TripPageSupport.h"

using namespace trippage;

namespace {

// The first "yyyy.MM.dd" that starts a label's text under `root`.
std::string startText(const std::shared_ptr<ui::View>& root) {
    // The whole text has to match, with anything after the date set off by a space: "2013.11.14 x"
    // yields "2013.11.14", while "2013.11.145" yields nothing. Being static, the pattern is
    // compiled once.
    static const std::regex dated(R"((\d{4}\.\d{2}\.\d{2})( .*)?)");
    std::string found;
    root->visit([&](const std::shared_ptr<ui::View>& v) {
        std::smatch match;
        // Once something is found, later labels are passed over, so the first match in visiting
        // order wins. Only the label's own hidden flag is looked at, not that of the views around
        // it.
        if (auto label = std::dynamic_pointer_cast<ui::Label>(v); label && !v->isHidden() && found.empty()) {
            // Kept in a named string because std::smatch holds iterators into it; regex_match does
            // not accept a temporary string together with a match result.
            const std::string text = label->text();
            if (std::regex_match(text, match, dated)) found = match[1];
        }
        return true;
    });
    // Empty when no visible label starts with a date, which then fails the comparison with the
    // expected card text.
    return found;
}

std::string labelText(const std::shared_ptr<ui::View>& header) {
    std::string text;
    // A missing header gives an empty text, so the caller's find() fails as a check instead of
    // crashing on a null view.
    if (!header) return text;
    header->visit([&](const std::shared_ptr<ui::View>& v) {
        // Each label overwrites the one before, so a header with several labels yields the text of
        // the last one visited.
        if (auto label = std::dynamic_pointer_cast<ui::Label>(v)) text = label->text();
        return true;
    });
    return text;
}

// Opens one trip on its three screens through a shared navigation controller. The page comes from
// the base class's open(); the preview and the editor are then handed the trip that page loaded,
// so a difference between screens comes from the screens and not from separate data.
class TripDates : public TripPageTest {
protected:
    TripDates() {
        RLLocalTripViewController::registerNib();
        // Covered places, hotels and flights are answered as empty, so the screens show only what
        // the trip's own JSON brings.
        api.on("GET", "/trips/42/covered_places", Reply::json(Json::object()));
        api.on("GET", "/trips/42/hotels/", Reply::json({{"items", Json::array()}}));
        api.on("GET", "/trips/42/flights/", Reply::json({{"items", Json::array()}}));
        signIn(kOwnerId);
    }
    // The default time zone is shared by the whole process, so the one a test sets has to be
    // cleared again for the tests after it.
    ~TripDates() override { core::TimeZone::setDefaultTimeZone(std::nullopt); }

    // The trip is set before the push, so it is there when the screen starts loading. After
    // loaded() turns true, one more drain and a layout let the headers and labels settle before
    // they are read.
    std::shared_ptr<RLLocalTripViewController> openPreview(const std::shared_ptr<OstraTrip>& trip) {
        auto preview = RLLocalTripViewController::initWithDefaultView();
        preview->setTrip(trip);
        nav->pushViewController(preview, false);
        rltest::drain();
        // EXPECT and not ASSERT, because a fatal check can only be used in a function that returns
        // nothing.
        EXPECT_TRUE(rltest::runUntil([&] { return preview->loaded(); }));
        rltest::drain();
        window->layoutIfNeeded();
        return preview;
    }
    std::shared_ptr<OstraRemoteTripEditingViewController> openEditor(const std::shared_ptr<OstraTrip>& trip) {
        auto editor = OstraRemoteTripEditingViewController::create();
        // The editor gets its trip through the key "editTrip", and the check catches a key it does
        // not accept.
        EXPECT_TRUE(ui::setValueForKey(editor, "editTrip", ui::Value(trip)).ok());
        nav->pushViewController(editor, false);
        rltest::drain();
        EXPECT_TRUE(rltest::runUntil([&] { return editor->isModelLoaded(); }));
        rltest::drain();
        window->layoutIfNeeded();
        return editor;
    }
    // Takes the round's screens off again and lets pending work finish, so the next round starts
    // from the root alone.
    void popAll() {
        nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
        rltest::drain();
    }
};

TEST_F(TripDates, ThePageItsPreviewAndItsEditorDateOneTripAlike) {
    // `start` is in seconds since 1970; the three texts are the same day as the server sends it,
    // as the card shows it and as the header of day 1 says it.
    struct Case {
        const char* device;
        const char* tripZone;
        double start;
        const char* dayDate;
        const char* card;
        const char* dayOne;
    };
    // Both moments fall on another date in some of the device zones below. The Tokyo start is
    // still 13 November in UTC and in New York, and the Zürich start is 23:40 on 1 June in Los
    // Angeles, so a screen that used the device's zone would show the day before.
    const double tokyo = 1384385400;   // 2013-11-13 23:30 UTC, 11-14 08:30 in Tokyo
    const double zurich = 1401691200;  // 2014-06-02 06:40 UTC, 08:40 in Zürich
    for (const Case c : {Case{"UTC", "Asia/Tokyo", tokyo, "2013-11-14", "2013.11.14", "Nov 14, 2013"},
                         Case{"America/New_York", "Asia/Tokyo", tokyo, "2013-11-14", "2013.11.14", "Nov 14, 2013"},
                         Case{"America/Los_Angeles", "Europe/Zurich", zurich, "2014-06-02", "2014.06.02",
                              "Jun 2, 2014"},
                         Case{"Pacific/Auckland", "Europe/Zurich", zurich, "2014-06-02", "2014.06.02", "Jun 2, 2014"}}) {
        SCOPED_TRACE(std::string(c.device) + " " + c.tripZone);
        const auto device = core::TimeZone::timeZoneWithName(c.device);
        ASSERT_TRUE(device);
        core::TimeZone::setSystemTimeZone(device);
        // Both the system and the default zone are set, so neither can lend the screens the trip's
        // own zone by chance.
        core::TimeZone::setDefaultTimeZone(device);
        Json trip = tripJson({{{11, c.start + 1800, "Off the night train"}, {12, c.start + 7200, "Breakfast"}}},
                             {{"date_added", c.start}, {"first_timezone", c.tripZone}});
        // The day and its waypoints get the case's date and zone after the JSON is built, so that
        // they agree with first_timezone. In the Tokyo case the waypoints fall at 09:00 and 10:30
        // on 14 November.
        trip["days"][0]["date"] = c.dayDate;
        for (auto& point : trip["days"][0]["waypoints"]) point["timezone"] = c.tripZone;
        serve(trip, trackJson(0));

        auto page = open(false);
        EXPECT_EQ(startText(page->tripInfo), c.card) << "the page";
        // Day 1 is section 1 on the page and the preview but section 0 in the editor. The header
        // may say more than the date, so it is searched and not compared whole.
        EXPECT_NE(labelText(page->viewForHeaderInSection(*page->table, 1)).find(c.dayOne), std::string::npos);

        auto preview = openPreview(page->trip());
        EXPECT_EQ(startText(preview->tripInfo), c.card) << "the preview";
        EXPECT_NE(labelText(preview->viewForHeaderInSection(*preview->table, 1)).find(c.dayOne), std::string::npos);

        auto editor = openEditor(page->trip());
        EXPECT_EQ(startText(editor->view()), c.card) << "the editor";
        EXPECT_NE(labelText(editor->viewForHeaderInSection(*editor->table, 0)).find(c.dayOne), std::string::npos);
        popAll();
    }
}

// A trip begun in another year: every day says its year, the newest one
// (this year's) too, on the page, its preview and its editor alike. A trip
// of this year alone keeps the short dates.
TEST_F(TripDates, ADayOfAnotherYearThanTheStartShowsItsYear) {
    // Read once, so every date below comes from the same moment even if midnight passes while the
    // test runs.
    const core::Date now = core::Date::now();
    const std::string today = DateFormat::stringWithDateFormat(now, "yyyy-MM-dd", core::TimeZone::utc());
    // The localized string under `key` is itself the date pattern, so the expected text follows
    // the language in use just as the screens do.
    const auto shown = [](core::Date date, const char* key) {
        return DateFormat::stringWithDateFormat(date, core::localized(key), core::TimeZone::utc());
    };
    struct Case {
        const char* what;
        double start;
        std::string startDay;
        const char* firstKey;
    };
    // Rounds down to midnight UTC and adds a minute: 1700000000 becomes 1699920000 and then
    // 1699920060, which is 00:01 of that day. The newest time below is half a minute ago, or 00:02
    // when the test runs just after midnight, so it stays later than this one.
    const double thisMorning = std::floor(now.timeIntervalSince1970() / 86400) * 86400 + 60;
    // Later in the same day as the morning, whenever the test runs.
    const double newestTime = std::max(now.timeIntervalSince1970() - 30, thisMorning + 60);
    // `firstKey` names the date pattern for the start: the long one with its year for 2014, the
    // short one for a trip of this year.
    for (const Case& c : {Case{"begun in 2014", day(0, 8), "2014-06-02", "DateFormatLong"},
                          Case{"begun this morning", thisMorning, today, "DateFormatShort"}}) {
        SCOPED_TRACE(c.what);
        core::TimeZone::setDefaultTimeZone(core::TimeZone::utc());
        // Two days with one waypoint each. In the second case both days carry today's date, so the
        // trip stays within one year.
        Json trip = tripJson({{{11, c.start, "Off the night train"}}, {{12, newestTime, "Today"}}},
                             {{"date_added", c.start}, {"first_timezone", "UTC"}});
        trip["days"][0]["date"] = c.startDay;
        trip["days"][1]["date"] = today;
        serve(trip, trackJson(0));
        // The pattern of the newest day follows the start and not its own year: in a trip begun in
        // 2014, today is written in the long form as well.
        const std::string newestKey = c.firstKey;
        const std::string first = shown(core::Date(c.start), c.firstKey);
        const std::string newest = shown(core::Date(newestTime), newestKey.c_str());

        // The newest day is the last section of each screen.
        const auto newestHeader = [](auto& screen) {
            // The parameter is generic because the three screens are of different types. Counting
            // from the end avoids their different numbers of leading sections.
            return labelText(screen.viewForHeaderInSection(*screen.table, screen.table->numberOfSections() - 1));
        };
        auto page = open(false);
        EXPECT_NE(labelText(page->viewForHeaderInSection(*page->table, 1)).find(first), std::string::npos);
        EXPECT_NE(newestHeader(*page).find(newest), std::string::npos) << newestHeader(*page);
        auto preview = openPreview(page->trip());
        EXPECT_NE(newestHeader(*preview).find(newest), std::string::npos) << newestHeader(*preview);
        auto editor = openEditor(page->trip());
        EXPECT_NE(newestHeader(*editor).find(newest), std::string::npos) << newestHeader(*editor);
        popAll();
    }
}

TEST_F(TripDates, ThePreviewCountsThePlacesAsThePageDoes) {
    // The server counts the whole trip (its itinerary's places too); the
    // device holds one sight among the points. Where the server counts none
    // (shops here) the preview counts the points' places.
    Json trip = tripJson({{{11, day(0, 1), "Gates", 0, 0, true, 501}, {12, day(0, 2), "Temple", 0, 0, true, 502}}},
                         {{"poi_infos_count", {{"flight", 0}, {"hotel", 2}, {"sights", 35}, {"restaurant", 4}}}});
    // Category 6 is a shop, so the second place is the only one among the points that counts as
    // such.
    trip["days"][0]["waypoints"][1]["poi"]["category"] = 6;
    serve(trip, trackJson(0));
    auto page = open(false);
    const auto counts = page->headerCounts();
    // 35 can only be the server's count, since the trip here has just two places.
    EXPECT_EQ(counts.attractions, 35);
    EXPECT_EQ(counts.restaurants, 4);

    auto preview = openPreview(page->trip());
    const auto previewed = preview->headerCounts();
    // Compared with the page's values and not with fixed numbers, because agreement between the
    // two screens is the point.
    EXPECT_EQ(previewed.attractions, counts.attractions);
    EXPECT_EQ(previewed.restaurants, counts.restaurants);
    EXPECT_EQ(previewed.hotels, counts.hotels);
    EXPECT_EQ(previewed.shops, 1) << "the one shop among the points";
}

}  // namespace

// A trip's list of points keeping track points as rows: a row stands for its
// point in every value, the list answers like the vector it replaces, and
// the readers (answer rows, points files, journals) keep rows.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraLocalCache.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPointList.h"
#include "app/model/OstraPointsJournal.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "tests/support/TempHome.h"

namespace {

using core::Date;
using Points = std::vector<std::shared_ptr<OstraWaypoint>>;

// Every value that differs between points comes from n: trackPoint(3) has remote id 5003, a date
// of 1400000021 and latitude 29.6003. Later tests count on those numbers, for instance when they
// expect 5007 for trackPoint(7). The result is plain enough for trackRow() to give a row, so a
// test that wants an object has to add something, such as a note.
std::shared_ptr<OstraWaypoint> trackPoint(int n) {
    auto w = std::make_shared<OstraWaypoint>(uint64_t(1400000000), OstraWaypoint::Author::None);
    w->setType(OstraWaypointType::Trackpoint);
    w->remoteId = 5000 + n;
    // Set before the next two lines, which copy it. Dates lie 7 seconds apart, so a larger n is a
    // later point.
    w->date = Date(1400000000 + n * 7);
    w->lastModified = w->date;
    w->syncDate = w->date;
    w->travelId = 900;
    w->travelName = "Highlands";
    w->setCoordinateOnly({29.6 + n * 1e-4, 91.1});
    w->setRealCoordinate({29.59 + n * 1e-4, 91.09});
    w->timezone = core::TimeZone::timeZoneWithName("Asia/Shanghai");
    return w;
}

// Takes a reference so that temporaries made from a row can be archived as well. The aliasing
// shared_ptr has an empty owner, so it deletes nothing when it goes, and it may be used only while
// point lives, which here is the length of the call.
std::string archiveText(const OstraWaypoint& point) {
    // The point's own archive, through a pointer that does not own it.
    auto data = core::KeyedArchiver::archivedDataWithRootObject(
        std::shared_ptr<const core::Archivable>(std::shared_ptr<void>(), &point));
    // A failed archive has no bytes to read, so a fixed text takes their place.
    return data.ok() ? std::string(data->begin(), data->end()) : std::string("(no archive)");
}

// Every value, archived or not, that a row keeps or leaves at its default.
void expectSameValues(const OstraWaypoint& a, const OstraWaypoint& b) {
    // Coordinates, ids, dates and place texts have no check of their own below, so this line alone
    // covers them. The checks that follow name the field when one of them differs.
    EXPECT_EQ(archiveText(a), archiveText(b));
    EXPECT_EQ(a.syncing, b.syncing);
    EXPECT_EQ(a.needAnimation, b.needAnimation);
    EXPECT_EQ(a.travelName, b.travelName);
    EXPECT_EQ(a.useMarsCoordinate(), b.useMarsCoordinate());
    EXPECT_EQ(a.uploadProgress, b.uploadProgress);
    EXPECT_EQ(a.imageSize, b.imageSize);
    EXPECT_EQ(a.userInfo, b.userInfo);
    // Tells a missing note from an empty one.
    EXPECT_EQ(a.note.has_value(), b.note.has_value());
    EXPECT_EQ(a.isRecommended(), b.isRecommended());
    EXPECT_EQ(a.includesEXIFDate(), b.includesEXIFDate());
}

// The local ids of the points, in order: what a list and a vector compare by.
std::vector<std::string> idsOf(const Points& points) {
    // A null gets a text of its own, so a null in the wrong place makes two lists of ids differ
    // instead of being skipped.
    std::vector<std::string> ids;
    for (const auto& point : points) ids.push_back(point ? point->localId.str() : "(null)");
    return ids;
}

}  // namespace

// Each case changes one fresh point, packs it with trackRow(), builds a second point from the row
// and compares the two. A value the row dropped would come back as the default and fail the
// comparison.
TEST(TrackRow, EveryValueARowKeepsComesBackAsItWas) {
    rltest::TempHome home;
    const std::vector<std::pair<const char*, std::function<void(OstraWaypoint&)>>> cases = {
        {"as read from a row", [](OstraWaypoint&) {}},
        {"never synced, no dates", [](OstraWaypoint& w) {
             // These are optional, and a row has to bring back "none" as none, not as a zero date.
             w.syncDate.reset();
             w.lastModified.reset();
             w.date.reset();
         }},
        {"place texts", [](OstraWaypoint& w) {
             w.countryCode = "CN";
             w.countryName = "中国";
             w.province = "Tibet";
             w.city = "Lhasa";
         }},
        {"no place texts, no zone", [](OstraWaypoint& w) {
             w.countryCode.reset();
             w.city.reset();
             w.timezone = std::nullopt;
         }},
        {"no note", [](OstraWaypoint& w) { w.note.reset(); }},
        {"every flag", [](OstraWaypoint& w) {
             // The flags go both ways: isActive, useMarsCoordinate and includesEXIFDate are
             // cleared and the others set, so a row that stored one fixed value for all of them
             // could not pass.
             w.syncing = true;
             w.isActive = false;
             w.cover = true;
             w.syncSina = true;
             w.syncTencent = true;
             w.needAnimation = true;
             w.isStartPoint = true;
             w.isEndPoint = true;
             w.imageUpdate = true;
             w.setUseMarsCoordinate(false);
             w.setIncludesEXIFDate(false);
             w.setIsRecommended(true);
         }},
        {"numbers at their ends", [](OstraWaypoint& w) {
             // All 64 bits are set, so a narrower or signed field in the row would show. Likewise
             // dirtyMode fills 32 bits and privacy needs its sign. Type 77 has to survive as a
             // number, while in the next test a change to Photo alone leaves a point without a
             // row.
             w.remoteId = ~uint64_t(0);
             w.localTrackId = ~uint64_t(0);
             w.localStamp = 0;
             w.dirtyMode = ~uint32_t(0);
             w.privacy = -2;
             w.travelId = 0;
             w.setType(OstraWaypointType(77));
         }},
        {"invalid and odd coordinates", [](OstraWaypoint& w) {
             // The second coordinate has a negative zero as latitude and 180 as longitude. Both
             // coordinates are compared through the archive text only.
             w.setCoordinateOnly(kOstraInvalidCoordinate);
             w.setRealCoordinate({-0.0, 180});
         }},
        {"a hand-written local id", [](OstraWaypoint& w) { w.localId = "an id of its own"; }},
        {"an older archive's size", [](OstraWaypoint& w) { w.imageSize = {320, 320}; }},
    };
    // The point is built anew for each case, so no change carries over into the next one.
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        auto point = trackPoint(1);
        change(*point);
        auto row = point->trackRow();
        // The row is read through * on the next line, so an empty result has to end the test here.
        ASSERT_TRUE(row);
        expectSameValues(*point, OstraWaypoint(*row));
    }
    // A point restored from the store's archive keeps a row too.
    auto data = core::KeyedArchiver::archivedDataWithRootObject(Points{trackPoint(2)});
    ASSERT_TRUE(data.ok());
    auto restored = core::KeyedUnarchiver::unarchiveArrayOfClassWithData<OstraWaypoint>(*data);
    ASSERT_TRUE(restored.ok());
    // The restored point has been through the unarchiver and not through trackPoint(), so this
    // shows that reading an archive leaves nothing on a point that would keep it from being a row.
    auto row = restored->at(0)->trackRow();
    ASSERT_TRUE(row);
    expectSameValues(*restored->at(0), OstraWaypoint(*row));
}

// The counterpart of the test above. trackRow() must refuse a point when a row would lose part of
// it, because a list keeps the row in place of the object and the lost part could not be brought
// back.
TEST(TrackRow, APointHoldingWhatARowLeavesOutHasNone) {
    rltest::TempHome home;
    // Two cases are finer than they look. A progress of -0.0f equals 0 under ==, yet it has to be
    // refused, so a plain comparison with zero is not enough. A size of 290 by 217.5 is refused,
    // while 320 by 320 in the test above still fits a row.
    const std::vector<std::pair<const char*, std::function<void(OstraWaypoint&)>>> cases = {
        {"an author", [](OstraWaypoint& w) { w.userInfo = std::make_shared<OstraUserInfo>(); }},
        {"a text", [](OstraWaypoint& w) { w.note = "hi"; }},
        {"a photo URL", [](OstraWaypoint& w) { w.image_m = core::Url::fromString("http://p.example.com/1.jpg"); }},
        {"a small photo URL", [](OstraWaypoint& w) { w.image_s = core::Url::fromString("http://p.example.com/1.jpg"); }},
        {"a stay", [](OstraWaypoint& w) { w.linkedSleepIdentifier = 7; }},
        {"metadata", [](OstraWaypoint& w) { w.photoMetadata = Json{{"Orientation", 1}}; }},
        {"comments", [](OstraWaypoint& w) { w.comments = std::vector{std::make_shared<OstraCommentInfo>()}; }},
        {"an upload under way", [](OstraWaypoint& w) { w.uploadProgress = 0.5f; }},
        {"a negative zero progress", [](OstraWaypoint& w) { w.uploadProgress = -0.0f; }},
        {"a place of interest", [](OstraWaypoint& w) { w.setPoi(std::make_shared<OstraPOI>()); }},
        {"a camera name", [](OstraWaypoint& w) { w.setCameraName("Field camera"); }},
        {"a count", [](OstraWaypoint& w) { w.setLikeCount(3); }},
        {"a photo's size", [](OstraWaypoint& w) { w.imageSize = {290, 217.5}; }},
        {"a photo in memory", [](OstraWaypoint& w) { w.setImage(gfx::Image::fromColor({1, 0, 0, 1}, 4, 4)); }},
        {"a photo kept in files only", [](OstraWaypoint& w) { w.setType(OstraWaypointType::Photo); }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        auto point = trackPoint(1);
        // Shows that the point had a row before the change, so the missing row below is due to
        // this one change.
        ASSERT_TRUE(point->trackRow());
        change(*point);
        EXPECT_FALSE(point->trackRow());
    }
}

// Two readers take the same JSON array, one giving a row and the other an object, and both have to
// agree. The columns are id, longitude, latitude, real longitude, real latitude, text, photo URL,
// date and category, so the first entry is at latitude 29.6 and longitude 91.1.
TEST(TrackRow, ARowReadFromAnAnswerIsThePointTheObjectReaderMakes) {
    rltest::TempHome home;
    // The flag says whether the entry fits a row. A text, a photo URL or a category of 4 does not,
    // but a category of -3 does. Numbers written as strings, nulls and missing columns must be
    // read just as the object reader reads them.
    const std::vector<std::pair<const char*, bool>> rows = {
        {R"([5003, 91.1, 29.6, 91.09, 29.59, "", "", 1400000050, 0])", true},
        {R"([5004, 91.1, 29.6])", true},                                   // short: the rest none
        {R"([null, null, null, null, null, null, null, null, null])", true},  // nothing but the kind
        {R"(["5005", "91.1", "29.6", "91.09", "29.59", null, "", "1400000050", "0"])", true},
        {R"([5006, 91.1, 29.6, 91.09, 29.59, "", "", -5, -3])", true},
        {R"([5007, 91.1, 29.6, 91.09, 29.59, "a note", "", 1400000050, 0])", false},
        {R"([5008, 91.1, 29.6, 91.09, 29.59, "", "http://p.example.com/1.jpg", 1400000050, 0])", false},
        {R"([5009, 91.1, 29.6, 91.09, 29.59, "", "", 1400000050, 4])", false},
    };
    // One shared text serves all the rows, while the object reader gets a string of its own.
    const core::SharedText name = std::string("Highlands");
    for (const auto& [text, plain] : rows) {
        SCOPED_TRACE(text);
        const Json json = Json::parse(text);
        auto row = OstraTrip::trackRowFromRow(json, 900, 1400000000, name);
        ASSERT_EQ(row.has_value(), plain);
        // An entry that does not fit has no row to compare; has_value() was its whole check.
        if (!row) continue;
        auto object = OstraTrip::trackpointFromRow(json, 900, 1400000000, std::string("Highlands"));
        // Fresh ids differ from point to point; the rest is the same.
        row->localTrackId = object->localTrackId;
        row->localStamp = object->localStamp;
        row->localId = object->localId;
        expectSameValues(*object, OstraWaypoint(*row));
    }
    // A new point's row, as its constructor makes it.
    auto fresh = std::make_shared<OstraWaypoint>(uint64_t(1400000000), OstraWaypoint::Author::None);
    // Built from the same number as fresh above, so the two should differ only in what is made new
    // for each point.
    auto row = OstraWaypoint::newTrackRow(1400000000);
    // The id begins with the number passed in and a dash. What follows the dash differs from point
    // to point, so it is not checked.
    EXPECT_TRUE(row.localId.str().starts_with("1400000000-"));
    EXPECT_NE(row.localStamp, 0u);
    row.localTrackId = fresh->localTrackId;
    row.localStamp = fresh->localStamp;
    row.localId = fresh->localId;
    // The dates are taken over from fresh as well, so the comparison below says nothing about how
    // newTrackRow() sets them.
    row.date = fresh->date;
    row.lastModified = fresh->lastModified.optional();
    expectSameValues(*fresh, OstraWaypoint(row));
}

// Each step is done to the list and to a plain vector, then both are compared. The second argument
// of same() is the number of rows that should be left, which shows that a step neither turned rows
// into objects nor lost count of them.
TEST(PointList, AnswersAsTheVectorItReplaces) {
    rltest::TempHome home;
    // The same points as rows in the list and as objects in a vector.
    Points vector;
    OstraPointList list;
    for (int n = 0; n < 6; ++n) {
        auto point = trackPoint(n);
        // Has to come before the move below, which empties point. The vector's object is built
        // from the row, so it has the same local id as the list's point without sharing it.
        vector.push_back(std::make_shared<OstraWaypoint>(*point->trackRow()));
        // Moved in, so that the list is the only owner and may keep a row. A point that someone
        // else still holds stays an object.
        list.pushCompact(std::move(point));
    }
    // The note keeps this point from ever being a row.
    auto extra = trackPoint(9);
    extra->note = "kept as an object";
    // Reads through isRow, objectAt, remoteIdAt and dateAt and not through [], which would make
    // objects out of rows and spoil the count for the next step.
    auto same = [&](const char* step, size_t rowsAfter) {
        SCOPED_TRACE(step);
        EXPECT_EQ(list.rowCount(), rowsAfter);
        ASSERT_EQ(list.size(), vector.size());
        for (size_t i = 0; i < list.size(); ++i) {
            const bool isNull = !vector[i];
            // A null element is neither a row nor an object, so both sides are false for it.
            EXPECT_EQ(list.isRow(i) || list.objectAt(i) != nullptr, !isNull) << i;
            if (isNull) continue;
            EXPECT_EQ(list.remoteIdAt(i), vector[i]->remoteId) << i;
            EXPECT_EQ(list.dateAt(i), vector[i]->date) << i;
        }
    };
    list.push_back(extra);
    vector.push_back(extra);
    same("push an object", 6);
    EXPECT_EQ(list.objectAt(6), extra);  // the same object, not a copy
    // Seven elements become nine; the two new ones, at 7 and 8, are null and don't count as rows.
    list.resize(9);
    vector.resize(9);
    same("grow with nulls", 6);
    list.pop_back();
    vector.pop_back();
    same("pop a null", 6);
    // The temporary has no other owner, so it becomes the seventh row. The vector's point comes
    // from another trackPoint(20) and has another local id, but the shrink to five drops both
    // before any ids are compared.
    list.setCompact(7, trackPoint(20));
    vector[7] = std::make_shared<OstraWaypoint>(*trackPoint(20)->trackRow());
    same("set a row over a null", 7);
    // The object takes the place of row 0, so seven rows become six: elements 1 to 5 and 7.
    list.setCompact(0, extra);
    vector[0] = extra;
    same("set an object over a row", 6);
    // What is left is the object and the rows 1 to 4.
    list.resize(5);
    vector.resize(5);
    same("shrink", 4);
    // The arguments are a position and a count, unlike the vector's pair of iterators. Elements 1
    // and 2 go, leaving the object and two rows.
    list.eraseAt(1, 2);
    vector.erase(vector.begin() + 1, vector.begin() + 3);
    same("erase two rows", 2);
    list.insertAt(1, nullptr);
    vector.insert(vector.begin() + 1, nullptr);
    same("insert a null", 2);
    // Iterating makes every point an object, frees the rows and keeps the order.
    Points iterated(list.begin(), list.end());
    // The copy above went through begin() and end(), which hand out shared pointers, so no element
    // can still be a row.
    EXPECT_EQ(list.rowCount(), 0u);
    EXPECT_EQ(idsOf(iterated), idsOf(vector));
    // Takes out the null inserted above. The insert that follows puts extra in a second time, so
    // the list has to allow the same object twice.
    list.erase(list.begin() + 1);
    vector.erase(vector.begin() + 1);
    list.insert(list.begin(), extra);
    vector.insert(vector.begin(), extra);
    EXPECT_EQ(idsOf(list), idsOf(vector));
    list.clear();
    EXPECT_TRUE(list.empty());
}

// A row turns into an object at the first access through [] and stays that object. This matters
// because callers change points through the list: a new object for each access would lose their
// changes.
TEST(PointList, MakesAnObjectOnceAndOnlyWhenAskedForIt) {
    rltest::TempHome home;
    OstraPointList list;
    for (int n = 0; n < 4; ++n) list.pushCompact(trackPoint(n));
    // Read while the element is still a row, to compare with the object made from it.
    const auto before = list.row(2).localId;
    // Reading values makes nothing.
    EXPECT_EQ(list.remoteIdAt(2), 5002u);
    EXPECT_EQ(list.objectAt(2), nullptr);
    // Asking for the point makes it, once: the same object from then on.
    auto& made = list[2];
    ASSERT_TRUE(made);
    EXPECT_EQ(made->localId, before);
    // Only the element asked for was converted; its three neighbours are still rows.
    EXPECT_EQ(list.rowCount(), 3u);
    EXPECT_EQ(list[2].get(), made.get());
    made->note = "changed through the list";
    EXPECT_EQ(list.at(2)->note, "changed through the list");
    // Four elements are in the list, so index 4 is the first one out of range.
    EXPECT_THROW((void)list.at(4), std::out_of_range);
    // A point someone else holds is kept as that object.
    auto held = trackPoint(7);
    // The variable held still owns the point, so turning it into a row would cut that owner off
    // from later changes made through the list.
    list.pushCompact(held);
    EXPECT_EQ(list.objectAt(4), held);
    // A copy shares the objects, as a copy of the vector does.
    OstraPointList copy = list;
    // Copying turns the source's own rows into objects too. Two lists that each kept a row would
    // later make two separate objects, and a change through one would not reach the other.
    EXPECT_EQ(list.rowCount(), 0u);
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(copy[i].get(), list[i].get());
    EXPECT_TRUE(copy == list);
}

// The standard only promises that a vector moved from is valid. This list promises more: it is
// empty, counts no rows and can be filled again.
TEST(PointList, AListMovedFromIsEmptyAndCanBeUsedAgain) {
    rltest::TempHome home;
    OstraPointList list;
    for (int n = 0; n < 3; ++n) list.pushCompact(trackPoint(n));
    OstraPointList moved = std::move(list);
    // A move hands the rows over as they are, without making objects.
    EXPECT_EQ(moved.rowCount(), 3u);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.rowCount(), 0u);
    list.push_back(trackPoint(7));
    // The new point has to be found at index 0. A row index left over from before the move would
    // give another point or none.
    EXPECT_EQ(list[0]->remoteId, 5007u);
    // Replaces the point 5007 that the list held, so its size is three and not four.
    list = std::move(moved);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.rowCount(), 3u);
    EXPECT_EQ(list[2]->remoteId, 5002u);
    EXPECT_EQ(moved.rowCount(), 0u);
    moved.pushCompact(trackPoint(8));
    EXPECT_EQ(moved[0]->remoteId, 5008u);
}

// The list's sort is held against std::stable_sort on a vector of the same points. Both the order
// and the number of rows are checked, so a sort that made objects on the way would fail.
TEST(PointList, SortsByDateAsTheTripDidWithoutMakingObjects) {
    rltest::TempHome home;
    // Dates out of order, two equal ones (their order kept), one without a date, a null element.
    const std::vector<int> dates = {50, 10, 30, 10, -1, 20};
    OstraPointList list;
    Points vector;
    for (size_t i = 0; i < dates.size(); ++i) {
        auto point = trackPoint(int(i));
        if (dates[i] < 0)
            point->date.reset();
        else
            point->date = Date(1400000000 + dates[i]);
        if (i == 2) point->note = "an object among rows";
        vector.push_back(point);
        // The vector still holds point, so the list gets a copy made from the row, which it alone
        // owns and can keep as a row. Point 2 has a note and goes in as the shared object.
        list.pushCompact(i == 2 ? point : std::make_shared<OstraWaypoint>(*point->trackRow()));
    }
    list.push_back(nullptr);
    vector.push_back(nullptr);
    std::stable_sort(vector.begin(), vector.end(), [](const auto& a, const auto& b) {
        // A null sorts before every point, and two nulls are equal, since !a && b is false when
        // both are null.
        if (!a || !b) return !a && b;
        return a->compareDateWith(*b) < 0;
    });
    list.stableSortByDate();
    // Seven elements less the object and the null. Counted before the elements are read through []
    // below, which makes objects.
    EXPECT_EQ(list.rowCount(), 5u);
    EXPECT_EQ(idsOf(list), idsOf(vector));
    // The rows moved with their points.
    for (size_t i = 1; i < list.size(); ++i) EXPECT_EQ(list[i]->remoteId, vector[i]->remoteId);
}

// Looks up a point by what it stands for, without turning the rows searched into objects.
TEST(PointList, FindsTheSameItemAmongRows) {
    rltest::TempHome home;
    OstraPointList list;
    for (int n = 0; n < 3; ++n) list.pushCompact(trackPoint(n));
    // A separate object built from row 1: it is the same item, but not an element of the list.
    auto copy = std::make_shared<OstraWaypoint>(list.row(1));
    EXPECT_EQ(list.indexOfSameItem(*copy), 1u);
    EXPECT_EQ(list.rowCount(), 3u);
    auto other = trackPoint(9);
    EXPECT_FALSE(list.indexOfSameItem(*other));
    // The same object wins over an equal row before it.
    list.push_back(copy);
    // Row 1 still matches, yet the answer is 3, so an identical object has to be preferred over
    // the first match.
    EXPECT_EQ(list.indexOfSameItem(*copy), 3u);
}

// Follows points from the server's answer into trackpoints and on into the trip's points. The
// known point 5003 is dated 1400000021; the new ones are dated 10, 20 and 30 seconds after
// 1400000000.
TEST(PointList, TrackPointsReadFromAnAnswerStayRowsThroughTheMerge) {
    rltest::TempHome home;
    auto trip = std::make_shared<OstraTrip>();
    trip->travelId = 900;
    trip->points.push_back(trackPoint(3));  // already known: remote id 5003
    trip->setTrackpointsWithJSON(Json::parse(R"([[0, 91.1, 29.6, 91.09, 29.59, "", "", 1400000100, 0],
        [5003, 91.1, 29.6, 91.09, 29.59, "", "", 1400000050, 0],
        [5010, 91.2, 29.7, 91.19, 29.69, "", "", 1400000010, 0],
        [5011, 91.3, 29.8, 91.29, 29.79, "note", "", 1400000020, 0],
        [5012, 91.4, 29.9, 91.39, 29.89, "", "", 1400000030, 2]])"));
    ASSERT_EQ(trip->trackpoints.size(), 5u);
    // The rows are the entries with ids 0, 5003 and 5010.
    EXPECT_EQ(trip->trackpoints.rowCount(), 3u);  // the text and the one with a category are objects
    trip->mergePoints();
    // The first row without an id is dropped, the known one not added again, the rest sorted in.
    ASSERT_EQ(trip->points.size(), 4u);
    // Only 5010 is left as a row: 5011 has a text, 5012 a category, and 5003 was pushed as an
    // object.
    EXPECT_EQ(trip->points.rowCount(), 1u);
    // By date: 10, 20, 21, 30. The known 5003 keeps its own date; with the answer's date, 50
    // seconds in, it would come last.
    const std::vector<uint64_t> ids = {5010, 5011, 5003, 5012};
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(trip->points.remoteIdAt(i), ids[i]) << i;
    // Latitude is the third column and the real longitude the fourth, so a mix-up of the pairs
    // would show here.
    EXPECT_EQ(trip->points[0]->coordinate().latitude, 29.7);
    EXPECT_EQ(trip->points[0]->realCoordinate().longitude, 91.19);
    EXPECT_TRUE(trip->points[0]->isTrackpoint());
}

// Archives a plain vector of objects and reads it back as a list, so a file written from objects
// is enough to get rows.
TEST(PointList, ThePointsFileIsReadAsRows) {
    rltest::TempHome home;
    Points saved;
    for (int n = 0; n < 5; ++n) saved.push_back(trackPoint(n));
    saved[1]->note = "a text";
    const auto path = home.root() / "points";
    ASSERT_TRUE(core::KeyedArchiver::archiveRootObject(saved, path).ok());
    auto read = OstraLocalCache::readPointsFile(path);
    ASSERT_TRUE(read);
    // Five points less the one with a text.
    EXPECT_EQ(read->rowCount(), 4u);
    ASSERT_EQ(read->size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(i);
        // The access through [] makes an object from the row; its archive has to equal the saved
        // point's, letter for letter.
        EXPECT_EQ(archiveText(*(*read)[i]), archiveText(*saved[i]));
    }
    // A broken file reads as nothing.
    ASSERT_TRUE(core::writeAtomically(path, std::string("{\"root\": [")).ok());
    EXPECT_FALSE(OstraLocalCache::readPointsFile(path));
}

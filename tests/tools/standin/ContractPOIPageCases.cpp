// Contract cases of a point of interest's page: its detail with reviews and
// nearby points, read as the point-of-interest page reads it, and a place's
// location read as the place map reads it.
#include <gtest/gtest.h>

#include "app/destination/RLDestinationList.h"
#include "app/model/OstraPOI.h"
#include "app/model/RLReview.h"
#include "app/place/RLDestinationPlaceMapViewController.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "tests/tools/standin/ContractCases.h"

namespace standintest {

namespace {

// Checks a point of interest's page and its map location through the app's own readers. Both cases
// find the Kornhauskeller by searching for its name as the demo user, because its id is known only
// to the running server. The page case reads the detail, then picks out its review and nearby
// sections by type and checks their rows; the location case checks the centre and span the map
// would show.
uint64_t poiPageFind(Seeds& s, const std::string& name) {
    // Matches may come back in either of two lists, so both are scanned. Type and exact name must
    // agree, which passes over places that merely contain the name. If nothing fits, the failure
    // is recorded and 0 ends up in the path.
    const Json answer = jsonOf(s.demo->get("search/?key=" + core::percentEscapeQueryValue(name) + "&start=0&count=50"));
    for (const char* list : {"places", "items"})
        for (const auto& item : core::arrayValue(answer, list))
            if (core::intValue(item, "type") == 5 && core::stringValue(item, "name") == name) return core::idValue(item, "id");
    ADD_FAILURE() << "no " << name << " in " << answer.dump();
    return 0;
}

// Returns a pointer into the detail passed in, valid only as long as that detail lives. It is null
// when no section has the type, so callers assert it before use.
const RLDestinationSection* poiPageSection(const RLDestinationPOIDetail& detail, int type) {
    for (const auto& s : detail.poidetail)
        if (s.type == type) return &s;
    return nullptr;
}

}  // namespace

std::vector<ContractCase> poiPageCases() {
    std::vector<ContractCase> c;
    // The Kornhauskeller's page: 45 reviews (five shown and "more"), two
    // telephone numbers, a website, six nearby points.
    c.push_back({"GET", "destination/place/{type}/{name}/",
                 [](Seeds& s) { return core::format("destination/place/5/%llu/", static_cast<unsigned long long>(poiPageFind(s, "Kornhauskeller"))); },
                 nullptr,
                 [](const http::Response& r, Seeds&) {
                     const auto detail = RLDestinationList::readPOI(jsonOf(r));
                     ASSERT_TRUE(detail.poi) << r.bodyText();
                     EXPECT_EQ(detail.poi->reviewCount, 45);
                     EXPECT_EQ(detail.poi->neadbyPOICount, 6);
                     // Both numbers arrive as one string, joined by a full-width comma.
                     EXPECT_EQ(detail.poi->tel, "031 327 72 72，031 327 72 73");
                     EXPECT_TRUE(detail.poi->website && !detail.poi->website->empty());
                     const auto* reviews = poiPageSection(detail, 2);
                     ASSERT_TRUE(reviews);
                     EXPECT_EQ(reviews->data.size(), 6u) << "five reviews and the more row";
                     // The flag is optional, and an absent one counts as false.
                     EXPECT_TRUE(reviews->more.value_or(false));
                     // Stops before the last row, which is the "more" row and holds no review:
                     // with six rows, i runs from 0 to 4. Writing i + 1 on the left avoids
                     // subtracting from an unsigned size that could be 0.
                     for (size_t i = 0; i + 1 < reviews->data.size(); ++i) {
                         auto review = reviews->data[i].object<RLReview>();
                         ASSERT_TRUE(review);
                         EXPECT_TRUE(review->user);
                         EXPECT_NE(review->remoteId, 0u);
                     }
                     const auto* nearby = poiPageSection(detail, 3);
                     ASSERT_TRUE(nearby);
                     // Nearby points are laid out two to a row, so six points make three rows, and
                     // the "more" row is the fourth.
                     EXPECT_EQ(nearby->data.size(), 4u) << "three pairs and the more row";
                 },
                 false, nullptr});
    c.push_back({"GET", "destination/place/{type}/{name}/location/",
                 [](Seeds& s) {
                     return core::format("destination/place/5/%llu/location/",
                                         static_cast<unsigned long long>(poiPageFind(s, "Kornhauskeller")));
                 },
                 nullptr,
                 [](const http::Response& r, Seeds&) {
                     auto located = RLDestinationPlaceMapViewController::readLocation(jsonOf(r));
                     ASSERT_TRUE(located) << r.bodyText();
                     // The tolerance of a millionth of a degree is about 11 centimetres on the
                     // ground.
                     EXPECT_NEAR(located->coordinate.latitude, 46.9487, 1e-6);
                     EXPECT_NEAR(located->span.latitudeDelta, 0.004, 1e-9);
                     EXPECT_NEAR(located->span.longitudeDelta, 0.004, 1e-9);
                 },
                 false, nullptr});
    return c;
}

}  // namespace standintest

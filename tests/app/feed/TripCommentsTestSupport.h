#pragma once
// Shared by the trip comments tests: a trip of the author and the thread's
// answer ("comments" and "owner") served on its path.
#include "app/feed/OstraTripCommentsViewController.h"
#include "app/model/OstraTrip.h"
#include "tests/app/feed/CommentsTestSupport.h"

namespace commentstest {

// A published trip of the author with its counts.
inline std::shared_ptr<OstraTrip> trip(int replies = 0, int likes = 3, bool liked = false) {
    return OstraTrip::travelInfoFromDict(Json{{"id", kTripId},
                                              {"name", "Three days in Kyoto"},
                                              {"user", userJson(kAuthorId)},
                                              {"comment_count", replies},
                                              {"recommendations", likes},
                                              {"recommended", liked}});
}

// A trip that came with its id alone (a link).
inline std::shared_ptr<OstraTrip> bareTrip() {
    auto t = std::make_shared<OstraTrip>();
    t->travelId = kTripId;
    return t;
}

inline Json tripThreadJson(const std::vector<Json>& all, uint64_t owner = kAuthorId) {
    return {{"comments", all}, {"owner", userJson(owner)}};
}

class TripCommentsTest : public CommentsTest {
protected:
    static std::string tripCommentsPath() { return "/trips/" + std::to_string(kTripId) + "/comments/"; }

    // The thread path answers `all` (and posts add to it while acceptTripPosts).
    void serveTrip(std::vector<Json> all, uint64_t owner = kAuthorId) {
        {
            std::lock_guard lock(servedMutex);
            served = std::move(all);
        }
        api.on("GET", tripCommentsPath(), [this, owner](const rltest::RecordedRequest&) {
            std::lock_guard lock(servedMutex);
            return Reply::json(tripThreadJson(served, owner));
        });
    }

    std::shared_ptr<OstraTripCommentsViewController> openTrip(
        std::shared_ptr<OstraTrip> t = trip(),
        const std::function<void(OstraTripCommentsViewController&)>& set = {}) {
        auto screen = OstraTripCommentsViewController::initWithDefaultView();
        screen->setTrip(std::move(t));
        if (set) set(*screen);
        nav->pushViewController(screen, false);
        rltest::drain();
        window->layoutIfNeeded();
        EXPECT_TRUE(rltest::runUntil([&] { return screen->isModelLoaded(); }));
        EXPECT_TRUE(answered(screen));
        rltest::drain();
        window->layoutIfNeeded();
        return screen;
    }
};

}  // namespace commentstest

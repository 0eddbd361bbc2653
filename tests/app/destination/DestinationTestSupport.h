#pragma once
// Shared by the destination tests: the feed tests' app home, fixture server
// and phone window, the destination classes registered, and stand-ins for
// the screens the destination screens open by name (each keeps its keys).
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/destination/DestinationClasses.h"
#include "app/shell/ScreenOpening.h"
#include "platform/core/Json.h"
#include "platform/ui/Renderer.h"
#include "tests/app/feed/FeedTestSupport.h"

namespace desttest {

using feedtest::Reply;
using fakescreens::FakeScreen;
using KeptScreen = fakescreens::FakeScreenBase;

// A place object as the API sends it.
inline Json placeJson(int type, uint64_t id, const std::string& name) {
    // A country is named by its code, under "id".
    if (type == 1) return {{"type", 1}, {"id", "C" + std::to_string(id)}, {"name", name}, {"name_en", name}};
    return {{"type", type}, {"id", id}, {"name", name}, {"name_en", name}};
}

// A point of interest's detail answer: category 11, no description.
inline Json poiJson(uint64_t id, int tipsCount = 0, int nearbyCount = 0) {
    return {{"type", 5},
            {"id", id},
            {"name", "P" + std::to_string(id)},
            {"category", 11},
            {"has_introduction", false},
            {"tips_count", tipsCount},
            {"nearby", {{"nearby_pois_count", nearbyCount}, {"nearby_pois", Json::array()}}}};
}

class DestinationTest : public feedtest::FeedTest {
protected:
    void SetUp() override {
        FeedTest::SetUp();
        registerDestinationClasses();
        fakescreens::registerStandIn<FakeScreen<60>>("RLDestinationPlaceViewController");
        fakescreens::registerStandIn<FakeScreen<63>>("RLWebViewController");
    }
    // Draws the window to <home>/<name>, copied to $RL_KEEP_PNG when set.
    void renderWindow(const std::string& name) {
        window->layoutIfNeeded();
        auto png = home.root() / name;
        ASSERT_TRUE(ui::renderToPng(window, png.string()).ok()) << name;
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
        if (const char* keep = std::getenv("RL_KEEP_PNG"))
            std::filesystem::copy_file(png, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
};

}  // namespace desttest

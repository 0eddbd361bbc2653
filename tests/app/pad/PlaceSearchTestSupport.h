#pragma once
// The place picker's stage: the tablet stage, a plain screen to present the
// picker from, and place searches answered by category (sights 5 unless a
// test says otherwise, hotels 3, food 5, shops 4, activities 5, transport 5;
// ids category × 100 + 1000 + row, names holding the category), paged 20 at
// a time and filtered by keyword.
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>

#include "app/model/OstraPOI.h"
#include "app/pad/RLPadPOISearch.h"
#include "platform/core/Strings.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "tests/app/pad/PadTestSupport.h"

namespace placetest {

inline Json poiJson(uint64_t id, const std::string& name, int category) {
    return {{"id", id},       {"name", name}, {"category", category}, {"address", "Street " + std::to_string(id)},
            {"type", 5},      {"location", {{"lat", 47.37}, {"lng", 8.54}}}};
}

inline constexpr geo::Coordinate kZurich{47.3769, 8.5417};

inline ui::IndexPath at(int row) { return ui::IndexPath::forRow(row, 0); }

class PlaceStage : public padtest::PadTest {
protected:
    void SetUp() override {
        padtest::PadTest::SetUp();
        // The server's threads may answer a search still under way while the
        // test ends: the answer holds what it reads, never the test.
        auto answer = [sights = sights](const rltest::RecordedRequest& req) {
            const int category = std::stoi(req.queryValue("category").value_or("0"));
            const std::string keyword = core::asciiLowercase(req.queryValue("keyword").value_or(""));
            const size_t start = std::stoul(req.queryValue("start").value_or("0"));
            const size_t count = std::stoul(req.queryValue("count").value_or("20"));
            Json all = Json::array();
            for (int i = 0; i < countOf(category, *sights); ++i) {
                const std::string name = "Place " + std::to_string(category) + "-" + std::to_string(i + 1);
                if (!keyword.empty() && core::asciiLowercase(name).find(keyword) == std::string::npos) continue;
                all.push_back(poiJson(static_cast<uint64_t>(1000 + category * 100 + i + 1), name, category));
            }
            Json items = Json::array();
            for (size_t i = start; i < all.size() && items.size() < count; ++i) items.push_back(all[i]);
            return padtest::Reply::json({{"items", items}, {"more", start + count < all.size()}});
        };
        api.on("GET", "/place/pois/nearby/", answer);
        api.on("GET", "/place/pois/", answer);
        signIn();
        base = std::make_shared<ui::ViewController>();
        push(base);
    }
    static int countOf(int category, int sights) {
        switch (category) {
        case 11: return sights;
        case 10: return 3;
        case 6: return 4;
        case 5:
        case 21:
        case 15: return 5;
        default: return 0;
        }
    }
    void present(const std::shared_ptr<RLPadAddPOINavigationController>& made) {
        sheet = made;
        ASSERT_TRUE(base->presentViewController(made, false));
        settle();
    }
    std::shared_ptr<RLPadSearchPOIViewController> openPicker(geo::Coordinate centre) {
        auto made = RLPadAddPOINavigationController::makePicker(nullptr, centre, [this](const std::shared_ptr<OstraPOI>& p) {
            chosen = p;
            ++finishCount;
        });
        if (!made) {
            ADD_FAILURE() << "no picker scene";
            return nullptr;
        }
        present(made);
        return std::dynamic_pointer_cast<RLPadSearchPOIViewController>(made->viewControllers().front());
    }
    std::shared_ptr<RLPadSearchPOIViewController> search() const {
        return sheet && !sheet->viewControllers().empty()
                   ? std::dynamic_pointer_cast<RLPadSearchPOIViewController>(sheet->viewControllers().front())
                   : nullptr;
    }
    // Until the list of tab `index` shows `rows` rows.
    ::testing::AssertionResult waitRows(int index, int rows) {
        auto s = search();
        if (!s) return ::testing::AssertionFailure() << "no search screen";
        auto list = s->lists()[static_cast<size_t>(index)];
        auto shown = [list] {
            return list->result() && list->table->numberOfSections() > 0 ? list->table->numberOfRowsInSection(0) : -1;
        };
        if (rltest::runUntil([&] { return shown() == rows; })) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "list " << index << " shows " << shown() << " rows, not " << rows;
    }
    // Until the list of tab `index` took the answer for `key`.
    ::testing::AssertionResult waitKey(int index, const std::string& key) {
        auto list = search()->lists()[static_cast<size_t>(index)];
        return rltest::runUntil([&] { return list->currentSearchKey() == key; });
    }

    std::shared_ptr<std::atomic<int>> sights = std::make_shared<std::atomic<int>>(5);
    std::shared_ptr<ui::ViewController> base;
    std::shared_ptr<RLPadAddPOINavigationController> sheet;
    std::shared_ptr<OstraPOI> chosen;
    int finishCount = 0;
};

}  // namespace placetest

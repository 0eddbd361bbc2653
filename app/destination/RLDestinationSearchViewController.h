#pragma once
// The destination search: places (section 0, OstraDestinationSearchCell,
// 49 high, the last 64) and trips (section 1, OstraUserInfoTravelCell, 106)
// found for a key, page by page with a load-more row (section 2, 44 high)
// while the answer's "more" is true. No sections until a search answered;
// the not-found text when it found nothing.
//
// Request: "search/?key=<key>&start=<n>&count=20&source=search", the key
// escaped as UTF-8 with "!*'();:@&=+$,/?%#[] " escaped too; start is the
// number of entries the earlier pages of this search brought (kept or not,
// so a dropped entry is never asked for again). Each search and each page
// first cancels every request of the screen.
//
// A place opens its page (DestinationOpening), a trip its trip page.
// Returning a new key in the field drops the results and searches again; an
// empty key keeps them. A failed page keeps the results. Bad answers (no
// object, lists that are no arrays, entries the readers refuse) add what
// could be read.
//
// Opened by name with "search" (the key; the caller pushes it), or
// initWithDefaultView() then search(key), which pushes it. Main loop only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/OstraViewControllerBase.h"
#include "app/widgets/OstraMoreCell.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace ui {
class ImageView;
class Label;
class TextView;
}  // namespace ui
class OstraPlace;
class OstraTrip;

// One place found: its type's icon, its name and, when it has larger
// places, their names below it.
class OstraDestinationSearchCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    std::string className() const override { return "OstraDestinationSearchCell"; }
    static std::shared_ptr<OstraDestinationSearchCell> create(const std::string& reuseIdentifier);

    std::shared_ptr<OstraPlace> info;
    std::shared_ptr<ui::ImageView> flag;
    std::shared_ptr<ui::Label> cityLabel;
    std::shared_ptr<ui::Label> countryLabel;
    void setInfo(const std::shared_ptr<OstraPlace>& place);
};

class RLDestinationSearchViewController : public OstraViewControllerBase,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate,
                                          public ui::TextFieldDelegate {
public:
    static constexpr const char* kClassName = "RLDestinationSearchViewController";
    static constexpr const char* kNibName = "RLDestinationSearchView";
    static constexpr const char* kKeyReserved = "!*'();:@&=+$,/?%#[] ";
    static constexpr int kPageSize = 20;

    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestinationSearchViewController> initWithDefaultView();
    static void registerClass();

    std::shared_ptr<ui::View> searchView;
    std::shared_ptr<ui::TextField> searchField;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::TextView> tripNotFoundLabel;
    std::shared_ptr<OstraMoreCell> moreCell;

    std::string key;
    std::optional<std::vector<std::shared_ptr<OstraPlace>>> placeResult;
    std::optional<std::vector<std::shared_ptr<OstraTrip>>> tripResult;
    bool more = false;
    // Entries the answers of this search brought, read or not.
    size_t received = 0;

    // Keeps the key and pushes the screen on the stack the user sees.
    void search(const std::string& text);
    static std::string escapedKey(const std::string& text);
    // A new search for the field's text; an empty text keeps the results.
    void doSearch();

    bool isModelLoaded() override { return placeResult.has_value() && tripResult.has_value(); }
    void loadModel() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void modelDidLoad() override;
    void viewDidLoad() override;
    // Reads one answer into the results (also for tests and benchmarks).
    void readAnswer(const Json& answer);

    bool textFieldShouldReturn(ui::TextField& field) override;

    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
};

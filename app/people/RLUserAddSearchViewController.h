#pragma once
// Finds users by name, page by page: a search field in the screen's own
// header (the navigation bar is hidden, so the header has the way back),
// the user rows (OstraUserCell, 56.5 high) and a load-more row while fewer
// users are held than the server reported ("user_count"). A tap opens the
// profile ("RLUserViewController", key "userInfo"; a placeholder while that
// screen is not registered). Find friends opens it with doSearch(text).
//
// The query is the field's text escaped as UTF-8 with, beyond what a URL
// never holds, every character of "!*'();:@&amp;=+$,/?%#[] " escaped (the
// letters a, m and p too: the service has always been sent them so).
// Requests skip the download cache. Each new search and each next page
// first cancels every request of the screen, so only the latest answers and
// the results of two searches never mix. A search shows the progress
// indicator while no results are held.
//
// A failed page stops the load-more row and keeps the results. Bad answers
// ("users" missing or no array, "user_count" missing) add what could be
// read; a count at or below the number held shows no load-more row.
//
// Opened by name; "searchText" runs a search once the view is loaded.
// Main loop only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/OstraViewControllerBase.h"
#include "app/widgets/OstraMoreCell.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
}
class OstraUserInfo;

class RLUserAddSearchViewController : public OstraViewControllerBase,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public ui::TextFieldDelegate {
public:
    static constexpr const char* kClassName = "RLUserAddSearchViewController";
    static constexpr const char* kNibName = "RLUserAddSearchViewController";
    // Escaped in the query on top of what a URL never holds.
    static constexpr const char* kQueryReserved = "!*'();:@&amp;=+$,/?%#[] ";
    static constexpr double kRowHeight = 56.5;
    static constexpr double kHeaderHeight = 64;
    static constexpr double kInsetAtEnd = 12;

    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLUserAddSearchViewController> initWithDefaultView();
    static void registerClass();

    std::shared_ptr<ui::View> header;
    std::shared_ptr<ui::Button> backButton;
    std::shared_ptr<ui::TextField> input;
    std::shared_ptr<ui::TableView> table;
    // None until the first answer of a search.
    std::optional<std::vector<std::shared_ptr<OstraUserInfo>>> users;
    int usercount = 0;
    std::shared_ptr<OstraMoreCell> moreCell;
    // Searched once the view has loaded (set by key before it is shown).
    std::string pendingSearch;

    static std::string escapedQuery(const std::string& text);
    size_t resultCount() const { return users ? users->size() : 0; }
    bool hasMoreRow() const { return users && static_cast<int>(users->size()) < usercount; }

    // Puts `text` into the field and searches.
    void doSearch(const std::string& text);
    // A new search for the field's text.
    void doSearch();
    // The next page of the current search.
    void loadMore();

    bool isModelLoaded() override { return true; }
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void viewDidLoad() override;

    bool textFieldShouldBeginEditing(ui::TextField&) override { return true; }
    bool textFieldShouldReturn(ui::TextField& field) override;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

private:
    void startSearchRequest(const std::string& path);
    // The query the held results belong to (the field may have changed since).
    std::string searchedText_;
};

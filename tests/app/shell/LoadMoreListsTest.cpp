// The paged list bases (table, table with pull to refresh, grid), the
// pull-to-refresh grid and the slider of page screens, on sample screens
// that read pages of trips from the fixture server.
#include <cstdlib>
#include <filesystem>
#include <map>

#include "app/shell/RLLoadMoreCollectionViewController.h"
#include "app/shell/RLLoadMoreTableViewController.h"
#include "app/shell/RLRefreshCollectionViewController.h"
#include "app/shell/RLSliderViewController.h"
#include "app/widgets/RLActivityIndicatorView.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Renderer.h"
#include "tests/app/shell/ShellTestSupport.h"

namespace shelltest {
namespace {

using rltest::ApiFixture;

// The literal counts in the tests below (20, 40 and 60 names, a footer at 20 * 44) rest on this
// value and must change with it.
constexpr int kPageSize = 20;

// Page `page` of `pages`: {"trips": [...], "next": more pages after it}.
ApiFixture::Reply tripsPage(int page, int pages) {
    Json trips = Json::array();
    // The numbering runs on from page to page: page 2 starts at (2 - 1) * 20 + 1, so it holds
    // "Trip 21" to "Trip 40".
    for (int i = 1; i <= kPageSize; ++i)
        trips.push_back({{"name", "Trip " + std::to_string((page - 1) * kPageSize + i)}});
    // Of 3 pages, pages 1 and 2 answer `next` as true and page 3 as false. A page past the count
    // would still come filled with trips.
    return ApiFixture::Reply::json({{"trips", trips}, {"next", page < pages}});
}

// Reads pages of trips: the first page from loadData, the next ones from
// loadMoreData. `T` is the list base it stands on.
template <class Base>
class PagedTrips : public Base {
public:
    std::vector<std::string> names;
    // What the last page that arrived said. A failed request leaves it as it was, so the footer
    // stays for another try.
    bool next = false;
    // The last page that arrived, 0 before the first. It moves on success and not on asking, so a
    // page that failed is asked for again under the same number.
    int page = 0;
    // Noted at the moment of asking, failed requests included, so a test can check it before the
    // answer is in.
    std::vector<int> pagesAsked;

    bool hasMoreData() override { return next; }
    // Lets the base note the start of a load first, then asks for page 1 whatever page was
    // reached, which is how a pull down starts the list over.
    void loadData() override {
        Base::loadData();
        fetch(1);
    }
    void loadMoreData() override { fetch(page + 1); }

private:
    // Asks the fixture server for one page and hands the outcome to the base through updateUI or
    // updateUIWithError. Both answers end in one of these calls, unless the list is gone by then.
    void fetch(int wanted) {
        pagesAsked.push_back(wanted);
        // The callbacks hold the list weakly, so a request under way does not keep a closed screen
        // alive. `template` is needed because the base is a template parameter.
        std::weak_ptr<PagedTrips> weak = this->template sharedAs<PagedTrips>();
        RLInterfaceManager::shared()->get(
            "sample/paged/", Json{{"page", wanted}}, false,
            [weak, wanted](const std::shared_ptr<RLJSONRequestOperation>&, Json& json) {
                auto self = weak.lock();
                if (!self) return;
                auto names = shellsample::tripNames(&json);
                // The old rows go when the new first page is here, not when it is asked for, so a
                // reload that fails keeps the list as it was.
                if (wanted == 1) self->names.clear();
                for (const auto& n : names.value_or(std::vector<std::string>{})) self->names.push_back(n);
                // Page and `next` are set before updateUI, because hasMoreData answers from `next`
                // and the footer must follow the new page, not the one before.
                self->page = wanted;
                self->next = json.is_object() && json.value("next", false);
                self->updateUI();
            },
            [weak](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
                // Names, page and `next` stay untouched here. The error is passed as a pointer to
                // the callback's own value, null if there was none, and a missing message becomes
                // an empty text.
                if (auto self = weak.lock()) self->updateUIWithError(error ? &*error : nullptr, message.value_or(""));
            });
    }
};

class PagedTripTable : public PagedTrips<RLRefreshLoadMoreTableViewController> {
public:
    // Besides naming the screen for registration, this is the key under which the tests find its
    // last refresh date in the user defaults.
    static constexpr const char* kClassName = "PagedTripTable";
    std::string className() const override { return kClassName; }
    void viewDidLoad() override {
        PagedTrips::viewDidLoad();
        // The reuse identifier must match the one cellForRowAtIndexPath asks for, and be
        // registered before the first row is drawn.
        table()->registerClass<ui::TableViewCell>("trip");
    }
    void updateUI() override {
        PagedTrips::updateUI();
        // fetch has already changed `names`, so the reload counts the new rows. The check covers
        // an update while there is no table.
        if (auto t = table()) t->reloadData();
    }
    int numberOfRowsInSection(ui::TableView&, int) override { return int(names.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& p) override {
        auto cell = table.dequeueReusableCellWithIdentifier("trip", p);
        // The row is not checked against the names. It holds because numberOfRowsInSection gives
        // their count and updateUI reloads the table after each page.
        cell->textLabel()->setText(names[size_t(p.row)]);
        return cell;
    }
};

// The paged table without pull to refresh. It supplies a row count but no cells of its own, enough
// for a test that looks at the footer alone.
class PlainPagedTable : public PagedTrips<RLLoadMoreTableViewController> {
public:
    static constexpr const char* kClassName = "PlainPagedTable";
    std::string className() const override { return kClassName; }
    int numberOfRowsInSection(ui::TableView&, int) override { return int(names.size()); }
};

class PagedTripGrid : public PagedTrips<RLLoadMoreCollectionViewController> {
public:
    static constexpr const char* kClassName = "PagedTripGrid";
    std::string className() const override { return kClassName; }
    void viewDidLoad() override {
        PagedTrips::viewDidLoad();
        auto grid = collection();
        grid->registerClass<ui::CollectionViewCell>("cell");
        // A layout of another kind is left alone; with the flow layout, fixed 100 by 100 items
        // give the grid a content height that grows with the names.
        if (auto flow = std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(grid->collectionViewLayout()))
            flow->setItemSize({100, 100});
    }
    void updateUI() override {
        PagedTrips::updateUI();
        if (auto grid = collection()) {
            grid->reloadData();
            // Lays the items out at once, so that the content height already counts the new page.
            // The footer's place is measured against that height.
            grid->layoutIfNeeded();
        }
    }
    int numberOfItemsInSection(ui::CollectionView&, int) override { return int(names.size()); }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& grid,
                                                                   const ui::IndexPath& p) override {
        return grid.dequeueReusableCellWithReuseIdentifier("cell", p);
    }
};

// A pull-to-refresh grid of the first page; `fails` makes its answer an error.
class RefreshGrid : public RLRefreshCollectionViewController {
public:
    static constexpr const char* kClassName = "RefreshGrid";
    std::string className() const override { return kClassName; }
    // Counts the loads started, so a test can tell "not reloading yet" from "done reloading".
    int loads = 0;
    // Read when the posted answer runs, not when loadData is called, so a change between the two
    // still decides the outcome.
    bool fails = false;
    void loadData() override {
        RLRefreshCollectionViewController::loadData();
        ++loads;
        std::weak_ptr<RefreshGrid> weak = sharedAs<RefreshGrid>();
        // The answer comes on a later turn of the run loop, as one from a server would. A test can
        // thus see the reloading state before it ends.
        core::RunLoop::main().post([weak] {
            auto self = weak.lock();
            if (!self) return;
            if (self->fails) {
                core::Error error("sample", 1, "offline");
                self->updateUIWithError(&error, "");
            } else {
                self->updateUI();
            }
        });
    }
};

// Behaves just like its parent under another class name, to show that the refresh dates are kept
// by class name.
class OtherRefreshGrid : public RefreshGrid {
public:
    static constexpr const char* kClassName = "OtherRefreshGrid";
    std::string className() const override { return kClassName; }
};

void registerListSamples() {
    // SetUp runs before each test, but the static's initializer runs once in the process, so the
    // screens are registered a single time.
    static const bool done = [] {
        shell::registerNewerScreen<PagedTripTable>(PagedTripTable::kClassName);
        shell::registerNewerScreen<PlainPagedTable>(PlainPagedTable::kClassName);
        shell::registerNewerScreen<PagedTripGrid>(PagedTripGrid::kClassName);
        shell::registerNewerScreen<RefreshGrid>(RefreshGrid::kClassName);
        shell::registerNewerScreen<OtherRefreshGrid>(OtherRefreshGrid::kClassName);
        return true;
    }();
    (void)done;
}

class LoadMoreLists : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        registerListSamples();
        // The tests compare English texts such as "Pull up for more", so the language must not
        // depend on the machine.
        core::setPreferredLanguages({"en"});
    }
    // Can be called again within a test: it takes the place of an error answer set on the same
    // path, which is how the server recovers in the tests of failed pages.
    void servePages(int pages) {
        api.on("GET", "/sample/paged/", [pages](const rltest::RecordedRequest& r) {
            // A request without a page number gets page 1.
            const int page = std::atoi(r.queryValue("page").value_or("1").c_str());
            return tripsPage(page, pages);
        });
    }
    // The finger drags the list `beyond` points past its end and lets go.
    static void dragPastEnd(ui::ScrollView& list, double beyond) {
        // Starting from the furthest offset makes `beyond` the exact distance past the end. The
        // drag is negative because the finger moves up, and the deceleration is run out before the
        // caller checks anything.
        list.setContentOffset(list.maximumContentOffset());
        list.drag({0, -beyond});
        list.finishDecelerating();
    }
    // The indicator is one shared object, so its superview tells which screen it covers, and null
    // means that none is covered.
    std::shared_ptr<RLActivityIndicatorView> indicator() {
        return RLActivityIndicatorView::shared(RLActivityIndicatorStyle::Yellow);
    }
};

// Walks through all three pages: the first load covers the screen, pages 2 and 3 come by pulling
// past the end, and the third takes the footer away because its `next` is false.
TEST_F(LoadMoreLists, TheFooterFollowsThePagesAndOnlyTheFirstLoadCoversTheScreen) {
    servePages(3);
    auto list = RLViewController::create<PagedTripTable>();
    push(list);
    auto paginator = list->paginator;
    ASSERT_NE(paginator, nullptr);
    // The cast gives the address of the list's delegate part, which need not be the address of the
    // list itself.
    EXPECT_EQ(paginator->delegate.lock().get(), static_cast<RLPaginatorDelegate*>(list.get()));
    EXPECT_FALSE(paginator->hasMorePage()) << "nothing loaded: no footer";
    EXPECT_EQ(indicator()->superview(), list->view()) << "no further pages: the first load shows the indicator";
    ASSERT_TRUE(rltest::runUntil([&] { return list->names.size() == 20; }));
    EXPECT_EQ(indicator()->superview(), nullptr);
    EXPECT_TRUE(paginator->hasMorePage());
    EXPECT_EQ(list->table()->tableFooterView(), paginator);
    EXPECT_FALSE(list->shouldShowLoadingIndicator());

    dragPastEnd(*list->table(), 20);
    EXPECT_EQ(list->pagesAsked, (std::vector<int>{1, 2}));
    EXPECT_TRUE(paginator->isLoading());
    EXPECT_EQ(indicator()->superview(), nullptr) << "a next page shows only the footer's spinner";
    // A second pull before the answer must not ask for page 2 again, or its trips would be added
    // twice.
    dragPastEnd(*list->table(), 20);
    EXPECT_EQ(list->pagesAsked, (std::vector<int>{1, 2})) << "asked once while loading";
    ASSERT_TRUE(rltest::runUntil([&] { return list->names.size() == 40; }));
    EXPECT_FALSE(paginator->isLoading());

    // Taken before the last page arrives. Removing the footer shortens the content by its height,
    // and the offset must not fall below this value for it.
    const double offset = list->table()->contentOffset().y;
    dragPastEnd(*list->table(), 30);
    ASSERT_TRUE(rltest::runUntil([&] { return list->names.size() == 60; }));
    EXPECT_FALSE(paginator->hasMorePage()) << "the last page removes the footer";
    EXPECT_NE(list->table()->tableFooterView(), paginator);
    EXPECT_GE(list->table()->contentOffset().y, offset) << "the list does not jump back";
    dragPastEnd(*list->table(), 30);
    EXPECT_EQ(list->pagesAsked.size(), 3u) << "no footer, no more pages";
}

// The failed request leaves `page` at 1, so the second pull asks for page 2 once more and the list
// ends with 40 names.
TEST_F(LoadMoreLists, AFailedPageLetsTheUserPullAgain) {
    servePages(3);
    auto list = RLViewController::create<PagedTripTable>();
    push(list);
    ASSERT_TRUE(rltest::runUntil([&] { return list->names.size() == 20; }));
    api.on("GET", "/sample/paged/", ApiFixture::Reply::json({{"prompt", "Server busy"}}, 503));
    dragPastEnd(*list->table(), 20);
    // A failure changes no names, so the end of the footer's loading state is the sign to wait
    // for.
    ASSERT_TRUE(rltest::runUntil([&] { return !list->paginator->isLoading(); }));
    EXPECT_TRUE(list->paginator->hasMorePage());
    EXPECT_EQ(list->paginator->label->text(), "Pull up for more");
    servePages(3);
    dragPastEnd(*list->table(), 20);
    ASSERT_TRUE(rltest::runUntil([&] { return list->names.size() == 40; }));
}

TEST_F(LoadMoreLists, PullingDownReloadsTheFirstPageAndTheFooterStays) {
    servePages(2);
    auto list = RLViewController::create<PagedTripTable>();
    push(list);
    ASSERT_TRUE(rltest::runUntil([&] { return list->names.size() == 20; }));
    ASSERT_NE(list->refreshView, nullptr);
    auto table = list->table();
    table->setContentOffset({0, 0});
    // A positive distance moves the finger down, the opposite of dragPastEnd.
    table->drag({0, 80});  // pulled 80 points down
    EXPECT_TRUE(list->isReloading);
    EXPECT_EQ(indicator()->superview(), nullptr) << "a pull shows its own spinner";
    ASSERT_TRUE(rltest::runUntil([&] { return !list->isReloading; }));
    // Page 1 is asked for twice and replaces itself: 20 names, not 40. Its `next` is true again (1
    // of 2), so the footer stays.
    EXPECT_EQ(list->pagesAsked, (std::vector<int>{1, 1}));
    EXPECT_EQ(list->names.size(), 20u);
    EXPECT_TRUE(list->paginator->hasMorePage());
    EXPECT_TRUE(core::UserDefaults::standardUserDefaults()->dateForKey(PagedTripTable::kClassName).has_value());
}

// The stored date must move when page 2 arrives, and stay when page 2 fails, although both went
// through the same pull.
TEST_F(LoadMoreLists, ANextPageThatArrivesIsTheLastRefreshAndAFailedOneIsNot) {
    servePages(3);
    auto defaults = core::UserDefaults::standardUserDefaults();
    auto list = RLViewController::create<PagedTripTable>();
    push(list);
    ASSERT_TRUE(rltest::runUntil([&] { return list->names.size() == 20; }));
    const auto first = defaults->dateForKey(PagedTripTable::kClassName);
    ASSERT_TRUE(first.has_value());

    // Ten minutes pass on the test clock, so a date written by the failed page would differ from
    // `first`.
    rltest::advance(600);
    api.on("GET", "/sample/paged/", ApiFixture::Reply::json({{"prompt", "Server busy"}}, 503));
    dragPastEnd(*list->table(), 20);
    ASSERT_TRUE(rltest::runUntil([&] { return !list->paginator->isLoading(); }));
    EXPECT_EQ(defaults->dateForKey(PagedTripTable::kClassName), first) << "a failed page is no refresh";

    servePages(3);
    dragPastEnd(*list->table(), 20);
    ASSERT_TRUE(rltest::runUntil([&] { return list->names.size() == 40; }));
    const auto second = defaults->dateForKey(PagedTripTable::kClassName);
    ASSERT_TRUE(second.has_value());
    EXPECT_NEAR(second->timeIntervalSince1970(), core::Date::now().timeIntervalSince1970(), 1);
    // The successful page came after the 600 seconds, so its date must lie at least that far
    // behind the first one.
    EXPECT_GE(second->timeIntervalSince1970() - first->timeIntervalSince1970(), 600);
    EXPECT_EQ(list->reloadedDate(), *second);
}

// With one page, `next` is 1 < 1, so false: the paginator exists and knows its table, but shows no
// footer.
TEST_F(LoadMoreLists, APlainPagedListMakesItsOwnFooter) {
    servePages(1);
    auto list = RLViewController::create<PlainPagedTable>();
    push(list);
    ASSERT_NE(list->paginator, nullptr);
    EXPECT_EQ(list->paginator->tableView.lock(), list->table());
    ASSERT_TRUE(rltest::runUntil([&] { return list->names.size() == 20; }));
    EXPECT_FALSE(list->paginator->hasMorePage());
    // Called with no load under way, it must leave the footer idle.
    list->paginatorDidLoadData();
    EXPECT_FALSE(list->paginator->isLoading());
}

TEST_F(LoadMoreLists, ARefreshListWithItsFooterDrawsRowsThenTheFooter) {
    servePages(2);
    auto list = RLViewController::create<PagedTripTable>();
    list->setTitle("Trips");
    push(list);
    ASSERT_TRUE(rltest::runUntil([&] { return list->names.size() == 20; }));
    auto table = list->table();
    // Scrolled to the end, so that row 19 is on screen and has a cell to look at.
    table->setContentOffset(table->maximumContentOffset());
    window->layoutIfNeeded();
    auto footer = list->paginator;
    // Twenty rows of 44 points put the footer at 880, and the content ends one footer height below
    // that.
    EXPECT_EQ(footer->frame(), (ui::Rect{0, 20 * 44, 320, RLPaginator::kHeight}));
    EXPECT_EQ(table->contentSize().height, 20 * 44 + RLPaginator::kHeight);
    EXPECT_EQ(footer->label->text(), "Pull up for more");
    EXPECT_EQ(footer->label->frame().width(), 320);
    auto last = table->cellForRowAtIndexPath({0, 19});
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->textLabel()->text(), "Trip 20");
    EXPECT_LE(last->frame().maxY(), footer->frame().y()) << "the footer comes after the last row";
    EXPECT_EQ(list->refreshView->frame().maxY(), 0) << "the header waits above the first row";
    auto png = home.root() / "paged-list.png";
    ASSERT_TRUE(ui::Application::sharedApplication()->renderScreenToPng(png).ok());
    // With this variable set, the picture is also copied to the path it names, replacing a file
    // already there. Without it the test just checks that drawing works.
    if (const char* keep = std::getenv("RL_SHELL_PAGED_LIST_PNG"))
        std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
}

// A grid has no footer slot like the table's, so the footer is a subview placed at the content's
// end, with a bottom inset of the same height to make room for it. Both must go with the last
// page.
TEST_F(LoadMoreLists, TheGridFloatsItsFooterUnderTheLastItemAndGivesTheInsetBack) {
    servePages(2);
    auto grid = RLViewController::create<PagedTripGrid>();
    push(grid);
    ASSERT_TRUE(rltest::runUntil([&] { return grid->names.size() == 20; }));
    rltest::drain();
    auto paginator = grid->paginator;
    ASSERT_NE(paginator, nullptr);
    auto view = grid->collection();
    EXPECT_EQ(paginator->collectionView.lock(), view);
    EXPECT_EQ(paginator->superview(), view);
    EXPECT_EQ(view->contentInset().bottom, RLPaginator::kHeight);
    EXPECT_EQ(paginator->frame(), (ui::Rect{0, view->contentSize().height, 320, RLPaginator::kHeight}));

    dragPastEnd(*view, 20);
    EXPECT_EQ(grid->pagesAsked, (std::vector<int>{1, 2}));
    ASSERT_TRUE(rltest::runUntil([&] { return grid->names.size() == 40; }));
    EXPECT_EQ(paginator->superview(), nullptr);
    EXPECT_EQ(view->contentInset().bottom, 0) << "the footer's height is given back";
}

TEST_F(LoadMoreLists, RefreshGridsKeepTheirOwnDatesAndOnlyForLoadsThatWorked) {
    auto defaults = core::UserDefaults::standardUserDefaults();
    auto grid = RLViewController::create<RefreshGrid>();
    // Set before the push, because showing the screen starts the first load.
    grid->fails = true;
    push(grid);
    ASSERT_NE(grid->refreshView, nullptr);
    EXPECT_EQ(grid->refreshView->superview(), grid->collection());
    EXPECT_EQ(grid->refreshView->frame().maxY(), 0);
    // rfind with position 0 finds the text just at the very start, so 0 means "begins with".
    EXPECT_EQ(grid->refreshView->lastUpdatedLabel()->text().rfind("Last updated: ", 0), 0u)
        << "no stored date: now is shown";
    // The load count is part of the condition because a grid that has not started loading is not
    // reloading either.
    ASSERT_TRUE(rltest::runUntil([&] { return grid->loads == 1 && !grid->isReloading; }));
    rltest::drain();
    EXPECT_FALSE(defaults->dateForKey(RefreshGrid::kClassName).has_value()) << "shown, failed, not stored";

    grid->fails = false;
    // Calls what the header calls when pulled. The answer is still waiting in the run loop, so the
    // lines up to the drain see the grid while it reloads.
    grid->pulRefreshTableHeaderDidTriggerRefresh(*grid->refreshView);
    EXPECT_TRUE(grid->isReloading);
    EXPECT_FALSE(grid->shouldShowLoadingIndicator());
    EXPECT_TRUE(grid->pulRefreshTableHeaderDataSourceIsLoading(*grid->refreshView));
    rltest::drain();
    EXPECT_FALSE(grid->isReloading);
    ASSERT_TRUE(defaults->dateForKey(RefreshGrid::kClassName).has_value());
    EXPECT_FALSE(defaults->dateForKey(OtherRefreshGrid::kClassName).has_value()) << "each class its own";

    // Stored before the screen is made, so the date it reports can come from nowhere but the
    // defaults.
    core::UserDefaults::standardUserDefaults()->setDate(core::Date(1700000000), OtherRefreshGrid::kClassName);
    auto other = RLViewController::create<OtherRefreshGrid>();
    EXPECT_EQ(other->refreshHeaderLastUpdatedKey(), "OtherRefreshGrid");
    EXPECT_EQ(other->reloadedDate(), core::Date(1700000000));
    EXPECT_NE(grid->reloadedDate(), core::Date(1700000000));
}

// ---- The slider ----

class SliderPages : public RLSliderViewControllerDataSource, public RLSliderViewControllerDelegate {
public:
    int numberOfSlidesInPageViewController(RLSliderViewController&) override { return pages; }
    std::shared_ptr<ui::ViewController> sliderViewControllerViewControllerForPage(RLSliderViewController&,
                                                                                  int page) override {
        auto screen = ui::ViewController::create();
        screen->setTitle("Page " + std::to_string(page));
        // Held weakly, so that the slider alone decides how long a screen lives. A page made again
        // replaces its older entry.
        made[page] = screen;
        return screen;
    }
    void sliderViewControllerDidScrollToPage(RLSliderViewController&, int page) override { settled.push_back(page); }
    // The pages whose screens are alive, in order.
    std::vector<int> alive() const {
        // The map is ordered by page, so the result is ascending and can be compared with a plain
        // list.
        std::vector<int> out;
        for (const auto& [page, screen] : made)
            if (!screen.expired()) out.push_back(page);
        return out;
    }
    // Tests change this and then call reloadData; the slider's page count follows at the reload.
    int pages = 5;
    std::map<int, std::weak_ptr<ui::ViewController>> made;
    std::vector<int> settled;
};

class SliderTest : public ShellTest {
protected:
    // The data source is set before the push and the reload comes after the layout, because page
    // places are worked out from the scroll view's width.
    void SetUp() override {
        ShellTest::SetUp();
        slider = RLSliderViewController::create();
        slider->dataSource = pages;
        slider->delegate = pages;
        push(slider);
        window->layoutIfNeeded();
        slider->reloadData();
    }
    // Jumps straight to the page's offset, without a drag: at a width of 320, page 2 lies at 640.
    void showPage(int page) { slider->scrollView()->setContentOffset({page * width(), 0}); }
    double width() const { return slider->scrollView()->frame().width(); }
    double controlX() const { return slider->pageControl()->center().x; }

    std::shared_ptr<RLSliderViewController> slider;
    std::shared_ptr<SliderPages> pages = std::make_shared<SliderPages>();
};

// At most three screens live at once. Page 0 has no left neighbour and page 4 no right one, so two
// remain at the ends; the other pages keep an empty container.
TEST_F(SliderTest, OnlyThePageShownAndItsNeighboursHaveScreens) {
    ASSERT_EQ(slider->pageViews().size(), 5u);
    EXPECT_EQ(slider->numberOfPages(), 5);
    EXPECT_EQ(slider->scrollView()->contentSize().width, 5 * width());
    EXPECT_EQ(slider->pageControl()->numberOfPages(), 5);
    EXPECT_EQ(pages->alive(), (std::vector<int>{0, 1}));
    showPage(2);
    EXPECT_EQ(slider->currentPage, 2);
    EXPECT_EQ(pages->alive(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(slider->pageViews()[2]->viewController()->title(), "Page 2");
    EXPECT_EQ(slider->pageViews()[2]->viewController()->view()->superview(), slider->pageViews()[2]);
    EXPECT_EQ(slider->pageViews()[4]->viewController(), nullptr);
    showPage(4);
    EXPECT_EQ(pages->alive(), (std::vector<int>{3, 4}));
    EXPECT_EQ(slider->pageControl()->currentPage(), 4);
}

// On the inner pages the control stands at its stored centre. It moves with the content between
// pages 0 and 1 and between the last two, by one full width at either end.
TEST_F(SliderTest, ThePageControlTravelsWithTheFirstAndLastPages) {
    const double stored = slider->originalPageControlCenter.x;
    showPage(2);
    EXPECT_EQ(controlX(), stored);
    showPage(0);
    EXPECT_EQ(controlX(), stored + width()) << "off screen to the right";
    showPage(4);
    EXPECT_EQ(controlX(), stored - width()) << "off screen to the left";
    // Halfway from page 3 to page 4, the control has gone half a width to the left.
    slider->scrollView()->setContentOffset({3.5 * width(), 0});
    EXPECT_EQ(controlX(), stored - width() / 2);
    // A reload on the last page keeps the control's own place.
    showPage(4);
    // The control stands a full width to the left here. Taking that place as its original centre
    // would shift it further with each reload.
    slider->reloadData();
    EXPECT_EQ(slider->originalPageControlCenter.x, stored);
}

TEST_F(SliderTest, ReloadingKeepsThePageWhereItCanAndLeavesNoOldPagesBehind) {
    showPage(4);
    pages->pages = 3;
    slider->reloadData();
    EXPECT_EQ(slider->currentPage, 2) << "beyond the new count: the last page";
    ASSERT_EQ(slider->pageViews().size(), 3u);
    int containers = 0;
    // Counts the real subviews rather than pageViews, since a container dropped from that list
    // could still hang in the scroll view.
    for (const auto& v : slider->scrollView()->subviews())
        if (std::dynamic_pointer_cast<RLSlideContainerView>(v)) ++containers;
    EXPECT_EQ(containers, 3) << "the containers of the first load are gone";
    EXPECT_EQ(pages->alive(), (std::vector<int>{1, 2}));
    EXPECT_EQ(pages->settled.back(), 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(slider->pageViews()[size_t(i)]->frame().x(), i * width());

    // With no pages the current page falls back to 0, and the screens of the last load must be let
    // go.
    pages->pages = 0;
    slider->reloadData();
    EXPECT_EQ(slider->currentPage, 0);
    EXPECT_TRUE(slider->pageViews().empty());
    EXPECT_TRUE(pages->alive().empty());
}

// Without a width an offset cannot be divided into pages, so scrolling changes neither the page
// nor the control, while the page control still picks pages by number.
TEST_F(SliderTest, ASliderWithoutWidthLoadsItsFirstPagesAndIgnoresScrolling) {
    slider->view()->setFrame({0, 0, 0, 0});
    slider->scrollView()->setFrame({0, 0, 0, 0});
    slider->reloadData();
    ASSERT_EQ(slider->pageViews().size(), 5u);
    EXPECT_EQ(slider->scrollView()->contentSize().width, 0);
    EXPECT_EQ(pages->alive(), (std::vector<int>{0, 1}));
    const ui::Point centre = slider->pageControl()->center();
    slider->scrollView()->setContentOffset({250, 0});
    EXPECT_EQ(slider->currentPage, 0) << "no width, no page to move to";
    EXPECT_EQ(slider->pageControl()->center(), centre);
    slider->pageControl()->setCurrentPage(4);
    slider->pageControlPageDidChange(slider->pageControl());
    EXPECT_EQ(pages->alive(), (std::vector<int>{3, 4}));

    // A sliver of a width and an offset far beyond the pages: one step past the last.
    slider->scrollView()->setFrame({0, 0, 0.001, 100});
    // 1e11 / 0.001 is 1e14, far beyond the range of an int, so the page must be limited before it
    // is converted. It stops at 5, whose one existing neighbour is page 4.
    slider->scrollView()->setContentOffset({1e11, 0});
    EXPECT_EQ(slider->currentPage, 5);
    EXPECT_EQ(pages->alive(), (std::vector<int>{4}));
}

TEST_F(SliderTest, ThePageControlAndTheEndOfASwipeTellTheDelegate) {
    // Drops what the first load may have reported, so that just the calls below are counted.
    pages->settled.clear();
    slider->pageControl()->setCurrentPage(3);
    slider->pageControlPageDidChange(slider->pageControl());
    EXPECT_EQ(slider->currentPage, 3);
    EXPECT_EQ(slider->scrollView()->contentOffset().x, 3 * width());
    EXPECT_EQ(pages->settled, std::vector<int>{3});
    // `true` says that the list will go on decelerating, so the page is reported when that ends. A
    // drag that ends on the same page reports it again, hence 3 twice.
    slider->scrollViewDidEndDragging(*slider->scrollView(), true);
    EXPECT_EQ(pages->settled.size(), 1u) << "still moving";
    slider->scrollViewDidEndDecelerating(*slider->scrollView());
    EXPECT_EQ(pages->settled, (std::vector<int>{3, 3}));
}

}  // namespace
}  // namespace shelltest

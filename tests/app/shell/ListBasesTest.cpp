// The list and grid screen bases, the pull-to-refresh list and the cell
// bases, on a sample list of trip cells loading from the fixture server.
#include <chrono>
#include <filesystem>
#include <future>

#include "app/shell/RLCollectionViewCell.h"
#include "app/shell/RLCollectionViewController.h"
#include "app/widgets/RLActivityIndicatorView.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Toast.h"
#include "tests/app/shell/ShellTestSupport.h"

namespace shelltest {
namespace {

using rltest::ApiFixture;
using shellsample::SampleTripCell;

// The tests get their rows in one of two ways: localList fills a list by hand for those about
// cells, layout and selection, while the loading tests set a reply on `api` and wait with
// runUntil. A reply has to be set before push, because opening the list starts its first load.
class ListBases : public ShellTest {
protected:
    // Turns fetch off and copies the rows out of the same "trips" JSON that the loading tests
    // serve, so both kinds of list show the same names: row 0 is "Trip 1", row 1 is "Trip 2".
    std::shared_ptr<SampleTripTable> localList(int rows) {
        auto list = RLViewController::create<SampleTripTable>();
        list->fetch = false;
        Json answer = shellsample::sampleTrips(rows);
        for (const auto& trip : answer["trips"]) list->rows.push_back(trip);
        return list;
    }
    // Reads user defaults directly rather than through the list, so a test can tell a date that
    // was really stored from one that reloadedDate() only made up. It is nullopt when nothing is
    // stored under the key.
    std::optional<core::Date> storedDate(const std::string& key = SampleTripTable::kClassName) {
        return core::UserDefaults::standardUserDefaults()->dateForKey(key);
    }
};

TEST_F(ListBases, BaseListsAreEmpty) {
    auto table = std::make_shared<RLTableViewController>();
    push(table);
    ASSERT_NE(table->table(), nullptr);
    EXPECT_EQ(table->table()->dataSource().get(), static_cast<ui::TableViewDataSource*>(table.get()));
    EXPECT_EQ(table->table()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(table->table()->frame(), table->view()->bounds());

    auto grid = std::make_shared<RLCollectionViewController>();
    push(grid);
    ASSERT_NE(grid->collection(), nullptr);
    EXPECT_EQ(grid->collection()->numberOfItemsInSection(0), 0);
}

TEST_F(ListBases, ReturningDeselectsTheTappedRowAndFlashesTheIndicators) {
    auto list = localList(5);
    push(list);
    auto table = list->table();
    // Counted after the first push, so that flashes from opening the list are left out and the
    // check below sees just the one from coming back.
    int flashes = table->flashCount();
    table->selectRowAtIndexPath(ui::IndexPath{0, 2}, false, ui::TableViewScrollPosition::None);
    push(SampleNewerScreen::create<SampleNewerScreen>());
    pop();
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
    EXPECT_EQ(table->flashCount(), flashes + 1);
}

TEST_F(ListBases, CellsComeFromTheirNibFilledFromTheirData) {
    auto list = localList(3);
    push(list);
    EXPECT_EQ(RLTableViewCell::reuseIdentifierOf<SampleTripCell>(), "SampleTripCell");
    auto cell = std::dynamic_pointer_cast<SampleTripCell>(list->table()->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), "SampleTripCell");
    EXPECT_EQ(cell->nameLabel->text(), "Trip 2");
    EXPECT_GE(cell->layouts, 1);
    // Both flags are needed for the content view to follow its cell in width and height when the
    // table resizes it.
    EXPECT_EQ(cell->contentView()->autoresizingMask,
              unsigned(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight));
    EXPECT_EQ(cell->viewController(), list);
    // Row 1 starts one row height down, at 1 * 60, and is as wide as the 320 point table.
    EXPECT_EQ(cell->frame(), ui::Rect(0, 60, 320, 60));
    // The base class by itself has height 0; the 60 above is SampleTripCell's own.
    EXPECT_EQ(RLTableViewCell::height<RLTableViewCell>(), 0);
}

// The tree covers three ways down from the content view: through two plain views to `deep`,
// straight to `direct`, and on through `direct` to `insideDirect`. Handing over the screen must
// therefore pass through views that cannot hold it, and must not stop at the first one that can.
TEST_F(ListBases, TheScreenReachesViewsNestedInACell) {
    auto cell = std::make_shared<RLTableViewCell>(ui::TableViewCellStyle::Default, "nested");
    auto outer = ui::View::create({0, 0, 100, 40});
    auto middle = ui::View::create({0, 0, 100, 40});
    auto deep = std::make_shared<RLCollectionReusableView>(ui::Rect{0, 0, 10, 10});
    auto direct = std::make_shared<RLCollectionViewCell>(ui::Rect{0, 0, 10, 10});
    auto insideDirect = std::make_shared<RLCollectionReusableView>(ui::Rect{0, 0, 5, 5});
    middle->addSubview(deep);
    outer->addSubview(middle);
    direct->addSubview(insideDirect);
    cell->contentView()->addSubview(outer);
    cell->contentView()->addSubview(direct);
    auto screen = SampleNewerScreen::create<SampleNewerScreen>();
    cell->setViewController(screen);
    EXPECT_EQ(cell->viewController(), screen);
    // The nested views hold the screen weakly, so they do not keep it alive; the local `screen`
    // does that for as long as the checks run.
    EXPECT_EQ(deep->viewController.lock(), screen);
    EXPECT_EQ(direct->viewController.lock(), screen);
    EXPECT_EQ(insideDirect->viewController.lock(), screen);
}

// The sizing cell is cached by identifier and not by table, so the same object comes back
// whichever table asks. Anything set on it while measuring for one table is still there when the
// next one measures.
TEST_F(ListBases, OneSizingCellPerIdentifierForTheWholeProcess) {
    auto first = ui::TableView::create({0, 0, 320, 400});
    auto second = ui::TableView::create({0, 0, 320, 400});
    RLTableViewCell::registerTableView<SampleTripCell>(first);
    RLTableViewCell::registerTableView<SampleTripCell>(second);
    auto sizing = RLTableViewCell::sizingCellForTableView<SampleTripCell>(first);
    ASSERT_NE(sizing, nullptr);
    EXPECT_EQ(RLTableViewCell::sizingCellForTableView<SampleTripCell>(second), sizing);
    // Even a table that never registered the cell gets it.
    EXPECT_EQ(RLTableViewCell::sizingCellForTableView<SampleTripCell>(ui::TableView::create()), sizing);
    // It is in no view, as it serves for measuring and is not one of the table's rows.
    EXPECT_EQ(sizing->superview(), nullptr);
}

// The one name serves as class name, reuse identifier and nib name, so the three have to stay
// equal for the lookups below to find the cell. size() is static and is picked through the
// template argument, not by a virtual call.
class SquareCell : public RLCollectionViewCell {
public:
    static constexpr const char* kClassName = "SquareCell";
    using RLCollectionViewCell::RLCollectionViewCell;
    std::string className() const override { return kClassName; }
    static ui::Size size() { return {100, 100}; }
};

TEST_F(ListBases, GridCellsSizesAndMakingByIdentifier) {
    // The data plays no part in these sizes: {"w", 5} gives 0 by 0 for the base and 100 by 100 for
    // SquareCell, and a null value gives SquareCell the same 100 by 100.
    EXPECT_EQ(RLCollectionViewCell::sizeWithData<RLCollectionViewCell>(Json{{"w", 5}}), ui::Size(0, 0));
    EXPECT_EQ(RLCollectionViewCell::sizeWithData<SquareCell>(Json{{"w", 5}}), ui::Size(100, 100));
    EXPECT_EQ(RLCollectionViewCell::sizeWithData<SquareCell>(ui::Value()), ui::Size(100, 100));
    EXPECT_EQ(RLCollectionViewCell::reuseIdentifierOf<SquareCell>(), "SquareCell");

    // A function's static is set up once per process, so the nib is registered a single time even
    // when the test is repeated in one run.
    static bool registered = [] {
        // The label comes first and the cell last, so taking the first object would give the wrong
        // type. The cell is white so that the clear background checked below must have been set
        // after it was made.
        ui::Nib::registerNib("SquareCell", [](const ui::Value&) -> std::vector<ui::Value> {
            auto label = ui::Label::create();
            auto cell = std::make_shared<SquareCell>(ui::Rect{0, 0, 100, 100});
            cell->setBackgroundColor(gfx::Color::white());
            return {ui::Value(label), ui::Value(cell)};
        });
        return true;
    }();
    (void)registered;
    auto grid = ui::CollectionView::create({0, 0, 320, 480}, std::make_shared<ui::CollectionViewFlowLayout>());
    // Not registered with the grid: made from the nib (its last object), clear.
    auto made = RLCollectionViewCell::createWithCollection<SquareCell>(grid, "SquareCell", {0, 0});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->backgroundColor(), gfx::Color::clear());
    // Registered: dequeued, and made ready by awakeFromNib.
    RLCollectionViewCell::registerCollectionView<SquareCell>(grid);
    auto dequeued = RLCollectionViewCell::createWithCollection<SquareCell>(grid, "SquareCell", {0, 0});
    ASSERT_NE(dequeued, nullptr);
    EXPECT_EQ(dequeued->contentView()->autoresizingMask,
              unsigned(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight));
    // An identifier known neither to the grid nor as a nib gives null, so callers have to check
    // what they get.
    EXPECT_EQ(RLCollectionViewCell::createWithCollection<SquareCell>(grid, "NoSuchCell", {0, 0}), nullptr);
    auto sizing = RLCollectionViewCell::sizingCellForCollectionView<SquareCell>(grid, {0, 0});
    ASSERT_NE(sizing, nullptr);
    // Another index path gives the same cell: the path does not take part in the caching.
    EXPECT_EQ(RLCollectionViewCell::sizingCellForCollectionView<SquareCell>(grid, {0, 3}), sizing);
}

TEST_F(ListBases, PullingReloadsWithoutTheIndicatorAndKeepsTheTimeOfASuccess) {
    api.on("GET", "/sample/trips/", ApiFixture::Reply::json(shellsample::sampleTrips(4)));
    auto list = RLViewController::create<SampleTripTable>();
    auto indicator = RLActivityIndicatorView::shared(RLActivityIndicatorStyle::Yellow);
    push(list);
    // Opening the list records no refresh before any data; the first load shows the indicator.
    EXPECT_FALSE(storedDate().has_value());
    // isReloading stands for a pull only; the first load runs with it false, which is why that
    // load shows the indicator.
    EXPECT_FALSE(list->isReloading);
    EXPECT_EQ(indicator->superview(), list->view());
    ASSERT_TRUE(rltest::runUntil([&] { return list->rows.size() == 4; }));
    EXPECT_EQ(indicator->superview(), nullptr);
    ASSERT_TRUE(storedDate().has_value());
    EXPECT_EQ(list->table()->numberOfRowsInSection(0), 4);

    // The header sits just above the content, as high as the table.
    auto header = list->refreshView;
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->superview(), list->table());
    // The header's bottom edge is at the top of the content, so all of it has a negative y and
    // stays out of sight until the list is pulled down.
    EXPECT_EQ(header->frame().maxY(), 0);
    EXPECT_EQ(header->frame().width(), 320);

    rltest::advance(90);
    // Six rows instead of four, so the wait below cannot be met by what the first load left.
    api.on("GET", "/sample/trips/", ApiFixture::Reply::json(shellsample::sampleTrips(6)));
    // The header's scroll and trigger calls are made by hand here, in the order a pull makes them;
    // the next test goes through a real pan.
    header->pulRefreshScrollViewDidScroll(*list->table());
    list->pulRefreshTableHeaderDidTriggerRefresh(*header);
    EXPECT_TRUE(list->isReloading);
    EXPECT_FALSE(list->shouldShowLoadingIndicator());
    EXPECT_TRUE(list->pulRefreshTableHeaderDataSourceIsLoading(*header));
    EXPECT_EQ(indicator->superview(), nullptr);
    ASSERT_TRUE(rltest::runUntil([&] { return list->rows.size() == 6 && !list->isReloading; }));
    EXPECT_NEAR(storedDate()->timeIntervalSince1970(), core::Date::now().timeIntervalSince1970(), 1);
    EXPECT_EQ(list->reloadedDate(), *storedDate());
}

// The server holds the reload's answer until the test lets it go, as a slow
// network does; it is let go at the end in any case.
struct HeldAnswer {
    std::promise<void> letGo;
    // Made from letGo, so it must stay declared after it: members are set up in the order they are
    // declared. It is shared so that a request handler can wait on its own copy.
    std::shared_future<void> gate = letGo.get_future().share();
    bool released = false;
    void release() {
        // Setting a promise twice throws, and release runs twice when the test has let the answer
        // go and the destructor follows; the flag makes the second call do nothing.
        if (!released) letGo.set_value();
        released = true;
    }
    // A failed ASSERT returns early from the test, and this still opens the gate, so the handler
    // is not left waiting for its full time limit.
    ~HeldAnswer() { release(); }
};

TEST_F(ListBases, AFingerPullShowsTheLoadingHeaderUntilTheSlowReloadEnds) {
    api.on("GET", "/sample/trips/", ApiFixture::Reply::json(shellsample::sampleTrips(4)));
    auto list = RLViewController::create<SampleTripTable>();
    push(list);
    ASSERT_TRUE(rltest::runUntil([&] { return list->rows.size() == 4; }));
    auto table = list->table();
    auto header = list->refreshView;
    ASSERT_NE(header, nullptr);
    // The part of the header the list shows, in the list's own coordinates.
    auto shownHeight = [&] {
        // The table's bounds move with its content offset, while the header's frame stays fixed in
        // the content. At offset 0 the two only touch, giving 0; at offset -k the bounds start at
        // -k and the header ends at 0, so k points show.
        const ui::Rect shown = header->frame().intersection(table->bounds());
        return shown.isEmpty() ? 0.0 : shown.height();
    };
    ASSERT_EQ(shownHeight(), 0);

    auto held = std::make_shared<HeldAnswer>();
    // The handler captures this copy and not `held`. Had it captured `held`, the handler would
    // keep it alive past the end of the test and the destructor could not release the answer.
    std::shared_future<void> gate = held->gate;
    api.on("GET", "/sample/trips/", [gate](const rltest::RecordedRequest&) {
        gate.wait_for(std::chrono::seconds(30));  // a bound for a failing test only
        return ApiFixture::Reply::json(shellsample::sampleTrips(6));
    });
    // A finger pulls the list down well past the threshold and lets go.
    ASSERT_TRUE(ui::sim::pan(table, {160, 120}, {160, 300}, 1.2, 12));
    ASSERT_TRUE(list->isReloading);
    // Lets the list finish springing back after the finger lifts, so that the offset checked below
    // is where it rests.
    rltest::advance(ui::ScrollView::kDecelerationTime);
    // The first load was request one, so a count of two means the reload has reached the server
    // and is held there. The header is then checked in the middle of a reload.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/sample/trips/") == 2; }));
    EXPECT_EQ(header->state(), PULRefreshState::Loading);
    EXPECT_EQ(header->statusLabel()->text(), "Loading...");
    EXPECT_TRUE(header->activityView()->isAnimating());
    EXPECT_FALSE(header->activityView()->isHidden());
    EXPECT_EQ(table->contentOffset().y, -PULRefreshTableHeaderView::kLoadingInset) << "the list rests below the header";
    EXPECT_EQ(shownHeight(), PULRefreshTableHeaderView::kLoadingInset);
    const ui::Rect status = header->statusLabel()->frame();
    // The header is as high as the table but only its lowest kLoadingInset points show, so a
    // status line any higher up would be drawn out of sight.
    EXPECT_GE(status.minY(), header->bounds().height() - PULRefreshTableHeaderView::kLoadingInset)
        << "the status line lies in the shown part";

    // The reload ends: the rows come, the header goes.
    held->release();
    ASSERT_TRUE(rltest::runUntil([&] { return list->rows.size() == 6 && !list->isReloading; }));
    // The header closes with an animation, so its time has to pass before the offset and inset are
    // back at 0.
    rltest::advance(ui::ScrollView::kAnimationTime);
    EXPECT_EQ(header->state(), PULRefreshState::Normal);
    EXPECT_FALSE(header->activityView()->isAnimating());
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(table->contentInset().top, 0);
    EXPECT_EQ(shownHeight(), 0);
    EXPECT_EQ(table->numberOfRowsInSection(0), 6);
}

TEST_F(ListBases, AFailedReloadKeepsTheLastRefreshTime) {
    api.on("GET", "/sample/trips/", ApiFixture::Reply::json(shellsample::sampleTrips(2)));
    auto list = RLViewController::create<SampleTripTable>();
    push(list);
    ASSERT_TRUE(rltest::runUntil([&] { return list->rows.size() == 2; }));
    auto loadedAt = storedDate();
    ASSERT_TRUE(loadedAt.has_value());

    // Time passes between the success and the failure, so a date written by the failed reload
    // would be later than loadedAt.
    rltest::advance(600);
    api.on("GET", "/sample/trips/", ApiFixture::Reply::json({{"prompt", "Server busy"}}, 503));
    list->pulRefreshTableHeaderDidTriggerRefresh(*list->refreshView);
    // The flag has to drop after a failure as well; if it stayed set, the header would go on
    // showing a load that is over.
    ASSERT_TRUE(rltest::runUntil([&] { return !list->isReloading; }));
    EXPECT_EQ(storedDate(), loadedAt);
    EXPECT_EQ(list->reloadedDate(), *loadedAt);
    // The old rows stay; the user is told.
    EXPECT_EQ(list->rows.size(), 2u);
    ASSERT_FALSE(ui::Toast::history().empty());
    // The text is the "prompt" from the body of the 503 answer. The last toast is taken because
    // the history may hold earlier ones.
    EXPECT_EQ(ui::Toast::history().back()->text(), "Server busy");
}

TEST_F(ListBases, InstancesOfAClassShareOneRefreshTime) {
    auto stored = core::Date(1700000000);
    core::UserDefaults::standardUserDefaults()->setDate(stored, SampleTripTable::kClassName);
    auto a = localList(1);
    auto b = localList(1);
    EXPECT_EQ(a->refreshHeaderLastUpdatedKey(), "SampleTripTable");
    EXPECT_EQ(a->reloadedDate(), stored);
    // Written through one object and read through the other: the date goes to the key both share,
    // not into `a` alone.
    a->setReloadedDate(core::Date(1800000000));
    EXPECT_EQ(b->reloadedDate(), core::Date(1800000000));

    // Nothing stored for a class: now, kept in the object only.
    class OtherList : public SampleTripTable {
    public:
        // The date's key follows className(), so this override alone sets the class apart from
        // SampleTripTable, whose date is stored by now.
        std::string className() const override { return "OtherList"; }
    };
    auto other = std::make_shared<OtherList>();
    // Taken before the call, so a date made up as "now" cannot be earlier.
    double before = core::Date::now().timeIntervalSince1970();
    EXPECT_GE(other->reloadedDate().timeIntervalSince1970(), before);
    EXPECT_FALSE(storedDate("OtherList").has_value());
}

TEST_F(ListBases, BadAnswersLeaveAnEmptyListWithAText) {
    struct Case {
        const char* name;
        ApiFixture::Reply reply;
        std::optional<std::string> text;  // nullopt: any text
    };
    const Case cases[] = {
        {"no list", ApiFixture::Reply::json({{"count", 3}}), "No trips to show"},
        {"list of numbers", ApiFixture::Reply::json({{"trips", {1, 2, 3}}}), ""},
        {"not JSON", ApiFixture::Reply::text("<html/>"), std::nullopt},
        {"server error with a prompt", ApiFixture::Reply::json({{"prompt", "Try later"}}, 500), "Try later"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api.on("GET", "/sample/trips/", c.reply);
        auto list = RLViewController::create<SampleTripTable>();
        push(list);
        // There are two ways to be done, since not every bad answer sets an error text. The list
        // of numbers ends with "", so for it the wait relies on the second "updateUI" in the log;
        // one alone does not yet mean the answer was handled.
        ASSERT_TRUE(rltest::runUntil([&] {
            return std::count(list->log->begin(), list->log->end(), "updateUI") >= 2 || !list->errorText.empty();
        }));
        EXPECT_EQ(list->table()->numberOfRowsInSection(0), 0);
        if (c.text)
            EXPECT_EQ(list->errorText, *c.text);
        else
            EXPECT_FALSE(list->errorText.empty());
        // Takes this case's list off the stack before the next one is opened.
        pop();
    }
}

TEST_F(ListBases, ALongListDrawsItsFirstRowsUnderTheBar) {
    auto list = localList(200);
    list->setTitle("Trips");
    push(list);
    window->layoutIfNeeded();
    auto table = list->table();
    // The 64 points above are the status bar and the navigation bar, 20 + 44, and 64 + 504 fills
    // the 568 point screen.
    EXPECT_EQ(list->view()->frame(), ui::Rect(0, 64, 320, 504));
    EXPECT_EQ(table->frame(), ui::Rect(0, 0, 320, 504));
    EXPECT_EQ(table->contentSize().height, 200 * SampleTripCell::kHeight);
    // Only the rows on screen have cells.
    EXPECT_NE(table->cellForRowAtIndexPath({0, 8}), nullptr);
    // 504 / 60 is 8.4, so rows 0 to 8 are on screen, the last cut off after 24 points. Row 20
    // would start at 1200, far below.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 20}), nullptr);
    for (int row = 0; row < 3; ++row) {
        auto cell = std::dynamic_pointer_cast<SampleTripCell>(table->cellForRowAtIndexPath({0, row}));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->nameLabel->text(), "Trip " + std::to_string(row + 1));
        EXPECT_EQ(cell->frame(), ui::Rect(0, 60.0 * row, 320, 60));
        // The label is centred in its cell: 18 + 24 + 18 makes 60 in height, and 15 + 290 + 15
        // makes 320 in width.
        EXPECT_EQ(cell->nameLabel->frame(), ui::Rect(15, 18, 290, 24));
    }
    auto png = home.root() / "newer-list.png";
    ASSERT_TRUE(ui::Application::sharedApplication()->renderScreenToPng(png).ok());
    // Setting this variable to a path keeps the picture for a look after the run. Overwriting is
    // allowed because copy_file would otherwise fail on a picture left there by an earlier run.
    if (const char* keep = std::getenv("RL_SHELL_LIST_PNG"))
        std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace shelltest

// The destination tab: its grid, taps and segues, the search field with the
// rank overlay, failures, and its pictures in both languages.
#include <filesystem>

#include "app/destination/RLDestinationPlaceLists.h"
#include "app/destination/RLDestinationRankViewController.h"
#include "app/destination/RLDestinationSearchViewController.h"
#include "app/destination/RLDestinationViewController.h"
#include "app/widgets/RLLoadFailureView.h"
#include "app/destination/RLPhoneDestinationNearbyViewController.h"
#include "app/model/OstraPlace.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/http/UrlCache.h"
#include "platform/outside/Analytics.h"
#include "app/widgets/RLActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Toast.h"
#include "tests/app/destination/DestinationTestSupport.h"
#include "tests/support/Fingers.h"

namespace desttest {
namespace {

// Countries (more false), cities (more true, index "cities") and a mixed
// section of a sight, a point of interest, a province and a city.
Json homeAnswer() {
    // The id ranges tell the sections apart: countries 1 to 3, cities 11 to 16, mixed 21 to 24.
    // City 11 occurs again among the popular places of the search data.
    Json countries = Json::array(), cities = Json::array();
    for (uint64_t i = 1; i <= 3; ++i) countries.push_back(placeJson(1, i, "Country " + std::to_string(i)));
    for (uint64_t i = 11; i <= 16; ++i) cities.push_back(placeJson(3, i, "City " + std::to_string(i)));
    Json mixed = {placeJson(4, 21, "Sight"), placeJson(5, 22, "Museum"), placeJson(2, 23, "Province"),
                  placeJson(3, 24, "Town")};
    // "elements" becomes the grid, one section per entry in this order. "search_data" is handed on
    // as it is to the rank overlay, and the tests compare it whole with what the overlay and the
    // screen hold.
    return {{"elements",
             {{{"title", "Countries"}, {"more", false}, {"index", "countries"}, {"data", countries}},
              {{"title", "Cities"}, {"more", true}, {"index", "cities"}, {"data", cities}},
              {{"title", "Mixed"}, {"more", false}, {"index", "mixed"}, {"data", mixed}}}},
            {"search_data",
             {{{"title", "Popular"}, {"type", "destination"}, {"elements", {placeJson(3, 11, "City 11")}}},
              {{"title", "Themes"}, {"type", "theme"}, {"elements", {{{"name", "Rail"}, {"url", "http://rail.example/"}}}}}}}};
}

// Runs the destination tab against a scripted home answer. The tests start from open(), which
// returns with the answer handled and the window laid out, so frames and cells can be read at
// once.
class DestinationTab : public DestinationTest {
protected:
    // Scripts the reply itself, before the push that starts the load. Null comes back, with a
    // failure recorded, when the screen cannot be made by its class name.
    std::shared_ptr<RLDestinationViewController> open(const Json& answer) {
        api.on("GET", "/destination/v3/", Reply::json(answer));
        auto screen = std::dynamic_pointer_cast<RLDestinationViewController>(
            shell::makeScreen(RLDestinationViewController::kClassName));
        if (!screen) {
            ADD_FAILURE() << "made by name";
            return nullptr;
        }
        // Counted before the push because a test may open the tab more than once: in the second
        // round of RendersInBothLanguages an earlier request is already on record, and waiting for
        // "at least one" would end at once.
        const size_t before = api.requestCount("/destination/v3/");
        push(screen);
        EXPECT_TRUE(rltest::runUntil(
            [&] {
                // The server having seen the request is not enough; the client's list must be
                // empty too, which happens once the answer's blocks have run.
                return api.requestCount("/destination/v3/") > before && RLInterfaceManager::shared()->operations().empty();
            },
            10, "the destination home"));
        rltest::drain();
        window->layoutIfNeeded();
        return screen;
    }
    // Null when the screen on top is not a KeptScreen, so callers assert before they ask it for
    // its parameters.
    std::shared_ptr<KeptScreen> topKept() { return std::dynamic_pointer_cast<KeptScreen>(settledTop()); }
    // A finger on a section's header: the grid scrolls it into view first.
    static bool tapHeader(const std::shared_ptr<ui::CollectionView>& grid, int section) {
        const auto path = ui::IndexPath::forItem(0, section);
        // The layout knows the header's frame even while no view exists for it. That frame is what
        // the grid scrolls to, and the layout pass after it creates the view that is then looked
        // up and tapped.
        auto attributes = grid->layoutAttributesForSupplementaryElementOfKind(ui::CollectionElementKindSectionHeader, path);
        if (!attributes) return false;
        grid->scrollRectToVisible(attributes->frame, false);
        grid->layoutIfNeeded();
        auto header = grid->visibleSupplementaryViewOfKind(ui::CollectionElementKindSectionHeader, path);
        // False also covers a header that did not come into view, so a true result means that the
        // finger really landed on it.
        return header && ui::sim::tap(header);
    }
    // Whether a loading indicator shows anywhere in `view`'s tree.
    static bool showsIndicator(const std::shared_ptr<ui::View>& view) {
        // Null ends the recursion as "no indicator", so callers can pass a view that may not be
        // there.
        if (!view) return false;
        if (std::dynamic_pointer_cast<RLActivityIndicatorView>(view) && !view->isHidden()) return true;
        for (const auto& sub : view->subviews())
            if (showsIndicator(sub)) return true;
        return false;
    }
};

TEST_F(DestinationTab, TheGridShowsASectionPerElementWithItsHeader) {
    auto screen = open(homeAnswer());
    ASSERT_TRUE(screen);
    auto grid = screen->collection();
    // Three entries in "elements" give three sections; the two groups of "search_data" add none to
    // the grid.
    ASSERT_EQ(grid->numberOfSections(), 3);
    EXPECT_EQ(grid->numberOfItemsInSection(1), 6);
    EXPECT_EQ(grid->frame().y(), 64);
    auto cell = std::dynamic_pointer_cast<RLDestinationPlaceCell>(grid->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameLabel->text(), "Country 1");
    EXPECT_EQ(cell->frame().size, ui::Size(147, 147));
    // These two sections differ in "more", false for the countries and true for the cities, so
    // both states of the mark are seen.
    for (int section : {0, 1}) {
        auto header = std::dynamic_pointer_cast<RLDestinationPlaceHeader>(grid->visibleSupplementaryViewOfKind(
            ui::CollectionElementKindSectionHeader, ui::IndexPath::forItem(0, section)));
        ASSERT_TRUE(header) << section;
        EXPECT_EQ(header->titleLabel->text(), section == 0 ? "Countries" : "Cities");
        EXPECT_EQ(header->moreImageView->isHidden(), section == 0) << "the more mark only with \"more\"";
    }
}

TEST_F(DestinationTab, PlaceTapsOpenThePointOfInterestOrThePlacePage) {
    auto screen = open(homeAnswer());
    ASSERT_TRUE(screen);
    // `key` is the name under which the opened screen keeps the tapped place: "poi" for a point of
    // interest, "place" for the place page.
    struct Case {
        int item;
        const char* screenClass;
        const char* key;
        const char* name;
    } cases[] = {{0, "RLDestinationPOIViewController", "poi", "Sight"},
                 {1, "RLDestinationPOIViewController", "poi", "Museum"},
                 {2, "RLDestinationPlaceViewController", "place", "Province"},
                 {3, "RLDestinationPlaceViewController", "place", "Town"}};
    for (const auto& c : cases) {
        // Section 2 is the mixed one, and `item` follows the order in homeAnswer(): sight, museum,
        // province, town.
        ASSERT_TRUE(rltest::tapItem(screen->collection(), ui::IndexPath::forItem(c.item, 2)));
        auto top = topKept();
        ASSERT_TRUE(top) << c.item;
        EXPECT_EQ(shell::classNameOf(top), c.screenClass) << c.item;
        // Reading the place back from the opened screen proves that the tapped one was passed on,
        // which the class name alone would not show.
        auto place = top->object<OstraPlace>(c.key);
        ASSERT_TRUE(place) << c.item;
        EXPECT_EQ(place->name, c.name);
        pop();
    }
    const auto events = outside::Analytics::events("目的地页面点击量");
    // One event per tap, in the order of the taps. The label is the title of the section, and the
    // name of the place goes into the parameters.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].label, "Mixed");
    EXPECT_EQ(events[0].parameters, Json({{"_placeName", "Sight"}}));
}

TEST_F(DestinationTab, OnlyAHeaderWithMoreOpensThePlacesList) {
    auto screen = open(homeAnswer());
    ASSERT_TRUE(screen);
    // The tap itself must succeed here. Otherwise a missed finger would look the same as a header
    // that rightly does nothing.
    ASSERT_TRUE(tapHeader(screen->collection(), 0));
    rltest::drain();
    EXPECT_EQ(settledTop(), screen) << "\"more\" false does nothing";
    EXPECT_TRUE(outside::Analytics::events("更多按钮点击-目的地页").empty());
    ASSERT_TRUE(tapHeader(screen->collection(), 1));
    auto list = std::dynamic_pointer_cast<RLDestinationPlacesViewController>(settledTop());
    ASSERT_TRUE(list);
    // The list gets its title from the section's "title" and its identifier from the section's
    // "index", not from the position in the grid.
    EXPECT_EQ(list->placesTitle, "Cities");
    EXPECT_EQ(list->placesIdentifier, "cities");
    const auto events = outside::Analytics::events("更多按钮点击-目的地页");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].label, "Cities");
}

TEST_F(DestinationTab, TheButtonOpensNearbyOrCancelsTheSearch) {
    // Set before the screen is made, so that the exact widths below are checked with the language
    // flag in a known state.
    OstraModel::sharedInstance()->chinese = false;
    auto screen = open(homeAnswer());
    ASSERT_TRUE(screen);
    // The screen refers to both views weakly. Locking them once keeps them in hand for the whole
    // test, and the assertion below covers views that are already gone.
    auto button = screen->searchButton.lock();
    auto field = screen->searchField.lock();
    ASSERT_TRUE(button && field);
    // The right edge is the fixed point: growing from 40 to 82 must move the left edge by 42 and
    // leave maxX as it is.
    const double right = button->frame().maxX();
    EXPECT_DOUBLE_EQ(button->frame().width(), 40);
    ASSERT_TRUE(button->imageForState(ui::ControlStateNormal));

    EXPECT_TRUE(ui::sim::tap(field)) << "the field takes the finger";
    // Time has to pass and the queued work has to run before the overlay and the new frames can be
    // checked.
    rltest::advance(1);
    rltest::drain();
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(button->isSelected());
    EXPECT_EQ(button->titleForState(ui::ControlStateSelected), core::localized("CANCEL"));
    EXPECT_EQ(button->accessibilityLabel, core::localized("CANCEL")) << "a screen reader says what it does";
    EXPECT_DOUBLE_EQ(button->frame().width(), 82);
    EXPECT_DOUBLE_EQ(button->frame().maxX(), right) << "it grows to the left";
    EXPECT_LT(field->frame().maxX(), button->frame().x()) << "the field makes room";
    auto rank = std::dynamic_pointer_cast<RLDestinationRankViewController>(screen->rankVC);
    ASSERT_TRUE(rank);
    // The overlay gets its suggestions from the home answer that is already loaded, which is why
    // it needs no request of its own.
    EXPECT_EQ(rank->data, homeAnswer()["search_data"]);
    EXPECT_FALSE(rank->showNavbar);
    const ui::Rect bounds = ui::Screen::mainScreen().bounds();
    auto container = screen->rankContainerView();
    // The overlay starts at the grid's top edge, 64, and fills the rest of the screen: with a
    // height of 568 it would be 504 high.
    EXPECT_EQ(container->frame(), ui::Rect(bounds.x(), 64, bounds.width(), bounds.height() - 64));
    EXPECT_EQ(container->superview(), screen->view());
    EXPECT_TRUE(screen->destinationView()->rankViewVisible);
    EXPECT_FALSE(showsIndicator(container)) << "the overlay loads nothing, so nothing spins over it";

    // Cancel: the overlay goes, the nearby look and width come back: the icon alone, no clipped title.
    EXPECT_TRUE(ui::sim::tap(button));
    rltest::advance(1);
    rltest::drain();
    EXPECT_FALSE(button->isSelected());
    EXPECT_DOUBLE_EQ(button->frame().width(), 40);
    EXPECT_TRUE(button->imageForState(ui::ControlStateNormal)) << "the image is put back";
    EXPECT_FALSE(button->titleForState(ui::ControlStateNormal)) << "no title squeezed in beside the icon";
    EXPECT_EQ(button->accessibilityLabel, core::localized(RLDestinationViewController::kNearbyLabelKey));
    // Closing has to undo three things together: the controller is let go, the container leaves
    // the view tree and the view's flag is cleared.
    EXPECT_FALSE(screen->rankVC);
    EXPECT_FALSE(container->superview());
    EXPECT_FALSE(screen->destinationView()->rankViewVisible);
    EXPECT_EQ(settledTop(), screen) << "cancel opens nothing";

    // Not cancelling: the near-me screen.
    EXPECT_TRUE(ui::sim::tap(button));
    // The selected state decides what the button does. It was cleared by the cancel above, so the
    // same tap now opens a screen.
    auto nearby = std::dynamic_pointer_cast<RLPhoneDestinationNearbyViewController>(settledTop());
    ASSERT_TRUE(nearby);
    EXPECT_EQ(nearby->storyboard()->name(), "RLDestinationStoryboard");
}

TEST_F(DestinationTab, ReturnOpensTheSearchOrClosesTheOverlay) {
    auto screen = open(homeAnswer());
    ASSERT_TRUE(screen);
    auto field = screen->searchField.lock();
    // Calls the delegate method directly; this is enough to bring up the overlay without sending a
    // finger to the field.
    screen->textFieldDidBeginEditing(*field);
    rltest::advance(1);
    rltest::drain();
    field->setText("Kyoto");
    // With text in the field, return opens the search and passes that text on as its key.
    EXPECT_TRUE(screen->textFieldShouldReturn(*field));
    auto search = std::dynamic_pointer_cast<RLDestinationSearchViewController>(settledTop());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->key, "Kyoto");
    EXPECT_TRUE(screen->rankVC) << "the overlay stays behind the search";
    pop();
    // The other branch: return on an empty field closes the overlay and leaves the tab on top,
    // without starting a search.
    field->setText("");
    EXPECT_TRUE(screen->textFieldShouldReturn(*field));
    rltest::advance(1);
    rltest::drain();
    EXPECT_FALSE(screen->rankVC);
    EXPECT_FALSE(screen->searchButton.lock()->isSelected());
    EXPECT_EQ(nav->topViewController(), screen);
}

// Back on the tab from what the overlay opened, its field is empty for a new
// search: the suggestions under it never stand under an old query.
TEST_F(DestinationTab, TheOverlayComesBackWithAnEmptyField) {
    // The return key opens the search screen, which sends its own request, so that answer has to
    // be scripted too. An empty one is enough here.
    api.on("GET", "/search/", Reply::json({{"places", Json::array()}, {"trips", Json::array()}, {"more", false}}));
    auto screen = open(homeAnswer());
    ASSERT_TRUE(screen);
    auto field = screen->searchField.lock();
    ASSERT_TRUE(field);
    struct Case {
        const char* what;
        bool returnKey;  // else a popular place of the overlay
    };
    // Both rounds use the same screen. The second begins with the overlay still up from the first,
    // so it also shows that the field can be tapped again in that state.
    for (const auto& c : {Case{"the results", true}, Case{"a popular place", false}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ui::sim::tap(field));
        rltest::advance(1);
        rltest::drain();
        ASSERT_TRUE(field->isFirstResponder());
        // Typing adds to what the field holds. Had the first round left its query there, the
        // second would read "KyotoKyoto" and the check after opening would fail.
        ASSERT_TRUE(field->insertText("Kyoto"));
        if (c.returnKey) {
            ASSERT_TRUE(field->pressReturn());
        } else {
            auto rank = std::dynamic_pointer_cast<RLDestinationRankViewController>(screen->rankVC);
            ASSERT_TRUE(rank);
            // This row of the overlay holds buttons for places. The loop below takes the first
            // RLRankButton it meets, and `!place` keeps later ones from replacing it.
            auto cell = rank->table()->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0));
            ASSERT_TRUE(cell);
            std::shared_ptr<RLRankButton> place;
            for (const auto& view : cell->contentView()->subviews())
                if (auto button = std::dynamic_pointer_cast<RLRankButton>(view); button && !place) place = button;
            // The pointer is tested first, so a row without such a button fails the test instead
            // of tapping null.
            ASSERT_TRUE(place && ui::sim::tap(place));
        }
        auto opened = settledTop();
        ASSERT_NE(opened, screen) << "something opened over the tab";
        // The field is emptied on the way back and not when the other screen opens; this check and
        // the one for "" below fix that order.
        EXPECT_EQ(field->text(), "Kyoto") << "kept while the user is away";
        // Leaves by the opened screen's own back button instead of pop(), the way a user returns
        // to the tab.
        ASSERT_TRUE(rltest::tapBarButton(opened, rltest::BarSide::Left)) << "back";
        rltest::advance(1);
        rltest::drain();
        ASSERT_EQ(nav->topViewController(), screen);
        EXPECT_TRUE(screen->rankVC) << "the overlay is still up";
        EXPECT_EQ(field->text(), "") << "no old query over the suggestions";
        EXPECT_TRUE(screen->searchButton.lock()->isSelected()) << "Cancel still closes it";
    }
}

TEST_F(DestinationTab, AFailedLoadKeepsTheGridAndBadAnswersShowNothing) {
    auto screen = open(homeAnswer());
    ASSERT_TRUE(screen);
    // Handled once the server saw it and the client's list is empty again (an
    // operation leaves it after its blocks ran).
    auto answered = [&](size_t count) {
        return rltest::runUntil(
            [&] {
                // `count` is the total since the test began. open() made the first request, so the
                // two reloads wait for 2 and 3.
                return api.requestCount("/destination/v3/") == count &&
                       RLInterfaceManager::shared()->operations().empty();
            },
            10, "the answer");
    };
    // The history may already hold toasts from before, so the test compares with the size taken
    // just before each load.
    size_t toasts = ui::Toast::history().size();
    // The server's "prompt" is the text that the toast must show, even though it comes with an
    // error status.
    api.on("GET", "/destination/v3/", Reply::json({{"prompt", "Try later"}}, 503));
    screen->loadData();
    ASSERT_TRUE(answered(2));
    rltest::drain();
    // The grid and the suggestions are two separate results of the load, and a failed reload must
    // leave both as they were.
    EXPECT_EQ(screen->collection()->numberOfSections(), 3);
    EXPECT_EQ(screen->ranks, homeAnswer()["search_data"]);
    ASSERT_EQ(ui::Toast::history().size(), toasts + 1);
    EXPECT_EQ(ui::Toast::history().back()->text(), "Try later");

    toasts = ui::Toast::history().size();
    // The array is never closed, so the body cannot be parsed although its type says JSON.
    api.on("GET", "/destination/v3/", Reply::text("[1,2", "application/json"));
    screen->loadData();
    ASSERT_TRUE(answered(3));
    rltest::drain();
    EXPECT_EQ(screen->collection()->numberOfSections(), 3) << "a broken answer is a failure";
    EXPECT_EQ(ui::Toast::history().size(), toasts + 1) << "and is told as one";
}

// A first load that fails leaves no empty grid: a note says so where the
// places would be; its retry, or the tab shown again, brings them once the
// service answers.
TEST_F(DestinationTab, AFirstLoadThatFailedSaysSoAndComesBackByItsRetryOrTheTabAgain) {
    // Two ways to recover from the same failure, each with a new screen: a tap on the note's
    // button, or leaving the tab and coming back.
    for (const bool byRetry : {true, false}) {
        SCOPED_TRACE(byRetry ? "its retry" : "the tab shown again");
        // Never read here: no stored answer to show meanwhile.
        http::UrlCache::sharedURLCache()->removeAllCachedResponses();
        api.on("GET", "/destination/v3/", Reply::json({{"prompt", "Try later"}}, 503));
        // Made by hand because open() would script its own answer with status 200 and not the
        // failure needed here.
        auto failed = std::dynamic_pointer_cast<RLDestinationViewController>(
            shell::makeScreen(RLDestinationViewController::kClassName));
        ASSERT_TRUE(failed);
        push(failed);
        ASSERT_TRUE(rltest::runUntil([&] { return failed->loadFailed(); }, 10, "the failure"));
        rltest::drain();
        window->layoutIfNeeded();
        // Held in a local, so that the same note can still be asked for its superview after the
        // screen has taken it down.
        auto note = failed->loadFailureView;
        ASSERT_TRUE(note && note->superview());
        EXPECT_EQ(note->frame(), failed->collection()->frame()) << "where the places would be";
        EXPECT_EQ(note->messageLabel->text(), core::localized("PAGE_LOAD_FAILED"));
        // Nothing was loaded before, so there are no old sections to keep, unlike in the failed
        // reload above.
        EXPECT_EQ(failed->collection()->numberOfSections(), 0);

        // Switched only after the failure has been seen; an earlier change could let the first
        // load succeed.
        api.on("GET", "/destination/v3/", Reply::json(homeAnswer()));
        if (byRetry) {
            ASSERT_TRUE(ui::sim::tap(note->retryButton));
        } else {
            // An empty screen on top makes the tab disappear, and popping it shows the tab again.
            // That alone must start a new load, with no tap on the note.
            push(std::make_shared<ui::ViewController>());
            rltest::drain();
            nav->popViewControllerAnimated(false);
        }
        // Waits for the sections themselves, since both ways of loading again must end with the
        // three from homeAnswer().
        ASSERT_TRUE(rltest::runUntil([&] { return failed->collection()->numberOfSections() == 3; }, 10, "the places"));
        EXPECT_FALSE(note->superview());
        EXPECT_FALSE(failed->loadFailed());
        // Takes this round's screen off the stack, so that the second round starts from the root
        // with a new one.
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
    }
}

TEST_F(DestinationTab, RendersInBothLanguages) {
    for (const char* language : {"zh-Hans", "en"}) {
        // The preferred language and the model's flag are two separate settings. Both are set
        // before the screen is made, so that its texts and its data agree in the picture.
        core::setPreferredLanguages({language});
        OstraModel::sharedInstance()->chinese = std::string(language) == "zh-Hans";
        auto screen = open(homeAnswer());
        ASSERT_TRUE(screen);
        // Brings up the overlay first, so the picture shows the field, the Cancel button and the
        // suggestions.
        screen->textFieldDidBeginEditing(*screen->searchField.lock());
        rltest::advance(1);
        rltest::drain();
        window->layoutIfNeeded();
        // The language is part of the name, so the second picture does not overwrite the first.
        const auto path = home.root() / (std::string("destination-") + language + ".png");
        ASSERT_TRUE(ui::renderToPng(window, path.string()).ok()) << language;
        // Checks that a picture was written, not how it looks; the pixels are not compared with
        // anything.
        EXPECT_GT(std::filesystem::file_size(path), 0u);
        auto rank = std::dynamic_pointer_cast<RLDestinationRankViewController>(screen->rankVC);
        ASSERT_TRUE(rank);
        // The row count comes from the search data, which is the same in both rounds, so the
        // language must not change it.
        EXPECT_EQ(rank->table()->numberOfRowsInSection(0), 7);
        // Closed without animation, so the overlay is down before the screen is popped and the
        // next language begins.
        screen->hideSearchRankViewAnimated(false);
        pop();
    }
}

}  // namespace
}  // namespace desttest

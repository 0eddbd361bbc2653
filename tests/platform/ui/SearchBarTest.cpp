// The search bar's parts and events, and searching a screen with the display controller.
#include "platform/ui/SearchBar.h"

#include <gtest/gtest.h>

#include "platform/ui/GestureSimulator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/ListTestSupport.h"
#include "tests/support/TempHome.h"

using namespace ui;

namespace {

// Logs the bar's events in order, so a test can compare the whole exchange at once.
class BarLog : public SearchBarDelegate {
public:
    std::vector<std::string> calls;
    // Turns the answer to should-begin into a refusal; the question itself is still logged.
    bool refuseBegin = false;
    bool searchBarShouldBeginEditing(SearchBar&) override {
        calls.push_back("should-begin");
        return !refuseBegin;
    }
    void searchBarTextDidBeginEditing(SearchBar&) override { calls.push_back("begin"); }
    void searchBarTextDidEndEditing(SearchBar&) override { calls.push_back("end"); }
    void textDidChange(SearchBar&, const std::string& text) override { calls.push_back("text " + text); }
    // Refuses a lone "!" and accepts other text. It logs nothing, so a refused insertion shows
    // only as a missing text entry.
    bool shouldChangeTextInRange(SearchBar&, TextRange, const std::string& replacement) override {
        return replacement != "!";
    }
    void searchBarSearchButtonClicked(SearchBar&) override { calls.push_back("search"); }
    void searchBarCancelButtonClicked(SearchBar&) override { calls.push_back("cancel"); }
};

// The first subview of a class name, searching `depth` levels down.
std::shared_ptr<View> firstOfClass(const std::shared_ptr<View>& root, const std::string& name, int depth) {
    // A depth of 1 looks at the direct subviews only; the root itself is not compared.
    if (depth <= 0) return nullptr;
    // Direct subviews are all checked before going deeper. Below that the search follows one
    // branch at a time, so a deep match in an earlier branch beats a shallower one in a later
    // branch.
    for (auto& v : root->subviews())
        if (v->className() == name) return v;
    for (auto& v : root->subviews())
        if (auto found = firstOfClass(v, name, depth - 1)) return found;
    return nullptr;
}

}  // namespace

TEST(SearchBar, PartsAreReachableByClassName) {
    rltest::TempHome home;
    auto bar = SearchBar::create();
    bar->setPlaceholder("Search places");
    // Lays the bar out before its parts are looked up.
    bar->layoutIfNeeded();
    auto field = firstOfClass(bar, "SearchBarTextField", 1);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field, bar->searchField());
    // Ends up null both when no view has the class name and when the view found is not a Label, so
    // the one check below covers both.
    auto label = std::dynamic_pointer_cast<Label>(firstOfClass(bar, "SearchBarTextFieldLabel", 3));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Search places");
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(firstOfClass(bar, "NavigationButton", 2), nullptr) << "no Cancel until it is shown";
    bar->setShowsCancelButton(true);
    bar->layoutIfNeeded();
    auto cancel = std::dynamic_pointer_cast<Button>(firstOfClass(bar, "NavigationButton", 2));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->currentTitle(), "Cancel");
    // Field and button share the row without overlapping.
    EXPECT_LE(field->frame().maxX(), cancel->frame().minX());
    // The bar is 320 wide by default, and Cancel keeps the margin at its right edge.
    EXPECT_EQ(cancel->frame().maxX(), 320 - SearchBar::kMargin);
    EXPECT_EQ(field->frame().height(), SearchBar::kFieldHeight);
    // Offsets move the icon and the text.
    Rect icon = bar->searchField()->leftView()->frame();
    bar->setPositionAdjustment({4, 1}, SearchBarIcon::Search);
    bar->searchTextPositionAdjustment = {3, 0};
    // The bar and then its field are laid out before the icon's frame is read again. Compared with
    // the frame taken earlier, it has moved 4 right and 1 down.
    bar->layoutIfNeeded();
    bar->searchField()->layoutIfNeeded();
    EXPECT_EQ(bar->searchField()->leftView()->frame(), icon.offsetBy(4, 1));
    bar->setText("kyoto");
    bar->searchField()->layoutIfNeeded();
    EXPECT_TRUE(label->isHidden()) << "the placeholder hides behind text";
}

TEST(SearchBar, TypingTellsTheDelegateLikeAKeyboard) {
    rltest::TempHome home;
    auto window = Window::create();
    // The window is made key before the bar asks for the keyboard.
    window->makeKeyAndVisible();
    auto bar = SearchBar::create();
    window->addSubview(bar);
    auto log = std::make_shared<BarLog>();
    bar->setDelegate(log);
    // Text set in code skips the delegate, unlike insertText, which stands for typing.
    bar->setText("code");  // silent
    EXPECT_TRUE(log->calls.empty());
    // Clears the field so the typed text is reported as "ky" and not appended to "code".
    bar->setText("");
    // The bar passes the request on to its field, and the delegate is asked before editing begins.
    EXPECT_TRUE(bar->becomeFirstResponder());
    EXPECT_TRUE(bar->searchField()->isFirstResponder());
    bar->searchField()->insertText("ky");
    // The refusal leaves both the text and the log as they were, so the bar still holds "ky" at
    // the end.
    bar->searchField()->insertText("!");  // refused by the delegate
    // Logs search but does not end editing; the end entry comes only with resignFirstResponder.
    EXPECT_TRUE(bar->tapSearchButton());
    EXPECT_FALSE(bar->tapCancelButton()) << "not shown";
    bar->setShowsCancelButton(true);
    bar->layoutIfNeeded();
    // On its own the bar only reports the cancel. It neither clears the text nor resigns; in the
    // next test the display controller does more with the same tap.
    EXPECT_TRUE(bar->tapCancelButton());
    EXPECT_TRUE(bar->resignFirstResponder());
    EXPECT_EQ(log->calls, (std::vector<std::string>{"should-begin", "begin", "text ky", "search", "cancel", "end"}));
    EXPECT_EQ(bar->text(), "ky");
    // With the delegate refusing, the request fails and the caller learns it from the false
    // result.
    log->refuseBegin = true;
    EXPECT_FALSE(bar->becomeFirstResponder());
}

TEST(SearchDisplayController, ActiveSearchOwnsTheKeyboardAndCancelClearsAndEnds) {
    rltest::TempHome home;
    class Screen : public ViewController {
    public:
        // Created with the controller, before its view loads, so the bar can be handed to the
        // display controller at any time.
        std::shared_ptr<SearchBar> bar = SearchBar::create();
        void viewDidLoad() override {
            bar->setFrame({0, 64, 320, SearchBar::kHeight});  // below the navigation bar
            view()->addSubview(bar);
        }
    };
    class Log : public SearchDisplayDelegate {
    public:
        std::vector<std::string> calls;
        void searchDisplayControllerWillBeginSearch(SearchDisplayController&) override {
            calls.push_back("will-begin");
        }
        void searchDisplayControllerDidBeginSearch(SearchDisplayController&) override { calls.push_back("did-begin"); }
        void searchDisplayControllerWillEndSearch(SearchDisplayController&) override { calls.push_back("will-end"); }
        void searchDisplayControllerDidEndSearch(SearchDisplayController&) override { calls.push_back("did-end"); }
        bool shouldReloadTableForSearchString(SearchDisplayController&, const std::string& text) override {
            calls.push_back("reload? " + text);
            // Refusing "k" but not "ky" lets the test tell showing the results apart from
            // reloading them.
            return text != "k";
        }
    };
    auto screen = std::make_shared<Screen>();
    auto nav = NavigationController::create(screen);
    auto window = Window::create();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto dc = SearchDisplayController::create(screen->bar, screen);
    auto log = std::make_shared<Log>();
    dc->delegate = log;
    auto results = std::make_shared<listtest::Rows>();
    // One section with two rows; the check on visible cells below relies on that number.
    results->data = {{"Kyoto", "Kyushu"}};
    dc->setSearchResultsDataSource(results);
    dc->searchResultsTableView()->registerClass<TableViewCell>("row");

    // A tap on the field starts the search.
    screen->bar->layoutIfNeeded();
    // Nothing calls setActive here: the field starting to edit is what makes the search active,
    // shows Cancel and hides the navigation bar.
    EXPECT_TRUE(sim::tap(screen->bar->searchField()));
    EXPECT_TRUE(dc->isActive());
    EXPECT_TRUE(screen->bar->searchField()->isFirstResponder());
    EXPECT_TRUE(screen->bar->showsCancelButton());
    EXPECT_TRUE(nav->isNavigationBarHidden());
    ASSERT_NE(dc->dimmingView(), nullptr);
    // With no text typed there is only the dimming cover; the results appear with the first
    // character.
    EXPECT_FALSE(dc->isShowingResults());
    screen->bar->searchField()->insertText("k");
    EXPECT_TRUE(dc->isShowingResults());
    // The results table is shown even though its reload was refused, and the data source has not
    // been asked for anything.
    EXPECT_EQ(results->countAsks, 0) << "the delegate refused a reload for 'k'";
    screen->bar->searchField()->insertText("y");
    EXPECT_EQ(dc->searchResultsTableView()->visibleCells().size(), 2u);
    // The results start at or below the bar's bottom edge, so they don't cover the field while the
    // user types.
    EXPECT_GE(dc->searchResultsTableView()->frame().y(), screen->bar->frame().maxY());
    // The Search key lowers the keyboard; the search stays.
    screen->bar->tapSearchButton();
    // Losing the keyboard and ending the search are separate: the field resigns, yet the
    // controller stays active until Cancel or a tap on the cover.
    EXPECT_FALSE(screen->bar->searchField()->isFirstResponder());
    EXPECT_TRUE(dc->isActive());
    // The display controller reacts to this tap by ending the search, and undoes what starting it
    // changed.
    EXPECT_TRUE(screen->bar->tapCancelButton());
    EXPECT_FALSE(dc->isActive());
    EXPECT_EQ(screen->bar->text(), "");
    EXPECT_FALSE(dc->isShowingResults());
    EXPECT_EQ(dc->dimmingView(), nullptr);
    EXPECT_FALSE(screen->bar->showsCancelButton());
    EXPECT_FALSE(nav->isNavigationBarHidden());
    // Cancel also emptied the text, but there is no reload question for the empty string, only the
    // two end calls.
    EXPECT_EQ(log->calls,
              (std::vector<std::string>{"will-begin", "did-begin", "reload? k", "reload? ky", "will-end", "did-end"}));
    // A tap on the cover ends a search too.
    dc->setActive(true);
    // Starting in code brings up a cover again after the last search removed it. It is held in a
    // local because the tap makes the controller drop it.
    auto cover = dc->dimmingView();
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(sim::tap(cover));
    EXPECT_FALSE(dc->isActive());
}

// The screen check's rules for what the eye meets after a tap: a control
// with nothing on it (blank), a box pointing elsewhere than the tap
// (anchor), a count its list denies (count). Each broken screen is named,
// the same screen mended passes.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tools/roamlight/Runner.h"
#include "tools/roamlight/ScreenCheck.h"

namespace {

using runner::CheckFinding;
using runner::CheckRule;

// A picture of one colour (an icon) or of two halves (a map, a photo).
std::shared_ptr<const gfx::Image> seenPicture(int side, bool twoTone) {
    // With `twoTone`, the columns left of the middle get 60 and the others 200, with green at half
    // that value and full alpha: at side 64, columns 0 to 31 are (60, 30, 60) and 32 to 63 are
    // (200, 100, 200). Without it every pixel is (200, 100, 200).
    gfx::Image image(side, side);
    auto& px = image.rgba();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const auto v = static_cast<uint8_t>(twoTone && x < side / 2 ? 60 : 200);
            // Pixels lie row by row, four bytes each: at side 64, x 1 and y 2 start at byte (2 *
            // 64 + 1) * 4 = 516.
            const size_t i = static_cast<size_t>((y * side + x) * 4);
            px[i] = v;
            px[i + 1] = static_cast<uint8_t>(v / 2);
            px[i + 2] = v;
            px[i + 3] = 255;
        }
    return std::make_shared<const gfx::Image>(std::move(image));
}

// The rows of a people list: each row holds `tilesPerRow` tiles (a name on
// a view of its own) of which the first `shown` of the last row show, or,
// with no tiles, its own text.
class PeopleRows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // One number of rows for each section; by default a single section with a single row. A case
    // sets this before the list loads, since the callbacks below read it straight from here.
    std::vector<int> rowsBySection{1};
    int tilesPerRow = 0;
    // Counts only when `tilesPerRow` is above 0. Left at 0 beside a positive `tilesPerRow`, it
    // hides every tile of the last row.
    int tilesInLastRow = 0;
    std::vector<std::string> headers;  // a section's header text; empty: none

    int numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int>(rowsBySection.size()); }
    int numberOfRowsInSection(ui::TableView&, int section) override {
        // Not range-checked: `section` must be below the size of `rowsBySection`, which holds as
        // long as the list asks only for the sections numberOfSectionsInTableView told it of.
        return rowsBySection[static_cast<size_t>(section)];
    }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override {
        auto cell = ui::TableViewCell::create();
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
        if (tilesPerRow == 0) {
            cell->textLabel()->setText("traveller " + std::to_string(path.row));
            return cell;
        }
        // The last row is found per section, so with several sections each one ends in a row cut
        // down to `tilesInLastRow`.
        const bool last = path.row == numberOfRowsInSection(table, path.section) - 1;
        for (int t = 0; t < tilesPerRow; ++t) {
            auto tile = ui::View::create({10 + t * 100.0, 0, 90, 44});
            auto name = ui::Label::create({0, 10, 90, 20});
            name->setText("user " + std::to_string(t));
            tile->addSubview(name);
            // A tile past the last entry stays in the row and is only hidden, so counting subviews
            // gives too many. With 3 tiles and 2 to show, tile 2 is there but hidden, and the row
            // holds 2 entries for the eye.
            tile->setHidden(last && t >= tilesInLastRow);
            cell->contentView()->addSubview(tile);
        }
        return cell;
    }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int section) override {
        // `headers` may be shorter than `rowsBySection`: a section past its end has no header,
        // just like one whose text is empty.
        if (static_cast<size_t>(section) >= headers.size() || headers[static_cast<size_t>(section)].empty())
            return nullptr;
        auto header = ui::View::create({0, 0, 320, 30});
        auto text = ui::Label::create({10, 5, 200, 20});
        text->setText(headers[static_cast<size_t>(section)]);
        header->addSubview(text);
        return header;
    }
    std::optional<double> heightForHeaderInSection(ui::TableView& table, int section) override {
        // Asks the method above whether there is a header, so height and view can't disagree: 30
        // points where a view is made, no height of its own where there is none. The view built
        // for the question is dropped.
        return viewForHeaderInSection(table, section) ? std::optional<double>(30) : std::nullopt;
    }
};

// A window with an empty white page, and the helpers that fill it, tap on it and examine it. The
// cases build their screens on `root`, one after another, within a single fixture; `clear` empties
// the page between them, while `check` stays the same object throughout.
class SeenCheck : public ::testing::Test {
public:
    SeenCheck() {
        // The measurer and the pad screen are set before the window is made, so that nothing is
        // created under other settings. The cases' frames count on a page of 1024x768.
        gfx::TextMeasurer::install(std::make_shared<gfx::FixedTextMeasurer>());
        ui::Screen::mainScreen().usePad();
        window = ui::Window::create();
        window->setBackgroundColor(gfx::Color::white());
        controller = std::make_shared<ui::ViewController>();
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        root = controller->view();
        root->setBackgroundColor(gfx::Color::white());
    }
    // Sheets, popovers and the keyboard are reached through calls shared by the whole process, so
    // a box left open would still be there for the next test. The body of a destructor runs before
    // the members go, so the window is still alive here.
    ~SeenCheck() override { closeBoxes(); }

    void closeBoxes() {
        for (const auto& sheet : ui::ActionSheet::visibleSheets()) sheet->dismissWithClickedButtonIndex(0, false);
        for (const auto& popover : ui::PopoverController::visiblePopovers()) popover->dismissPopoverAnimated(false);
        if (ui::Keyboard::shared().isVisible()) window->endEditing(true);
        // The dismissals are not animated, but work they queued may still wait in the run loop; it
        // runs here, before the next screen is built.
        rltest::drain();
    }

    // Boxes are closed before the views go, while the views they were shown from are still in the
    // page. `check` is not reset: what it remembers of earlier taps and lists goes along into the
    // next case.
    void clear() {
        closeBoxes();
        // The list is copied into a local first, because each removal changes the page's own list
        // and would upset a loop running over that.
        auto subviews = root->subviews();
        for (const auto& view : subviews) view->removeFromSuperview();
    }

    std::vector<CheckFinding> findings(CheckRule rule) {
        // Frames must be settled before the check looks, or it would judge views where they stood
        // before the case's last changes. Only findings of the rule asked for are returned, so a
        // screen that also breaks another rule doesn't disturb the case.
        window->layoutIfNeeded();
        std::vector<CheckFinding> out;
        for (auto& f : check.examine())
            if (f.rule == rule) out.push_back(f);
        return out;
    }

    // A finger on the view's centre, as the runner puts it down: the check
    // hears of the tap first.
    void tap(const std::shared_ptr<ui::View>& view) {
        window->layoutIfNeeded();
        const ui::Rect b = view->bounds();
        const ui::Point centre = view->convertPointToView({b.midX(), b.midY()}, nullptr);
        auto touch = runner::touchdownAt(centre);
        // An ASSERT in a helper leaves only the helper. When nothing takes the touch, the failure
        // is recorded and the caller goes on without a tap.
        ASSERT_TRUE(touch.view) << "nothing takes the tap";
        // Must come before the simulated tap: the button's action may open a box while the tap is
        // still running, and the check has to know by then which tap the box belongs to.
        check.noteTap(centre, touch.view);
        ASSERT_TRUE(ui::sim::tap(touch.window, touch.local));
        // Lets the work started by the tap finish, so that a box it opens is there when the caller
        // examines the page.
        rltest::drain();
    }

    std::shared_ptr<ui::Label> text(const std::string& words, ui::Rect frame, const std::shared_ptr<ui::View>& in) {
        auto l = ui::Label::create(frame);
        l->setText(words);
        l->setFont(gfx::Font::systemFontOfSize(10));
        in->addSubview(l);
        return l;
    }

    // Has no title, picture, fill or border until the caller gives it one, so as it stands the
    // button draws nothing of its own.
    std::shared_ptr<ui::Button> clearButton(ui::Rect frame, const std::shared_ptr<ui::View>& in) {
        auto b = ui::Button::create(frame);
        in->addSubview(b);
        return b;
    }

    // A list of people under a title, as a pane shows it.
    std::shared_ptr<ui::TableView> people(const std::string& title, ui::Rect frame) {
        // The title stands 10 points in from the list's left edge and ends 10 points above its
        // top: over a list at {0, 100, 400, 400} it spans y 70 to 90. That is near enough for its
        // number to be read as the list's count.
        text(title, {frame.minX() + 10, frame.minY() - 30, 200, 20}, root);
        auto list = ui::TableView::create(frame);
        list->setDataSource(rows);
        list->setDelegate(rows);
        root->addSubview(list);
        // The rows are read here, so a case must fill in `rows` before it calls this helper.
        list->reloadData();
        return list;
    }

    // Ten rows under a header whose texts stand side by side (three rows in
    // sight under it), the list scrolled `down` points.
    void headedList(const std::vector<std::string>& texts, double down) {
        // The header takes 200 of the list's 300 points, which leaves 100 for rows when
        // unscrolled. No delegate is set, so `headers` of the data source plays no part here.
        rows->rowsBySection = {10};
        auto list = ui::TableView::create({0, 100, 400, 300});
        list->setDataSource(rows);
        auto header = ui::View::create({0, 0, 400, 200});
        // Texts start at x 10, 140 and 270 and span y 160 to 180 of the header. Scrolled by 190
        // they are out of sight, though the header's last 10 points still show; at 0 they stand
        // right above the rows.
        for (size_t i = 0; i < texts.size(); ++i) text(texts[i], {10 + 130.0 * static_cast<double>(i), 160, 120, 20}, header);
        list->setTableHeaderView(header);
        root->addSubview(list);
        list->reloadData();
        list->setContentOffset({0, down});
    }

    rltest::TempHome home;
    runner::ScreenCheck check;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> controller;
    std::shared_ptr<ui::View> root;
    std::shared_ptr<PeopleRows> rows = std::make_shared<PeopleRows>();
};

// Puts the findings one to a line for a failure message, so that a wrong number of findings also
// tells which ones they were.
std::string allSaid(const std::vector<CheckFinding>& findings) {
    std::string out;
    for (const auto& f : findings) out += runner::describeFinding(f) + "\n";
    return out;
}

// A screen, and what the rule must say of it (nothing for a clean one).
struct SeenCase {
    // `viewClass` and `says` are read only when `fails` is true; a clean case leaves them out.
    // `says` need only be a part of the finding's description.
    const char* name;
    std::function<void(SeenCheck&)> build;
    bool fails;
    const char* viewClass = "";
    const char* says = "";
};

// Runs the cases one by one on the same fixture: empty the page, give it fresh rows, build the
// screen, then compare the findings. A clean case must yield none, a broken one exactly one, so
// naming the same fault twice fails as well.
void expectSeen(SeenCheck& test, CheckRule rule, const std::vector<SeenCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test.clear();
        // Replaced only after `clear` has taken the old list off the page, and before `build`
        // runs, so row counts and headers set by one case never reach the next.
        test.rows = std::make_shared<PeopleRows>();
        c.build(test);
        auto found = test.findings(rule);
        if (!c.fails) {
            EXPECT_TRUE(found.empty()) << allSaid(found);
            continue;
        }
        // Guards the reads of `found[0]` below. It also returns from the function, so the cases
        // after a wrong count are not run, whereas a failed EXPECT lets them go on.
        ASSERT_EQ(found.size(), 1u) << allSaid(found);
        EXPECT_EQ(found[0].viewClass, c.viewClass);
        EXPECT_NE(found[0].path, "");
        EXPECT_NE(runner::describeFinding(found[0]).find(c.says), std::string::npos)
            << runner::describeFinding(found[0]);
    }
}

// The expanded replay's map and the map-type button at its top right.
std::shared_ptr<ui::Button> mapTypeButton(SeenCheck& t) {
    // The two-toned map fills the page and the button lies over it at x 964 to 1004, y 26 to 66.
    // The button is returned still bare, so that a case can add a picture or a title to the very
    // same screen.
    auto map = ui::ImageView::withImage(seenPicture(64, true));
    map->setFrame({0, 0, 1024, 768});
    map->setContentMode(gfx::ContentMode::ScaleToFill);
    t.root->addSubview(map);
    auto button = t.clearButton({964, 26, 40, 40}, t.root);
    // A spoken name is nothing the eye meets: the bare button is expected to count as blank in
    // spite of it.
    button->accessibilityLabel = "satellite";
    return button;
}

}  // namespace

TEST_F(SeenCheck, AControlWithNothingOnItIsBlank) {
    const std::vector<SeenCase> cases = {
        {"the replay's map-type button with no picture and no title, over the map",
         [](SeenCheck& t) { mapTypeButton(t); }, true, "Button", "shows nothing on its 40x40"},
        {"the same button showing its picture", [](SeenCheck& t) { mapTypeButton(t)->setImage(seenPicture(20, false)); },
         false},
        {"the same button with its title", [](SeenCheck& t) { mapTypeButton(t)->setTitle("Satellite"); }, false},
        {"a clear view a tap recogniser makes a control, on the white page",
         [](SeenCheck& t) {
             // No button class is involved: the tap recogniser alone makes this plain view
             // something the check must judge as a control.
             auto target = ui::View::create({100, 100, 60, 60});
             target->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>());
             t.root->addSubview(target);
         },
         true, "View", "no picture, no text"},
        {"a button filled white on the white page",
         [](SeenCheck& t) { t.clearButton({100, 100, 60, 40}, t.root)->setBackgroundColor(gfx::Color::white()); }, true,
         "Button", "shows nothing"},
        {"a button filled grey on the white page",
         [](SeenCheck& t) { t.clearButton({100, 100, 60, 40}, t.root)->setBackgroundColor(gfx::Color::lightGray()); },
         false},
        {"a clear button with a border",
         [](SeenCheck& t) {
             auto b = t.clearButton({100, 100, 60, 40}, t.root);
             b->layer()->borderWidth = 1;
             b->layer()->borderColor = gfx::Color::gray();
         },
         false},
        {"a clear button laid over the words it makes tappable",
         [](SeenCheck& t) {
             // The words span x 110 to 150 and y 110 to 130, wholly inside the button's 100 to 160
             // by 100 to 140, and are added first so that they lie under it. What shows through a
             // clear button counts as its face.
             t.text("Edit", {110, 110, 40, 20}, t.root);
             t.clearButton({100, 100, 60, 40}, t.root);
         },
         false},
        {"a clear button laid over an icon drawn beside its parent",
         [](SeenCheck& t) {
             // The icon is a sibling of the button, not its child, so looking through the button's
             // own subviews would not find it. It spans x 122 to 138 and y 112 to 128, in the
             // middle of the button.
             auto icon = ui::ImageView::withImage(seenPicture(16, false));
             icon->setFrame({122, 112, 16, 16});
             t.root->addSubview(icon);
             t.clearButton({100, 100, 60, 40}, t.root);
         },
         false},
        {"a clear button over the left part of a longer date it opens",
         [](SeenCheck& t) {
             // The label runs from x 22 to 302 while the button ends at 160. The words under a
             // button count even when they reach far beyond it.
             t.text("2026-12-17 05:15 (a waypoint's own time)", {22, 111, 280, 24}, t.root);
             t.clearButton({15, 111, 145, 24}, t.root);
         },
         false},
        {"a clear button over the grey box that stands for a missing photo",
         [](SeenCheck& t) {
             // The image view holds no picture, only a grey fill on the white page, and has the
             // same frame as the button. That contrast is enough for the eye to see a box there.
             auto placeholder = ui::ImageView::create({220, 10, 90, 130});
             placeholder->setBackgroundColor(gfx::Color::colorWithWhite(0.9));
             t.root->addSubview(placeholder);
             t.clearButton({220, 10, 90, 130}, t.root);
         },
         false},
        {"a row scrolled under a bar but for a strip that holds none of its words",
         [](SeenCheck& t) {
             // The row is 64 points high and the list is scrolled by 54, so a strip of 10 stays in
             // sight. The words, at y 20 to 40 of the row, are cut off above it: the row has a
             // face, it is merely out of view.
             auto list = ui::ScrollView::create({0, 100, 320, 400});
             list->setContentSize({320, 800});
             t.root->addSubview(list);
             auto row = t.clearButton({0, 0, 320, 64}, list);
             t.text("mika_weibo", {60, 20, 100, 20}, row);
             list->setContentOffset({0, 54});
         },
         false},
        {"a clear button widening a pill that a list's floating header hides, its margin peeking out below",
         [](SeenCheck& t) {
             // The header covers y 60 to 142 and so the whole pill, which ends at 139; of the
             // button, which ends at 149, 7 points peek out. The check must take into account what
             // the button has beneath the header, not just the bare strip.
             auto pill = ui::ImageView::withImage(seenPicture(29, false));
             pill->setFrame({110, 110, 42, 29});
             t.root->addSubview(pill);
             t.clearButton({100, 100, 62, 49}, t.root);
             auto header = ui::View::create({0, 60, 320, 82});
             header->setBackgroundColor(gfx::Color::colorWithWhite(0.9));
             t.root->addSubview(header);
         },
         false},
        {"a clear button with nothing at its place, half under a bar",
         [](SeenCheck& t) {
             // The counterpart of the case above: the header ends at 125, 24 points of the button
             // stay in sight, and there is nothing under the header that could have been its face.
             // Being partly covered is no excuse by itself.
             t.clearButton({100, 100, 62, 49}, t.root);
             auto header = ui::View::create({0, 60, 320, 65});
             header->setBackgroundColor(gfx::Color::colorWithWhite(0.9));
             t.root->addSubview(header);
         },
         true, "Button", "shows nothing"},
        {"a switch, which draws itself", [](SeenCheck& t) { t.root->addSubview(ui::Switch::create({100, 100, 51, 31})); },
         false},
        {"a clear catcher over the whole window that ends typing",
         [](SeenCheck& t) {
             // Clear and tappable like the 60x60 view that is named above, but as large as the
             // window. Such a view is a backdrop that takes stray taps, not a control the eye
             // should find.
             auto catcher = ui::View::create({0, 0, 1024, 768});
             catcher->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>());
             t.root->addSubview(catcher);
         },
         false},
        {"a blank button under an opaque screen pushed over it",
         [](SeenCheck& t) {
             t.clearButton({100, 100, 60, 40}, t.root);
             // Added after the button, so it lies on top and hides it completely. A control that
             // can't be seen is not judged for its looks.
             auto screen = ui::View::create({0, 0, 1024, 768});
             screen->setBackgroundColor(gfx::Color::white());
             t.root->addSubview(screen);
         },
         false},
    };
    expectSeen(*this, CheckRule::Blank, cases);
}

namespace {

// Find friends' results: two tiles one above the other, each a name and a
// Follow button, the button above the name or below it. Follow shows the
// sheet from the rectangle `anchorOf` gives for the tile tapped.
struct FollowTiles {
    // The two lists run in parallel: `follow[i]` is made inside `tiles[i]`. An `anchorOf` may move
    // the buttons about, and after that the indexes tell only where each button started.
    std::shared_ptr<ui::View> pane;
    std::vector<std::shared_ptr<ui::Button>> follow;
    std::vector<std::shared_ptr<ui::View>> tiles;
};

// Tiles stand at y 20 and 220 of the pane. With the button above, it spans y 90 to 120 of its tile
// and the name 130 to 150; with the button below, the name spans 100 to 120 and the button 150 to
// 180, with no text under it. The caller must hold the result until it has tapped, as the buttons'
// actions keep only a weak hold on it.
std::shared_ptr<FollowTiles> followTiles(SeenCheck& t, bool buttonAboveName,
                        const std::function<ui::Rect(const FollowTiles&, size_t)>& anchorOf) {
    auto made = std::make_shared<FollowTiles>();
    made->pane = ui::View::create({100, 60, 600, 700});
    made->pane->setBackgroundColor(gfx::Color::colorWithWhite(0.97));
    t.root->addSubview(made->pane);
    const char* names[] = {"dario_roams", "greta_roams"};
    for (size_t i = 0; i < 2; ++i) {
        auto tile = ui::View::create({20, 20 + 200.0 * static_cast<double>(i), 180, 184});
        tile->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>());
        auto avatar = ui::ImageView::withImage(seenPicture(80, true));
        avatar->setFrame({50, 0, 80, 80});
        tile->addSubview(avatar);
        auto follow = ui::Button::create({40, buttonAboveName ? 90.0 : 150.0, 100, 30});
        follow->setTitle("Follow");
        follow->setTitleColor(gfx::Color::systemBlue());
        t.text(names[i], {40, buttonAboveName ? 130.0 : 100.0, 100, 20}, tile);
        tile->addSubview(follow);
        made->pane->addSubview(tile);
        made->tiles.push_back(tile);
        made->follow.push_back(follow);
    }
    // The struct owns the buttons and the buttons own their actions; a strong pointer in the
    // action would close a ring that is never freed.
    std::weak_ptr<FollowTiles> weak = made;
    for (size_t i = 0; i < 2; ++i)
        made->follow[i]->addAction(
            [weak, i, anchorOf](const std::shared_ptr<ui::Control>&, const ui::Event*) {
                auto tiles = weak.lock();
                if (!tiles) return;
                // The rectangle is worked out inside the action, at the moment of the tap, so
                // `anchorOf` sees the views as they are then and may even move them first. It must
                // answer in the pane's coordinates, because the sheet is shown from the pane.
                auto sheet = ui::ActionSheet::create("Followed", nullptr, "Cancel", std::nullopt,
                                                     {"Add as friend too", "Just follow"});
                (void)sheet->showFromRect(anchorOf(*tiles, i), tiles->pane, true);
            },
            ui::ControlEventTouchUpInside);
    return made;
}

// For the second tile with its button below the name this gives {60, 370, 100, 30}: the tile's 20
// and 220 plus the button's 40 and 150. The first tile's button lies 200 points higher, at y 170.
ui::Rect buttonInPane(const FollowTiles& tiles, size_t i) {
    return tiles.follow[i]->convertRectToView(tiles.follow[i]->bounds(), tiles.pane);
}

// A waypoint row's comment button at the page's right and the comments
// popover it opens, with the margins the page gives it.
void commentsPopover(SeenCheck& t, ui::EdgeInsets margins, bool hideArrow) {
    // The button spans x 900 to 940. A popover 420 wide and centred on it would reach from 710 to
    // 1130, past the page's 1024, so the right margin decides how close to the window's edge it
    // ends up.
    auto row = ui::View::create({0, 500, 1024, 60});
    t.root->addSubview(row);
    auto comments = ui::Button::create({900, 10, 40, 40});
    comments->setTitle("4");
    comments->setTitleColor(gfx::Color::gray());
    row->addSubview(comments);
    auto content = std::make_shared<ui::ViewController>();
    content->view()->setBackgroundColor(gfx::Color::white());
    content->preferredContentSize = {420, 300};
    auto popover = ui::PopoverController::create(content);
    popover->popoverLayoutMargins = margins;
    // The page holds the row, the row the button and the button this action, so the action refers
    // back to the page only weakly. The popover is captured strongly, which keeps it alive after
    // this function returns.
    std::weak_ptr<ui::View> page = t.root;
    comments->addAction(
        [popover, page, hideArrow](const std::shared_ptr<ui::Control>& sender, const ui::Event*) {
            auto view = page.lock();
            (void)popover->presentPopoverFromRect(sender->convertRectToView(sender->bounds(), view), view,
                                                  ui::PopoverArrowDirectionDown, false);
            // Hidden right after presenting, still within the tap's action, so the check never
            // sees this popover with its arrow.
            if (hideArrow && popover->arrowView()) popover->arrowView()->setHidden(true);
        },
        ui::ControlEventTouchUpInside);
    // The tap is part of the helper: when it returns, the popover is open and the page is ready to
    // be examined.
    t.tap(comments);
}

}  // namespace

TEST_F(SeenCheck, ABoxATapOpensPointsIntoWhatWasTappedAndLeavesItsRowInView) {
    const std::vector<SeenCase> cases = {
        {"the second tile's Follow shows the sheet from its own button",
         [](SeenCheck& t) {
             auto tiles = followTiles(t, false, buttonInPane);
             t.tap(tiles->follow[1]);
         },
         false},
        {"the second tile's Follow shows the sheet from the first tile's button (the anchor read from a stale row)",
         [](SeenCheck& t) {
             // Ignores the index it is given: the tap is on the button at y 370 of the pane, the
             // sheet points at y 170, into the other user's tile.
             auto tiles = followTiles(t, false, [](const FollowTiles& f, size_t) { return buttonInPane(f, 0); });
             t.tap(tiles->follow[1]);
         },
         true, "View", "not into Button"},
        {"the list read again at the tap gives the button tapped to the other tile; the sheet points at the place tapped",
         [](SeenCheck& t) {
             auto tiles = followTiles(t, false, [](const FollowTiles& f, size_t) {
                 // The buttons trade tiles, as reused rows do.
                 auto first = f.follow[0], second = f.follow[1];
                 // Adding a button to the other tile takes it out of its own and keeps its frame.
                 // The first button now stands where the second was tapped, at {60, 370, 100, 30},
                 // and the rectangle returned is that place. The check must therefore go by the
                 // place of the tap; looking up where the tapped button is now would name a
                 // correct sheet.
                 f.tiles[0]->addSubview(second);
                 f.tiles[1]->addSubview(first);
                 return buttonInPane(f, 0);
             });
             t.tap(tiles->follow[1]);
         },
         false},
        {"the sheet points at the tapped button but hangs over the name under it",
         [](SeenCheck& t) {
             // The second button spans y 310 to 340 of the pane and its name 350 to 370. The
             // anchor is right, yet a sheet hanging below the button covers the name of the user
             // it is about.
             auto tiles = followTiles(t, true, buttonInPane);
             t.tap(tiles->follow[1]);
         },
         true, "View", "hides Label"},
        {"the same sheet shown by the code, not by a tap, is not judged for its anchor",
         [](SeenCheck& t) {
             auto tiles = followTiles(t, true, buttonInPane);
             // Laid out like the case before, which is named, but no tap is made here. The check
             // still carries the taps of earlier cases and must not take one of them for this
             // sheet's opener.
             auto sheet = ui::ActionSheet::create("Followed", nullptr, "Cancel", std::nullopt, {"Just follow"});
             ASSERT_TRUE(sheet->showFromRect(buttonInPane(*tiles, 0), tiles->pane, false));
         },
         false},
        {"the comments popover kept off the window's right edge",
         [](SeenCheck& t) { commentsPopover(t, {40, 10, 10, 10}, false); }, false},
        {"the comments popover flush with the window's right edge",
         [](SeenCheck& t) { commentsPopover(t, {40, 600, 0, 0}, false); }, true, "View",
         "the popover lies 0 pt from the window's right edge"},
        {"the comments popover with its arrow gone",
         [](SeenCheck& t) { commentsPopover(t, {40, 10, 10, 10}, true); }, true, "View",
         "has no arrow pointing at it"},
    };
    expectSeen(*this, CheckRule::Anchor, cases);
}

// Find friends' results as a list whose rows are handed out from a pool:
// read again, the row views may trade rows. Follow shows the sheet once
// the answer came, after the list read again (the users traded views).
class PooledFollowRows : public ui::TableViewDataSource {
public:
    // Makes both row views once and for all. `cells`, `names` and `buttons` share one index, that
    // of the view and not of the row; only `viewOfRow` ties the two together.
    PooledFollowRows() {
        for (int i = 0; i < 2; ++i) {
            auto cell = ui::TableViewCell::create();
            cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
            auto name = ui::Label::create({20, 10, 200, 20});
            name->setFont(gfx::Font::systemFontOfSize(10));
            cell->contentView()->addSubview(name);
            auto follow = ui::Button::create({260, 7, 100, 30});
            follow->setTitle("Follow");
            follow->setTitleColor(gfx::Color::systemBlue());
            cell->contentView()->addSubview(follow);
            cells.push_back(cell);
            names.push_back(name);
            buttons.push_back(follow);
        }
    }
    std::vector<std::shared_ptr<ui::TableViewCell>> cells;
    std::vector<std::shared_ptr<ui::Label>> names;
    std::vector<std::shared_ptr<ui::Button>> buttons;
    // Which view shows each row. It must name each view once, since a view can't stand in two
    // rows: {0, 1} at first, {1, 0} once they have traded.
    std::vector<size_t> viewOfRow{0, 1};

    int numberOfRowsInSection(ui::TableView&, int) override { return 2; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override {
        const size_t v = viewOfRow[static_cast<size_t>(path.row)];
        // The name goes with the row, the button with the view. After a trade, row 0 still reads
        // "dario_roams" but shows it on view 1, whose button was the one tapped in row 1.
        names[v]->setText(path.row == 0 ? "dario_roams" : "greta_roams");
        return cells[v];
    }
};

// The sheet a Follow in a list's row opens points at that row's button
// wherever the list scrolled it, and whichever row view shows it now: the
// rectangle read at the tap stays right; one read from the tapped view
// after the list handed it to the row above points at another user.
TEST_F(SeenCheck, ABoxOpenedFromAListsRowPointsIntoThatRowAfterTheListMoved) {
    // What the rectangle is read from, and what happens to the list between the tap and the sheet.
    // Only one pairing goes wrong: reading from the tapped view after the rows have traded views.
    enum class Anchor { AtTheTap, TappedViewNow };
    enum class Then { ReadAgainTradingViews, Scrolled };
    struct Case {
        const char* name;
        Anchor anchor;
        Then then;
        bool fails;
    };
    const std::vector<Case> cases = {
        {"read at the tap, the rows traded views", Anchor::AtTheTap, Then::ReadAgainTradingViews, false},
        {"read from the tapped view once its view shows the row above", Anchor::TappedViewNow,
         Then::ReadAgainTradingViews, true},
        {"read at the tap, the list scrolled on", Anchor::AtTheTap, Then::Scrolled, false},
        {"read from the tapped view, the list scrolled on", Anchor::TappedViewNow, Then::Scrolled, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        auto list = ui::TableView::create({100, 100, 400, 300});
        // Row 1 starts at y 44 and its button 7 points lower, at y 51 of the list's content; the
        // button of row 0 is at y 7. The traces below rest on these two numbers.
        list->setRowHeight(44);
        list->setContentInset({0, 0, 200, 0});
        auto source = std::make_shared<PooledFollowRows>();
        list->setDataSource(source);
        root->addSubview(list);
        list->reloadData();
        window->layoutIfNeeded();
        auto tapped = source->buttons[1];
        // The source owns the buttons and so this action; holding the source strongly would make a
        // ring. The locals `list` and `source` keep both alive until the case is over.
        const std::weak_ptr<ui::TableView> weakList = list;
        const std::weak_ptr<PooledFollowRows> weakSource = source;
        const Anchor anchor = c.anchor;
        const Then then = c.then;
        tapped->addAction(
            [weakList, weakSource, anchor, then](const std::shared_ptr<ui::Control>& sender, const ui::Event*) {
                auto table = weakList.lock();
                auto rows = weakSource.lock();
                if (!table || !rows) return;
                // Read before anything moves, in the list's own coordinates. These scroll along
                // with the content, so the rectangle, at y 51, still marks row 1 after the list
                // has scrolled or its views have traded rows.
                const ui::Rect atTap = sender->convertRectToView(sender->bounds(), table);
                if (then == Then::ReadAgainTradingViews) {
                    // The new order has to be in place before reloadData, which asks the source
                    // again for the view of each row.
                    rows->viewOfRow = {1, 0};
                    table->reloadData();
                } else {
                    table->setContentOffset({0, 30});
                }
                // Settles the rows at their new places, so that the tapped view answers below with
                // where it is now: y 7 after the trade, as it then shows the row above, but still
                // y 51 after mere scrolling.
                table->layoutIfNeeded();
                const ui::Rect rect =
                    anchor == Anchor::AtTheTap ? atTap : sender->convertRectToView(sender->bounds(), table);
                auto sheet = ui::ActionSheet::create("Followed", nullptr, "Cancel", std::nullopt, {"Just follow"});
                (void)sheet->showFromRect(rect, table, true);
            },
            ui::ControlEventTouchUpInside);
        tap(tapped);
        // Without an open sheet there would be nothing to find fault with, and the clean cases
        // would pass for no reason.
        ASSERT_EQ(ui::ActionSheet::visibleSheets().size(), 1u);
        auto found = findings(CheckRule::Anchor);
        if (!c.fails) {
            EXPECT_TRUE(found.empty()) << allSaid(found);
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << allSaid(found);
        // The finding must be about where the sheet points; another anchor fault, such as a hidden
        // label, would not do.
        EXPECT_NE(runner::describeFinding(found[0]).find("not into"), std::string::npos)
            << runner::describeFinding(found[0]);
    }
}

// A tap inside a box does not make it the box's opener: the box still
// answers to the tap that opened it, and points into it.
TEST_F(SeenCheck, ATapInsideABoxKeepsItsOpener) {
    // The opener is the second tile's button and the sheet points into it, so the page is clean
    // before the second tap. Were that second tap taken for the opener, the sheet would no longer
    // point at what was tapped.
    auto tiles = followTiles(*this, false, buttonInPane);
    tap(tiles->follow[1]);
    ASSERT_EQ(ui::ActionSheet::visibleSheets().size(), 1u);
    // A finger on the sheet's title, which takes no action.
    auto box = ui::ActionSheet::visibleSheets().front()->view();
    // `tap` aims at the centre of a view, which is not the spot wanted here, so its steps are
    // spelled out for a chosen point. The order is the same: tell the check first, then put the
    // finger down.
    const ui::Point title = box->convertPointToView({136, 10}, nullptr);
    auto touch = runner::touchdownAt(title);
    ASSERT_TRUE(touch.view);
    check.noteTap(title, touch.view);
    ASSERT_TRUE(ui::sim::tap(touch.window, touch.local));
    rltest::drain();
    // The sheet must have outlived the tap, or the empty findings below would say nothing about
    // its opener.
    ASSERT_EQ(ui::ActionSheet::visibleSheets().size(), 1u);
    auto found = findings(CheckRule::Anchor);
    EXPECT_TRUE(found.empty()) << allSaid(found);
}

TEST_F(SeenCheck, ACountItsWhollyLoadedListDeniesIsNamed) {
    const std::vector<SeenCase> cases = {
        {"\"Following (2)\" over one followed user, after an unfollow",
         [](SeenCheck& t) { t.people("Following (2)", {0, 100, 400, 400}); }, true, "Label",
         "it states 2, but TableView"},
        {"\"Following (1)\" over one followed user", [](SeenCheck& t) { t.people("Following (1)", {0, 100, 400, 400}); },
         false},
        {"\"关注（2）\" over one followed user", [](SeenCheck& t) { t.people("关注（2）", {0, 100, 400, 400}); }, true,
         "Label", "shows 1 entry"},
        {"\"Bookmarked trips (1)\" over three trips",
         [](SeenCheck& t) {
             // The rows are set before `people`, which loads the list at once. Here the title
             // states fewer than the list shows.
             t.rows->rowsBySection = {3};
             t.people("Bookmarked trips (1)", {0, 100, 400, 400});
         },
         true, "Label", "shows 3 entries"},
        {"\"Followers (50)\" over the first page, which scrolls on",
         [](SeenCheck& t) {
             // A number above what is shown is no contradiction while the list scrolls on, as more
             // may follow. The other way round there is no such excuse: the "Bookmarked trips (1)"
             // in a list's header further down is named although its ten rows also scroll on,
             // because three are already in sight.
             t.rows->rowsBySection = {20};
             t.people("Followers (50)", {0, 100, 400, 400});
         },
         false},
        {"\"Following (3)\" over a row of tiles showing two",
         [](SeenCheck& t) {
             // There is one row with three tiles, the third hidden. The expected count is 2: not 1
             // for the row, nor 3 for the tiles it holds.
             t.rows->tilesPerRow = 3;
             t.rows->tilesInLastRow = 2;
             t.people("Following (3)", {0, 100, 400, 400});
         },
         true, "Label", "shows 2 entries"},
        {"\"Following (2)\" over the same row", [](SeenCheck& t) {
             t.rows->tilesPerRow = 3;
             t.rows->tilesInLastRow = 2;
             t.people("Following (2)", {0, 100, 400, 400});
         },
         false},
        {"a section's \"5 comments\" over three",
         [](SeenCheck& t) {
             // The header stands over the second section, which has 3 rows. Its 5 happens to be
             // the sum of both sections, so the case also shows that a section's header is held
             // against its own rows alone.
             t.rows->rowsBySection = {2, 3};
             t.rows->headers = {"", "5 comments"};
             t.people("Istanbul", {0, 100, 400, 400});
         },
         true, "Label", "it states 5"},
        {"a section's \"3 comments\" over three",
         [](SeenCheck& t) {
             t.rows->rowsBySection = {2, 3};
             t.rows->headers = {"", "3 comments"};
             t.people("Istanbul", {0, 100, 400, 400});
         },
         false},
        {"figures side by side over the list",
         [](SeenCheck& t) {
             // Built by hand, because `people` would put one title of its own in this place. Both
             // texts stand at the height of a title, but figures in a row tell about the trip and
             // don't count the single row below.
             t.text("5 days", {10, 70, 60, 20}, t.root);
             t.text("622 km", {80, 70, 60, 20}, t.root);
             auto list = ui::TableView::create({0, 100, 400, 400});
             list->setDataSource(t.rows);
             t.root->addSubview(list);
             list->reloadData();
         },
         false},
        {"a trip's figures in the list's header, scrolled out of sight over its rows",
         [](SeenCheck& t) { t.headedList({"2023.11.14", "1 day", "0 favourites"}, 190); }, false},
        {"a count alone in the list's header, in sight over its rows",
         [](SeenCheck& t) { t.headedList({"Bookmarked trips (1)"}, 0); }, true, "Label", "shows 3 entries"},
        {"a count of what is chosen in a list of more",
         [](SeenCheck& t) {
             // The 2 differs from the 3 rows in a title right above the list, yet it counts a
             // choice among the rows and not the rows themselves.
             t.rows->rowsBySection = {3};
             t.people("2 photos selected", {0, 100, 400, 400});
         },
         false},
        {"a count far above the list heads something else",
         [](SeenCheck& t) {
             // This text ends at y 40, 60 points above the list, while the title that belongs to
             // the list ends 10 points above it and states no number.
             t.text("2 days ago", {10, 20, 200, 20}, t.root);
             t.people("Following", {0, 100, 400, 400});
         },
         false},
    };
    expectSeen(*this, CheckRule::Count, cases);
}

// A heading follows the user's act on a row the list keeps in place (an
// unfollowed user left there to follow again) until the list is read
// again; a heading that never agreed with its list, or one left behind
// when the list was read again, is named all the same.
TEST_F(SeenCheck, AHeadingMovedOverRowsKeptInPlaceWaitsForTheListReadAgain) {
    struct Look {
        const char* title;
        int rows;  // the list read again with this many when it differs
        bool fails;
    };
    // One page looked at several times in a row. The looks build on each other: whether a heading
    // is excused depends on what the check saw at the looks before.
    struct Walk {
        const char* name;
        std::vector<Look> looks;
    };
    // In the first walk the title agrees at 3 and then falls to 1 over 3 rows left in place, which
    // is excused until the reload brings 1 row. In the last walk 5 never agreed with 3 rows, so
    // moving to 4 earns no excuse.
    const std::vector<Walk> walks = {
        {"two unfollowed in place, then the list read again",
         {{"Following (3)", 3, false}, {"Following (2)", 3, false}, {"Following (1)", 3, false},
          {"Following (1)", 1, false}}},
        {"followed again in place", {{"Following (3)", 3, false}, {"Following (2)", 3, false}, {"Following (3)", 3, false}}},
        {"the list read again under a title left behind",
         {{"Following (2)", 2, false}, {"Following (2)", 1, true}}},
        {"the list read again with more than the moved title",
         {{"Following (3)", 3, false}, {"Following (2)", 3, false}, {"Following (2)", 4, true}}},
        {"a title that never agreed with its list moves",
         {{"Following (5)", 3, true}, {"Following (4)", 3, true}}},
    };
    for (const auto& walk : walks) {
        SCOPED_TRACE(walk.name);
        clear();
        rows = std::make_shared<PeopleRows>();
        rows->rowsBySection = {walk.looks.front().rows};
        // Title and list are made once for each walk and kept, so that the check meets the same
        // two views at every look and can tell a heading that moved from a new one.
        auto title = text(walk.looks.front().title, {10, 70, 200, 20}, root);
        auto list = ui::TableView::create({0, 100, 400, 400});
        list->setDataSource(rows);
        root->addSubview(list);
        list->reloadData();
        for (const auto& look : walk.looks) {
            SCOPED_TRACE(look.title);
            title->setText(look.title);
            // Only a changed number leads to a reload. With the same number the list is left
            // untouched, which is how a row kept in place after an unfollow looks to the check.
            if (look.rows != rows->rowsBySection[0]) {
                rows->rowsBySection = {look.rows};
                list->reloadData();
            }
            // Examining at every look is part of the walk, not just a test of it: this is how the
            // check gets to know that title and list once agreed.
            auto found = findings(CheckRule::Count);
            if (look.fails) EXPECT_EQ(found.size(), 1u) << allSaid(found);
            else EXPECT_TRUE(found.empty()) << allSaid(found);
        }
    }
}

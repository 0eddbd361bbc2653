// The screen check on texts that sit on their box's edge, placeholders and
// text views read as texts, and a mark of a plate under its title.
#include "platform/ui/TextView.h"
#include "tests/tools/screencheck/ScreenCheckFixture.h"

namespace {

// Places texts close to an edge, beneath another view or across a picture, and checks which of
// them the screen check names and which it lets pass. Each test is a table of `Broken` rows whose
// builders fill the screen, often through a helper that takes the one distance or title that
// varies; `expectFindings` clears the screen before each row and wants one finding, or none where
// the rule is `std::nullopt`. The distances rest on the fixture's fixed text measurer, which makes
// a character 5 pt wide at 10 pt, so changing a text or a font moves the results.
const gfx::Color kSideBar = gfx::Color::fromBytes(40, 44, 52);

// A side bar of 100 pt on the white screen, a tab title in it at `x` and a
// centred one below it.
void sideBarTitles(ScreenCheckTest& t, double x) {
    auto bar = t.overlay({0, 0, 100, 568}, kSideBar);
    // The frame is as wide as the text, so the text ends at `x` + 40.
    auto products = ui::Label::create({x, 100, 40, 12});
    products->setText("Products");  // 40 pt
    products->setFont(gfx::Font::systemFontOfSize(10));
    bar->addSubview(products);
    // This is the neighbour that keeps a margin: 25 pt of text centred in 100 leaves 37.5 pt on
    // either side.
    auto trips = ui::Label::create({0, 200, 100, 12});
    trips->setText("Trips");
    trips->setFont(gfx::Font::systemFontOfSize(10));
    trips->textAlignment = gfx::TextAlignment::Center;
    bar->addSubview(trips);
}

// A row of profile buttons 80 pt wide, of the page's own colour, from the
// screen's left side; the first one's title drawn `inset` from its side.
void profileButtons(ScreenCheckTest& t, double inset) {
    const char* titles[] = {"Achievements", "Reviews", "Likes", "Offline"};
    for (int i = 0; i < 4; ++i) {
        // Four buttons of 80 pt fill the 320 pt of the screen, so the first one's left side is
        // also the window's.
        auto b = t.button(titles[i], {80.0 * i, 200, 80, 40});
        b->titleLabel()->setFont(gfx::Font::systemFontOfSize(10));
        // On a page of the same colour the button shows no side of its own, and the finding
        // expected below measures from the window.
        b->setBackgroundColor(kWhite);
        // Only the first title is moved; the others stay centred, "Reviews" with 22.5 pt on each
        // side, and give the margin to compare with.
        if (i == 0) {
            b->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
            b->titleEdgeInsets = {0, inset, 0, 0};
        }
    }
}

// A text view showing what to write, and a pencil drawn after it at `x`.
void descriptionWithPencil(ScreenCheckTest& t, double x) {
    auto text = ui::TextView::create({20, 20, 200, 40});
    text->setText("Add a description");  // 85 pt from 20, its line from 28
    text->setFont(gfx::Font::systemFontOfSize(10));
    // The text view goes in before the pencil, so the pencil is drawn on top and has the path 0/1
    // that the finding names.
    t.root->addSubview(text);
    auto pencil = ui::ImageView::withImage(roundPicture(gfx::Color::gray(), 12));
    // The text ends at 105: a pencil at 96 covers its last 9 pt, one at 110 stands 5 pt clear. Its
    // 12 pt of height are those of the text's line.
    pencil->setFrame({x, 28, 12, 12});
    pencil->accessibilityLabel = "edit";
    t.root->addSubview(pencil);
}

// A header's plate (light, a teal icon at 280 to 296 pt) with its title
// written on it, `title` long.
void plateWithIcon(ScreenCheckTest& t, const std::string& title) {
    const gfx::Color ground = gfx::Color::fromBytes(245, 242, 235);
    const gfx::Color icon = gfx::Color::fromBytes(120, 205, 215);
    // The picture has the size of the frame it gets below, so one pixel is one point and the
    // icon's place can be read in either.
    gfx::Image image(320, 40);
    auto& px = image.rgba();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 320; ++x) {
            const gfx::Color c = x >= 280 && x < 296 && y >= 12 && y < 28 ? icon : ground;
            // Four bytes a pixel, row after row: the icon's first pixel, x 280 and y 12, starts at
            // byte (12 * 320 + 280) * 4 = 16480.
            const size_t i = static_cast<size_t>((y * 320 + x) * 4);
            px[i] = static_cast<uint8_t>(c.r() * 255);
            px[i + 1] = static_cast<uint8_t>(c.g() * 255);
            px[i + 2] = static_cast<uint8_t>(c.b() * 255);
            px[i + 3] = 255;
        }
    auto plate = ui::ImageView::withImage(std::make_shared<const gfx::Image>(std::move(image)));
    plate->setFrame({0, 100, 320, 40});
    plate->accessibilityLabel = "header";
    t.root->addSubview(plate);
    // Added after the plate, the title is drawn over it. It lies on the picture's rows 14 to 26,
    // within the icon's 12 to 28, and its frame reaches 305 whatever the title, so only the text's
    // length decides whether the two meet.
    t.label(title, {15, 114, 290, 12});
}

}  // namespace

TEST_F(ScreenCheckTest, ATextOnItsBoxsEdgeIsNamedWhereItsNeighboursKeepAMargin) {
    // In the side bar, 100 pt wide, the title ends at 58 + 40 = 98, at 94 or at 103, which gives
    // distances of 2, 6 and -3 pt; past the edge the distance is reported as negative.
    const std::vector<Broken> cases = {
        {"a side bar's title ending 2 pt from the bar's edge", [](ScreenCheckTest& t) { sideBarTitles(t, 58); },
         CheckRule::Edge, "Label", "Products", "its text ends 2 pt from the right edge of View 0/0"},
        {"the same title 6 pt in", [](ScreenCheckTest& t) { sideBarTitles(t, 54); }, std::nullopt},
        {"the same title running past the bar's edge", [](ScreenCheckTest& t) { sideBarTitles(t, 63); },
         CheckRule::Edge, "Label", "Products", "its text ends -3 pt from the right edge"},
        {"a profile button's title drawn from 2 pt of the screen's side, its neighbours' centred",
         [](ScreenCheckTest& t) { profileButtons(t, 2); }, CheckRule::Edge, "Label", "Achievements",
         "its text starts 2 pt from the left edge of Window"},
        {"the same title 8 pt in", [](ScreenCheckTest& t) { profileButtons(t, 8); }, std::nullopt},
        {"a count filling its badge, nothing beside it to keep a margin",
         [](ScreenCheckTest& t) {
             // The count's 10 pt centred in 14 leave 2 pt on each side, the same distance that is
             // named in the side bar.
             auto badge = t.overlay({200, 100, 14, 14}, gfx::Color::red());
             auto count = ui::Label::create({0, 1, 14, 12});
             count->setText("12");  // 10 pt
             count->setFont(gfx::Font::systemFontOfSize(10));
             count->textAlignment = gfx::TextAlignment::Center;
             badge->addSubview(count);
         },
         std::nullopt},
        {"a title 1 pt from the side of a button of the page's own colour, far from the screen's",
         [](ScreenCheckTest& t) {
             t.label("Trips", {100, 100, 100, 12});
             auto b = t.button("Follow", {100, 200, 80, 40});
             b->setBackgroundColor(kWhite);
             // The title starts at 101 on the screen: 1 pt from a side that does not show, but far
             // from the window's.
             b->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
             b->titleEdgeInsets = {0, 1, 0, 0};
         },
         std::nullopt},
        {"a caption scrolled half out of its list at the screen's side",
         [](ScreenCheckTest& t) {
             t.label("Trips", {100, 100, 100, 12});
             auto strip = ui::ScrollView::create({0, 200, 320, 40});
             strip->setContentSize({640, 40});
             auto caption = ui::Label::create({10, 10, 60, 12});
             caption->setText("Lucerne");
             caption->setFont(gfx::Font::systemFontOfSize(10));
             strip->addSubview(caption);
             // Scrolled by 25, the caption starts at 10 - 25 = -15 and, 35 pt long, ends at 20. It
             // crosses the side because of the scrolling, not because of where it was laid out.
             strip->setContentOffset({25, 0});
             t.root->addSubview(strip);
         },
         std::nullopt},
    };
    // Only Edge findings are passed on, so whatever another rule says of these screens does not
    // upset the count.
    expectFindings(*this, cases, [this] { return examine(CheckRule::Edge); });
}

TEST_F(ScreenCheckTest, PlaceholdersAndTextViewsAreTextsThatFitAndAreNotCovered) {
    const std::vector<Broken> cases = {
        {"a pencil drawn over the end of a text view's note of what to write",
         [](ScreenCheckTest& t) { descriptionWithPencil(t, 96); }, CheckRule::Overlap, "TextView", "Add a description",
         "the picture of ImageView 0/1 label=\"edit\" is drawn over its text"},
        {"the same pencil after the note", [](ScreenCheckTest& t) { descriptionWithPencil(t, 110); }, std::nullopt},
        {"a field's placeholder longer than the field",
         [](ScreenCheckTest& t) {
             // At 17 pt a character is 8.5 pt wide, so the placeholder needs 102 pt in a field of
             // 60.
             auto field = ui::TextField::create({20, 100, 60, 30});
             field->placeholder = "Search trips";  // 12 characters at 17 pt
             t.root->addSubview(field);
         },
         CheckRule::Fit, "TextField", "Search trips", "the text is cut"},
        {"the same field holding a longer text the user typed",
         [](ScreenCheckTest& t) {
             auto field = ui::TextField::create({20, 100, 60, 30});
             field->placeholder = "Search";
             // The typed text is longer still, 20 characters or 170 pt, yet nothing may be named:
             // the Fit rule is expected to speak of the placeholder, not of what a user typed.
             field->setText("Lucerne and the lake");
             t.root->addSubview(field);
         },
         std::nullopt},
        {"a label laid over a field's placeholder",
         [](ScreenCheckTest& t) {
             auto field = ui::TextField::create({20, 100, 200, 30});
             field->placeholder = "Where to?";
             field->setFont(gfx::Font::systemFontOfSize(10));
             t.root->addSubview(field);
             // Its 25 pt of text from x 30 lie over the 45 pt placeholder. The covered field is
             // the view the finding names, and the label appears in the message as what covers it.
             t.label("0/140", {30, 109, 40, 12});
         },
         CheckRule::Overlap, "TextField", "Where to?", "Label 0/1 text=\"0/140\" is drawn over its text"},
    };
    // This table mixes two rules, so both are let through; a screen that broke both at once would
    // give two findings and fail its row.
    expectFindings(*this, cases, [this] {
        std::vector<CheckFinding> out;
        for (auto& f : examine())
            if (f.rule == CheckRule::Overlap || f.rule == CheckRule::Fit) out.push_back(f);
        return out;
    });
}

TEST_F(ScreenCheckTest, AMarkOfThePlateUnderATitleIsNamed) {
    // The first title's 36 characters end at 195, well before the icon at 280. The second's 56
    // take 280 pt and end at 295, over nearly all of the icon.
    const std::vector<Broken> cases = {
        {"a header's icon beside the end of its title",
         [](ScreenCheckTest& t) { plateWithIcon(t, "Your friends already on the road now"); },  // 15 to 195
         std::nullopt},
        {"a title running over the plate's icon",
         [](ScreenCheckTest& t) { plateWithIcon(t, "Your friends already on the road, the roads of the world"); },
         CheckRule::Overlap, "Label", "Your friends already on the road, the roads of the world",
         "its text is drawn over a mark of the picture of ImageView 0/0 label=\"header\""},
        {"a title written across a photo of two tones",
         [](ScreenCheckTest& t) {
             // The 40 pixels are stretched to 320 pt, so the tone changes at x 160. The title runs
             // from 15 to 230 and crosses that border, which must not be taken for a mark under
             // it.
             auto photo = ui::ImageView::withImage(twoTonePhoto(40));
             photo->setFrame({0, 100, 320, 320});
             t.root->addSubview(photo);
             t.label("Lakes and rails in the autumn, by the water", {15, 200, 290, 12});  // a third on the light half
         },
         std::nullopt},
    };
    expectFindings(*this, cases, [this] { return examine(CheckRule::Overlap); });
}


// A sample phone screen built from the toolkit and drawn to PNG, to look at
// what the renderer makes of it. Set RL_SAMPLE_PNG=/some/file.png to keep a
// copy outside the test's temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "tests/support/TempHome.h"

using namespace ui;
using gfx::Font;
using gfx::RGB;

namespace {

const Color kScreenTeal = RGB(74, 189, 204);
const Color kCream = RGB(251, 247, 237);
const Color kGrey = RGB(92, 92, 92);

// The label is not attached yet; the caller adds it to a view, and its frame then counts from that
// view's corner.
std::shared_ptr<Label> label(Rect frame, const std::string& text, gfx::FontPtr font, Color color) {
    auto l = Label::create(frame);
    l->setText(text);
    l->setFont(std::move(font));
    l->textColor = color;
    return l;
}

// Holds just the views that the test touches later; the rest of the tree is reached through the
// root.
struct SampleScreen {
    std::shared_ptr<View> root;
    std::shared_ptr<Button> likeButton;
    std::shared_ptr<Label> story;
    std::shared_ptr<TextField> search;
    std::shared_ptr<ScrollView> scroll;
};

SampleScreen buildSampleScreen() {
    SampleScreen s;
    // The 568 points of height are split into 64 for the bar, 455 for the scrolling part and 49
    // for the tabs; changing one means moving the others.
    auto root = View::create({0, 0, 320, 568});
    root->setBackgroundColor(kCream);
    s.root = root;

    // Navigation bar.
    auto bar = View::create({0, 0, 320, 64});
    bar->setBackgroundColor(kScreenTeal);
    // Runs from x 60 to 260, so the centred text sits around 160, the middle of the screen.
    auto title = label({60, 20, 200, 44}, "我的旅行 My Trips", Font::boldSystemFontOfSize(17), Color::white());
    title->textAlignment = gfx::TextAlignment::Center;
    bar->addSubview(title);
    auto back = Button::create({8, 27, 60, 30});
    back->setTitle("‹ Back");
    back->setTitleColor(Color::white());
    back->setTitleColor(RGB(26, 133, 147), ControlStateHighlighted);
    back->contentHorizontalAlignment = ContentHorizontalAlignment::Left;
    bar->addSubview(back);
    auto line = Layer::layer();
    line->name = "bottomBorder";
    // Half a point is one pixel at scale 2, and 63.5 + 0.5 ends exactly at the bar's lower edge.
    line->setFrame({0, 63.5, 320, 0.5});
    line->backgroundColor = RGB(26, 133, 147);
    bar->layer()->addSublayer(line);

    // Scrolling content.
    auto scroll = ScrollView::create({0, 64, 320, 455});
    // 700 points of content in a window of 455 leave 245 to scroll, the number the last position
    // check is built on.
    scroll->setContentSize({320, 700});
    s.scroll = scroll;
    auto cover = ImageView::withImage(gfx::placeholderImage("trip_cover"));
    cover->setFrame({0, 0, 320, 170});
    cover->setContentMode(ContentMode::ScaleAspectFill);
    // Aspect fill can make the picture larger than its frame; without clipping it could spill over
    // the controls below.
    cover->setClipsToBounds(true);
    auto shade = GradientLayer::layer();
    // Lies over the lower part of the cover, from 80 to 170, and darkens downwards, so that the
    // white captions at 112 and 140 stand out.
    shade->setFrame({0, 80, 320, 90});
    shade->colors = {Color::black().withAlpha(0), Color::black().withAlpha(0.65)};
    cover->layer()->addSublayer(shade);
    cover->addSubview(label({15, 112, 290, 26}, "Kyoto in Autumn 京都之秋", Font::fontWithName("RLGotham-Bold", 20), Color::white()));
    cover->addSubview(label({15, 140, 290, 18}, "12 days · 48 photos · 3,210 km", Font::fontWithName("RLGotham-Book", 12),
                            Color::white().withAlpha(0.85)));
    scroll->addSubview(cover);

    auto segments = SegmentedControl::withTitles({"Trips", "Places", "People"});
    segments->setFrame({15, 182, 290, 29});
    segments->tintColor = kScreenTeal;
    segments->setSelectedSegmentIndex(0);
    scroll->addSubview(segments);

    // A card with an avatar, a story and a like button.
    auto card = View::create({10, 224, 300, 150});
    card->setBackgroundColor(Color::white());
    card->setCornerRadius(8);
    card->layer()->shadowOpacity = 0.25;
    card->layer()->shadowOffset = {0, 2};
    card->layer()->shadowRadius = 4;
    auto avatar = ImageView::withImage(gfx::placeholderImage("avatar_default"));
    avatar->setFrame({12, 12, 40, 40});
    // Half of 40 makes a circle; the clipping set next is what cuts the picture to it.
    avatar->setCornerRadius(20);
    avatar->setClipsToBounds(true);
    avatar->layer()->borderWidth = 1.5;
    avatar->layer()->borderColor = kScreenTeal;
    card->addSubview(avatar);
    card->addSubview(label({62, 14, 220, 20}, "Lin Xiaoyu 林小雨", Font::boldSystemFontOfSize(15), kGrey));
    card->addSubview(label({62, 34, 220, 16}, "2 hours ago · Arashiyama", Font::systemFontOfSize(11), RGB(153, 153, 153)));
    auto story = label({12, 62, 276, 50},
                       "The bamboo grove at dawn was silent except for the wind. 清晨的竹林里只有风声，"
                       "我们沿着小路一直走到了天龙寺，then on to the river for lunch and a long slow afternoon.",
                       Font::systemFontOfSize(13), kGrey);
    // This limit is what the test later checks against the font's line height.
    story->numberOfLines = 3;
    card->addSubview(story);
    s.story = story;
    auto like = Button::create({12, 116, 90, 28});
    like->setTitle("♥ 128 Likes");
    like->setTitleColor(kScreenTeal);
    like->titleLabel()->setFont(Font::systemFontOfSize(13));
    like->layer()->borderWidth = 1;
    like->layer()->borderColor = kScreenTeal;
    // Half of the height of 28, which gives fully round ends.
    like->setCornerRadius(14);
    card->addSubview(like);
    s.likeButton = like;
    auto star = ShapeLayer::layer();
    star->setFrame({262, 116, 26, 26});
    // Centre 13 and outer radius 12 keep the star's tips 1 point inside the 26-point frame.
    star->path = gfx::Path::star({13, 13}, 12, 5);
    star->fillColor = RGB(255, 203, 91);
    card->layer()->addSublayer(star);
    scroll->addSubview(card);

    // Settings-like rows: a search field and small controls.
    auto search = TextField::create({15, 388, 290, 32});
    search->borderStyle = TextBorderStyle::RoundedRect;
    search->placeholder = "Search places, 搜索地点";
    search->clearButtonMode = TextFieldViewMode::WhileEditing;
    auto magnifier = View::create({0, 0, 28, 20});
    auto lens = ShapeLayer::layer();
    lens->setFrame({8, 2, 16, 16});
    lens->path = gfx::Path::oval({1, 1, 10, 10});
    // Starts a separate line at the edge of the ring, which the next step draws down to (15, 15)
    // as the handle. Without the move, the path would not begin a new stroke at this point.
    lens->path.moveTo({10, 10});
    lens->path.lineTo({15, 15});
    // With no fill, the ring stays open and just the strokes show.
    lens->fillColor.reset();
    lens->strokeColor = Color::gray();
    lens->lineWidth = 1.5;
    magnifier->layer()->addSublayer(lens);
    search->setLeftView(magnifier);
    search->leftViewMode = TextFieldViewMode::Always;
    scroll->addSubview(search);
    s.search = search;

    scroll->addSubview(label({15, 436, 200, 31}, "Share location", Font::systemFontOfSize(15), kGrey));
    auto sw = Switch::create({254, 436, 0, 0});
    sw->setOn(true);
    sw->onTintColor = kScreenTeal;
    scroll->addSubview(sw);
    auto slider = Slider::create({15, 474, 290, 31});
    slider->setValue(0.6);
    slider->minimumTrackTintColor = kScreenTeal;
    scroll->addSubview(slider);
    auto progress = ProgressView::withStyle();
    progress->setFrame({15, 515, 250, 2});
    progress->setProgress(0.45);
    progress->progressTintColor = kScreenTeal;
    scroll->addSubview(progress);
    auto spinner = ActivityIndicator::withStyle(ActivityIndicatorStyle::Gray);
    // Level with the progress bar, whose 2 points of height from 515 have their middle at 516.
    spinner->setCenter({290, 516});
    spinner->startAnimating();
    scroll->addSubview(spinner);
    auto pages = PageControl::create({0, 528, 320, 37});
    pages->setNumberOfPages(4);
    pages->setCurrentPage(1);
    pages->pageIndicatorTintColor = RGB(201, 201, 201);
    pages->currentPageIndicatorTintColor = kScreenTeal;
    scroll->addSubview(pages);
    root->addSubview(scroll);
    // The bar was built first but is added after the scroll view, so content that moves up passes
    // beneath it. The tabs are added last for the same reason.
    root->addSubview(bar);

    // Tab bar.
    auto tabs = View::create({0, 519, 320, 49});
    tabs->setBackgroundColor(Color::white());
    auto top = Layer::layer();
    top->setFrame({0, 0, 320, 0.5});
    top->backgroundColor = RGB(201, 201, 201);
    tabs->layer()->addSublayer(top);
    const char* names[] = {"Home", "Map", "Photos", "Me"};
    for (int i = 0; i < 4; ++i) {
        // Four tabs of 80 points fill the width of 320; the first one gets the teal title of a
        // chosen tab.
        auto tab = Button::create({i * 80.0, 0, 80, 49});
        tab->setTitle(names[i]);
        tab->setTitleColor(i == 0 ? kScreenTeal : RGB(153, 153, 153));
        tab->titleLabel()->setFont(Font::systemFontOfSize(11));
        tab->setImage(gfx::placeholderImage(std::string("tab_") + names[i], {24, 24}));
        tab->contentVerticalAlignment = ContentVerticalAlignment::Center;
        tabs->addSubview(tab);
    }
    root->addSubview(tabs);
    return s;
}

}  // namespace

// Draws the tree first and then uses the same tree for touches, text size and scrolling. Scrolling
// comes last, so the offset is still 0 when the like button is looked up.
TEST(SampleScreen, RendersAPhoneScreenToPng) {
    rltest::TempHome home;
    auto screen = buildSampleScreen();
    auto path = home.root() / "sample.png";
    ASSERT_TRUE(renderToPng(screen.root, path, 2).ok());
    auto back = gfx::Image::load(path);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->pixelWidth(), 640);
    EXPECT_EQ(back->pixelHeight(), 1136);
    if (const char* copy = std::getenv("RL_SAMPLE_PNG")) {
        // Drawn again to the given path instead of copied; with the variable unset, this step
        // writes nothing.
        EXPECT_TRUE(renderToPng(screen.root, copy, 2).ok());
    }

    // The screen behaves as well as it looks.
    screen.root->layoutIfNeeded();
    // (45, 14) is the middle of the 90 by 28 button. In the root that is x 10 + 12 + 45 = 67 and y
    // 64 + 224 + 116 + 14 = 418, above the tabs that start at 519, so they do not cover it.
    Point likeCentre = screen.likeButton->convertPointToView({45, 14}, screen.root);
    // The button itself has to answer, not the title label inside it.
    EXPECT_EQ(screen.root->hitTest(likeCentre, nullptr), screen.likeButton);
    int likes = 0;
    screen.likeButton->addAction([&](const std::shared_ptr<Control>&, const Event*) { ++likes; }, ControlEventTouchUpInside);
    screen.likeButton->simulateTap();
    EXPECT_EQ(likes, 1);
    // The story is cut to three lines within its width.
    Size story = screen.story->sizeThatFits({276, 0});
    EXPECT_LE(story.width, 276);
    // The extra point allows for rounding in the measured height.
    EXPECT_LE(story.height, 3 * screen.story->font()->lineHeight() + 1);
    // Scrolled to the bottom, the search field moves up with the content.
    screen.scroll->setContentOffset(screen.scroll->maximumContentOffset());
    // The scroll view's top plus the field's place in the content, less the distance scrolled: 64
    // + 388 - 245 = 207.
    EXPECT_EQ(screen.search->convertPointToView({0, 0}, screen.root).y, 64 + 388 - (700 - 455));
    ASSERT_TRUE(renderToPng(screen.root, home.root() / "scrolled.png", 1).ok());
}

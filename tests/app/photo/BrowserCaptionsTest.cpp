// The browser's small views with exact text sizes (a fixed measurer: 0.5 x
// the point size a character, lines 1.2 x the point size): the full caption
// (label or scrolling text, the row of place and time), the short caption,
// the icon label, the three toolbar counters and the title.
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/TextView.h"
#include "tests/app/photo/BrowserTestSupport.h"

using namespace browsertest;

namespace {

constexpr double kLine14 = 16.8;  // a line of the caption font
constexpr double kLine12 = 14.4;  // a line of the row items' font

// Fixture for the views that are laid out without a browser. A test builds a photo, makes a view
// from it, gives it a frame, runs layout by hand and compares frames with sums worked out from the
// fixed text sizes.
class CaptionsTest : public PhotoTest {
protected:
    // The measurer goes in before a test body creates a view, because the expected frames rest on
    // it: a character is 6 wide at 12 points and 7 wide at 14 points.
    void SetUp() override { gfx::TextMeasurer::install(std::make_shared<gfx::FixedTextMeasurer>(0.5, 1.0, 1.2)); }

    // A full caption of `width` for waypoint 0 with this note, laid out.
    std::shared_ptr<GVFullCaptionView> fullCaption(const std::shared_ptr<RLPhoto>& photo, double width = 320) {
        auto caption = GVFullCaptionView::initWithPhoto(photo);
        caption->setFrame({0, 0, width, 44});
        // The height comes from the caption's own sizeThatFits, so a test that checks the frame's
        // height is checking that measurement. The frame set before it supplies the width.
        caption->setFrame({0, 0, width, caption->sizeThatFits({width, 0}).height});
        caption->layoutIfNeeded();
        // Layout runs a second time on purpose: the assertions see the result of a repeated pass,
        // so frames that drift from one layout to the next would fail.
        caption->setNeedsLayout();
        caption->layoutIfNeeded();
        return caption;
    }
    static std::shared_ptr<RLPhoto> photoWithNote(const std::string& note) {
        auto photo = imagePhoto(0);
        photo->waypoint->note = note;
        return photo;
    }
};

TEST_F(CaptionsTest, ShortNotesAreALabelLongerOnesFourLinesOfScrollingText) {
    // A caption with text is the text plus 15 (10 above, 5 below) plus the 24-point row: one line
    // gives 16.8 + 15 + 24 = 55.8, and four or more lines stop at 67.2 + 39 = 106.2. The wrapped
    // case counts on the 290-point text width: 41 characters of 7 points fill 287, so 246
    // characters make six lines. An empty note, one space or one line break count as no note and
    // leave the row alone, while two spaces are a note.
    const struct {
        const char* name;
        std::string note;
        double height;  // the caption's height
        bool label, scroll;  // which view shows the note
        double textHeight;
    } cases[] = {
        {"one line", "Off the night train.", kLine14 + 15 + 24, true, false, kLine14},
        {"four lines", "a\nb\nc\nd", 4 * kLine14 + 15 + 24, true, false, 4 * kLine14},
        {"five lines", "a\nb\nc\nd\ne", 4 * kLine14 + 15 + 24, false, true, 4 * kLine14},
        {"six wrapped lines", std::string(41 * 6, 'x'), 4 * kLine14 + 15 + 24, false, true, 4 * kLine14},
        {"empty", "", 24, false, false, 0},
        {"a single space", " ", 24, false, false, 0},
        {"a single line break", "\n", 24, false, false, 0},
        {"two spaces", "  ", kLine14 + 15 + 24, true, false, kLine14},
    };
    for (const auto& c : cases) {
        auto caption = fullCaption(photoWithNote(c.note));
        EXPECT_NEAR(caption->frame().height(), c.height, 1e-6) << c.name;
        auto label = caption->captionLabel();
        auto text = caption->captionTextView();
        // A view counts as showing only if it exists, is visible and sits directly in this
        // caption. The unused one may therefore be missing, hidden or detached; the test accepts
        // each of these.
        const bool labelShows = label && !label->isHidden() && label->superview() == caption;
        const bool textShows = text && !text->isHidden() && text->superview() == caption;
        EXPECT_EQ(labelShows, c.label) << c.name;
        EXPECT_EQ(textShows, c.scroll) << c.name;
        if (labelShows) {
            EXPECT_EQ(label->text(), c.note) << c.name;
            // Zero lines means no limit in the label itself. The limit of four is kept by
            // switching to the text view.
            EXPECT_EQ(label->numberOfLines, 0) << c.name;
            EXPECT_NEAR(label->frame().height(), c.textHeight, 1e-6) << c.name;
            EXPECT_NEAR(label->frame().x(), 15, 1e-6) << c.name;
            EXPECT_NEAR(label->frame().y(), 10, 1e-6) << c.name;
            // 320 less a margin of 15 on both sides.
            EXPECT_NEAR(label->frame().width(), 290, 1e-6) << c.name;
        }
        if (textShows) {
            EXPECT_EQ(text->text(), c.note) << c.name;
            EXPECT_FALSE(text->editable) << c.name;
            // The text view starts where the label does but runs to the caption's right edge, 15 +
            // 305 = 320. Its height stays at four lines, 67.2, however long the note is.
            EXPECT_TRUE(rectNear(text->frame(), {15, 10, 305, 4 * kLine14})) << c.name;
            EXPECT_EQ(text->contentInset().top, -8) << c.name;
            EXPECT_EQ(text->contentInset().left, -6) << c.name;
            EXPECT_EQ(text->scrollIndicatorInsets.right, 5) << c.name;
        }
        // The row stands under the text block.
        const double base = c.textHeight > 0 ? c.textHeight + 15 : 0;
        // The row's items are centred in its 24 points: (24 - 14.4) / 2 = 4.8 below the base. With
        // one line of text that is 31.8 + 4.8 = 36.6, and without text just 4.8.
        EXPECT_NEAR(caption->timeLabel()->frame().y(), base + (24 - kLine12) / 2, 1e-6) << c.name;
    }
}

TEST_F(CaptionsTest, TheScrollingNoteFlashesItsIndicatorsTheLabelNothing) {
    // Six lines are over the limit of four, so this caption has the text view that can flash.
    auto scrolling = fullCaption(photoWithNote("a\nb\nc\nd\ne\nf"));
    scrolling->flashScrollBarIfHave();
    EXPECT_EQ(scrolling->captionTextView()->flashCount(), 1);
    auto shortOne = fullCaption(photoWithNote("a"));
    shortOne->flashScrollBarIfHave();  // no text view: nothing to flash
    EXPECT_FALSE(shortOne->captionTextView());
}

TEST_F(CaptionsTest, PlaceAndTimeStandSideBySideOrTheTimeKeepsItsWidthAtTheRight) {
    // Place: a 12-point icon, 5 apart, then 6 points a character; time: "2014.06.02 09:10" is 96 points.
    const double time = 12 + 5 + 16 * 6;
    // The time takes 12 + 5 + 96 = 113. Kapellbrücke has 12 characters, the ü counting as one, so
    // the place is 89 wide and the time starts at 15 + 89 + 10 = 114. Sixty characters would need
    // 377, so the time moves to the right margin at 320 - 15 - 113 = 192 and the place gets 167.
    // It then ends at 182, which keeps the gap of 10.
    const struct {
        const char* name;
        std::optional<std::string> place;  // nullopt: no point of interest and no coordinate
        ui::Rect placeFrame, timeFrame;
        bool placeShown;
    } cases[] = {
        {"both fit",
         "Kapellbrücke",
         {15, (24 - kLine12) / 2, 12 + 5 + 12 * 6, kLine12},
         {15 + 89 + 10, (24 - kLine12) / 2, time, kLine12},
         true},
        {"long place is cut",
         std::string(60, 'P'),
         {15, (24 - kLine12) / 2, 320 - 15 - time - 25, kLine12},
         {320 - 15 - time, (24 - kLine12) / 2, time, kLine12},
         true},
        {"no place: time at the left margin", std::nullopt, {}, {15, (24 - kLine12) / 2, time, kLine12}, false},
    };
    for (const auto& c : cases) {
        // The empty note leaves only the row, so its items start from the caption's top and the
        // height is 24 in each case.
        auto photo = photoWithNote("");
        if (c.place)
            photo->waypoint->poi()->name = *c.place;
        else
            photo->waypoint->setPoi(nullptr);
        auto caption = fullCaption(photo);
        EXPECT_EQ(caption->frame().height(), 24) << c.name;
        EXPECT_EQ(!caption->locationLabel()->isHidden(), c.placeShown) << c.name;
        if (c.placeShown) {
            EXPECT_TRUE(rectNear(caption->locationLabel()->frame(), c.placeFrame)) << c.name;
            EXPECT_EQ(caption->locationLabel()->textLabel()->text(), *c.place) << c.name;
        } else {
            // A hidden place must also give up its frame, not just its visibility.
            EXPECT_EQ(caption->locationLabel()->frame(), ui::Rect()) << c.name;
        }
        EXPECT_TRUE(rectNear(caption->timeLabel()->frame(), c.timeFrame)) << c.name;
        EXPECT_EQ(caption->timeLabel()->textLabel()->text(), "2014.06.02 09:10") << c.name;
        EXPECT_EQ(caption->timeLabel()->textLabel()->lineBreakMode, gfx::LineBreakMode::TruncateTail) << c.name;
    }
}

TEST_F(CaptionsTest, ThePlaceComesFromThePointOfInterestElseAValidCoordinate) {
    auto photo = photoWithNote("");
    auto texts = GVCaptionTexts::of(photo);
    EXPECT_EQ(texts.place, "Kapellbrücke");
    EXPECT_EQ(texts.placeIcon, "gallery_attraction.png");
    EXPECT_EQ(texts.camera, "Canon EOS 5D");

    // With the point of interest gone, the address takes over, and the icon changes with it.
    photo->waypoint->setPoi(nullptr);
    photo->waypoint->city = "Luzern";
    photo->waypoint->countryName = "Switzerland";
    photo->waypoint->setCoordinateOnly({47.05, 8.31});
    texts = GVCaptionTexts::of(photo);
    EXPECT_EQ(texts.place, photo->waypoint->formattedAddress());
    EXPECT_TRUE(texts.place && !texts.place->empty());
    EXPECT_EQ(texts.placeIcon, "gallery_location.png");

    // City and country are still set here, so it is the coordinate's validity that decides whether
    // an address is shown.
    photo->waypoint->setCoordinateOnly(kOstraInvalidCoordinate);
    EXPECT_FALSE(GVCaptionTexts::of(photo).place) << "an invalid coordinate names no place";
    EXPECT_TRUE(GVCaptionTexts::of(GVPhoto::photoWithImage(picture(4, 4))).note.empty()) << "no waypoint, no texts";
}

TEST_F(CaptionsTest, TheShortCaptionShowsPlaceAndCameraOrHidesItself) {
    auto photo = imagePhoto(0);
    auto caption = GVLeastCaptionView::initWithPhoto(photo);
    caption->setFrame({0, 0, 320, 44});
    // The height is the row's 24, not the 44 of the current frame.
    EXPECT_EQ(caption->sizeThatFits({320, 0}), ui::Size(320, 24));
    caption->setFrame({0, 544, 320, 24});
    caption->layoutIfNeeded();
    EXPECT_FALSE(caption->isHidden());
    EXPECT_EQ(caption->locationLabel()->frame().x(), 15) << "place first";
    EXPECT_GT(caption->cameraLabel()->frame().x(), caption->locationLabel()->frame().maxX());
    EXPECT_EQ(caption->cameraLabel()->textLabel()->text(), "Canon EOS 5D");
    EXPECT_EQ(caption->cameraLabel()->imageView()->image(), ui::imageNamed("gallery_info.png"));

    // Place, camera name and metadata are all cleared so that neither item has a text left. A new
    // caption is then made from the changed photo.
    photo->waypoint->setPoi(nullptr);
    photo->waypoint->setCameraName(std::string());
    photo->waypoint->photoMetadata.reset();
    auto empty = GVLeastCaptionView::initWithPhoto(photo);
    empty->setFrame({0, 0, 320, 44});
    EXPECT_EQ(empty->sizeThatFits({320, 0}), ui::Size(0, 0));
    // The caption hides itself and empties its frame as part of layout, so both are checked after
    // this call.
    empty->layoutIfNeeded();
    EXPECT_TRUE(empty->isHidden());
    EXPECT_EQ(empty->frame(), ui::Rect());
}

TEST_F(CaptionsTest, TheIconLabelFitsIconAndTextAndCutsTheText) {
    auto item = GVIconLabel::create();
    item->imageView()->setImage(ui::imageNamed("gallery_time.png"));
    EXPECT_EQ(item->sizeThatFits({}), ui::Size(12, 12)) << "no text: the icon's size";
    item->textLabel()->setFont(gfx::Font::systemFontOfSize(12));
    item->textLabel()->setText("abcdefghij");  // 60 wide
    // Ten characters of 6 points make 60, and with the icon and gap 77. The height is the taller
    // of icon and line, here 14.4 against 12.
    EXPECT_TRUE(rectNear({{0, 0}, item->sizeThatFits({1, 1})}, {0, 0, 12 + 5 + 60, kLine12}))
        << "the size offered is no limit";
    item->setFrame({0, 0, 50, 20});
    // The offset moves the text alone: its y becomes 2.8 + 1 = 3.8, while the icon stays centred
    // at (20 - 12) / 2 = 4. The text's width is what the icon and gap leave, 50 - 17 = 33.
    item->textLabelForceOffsetY = 1;
    item->layoutIfNeeded();
    EXPECT_EQ(item->imageView()->frame(), ui::Rect(0, 4, 12, 12));
    EXPECT_TRUE(rectNear(item->textLabel()->frame(), {17, (20 - kLine12) / 2 + 1, 33, kLine12}))
        << "cut to the room left";
    // A width of 10 is less than the 17 that icon and gap take, so the room for text would be
    // negative. The label must be hidden then, not given a negative width.
    item->setFrame({0, 0, 10, 20});
    item->setNeedsLayout();
    item->layoutIfNeeded();
    EXPECT_TRUE(item->textLabel()->isHidden()) << "no room at all";
    EXPECT_EQ(item->textLabel()->frame(), ui::Rect());
    auto host = ui::View::create({0, 0, 200, 30});
    host->addSubview(item);
    // Adding the item replaces its 10 by 20 frame with the host's 200 by 30. A caller that wants
    // another frame has to set it after addSubview.
    EXPECT_EQ(item->frame(), host->bounds()) << "takes its new superview's bounds";
}

// ---- Counters ----

struct CounterTaps : OstraLikeViewDelegate, OstraCommentViewDelegate, OstraShareViewDelegate {
    // One object serves as delegate of all three counters. Separate tallies show a tap that
    // arrives at the wrong callback.
    int likes = 0, comments = 0, shares = 0;
    void likeButtonClicked() override { ++likes; }
    void commentButtonClicked() override { ++comments; }
    void shareButtonClicked() override { ++shares; }
};

TEST_F(CaptionsTest, CountersHideAZeroAndSizeThemselvesAroundIconAndCount) {
    auto like = OstraLikeView::create();
    // Only the origin matters here; updateLayout works out the size.
    like->setFrame({50, 3, 0, 0});
    like->setLikeCount(0);
    like->updateLayout();
    EXPECT_TRUE(like->countLabel()->isHidden());
    EXPECT_EQ(like->countLabel()->frame(), ui::Rect());
    EXPECT_EQ(like->countLabel()->text(), "");
    EXPECT_EQ(like->iconButton()->frame(), ui::Rect(30, 8, 22, 20));
    // The icon ends at 30 + 22 = 52, and the same 30 follows on its right, which makes 82.
    EXPECT_EQ(like->frame(), ui::Rect(50, 3, 52 + 30, 20 + 14)) << "the origin stays";

    like->setLikeCount(12);
    EXPECT_EQ(like->frame().width(), 82) << "the like counter lays out only when told";
    like->updateLayout();
    EXPECT_EQ(like->countLabel()->text(), "12");
    // The count starts 5 after the icon, at 57. Two digits of 7 points end at 71, and the right
    // margin of 30 brings the counter to 101.
    EXPECT_TRUE(rectNear(like->countLabel()->frame(), {57, (20 - kLine14) / 2 + 8, 14, kLine14}));
    EXPECT_EQ(like->biggerButton()->frame(), ui::Rect(0, 0, 71 + 30, 34));
    EXPECT_EQ(like->frame(), ui::Rect(50, 3, 101, 34));

    auto share = OstraShareView::create();
    // No updateLayout call is needed: setting the share count lays the view out. The icon ends at
    // 56, the digit runs from 61 to 68, and a margin of 36 makes 104.
    share->setShareCount(5);
    EXPECT_EQ(share->iconButton()->frame(), ui::Rect(36, 7, 20, 20));
    EXPECT_TRUE(rectNear(share->countLabel()->frame(), {61, (20 - kLine14) / 2 + 9, 7, kLine14}));
    EXPECT_EQ(share->frame().size, ui::Size(68 + 36, 34));

    auto comment = OstraCommentView::create();
    comment->setCommentCount(3);
    EXPECT_EQ(comment->countLabel()->text(), "3") << "lays out at once";
    comment->setCommentCount(0);
    EXPECT_TRUE(comment->countLabel()->isHidden());
}

TEST_F(CaptionsTest, TheLikedIconShowsOnlyForASignedInUser) {
    auto like = OstraLikeView::create();
    // This half needs a model with nobody signed in when the test starts. The flag is set to true,
    // yet the view must report false and keep the plain icon.
    like->setIsRecommended(true);
    like->updateLayout();
    EXPECT_FALSE(like->isRecommended()) << "nobody signed in";
    EXPECT_EQ(like->iconButton()->imageForState(ui::ControlStateNormal), ui::imageNamed("gallery_like.png"));

    auto user = std::make_shared<OstraUserInfo>();
    user->userId = 1;
    // The user is put into the shared model, which the view consults. The flag is set again
    // afterwards, so the test does not say whether the earlier true would have come back.
    OstraModel::sharedInstance()->setCurrentUserInfo(user);
    like->setIsRecommended(true);
    like->updateLayout();
    EXPECT_TRUE(like->isRecommended());
    EXPECT_EQ(like->iconButton()->imageForState(ui::ControlStateNormal), ui::imageNamed("gallery_liked.png"));
    EXPECT_EQ(like->iconButton()->imageForState(ui::ControlStateHighlighted), ui::imageNamed("gallery_liked_hl.png"));
    EXPECT_EQ(like->iconButton()->frame().size, ui::Size(22, 20)) << "the frame of the not-liked icon";
}

TEST_F(CaptionsTest, BothButtonsOfACounterReachItsDelegate) {
    auto window = phoneWindow();
    auto taps = std::make_shared<CounterTaps>();
    auto like = OstraLikeView::create();
    auto comment = OstraCommentView::create();
    auto share = OstraShareView::create();
    like->delegate = taps;
    comment->delegate = taps;
    share->delegate = taps;
    comment->setCommentCount(4);
    // The like counter gets just an origin, as its size follows from updateLayout below. The other
    // two already have their sizes, which are passed on unchanged.
    like->setFrame({0, 100, 0, 0});
    comment->setFrame({110, 100, comment->frame().width(), comment->frame().height()});
    share->setFrame({220, 100, share->frame().width(), share->frame().height()});
    for (auto v : std::vector<std::shared_ptr<ui::View>>{like, comment, share}) window->addSubview(v);
    like->updateLayout();
    EXPECT_TRUE(ui::sim::tap(like->iconButton()));
    // The point (5, 5) lies left of and above the icon, which starts at (30, 8), so only the
    // bigger button can take this tap. The share tap at (5, 30) likewise misses its icon, which
    // starts at x 36.
    EXPECT_TRUE(ui::sim::tap(like->biggerButton(), ui::Point{5, 5}));
    EXPECT_TRUE(ui::sim::tap(comment->iconButton()));
    EXPECT_TRUE(ui::sim::tap(share->biggerButton(), ui::Point{5, 30}));
    // One tap on each button makes two, so a tap on the icon is not also counted by the bigger
    // button around it.
    EXPECT_EQ(taps->likes, 2);
    EXPECT_EQ(taps->comments, 1);
    EXPECT_EQ(taps->shares, 1);
}

// ---- Title ----

TEST_F(CaptionsTest, TheTitleIsOneCentredLabelOrTwoHalvesAroundTheMiddle) {
    auto title = GVTitleView::initWithFrame({0, 0, 200, 44});
    title->layoutIfNeeded();
    // The title's 20-point line is 24 high, which puts the labels at (44 - 24) / 2 + 3 = 13.
    const double lh = 20 * 1.2;
    EXPECT_TRUE(rectNear(title->mainLabel()->frame(), {0, (44 - lh) / 2 + 3, 200, lh}));
    EXPECT_EQ(title->mainLabel()->textAlignment, gfx::TextAlignment::Center);
    EXPECT_EQ(title->subLabel()->frame(), ui::Rect());
    title->setSingleLabelMode(false);
    EXPECT_TRUE(title->needsLayout());
    title->layoutIfNeeded();
    // The middle is 100, and each half stops 5 short of it: 0 to 95 and 105 to 200. Right and left
    // alignment then draw the two texts together at the gap.
    EXPECT_TRUE(rectNear(title->mainLabel()->frame(), {0, (44 - lh) / 2 + 3, 95, lh}));
    EXPECT_TRUE(rectNear(title->subLabel()->frame(), {105, (44 - lh) / 2 + 3, 95, lh}));
    EXPECT_EQ(title->mainLabel()->textAlignment, gfx::TextAlignment::Right);
    EXPECT_EQ(title->subLabel()->textAlignment, gfx::TextAlignment::Left);
    // The layout above has cleared the mark, so a mark seen now could only come from this call.
    title->setSingleLabelMode(false);
    EXPECT_FALSE(title->needsLayout()) << "the same mode marks nothing";
}

// The same title inside a real browser and navigation bar. It derives from BrowserTest, not
// CaptionsTest, and so installs the measurer itself.
class TitleOnTheBarTest : public BrowserTest {
protected:
    void SetUp() override { gfx::TextMeasurer::install(std::make_shared<gfx::FixedTextMeasurer>(0.5, 1.0, 1.2)); }
};

TEST_F(TitleOnTheBarTest, TwoPartTitlesMeetFivePointsEitherSideOfTheBarsMiddle) {
    givePhotos(2);
    // Both parts come from the source and are set before the browser opens. With a second part
    // present, the title must leave single label mode.
    source->first = "Day 2";
    source->second = "2/9";
    open(0);
    auto title = browser->titleView();
    ASSERT_FALSE(title->singleLabelMode());
    auto bar = stack->navigationBar();
    // The bar is laid out before the title: it places the title view, and the title then arranges
    // its labels within the frame it was given.
    bar->setNeedsLayout();
    bar->layoutIfNeeded();
    title->layoutIfNeeded();
    // Both labels are converted to the bar's coordinates, so the check holds wherever the bar has
    // put the title view. The middle is 160, which gives 155 and 165.
    const ui::Rect first = title->mainLabel()->convertRectToView(title->mainLabel()->bounds(), bar);
    const ui::Rect second = title->subLabel()->convertRectToView(title->subLabel()->bounds(), bar);
    EXPECT_NEAR(first.maxX(), 155, 1e-6);
    EXPECT_NEAR(second.minX(), 165, 1e-6);
    EXPECT_EQ(title->mainLabel()->text(), "Day 2");
    EXPECT_EQ(title->subLabel()->text(), "2/9");
}

}  // namespace

// The featured cells: the trip badge and time line, product name and price
// sizes, the seckill mark, topic heights and counts, club heights, the
// user cell's follow button against the fixture server, and reused cells
// that must not keep the previous item's pictures.
#include "app/feed/RLFeaturedCells.h"
#include "app/feed/RLFeaturedList.h"
#include "app/model/OstraTrip.h"
#include "app/model/RLProduct.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/widgets/RLActionSheet.h"
#include "app/widgets/RLNumberFormatter.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NamedImages.h"
#include "tests/app/feed/FeaturedTestSupport.h"

namespace feedtest {
namespace {

// Runs a cell through create, awakeFromNib, data, updateUI and layout, in that order, so
// constraint constants set from the data have already reached the frames a test reads. The cell is
// not placed in a list, so nothing refreshes it later: a test that assigns new data to it has to
// call updateUI itself.
template <class Cell>
std::shared_ptr<Cell> made(const ui::Value& data) {
    auto cell = Cell::create();
    cell->awakeFromNib();
    cell->data = data;
    cell->updateUI();
    cell->layoutIfNeeded();
    return cell;
}

// Adds nothing to FeedTest; the separate name groups these tests apart from the follow button's,
// which need helpers of their own.
class FeaturedCells : public FeedTest {};

TEST_F(FeaturedCells, TripBadgesFollowTheTripsState) {
    // One row for each state of the badge. The top and right values are the constraint constants,
    // and a negative top lifts the badge above its cell's upper edge. The last row expects all
    // three constants back at 0 and no image, so an ended trip that is not featured takes no space
    // for a badge.
    struct Case {
        const char* what;
        bool ended, featured;
        double top, right, width;
        bool image;
    } cases[] = {{"running", false, true, -3, 6, 42, true},
                 {"ended and featured", true, true, -11, 15, 39, true},
                 {"ended", true, false, 0, 0, 0, false}};
    for (const auto& c : cases) {
        auto cell = made<RLFeaturedTripCell>(ui::Value(OstraTrip::travelInfoFromDict(featuredTrip(1, c.ended, c.featured))));
        EXPECT_EQ(cell->icontop->constant(), c.top) << c.what;
        EXPECT_EQ(cell->iconright->constant(), c.right) << c.what;
        EXPECT_EQ(cell->iconWidthConstraint->constant(), c.width) << c.what;
        EXPECT_EQ(cell->iconImage->image() != nullptr, c.image) << c.what;
        EXPECT_DOUBLE_EQ(cell->iconImage->frame().width(), c.width) << c.what;
        // The constants are compared with the laid out frame, in a card 300 wide: the running
        // badge has right 6 and so must end at 294, and the featured one has right 15 and must end
        // at 285. A badge of width 0 shows nothing, so its position is left unchecked.
        if (c.width > 0) {
            EXPECT_DOUBLE_EQ(cell->iconImage->frame().maxX(), 300 - c.right) << c.what;
            EXPECT_DOUBLE_EQ(cell->iconImage->frame().y(), c.top) << c.what;
        }
    }
}

TEST_F(FeaturedCells, TheTripsTimeLineHasDateDaysAndViews) {
    auto oneDay = made<RLFeaturedTripCell>(ui::Value(OstraTrip::travelInfoFromDict(featuredTrip(1, true, false))));
    const std::string line = oneDay->timeLabel->text();
    // The line has three parts with three spaces between them, and the two positions found here
    // cut it up. Both searches are asserted because npos + 3 wraps round to 2, and the substr
    // calls below would then compare the wrong text instead of reporting a missing separator.
    const auto first = line.find("   ");
    ASSERT_NE(first, std::string::npos);
    const auto second = line.find("   ", first + 3);
    ASSERT_NE(second, std::string::npos);
    // Only the length of the date is compared, 10 characters as in the sample, so the test does
    // not depend on which day is printed.
    EXPECT_EQ(line.substr(0, first).size(), std::string("2014.06.02").size());
    EXPECT_EQ(line.substr(first + 3, second - first - 3), "1-day trip") << "the singular form";
    EXPECT_EQ(line.substr(second + 3), RLNumberFormatter::abbreviationStringWithNumber(12345) + " views");
    EXPECT_NE(line.substr(second + 3), "12345 views") << "views are abbreviated";
    EXPECT_EQ(oneDay->userNameLabel->text(), "by Mia");
}

// The author's line is white over the cover's top: it lies on a shade
// drawn over the cover (a white sky would swallow it), dark along its line.
TEST_F(FeaturedCells, TheAuthorsWhiteLineLiesOnAShadeOverTheCover) {
    auto cell = made<RLFeaturedTripCell>(ui::Value(OstraTrip::travelInfoFromDict(featuredTrip(1, true, false))));
    ASSERT_TRUE(cell->authorShade);
    auto content = cell->contentView();
    const auto& views = content->subviews();
    // Gives a view's position among the content view's direct subviews, where a later one is drawn
    // over an earlier one. A view that is not in the list gets the list's size, which is past
    // every real position.
    auto indexOf = [&](const std::shared_ptr<ui::View>& view) {
        return std::find(views.begin(), views.end(), view) - views.begin();
    };
    // The order from back to front must be cover, shade, name. With the shade behind the cover it
    // would darken nothing, and with the shade in front of the name it would dim the white text as
    // well.
    EXPECT_LT(indexOf(cell->tripCoverImageView), indexOf(cell->authorShade));
    EXPECT_LT(indexOf(cell->authorShade), indexOf(cell->userNameLabel));
    const ui::Rect name = cell->userNameLabel->frame();
    const ui::Rect shade = cell->authorShade->frame();
    // The intersection equals the name's frame only when the shade contains all of it; a label
    // sticking out on any side would give a smaller rectangle.
    EXPECT_EQ(shade.intersection(name), name) << "the whole line lies on the shade";
    EXPECT_FALSE(cell->authorShade->userInteractionEnabled) << "the avatar's tap goes through";
    // How dark the shade is along the line's middle.
    std::shared_ptr<ui::GradientLayer> gradient;
    // The gradient is looked up among the shade's sublayers by type, so the test does not rely on
    // its index there. Should there be several, the last one is taken.
    for (const auto& layer : cell->authorShade->layer()->sublayers())
        if (auto g = std::dynamic_pointer_cast<ui::GradientLayer>(layer)) gradient = g;
    ASSERT_TRUE(gradient);
    // The blend below reads exactly a first and a last colour, so a third stop would make its
    // result wrong.
    ASSERT_EQ(gradient->colors.size(), 2u);
    // t is how far down the shade the middle of the name lies, 0 at the top and 1 at the bottom,
    // and the alpha there is blended linearly between the two colours. For example, alphas of 0.4
    // and 0 with the name a quarter of the way down give 0.4 * 0.75 + 0 * 0.25 = 0.3, which
    // passes. This assumes the gradient runs from top to bottom over the shade's full height.
    const double t = (name.midY() - shade.y()) / shade.height();
    const double alpha = gradient->colors[0].a() * (1 - t) + gradient->colors[1].a() * t;
    EXPECT_GE(alpha, 0.25);
    EXPECT_LT(gradient->colors[0].r(), 0.2);
}

TEST_F(FeaturedCells, ProductNameAndPriceSizesAreBounded) {
    struct Width {
        // The label is one wider than its text, up to a text of 150, and a wider text gets 150.
        // The bound is applied to the text and not to the result, so a text of exactly 150 gives
        // 151, more than the 150 that a text of 160 gets. An empty price still has width 1.
        double text, label;
    } widths[] = {{160, 150}, {150, 151}, {100, 101}, {0, 1}};
    for (const auto& w : widths) EXPECT_EQ(RLFeaturedProductCell::priceWidthFor(w.text), w.label) << w.text;
    struct TextWidth {
        double text, label;
    } texts[] = {{280, 270}, {270, 291}, {100, 121}};
    for (const auto& t : texts) EXPECT_EQ(RLFeaturedUserCell::textWidthFor(t.text), t.label) << t.text;

    auto longName = made<RLFeaturedProductCell>(ui::Value(RLProduct::productInfoFromDict(featuredProduct(
        "A very long product title that certainly takes three lines or more in the narrow name label", "seckill"))));
    // The long name would need more than 36, so the constant stops there. The frame is checked as
    // well, because a constant that lost against another constraint would not show in the label.
    EXPECT_EQ(longName->productNameConstraintHeight->constant(), 36);
    EXPECT_DOUBLE_EQ(longName->productNameLabel->frame().height(), 36);
    EXPECT_FALSE(longName->iconImage->isHidden()) << "seckill shows its mark";
    // The mark says so in words, whole on its red ground over the cover.
    ASSERT_TRUE(longName->iconLabel);
    EXPECT_EQ(longName->iconLabel->text(), core::localized("FEATURED_PRODUCT_SECKILL"));
    EXPECT_FALSE(longName->iconLabel->text().empty());
    // The words are measured on one line in the label's own font. If that width is no more than
    // the label's, the text is not cut short, whichever language the localized string comes from.
    const double saleWidth = gfx::TextMeasurer::current().lineWidth(longName->iconLabel->text(),
                                                                     *longName->iconLabel->font());
    EXPECT_LE(saleWidth, longName->iconLabel->frame().width());
    EXPECT_EQ(longName->iconLabel->frame(), longName->iconImage->bounds());
    EXPECT_LE(longName->iconImage->frame().maxX(), longName->photoImage->frame().maxX());
    auto shortName = made<RLFeaturedProductCell>(ui::Value(RLProduct::productInfoFromDict(featuredProduct("Short"))));
    // A short name gets less than the bound but more than 0, which shows that the height is
    // measured and not simply fixed at 36.
    EXPECT_LT(shortName->productNameConstraintHeight->constant(), 36);
    EXPECT_GT(shortName->productNameConstraintHeight->constant(), 0);
    EXPECT_TRUE(shortName->iconImage->isHidden());
    EXPECT_EQ(shortName->priceLabel->text(), "799");
    EXPECT_EQ(shortName->marketPriceLabel->text(), core::localized("FEATURED_PRODUCT_CELL_MARKET_PRICE") + "999");
    EXPECT_DOUBLE_EQ(shortName->priceLabel->frame().width(), shortName->priceLabelConstraintWidth->constant());
}

TEST_F(FeaturedCells, TopicHeightsAndCounts) {
    struct Height {
        std::optional<double> content;
        double height;
    } heights[] = {{20, 219}, {50, 249}, {60, 249}, {std::nullopt, 199}};
    for (const auto& h : heights)
        EXPECT_EQ(RLFeaturedTopicCell::sizeForContentHeight(h.content), ui::Size(300, h.height)) << h.height;
    const Json bare = {{"comment_count", 3}};
    // Counts add nothing to the height, so a topic that has only a comment count keeps the bare
    // 199.
    EXPECT_EQ(RLFeaturedTopicCell::sizeWithData(ui::Value(RLToppicEvent::toppicInfoFromDict(&bare))), ui::Size(300, 199));
    const Json shortText = {{"text", "Street food"}};
    const auto measured = RLFeaturedTopicCell::sizeWithData(ui::Value(RLToppicEvent::toppicInfoFromDict(&shortText)));
    // The two bounds are strict, so the text must have been measured: 199 would mean it was
    // ignored and 249 that the maximum was used.
    EXPECT_GT(measured.height, 199);
    EXPECT_LT(measured.height, 249);

    const Json quiet = {{"text", "Street food"}, {"comment_count", 0}, {"liked_count", 5}};
    auto cell = made<RLFeaturedTopicCell>(ui::Value(RLToppicEvent::toppicInfoFromDict(&quiet)));
    EXPECT_TRUE(cell->commentImage->isHidden());
    EXPECT_TRUE(cell->commentCountLabel->isHidden());
    EXPECT_FALSE(cell->likeImage->isHidden());
    EXPECT_EQ(cell->likeCountLabel->text(), "5");
    EXPECT_DOUBLE_EQ(cell->likeCountLabel->frame().width(), cell->likeCountLabelConstraintWidth->constant());
    // The second topic goes into the same cell and reverses both states: the comment views, hidden
    // for a count of 0, must come back for the text "12", and the like views must go for a null.
    // An updateUI that only hid views, or only showed them, would fail here.
    const Json busy = {{"comment_count", "12"}, {"liked_count", nullptr}};
    cell->data = ui::Value(RLToppicEvent::toppicInfoFromDict(&busy));
    cell->updateUI();
    EXPECT_FALSE(cell->commentCountLabel->isHidden());
    EXPECT_EQ(cell->commentCountLabel->text(), "12");
    EXPECT_TRUE(cell->likeImage->isHidden()) << "a null count is none";
}

// A topic's text shows whole, over as many lines as it takes (up to three),
// and a topic without one has no empty band between its photo and its counts.
TEST_F(FeaturedCells, ATopicsTextShowsWholeAndNoTextLeavesNoBand) {
    struct Case {
        const char* what;
        Json topic;
        int lines;
    };
    // The last number is how many lines the text should take at the cell's text width, and 0
    // stands for no text. The rows also vary which counts are present, since the counts' position
    // is what limits the text from below.
    const Case cases[] = {
        {"one line", {{"text", "Street food"}, {"liked_count", 5}}, 1},
        {"two lines",
         {{"text", "Share the best street food you found on the road: one photo, one place, one line."},
          {"liked_count", 5}},
         2},
        {"three lines",
         {{"text", "Share the best street food you found on the road: one photo, one place, one line, and the "
                   "name of the stall."},
          {"comment_count", 2}},
         3},
        {"no text", {{"comment_count", 12}, {"liked_count", 30}}, 0},
        {"an empty text", {{"text", ""}, {"comment_count", 12}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::Value data(RLToppicEvent::toppicInfoFromDict(&c.topic));
        auto cell = made<RLFeaturedTopicCell>(data);
        // The cell was first laid out at the size it was created with. It now gets the height
        // computed from the same data and is laid out again, so the frames below show whether
        // sizeWithData and the cell's constraints agree.
        cell->setFrame(ui::Rect(ui::Point(0, 0), RLFeaturedTopicCell::sizeWithData(data)));
        cell->layoutIfNeeded();
        const ui::Rect text = cell->content->frame();
        const auto font = gfx::Font::systemFontOfSize(13);
        // The height of a single line in the same font, used as the unit for counting lines. The 0
        // in the size sets no limit on the height, otherwise the three-line text could not measure
        // as three lines.
        const double line = gfx::TextMeasurer::current().sizeOfText("Street", *font, {270, 0}, gfx::LineBreakMode::WordWrap).height;
        const double needed = gfx::TextMeasurer::current()
                                  .sizeOfText(cell->content->text(), *font, {text.width(), 0}, gfx::LineBreakMode::WordWrap)
                                  .height;
        // Checks the case before the cell: if a change of font or width made the text wrap
        // differently, the row would no longer test the number of lines it names. For no text both
        // sides are 0.
        EXPECT_NEAR(needed, c.lines * line, 1) << "the case's text takes that many lines";
        EXPECT_GE(text.height() + 0.01, needed) << "the text shows whole, never cut to a line";
        // A hidden icon's frame says nothing about what is seen, so the like icon is measured when
        // the comment icon is hidden, as in the rows without a comment count.
        const ui::Rect counts = cell->commentImage->isHidden() ? cell->likeImage->frame() : cell->commentImage->frame();
        EXPECT_LE(text.maxY(), counts.minY()) << "the text stays above the counts";
        // The space between the photo and the counts, less what the text needs, may be at most 20.
        // With no text, needed is 0, so the whole gap has to fit in 20 and no room may be kept for
        // an absent line.
        EXPECT_LE(counts.minY() - cell->photoImageView->frame().maxY() - needed, 20)
            << "no empty band between the photo and the counts";
        EXPECT_LE(counts.maxY(), cell->bounds().maxY());
    }
}

TEST_F(FeaturedCells, ClubsTrimTheirTitleAndGrowWithTheirTexts) {
    // Spaces and tabs stand on both sides of the title, so trimming only one side or only spaces
    // would leave a character behind.
    const Json small = {{"title", " \tWalkers\t "}, {"text", "Saturdays"}, {"attendance_count", 3}};
    auto cell = made<RLFeaturedClubCell>(ui::Value(RLClubEvent::clubInfoFromDict(&small)));
    EXPECT_EQ(cell->clubName->text(), "Walkers");
    EXPECT_EQ(cell->personCountLabel->text(), "3 " + core::localized("FEATURED_CLUB_CELL_PERSON"));
    const Json large = {{"title", "Walkers of the old roads along the coast and over the hills in every season"},
                        {"text", std::string(600, 'a') + " and more words to wrap over several lines of the card"}};
    const auto smallSize = RLFeaturedClubCell::sizeWithData(ui::Value(RLClubEvent::clubInfoFromDict(&small)));
    const auto largeSize = RLFeaturedClubCell::sizeWithData(ui::Value(RLClubEvent::clubInfoFromDict(&large)));
    EXPECT_EQ(smallSize.width, 300);
    EXPECT_GT(largeSize.height, smallSize.height);
    const Json none = Json::object();
    // With neither title nor text the height is 243 - 24 - 15 = 204. The object is empty but still
    // an object, so an event is made from it and both of its texts are missing.
    EXPECT_EQ(RLFeaturedClubCell::sizeWithData(ui::Value(RLClubEvent::clubInfoFromDict(&none))).height, 243 - 24 - 15)
        << "no texts measure 0";
}

TEST_F(FeaturedCells, AReusedCellShowsThePlaceholderForAMissingPicture) {
    Json withPictures = userJson(3, "Al");
    withPictures["cover"] = unreachableImage("cover.jpg");
    auto cell = made<RLFeaturedUserCell>(ui::Value(OstraUserInfo::userInfoFromDict(withPictures)));
    // Each picture is set by hand to one that is not that view's own placeholder. An updateUI that
    // left the old picture in place would therefore be noticed.
    cell->coverImageView->setImage(ui::imageNamed("place_holder_big"));  // as if the cover had loaded
    cell->userHeaderImageView->setImage(ui::imageNamed("place_holder_big"));
    // The second user has neither a cover nor an avatar, so no download will ever replace the old
    // pictures: updateUI has to put the placeholders there itself.
    cell->data = ui::Value(OstraUserInfo::userInfoFromDict(Json{{"id", 4}, {"name", "Bo"}}));
    cell->updateUI();
    EXPECT_EQ(cell->coverImageView->image(), ui::imageNamed("trip_list_cell_bg"));
    EXPECT_EQ(cell->userHeaderImageView->image(), ui::imageNamed("avatar_placeholder_26"));
    EXPECT_EQ(cell->userNameLabel->text(), "Bo");

    auto product = made<RLFeaturedProductCell>(ui::Value(RLProduct::productInfoFromDict(featuredProduct("A"))));
    product->photoImage->setImage(ui::imageNamed("trip_list_cell_bg"));
    Json noCover = featuredProduct("B");
    noCover.erase("cover");
    product->data = ui::Value(RLProduct::productInfoFromDict(noCover));
    product->updateUI();
    EXPECT_EQ(product->photoImage->image(), ui::imageNamed("place_holder_big"));
}

// Helpers for the follow button. When signed in, relation 1 shows FOLLOW, 2 shows FOLLOWED and 4
// shows FRIEND, while 3 or no relation falls back to FOLLOW.
class FeaturedFollow : public FeedTest {
protected:
    // The title depends on who is signed in at the moment the cell is updated, so a test has to
    // sign in or out before calling this. The pushed screen does not contain the cell; it only
    // puts a screen on the navigation stack.
    std::shared_ptr<RLFeaturedUserCell> userCell(int relation) {
        auto cell = made<RLFeaturedUserCell>(ui::Value(OstraUserInfo::userInfoFromDict(userJson(21, "Ada", relation))));
        push(std::make_shared<FakeScreen<52>>());
        return cell;
    }
    std::string title(const std::shared_ptr<RLFeaturedUserCell>& cell) {
        // A button without a title gives an empty string, so the comparison fails with a readable
        // message instead of reading an empty optional.
        return cell->userBtn->titleForState(ui::ControlStateNormal).value_or("");
    }
};

TEST_F(FeaturedFollow, AFailedFollowPutsTheButtonBack) {
    signIn();
    api.on("POST", "/accounts/followings/", Reply::json({{"prompt", "no"}}, 500));
    auto cell = userCell(1);
    EXPECT_EQ(title(cell), core::localized("FOLLOW"));
    ASSERT_TRUE(ui::sim::tap(cell->userBtn));
    // Checked right after the tap, before the test waits for anything, so the new title comes from
    // the tap and not from the answer. The 500 arrives during the wait that follows and has to
    // undo it.
    EXPECT_EQ(title(cell), core::localized("FOLLOWED")) << "shown at once";
    ASSERT_TRUE(rltest::runUntil([&] { return title(cell) == core::localized("FOLLOW"); }));
    // The model must go back together with the title; otherwise the next updateUI would show
    // FOLLOWED again. The count of one below shows that the failed request was not repeated.
    EXPECT_EQ(cell->user()->relation(), 1);
    EXPECT_EQ(api.requestCount("/accounts/followings/"), 1u);
}

TEST_F(FeaturedFollow, UnfollowGoesThroughTheSheet) {
    signIn();
    api.on("DELETE", "/accounts/followings/21/", Reply::json({{"ok", true}}));
    auto cell = userCell(2);
    EXPECT_EQ(title(cell), core::localized("FOLLOWED"));
    ASSERT_TRUE(ui::sim::tap(cell->userBtn));
    auto sheets = ui::ActionSheet::visibleSheets();
    ASSERT_EQ(sheets.size(), 1u);
    auto sheet = sheets.front();
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->destructiveButtonIndex), core::localized("CANCEL_FOLLOW"));
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex), core::localized("CANCEL"));
    // Nothing may be sent until the sheet is answered. Pressing the destructive button without
    // animation closes the sheet directly, and the drain runs whatever its handler has queued.
    sheet->dismissWithClickedButtonIndex(sheet->destructiveButtonIndex, false);
    rltest::drain();
    EXPECT_EQ(title(cell), core::localized("FOLLOW"));
    // This wait has to come first: the list of open requests is also empty before the unfollow has
    // been issued, so waiting for that alone could end too early.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/followings/21/") == 1; }));
    // The request stays listed from before it is sent until its answer is delivered.
    ASSERT_TRUE(rltest::runUntil([&] { return cell->user()->accessor()->transportRequests().empty(); }));
    // Read again after the answer was delivered, because an unwanted put-back would happen only
    // then; the same check before the waits could not see it.
    EXPECT_EQ(title(cell), core::localized("FOLLOW")) << "an accepted unfollow is not put back";
    EXPECT_EQ(cell->user()->relation(), 1);
}

TEST_F(FeaturedFollow, AUserWithoutAKnownRelationStillShowsATitledButton) {
    signIn();
    Json withoutRelation = userJson(21, "Ada");
    withoutRelation.erase("relationship");
    // A missing relationship and the value 3 have to end the same way: with a visible title and
    // the same words for accessibility.
    for (const Json& user : {withoutRelation, userJson(21, "Ada", 3)}) {
        auto cell = made<RLFeaturedUserCell>(ui::Value(OstraUserInfo::userInfoFromDict(user)));
        EXPECT_EQ(title(cell), core::localized("FOLLOW")) << user.dump();
        EXPECT_EQ(cell->userBtn->accessibilityLabel, core::localized("FOLLOW"));
        const ui::Rect text = cell->userBtn->titleLabel()->frame();
        EXPECT_GT(text.width(), 0) << "the title is laid out inside the button";
        EXPECT_LE(text.width(), cell->userBtn->bounds().width());
    }
}

TEST_F(FeaturedFollow, FriendsAndSignedOutUsersSendNothing) {
    signIn();
    auto friendCell = userCell(4);
    EXPECT_EQ(title(friendCell), core::localized("FRIEND"));
    ASSERT_TRUE(ui::sim::tap(friendCell->userBtn));
    // Runs the pending work first, so an empty list of sheets means that none was opened and not
    // that one is still to come.
    rltest::drain();
    EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty());
    EXPECT_EQ(friendCell->user()->relation(), 4);

    OstraModel::sharedInstance()->setCurrentUserInfo(nullptr);
    // Relation 2 is chosen on purpose: signed in it would show FOLLOWED and open the unfollow
    // sheet, as in the test above. Signed out, the tap must lead to the sign-in prompt and leave
    // the sheets empty.
    auto cell = userCell(2);
    EXPECT_EQ(title(cell), core::localized("FOLLOW")) << "signed out every button says FOLLOW";
    ASSERT_TRUE(ui::sim::tap(cell->userBtn));
    rltest::drain();
    EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty());
    auto prompt = nav->presentedViewController();
    ASSERT_TRUE(prompt) << "the sign-in prompt";
    EXPECT_EQ(shell::classNameOf(prompt), "OstraUserLoginController");
    EXPECT_EQ(api.requestCount("/accounts/followings/"), 0u);
}

}  // namespace
}  // namespace feedtest

// The place page's cells, its layout, the point-of-interest rows, the
// sub-list menu rows and the overview header cell.
#include <cmath>

#include "app/destination/RLDestinationPOICells.h"
#include "app/destination/RLDestinationPlaceOverviewHeaderCell.h"
#include "app/destination/RLDestinationSubmenuCells.h"
#include "app/model/OstraModel.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLReview.h"
#include "app/photo/RLPhotoGallery.h"
#include "app/widgets/RLNumberFormatter.h"
#include "app/category/NSDate+DateFormat.h"
#include "app/model/RLUserExperience.h"
#include "app/model/RLUserLevel.h"
#include "app/widgets/HXFloatRatingView.h"
#include "tests/app/feed/SampleFeed.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/core/Bundle.h"
#include "platform/core/Locale.h"
#include "platform/core/Settings.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/app/destination/PlacePageTestSupport.h"

namespace desttest {
namespace {

TEST(PlaceDistanceText, RoundsUpInMetresOrKilometres) {
    // Below one kilometre the text is in metres: 0.0004 km is 0.4 m and becomes 1, and 0.9994 km
    // is 999.4 m and becomes "1000m", not a kilometre. From 1 on it is in kilometres, 12.01 giving
    // 13. Rounding goes up for negative values too, -1.5 to -1. A single digit is padded with a
    // space to two places.
    const std::pair<float, const char*> cases[] = {
        {0, " 0m"},      {0.0004f, " 1m"}, {0.25f, "250m"}, {0.9994f, "1000m"}, {1, " 1km"},
        {1.2f, " 2km"},  {12.01f, "13km"}, {-1.5f, "-1km"},
    };
    // `text` is a C string; the comparison is by content because the function's result is a string
    // object.
    for (const auto& [km, text] : cases) EXPECT_EQ(RLDestinationDistanceText(km), text) << km;
}

class PlaceCells : public PlacePageTest {};

TEST_F(PlaceCells, HeaderShowsNameCountsAndPhotosByTheirSize) {
    auto cell = RLDestinationPlaceHeaderCell::create();
    // One case on each side of the two limits: under 100 photos the count and its icon are hidden,
    // up to 1000 it is written out, and above that it is abbreviated.
    struct Case {
        int photos;
        bool hidden;
        std::string text;  // of the count, when shown
    };
    const Case cases[] = {
        {99, true, ""},
        {100, false, "100"},
        {1000, false, "1000"},
        {1001, false, RLNumberFormatter::abbreviationStringWithNumber(1001, core::Locale("en_US"))},
    };
    for (const auto& c : cases) {
        // A new place but the same cell in each round, so the second case also shows that what the
        // first one hid comes back.
        auto place = OstraPlace::placeFromDict(placeJson(3, 1, "北京"));
        place->name_en = "Beijing";
        place->photoCount = c.photos;
        cell->data = ui::Value(place);
        cell->updateUI();
        EXPECT_EQ(cell->photoCountLabel->isHidden(), c.hidden) << c.photos;
        EXPECT_EQ(cell->photoIcon->isHidden(), c.hidden) << c.photos;
        if (!c.hidden) {
            EXPECT_EQ(cell->photoCountLabel->text(), c.text) << c.photos;
        }
    }
    // The language flag lives in the shared model and not in the cell, so a change shows after the
    // next updateUI, with the same data.
    OstraModel::sharedInstance()->chinese = false;
    cell->updateUI();
    EXPECT_EQ(cell->nameLabel->text(), "Beijing");
    OstraModel::sharedInstance()->chinese = true;
    cell->updateUI();
    EXPECT_EQ(cell->nameLabel->text(), "北京");
}

TEST_F(PlaceCells, ToolButtonsShowUnavailableToolsHighlighted) {
    auto cell = RLDestinationPlaceButtonCell::create();
    struct Case {
        Json tool;
        bool highlighted;
    };
    // Types 1, 4 and 7 need an address: without "url", or with an empty, null or "<null>" one,
    // they take the highlighted picture. Types 2, 3 and 6 keep the normal picture whatever "url"
    // holds.
    const Case cases[] = {
        {{{"type", 7}, {"url", "<null>"}}, true},
        {{{"type", 7}}, true},
        {{{"type", 4}, {"url", ""}}, true},
        {{{"type", 1}, {"url", nullptr}}, true},
        {{{"type", 7}, {"url", "/pages/must-see/"}}, false},
        {{{"type", 6}, {"url", ""}}, false},
        {{{"type", 2}, {"url", "<null>"}}, false},
        {{{"type", 3}}, false},
    };
    for (const auto& c : cases) {
        cell->data = ui::Value(c.tool);
        cell->updateUI();
        const int type = static_cast<int>(c.tool["type"].get<int>());
        auto normal = ui::imageNamed("dest_place_toolbar_icon_" + std::to_string(type));
        auto highlighted = ui::imageNamed("dest_place_toolbar_icon_hl_" + std::to_string(type));
        // Both pictures must exist; otherwise two missing ones would compare equal and the check
        // below would pass without meaning anything.
        ASSERT_TRUE(normal && highlighted) << type;
        EXPECT_EQ(cell->iconView->image(), c.highlighted ? highlighted : normal) << c.tool.dump();
    }
}

TEST_F(PlaceCells, PointOfInterestCellShowsStarsAndReviewsASightNeither) {
    auto cell = RLDestinationPOICell::create();
    // placeFromDict makes an OstraPOI for type 5. The rating and the review count exist on that
    // type, hence the cast.
    auto poi = std::dynamic_pointer_cast<OstraPOI>(OstraPlace::placeFromDict(placeJson(5, 1, "Temple")));
    ASSERT_TRUE(poi);
    for (int reviews : {0, 4}) {
        poi->reviewCount = reviews;
        poi->rating = 3.5f;
        // Handed over as the base type, as the sight further down is, so the cell has to find out
        // from the object that there are stars and reviews to show.
        cell->data = ui::Value(std::static_pointer_cast<OstraPlace>(poi));
        cell->updateUI();
        // The rating is set even when the stars are hidden for want of reviews.
        EXPECT_FLOAT_EQ(cell->ratingView->rating(), 3.5f);
        EXPECT_EQ(cell->reviewLabel->text(), reviews ? core::format(reviews == 1 ? "%d review" : "%d reviews", reviews)
                                                     : core::localized("DESTINATION_NO_REVIEWS"));
        // Stars only for a point someone reviewed; the note reads whole in the tile either way.
        EXPECT_EQ(cell->ratingView->isHidden(), reviews == 0) << reviews;
        const auto& label = cell->reviewLabel;
        // The width the text needs on one line against the width it has, so a cut-off note fails
        // here. Its right edge must also stay within 147.
        EXPECT_LE(label->sizeThatFits(ui::Size(1000, 16)).width, label->frame().width()) << reviews;
        EXPECT_LE(label->frame().maxX(), 147) << reviews;
        if (reviews) {
            EXPECT_GE(label->frame().x(), cell->ratingView->frame().maxX()) << reviews;
        }
    }
    // The cell last showed stars and a review note. Reused for a sight, it must hide both and not
    // leave the old ones standing.
    cell->data = ui::Value(OstraPlace::placeFromDict(placeJson(4, 2, "Sight")));
    cell->updateUI();
    EXPECT_EQ(cell->nameLabel->text(), "Sight");
    EXPECT_TRUE(cell->ratingView->isHidden());
    EXPECT_TRUE(cell->reviewLabel->isHidden());
}

// ---- Layout ----

class PlaceLayout : public PlacePageTest {
protected:
    // The small phone is chosen after the base set-up and before a page is opened, since the sizes
    // expected in these tests, such as 481 and 320, follow from it.
    void SetUp() override {
        PlacePageTest::SetUp();
        ui::Screen::mainScreen().usePhone(false);  // 320 x 480
    }
    // The screen is one object for the whole process; without this the tests that follow would run
    // on the small phone.
    void TearDown() override {
        ui::Screen::mainScreen().usePhone();
        PlacePageTest::TearDown();
    }
    // Separator frames of a kind in the whole page, by item.
    std::map<int, ui::Rect> separators(const std::shared_ptr<RLDestinationPlaceViewController>& page,
                                       const std::string& kind) {
        // Asks the layout itself and not the grid, so separators out of view are found too; the
        // rectangle reaches from -1000 down to 9000. The map is keyed by item alone, without the
        // section, and is sorted by it.
        auto grid = page->collection();
        auto layout = std::dynamic_pointer_cast<RLDestinationPlaceViewLayout>(grid->collectionViewLayout());
        std::map<int, ui::Rect> found;
        for (const auto& a : layout->layoutAttributesForElementsInRect(ui::Rect(0, -1000, 320, 10000)))
            if (a->representedElementCategory() == ui::CollectionElementCategory::DecorationView &&
                a->representedElementKind() == kind)
                found[a->indexPath.item()] = a->frame;
        return found;
    }
};

TEST_F(PlaceLayout, ContentIsAlwaysOnePointTallerThanTheScreen) {
    Json small = placePageJson();
    // What could make the page taller is taken out. The route maps are switched off as well,
    // because they add a tool of their own.
    small.erase("tools");
    small.erase("hottest_sites");
    small["has_route_maps"] = false;
    auto page = open(small);
    ASSERT_TRUE(page);
    auto layout = std::dynamic_pointer_cast<RLDestinationPlaceViewLayout>(page->collection()->collectionViewLayout());
    ASSERT_TRUE(layout);
    // Calls the flow layout's own size past the override. As that is under 300, the 481 below can
    // come from nothing but the rule: the screen's 480 and one point more.
    ASSERT_LT(layout->ui::CollectionViewFlowLayout::collectionViewContentSize().height, 300) << "a short page";
    EXPECT_EQ(layout->collectionViewContentSize().height, 481);
    EXPECT_EQ(layout->collectionViewContentSize().width, 320);
    EXPECT_TRUE(separators(page, RLDestinationButtonSeparatorHorizontal::kind()).empty()) << "no tools, no separators";
    EXPECT_TRUE(separators(page, RLDestinationButtonSeparatorVertical::kind()).empty());
}

TEST_F(PlaceLayout, SeparatorsRunUnderTheFirstRowAndBetweenNeighbours) {
    auto page = open(placePageJson());
    ASSERT_TRUE(page);
    auto grid = page->collection();
    auto horizontal = separators(page, RLDestinationButtonSeparatorHorizontal::kind());
    auto vertical = separators(page, RLDestinationButtonSeparatorVertical::kind());
    // One for each of the four buttons in the first row; the second row has none below it.
    ASSERT_EQ(horizontal.size(), 4u);
    for (int item = 0; item < 4; ++item) {
        // The tools are section 1 of the page. Expected frames are taken from the cells, so the
        // test holds the distances and not fixed positions on the page.
        const ui::Rect cell = grid->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(item, 1))->frame;
        // The line starts 5 points in from the left edge of its button, 3 points below it, and is
        // 64 wide.
        EXPECT_EQ(horizontal[item], ui::Rect(cell.minX() + 5, cell.maxY() + 3, 64, 1)) << item;
    }
    std::vector<int> after;
    for (const auto& [item, frame] : vertical) {
        after.push_back(item);
        const ui::Rect cell = grid->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(item, 1))->frame;
        // Between two buttons the line stands 2 points right of the first, starts 11 points below
        // its top and is 66 high.
        EXPECT_EQ(frame, ui::Rect(cell.maxX() + 2, cell.minY() + 11, 1, 66)) << item;
    }
    // Item 3 ends the first row of four and so has no neighbour to the right. Item 4 begins the
    // second row and has one, item 5, after which nothing follows.
    EXPECT_EQ(after, (std::vector<int>{0, 1, 2, 4}));
    // The decoration views are made and drawn in the grid.
    window->layoutIfNeeded();
}

TEST_F(PlaceLayout, ThreeToolsGetThreeHorizontalSeparatorsOnly) {
    Json three = placePageJson();
    // Two tools are listed and the route maps make the third, which the item count below confirms
    // before separators are counted.
    three["tools"] = Json::array({Json{{"type", 2}}, Json{{"type", 3}}});  // and the route maps
    auto page = open(three);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->collection()->numberOfItemsInSection(1), 3);
    auto horizontal = separators(page, RLDestinationButtonSeparatorHorizontal::kind());
    EXPECT_EQ(horizontal.size(), 3u) << "none for a missing fourth button";
    // Three buttons in a row have two gaps between them.
    EXPECT_EQ(separators(page, RLDestinationButtonSeparatorVertical::kind()).size(), 2u);
}

// ---- Point-of-interest rows ----

class POIRows : public PlacePageTest {
protected:
    // A table whose delegate records the selected rows and keeps "childrenPOI".
    struct Owner : public FakeScreen<84>, public ui::TableViewDelegate, public ui::TableViewDataSource {
        // Added to and not replaced, so a test can count the taps that reached the table: its size
        // goes up by one for each.
        std::vector<ui::IndexPath> selected;
        std::vector<std::shared_ptr<ui::TableViewCell>> cells;
        void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override { selected.push_back(path); }
        int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(cells.size()); }
        // Each row as tall as its cell was made, as the page gives it.
        std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override {
            // `heights` has to be as long as `cells`, as both are indexed by the row; host() sets
            // the two together.
            return heights[static_cast<size_t>(path.row)];
        }
        std::vector<double> heights;
        std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override {
            return cells[static_cast<size_t>(path.row)];
        }
    };
    void SetUp() override {
        PlacePageTest::SetUp();
        // Registered, so that it takes "childrenPOI" by key.
        fakescreens::registerStandIn<Owner>("RLDestinationPOIRowsOwner");
        // Pushed before the table is added, so the rows sit in a screen on the navigation stack:
        // taps can reach them, and a row can open a further screen.
        owner = std::make_shared<Owner>();
        push(owner);
        table = ui::TableView::create(ui::Rect(0, 0, 320, 480));
        owner->view()->addSubview(table);
        table->setDelegate(owner);
        table->setDataSource(owner);
    }
    // `cell` alone in the table, filled with `data`.
    template <class T>
    std::shared_ptr<T> host(std::shared_ptr<T> cell, const ui::Value& data) {
        // The cell and its height change together, before the table is reloaded. The height is
        // read from the cell's present frame, so a reused cell keeps the height it has.
        owner->cells = {cell};
        owner->heights = {cell->frame().height()};
        cell->data = data;
        // The row hands its point to this controller, which is how "childrenPOI" reaches the
        // owner.
        cell->setViewController(owner);
        cell->updateUI();
        table->reloadData();
        table->layoutIfNeeded();
        return cell;
    }
    std::shared_ptr<OstraPOI> poi(uint64_t id, float km) {
        // Type 5 makes the cast succeed. The name is "P" and the id, so P3 in a label tells which
        // point it shows. A distance of 0 stands for none.
        auto made = std::dynamic_pointer_cast<OstraPOI>(OstraPlace::placeFromDict(placeJson(5, id, "P" + std::to_string(id))));
        made->distanceInKM = km;
        return made;
    }
    std::shared_ptr<Owner> owner;
    std::shared_ptr<ui::TableView> table;
};

// How high a label's whole text is, wrapped at the label's width.
double allLinesHigh(const ui::Label& label) {
    // Measures with the label's own font and its present width, so the label must be laid out
    // first. The height and the number of lines are given as 0, which sets no limit on either.
    return gfx::TextMeasurer::current()
        .sizeOfText(label.text(), *label.font(), {label.frame().width(), 0}, gfx::LineBreakMode::WordWrap, 0)
        .height;
}

TEST_F(POIRows, BasicInfoRowsNameTheirKindAndGiveDirectionsRoom) {
    auto cell = RLDestinationBasicInfoViewLineCell::create();
    struct Case {
        int kind;
        std::string content;
        const char* key;
        bool more;
    };
    // Kinds 1, 2, 8 and 9 show the arrow, kinds 4 and 6 do not. The unknown kind 42 falls back on
    // the title of an address but, unlike a real address, has no arrow.
    const Case cases[] = {
        {1, "Old\r\ntown", "DESTINATION_BASICINFO_OVERVIEW", true},
        {2, "1 Main St", "DESTINATION_BASICINFO_ADDRESS", true},
        {4, "9-5", "DESTINATION_BASICINFO_OPENTIME", false},
        {6, "20", "DESTINATION_BASICINFO_TICKET_FEE", false},
        {8, "123", "DESTINATION_BASICINFO_TEL", true},
        {9, "http://x", "DESTINATION_BASICINFO_WEBSITE", true},
        {42, "?", "DESTINATION_BASICINFO_ADDRESS", false},
    };
    for (const auto& c : cases) {
        cell->data = ui::Value(Json{{"type", c.kind}, {"content", c.content}});
        cell->updateUI();
        std::string content = c.content;
        // Each of the two characters becomes a space of its own, so "Old\r\ntown" is expected with
        // two spaces between the words.
        std::replace(content.begin(), content.end(), '\r', ' ');
        std::replace(content.begin(), content.end(), '\n', ' ');
        EXPECT_EQ(cell->textLabel_->text(), core::localized(c.key) + ": " + content) << c.kind;
        EXPECT_EQ(cell->moreIcon->isHidden(), !c.more) << c.kind;
        EXPECT_EQ(cell->textLabel_->numberOfLines, 1) << c.kind;
        EXPECT_EQ(RLDestinationBasicInfoViewLineCell::heightWithData(cell->data), 44) << c.kind;
    }
    // Chinese joins the kind and its text with its own colon.
    core::setPreferredLanguages({"zh-Hans"});
    // The same address as in the table above, so the title and the colon are what differs.
    cell->data = ui::Value(Json{{"type", 2}, {"content", "1 Main St"}});
    cell->updateUI();
    EXPECT_EQ(cell->textLabel_->text(), "地址：1 Main St");
    // The language holds for the whole process. It is set back here, before the English rows below
    // and the tests that come later.
    core::setPreferredLanguages({"en"});
    // Directions: at least three lines, and as many as they need.
    const std::string shortText = "Bus 5, then walk along the river for ten minutes to the gate";
    std::string longText;
    // Twelve sentences make the text long enough to pass the three lines that directions get at
    // least.
    for (int i = 0; i < 12; ++i) longText += "Take bus 5 to the terminus, cross the bridge. ";
    // The short text gets the minimum of three lines, the long one must come out above it. Without
    // this check the loop below might test the minimum twice.
    ASSERT_EQ(RLDestinationBasicInfoLines(shortText), 3);
    ASSERT_GE(RLDestinationBasicInfoLines(longText), 5);
    for (const auto& text : {shortText, longText}) {
        cell->data = ui::Value(Json{{"type", 3}, {"content", text}});
        cell->updateUI();
        // A lower bound: the label may take more lines than the helper gives for the content
        // alone. What matters is the next check, that the whole text fits into the frame.
        EXPECT_GE(cell->textLabel_->numberOfLines, RLDestinationBasicInfoLines(text));
        EXPECT_LE(allLinesHigh(*cell->textLabel_), cell->textLabel_->frame().height());
    }
    // A long address, telephone or opening time wraps whole, in a row that grows
    // for it; the row reused for a short line goes back to one.
    const Json longRows[] = {
        {{"type", 2}, {"content", "Kornhausplatz 18, 3011 Bern, Switzerland, beside the market"}},
        {{"type", 4}, {"content", "11:30-14:00, 18:00-23:30, closed on public holidays"}},
        {{"type", 8}, {"content", "+41 31 327 72 72，+41 31 327 72 73"}},
    };
    for (const auto& row : longRows) {
        cell->data = ui::Value(row);
        cell->updateUI();
        const int lines = cell->textLabel_->numberOfLines;
        // The exact number of lines depends on the font's measures, so the height below is worked
        // out from the label's own count.
        EXPECT_GE(lines, 2) << row.dump();
        const ui::Rect frame = cell->textLabel_->frame();
        EXPECT_LE(allLinesHigh(*cell->textLabel_), frame.height()) << row.dump();
        const double height = RLDestinationBasicInfoViewLineCell::heightWithData(cell->data);
        // Sixteen points for each line and sixteen around them: two lines give 48, three give 64.
        // A single line would give 32, but such a row is 44 high.
        EXPECT_EQ(height, 16 + 16.0 * lines) << row.dump();
        EXPECT_LE(frame.maxY(), height) << row.dump();
    }
    // The cell still has several lines from the last long row. A short text must bring back one
    // line and the label height of 28.
    cell->data = ui::Value(Json{{"type", 2}, {"content", "1 Main St"}});
    cell->updateUI();
    EXPECT_EQ(cell->textLabel_->numberOfLines, 1);
    EXPECT_EQ(cell->textLabel_->frame().height(), 28);
}

TEST_F(POIRows, ReviewRowsShowLevelBadgeDateAndLikes) {
    auto review = RLReview::createWithData(Json{{"id", 7},
                                                {"content", "Worth the climb"},
                                                {"rating", 4},
                                                {"liked_count", 3},
                                                {"liked", false},
                                                {"datetime", "2019-12-30 10:00:00"},
                                                {"user", feedtest::userJson(5, "Lin", 0)}});
    ASSERT_TRUE(review);
    // The date label is filled from this date, so a text that could not be read is caught here and
    // not in the label.
    ASSERT_TRUE(review->syncDate);
    struct Case {
        int level;
        bool verified;
        std::string line;
    };
    // Level 0 adds nothing to the name, level 7 adds " Lv.7". The badge follows the verified flag.
    const Case cases[] = {{0, false, "by Lin"}, {7, true, "by Lin Lv.7"}};
    auto cell = RLDestinationReviewLineCell::create();
    for (const auto& c : cases) {
        // A new experience object for each case, so no level is left over from the one before.
        review->user->experience = std::make_shared<RLUserExperience>();
        review->user->experience->levelInfo->levelValue = c.level;
        review->user->verified = c.verified;
        // The second member marks the last row, the one without a separator.
        host(cell, ui::Value(RLDestinationReviewRow{review, true}));
        EXPECT_EQ(gfx::plainText(cell->userLabel->attributedText()), c.line);
        EXPECT_EQ(cell->verifiedBadge->isHidden(), !c.verified);
        EXPECT_TRUE(cell->separatorView->isHidden()) << "the last row has no separator";
    }
    EXPECT_EQ(cell->commentLabel->text(), "Worth the climb");
    EXPECT_EQ(cell->likeButton->titleForState(ui::ControlStateNormal), "3");
    // The calendar year: that Monday belongs to the first week of 2020.
    EXPECT_EQ(cell->dateLabel->text(), "2019-12-30 10:00");
    // Liking: on success the row shows the new count; a failure keeps it.
    api.on("POST", "/tips/7/liked/", Reply::json({{"ok", true}}));
    // The tap sends the request, and the button turns selected when the answer is in. The count
    // goes from 3 to 4 and is now read from the selected state, whose title is the one shown.
    ASSERT_TRUE(ui::sim::tap(cell->likeButton));
    ASSERT_TRUE(rltest::runUntil([&] { return cell->likeButton->isSelected(); }));
    EXPECT_EQ(cell->likeButton->titleForState(ui::ControlStateSelected), "4");
    // Unliking goes to the same path with another method, so the request count of 2 awaited below
    // is the like and the unlike together.
    api.on("DELETE", "/tips/7/liked/", Reply::withStatus(500));
    ASSERT_TRUE(ui::sim::tap(cell->likeButton));
    // The review's request stays listed until its failure was handed over.
    ASSERT_TRUE(rltest::runUntil(
        [&] { return api.requestCount("/tips/7/liked/") == 2 && review->accessor()->transportRequests().empty(); },
        10, "the failed unlike"));
    rltest::drain();
    // Neither the button nor the review may have changed: still selected, still 4, still liked.
    EXPECT_TRUE(cell->likeButton->isSelected());
    EXPECT_EQ(cell->likeButton->titleForState(ui::ControlStateSelected), "4");
    EXPECT_TRUE(review->liked);
}

TEST_F(POIRows, NearbyRowsHandOverTheirPointAndSelectTheRow) {
    auto single = host(RLDestinationPOINearbySingleCell::create(), ui::Value(poi(1, 0.25f)));
    EXPECT_FALSE(single->side.distance->isHidden());
    EXPECT_EQ(single->side.distance->titleForState(ui::ControlStateNormal), "250m");
    // A tap does two things: it puts the point under "childrenPOI" on the controller and selects
    // the row in the table. Both are checked, as the owner learns which point was meant from the
    // first alone.
    ASSERT_TRUE(ui::sim::tap(single->side.view));
    ASSERT_EQ(owner->selected.size(), 1u);
    EXPECT_EQ(owner->object<OstraPOI>("childrenPOI")->id, 1u);

    // A pair of two: both halves; a pair of one: the right half does nothing.
    auto pair = host(RLDestinationPOINearbyDoubleCell::create(), ui::Value(RLDestinationPOIPair{poi(2, 0), poi(3, 12.01f)}));
    EXPECT_TRUE(pair->left.distance->isHidden()) << "no distance for 0";
    EXPECT_EQ(pair->right.distance->titleForState(ui::ControlStateNormal), "13km");
    // The name leaves room for a distance only when there is one.
    EXPECT_LE(pair->right.name->frame().maxX(), pair->right.distance->frame().x());
    // The halves hold names of equal length; the left one is wider because it has no distance
    // beside it.
    EXPECT_GT(pair->left.name->frame().width(), pair->right.name->frame().width());
    EXPECT_LE(pair->left.name->frame().maxX(), pair->left.view->bounds().width());
    ASSERT_TRUE(ui::sim::tap(pair->right.view));
    EXPECT_EQ(owner->object<OstraPOI>("childrenPOI")->id, 3u);
    EXPECT_EQ(owner->selected.size(), 2u);
    // A pair with one point, as an odd number of points leaves at the end. The cell is reused, so
    // its right half still carries P3 from before.
    pair->data = ui::Value(RLDestinationPOIPair{poi(4, 1)});
    pair->updateUI();
    EXPECT_EQ(pair->left.name->text(), "P4");
    EXPECT_EQ(pair->right.name->text(), "P3") << "the right half is left as it was";
    ASSERT_TRUE(ui::sim::tap(pair->right.view));
    // The old name is still there to read, but a tap on it must not open P3: the count stays at 2,
    // and "childrenPOI" still holds the 3 from the earlier tap.
    EXPECT_EQ(owner->selected.size(), 2u) << "nothing forwarded";
    EXPECT_EQ(owner->object<OstraPOI>("childrenPOI")->id, 3u);
    ASSERT_TRUE(ui::sim::tap(pair->left.view));
    EXPECT_EQ(owner->object<OstraPOI>("childrenPOI")->id, 4u);
    // The left half works as before, so the tap is the third selection.
    EXPECT_EQ(owner->selected.size(), 3u);
}

TEST_F(POIRows, InfoRowOpensReviewsOnlyWhenThereAreSome) {
    fakescreens::registerStandIn<FakeScreen<85>>("RLDestinationReviewListViewController");
    auto place = poi(9, 0);
    // The line break is expected back as a space, since the reason is shown as running text.
    place->recommendReason = "Old\ngarden";
    auto cell = host(RLDestinationPOIInfoViewCell::create(), ui::Value(place));
    EXPECT_EQ(cell->reasonLabel->text(), "Old garden");
    EXPECT_EQ(cell->reviewCountLabel->text(), core::localized("DESTINATION_NO_REVIEWS"));
    EXPECT_TRUE(cell->reviewAccessory->isHidden());
    // The count reads whole before the write button, in either state.
    auto readsWhole = [&cell](const char* state) {
        const auto& label = cell->reviewCountLabel;
        EXPECT_LE(label->sizeThatFits(ui::Size(1000, 20)).width, label->frame().width()) << state;
        EXPECT_LE(label->frame().maxX(), cell->writeReviewButton->frame().x()) << state;
        // The arrow has to stand between the count and the write button, without touching either.
        // When hidden its place does not matter.
        if (!cell->reviewAccessory->isHidden()) {
            EXPECT_GE(cell->reviewAccessory->frame().x(), label->frame().maxX()) << state;
            EXPECT_LE(cell->reviewAccessory->frame().maxX(), cell->writeReviewButton->frame().x()) << state;
        }
    };
    readsWhole("none");
    // Kept so that the end of the test can tell one pushed screen from two.
    const size_t depth = nav->viewControllers().size();
    // The tap is aimed at a point of the content view, so whichever view lies there takes it, as
    // with a real finger.
    ASSERT_TRUE(ui::sim::tap(cell->contentView(), cell->reviewCountLabel->frame().center()));  // the count
    EXPECT_EQ(settledTop(), owner) << "no reviews, no list";
    // The cell holds the same place object, so updateUI is enough to bring in the new count.
    place->reviewCount = 12;
    cell->updateUI();
    EXPECT_EQ(cell->reviewCountLabel->text(), "12 reviews");
    readsWhole("twelve");
    // The arrow after the count is drawn sharp: at its picture's size (not
    // stretched), on whole pixels of the screen, centred on the count's line.
    for (const double scale : {2.0, 3.0}) {
        SCOPED_TRACE(scale);
        ui::Screen::mainScreen().usePhone(true, scale);
        // "1 review" is shorter than "12 reviews", so the arrow moves to a new place that must
        // fall on whole pixels again.
        place->reviewCount = 1;
        cell->updateUI();
        const ui::Rect arrow = cell->reviewAccessory->frame();
        EXPECT_EQ(arrow.size, ui::imageSize(cell->reviewAccessory->image()));
        // An edge lies on a pixel when edge * scale is a whole number: 10.5 does at scale 2, where
        // it is 21, but not at scale 3, where it is 31.5.
        for (const double edge : {arrow.x(), arrow.y()}) EXPECT_DOUBLE_EQ(std::round(edge * scale), edge * scale) << edge;
        // Half a pixel is allowed, 0.25 points at scale 2, because moving the arrow to a whole
        // pixel can shift it by that much.
        EXPECT_NEAR(arrow.center().y, cell->reviewCountLabel->frame().center().y, 0.5 / scale);
        readsWhole("one");
    }
    // Back to the usual phone, since the screen is shared with the tests that follow.
    ui::Screen::mainScreen().usePhone();
    place->reviewCount = 12;
    cell->updateUI();
    ASSERT_TRUE(ui::sim::tap(cell->contentView(), cell->reviewCountLabel->frame().center()));  // the count
    auto list = std::dynamic_pointer_cast<KeptScreen>(settledTop());
    ASSERT_TRUE(list);
    // The tap opened a single screen on top of the row's owner.
    EXPECT_EQ(nav->viewControllers().size(), depth + 1);
    // The list gets the same point object, not a copy of it.
    EXPECT_EQ(list->object<OstraPOI>("poi"), place);
    EXPECT_EQ(outside::Analytics::events("目的地 - POI详情页点击").back().label, "点评入口");
}

// ---- Sub-list menu rows ----

TEST_F(PlaceCells, SubListRowsShowIconsByKindAndTheParentRowCentres) {
    for (bool chinese : {false, true}) {
        OstraModel::sharedInstance()->chinese = chinese;
        auto row = RLDestinationPlaceSubitemCell::create();
        // The row for all kinds belongs to no place, so it is made with a null one.
        auto all = RLPlaceSubitem::make(RLPlaceSubitemKind::All, nullptr);
        row->setSubitem(all);
        // The space on the left depends on the language: a constant of its own for Chinese and 90
        // otherwise.
        EXPECT_EQ(row->leftSpaceContrainst->constant(), chinese ? RLDestinationPlaceSubitemCell::kChineseLeftSpace : 90);
        EXPECT_EQ(row->btnItem->titleForState(ui::ControlStateNormal), core::localized("DEST_ALL"));
        EXPECT_EQ(row->btnItem->imageForState(ui::ControlStateNormal), nullptr) << "no icon for all";
    }
    auto row = RLDestinationPlaceSubitemCell::create();
    row->setSubitem(RLPlaceSubitem::make(RLPlaceSubitemKind::Hotel, nullptr));
    EXPECT_EQ(row->btnItem->imageForState(ui::ControlStateNormal), ui::imageNamed("dest_menu_icon_hotel"));
    // Makes sure the picture exists, as two missing pictures would have passed the comparison
    // above.
    ASSERT_TRUE(ui::imageNamed("dest_menu_icon_hotel"));
    EXPECT_TRUE(row->hightLightIcon->isHidden());
    // The mark is hidden on a new row and has to be asked for; the button is highlighted along
    // with it.
    row->setAsHighlightedItem();
    EXPECT_FALSE(row->hightLightIcon->isHidden());
    EXPECT_TRUE(row->btnItem->isHighlighted());
    EXPECT_EQ(RLDestinationPlaceSubitemCell::height(), 49);
    EXPECT_EQ(RLDestinationPlaceGotoCell::height(), 47);

    // The nested "province" becomes the city's parent place, and it is the parent's name that the
    // row shows: "Yunnan", not "Kunming".
    auto city = OstraPlace::placeFromDict(Json{{"type", 3}, {"id", 8}, {"name", "Kunming"},
                                               {"province", {{"type", 2}, {"id", 3}, {"name", "Yunnan"}}}});
    ASSERT_TRUE(city && city->parentPlace);
    auto go = RLDestinationPlaceGotoCell::create();
    go->setPlace(city);
    EXPECT_EQ(go->gotoLabel->text(), core::localized("DESTINATION_FILTER_GOTO") + "Yunnan");
    // The frames read below depend on the new text, so the row must be laid out first; the same
    // holds after the name is changed.
    go->layoutIfNeeded();
    const ui::Rect box = go->containerView->frame();
    // Equal margins to the left and to the right, to within half a point.
    EXPECT_NEAR(box.minX(), go->contentView()->bounds().width() - box.maxX(), 0.5) << "centred";
    EXPECT_LT(box.width(), 200);
    // Two hundred wide letters cannot fit. The box may then fill the row but must not reach past
    // either side.
    city->parentPlace->name = std::string(200, 'W');
    go->setPlace(city);
    go->layoutIfNeeded();
    EXPECT_LE(go->containerView->frame().width(), go->contentView()->bounds().width());
    EXPECT_GE(go->containerView->frame().minX(), 0);
}

// ---- Overview header cell ----

TEST_F(PlaceCells, OverviewCountsAndTheMarks) {
    // Up to 99999 the number is written out. From 100000 on it is counted in units of 10000:
    // 100000 gives 10, and 1234567, which is 123.4567 units, gives 123.
    const std::pair<int, const char*> counts[] = {{0, "0"}, {99999, "99999"}, {100000, "10万"}, {1234567, "123万"}};
    for (const auto& [n, text] : counts) EXPECT_EQ(RLDestinationPlaceOverviewHeaderCell::countText(n), text) << n;

    auto cell = RLDestinationPlaceOverviewHeaderCell::create();
    auto place = OstraPlace::placeFromDict(placeJson(3, 1234, "Beijing"));
    // One count on each side of the limit, so both ways of writing appear in the same cell.
    place->wishCount = 100000;
    place->visitedCount = 5;
    cell->showPlace(place);
    EXPECT_EQ(cell->wishCountLabel->text(), "10万");
    EXPECT_EQ(cell->beenCountLabel->text(), "5");
    EXPECT_TRUE(cell->photogallery->isHidden()) << "no photos: the empty picture";
    EXPECT_FALSE(cell->emptyImageView->isHidden());
    // On the screen below, so the marks take a finger.
    cell->setFrame(ui::Rect(0, 64, 320, cell->frame().height()));
    // Laid over the top screen and then laid out, because a simulated tap needs the marks at their
    // final place in the window.
    nav->topViewController()->view()->addSubview(cell);
    window->layoutIfNeeded();

    // Signed out: either mark brings the sign-in prompt, nothing sent.
    const size_t sent = api.requestCount();
    for (const auto& mark : {cell->wishButton, cell->beenButton}) {
        ASSERT_TRUE(ui::sim::tap(mark));
        rltest::drain();
        EXPECT_EQ(api.requestCount(), sent);
        // The prompt may be presented by the navigation controller or by the root, so the one that
        // has it is looked up before it is checked and closed.
        std::shared_ptr<ui::ViewController> presenter = nav;
        if (!nav->presentedViewController()) presenter = root;
        ASSERT_TRUE(presenter->presentedViewController()) << "the sign-in prompt";
        // The prompt closed, the cell is within reach again.
        rltest::advance(1);  // the prompt's presentation ends
        // Closed before the next round, or the prompt would lie over the second mark. Time is
        // moved on before and after for the transitions to finish.
        ASSERT_TRUE(presenter->dismissViewControllerAnimated(false));
        rltest::advance(1);
    }

    // Been here with a waypoint there: the alert, nothing sent.
    signIn();
    // Both flags matter: the mark is already set, so a tap means taking it back, and a waypoint at
    // the place forbids that.
    place->beenHere = true;
    place->hasWaypointHere = true;
    ASSERT_TRUE(ui::sim::tap(cell->beenButton));
    rltest::drain();
    // Still the count from before signing in, so neither the sign-in nor the tap sent anything.
    EXPECT_EQ(api.requestCount(), sent);
    auto alert = ui::AlertView::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, core::localized("CANNOT_CANCEL_BEEN_HERE"));
    EXPECT_FALSE(alert->title.has_value());
    // Dismissed so that the next tap reaches the cell and not the alert.
    alert->dismissWithClickedButtonIndex(0, false);

    // Want to go, signed in: marked, shown again, recorded.
    api.on("POST", "/tinysites/v2/sites/3/1234/wish_to_go/add/", Reply::json({{"ok", true}}));
    // Set by hand so that the tap adds the place to the list and the wait below cannot end at once
    // on an old value.
    place->inMyWishList = false;
    ASSERT_TRUE(ui::sim::tap(cell->wishButton));
    ASSERT_TRUE(rltest::runUntil([&] { return place->inMyWishList; }));
    rltest::drain();
    // The text is in units of 10000, so one wish more than 100000 does not show in it. The picture
    // on the button is what proves that the cell was filled again.
    EXPECT_EQ(cell->wishCountLabel->text(), "10万");
    EXPECT_EQ(cell->wishButton->imageForState(ui::ControlStateNormal), ui::imageNamed("dest_wish_togo_selected"));
    EXPECT_EQ(outside::Analytics::events("我想去").back().label, "打开");
}

}  // namespace
}  // namespace desttest

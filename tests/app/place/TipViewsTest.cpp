// The tip edit row (ellipsis, upload mark, tag badge), the single-selection
// view and the tag header's lines.
#include <gtest/gtest.h>

#include "app/category/UIView+Rotation.h"
#include "app/model/RLReview.h"
#include "app/place/RLTipEditCell.h"
#include "app/place/RLTipTagHeader.h"
#include "app/widgets/OstraLabel.h"
#include "platform/core/Settings.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "tests/support/TempHome.h"

namespace {

// Fixes the two settings that would make measurements vary: the language is English, and text is
// measured by a fixed rule instead of a real font. Both are set in the constructor, which
// GoogleTest runs afresh for each test, so the rows and headers made in a test body already
// measure by them.
class TipViews : public ::testing::Test {
protected:
    TipViews() {
        core::setPreferredLanguages({"en"});
        gfx::TextMeasurer::install(std::make_shared<gfx::FixedTextMeasurer>(0.5));
    }
    // A text of `lines` full lines of the row's 250-point width.
    static std::string linesOfText(int lines) {
        // The words are joined by single spaces so that wrapping has a place to break: two lines
        // give 30 + 1 + 30 = 61 characters.
        std::string text;
        for (int i = 0; i < lines; ++i) text += (i ? " " : "") + std::string(30, 'w');
        return text;
    }
    // The date is set because the upload test below dereferences it to fill the tip's two time
    // stamps.
    static std::shared_ptr<RLReview> tipWithText(const std::string& text) {
        auto tip = std::make_shared<RLReview>();
        tip->text = text;
        tip->date = core::Date::now();
        return tip;
    }
    rltest::TempHome home;
};

TEST_F(TipViews, TheEllipsisShowsOnlyWhenTheTextDoesNotFit) {
    auto row = RLTipEditCell::create();
    // How many lines the 55-point box holds at this measure.
    int fitting = 1;
    // Tries one line more each time, with a height limit of 1e9 so that nothing is cut, and stops
    // at the first text taller than the box. `fitting` is then the largest count that still fits.
    // If two lines came to 40 points and three to 60, the loop would stop with 2.
    while (OstraLabel::sizeForText(linesOfText(fitting + 1), row->content->label()->font(),
                                   row->content->label()->lineBreakMode, RLTipEditCell::kContentWidth, 1e9)
               .height <= RLTipEditCell::kContentHeight)
        ++fitting;
    // The longest text that still fits comes first, then one line more, so the two halves meet
    // exactly at the limit. The same row is used for both, which also shows that `updateUI` works
    // the cover out again for a new tip.
    row->tip = tipWithText(linesOfText(fitting));
    row->updateUI();
    EXPECT_TRUE(row->contentCover->isHidden());

    row->tip = tipWithText(linesOfText(fitting + 1));
    row->updateUI();
    ASSERT_FALSE(row->contentCover->isHidden());
    const auto content = row->content->frame();
    // The cover is 40 by 14 points, flush with the right edge of the text box and 4 points above
    // its bottom. For a box ending at (300, 60) that would be x 260 and y 42.
    EXPECT_EQ(row->contentCover->frame(),
              ui::Rect(content.maxX() - 40, content.maxY() - 14 - 4, 40, 14));
    // An empty value is enough to get the height, and the bottom bar adds 106 - 91 = 15 points to
    // it.
    EXPECT_EQ(RLTipEditCell::heightWithData(ui::Value()), 91);
    EXPECT_EQ(RLTipEditCell::heightWithBottombar(true), 106);
    EXPECT_EQ(RLTipEditCell::heightWithBottombar(false), 91);
}

TEST_F(TipViews, TheUploadMarkFollowsTheTipsState) {
    auto row = RLTipEditCell::create();
    struct Case {
        const char* what;
        bool syncing;
        bool uploaded;
        const char* image;
        bool turning;
    };
    // A null image means that no mark is shown. The turning case stands first, so the cases after
    // it also check that the reused row stops its animation.
    const Case cases[] = {
        {"uploading", true, false, "syncing.png", true},
        {"uploaded", false, true, "synced.png", false},
        {"changed, waiting", false, false, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto tip = tipWithText("Cash only");
        tip->syncing = c.syncing;
        // A tip counts as uploaded here when its last change and its last sync carry the same
        // moment. The third case leaves both stamps as a new tip has them and expects no mark.
        if (c.uploaded) {
            tip->lastModified = *tip->date;
            tip->syncDate = *tip->date;
        }
        row->tip = tip;
        row->updateUI();
        EXPECT_EQ(row->syncIdentifier->image(), c.image ? ui::imageNamed(c.image) : nullptr);
        EXPECT_EQ(Rotation::isRotating(row->syncIdentifier), c.turning);
        EXPECT_TRUE(row->tagButton->isHidden()) << "a tip names no tags";
    }
}

TEST_F(TipViews, SingleSelectionStartsAtTheFirstTabAndReportsTaps) {
    // The buttons go in before `awakeFromNib`, which makes the tabs from them and selects the
    // first. The block is set before that call too, otherwise the first selection would go
    // unreported.
    auto view = std::make_shared<RLSingleSelectionView>(ui::Rect(0, 0, 300, 40));
    std::vector<std::shared_ptr<ui::Button>> buttons;
    for (int i = 0; i < 3; ++i) {
        buttons.push_back(ui::Button::create({100.0 * i, 0, 90, 40}));
        view->addSubview(buttons.back());
    }
    std::vector<int> reported;
    view->selectionBlock = [&](int index) { reported.push_back(index); };
    view->awakeFromNib();
    EXPECT_EQ(view->selectedIndex, 0);
    EXPECT_TRUE(buttons[0]->isSelected());
    ASSERT_TRUE(ui::sim::tap(buttons[2]));
    EXPECT_FALSE(buttons[0]->isSelected());
    EXPECT_TRUE(buttons[2]->isSelected());
    ASSERT_TRUE(ui::sim::tap(buttons[2]));
    EXPECT_TRUE(buttons[2]->isSelected()) << "the selected tab again stays selected";
    // The 0 comes from `awakeFromNib` and each 2 from a tap, so tapping the selected tab is
    // reported again although nothing changes.
    EXPECT_EQ(reported, (std::vector<int>{0, 2, 2}));
    // There are three tabs, so index 7 names none. The view drops its selection and reports
    // `kNotFound` instead of keeping tab 2.
    view->selectTabAtIndex(7);
    EXPECT_EQ(view->selectedIndex, RLSingleSelectionView::kNotFound);
    EXPECT_FALSE(view->selectedTab());
    EXPECT_FALSE(buttons[2]->isSelected());
    EXPECT_EQ(reported.back(), RLSingleSelectionView::kNotFound);

    // Without subviews there is no first tab to select, and waking the view must cope with that.
    auto empty = std::make_shared<RLSingleSelectionView>(ui::Rect(0, 0, 300, 40));
    empty->awakeFromNib();
    EXPECT_FALSE(empty->selectedTab());
    EXPECT_TRUE(empty->tabs.empty());
}

TEST_F(TipViews, EveryLineOfTheTagHeaderHoldsAtLeastOneTab) {
    auto header = std::make_shared<RLTipTagHeader>(ui::Rect(0, 0, 320, 50));
    // The second tag has a name of 80 characters, too wide for a header of 320 points, and stands
    // between short ones to force a break on both sides of it.
    header->tagList = {RLTipTag::tipTagWithType(2, std::nullopt), RLTipTag::tipTagWithType(-1, std::string(80, 'x')),
                       RLTipTag::tipTagWithType(4, std::nullopt), RLTipTag::tipTagWithType(5, std::nullopt)};
    header->showMoreButton = true;
    header->configTabs();
    ASSERT_EQ(header->tabs.size(), 4u);
    EXPECT_EQ(header->selectedIndex, 0);
    EXPECT_TRUE(header->tabs[0]->isSelected());
    // The tab wider than a line takes a line of its own; the rest share one.
    EXPECT_EQ(header->tabs[0]->frame().y(), 12);
    EXPECT_EQ(header->tabs[1]->frame().y(), 12 + RLTipTagHeader::kLineHeight);
    EXPECT_EQ(header->tabs[2]->frame().y(), 12 + 2 * RLTipTagHeader::kLineHeight);
    EXPECT_EQ(header->tabs[3]->frame().y(), header->tabs[2]->frame().y());
    ASSERT_TRUE(header->moreButton);
    EXPECT_EQ(header->moreButton->titleForState(ui::ControlStateNormal), core::localized("更多"));
    EXPECT_LE(header->tabs[0]->frame().maxX(), header->moreButton->frame().x());
    // Starting at tab 1, the overlong one, the call returns 2, the index where the next line
    // starts. Had it returned 1, a loop going on from the returned index would never end.
    EXPECT_EQ(header->layoutTabsInOneLineAtIndex(1, 1), 2) << "at least one more";

    // Folding has to bring back the 50 points the header was made with, not just shrink it.
    header->setExpanded(true);
    EXPECT_EQ(header->frame().height(), 100);
    header->setExpanded(false);
    EXPECT_EQ(header->frame().height(), 50);

    // With no tags there is neither a tab nor a selection, so `selectedTab` has to be null.
    auto none = std::make_shared<RLTipTagHeader>(ui::Rect(0, 0, 320, 50));
    none->configTabs();
    EXPECT_TRUE(none->tabs.empty());
    EXPECT_FALSE(none->selectedTab());
}

}  // namespace

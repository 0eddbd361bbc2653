// The browser drawn as a user sees it: the screen rendered to PNG (kept
// when RL_BROWSER_PNG names a file) and its tree checked for the page
// frames, the caption texts, the counters, the title and the bar buttons.
#include <cstdlib>
#include <filesystem>

#include "platform/ui/Renderer.h"
#include "platform/ui/TextView.h"
#include "tests/app/photo/BrowserTestSupport.h"

using namespace browsertest;

namespace {

using RenderTest = BrowserTest;

// The copy is made only when the variable is set, so an ordinary run leaves its pictures in the
// test's own home. overwrite_existing lets a repeated run replace the picture of the run before;
// without it copy_file throws when the target exists.
void keep(const core::fs::path& png, const char* variable) {
    if (const char* path = std::getenv(variable))
        std::filesystem::copy_file(png, path, std::filesystem::copy_options::overwrite_existing);
}

TEST_F(RenderTest, TheBrowserOverATripDrawsItsPageCaptionsBarsAndCounters) {
    // The first note is one line and fits the caption's label; the second has four line breaks,
    // enough to need the scrolling text view checked on page 1.
    const char* notes[] = {
        "Off the night train, coffee under the station roof while the city wakes up.",
        "The old wooden bridge, flowers on every rail.\nWe crossed it three times before breakfast, once more at dusk, "
        "and the swans followed us every time.\nThe tower in the middle was a prison once.\nNow it sells postcards.\n"
        "Tomorrow: the lake steamer to Vitznau.",
    };
    // These counts replace the 3, 2 and 1 that waypoint() sets. Only the likes differ, 12 and then
    // 0, so the same label is checked for a number and for zero.
    for (int i = 0; i < 2; ++i) {
        auto photo = urlPhoto(i, serveJpeg("/photo" + std::to_string(i) + ".jpg", 1600, 1200));
        photo->waypoint->note = notes[i];
        photo->waypoint->setLikeCount(i == 0 ? 12 : 0);
        photo->waypoint->setReplyCount(5);
        photo->waypoint->setSharedCount(2);
        source->photos.push_back(photo);
    }
    // The fake source returns this text for each index, so the title checks that the browser shows
    // what it is given, not that it counts pages. It is set before open() because the browser
    // takes its answers from the source.
    source->single = "Day 1 1/2";
    open(0);
    // The photo comes over HTTP, so the picture may only be rendered once it has arrived. pageAt()
    // is null until the page exists and is therefore tested first.
    ASSERT_TRUE(rltest::runUntil([&] { return pageAt(0) && pageAt(0)->photoImageView()->image() != nullptr; }));
    settle();

    const auto png = home.root() / "browser.png";
    ASSERT_TRUE(ui::Application::sharedApplication()->renderScreenToPng(png).ok());
    keep(png, "RL_BROWSER_PNG");
    // A coarse floor against an empty picture; what the screen holds is checked on the view tree
    // below.
    EXPECT_GT(std::filesystem::file_size(png), 10000u);

    // The page: the whole photo fitted to the width and centred.
    auto first = pageAt(0);
    // A null target converts to screen coordinates. Page 0 stands at x = 10 in the paged area, so
    // an x of 0 here also shows that the area begins 10 points left of the screen.
    EXPECT_EQ(first->convertRectToView(first->bounds(), nullptr), ui::Rect(0, 0, 320, 568));
    // 1600 x 1200 fitted to a width of 320 is 320 * 1200 / 1600 = 240 high, and (568 - 240) / 2 =
    // 164 centres it.
    EXPECT_TRUE(rectNear(first->photoImageView()->frame(), {0, 164, 320, 240}));
    // The full caption above the toolbar, with its note, place and time.
    auto caption = first->fullCaptionView;
    ASSERT_TRUE(caption);
    const ui::Rect captionFrame = caption->convertRectToView(caption->bounds(), nullptr);
    EXPECT_NEAR(captionFrame.maxY(), 568 - 44, 1e-6);
    EXPECT_EQ(captionFrame.x(), 0);
    EXPECT_EQ(captionFrame.width(), 320);
    ASSERT_TRUE(caption->captionLabel());
    EXPECT_EQ(caption->captionLabel()->text(), notes[0]);
    EXPECT_EQ(caption->locationLabel()->textLabel()->text(), "Kapellbrücke");
    // The text follows the waypoint's local time, 2014-06-02 09:10:00 for n = 0, and not its date
    // field, which lies in January.
    EXPECT_EQ(caption->timeLabel()->textLabel()->text(), "2014.06.02 09:10");
    // The page holds both captions at once; alpha tells which of them shows.
    EXPECT_EQ(caption->alpha(), 1);
    EXPECT_EQ(first->leastCaptionView->alpha(), 0);
    // Bars: title, back and play; the counters.
    EXPECT_EQ(title(), "Day 1 1/2");
    EXPECT_EQ(stack->navigationBar()->frame(), ui::Rect(0, 0, 320, 44));
    EXPECT_EQ(browser->navigationItem()->leftBarButtonItem(), browser->backButtonItem());
    EXPECT_EQ(browser->navigationItem()->rightBarButtonItem(), browser->playButtonItem());
    const ui::Rect back = browser->backButtonItem()->customView->convertRectToView(
        browser->backButtonItem()->customView->bounds(), nullptr);
    // 160 is half the screen width, so the back button must lie wholly in the left half.
    EXPECT_LT(back.maxX(), 160);
    EXPECT_EQ(browser->likeView()->countLabel()->text(), "12");
    EXPECT_EQ(browser->commentView()->countLabel()->text(), "5");
    EXPECT_EQ(browser->shareView()->countLabel()->text(), "2");
    const ui::Rect like = browser->likeView()->convertRectToView(browser->likeView()->bounds(), nullptr);
    const ui::Rect share = browser->shareView()->convertRectToView(browser->shareView()->bounds(), nullptr);
    // The toolbar's top is at 568 - 44 = 524; one point of tolerance is left for the counter's own
    // placing.
    EXPECT_GE(like.y(), 524 - 1);
    EXPECT_LT(like.maxX(), share.x()) << "like left, share right";

    // The second photo: a long note scrolls, and the controls hidden show the short caption.
    page(1);
    ASSERT_TRUE(rltest::runUntil([&] { return pageAt(1) && pageAt(1)->photoImageView()->image() != nullptr; }));
    settle();
    auto second = pageAt(1)->fullCaptionView;
    // A short note is read from captionLabel(), this long one from captionTextView(), which has to
    // exist and be shown.
    ASSERT_TRUE(second && second->captionTextView());
    EXPECT_FALSE(second->captionTextView()->isHidden());
    // No likes give an empty text, not "0".
    EXPECT_EQ(browser->likeView()->countLabel()->text(), "");
    const auto png2 = home.root() / "browser-long-note.png";
    ASSERT_TRUE(ui::Application::sharedApplication()->renderScreenToPng(png2).ok());
    keep(png2, "RL_BROWSER_NOTE_PNG");

    browser->setControlsVisible(false, false);
    settle();
    auto least = pageAt(1)->leastCaptionView;
    ASSERT_TRUE(least);
    const ui::Rect leastFrame = least->convertRectToView(least->bounds(), nullptr);
    // With the controls hidden no toolbar is left to stand above, so the short caption ends at the
    // screen's bottom edge, 568 instead of 524.
    EXPECT_NEAR(leastFrame.maxY(), 568, 1e-6);
    EXPECT_EQ(least->cameraLabel()->textLabel()->text(), "Canon EOS 5D");
    const auto png3 = home.root() / "browser-hidden.png";
    ASSERT_TRUE(ui::Application::sharedApplication()->renderScreenToPng(png3).ok());
    keep(png3, "RL_BROWSER_HIDDEN_PNG");
}

}  // namespace

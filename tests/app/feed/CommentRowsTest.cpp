// The rows and small views of the comment screens: the comment row (name
// and text on one line, its height, its delete button), the likers row and
// the like and comment counters that float over a waypoint's photo.
#include <cfloat>
#include <cmath>

#include "app/category/NSString+DateFormat.h"
#include "app/feed/OstraCommentCell.h"
#include "app/feed/OstraLikeCommentView.h"
#include "app/feed/OstraLikeViewController.h"
#include "app/model/OstraModel.h"
#include "app/widgets/OstraLabel.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "tests/app/feed/CommentsTestSupport.h"

namespace commentstest {
namespace {

// Expected widths are measured with the current text measurer and the label's own font instead of
// being written down as numbers, so the tests hold for whatever font is installed.
double widthOf(const std::string& text, const gfx::FontPtr& font) {
    return gfx::TextMeasurer::current().lineWidth(text, *font);
}

// Whether a row is open is kept in the comment, not just in the cell. A cell given a comment made
// with `open` set lays itself out as open at once.
std::shared_ptr<OstraCommentInfo> commentBy(const std::string& name, const std::string& text, bool open = false) {
    auto comment = std::make_shared<OstraCommentInfo>();
    comment->commentId = 77;
    // The comment comes with a user record of its own, so its fields can be filled in without
    // making one first.
    comment->userInfo->userId = kViewerId;
    comment->userInfo->userName = name;
    comment->text = text;
    comment->date = core::Date::now();
    comment->inEditing = open;
    return comment;
}

// A swipe delegate that counts what it hears.
struct SwipeListener : OstraSwipeCellDelegate {
    // The addresses are kept only to be compared with the cell under test; they do not keep a cell
    // alive.
    std::vector<OstraSwipeCell*> actions;
    int entered = 0;
    void tableViewCellAction(OstraSwipeCell& cell) override { actions.push_back(&cell); }
    // This is told when a row opens. Closing a row or tapping its delete button does not add to
    // it.
    void tableViewCellEnterEdit(OstraSwipeCell&) override { ++entered; }
};

class CommentRows : public CommentsTest {
protected:
    // Profiles are not built: a stand-in keeps the keys it is opened with
    // (registered for the whole program, as the feed list's tests do).
    using Profile = fakescreens::FakeScreen<3>;
    void SetUp() override {
        CommentsTest::SetUp();
        fakescreens::registerStandIn<Profile>("RLUserViewController");
    }
};

// ---- The comment row ----

TEST_F(CommentRows, TheTextStartsAfterTheNameBehindTheShortestRunOfBlanksAsWide) {
    const auto font = OstraCommentCell::nameFont();
    // The names are a short one, a long one, one in a wide script and an empty one. Even the empty
    // name is shown as ": ", so there is always some width to make room for.
    for (const std::string name : {"Mo", "aslowtravelleralongtheoldroads", "小林", ""}) {
        SCOPED_TRACE(name);
        const std::string shown = OstraCommentCell::nameText(name);
        EXPECT_EQ(shown, name + ": ");
        const std::string blanks = OstraCommentCell::blanksForName(shown, font);
        ASSERT_FALSE(blanks.empty());
        EXPECT_EQ(blanks.find_first_not_of(' '), std::string::npos);
        // The two checks pin the number of blanks from both sides. If a blank were 4 wide and the
        // name 18, five blanks (20) would do and four (16) would not, so the answer would be 5.
        EXPECT_GE(widthOf(blanks, font), widthOf(shown, font));
        EXPECT_LT(widthOf(blanks.substr(1), font), widthOf(shown, font)) << "one blank fewer is too short";

        auto cell = OstraCommentCell::create();
        cell->setComment(commentBy(name, "Was it crowded?"));
        EXPECT_EQ(cell->nameLabel()->label()->text(), shown);
        // Name and text are two labels laid over each other from the same origin. The leading
        // blanks push the first line past the name, while later lines can use the full width from
        // the left. Dropping the blanks or moving one label would print the text over the name.
        EXPECT_EQ(cell->contentLabel()->label()->text(), blanks + "Was it crowded?");
        EXPECT_EQ(cell->contentLabel()->frame().origin, cell->nameLabel()->frame().origin) << "one origin for both";
        EXPECT_EQ(cell->contentLabel()->frame().origin, (ui::Point{62, 5}));
    }
}

// heightForComment works without a cell, while the cell lays itself out on its own. The test
// computes the text height a third time and holds both to it, since a difference would cut the
// row's lower part or leave a gap.
TEST_F(CommentRows, ARowIsAsHighAsItsTextAtItsWidthAndTwentySevenMore) {
    const std::string longText =
        "We took the long way round and found this place by accident. Nobody else around, just birds and the wind, "
        "and a bench that looked over the whole valley.";
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "closed");
        auto comment = commentBy("aslowtravelleralongtheoldroads", longText, open);
        // A closed row's text runs from x 62 for 243 points, to 305, the same right edge as the
        // reply label's. An open row gives up some of that width to the delete button.
        const double width = open ? OstraCommentCell::kEditingTextWidth : 243;
        const std::string name = OstraCommentCell::nameText(comment->userInfo->userName);
        // The blanks have to be measured along with the text, because they take up room on the
        // first line and can push words on to one more line.
        const std::string text = OstraCommentCell::blanksForName(name, OstraCommentCell::nameFont()) + longText;
        // The height is left unbounded, so that the result is what the text needs at this width
        // and not a limit.
        const double textHeight =
            OstraLabel::sizeForText(text, OstraCommentCell::textFont(), gfx::LineBreakMode::WordWrap, width, DBL_MAX)
                .height;
        EXPECT_DOUBLE_EQ(OstraCommentCell::heightForComment(*comment), textHeight + 27);

        // The row lays its text out as tall, with the date and reply mark under it.
        auto cell = OstraCommentCell::create();
        cell->setComment(comment);
        const auto content = cell->contentLabel()->frame();
        EXPECT_DOUBLE_EQ(content.width(), width);
        EXPECT_DOUBLE_EQ(content.height(), textHeight);
        // The 27 points beyond the text divide up as follows: the text starts at 5 and the date 3
        // below its end, so for a text of height h the date stands at h + 8. That leaves 19 points
        // for it, and the last check of the loop makes sure it fits.
        EXPECT_DOUBLE_EQ(cell->dateLabel()->frame().y(), content.maxY() + 3);
        EXPECT_DOUBLE_EQ(cell->replyImage()->frame().y(), content.maxY() + 3);
        EXPECT_DOUBLE_EQ(cell->replyLabel()->frame().y(), content.maxY() - 3);
        EXPECT_DOUBLE_EQ(cell->replyLabel()->frame().maxX(), 305);
        // The mark is placed leftwards from the label, so a longer translation of "REPLY" moves
        // the mark along with it.
        EXPECT_DOUBLE_EQ(cell->replyImage()->frame().maxX(), cell->replyLabel()->frame().x() - 2.5);
        EXPECT_EQ(cell->replyLabel()->text(), core::localized("REPLY"));
        // In an open row the reply label is faded out and not removed; its frame stays as checked
        // above.
        EXPECT_EQ(cell->replyLabel()->alpha(), open ? 0 : 1);
        EXPECT_EQ(cell->inEditing(), open) << "an open comment opens its row, no finger needed";
        EXPECT_LE(cell->dateLabel()->frame().maxY(), OstraCommentCell::heightForComment(*comment));
    }
    EXPECT_GT(OstraCommentCell::heightForComment(*commentBy("Mo", longText, true)),
              OstraCommentCell::heightForComment(*commentBy("Mo", longText, false)))
        << "the narrower open row needs more lines";
}

// A one-line comment's row is lower than the 50-pt button: opened, the button stays whole inside the row, its
// picture drawn at its size, and it takes the tap at its centre. Opened again in a taller row it is square again.
TEST_F(CommentRows, TheDeleteButtonOfALowRowStaysInsideIt) {
    auto listener = std::make_shared<SwipeListener>();
    auto table = ui::TableView::create({0, 0, 320, 400});
    window->addSubview(table);
    auto cell = OstraCommentCell::create();
    table->addSubview(cell);
    cell->delegate = listener;
    cell->setComment(commentBy("Mo", "Hi"));
    // Without this the swipe below would be ignored and the row would never open.
    cell->setEditable(true);
    // The first height is below the button's 50 points and the second above it, so the button must
    // come out 41 high and then 50. Taking the low row first shows that the shrunken height does
    // not stick.
    for (double height : {41.0, 60.0}) {
        SCOPED_TRACE(height);
        // The row is closed whenever its height changes here, as each pass ends with a swipe to
        // the right. The button is thus checked as a fresh opening sizes it.
        cell->setFrame({0, 0, 320, height});
        ui::sim::swipe(cell, ui::SwipeDirectionLeft);
        ASSERT_TRUE(cell->inEditing());
        window->layoutIfNeeded();
        // The button does not lie directly in the cell, so its rectangle is converted before it is
        // compared with the row's bounds.
        const ui::Rect button = cell->deleteButton->convertRectToView(cell->deleteButton->bounds(), cell);
        // A rectangle equals its intersection with another only if it lies wholly inside it, so
        // this is a containment check. The one for the picture works the same way.
        EXPECT_EQ(cell->bounds().intersection(button), button) << "cut by the row";
        EXPECT_DOUBLE_EQ(button.height(), std::min(50.0, height));
        const auto picture = cell->deleteButton->imageView()->frame();
        EXPECT_EQ(picture.size, (ui::Size{20, 20}));
        EXPECT_EQ(cell->deleteButton->bounds().intersection(picture), picture);
        // One listener serves both passes, so the tap is measured as a difference and not against
        // a fixed count.
        const size_t before = listener->actions.size();
        ASSERT_TRUE(ui::sim::tap(cell->deleteButton));
        EXPECT_EQ(listener->actions.size(), before + 1);
        ui::sim::swipe(cell, ui::SwipeDirectionRight);
        ASSERT_FALSE(cell->inEditing());
    }
}

// One cell goes through its states in turn: locked, open, asked to delete with and without a
// delegate, and closed again. Each step relies on the state the one before it left, so the order
// matters.
TEST_F(CommentRows, OnlyAnEditableRowOpensAndItsDeleteButtonAsksTheDelegate) {
    auto listener = std::make_shared<SwipeListener>();
    auto table = ui::TableView::create({0, 0, 320, 400});
    window->addSubview(table);
    auto cell = OstraCommentCell::create();
    cell->setFrame({0, 0, 320, 60});
    table->addSubview(cell);
    cell->delegate = listener;
    auto comment = commentBy("Mo", "Safe travels!");
    cell->setComment(comment);

    ui::sim::swipe(cell, ui::SwipeDirectionLeft);
    EXPECT_FALSE(cell->inEditing()) << "not editable: swipes are ignored";
    // The cell writes its state through to the comment, and heightForComment reads it there. If
    // the two came apart, the list would give the row a height that does not fit its layout.
    EXPECT_FALSE(comment->inEditing);

    cell->setEditable(true);
    ui::sim::swipe(cell, ui::SwipeDirectionLeft);
    ASSERT_TRUE(cell->inEditing());
    EXPECT_TRUE(comment->inEditing);
    // One call after two swipes: the swipe on the locked row told the delegate nothing.
    EXPECT_EQ(listener->entered, 1);
    EXPECT_EQ(cell->deleteButton->superview(), cell->accessoryView());
    // At 60 points this row has room for the full square; only a row lower than 50 makes the
    // button shorter.
    EXPECT_EQ(cell->deleteButton->frame().size, (ui::Size{50, 50}));
    // The picture is drawn at its own size, inside the button.
    window->layoutIfNeeded();
    const auto picture = cell->deleteButton->imageView()->frame();
    EXPECT_FALSE(cell->deleteButton->imageView()->isHidden());
    EXPECT_EQ(picture.size, (ui::Size{20, 20}));
    EXPECT_EQ(cell->deleteButton->bounds().intersection(picture), picture);
    // The open button keeps clear of the text: neither its picture nor its frame meets it.
    const auto text = cell->convertRectFromView(cell->contentLabel()->frame(), cell->contentView());
    // The text lies in the content view and the button in the accessory view. Their frames can be
    // compared only after both are brought into the cell's coordinates.
    const auto button = cell->convertRectFromView(cell->deleteButton->frame(), cell->deleteButton->superview());
    EXPECT_LT(text.maxX(), button.minX()) << "text to " << text.maxX() << ", button from " << button.minX();
    // The picture's frame is relative to the button, so the button's left edge is added to it.
    // Eight points must stay free between text and picture.
    EXPECT_LT(text.maxX(), button.minX() + picture.minX() - 8) << "a gap before the picture";
    EXPECT_EQ(cell->replyImage()->alpha(), 0);

    ASSERT_TRUE(ui::sim::tap(cell->deleteButton));
    // The delegate hears of the tap with the cell itself as argument. Removing the comment is left
    // to it, so the row stays open with its comment until the delegate acts.
    ASSERT_EQ(listener->actions.size(), 1u);
    EXPECT_EQ(listener->actions[0], cell.get());
    EXPECT_TRUE(cell->inEditing()) << "the row removes nothing itself";

    // Without a delegate the button does nothing.
    cell->delegate.reset();
    ASSERT_TRUE(ui::sim::tap(cell->deleteButton));
    EXPECT_EQ(listener->actions.size(), 1u);
    EXPECT_EQ(cell->comment(), comment);

    // A second swipe closes it.
    ui::sim::swipe(cell, ui::SwipeDirectionRight);
    EXPECT_FALSE(cell->inEditing());
    EXPECT_FALSE(comment->inEditing);
    // Closing gives the text its full width back and shows the reply mark again, so nothing of the
    // open layout remains.
    EXPECT_DOUBLE_EQ(cell->contentLabel()->frame().width(), 243);
    EXPECT_EQ(cell->replyImage()->alpha(), 1);
}

TEST_F(CommentRows, TheAvatarOpensTheAuthorsProfileOnlyInsideANavigationController) {
    auto cell = OstraCommentCell::create();
    auto comment = commentBy("Mo", "Beautiful colours.");
    cell->setComment(comment);
    // This controller belongs to no navigation controller, so there is nowhere to push a profile.
    // The tap still lands on the button but must open nothing.
    auto loose = std::make_shared<ui::ViewController>();
    cell->setViewController(loose);
    ASSERT_TRUE(ui::sim::tap(cell->avatarBtn()));
    // Time is run on before looking, so that a screen pushed by mistake would have arrived by
    // then.
    rltest::advance(1);
    EXPECT_EQ(nav->topViewController(), first);

    cell->setViewController(first);
    ASSERT_TRUE(ui::sim::tap(cell->avatarBtn()));
    rltest::advance(1);
    auto profile = std::dynamic_pointer_cast<Profile>(nav->topViewController());
    ASSERT_TRUE(profile);
    // The profile gets the very user object the comment holds; the check compares pointers, so an
    // equal copy would fail.
    EXPECT_EQ(profile->object<OstraUserInfo>("userInfo"), comment->userInfo);
}

TEST_F(CommentRows, ACommentsTimeIsTheAppsRelativeDateAndFitsItsLabel) {
    // 9 October 2014, 17:18 in the device's zone: another year, so the whole date.
    const auto october = DateFormat::dateWithDateFormat("2014-10-09 17:18", "yyyy-MM-dd HH:mm");
    ASSERT_TRUE(october);
    // The first date has a fixed text to compare with. The text for "now" depends on the clock, so
    // an empty expectation skips that check and leaves the comparison with the model's own format
    // and the fit in the label.
    for (const auto& [when, expected] : {std::pair{*october, std::string("2014 Oct 9 17:18")},
                                         std::pair{core::Date::now(), std::string()}}) {
        auto comment = commentBy("Mo", "Was it crowded?");
        comment->date = when;
        auto cell = OstraCommentCell::create();
        cell->setComment(comment);
        const std::string shown = cell->dateLabel()->text();
        if (!expected.empty()) {
            EXPECT_EQ(shown, expected);
        }
        EXPECT_EQ(shown, OstraModel::sharedInstance()->stringFromDate(when).value_or("")) << "one format for comments";
        // The label must be wide enough for both forms; one that is too narrow would cut the date
        // short.
        EXPECT_LE(widthOf(shown, cell->dateLabel()->font()), cell->dateLabel()->frame().width()) << shown;
    }
}

// ---- The likers row ----

TEST_F(CommentRows, TheLikersRowIsShortWithoutLikesAndShowsAtMostSixAvatars) {
    auto row = OstraLikeViewController::initWithDefaultView();
    std::vector<std::shared_ptr<OstraUserInfo>> seven;
    // The ids 20 to 26 make seven users, one more than the row has places for.
    for (uint64_t id = 20; id < 27; ++id) seven.push_back(OstraUserInfo::userInfoFromDict(userJson(id)));

    row->setUsers(seven);
    // The like count alone decides about height and avatars. With seven users set but a count of 0
    // the row stays at 36 points and hides the list.
    row->setLikeCount(0);
    EXPECT_DOUBLE_EQ(row->height(), 36);
    EXPECT_EQ(row->view()->frame().size, (ui::Size{320, 36}));
    EXPECT_TRUE(row->avatarListView->isHidden()) << "no avatars at 0, even with likers listed";

    row->setLikeCount(7);
    EXPECT_DOUBLE_EQ(row->height(), 80);
    EXPECT_EQ(row->view()->frame().size, (ui::Size{320, 80}));
    EXPECT_FALSE(row->avatarListView->isHidden());
    // The number carries a trailing blank, and the word stands in a label of its own that starts
    // where this one ends. Together they read "7 likes" without any extra spacing in the layout.
    EXPECT_EQ(row->label->text(), "7 ");
    EXPECT_EQ(row->label->frame().origin, (ui::Point{15, 2}));
    EXPECT_DOUBLE_EQ(row->count->frame().x(), row->label->frame().maxX());
    EXPECT_EQ(row->count->text(), "likes");
    // The count changes the wording while the seven users stay as they are: the two values are set
    // independently, and neither is derived from the other.
    row->setLikeCount(1);
    EXPECT_EQ(row->label->text(), "1 ");
    EXPECT_EQ(row->count->text(), "like") << "one like, one form";
    row->setLikeCount(7);
    for (size_t slot = 0; slot < 6; ++slot) EXPECT_TRUE(row->avatars[slot]->image()) << "slot " << slot;
    EXPECT_EQ(row->users().size(), 7u) << "all kept; six shown";

    // The same list again changes nothing.
    auto marker = std::make_shared<gfx::Image>(gfx::Image::fromColor(gfx::Color::red().rgba(), 4, 4));
    // The marker is put in behind the row's back. If setUsers filled the slots again for an equal
    // list, the marker would be replaced and the check below would fail.
    row->avatars[0]->setImage(marker);
    row->setUsers(seven);
    EXPECT_EQ(row->avatars[0]->image(), marker);

    // Two likers left: every later slot is emptied.
    row->setUsers({seven[0], seven[1]});
    EXPECT_TRUE(row->avatars[0]->image());
    EXPECT_TRUE(row->avatars[1]->image());
    // These slots held pictures of the longer list, so they have to be cleared actively; otherwise
    // users who are gone would still be shown.
    for (size_t slot = 2; slot < 6; ++slot) EXPECT_FALSE(row->avatars[slot]->image()) << "slot " << slot;
}

TEST_F(CommentRows, ALikersAvatarOpensTheirProfileAndAnEmptySlotNothing) {
    auto row = OstraLikeViewController::initWithDefaultView();
    // The count is needed besides the users, since at 0 the whole list of avatars is hidden and no
    // tap could reach it.
    row->setLikeCount(2);
    row->setUsers(
        {OstraUserInfo::userInfoFromDict(userJson(kOtherId)), OstraUserInfo::userInfoFromDict(userJson(kViewerId))});
    window->addSubview(row->view());
    // The fifth slot shows nothing, and a finger there meets no button.
    EXPECT_FALSE(ui::sim::isHittable(row->avatarButtons[4]));
    // The button of an empty slot cannot be hit, so the tap goes to the list at the place where
    // that button lies.
    const auto slot = row->avatarButtons[4]->frame();
    ASSERT_TRUE(ui::sim::tap(row->avatarListView, ui::Point(slot.midX(), slot.midY())));
    rltest::advance(1);
    EXPECT_EQ(nav->topViewController(), first) << "no user in that slot";
    ASSERT_TRUE(ui::sim::tap(row->avatarButtons[1]));
    rltest::advance(1);
    auto profile = std::dynamic_pointer_cast<Profile>(nav->topViewController());
    ASSERT_TRUE(profile);
    // Button, avatar and user share one index: the second button must open the second user.
    EXPECT_EQ(profile->object<OstraUserInfo>("userInfo"), row->users()[1]);
}

// ---- The like and comment counters ----

struct CounterListener : OstraLikeCommentViewDelegate {
    int likes = 0, comments = 0;
    void likeButtonClicked() override { ++likes; }
    void commentButtonClicked() override { ++comments; }
};

TEST_F(CommentRows, TheCountersSizeTheirPillsByTheirCounts) {
    auto view = OstraLikeCommentView::create();
    // Counts 0 and 0: two bare pills.
    EXPECT_EQ(view->likeBtn()->frame(), (ui::Rect{10, 10, 42, 29}));
    // A bare pill is 42 by 29 with a margin of 10 around it. The second one starts at 10 + 42 + 10
    // = 62, and the view ends up 62 + 42 + 10 = 114 wide and 10 + 29 + 10 = 49 high.
    EXPECT_EQ(view->commentBtn()->frame(), (ui::Rect{62, 10, 42, 29}));
    EXPECT_EQ(view->frame().size, (ui::Size{114, 49}));
    EXPECT_TRUE(view->likeLabel()->isHidden());
    EXPECT_TRUE(view->commentLabel()->isHidden());
    EXPECT_EQ(view->likeImageName(), "float_like.png");
    EXPECT_EQ(view->commentImageName(), "float_comment.png");
    // The larger button reaches from the view's left edge to the pill's right edge, 10 + 42 = 52,
    // over the full height, so the margin takes taps as well.
    EXPECT_EQ(view->biggerLikeBtn()->frame(), (ui::Rect{0, 0, 52, 49}));

    view->setLikeCount(123);
    view->setCommentCount(7);
    // Widths are rounded up to whole points, so that the digits are not cut and the frames stay on
    // whole numbers.
    const double w = std::ceil(widthOf("123", view->likeLabel()->font()));
    const double w2 = std::ceil(widthOf("7", view->commentLabel()->font()));
    EXPECT_EQ(view->likeBtn()->frame(), (ui::Rect{10, 10, w + 37, 29}));
    // With a count the pill is the text width plus 37, and the next one starts only a point after
    // it. For a text 20 wide the like pill runs from 10 to 67 and the comment pill starts at 68,
    // unlike the gap of 10 between bare pills.
    EXPECT_EQ(view->commentBtn()->frame(), (ui::Rect{10 + w + 38, 10, w2 + 37, 29}));
    EXPECT_EQ(view->likeLabel()->text(), "123");
    EXPECT_DOUBLE_EQ(view->likeLabel()->frame().width(), w);
    EXPECT_EQ(view->likeImageName(), "float_likes.png");
    EXPECT_EQ(view->commentImageName(), "float_comments.png");
    EXPECT_EQ(view->biggerLikeBtn()->frame(), (ui::Rect{0, 0, w + 37 + 10, 49}));
    // This button starts at its own pill's left edge, not 10 before it, so that it does not reach
    // over the like pill. Its extra 10 are the margin on the right.
    EXPECT_EQ(view->biggerCommentBtn()->frame(), (ui::Rect{10 + w + 38, 0, w2 + 37 + 10, 49}));
    // For texts 20 and 7 wide this comes to 10 + 20 + 38 + 7 + 37 + 10 = 122.
    EXPECT_DOUBLE_EQ(view->frame().width(), 10 + w + 38 + w2 + 37 + 10);
    // The larger buttons lie under the pills.
    const auto parts = view->subviews();
    // Subviews are listed from back to front. The larger buttons come first, so each pill lies
    // above them and is the first to take a finger that lands on it.
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0], view->biggerLikeBtn());
    EXPECT_EQ(parts[3], view->commentBtn());
}

// The setter is not a plain store: with nobody signed in a true is dropped. After signing in it
// has to be set again, as the loop does.
TEST_F(CommentRows, TheLikedLookNeedsASignedInUser) {
    auto view = OstraLikeCommentView::create();
    view->setIsRecommended(true);
    EXPECT_FALSE(view->isRecommended()) << "nobody signed in";
    EXPECT_EQ(view->likeImageName(), "float_like.png");
    signIn(kViewerId);
    // The liked picture goes before the one chosen by count. At 5 likes it is still the
    // highlighted one and not the "likes" picture.
    for (int likes : {0, 5}) {
        view->setLikeCount(likes);
        view->setIsRecommended(true);
        EXPECT_TRUE(view->isRecommended());
        EXPECT_EQ(view->likeImageName(), "float_like_highlight.png") << likes;
    }
}

TEST_F(CommentRows, ATapBesideAPillInsideItsLargerButtonStillCounts) {
    auto listener = std::make_shared<CounterListener>();
    auto view = OstraLikeCommentView::create();
    view->delegate = listener;
    // Only the position changes; the size the view worked out from its counts is kept, so the
    // frames of its buttons still fit.
    view->setFrame({20, 100, view->frame().width(), view->frame().height()});
    window->addSubview(view);
    // Above the like pill, inside its larger button.
    ASSERT_TRUE(ui::sim::tap(view, ui::Point{20, 4}));
    // The pill covers y 10 to 39, so a tap at y 4 misses it but falls within the larger button's 0
    // to 49. The tap at y 45 does the same below the comment pill.
    EXPECT_EQ(listener->likes, 1);
    // Below the comment pill.
    ASSERT_TRUE(ui::sim::tap(view, ui::Point{view->commentBtn()->frame().midX(), 45}));
    EXPECT_EQ(listener->comments, 1);
    // Without a delegate nothing is told.
    view->delegate.reset();
    ASSERT_TRUE(ui::sim::tap(view, ui::Point{20, 4}));
    // The button still takes the tap, as tap() reports success, but with the delegate gone the
    // count stays where it was.
    EXPECT_EQ(listener->likes, 1);
}

}  // namespace
}  // namespace commentstest

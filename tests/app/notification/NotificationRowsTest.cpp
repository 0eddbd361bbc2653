// The notification rows: which row and reuse identifier each type gets, the
// row heights of every rule, the texts rows show, the relation button of new
// followers, the trip-update row's photos and badge, and the filter menu.
#include <cmath>
#include <regex>

#include "app/category/UIFont+Gotham.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/notification/OstraNotificationCell.h"
#include "app/notification/RLNotificationFilter.h"
#include "app/notification/RLNotificationSelectionDialog.h"
#include "app/notification/RLTripNotificationCell.h"
#include "app/widgets/OstraLabel.h"
#include "app/widgets/RLCompositeButton.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "tests/app/notification/InboxTestSupport.h"
#include "tests/app/shell/FakeScreens.h"

namespace inboxtest {
namespace {

// t of the height rules, measured here the way a row lays the quote out.
double quoted(const std::string& text) {
    // The quotation marks are measured along with the text, because they take room on the line and
    // can push the last word onto another one. The width of 212 is part of the rule: another width
    // would break the lines elsewhere and give another height.
    return OstraLabel::sizeForText("“" + text + "”", Gotham::defaultWithSize(12), gfx::LineBreakMode::WordWrap, 212, 0)
        .height;
}

// Height of a text wrapped at 226 points and rounded up to whole points. The limit of 100000
// leaves the height open, so only the width decides where lines break.
// HeightsFollowTheRuleOfEachType uses it for the passport rows.
double wrapped226(const std::string& text) {
    return std::ceil(gfx::TextMeasurer::current()
                         .sizeOfText(text, *Gotham::defaultWithSize(12), {226, 100000}, gfx::LineBreakMode::WordWrap)
                         .height);
}

// Long enough to need several lines in the bubble. The height tests rely on that and check it
// against the short comment.
const std::string kLongComment =
    "We took the early ferry and the whole bay was ours for an hour, which made the cold worth every minute of it.";

// Has a photo and no text, while textWaypoint has a text and no photo. Rows choose between photo
// and text bubble by this, and the height rules add 137 for one and 83 for the other.
Json photoWaypoint() {
    return {{"id", 11}, {"trip_id", 5}, {"photo", "http://127.0.0.1:9/p.jpg"}, {"trip_name", "Coast"}};
}
// The text is repeated literally in the height of type 8 and in the bubble check of
// WaypointRowsShowThePhotoOrTheTextBubble, so a change here has to be made there too.
Json textWaypoint() { return {{"id", 12}, {"trip_id", 5}, {"text", "Rain all day."}, {"trip_name", "Coast"}}; }
Json tripJson(const std::string& name = "Lhasa") { return {{"id", 5}, {"name", name}}; }
Json commentJson(const std::string& text) { return {{"id", 90}, {"content", text}}; }

// Rows are built through the same factory for each test and then read through their public parts.
// Tests that only look at texts and frames need no server; the follow tests set an answer on the
// fixture's server first.
class NotificationRows : public InboxTest {
protected:
    // As wide as the phone rows the expected frames assume, 320 points. It serves the factory for
    // reuse identifiers and is not placed in the window.
    std::shared_ptr<ui::TableView> table = ui::TableView::create({0, 0, 320, 480});

    // `first` is handed over as the screen the row belongs to. It is the root of the navigation
    // stack, where the avatar test later looks for the pushed profile.
    std::shared_ptr<ui::TableViewCell> render(const std::shared_ptr<OstraNotificationInfo>& n) {
        return OstraNotificationCellFactory::renderCellForNotification(n, *table, first);
    }
    template <class T>
    std::shared_ptr<T> renderAs(const std::shared_ptr<OstraNotificationInfo>& n) {
        // The cast checks the row class. gtest's ASSERT macros only work in functions returning
        // void, so a wrong class is recorded with EXPECT and the null pointer is returned to the
        // caller.
        auto cell = std::dynamic_pointer_cast<T>(render(n));
        EXPECT_TRUE(cell) << "type " << n->type;
        return cell;
    }
};

TEST_F(NotificationRows, EachTypeGetsItsRowClassAndReuseIdentifier) {
    struct Case {
        int type;
        Json extra;
        const char* identifier;
        const char* rowClass;
    };
    // Type alone does not settle the row: 11 gives a trip comment row when it carries a trip and a
    // waypoint row when it carries a waypoint. Type 25 shares its class with 18 but has an
    // identifier of its own, so the two are not reused for each other. Types without a row of
    // their own fall to "unknowType".
    const Case cases[] = {
        {1, {{"waypoint", photoWaypoint()}}, "waypoint", "OstraNotificationCellWaypoint"},
        {2, {{"waypoint", textWaypoint()}}, "waypoint", "OstraNotificationCellWaypoint"},
        {3, {{"trip", tripJson()}}, "trip", "OstraNotificationCellTrip"},
        {4, {{"waypoint", photoWaypoint()}}, "waypoint", "OstraNotificationCellWaypoint"},
        {6, Json::object(), "unknowType", "OstraNotificationCellUnknow"},
        {7, Json::object(), "newfan", "OstraNotificationCellNewFan"},
        {8, {{"trip", tripJson()}}, "RLTripNotificationCell", "RLTripNotificationCell"},
        {10, {{"trip", tripJson()}}, "trip", "OstraNotificationCellTrip"},
        {11, {{"trip", tripJson()}}, "tripcomment", "OstraNotificationCellTripComment"},
        {11, {{"waypoint", textWaypoint()}}, "waypoint", "OstraNotificationCellWaypoint"},
        {13, Json::object(), "newfan", "OstraNotificationCellNewFan"},
        {16, {{"message", "hi"}}, "messagenoti", "OstraNotificationCellPrivateMessage"},
        {17, Json::object(), "newpassport", "OstraNotificationCellNewPassport"},
        {18, {{"trip", tripJson()}}, "tripcomment", "OstraNotificationCellTripComment"},
        {20, Json::object(), "textwithphoto", "OstraNotificationCellTextWithPhoto"},
        {21, Json::object(), "unknowType", "OstraNotificationCellUnknow"},
        {24, Json::object(), "newfan", "OstraNotificationCellNewFan"},
        {25, {{"title", "story"}}, "storycomment", "OstraNotificationCellTripComment"},
        {0, Json::object(), "unknowType", "OstraNotificationCellUnknow"},
        {26, Json::object(), "unknowType", "OstraNotificationCellUnknow"},
    };
    for (const auto& c : cases) {
        auto n = notification(c.type, c.extra);
        auto cell = render(n);
        ASSERT_TRUE(cell) << "type " << c.type;
        EXPECT_EQ(cell->reuseIdentifier(), c.identifier) << "type " << c.type;
        EXPECT_EQ(cell->className(), c.rowClass) << "type " << c.type;
    }
}

// Every label of a row and the rows inside it.
void rowLabels(const std::shared_ptr<ui::View>& view, std::vector<std::shared_ptr<ui::Label>>& out) {
    // A hidden view ends the walk for everything below it, so labels in a hidden container are not
    // counted even when their own hidden flag is off. That matters for rows that hold several
    // forms and show one.
    if (!view || view->isHidden()) return;
    if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) out.push_back(label);
    for (const auto& sub : view->subviews()) rowLabels(sub, out);
}

TEST_F(NotificationRows, EveryKindShowsItsTimeAsMonthDayAndTimeWhole) {
    // 2 June 2014, 08:07 UTC for id 7: a date whose month and day have two digits each way round.
    const std::regex monthDayTime(R"([0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2})");
    // The id also sets the date, one minute for each step: ids 1001 to 1018 give 00:41 to 00:58
    // UTC on 3 June 2014, so the texts differ from row to row.
    for (int type : {1, 3, 7, 8, 9, 10, 16, 17, 18}) {
        SCOPED_TRACE(type);
        // One set of fields serves all the types in the loop; each row takes what its type needs.
        Json extra = {{"trip", tripJson("Lhasa")}, {"waypoint", photoWaypoint()}, {"comment", commentJson("Hi")},
                      {"message", "hi"}, {"passport", {{"code", "FR"}}}};
        auto cell = render(notification(type, extra, 1000 + type));
        ASSERT_TRUE(cell);
        // Frames are compared below, and they are only settled after a layout pass.
        cell->layoutIfNeeded();
        std::vector<std::shared_ptr<ui::Label>> labels;
        rowLabels(cell, labels);
        int dates = 0;
        for (const auto& label : labels) {
            // regex_match wants the whole text to fit the pattern, so a label that merely contains
            // a time, or shows it with something added, is not counted as the date.
            if (!std::regex_match(label->text(), monthDayTime)) continue;
            ++dates;
            // The width of the text on one line is compared with the width the label got. Rounding
            // up keeps a fraction of a point from passing as enough room.
            const double needed = gfx::TextMeasurer::current().lineWidth(label->text(), *label->font());
            EXPECT_LE(std::ceil(needed), label->frame().width()) << label->text() << " is cut";
            EXPECT_LE(label->frame().maxX(), cell->bounds().width());
        }
        // Exactly one: zero would mean the time is hidden or written in another form, two would
        // mean it is shown twice.
        EXPECT_EQ(dates, 1) << "one time per row, as month, day and time";
    }
}

TEST_F(NotificationRows, HeightsFollowTheRuleOfEachType) {
    // Set explicitly, because the flag lives in the shared model and the fallback rows depend on
    // it: 121 here and 95 at the end of the test.
    OstraModel::sharedInstance()->chinese = false;
    const std::string shortComment = "Nice!";
    struct Case {
        int type;
        Json extra;
        double height;
    };
    // Rows with a comment are the quote's height plus 37 plus 137 for a photo or 83 for a text or
    // trip. Likes have no quote and are fixed, 194 and 140, which is the same difference of 54.
    // The short rows are 59 high. Type 8 adds the height of its text and 10 to that, and a cover
    // adds 135 to a system message.
    const Case cases[] = {
        {1, {{"waypoint", photoWaypoint()}, {"comment", commentJson(shortComment)}}, quoted(shortComment) + 37 + 137},
        {1, {{"waypoint", photoWaypoint()}, {"comment", commentJson(kLongComment)}}, quoted(kLongComment) + 37 + 137},
        {2, {{"waypoint", textWaypoint()}, {"comment", commentJson(kLongComment)}}, quoted(kLongComment) + 37 + 83},
        {11, {{"waypoint", photoWaypoint()}, {"comment", commentJson(shortComment)}}, quoted(shortComment) + 37 + 137},
        {11, {{"trip", tripJson()}, {"comment", commentJson(shortComment)}}, quoted(shortComment) + 37 + 83},
        {4, {{"waypoint", photoWaypoint()}}, 194},
        {5, {{"waypoint", textWaypoint()}}, 140},
        {13, Json::object(), 145},
        {16, Json::object(), 145},
        {18, {{"trip", tripJson()}}, 145},
        {25, Json::object(), 145},
        {3, {{"trip", tripJson()}}, 59},
        {7, Json::object(), 59},
        {10, {{"trip", tripJson()}}, 59},
        {14, Json::object(), 59},
        {15, Json::object(), 59},
        {22, Json::object(), 59},
        {23, Json::object(), 59},
        {24, Json::object(), 59},
        {8, Json::object(), 59},
        {8, {{"waypoint", textWaypoint()}}, 59 + std::ceil(OstraLabel::sizeForText("Rain all day.",
                                                                                   gfx::Font::systemFontOfSize(12),
                                                                                   gfx::LineBreakMode::WordWrap, 209, 80)
                                                               .height) +
                                                10},
        {9, {{"waypoints", {{"items", Json::array({photoWaypoint()})}, {"count", 1}}}}, 140},
        {17, {{"passport", {{"code", "JP"}}}}, 100 + wrapped226(core::localized("CONGRATS_NEW_PASSPORT_COUNTRY"))},
        // A one-line message without a picture: as high as the shortest rows, which hold the avatar.
        {20, {{"message", "Hello"}}, 59},
        {20, {{"message", kLongComment + " " + kLongComment}}, quoted(kLongComment + " " + kLongComment) + 37},
        {20, {{"system_message", {{"content", "Hello"}, {"cover", "http://127.0.0.1:9/c.jpg"}}}}, quoted("Hello") + 37 + 135},
        {0, Json::object(), 121},
        {26, Json::object(), 121},
    };
    for (const auto& c : cases) {
        auto n = notification(c.type, c.extra);
        // The height is computed from the notification alone, before any row exists, as a list
        // needs it. It therefore has to agree with the layout the rows do later, which
        // EveryKindHoldsItsAvatarWhole checks.
        EXPECT_DOUBLE_EQ(OstraNotificationCellBase::heightForNotification(*n), c.height) << "type " << c.type;
    }
    // Guards the cases above: if both comments measured the same, the rows with the long one would
    // prove nothing about wrapping.
    EXPECT_GT(quoted(kLongComment), quoted(shortComment)) << "a longer comment makes the row higher";
    // The fallback row is shorter in a Chinese interface.
    OstraModel::sharedInstance()->chinese = true;
    for (int type : {0, 6, 26})
        EXPECT_DOUBLE_EQ(OstraNotificationCellBase::heightForNotification(*notification(type)), 95) << type;
}

// Every kind of row, at the height the list gives it, holds its avatar,
// its name and its time whole.
TEST_F(NotificationRows, EveryKindHoldsItsAvatarWhole) {
    // Each pair is a type and the content it needs to fill its row. Type 20 appears twice, with a
    // plain message and with a system message that has an address, because the two are filled from
    // different fields.
    const std::pair<int, Json> kinds[] = {
        {1, {{"waypoint", photoWaypoint()}, {"comment", commentJson("Nice")}}},
        {2, {{"waypoint", textWaypoint()}, {"comment", commentJson("Nice")}}},
        {3, {{"trip", tripJson()}}},
        {4, {{"waypoint", photoWaypoint()}}},
        {5, {{"waypoint", textWaypoint()}}},
        {7, Json::object()},
        {10, {{"trip", tripJson()}}},
        {11, {{"trip", tripJson()}, {"comment", commentJson("Thanks")}}},
        {13, Json::object()},
        {16, {{"message", "Hi"}}},
        {17, {{"passport", {{"code", "HK"}}}}},
        {18, {{"trip", tripJson()}, {"comment", commentJson("Lovely")}}},
        {20, {{"message", "Hello"}}},
        {20, {{"system_message", {{"content", "Hello"}, {"url", "http://127.0.0.1:9/news/"}}}}},
        {22, Json::object()},
        {25, {{"title", "replied"}, {"comment", commentJson("A story")}}},
        {26, Json::object()},
    };
    int id = 100;
    for (const auto& [type, extra] : kinds) {
        auto n = notification(type, extra, id++);
        // Cast to the common base, since avatar, name and date are read from there whatever the
        // kind of row.
        auto row = std::dynamic_pointer_cast<OstraNotificationCellBase>(render(n));
        ASSERT_TRUE(row) << "type " << type;
        const double height = OstraNotificationCellBase::heightForNotification(*n);
        // No list is running here, so the row gets the computed height by hand. This has to come
        // before the layout, which places the parts within that frame.
        row->setFrame({0, 0, 320, height});
        row->layoutIfNeeded();
        for (const auto& view : std::vector<std::shared_ptr<ui::View>>{row->avatar, row->username, row->dateLabel}) {
            // The parts may sit inside other views, so their bounds are converted to the row's
            // coordinates first; their own frames would be relative to their parents.
            const ui::Rect inRow = view->convertRectToView(view->bounds(), row);
            EXPECT_LE(inRow.maxY(), height) << "type " << type << ": " << view->className() << " cut at the row's end";
        }
    }
}

TEST_F(NotificationRows, TextsOfTheRows) {
    // A comment on a trip quotes the trip's name in corner brackets.
    auto tripComment = renderAs<OstraNotificationCellTripComment>(
        notification(18, {{"trip", tripJson("Lhasa")}, {"comment", commentJson("Beautiful")}}));
    EXPECT_EQ(tripComment->action->text(), core::localized("COMMENT_YOUR_TRIP") + ": “Lhasa”");
    EXPECT_EQ(tripComment->textlabel->text(), "Beautiful");
    // The row has a relation button, but a comment on a trip is no occasion to follow someone, so
    // it must stay hidden.
    EXPECT_TRUE(tripComment->relationButton->isHidden());

    // A reply on a trip: the action ends in a colon, the comment in the bubble.
    auto reply = renderAs<OstraNotificationCellTripComment>(
        notification(11, {{"trip", tripJson()}, {"comment", commentJson("See you there")}}));
    EXPECT_EQ(reply->action->text(), core::localized("REPLY_YOUR_TRIP_COMMENT") + ":");
    EXPECT_EQ(reply->textlabel->text(), "See you there");
    // The bubble hangs 3 points below the action and so moves down with it when the action takes
    // more lines.
    EXPECT_DOUBLE_EQ(reply->textBackground->frame().y(), reply->action->frame().maxY() + 3);

    // A private message without text: an empty bubble.
    auto message = renderAs<OstraNotificationCellPrivateMessage>(notification(16));
    // The missing message reads as an empty text, and the bubble stays visible instead of being
    // dropped from the row.
    EXPECT_EQ(message->textlabel->text(), "");
    EXPECT_FALSE(message->textBackground->isHidden());

    // Passports: Macao is an area, Japan a country; a friend's names the friend.
    auto area = renderAs<OstraNotificationCellNewPassport>(notification(
        19, {{"passport", {{"code", "MO"}}}, {"ext_user", userJson(4)}}, 8));
    // The friend is ext_user, not the sender: user 4 gives "user4" in the text. The code MO
    // selects the area wording, while FR below selects the country wording.
    EXPECT_EQ(area->action->text(), core::format(core::localized("FRIEND_NEW_PASSPORT_AREA"), "user4"));
    // The title names the system and not from_user, although the notification has a sender.
    EXPECT_EQ(area->username->text(), core::localized("SYSTEM_NOTIFICATION"));
    auto country = renderAs<OstraNotificationCellNewPassport>(
        notification(19, {{"passport", {{"code", "FR"}}}, {"ext_user", userJson(4)}}, 9));
    EXPECT_EQ(country->action->text(), core::format(core::localized("FRIEND_NEW_PASSPORT_COUNTRY"), "user4"));
    for (const auto& row : {area, country}) {
        // An empty date could have a frame without width, and the comparison below would then say
        // nothing about a real one.
        ASSERT_FALSE(row->dateLabel->text().empty());
        EXPECT_LE(row->username->frame().maxX(), row->dateLabel->frame().x()) << "the title stops before the date";
        // With practically unlimited room, sizeThatFits gives the width the title wants. If that
        // is more than its frame, the title would be shortened on screen.
        EXPECT_LE(row->username->sizeThatFits({1e6, 1e6}).width, row->username->frame().width()) << "the title is cut";
    }

    // A trip row names the trip after the action, on the same line.
    auto trip = renderAs<OstraNotificationCellTrip>(notification(3, {{"trip", tripJson("Coast road")}}));
    EXPECT_EQ(trip->tripName->text(), "Coast road");
    // The name starts 2 points after the action and fills the rest of the line up to the date's
    // right edge, so a longer action leaves less room for the name.
    EXPECT_DOUBLE_EQ(trip->tripName->frame().x(), trip->action->frame().maxX() + 2);
    EXPECT_DOUBLE_EQ(trip->tripName->frame().maxX(), OstraNotificationCellBase::kDateRight);

    // The name stops 10 points before the date, which ends at 282.
    EXPECT_DOUBLE_EQ(trip->dateLabel->frame().maxX(), 282);
    EXPECT_DOUBLE_EQ(trip->username->frame().maxX(), trip->dateLabel->frame().x() - 10);

    // Unknown kinds show the fixed note.
    auto unknown = renderAs<OstraNotificationCellUnknow>(notification(26));
    EXPECT_EQ(unknown->textView->text(), core::localized("UNKNOW_NOTIFICATION_TYPE_INFO"));
}

TEST_F(NotificationRows, WaypointRowsShowThePhotoOrTheTextBubble) {
    auto photo = renderAs<OstraNotificationCellWaypoint>(
        notification(1, {{"waypoint", photoWaypoint()}, {"comment", commentJson("Nice")}}));
    EXPECT_FALSE(photo->photoBackground->isHidden());
    EXPECT_TRUE(photo->textBackground->isHidden());
    // The photo sits below the comment: its top is the comment's height plus 34 plus a gap of 3. A
    // longer comment pushes it down, which is why the row height is built on the quote's height as
    // well.
    EXPECT_DOUBLE_EQ(photo->photoBackground->frame().y(), photo->comment->frame().height() + 34 + 3);

    auto like = renderAs<OstraNotificationCellWaypoint>(notification(5, {{"waypoint", textWaypoint()}}, 8));
    // A like brings no comment, so the label is hidden and the bubble moves to a fixed place, 49 +
    // 3 = 52 points from the top.
    EXPECT_TRUE(like->comment->isHidden());
    EXPECT_TRUE(like->photoBackground->isHidden());
    EXPECT_EQ(like->textlabel->text(), "Rain all day.");
    EXPECT_DOUBLE_EQ(like->textBackground->frame().y(), 49 + 3);
}

TEST_F(NotificationRows, AFollowBackTurnsTheButtonIntoFollowingAndAReusedRowShowsNone) {
    // Has to be in place before the tap, which sends the request.
    api.on("POST", "/accounts/followings/", Reply::json({{"ok", true}}));
    // Relation 1 is the state in which a type 22 row offers to follow. userJson leaves the key out
    // when no relation is given.
    auto n = notification(22, {{"from_user", userJson(kSenderId, 1)}});
    bool markedRead = false;
    // The row reports through this callback once the follow went through, so it serves as the
    // signal to wait for and shows that a successful follow also marks the notification read.
    n->onMarkRead = [&] { markedRead = true; };
    auto row = renderAs<OstraNotificationCellNewFan>(n);
    // ASSERT, because the tap below only makes sense on a visible button.
    ASSERT_FALSE(row->relationButton->isHidden());
    EXPECT_EQ(row->relationButton->accessibilityLabel, OstraNotificationCellNewFan::kFollowLabel);

    ASSERT_TRUE(ui::sim::tap(row->relationButton));
    ASSERT_TRUE(rltest::runUntil([&] { return markedRead; }));
    // The follow changes the user object held by the notification from relation 1 to 2, not just
    // the button, so the new state is still there when the notification is shown again.
    EXPECT_EQ(n->fromUser->relation(), 2);
    EXPECT_EQ(row->relationButton->accessibilityLabel, OstraNotificationCellNewFan::kFollowingLabel);
    EXPECT_FALSE(row->relationButton->userInteractionEnabled) << "following: the button no longer reacts";
    // One tap, one request. Together with the disabled button this keeps a second tap from
    // following again.
    EXPECT_EQ(api.requestCount("/accounts/followings/"), 1u);

    // The same row given a new follower of another kind shows no button.
    row->setNotification(notification(7, Json::object(), 8));
    EXPECT_TRUE(row->relationButton->isHidden());
    EXPECT_FALSE(row->relationButton->userInteractionEnabled);

    // Relation 2 offers add-friend; any other relation nothing.
    auto friendRow = renderAs<OstraNotificationCellNewFan>(notification(23, {{"from_user", userJson(3, 2)}}, 9));
    // The offer depends on type and relation together: 23 with relation 2 asks to add a friend,
    // while the type 22 row above showed "following" once it had reached relation 2.
    EXPECT_EQ(friendRow->relationButton->accessibilityLabel, OstraNotificationCellNewFan::kAddFriendLabel);
    // A relation without an offer hides the button altogether.
    auto none = renderAs<OstraNotificationCellNewFan>(notification(24, {{"from_user", userJson(4, 4)}}, 10));
    EXPECT_TRUE(none->relationButton->isHidden());
}

TEST_F(NotificationRows, AFailedFollowKeepsTheButton) {
    // The server answers, but with an error, so this covers the failure path of a request that was
    // sent and completed.
    api.on("POST", "/accounts/followings/", Reply::withStatus(500));
    auto n = notification(22, {{"from_user", userJson(kSenderId, 1)}});
    bool markedRead = false;
    n->onMarkRead = [&] { markedRead = true; };
    auto row = renderAs<OstraNotificationCellNewFan>(n);
    ASSERT_TRUE(ui::sim::tap(row->relationButton));
    // The user's request stays listed until its failure was handed over.
    ASSERT_TRUE(rltest::runUntil(
        [&] {
            // Both halves are needed. The list of requests is also empty before the request is
            // sent, and the count already reaches 1 while the answer is still on its way.
            return api.requestCount("/accounts/followings/") == 1 && n->fromUser->accessor()->transportRequests().empty();
        },
        10, "the failed follow"));
    // Lets the queues run dry, so that anything the row would still do after the failure has
    // happened before the checks that nothing changed.
    settle();
    EXPECT_FALSE(markedRead);
    // The relation must stay 1 and the button keep its follow label and its touch handling, so the
    // user can try again.
    EXPECT_EQ(n->fromUser->relation(), 1);
    EXPECT_TRUE(row->relationButton->userInteractionEnabled);
    EXPECT_EQ(row->relationButton->accessibilityLabel, OstraNotificationCellNewFan::kFollowLabel);
}

TEST_F(NotificationRows, TripUpdatesShowUpToThreePhotosAndCountFromFour) {
    Json items = Json::array();
    // Ids 20 to 22. The same three items serve the rows for five and for three added waypoints, so
    // only the count differs between them.
    for (int i = 0; i < 3; ++i) items.push_back({{"id", 20 + i}, {"trip_id", 5}, {"photo_s", "http://127.0.0.1:9/s.jpg"}});
    // Three items with a count of 5: the photos come from the items, the badge from the count. A
    // badge built from the items would read 3.
    auto five = renderAs<RLTripNotificationCell>(
        notification(9, {{"trip", tripJson()}, {"waypoints", {{"items", items}, {"count", 5}}}}));
    EXPECT_FALSE(five->multiplePhotosContainer->isHidden());
    // The row has a form for one waypoint and a form for several; just one of them may be visible,
    // or they would overlap.
    EXPECT_TRUE(five->singlePhotoContainer->isHidden());
    EXPECT_DOUBLE_EQ(five->multiplePhotosContainer->frame().width(), 211);
    EXPECT_FALSE(five->updatedWaypointCountLabel->isHidden());
    EXPECT_EQ(five->updatedWaypointCountLabel->text(), "5");
    EXPECT_DOUBLE_EQ(five->updatedWaypointCountLabel->frame().maxX(),
                     RLTripNotificationCell::kBadgeRight + 2) << "the badge ends 2 points past 202";
    EXPECT_EQ(five->descriptionLabel->text(), core::localized("UPDATE_A_TRIP"));
    EXPECT_EQ(five->tripnameLabel->text(), "Lhasa");

    // The same row for three added waypoints: no badge.
    auto three = renderAs<RLTripNotificationCell>(
        notification(9, {{"trip", tripJson()}, {"waypoints", {{"items", items}, {"count", 3}}}}, 8));
    EXPECT_TRUE(three->updatedWaypointCountLabel->isHidden());
    // The badge is a label on a background of its own, and both have to go; otherwise an empty
    // spot would stay on the photos.
    EXPECT_TRUE(three->updatedWaypointCountBackground->isHidden());

    // A start without waypoints: the one-waypoint form with nothing in it.
    auto start = renderAs<RLTripNotificationCell>(notification(8, {{"trip", tripJson()}}, 9));
    EXPECT_TRUE(start->multiplePhotosContainer->isHidden());
    EXPECT_TRUE(start->contentLabel->isHidden());
    EXPECT_TRUE(start->singlePhotoContainer->isHidden());
    EXPECT_EQ(start->descriptionLabel->text(), core::localized("START_A_NEW_TRIP"));

    // A long trip name keeps to the rest of the action's line, one line ending in an ellipsis.
    auto longName = renderAs<RLTripNotificationCell>(
        notification(8, {{"trip", tripJson("Tokyo to Kyoto on the Tokaido, with every stop of the old road")}}, 10));
    const auto name = longName->tripnameLabel;
    // The name begins 5 points after the description and must end by 310, so it keeps 10 points
    // free at the edge of a 320-point row.
    EXPECT_DOUBLE_EQ(name->frame().x(), longName->descriptionLabel->frame().maxX() + 5);
    EXPECT_LE(name->frame().maxX(), 310);
    // One line and tail truncation belong together: with more lines the name would wrap into the
    // content below instead of ending in an ellipsis.
    EXPECT_EQ(name->numberOfLines, 1);
    EXPECT_EQ(name->lineBreakMode, gfx::LineBreakMode::TruncateTail);
    EXPECT_EQ(name->fit, ui::LabelFit::MayShortenContent) << "the screen check reads a cut name as meant";
}

TEST_F(NotificationRows, ARowFollowsEveryNotificationItIsGiven) {
    // A row given another notification of its identifier drops what the previous one showed.
    auto row = renderAs<OstraNotificationCellWaypoint>(
        notification(1, {{"waypoint", photoWaypoint()}, {"comment", commentJson("One")}}, 1));
    // Establishes that the photo was showing, so that finding it hidden after the change means the
    // row cleared it.
    ASSERT_FALSE(row->photoBackground->isHidden());
    // The new notification has a text and no comment or photo, the opposite of the first in each
    // part. Whatever setNotification failed to reset would be left over from the old content.
    row->setNotification(notification(5, {{"waypoint", textWaypoint()}}, 2));
    EXPECT_TRUE(row->comment->isHidden());
    EXPECT_TRUE(row->photoBackground->isHidden());
    EXPECT_FALSE(row->textBackground->isHidden());
    // Likes are worded by what was liked; this waypoint has a text and no photo.
    EXPECT_EQ(row->action->text(), core::localized("LIKE_YOUR_TEXT"));
}

TEST_F(NotificationRows, TheAvatarOpensTheSendersProfile) {
    // The profile class by its name, whatever an earlier test registered under it.
    fakescreens::registerFakeScreens();
    auto n = notification(3, {{"trip", tripJson()}});
    auto row = renderAs<OstraNotificationCellTrip>(n);
    ASSERT_TRUE(ui::sim::tap(row->avatarBtn));
    // The push is animated, so the profile is only looked for after the transition's time has been
    // run through.
    finishTransitions();
    auto top = nav->topViewController();
    ASSERT_TRUE(top);
    EXPECT_EQ(ui::ClassRegistry::shared().classNameOf(top), "RLUserViewController");
    auto profile = std::dynamic_pointer_cast<fakescreens::FakeScreenBase>(top);
    ASSERT_TRUE(profile);
    // Compares pointers: the profile gets the sender object the notification holds and not a copy,
    // so both see later changes to it.
    EXPECT_EQ(profile->object<OstraUserInfo>("userInfo"), n->fromUser);
}

// ---- The counts and the filter menu ----

TEST(NotificationFilters, TypesCountsAndTheirTexts) {
    using namespace NotificationFilter;
    // Private messages go to filter 1, comments and replies to 2, the follower types 22 to 24 to
    // 3. Filter 4 takes the rest, including type 7 and values outside the known range such as 30
    // and -1, so no type is left without a filter.
    const std::pair<int, int> filters[] = {{16, 1}, {1, 2}, {2, 2}, {11, 2}, {18, 2}, {22, 3}, {23, 3},
                                           {24, 3}, {4, 4}, {7, 4}, {0, 4}, {30, 4}, {-1, 4}};
    for (auto [type, filter] : filters) EXPECT_EQ(filterTypeForNotificationType(type), filter) << type;

    // 999 is the last count written out; from 1000 on the text stays "999+". Zero and below give
    // an empty text, so the menu shows no number.
    const std::pair<int, const char*> texts[] = {{0, ""}, {-1, ""}, {5, "5"}, {999, "999"}, {1000, "999+"}, {1005, "999+"}};
    for (auto [count, text] : texts) EXPECT_EQ(countText(count), text) << count;

    // Missing, null, "<null>", texts and negatives.
    auto counts = countsFromAnswer(
        Json{{"messages_count", "3"}, {"comments_count", nullptr}, {"friends_count", -2}, {"all", "<null>"}});
    // The text "3" is read as a number, while -2, null and "<null>" become 0. All four filters are
    // in the result even when the answer is not a dictionary, so callers can look up any of them.
    EXPECT_EQ(counts, (Counts{{1, 3}, {2, 0}, {3, 0}, {4, 0}}));
    EXPECT_EQ(countsFromAnswer(Json::array()), (Counts{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));

    // Reading never takes a count below 0.
    Counts low{{1, 0}, {2, 1}, {3, 0}, {4, 0}};
    // Filter 2 goes from 1 to 0. Filter 4 is already 0 and must stay there instead of turning to
    // -1.
    countRead(low, 2);
    EXPECT_EQ(low, (Counts{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    Counts lagging{{1, 3}, {2, 5}, {3, 1}, {4, 2}};
    // Clearing filter 2 sets it to 0 and takes its 5 from filter 4 as well. That one held only 2,
    // so it stops at 0 instead of -3, while filters 1 and 3 keep their counts.
    countCleared(lagging, 2);
    EXPECT_EQ(lagging, (Counts{{1, 3}, {2, 0}, {3, 1}, {4, 0}}));
}

class FilterMenu : public InboxTest {
protected:
    // Made anew for each test, after the base fixture has set up the application and its window.
    std::shared_ptr<RLNotificationSelectionDialog> dialog = RLNotificationSelectionDialog::make();
    // The count labels are found by tag, filter plus 10, so filter 2 has tag 12. A label that is
    // not found gives "(none)", which keeps it apart from a label that is there but empty, the
    // expected state for a count of 0.
    std::string countOf(int filter) {
        auto label = std::dynamic_pointer_cast<ui::Label>(dialog->viewWithTag(filter + 10));
        return label ? label->text() : "(none)";
    }
};

TEST_F(FilterMenu, CountsAreCappedAndEmptyFiltersCannotBeChosen) {
    ASSERT_TRUE(dialog);
    // One value for each case: none, an ordinary count, the first count that is capped and one
    // beyond it.
    dialog->setSelectionTypeCounts({{1, 0}, {2, 5}, {3, 1000}, {4, 1005}});
    EXPECT_EQ(countOf(1), "");
    // A filter with nothing in it would open an empty list, so its button is disabled along with
    // the empty text.
    EXPECT_FALSE(dialog->buttonForFilter(1)->isEnabled());
    EXPECT_EQ(countOf(2), "5");
    EXPECT_TRUE(dialog->buttonForFilter(2)->isEnabled());
    EXPECT_EQ(countOf(3), "999+");
    EXPECT_EQ(countOf(4), "999+");
    // A filter the map leaves out keeps what it showed.
    dialog->setSelectionTypeCounts({{3, 999}});
    EXPECT_EQ(countOf(3), "999");
    // The second map named filter 3 only, so filter 2 keeps its 5 and filter 1 stays disabled from
    // the first call. Setting the counts is an update and not a reset.
    EXPECT_EQ(countOf(2), "5");
    EXPECT_FALSE(dialog->buttonForFilter(1)->isEnabled());
    // The name is looked up inside the button by its tag, apart from the count label, which is
    // found from the dialog.
    auto name = std::dynamic_pointer_cast<ui::Label>(dialog->buttonForFilter(2)->viewWithTag(555));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), core::localized("NOTIFICATION_FILTER_COMMENT"));
}

TEST_F(FilterMenu, AChoiceIsReportedOnceAndClosesTheMenu) {
    // All four are above 0, since a count of 0 would disable the button the test is about to tap.
    dialog->setSelectionTypeCounts({{1, 1}, {2, 5}, {3, 1}, {4, 7}});
    dialog->showInView(first->view());
    // The menu appears with a transition; running through its whole time puts the menu at its
    // final place before the tap.
    rltest::advance(RLBaseDialog::kTransitionDuration);
    ASSERT_EQ(RLBaseDialog::dialogInView(first->view()), dialog);
    std::vector<int> chosen;
    dialog->onSelected = [&](int filter) { chosen.push_back(filter); };
    // The simulated tap needs the button's final frame, so the layout comes first.
    window->layoutIfNeeded();
    ASSERT_TRUE(ui::sim::tap(dialog->buttonForFilter(2)));
    // Comparing the whole list checks two things at once: the filter reported is 2, and it is
    // reported once.
    EXPECT_EQ(chosen, std::vector<int>{2});
    // The choice is reported right away, but the menu leaves with a transition and is gone from
    // the view only after that.
    rltest::advance(RLBaseDialog::kTransitionDuration);
    EXPECT_FALSE(RLBaseDialog::dialogInView(first->view()));

    // The menu's own tap recognizer leaves buttons alone and takes the rest.
    ui::Touch onButton;
    // The touch is put together by hand and given to the dialog's own decision method, so no tap
    // is sent and the menu need not be on screen any more.
    onButton.view = dialog->buttonForFilter(3);
    ui::TapGestureRecognizer recognizer;
    // The recognizer must refuse touches on a button, or it would compete with the button for the
    // tap and the choice could be lost.
    EXPECT_FALSE(dialog->gestureRecognizerShouldReceiveTouch(recognizer, onButton));
    ui::Touch beside;
    beside.view = dialog;
    EXPECT_TRUE(dialog->gestureRecognizerShouldReceiveTouch(recognizer, beside));
}

}  // namespace
}  // namespace inboxtest

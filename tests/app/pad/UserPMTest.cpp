// The tablet conversation: opening with and without history, polling on the
// loop's clock, bubble geometry, sending, older pages, saving on leaving.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel.h"
#include "app/pad/RLPadUserDetailsTitleView.h"
#include "app/pad/RLPadUserPMViewController.h"
#include "platform/core/Settings.h"
#include "platform/core/Timer.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"
#include "tests/app/pad/PadTestSupport.h"
#include "tests/support/Fingers.h"
#include "tests/support/ImageSamples.h"

namespace {

using padtest::PadTest;
using padtest::Reply;

// The signed-in user is 1 and the partner 2. The tests spell this id out in "/message/2", so the
// constant and those addresses have to change together.
constexpr uint64_t kPartner = 2;

Json messageJson(uint64_t id, uint64_t sender, double when, const std::string& text) {
    return {{"id", id}, {"sender_id", sender}, {"date_added", when}, {"content", text}};
}

// `count` messages from `from` on, alternating senders every `run`.
Json conversation(uint64_t from, int count, int run = 1, double start = 1700000000) {
    Json items = Json::array();
    for (int i = 0; i < count; ++i) {
        // With a run of 3, messages 0 to 2 come from the partner, 3 to 5 from user 1, 6 to 8 from
        // the partner again. The times are a minute apart, and the texts count from 0 whatever the
        // first id is.
        const uint64_t sender = (i / run) % 2 == 0 ? kPartner : 1;
        items.push_back(messageJson(from + static_cast<uint64_t>(i), sender, start + 60 * i, "hello " + std::to_string(i)));
    }
    return items;
}

// Leaves the date unset, and the id at 0 unless one is given. That is enough for measuring and
// drawing bubbles; a test that stores messages has to add the dates itself.
std::shared_ptr<OstraMessage> message(const std::string& text, uint64_t sender = kPartner, uint64_t id = 0) {
    auto m = std::make_shared<OstraMessage>();
    m->content = text;
    m->senderId = sender;
    m->remoteId = id;
    return m;
}

// The user page stand-in the pane sits in.
class PaneHost : public RLViewController {};

class UserPMTest : public PadTest {
protected:
    void SetUp() override {
        PadTest::SetUp();
        me = signIn(1, "demo");
        partner = std::make_shared<OstraUserInfo>();
        partner->userId = kPartner;
        partner->userName = "user2";
    }
    // Both sides of the conversation are set before anything touches the view, so the screen knows
    // the partner when it loads and can look up the stored history and the address to poll.
    std::shared_ptr<RLPadUserPMViewController> makePM() {
        auto pm = pad::makeScreen<RLPadUserPMViewController>();
        if (!pm) {
            ADD_FAILURE() << "the scene";
            return nullptr;
        }
        pm->setUser(me);
        pm->setUserChatTo(partner);
        return pm;
    }
    // As the user page's pane (no navigation controller of its own).
    std::shared_ptr<RLPadUserPMViewController> openAsPane() {
        auto pm = makePM();
        host = std::make_shared<PaneHost>();
        // The first opening in a test pushes the host. A later one puts a new host in place of the
        // whole stack, so the earlier pane is not left on the screen.
        if (!nav) {
            push(host);
        } else {
            nav->setViewControllers({host}, false);
            rltest::drain();
        }
        // Follows the order in which a container shows a child: add the child, size its view,
        // begin the appearance, insert the view, end the appearance, report the move. The screen
        // gets its appearance calls from this pair, and the insertion has to lie between them.
        host->addChildViewController(pm);
        pm->view()->setFrame(ui::Rect(0, 0, 600, 768));
        pm->beginAppearanceTransition(true, false);
        host->view()->addSubview(pm->view());
        pm->endAppearanceTransition();
        pm->didMoveToParentViewController(host);
        settle();
        return pm;
    }
    std::shared_ptr<RLPadUserPMViewController> openInNavigation() {
        auto pm = makePM();
        if (!nav) push(std::make_shared<PaneHost>());  // something to go back to
        push(pm);
        settle();
        return pm;
    }
    // Counts every GET to the conversation. Older pages use the same address with `before_id`, so
    // they are included; sends go to another address and are not.
    size_t polls() const { return api.requestsTo("/message/2").size(); }
    void storeHistory(int count) {
        std::vector<std::shared_ptr<OstraMessage>> stored;
        // Ids start at 10 and the senders alternate from the partner on, so a count of 4 stores 10
        // to 13 with 13 as the newest. The dates follow from the ids, one minute each.
        for (int i = 0; i < count; ++i) stored.push_back(message("old " + std::to_string(i), i % 2 ? 1 : kPartner, 10 + i));
        for (auto& m : stored) m->date = core::Date(1700000000 + 60.0 * m->remoteId);
        OstraModel::sharedInstance()->localCache->setMessages<OstraMessage>(stored, kPartner);
    }

    std::shared_ptr<OstraUserInfo> me, partner;
    std::shared_ptr<PaneHost> host;
};

TEST_F(UserPMTest, WithoutHistoryItPollsAtOnceFromZeroAndThenEveryTenSeconds) {
    api.on("GET", "/message/2", Reply::json({{"items", conversation(100, 3)}, {"oldest_id", 100}, {"sender", padtest::userJson(2, "user2")}}));
    auto pm = openAsPane();
    ASSERT_TRUE(pm);
    ASSERT_TRUE(rltest::runUntil([&] { return !pm->arrChatMessages.empty(); }, 10, "the first poll"));
    settle();
    auto first = api.requestsTo("/message/2").front();
    // Accepts both a missing parameter and an empty one: without stored messages there is no
    // newest id to start from.
    EXPECT_TRUE(first.queryValue("since_id").value_or("").empty()) << "since 0 is not sent";
    EXPECT_EQ(first.queryValue("count"), "20");
    ASSERT_TRUE(pm->timer);
    const size_t before = polls();
    // Moves the loop's clock by one polling interval instead of waiting for it. The poll that
    // follows asks from 102, the last of the three messages 100 to 102.
    rltest::advance(RLPadUserPMViewController::kPollSeconds);
    ASSERT_TRUE(rltest::runUntil([&] { return polls() > before; }, 10, "the tick's poll"));
    EXPECT_EQ(api.requestsTo("/message/2").back().queryValue("since_id"), "102");
}

TEST_F(UserPMTest, AConversationNotBegunSaysSoUntilItsFirstMessage) {
    api.on("GET", "/message/2", Reply::json({{"items", Json::array()}, {"sender", padtest::userJson(2, "user2")}}));
    auto pm = openAsPane();
    ASSERT_TRUE(pm);
    auto note = pm->emptyNote.lock();
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isHidden()) << "nothing said before the service answered";
    // Waits for the answer itself, because an empty one adds no row that could be waited for. The
    // note depends on this: no rows before the answer means unknown, and after it means not begun.
    ASSERT_TRUE(rltest::runUntil([&] { return pm->answered; }, 10, "the first poll"));
    settle();
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), core::localized("PRIVATE_MESSAGES_EMPTY"));
    // Whole within the pane, above the input it points to.
    const ui::Rect frame = note->frame();
    EXPECT_GE(frame.x(), 0);
    EXPECT_LE(frame.maxX(), pm->view()->bounds().width());
    EXPECT_LE(frame.maxY(), pm->bottomBar.lock()->frame().y());
    // Asks for the height at the note's width with practically no limit, rounded up to whole
    // points. A smaller frame would cut the text.
    EXPECT_GE(frame.height(), std::ceil(note->sizeThatFits({frame.width(), 1e6}).height));

    // The first message, from the next poll: the note goes.
    api.on("GET", "/message/2", Reply::json({{"items", conversation(100, 1)}, {"oldest_id", 100}}));
    rltest::advance(RLPadUserPMViewController::kPollSeconds);
    ASSERT_TRUE(rltest::runUntil([&] { return !pm->arrChatMessages.empty(); }, 10, "the message"));
    settle();
    EXPECT_TRUE(note->isHidden());
}

// As a pane with stored messages the screen shows those first and leaves the service alone until
// the first tick, which then asks only for what is newer than the stored 13.
TEST_F(UserPMTest, HistoryShowsAtOnceAndThePaneWaitsForTheFirstTick) {
    storeHistory(4);
    api.on("GET", "/message/2", Reply::json({{"items", Json::array()}, {"oldest_id", 10}}));
    auto pm = openAsPane();
    ASSERT_TRUE(pm);
    settle();
    EXPECT_EQ(polls(), 0u) << "no poll before the first tick";
    ASSERT_FALSE(pm->arrChatMessages.empty());
    // The rows are not messages alone: a date row leads them, so a message's index among the rows
    // is not its index in the conversation.
    EXPECT_EQ(pm->arrChatMessages.front().kind, OstraMessageRow::Kind::Date);
    EXPECT_EQ(pm->newestRemoteId(), 13u);
    rltest::advance(RLPadUserPMViewController::kPollSeconds);
    ASSERT_TRUE(rltest::runUntil([&] { return polls() > 0; }, 10, "the tick's poll"));
    EXPECT_EQ(api.requestsTo("/message/2").front().queryValue("since_id"), "13");
}

TEST_F(UserPMTest, InsideANavigationControllerItPollsAtOnceAndShowsBack) {
    storeHistory(2);
    api.on("GET", "/message/2", Reply::json({{"items", Json::array()}}));
    auto pm = openInNavigation();
    ASSERT_TRUE(pm);
    // No clock is advanced before this wait, so the poll must come from opening the screen. That
    // is the difference from the pane above, which also had history but waited for the tick.
    ASSERT_TRUE(rltest::runUntil([&] { return polls() > 0; }, 10, "the poll"));
    EXPECT_FALSE(pm->titleView.lock()->backButton->isHidden());
    EXPECT_EQ(pm->titleView.lock()->title, core::format(core::localized("PAD_USER_PM_TITLE"), "user2"));
}

TEST_F(UserPMTest, BubbleAndRowHeights) {
    // Measures with the font and width the bubbles are expected to use, so the expected heights
    // follow the fonts of the machine and no pixel count is written down. The results are rounded
    // up to whole points.
    const double lineHeight = std::ceil(gfx::TextMeasurer::current()
                                            .sizeOfText("x", *gfx::Font::systemFontOfSize(16), {420, 0},
                                                        gfx::LineBreakMode::WordWrap, 0)
                                            .height);
    const std::string longText(600, 'w');
    const double longHeight = std::ceil(gfx::TextMeasurer::current()
                                            .sizeOfText(longText, *gfx::Font::systemFontOfSize(16), {420, 0},
                                                        gfx::LineBreakMode::WordWrap, 0)
                                            .height);
    ASSERT_GT(longHeight + 32, 66) << "the long text needs more than the minimum";
    // A bubble is its text plus 32, but at least 66, so the minimum holds for text up to 34 high.
    // A row with a single message adds 8 below.
    const double shortBubble = std::max(66.0, lineHeight + 32);
    struct Case {
        const char* name;
        OstraMessageRow row;
        double height;
    };
    // In a group every bubble but the last gives up 4.5 to the next one, and the last adds 8 as a
    // single row does. For three that makes -4.5 - 4.5 + 8 = -1 on top of the three bubble
    // heights; for two it is -4.5 + 8.
    const Case cases[] = {
        {"short message", OstraMessageRow::messageRow(message("x")), shortBubble + 8},
        {"long message", OstraMessageRow::messageRow(message(longText)), longHeight + 32 + 8},
        {"date", OstraMessageRow::dateRow(core::Date(0)), 23},
        {"group of three",
         OstraMessageRow::groupRow({message("x"), message("x"), message(longText)}),
         shortBubble + shortBubble + (longHeight + 32) - 1},
        {"group of two", OstraMessageRow::groupRow({message("x"), message("x")}), (shortBubble - 4.5) + (shortBubble + 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(RLPadUserPMCell::heightWithData(c.row), c.height);
    }
    // The bubble starts 8 above its row, the same offset at which the first bubble of a group is
    // placed.
    EXPECT_EQ(RLPadUserPMCell::adjustBubbleSizeWithMessage(*message("x")), ui::Rect(71, -8, 444, shortBubble));
}

TEST_F(UserPMTest, BubblesStackByGroupWithTheAvatarOnTheSendersSide) {
    RLPadUserPMCell::registerNib();
    auto cell = ui::Nib::loadObject<RLPadUserPMCell>(RLPadUserPMCell::kClassName);
    ASSERT_TRUE(cell);
    struct Case {
        const char* name;
        uint64_t sender;
        double avatarX;
    };
    for (const auto& c : {Case{"partner", kPartner, 526}, Case{"own", 1, 24}}) {
        SCOPED_TRACE(c.name);
        auto group = OstraMessageRow::groupRow({message("a", c.sender), message("b", c.sender), message("c", c.sender)});
        cell->setMessage(group, "");
        auto bubbles = cell->bubbles();
        // The same cell is used for both senders, so the second round finds the first round's
        // three bubbles already there. Six would mean that they were not taken away.
        ASSERT_EQ(bubbles.size(), 3u) << "drawn again, not added";
        // Sorted from top to bottom so that the checks do not depend on the order in which the
        // cell hands its bubbles out.
        std::sort(bubbles.begin(), bubbles.end(), [](auto& a, auto& b) { return a->frame().y() < b->frame().y(); });
        const double h = bubbles[0]->frame().height();
        EXPECT_EQ(bubbles[0]->frame().y(), -8);
        // Each bubble starts 4.5 before the previous one ends. With a height of 66 the three tops
        // are at -8, 53.5 and 115.
        EXPECT_DOUBLE_EQ(bubbles[1]->frame().y(), -8 + h - 4.5);
        EXPECT_DOUBLE_EQ(bubbles[2]->frame().y(), -8 + 2 * (h - 4.5));
        EXPECT_EQ(bubbles[0]->fromPartner, c.sender == kPartner);
        auto avatar = cell->imgAvatar.lock();
        EXPECT_EQ(avatar->frame().x(), c.avatarX);
        // The avatar stays level with the first bubble of the group and does not move to the
        // middle of all three.
        EXPECT_DOUBLE_EQ(avatar->center().y, bubbles[0]->center().y);
    }
}

TEST_F(UserPMTest, SendingIsBlockedWhileSendingOrEmptyAndOnlyItsAnswerEmptiesTheInput) {
    api.on("GET", "/message/2", Reply::json({{"items", conversation(100, 2)}, {"oldest_id", 100}, {"sender", padtest::userJson(2, "user2")}}));
    api.on("POST", "/message/2/send/",
           Reply::json({{"items", {messageJson(200, 1, 1700001000, "draft")}}, {"oldest_id", 100}, {"sender", nullptr}}).after(0.5));
    // The send's answer is held back by half a second, which keeps `sending` true long enough for
    // the second tap and the poll below to run into it.
    auto pm = openInNavigation();
    ASSERT_TRUE(rltest::runUntil([&] { return !pm->arrChatMessages.empty(); }, 10, "the first poll"));
    auto input = pm->txtMessage.lock();
    pm->sendMessage();
    EXPECT_TRUE(api.requestsTo("/message/2/send/").empty()) << "an empty input sends nothing";
    input->setText("draft");
    pm->sendMessage();
    // The flag is set by the first call before any answer, so this one has to return without a
    // request. The count of 1 further down checks that.
    pm->sendMessage();
    EXPECT_TRUE(pm->sending);
    // A poll while the send runs changes neither the flag nor the draft.
    const size_t pollsBefore = polls();
    pm->fetchNewMessage();
    EXPECT_EQ(polls(), pollsBefore) << "no poll during a send";
    ASSERT_TRUE(rltest::runUntil([&] { return !pm->sending; }, 10, "the send's answer"));
    settle();
    EXPECT_EQ(api.requestsTo("/message/2/send/").size(), 1u) << "a second tap sent nothing";
    EXPECT_EQ(api.requestsTo("/message/2/send/").front().formValue("content"), "draft");
    EXPECT_EQ(input->text(), "") << "the send's answer empties the input";
    // The sent message is taken from the send's own answer, so its id 200 is the newest without
    // another poll.
    EXPECT_EQ(pm->newestRemoteId(), 200u);
}

// The draft may be cleared only by a send that succeeded. Neither a poll whose answer has a null
// sender, as a send's answer has, nor a send answered with status 500 may touch it.
TEST_F(UserPMTest, AFailedSendKeepsTheTextAndAPollWithoutSenderKeepsTheDraft) {
    api.on("GET", "/message/2", Reply::json({{"items", conversation(100, 2)}, {"oldest_id", 100}, {"sender", nullptr}}));
    api.on("POST", "/message/2/send/", Reply::json({{"prompt", "nope"}}, 500));
    auto pm = openInNavigation();
    ASSERT_TRUE(rltest::runUntil([&] { return !pm->arrChatMessages.empty(); }, 10, "the first poll"));
    auto input = pm->txtMessage.lock();
    input->setText("my draft");
    const size_t before = polls();
    pm->fetchNewMessage();
    ASSERT_TRUE(rltest::runUntil([&] { return polls() > before; }, 10, "the poll"));
    settle();
    EXPECT_EQ(input->text(), "my draft") << "a poll answer with a null sender keeps the draft";
    // Compares with the number of toasts before the send, since the history can hold earlier ones.
    const size_t toasts = ui::Toast::history().size();
    pm->sendMessage();
    ASSERT_TRUE(rltest::runUntil([&] { return !pm->sending; }, 10, "the failed send"));
    EXPECT_EQ(input->text(), "my draft");
    EXPECT_GT(ui::Toast::history().size(), toasts);
    // The failure must have cleared `sending` too. Otherwise this second attempt would be
    // swallowed like a double tap, and the user could not send again.
    pm->sendMessage();
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestsTo("/message/2/send/").size() == 2; }, 10, "sent again"));
}

TEST_F(UserPMTest, TheShowOlderRowLoadsTheOlderPageAndGoesAtTheOldest) {
    // One address serves both kinds of request, so the handler looks at `before_id`. The first
    // page holds 104 to 106 while the service names 100 as the oldest, so there is more to show.
    // Asking before 104 gives 100 to 103, with earlier dates, and the oldest id is reached.
    api.on("GET", "/message/2", [](const rltest::RecordedRequest& request) {
        if (request.queryValue("before_id") == "104")
            return Reply::json({{"items", conversation(100, 4, 1, 1690000000)}, {"oldest_id", 100}});
        return Reply::json({{"items", conversation(104, 3)}, {"oldest_id", 100}});
    });
    auto pm = openInNavigation();
    ASSERT_TRUE(rltest::runUntil([&] { return !pm->arrChatMessages.empty(); }, 10, "the first poll"));
    settle();
    ASSERT_TRUE(pm->needshowOlderMessageCell());
    auto table = pm->table();
    EXPECT_EQ(pm->heightForRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0)), 23);
    ASSERT_TRUE(rltest::tapRow(table, ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(rltest::runUntil([&] { return !pm->needshowOlderMessageCell(); }, 10, "the older page"));
    // The row is not removed from its section when nothing older is left; it shrinks from 23 to 0.
    EXPECT_EQ(pm->heightForRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0)), 0);
    // Index 1, because the date row comes first.
    EXPECT_EQ(RLPadUserPMViewController::remoteIdOf(pm->arrChatMessages[1]), 100u);
    EXPECT_TRUE(pm->timer && pm->timer->isValid()) << "polling goes on";
}

TEST_F(UserPMTest, FewerThanTwoItemsAskNoOlderPageAndPollingGoesOn) {
    api.on("GET", "/message/2", Reply::json({{"items", Json::array()}, {"oldest_id", 5}}));
    auto pm = openInNavigation();
    // No messages arrive in this answer, so the known oldest id is what shows that it was handled.
    ASSERT_TRUE(rltest::runUntil([&] { return pm->oldestId.has_value(); }, 10, "the first answer"));
    EXPECT_TRUE(pm->needshowOlderMessageCell()) << "an empty list with a known oldest id";
    const size_t before = polls();
    // An older page is asked for relative to a message that is shown. Here there is none, so no
    // request goes out, although the row offering older messages is there. The clock is advanced
    // afterwards to make sure this early return did not stop the timer.
    pm->fetchOlderMsg();
    settle();
    EXPECT_EQ(polls(), before) << "no older page without an anchor";
    rltest::advance(RLPadUserPMViewController::kPollSeconds);
    ASSERT_TRUE(rltest::runUntil([&] { return polls() > before; }, 10, "the next poll"));
}

TEST_F(UserPMTest, LeavingSavesTheLast25AndAnEmptyConversationKeepsTheStoredOne) {
    api.on("GET", "/message/2", Reply::json({{"items", conversation(100, 30, 3)}, {"oldest_id", 50}}));
    auto pm = openInNavigation();
    // Thirty messages from 100 on end at 129. Senders change every three, so the messages are
    // shown in groups, and the limit of 25 has to count messages, not rows: 129 - 25 + 1 = 105 is
    // the first one kept.
    ASSERT_TRUE(rltest::runUntil([&] { return pm->newestRemoteId() == 129; }, 10, "the poll"));
    ASSERT_TRUE(nav->popViewControllerAnimated(false));
    settle();
    auto cache = OstraModel::sharedInstance()->localCache;
    auto stored = cache->messageHistoryWithUserId<OstraMessage>(kPartner);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 25u);
    EXPECT_EQ(stored->front()->remoteId, 105u);
    EXPECT_EQ(stored->back()->remoteId, 129u);
    // The service's oldest id is stored beside the messages. It is 50, lower than any message
    // received, so a later opening can still know that there are older ones.
    EXPECT_EQ(cache->oldestMessageIdWithUserId(kPartner), Json(50));

    // A conversation that shows nothing leaves the stored one alone.
    auto empty = makePM();
    // Cleared explicitly, so that the save runs with no rows whatever the screen holds. Writing
    // the empty list would wipe the 25 stored messages.
    empty->arrChatMessages.clear();
    empty->saveHistory();
    EXPECT_EQ(cache->messageHistoryWithUserId<OstraMessage>(kPartner)->size(), 25u);
}

// An avatar photo larger than the avatar is drawn whole at the avatar's size, the own one as the
// partner's, and keeps showing after its button changed state.
TEST_F(UserPMTest, AnAvatarShowsItsWholePictureInItsCircle) {
    api.on("GET", "/avatars/me.jpg", Reply::text(rltest::sampleJpeg(300, 300), "image/jpeg"));
    api.on("GET", "/avatars/partner.jpg", Reply::text(rltest::sampleJpeg(240, 240), "image/jpeg"));
    // The own picture comes from the signed-in user's object, the partner's from the address given
    // to `setMessage`. Their sizes differ, 300 and 240, so the width tells which of the two was
    // loaded.
    me->avatar_m = core::Url::fromString(api.baseUrl() + "/avatars/me.jpg");
    RLPadUserPMCell::registerNib();
    struct Case {
        const char* name;
        uint64_t sender;
        int pixels;
    };
    for (const auto& c : {Case{"own", 1, 300}, Case{"partner", kPartner, 240}}) {
        SCOPED_TRACE(c.name);
        auto cell = ui::Nib::loadObject<RLPadUserPMCell>(RLPadUserPMCell::kClassName);
        ASSERT_TRUE(cell);
        cell->setMessage(OstraMessageRow::messageRow(message("hello", c.sender)), api.baseUrl() + "/avatars/partner.jpg");
        auto avatar = cell->imgAvatar.lock();
        ASSERT_TRUE(avatar);
        // Gives 0 while the button has no image, which matches neither case, so the wait below
        // goes on until the right photo is set.
        auto pictureWidth = [&] {
            auto image = avatar->currentImage();
            return image ? image->pixelWidth() : 0;
        };
        ASSERT_TRUE(rltest::runUntil([&] { return pictureWidth() == c.pixels; }, 10, "the avatar's photo"));
        // A press changes the button's state: the photo stays.
        avatar->setHighlighted(true);
        avatar->setHighlighted(false);
        avatar->layoutIfNeeded();
        auto shown = avatar->imageView();
        ASSERT_TRUE(shown->image());
        EXPECT_EQ(shown->image()->pixelWidth(), c.pixels);
        EXPECT_EQ(shown->frame(), avatar->bounds()) << "the picture takes the whole avatar";
        // Works out where the content mode puts the picture within the view. At its natural size a
        // large photo would reach beyond the avatar and only its middle would be seen; the
        // rectangle has to equal the bounds instead.
        const auto drawn = gfx::rectForContentMode(shown->contentMode(), ui::imageSize(shown->image()), shown->bounds());
        EXPECT_EQ(drawn, shown->bounds()) << "drawn at its own size, a magnified crop";
        EXPECT_TRUE(avatar->clipsToBounds());
    }
}

TEST_F(UserPMTest, TheConversationDrawsInBothLanguages) {
    api.on("GET", "/message/2", Reply::json({{"items", conversation(100, 8, 2)}, {"oldest_id", 90}}));
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        // Set before the pane is built, so that the texts it looks up while loading are already in
        // this language.
        core::setPreferredLanguages({language});
        auto pm = openAsPane();
        ASSERT_TRUE(rltest::runUntil([&] { return !pm->arrChatMessages.empty(); }, 10, "the poll"));
        settle();
        renderPng(pm->view(), std::string("pad_pm_") + language + ".png");
        auto table = pm->table();
        EXPECT_LE(table->frame().maxY(), pm->bottomBar.lock()->frame().y());
        // Section 0 holds the row for older messages, so the conversation itself is section 1,
        // with one row for each entry.
        EXPECT_EQ(pm->numberOfRowsInSection(*table, 1), static_cast<int>(pm->arrChatMessages.size()));
        // Empties the stored conversation between the languages: a pane that finds history waits
        // for the first tick, and this loop never advances the clock.
        OstraModel::sharedInstance()->localCache->setMessages<OstraMessage>({}, kPartner);
    }
    // The preferred languages are not part of the fixture, so they are put back for the tests that
    // run afterwards.
    core::setPreferredLanguages({"en"});
}

}  // namespace

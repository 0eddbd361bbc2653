// A new user's inbox as a finger meets it, with the app wired as it runs:
// "messages" on the own profile opens an empty history that says so; a
// conversation begun from another user's profile says it is empty until the
// first message goes, and is found again from the own profile's "messages".
// The fixture answers as the service does: the history lists a conversation
// once a message of it exists.
#include <mutex>

#include <gtest/gtest.h>

#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/notification/OstraMessage.h"
#include "app/notification/OstraUserFeedViewController.h"
#include "app/notification/RLHistoryNotificationViewController.h"
#include "app/shell/AppWiring.h"
#include "app/shell/ScreenOpening.h"
#include "app/widgets/RLGrowingTextView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Queues.h"
#include "platform/http/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/Fingers.h"

namespace inboxjourney {
namespace {

using Reply = rltest::ApiFixture::Reply;

constexpr uint64_t kNewcomer = 50;
constexpr uint64_t kMika = 2;

Json personJson(uint64_t id, const std::string& name) { return {{"id", id}, {"name", name}, {"username", name}}; }

// The shown view under `root` with that accessibility label (hidden views and what they hold skipped).
std::shared_ptr<ui::View> labelled(const std::shared_ptr<ui::View>& root, const std::string& label) {
    if (!root || root->isHidden()) return nullptr;
    if (root->accessibilityLabel == label) return root;
    for (const auto& sub : root->subviews())
        if (auto found = labelled(sub, label)) return found;
    return nullptr;
}

// The texts of the shown labels under `root`, joined by new lines.
std::string shownWords(const std::shared_ptr<ui::View>& root) {
    if (!root || root->isHidden()) return "";
    std::string words;
    if (auto label = std::dynamic_pointer_cast<ui::Label>(root); label && !label->text().empty())
        words += label->text() + "\n";
    for (const auto& sub : root->subviews()) words += shownWords(sub);
    return words;
}

bool says(const std::shared_ptr<ui::View>& root, const std::string& key) {
    return shownWords(root).find(core::localized(key)) != std::string::npos;
}

class InboxJourney : public shelltest::ShellTest {
protected:
    // What was sent to mika, as the service keeps it.
    std::mutex sentMutex;
    std::vector<std::string> sent;

    void SetUp() override {
        ShellTest::SetUp();
        shell::wireApp();
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        OstraModel::sharedInstance()->setCurrentUserInfo(
            OstraUserInfo::userInfoFromDict(personJson(kNewcomer, "nina_w")));
        OstraModel::sharedInstance()->setNotification_count(0);
        api.on("GET", "/users/50/v2/",
               Reply::json({{"user_info", personJson(kNewcomer, "nina_w")}, {"trips", Json::array()}}));
        api.on("GET", "/users/2/v2/",
               Reply::json({{"user_info", personJson(kMika, "mika")}, {"trips", Json::array()}}));
        api.on("GET", "/accounts/notifications/users/2/",
               Reply::json({{"notifications", Json::array()}, {"more", false}}));
        api.on("GET", "/accounts/notifications/history/group/", [this](const rltest::RecordedRequest&) {
            std::lock_guard lock(sentMutex);
            Json items = Json::array();
            if (!sent.empty())
                items.push_back({{"from_user", personJson(kMika, "mika")},
                                 {"type", 16},
                                 {"summary", sent.back()},
                                 {"date_added", 1700000000}});
            return Reply::json({{"items", items}, {"more", false}});
        });
        api.on("GET", "/message/2/", [this](const rltest::RecordedRequest&) { return Reply::json(conversation()); });
        api.on("POST", "/message/2/send/", [this](const rltest::RecordedRequest& r) {
            {
                std::lock_guard lock(sentMutex);
                sent.push_back(r.formValue("content").value_or(""));
            }
            return Reply::json(conversation());
        });
    }
    void TearDown() override {
        OstraModel::sharedInstance()->operationQueue->waitIdle();
        core::waitGlobalIdle();
        rltest::drain();
        http::Reachability::setForcedStatus(std::nullopt);
        // A request still under way must not reach the answers above once
        // this test's members are gone: the server stops while they live.
        api.stop();
    }
    Json conversation() {
        std::lock_guard lock(sentMutex);
        Json items = Json::array();
        for (size_t i = 0; i < sent.size(); ++i)
            items.push_back({{"id", 700 + i},
                             {"content", sent[i]},
                             {"sender_id", kNewcomer},
                             {"user_id", kMika},
                             {"date_added", 1700000000 + i}});
        Json answer = {{"items", items}, {"sender", personJson(kMika, "mika")}};
        if (!sent.empty()) answer["oldest_id"] = 700;
        return answer;
    }

    // A profile pushed as a finger reaches it, once its buttons show.
    std::shared_ptr<ui::ViewController> openProfile(const std::shared_ptr<OstraUserInfo>& user) {
        auto page = shell::makeScreen("RLUserViewController", {{"userInfo", ui::Value(user)}});
        if (!page) {
            ADD_FAILURE() << "the profile made by name";
            return nullptr;
        }
        push(page);
        settle();
        return page;
    }
    // A finger on the view of that label on `screen`, then what lies on top.
    template <class Screen>
    std::shared_ptr<Screen> tapTo(const std::shared_ptr<ui::ViewController>& screen, const std::string& label) {
        auto target = labelled(screen ? screen->view() : nullptr, label);
        if (!target || !ui::sim::tap(target)) {
            ADD_FAILURE() << "\"" << label << "\" takes no tap";
            return nullptr;
        }
        std::shared_ptr<Screen> top;
        EXPECT_TRUE(rltest::runUntil(
            [&] { return (top = std::dynamic_pointer_cast<Screen>(nav->topViewController())) != nullptr; }, 10, label));
        settle();
        return top;
    }
    void settle() {
        rltest::advance(1);
        OstraModel::sharedInstance()->operationQueue->waitIdle();
        rltest::drain();
        window->layoutIfNeeded();
    }
    void backToRoot() {
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
};

TEST_F(InboxJourney, AnEmptyInboxSaysSoAndFindsTheConversationBegunFromAProfile) {
    const auto me = OstraModel::sharedInstance()->currentUserInfo();
    // Nothing yet: the history says so.
    auto history = tapTo<RLHistoryNotificationViewController>(openProfile(me), "messages");
    ASSERT_TRUE(history);
    ASSERT_TRUE(rltest::runUntil([&] { return history->isModelLoaded(); }, 10, "the history"));
    settle();
    EXPECT_TRUE(says(history->view(), "NOTIFICATION_HISTORY_EMPTY")) << shownWords(history->view());
    backToRoot();

    // Mika's profile: the conversation, empty and saying so, then a first message.
    auto mika = OstraUserInfo::userInfoFromDict(personJson(kMika, "mika"));
    auto talk = tapTo<OstraUserFeedViewController>(openProfile(mika), "messages");
    ASSERT_TRUE(talk);
    EXPECT_EQ(talk->tab(), OstraUserFeedViewController::Tab::PrivateMessages);
    ASSERT_TRUE(rltest::runUntil([&] { return talk->messages().has_value(); }, 10, "the conversation"));
    settle();
    EXPECT_TRUE(says(talk->view(), "PRIVATE_MESSAGES_EMPTY")) << shownWords(talk->view());
    ASSERT_TRUE(ui::sim::tap(talk->textField));
    talk->textField->internalTextView()->insertText("Is the ferry to Vitznau running today?");
    ASSERT_TRUE(ui::sim::tap(talk->sendBtn));
    ASSERT_TRUE(rltest::runUntil([&] { return talk->messages() && talk->messages()->size() == 1; }, 10, "the message"));
    settle();
    EXPECT_FALSE(says(talk->view(), "PRIVATE_MESSAGES_EMPTY")) << "a conversation under way says nothing of the kind";
    backToRoot();

    // Found again from the own profile's "messages": its row opens it on the messages.
    history = tapTo<RLHistoryNotificationViewController>(openProfile(me), "messages");
    ASSERT_TRUE(history);
    ASSERT_TRUE(rltest::runUntil([&] { return history->notificationList() && !history->notificationList()->empty(); },
                                 10, "the conversation in the history"));
    settle();
    EXPECT_FALSE(says(history->view(), "NOTIFICATION_HISTORY_EMPTY"));
    ASSERT_TRUE(rltest::tapRow(history->table, {0, 0}));
    settle();
    auto again = std::dynamic_pointer_cast<OstraUserFeedViewController>(nav->topViewController());
    ASSERT_TRUE(again) << "the row opens the conversation";
    ASSERT_TRUE(again->user());
    EXPECT_EQ(again->user()->userId, kMika);
    EXPECT_EQ(again->tab(), OstraUserFeedViewController::Tab::PrivateMessages);
    ASSERT_TRUE(rltest::runUntil([&] { return again->messages() && !again->messages()->empty(); }, 10, "its messages"));
    EXPECT_EQ(again->messages()->back()->content, "Is the ferry to Vitznau running today?");
}

}  // namespace
}  // namespace inboxjourney

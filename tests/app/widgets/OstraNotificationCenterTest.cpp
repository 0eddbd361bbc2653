/*
 * Checks the hub that passes notifications from core::NotificationCenter on to listeners. A test
 * registers recorders with the hub, posts on the system center, and reads a shared log to see who
 * was called and in what order. The hub subscribes to the system center once per name, picks
 * listeners by an optional filter value found in the user info, and owns its listeners until their
 * last registration is removed. It is a shared instance, so the tests compare observer counts with
 * a baseline instead of a fixed number.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/widgets/OstraNotificationCenter.h"
#include "tests/support/TempHome.h"

using core::Notification;
using core::UserInfo;

namespace {

// A listener that records what it heard, tagged with its own name.
struct Recorder {
    explicit Recorder(std::string tag, std::vector<std::string>* log) : tag(std::move(tag)), log(log) {}
    // The two handlers write different marks, so the log shows which of them ran as well as who
    // heard the notification.
    void heard(const Notification& n) { log->push_back(tag + ":" + n.name); }
    void heardOther(const Notification& n) { log->push_back(tag + "-other:" + n.name); }
    std::string tag;
    // Borrowed, not owned. All recorders of a test write to the fixture's one vector, so the order
    // of its entries is the order of delivery.
    std::vector<std::string>* log;
};

// Has no content, so two instances can be told apart only by their address.
struct Screen {};

class ListenerHubTest : public ::testing::Test {
protected:
    // Posts to the system center and not to the hub, so a delivery also proves that the hub's own
    // subscription works.
    void post(const std::string& name, const UserInfo& info = {}) { system->post(name, nullptr, info); }
    static UserInfo filtered(Json value) {
        UserInfo info;
        info.set(OstraNotificationFilterKey, std::move(value));
        return info;
    }

    // Declared first because members are initialised in order: the temporary home is in place
    // before the hub and the system center are fetched.
    rltest::TempHome home;
    std::shared_ptr<OstraNotificationCenter> hub = OstraNotificationCenter::sharedInstance();
    std::shared_ptr<core::NotificationCenter> system = core::NotificationCenter::defaultCenter();
    std::vector<std::string> log;
};

TEST_F(ListenerHubTest, SharedInstanceIsOneHub) {
    EXPECT_EQ(hub, OstraNotificationCenter::sharedInstance());
}

TEST_F(ListenerHubTest, RepeatedRegistrationKeepsTheFirstAndDeliversOnce) {
    auto a = std::make_shared<Recorder>("a", &log);
    hub->addListener(a, "V_COMPLETE_TRIP", &Recorder::heard);
    hub->addListener(a, "V_COMPLETE_TRIP", &Recorder::heardOther, 42);  // ignored: selector and filter stay

    // Had the second registration replaced the first, its filter of 42 would block this post,
    // which carries no filter value, and the log would be empty.
    post("V_COMPLETE_TRIP");
    EXPECT_EQ(log, std::vector<std::string>{"a:V_COMPLETE_TRIP"});
    EXPECT_TRUE(hub->listener(a, "V_COMPLETE_TRIP"));
    EXPECT_FALSE(hub->listener(a, "V_OTHER"));
}

// Values are compared with their type: the number 42 and the text "42" select different listeners,
// while signed and unsigned 42 count as equal. A listener without a filter hears every post, and
// one with a filter hears nothing when the value is null or absent.
TEST_F(ListenerHubTest, FilterKeySelectsListenersByValue) {
    auto byNumber = std::make_shared<Recorder>("42", &log);
    auto byText = std::make_shared<Recorder>("text42", &log);
    auto everything = std::make_shared<Recorder>("all", &log);
    hub->addListener(byNumber, "V_REMOVE_TRAVEL_SUCCEED", &Recorder::heard, 42);
    hub->addListener(byText, "V_REMOVE_TRAVEL_SUCCEED", &Recorder::heard, "42");
    hub->addListener(everything, "V_REMOVE_TRAVEL_SUCCEED", &Recorder::heard);

    struct Case {
        const char* what;
        UserInfo info;
        std::vector<std::string> expected;
    };
    // The expected lists follow the order of registration above, so the unfiltered listener comes
    // last in each.
    const std::vector<Case> cases = {
        {"number 42", filtered(42), {"42:V_REMOVE_TRAVEL_SUCCEED", "all:V_REMOVE_TRAVEL_SUCCEED"}},
        {"unsigned 42", filtered(uint64_t{42}), {"42:V_REMOVE_TRAVEL_SUCCEED", "all:V_REMOVE_TRAVEL_SUCCEED"}},
        {"text 42", filtered("42"), {"text42:V_REMOVE_TRAVEL_SUCCEED", "all:V_REMOVE_TRAVEL_SUCCEED"}},
        {"another number", filtered(43), {"all:V_REMOVE_TRAVEL_SUCCEED"}},
        {"null value", filtered(nullptr), {"all:V_REMOVE_TRAVEL_SUCCEED"}},
        {"no filterkey", UserInfo{{"other", 42}}, {"all:V_REMOVE_TRAVEL_SUCCEED"}},
        {"no user info", UserInfo{}, {"all:V_REMOVE_TRAVEL_SUCCEED"}},
    };
    for (const auto& c : cases) {
        log.clear();
        post("V_REMOVE_TRAVEL_SUCCEED", c.info);
        EXPECT_EQ(log, c.expected) << c.what;
    }
}

TEST_F(ListenerHubTest, ObjectFilterMatchesByIdentity) {
    auto screen = std::make_shared<Screen>();
    auto lookalike = std::make_shared<Screen>();
    auto cell = std::make_shared<Recorder>("cell", &log);
    hub->addListener(cell, "VNOTIFICATION_TRIP_PHOTO_GALLERY_START", &Recorder::heard, screen);

    UserInfo other;
    // Objects are stored with setObject rather than as a Json value, so the hub can compare which
    // object it is.
    other.setObject(OstraNotificationFilterKey, lookalike);
    post("VNOTIFICATION_TRIP_PHOTO_GALLERY_START", other);
    EXPECT_TRUE(log.empty());

    UserInfo mine;
    mine.setObject(OstraNotificationFilterKey, screen);
    post("VNOTIFICATION_TRIP_PHOTO_GALLERY_START", mine);
    EXPECT_EQ(log, std::vector<std::string>{"cell:VNOTIFICATION_TRIP_PHOTO_GALLERY_START"});
}

TEST_F(ListenerHubTest, ListenersAreCalledInRegistrationOrderAndOnlyForTheirName) {
    auto a = std::make_shared<Recorder>("a", &log);
    auto b = std::make_shared<Recorder>("b", &log);
    auto c = std::make_shared<Recorder>("c", &log);
    // b is registered before a, so the expected order can't come about by sorting on the tag. V_Z,
    // posted below, has no listener at all and must pass silently.
    hub->addListener(b, "V_X", &Recorder::heard);
    hub->addListener(a, "V_X", &Recorder::heard);
    hub->addListener(c, "V_Y", &Recorder::heard);

    post("V_X");
    post("V_Z");
    EXPECT_EQ(log, (std::vector<std::string>{"b:V_X", "a:V_X"}));
}

TEST_F(ListenerHubTest, RemovingEverywhereUnsubscribesOnlyNamesLeftEmpty) {
    // The system center may already have observers, so only the difference counts: four
    // registrations under three names add 3.
    const size_t before = system->observerCount();
    auto a = std::make_shared<Recorder>("a", &log);
    auto b = std::make_shared<Recorder>("b", &log);
    hub->addListener(a, "V_ONE", &Recorder::heard);
    hub->addListener(a, "V_TWO", &Recorder::heard);
    hub->addListener(a, "V_THREE", &Recorder::heard);
    hub->addListener(b, "V_TWO", &Recorder::heard);
    EXPECT_EQ(system->observerCount(), before + 3);  // one subscription per name

    // Without a name, the listener is removed from every name it is under. V_ONE and V_THREE
    // become empty and give up their subscriptions, while b keeps V_TWO, so the count falls from 3
    // to 1 above the baseline.
    hub->removeListener(a);
    EXPECT_EQ(hub->registeredNames(), std::vector<std::string>{"V_TWO"});
    EXPECT_EQ(system->observerCount(), before + 1);
    EXPECT_FALSE(hub->listener(a, "V_ONE"));

    post("V_ONE");
    post("V_TWO");
    post("V_THREE");
    EXPECT_EQ(log, std::vector<std::string>{"b:V_TWO"});

    hub->removeListener(b, "V_TWO");
    EXPECT_TRUE(hub->registeredNames().empty());
    EXPECT_EQ(system->observerCount(), before);
}

TEST_F(ListenerHubTest, RemovingWhatNeverRegisteredChangesNothing) {
    auto a = std::make_shared<Recorder>("a", &log);
    auto stranger = std::make_shared<Recorder>("s", &log);
    hub->addListener(a, "V_ONE", &Recorder::heard);

    // Three ways to miss: an unknown listener everywhere, an unknown listener under a known name,
    // and a known listener under an unknown name. None may drop V_ONE or its subscription.
    hub->removeListener(stranger);
    hub->removeListener(stranger, "V_ONE");
    hub->removeListener(a, "V_NOT_REGISTERED");

    EXPECT_EQ(hub->registeredNames(), std::vector<std::string>{"V_ONE"});
    post("V_ONE");
    EXPECT_EQ(log, std::vector<std::string>{"a:V_ONE"});
}

TEST_F(ListenerHubTest, HubKeepsListenersAliveUntilTheirLastRegistrationGoes) {
    auto a = std::make_shared<Recorder>("a", &log);
    std::weak_ptr<Recorder> weak = a;
    hub->addListener(a, "V_ONE", &Recorder::heard);
    hub->addListener(a, "V_TWO", &Recorder::heard);
    // From here the hub holds the only owning reference, so the weak pointer shows exactly when
    // the hub lets go.
    a.reset();
    ASSERT_FALSE(weak.expired());

    post("V_ONE");
    EXPECT_EQ(log, std::vector<std::string>{"a:V_ONE"});

    // The temporary from lock() lives until the end of the full statement, so the raw pointer
    // stays valid throughout the call. It is gone by the next line, where the expiry check is not
    // disturbed by it.
    hub->removeListener(weak.lock().get(), "V_ONE");
    EXPECT_FALSE(weak.expired());
    hub->removeListener(weak.lock().get(), "V_TWO");
    EXPECT_TRUE(weak.expired());
}

TEST_F(ListenerHubTest, ChangesMadeDuringDeliveryApplyFromTheNextNotification) {
    auto second = std::make_shared<Recorder>("second", &log);
    auto late = std::make_shared<Recorder>("late", &log);
    // Any shared object can serve as the listener; here it is only an identity, and the lambda
    // does the work.
    auto first = std::make_shared<int>(0);
    hub->addListener(
        first, "V_X",
        [&, raw = first.get()](const Notification& n) {
            log.push_back("first:" + n.name);
            hub->removeListener(raw);           // itself
            hub->removeListener(second, "V_X");  // the next one: still hears this one
            hub->addListener(late, "V_X", &Recorder::heard);
        });
    hub->addListener(second, "V_X", &Recorder::heard);

    // Delivery works from the listeners present when the post began: second is still called after
    // its removal, and late, added midway, has to wait.
    post("V_X");
    EXPECT_EQ(log, (std::vector<std::string>{"first:V_X", "second:V_X"}));

    log.clear();
    // Now all three changes show: first and second are gone and late is the only one left.
    post("V_X");
    EXPECT_EQ(log, std::vector<std::string>{"late:V_X"});
}

TEST_F(ListenerHubTest, NameEmptiedAndRegisteredAgainIsHeardOnce) {
    auto a = std::make_shared<Recorder>("a", &log);
    hub->addListener(a, "V_ONE", &Recorder::heard);
    hub->removeListener(a);
    post("V_ONE");
    EXPECT_TRUE(log.empty());

    // Emptying the name ended its system subscription, so registering must create a new one,
    // exactly once. None would leave the log empty, and a leftover beside the new one would log
    // the post twice.
    hub->addListener(a, "V_ONE", &Recorder::heard);
    post("V_ONE");
    EXPECT_EQ(log, std::vector<std::string>{"a:V_ONE"});
}

}  // namespace

/*
 * Exercises a registry that makes objects from class names and sets their members through string
 * keys. The screen classes below are registered once with their keys; make() finds a class by name
 * and returns the object as the requested base, and setValueForKey converts a value to the type
 * the key declares, using inherited keys as well. Failures come back as null or as an error with a
 * code, and the tests read them again from reports(). The registry is one shared object for the
 * whole process, so tests that register further classes take them out again at the end.
 */
#include <gtest/gtest.h>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/TempHome.h"

using ui::ClassRegistry;
using ui::Value;

namespace {

// The virtual destructor makes the type polymorphic, so that an object held through a base pointer
// can be cast back to its real class.
struct Place {
    virtual ~Place() = default;
    std::string name;
};
// Never registered itself: it serves as a value for keys typed as Place, and as a target that the
// registry must refuse.
struct Poi : Place {
    int rating = 0;
};
// Unrelated to both Place and RegistryScreen, so it is the wrong type wherever one of those is
// asked for.
struct Other {
    virtual ~Other() = default;
};

// Has a member for each kind of value a key can declare here: text, whole and fractional numbers,
// a flag, an object and JSON.
class RegistryScreen {
public:
    virtual ~RegistryScreen() = default;
    std::string title;
    int count = 0;
    double ratio = 0;
    bool flag = false;
    std::shared_ptr<Place> place;
    Json payload;
    // The "T:" prefix shows that the key went through this setter; a direct write to the member
    // would leave it out.
    void setTitle(const std::string& t) { title = "T:" + t; }
};

// Also takes keys that were not registered. A key without the "x-" prefix is turned down with no
// reason and ends as an unknown key, code 1; an "x-" key with a negative number has a reason and
// ends as a refused value, code 4.
class DetailScreen : public RegistryScreen, public ui::UndefinedKeyReceiver {
public:
    Value data;
    std::vector<std::string> extra;
    bool setValueForUndefinedKey(const std::string& key, const Value& value) override {
        // rfind with position 0 can match at the start alone, so it is a prefix test. The refusal
        // is asked for here too, so a refused value is never recorded in extra.
        if (key.rfind("x-", 0) != 0 || refusalForUndefinedKey(key, value)) return false;
        extra.push_back(key);
        return true;
    }
    // "x-" keys take anything but a negative number.
    std::optional<std::string> refusalForUndefinedKey(const std::string& key, const Value& value) const override {
        // get<int>() yields nothing for a value that is not a number, so n is tested before it is
        // read and a text under an "x-" key is accepted.
        const auto n = value.get<int>();
        if (key.rfind("x-", 0) == 0 && n && *n < 0) return "no negative numbers";
        return std::nullopt;
    }
};

// Without a default constructor the registry cannot build it unaided, so it is registered with a
// factory of its own.
class NoDefault {
public:
    explicit NoDefault(int v) : v(v) {}
    virtual ~NoDefault() = default;
    int v;
};

void registerTestClasses() {
    // The registry outlives the single test, while SetUp runs before each one; the flag keeps the
    // classes from being registered again.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = ClassRegistry::shared();
    // key() goes through a setter and property() writes the member directly; in both cases the
    // value type is taken from the C++ declaration.
    r.registerClass<RegistryScreen>("TestScreen")
        .key("title", &RegistryScreen::setTitle)
        .property("count", &RegistryScreen::count)
        .property("ratio", &RegistryScreen::ratio)
        .property("flag", &RegistryScreen::flag)
        .property("place", &RegistryScreen::place)
        .property("payload", &RegistryScreen::payload);
    // Naming RegistryScreen as the second type is what passes its keys on to this class. anyValue
    // hands over the value unconverted. undefinedKey declares a type for "x-count", but setting it
    // still goes through setValueForUndefinedKey.
    r.registerClass<DetailScreen, RegistryScreen>("TestDetailScreen")
        .anyValue("data", [](DetailScreen& s, const Value& v) { s.data = v; })
        .undefinedKey<int>("x-count");
    // The factory passes 7, a value the test can look for to see that this function made the
    // object.
    r.registerClass<NoDefault>("TestNoDefault", [] { return std::make_shared<NoDefault>(7); });
    r.registerClass<Other>("TestOther");
}

class ClassRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { registerTestClasses(); }
    rltest::TempHome home;
    ClassRegistry& registry = ClassRegistry::shared();
};

}  // namespace

TEST_F(ClassRegistryTest, MakesObjectsByNameAsTheirBaseClasses) {
    // The pointer has the base type, but the object behind it must be a whole DetailScreen, as the
    // cast and the class name below confirm.
    auto detail = registry.make<RegistryScreen>("TestDetailScreen");
    ASSERT_NE(detail, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<DetailScreen>(detail), nullptr);
    EXPECT_EQ(registry.classNameOf(detail), "TestDetailScreen");
    auto custom = registry.make<NoDefault>("TestNoDefault");
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->v, 7);
    EXPECT_TRUE(registry.reports().empty());
}

TEST_F(ClassRegistryTest, UnknownClassOrWrongBaseGivesNullAndAReport) {
    EXPECT_EQ(registry.make<RegistryScreen>("NoSuchScreen"), nullptr);
    // The name is registered, but an Other is no RegistryScreen, so the caller gets null and not a
    // pointer of the wrong type. This case is reported with code 4.
    EXPECT_EQ(registry.make<RegistryScreen>("TestOther"), nullptr);
    // Stops the test if a report is missing, since the lines below index into the list. Reports
    // stand in the order of the calls.
    ASSERT_EQ(registry.reports().size(), 2u);
    EXPECT_EQ(registry.reports()[0].className, "NoSuchScreen");
    EXPECT_EQ(registry.reports()[1].error.code, 4);
}

TEST_F(ClassRegistryTest, ValuesAreConvertedToTheTypeEachKeyDeclares) {
    auto screen = registry.make<RegistryScreen>("TestScreen");
    ASSERT_TRUE(screen);
    EXPECT_TRUE(ui::setValueForKey(screen, "title", "Paris").ok());
    EXPECT_EQ(screen->title, "T:Paris");
    // The fraction is cut off and not rounded: 3.9 becomes 3, where rounding would give 4.
    EXPECT_TRUE(ui::setValueForKey(screen, "count", 3.9).ok());  // numbers convert like the platform's
    EXPECT_EQ(screen->count, 3);
    EXPECT_TRUE(ui::setValueForKey(screen, "ratio", 2).ok());
    EXPECT_DOUBLE_EQ(screen->ratio, 2.0);
    EXPECT_TRUE(ui::setValueForKey(screen, "flag", Json(true)).ok());
    EXPECT_TRUE(screen->flag);
    // A key typed as JSON wraps a plain string, so the payload becomes a JSON string and is not
    // parsed as JSON text.
    EXPECT_TRUE(ui::setValueForKey(screen, "payload", std::string("x")).ok());
    EXPECT_EQ(screen->payload, Json("x"));
    // A subclass object goes into a key typed as its base class.
    auto poi = std::make_shared<Poi>();
    poi->name = "Louvre";
    EXPECT_TRUE(ui::setValueForKey(screen, "place", poi).ok());
    EXPECT_EQ(screen->place.get(), poi.get());
    // Null is a valid value for an object key and clears it, in contrast to a number key, which
    // refuses an empty value.
    EXPECT_TRUE(ui::setValueForKey(screen, "place", nullptr).ok());
    EXPECT_EQ(screen->place, nullptr);
    EXPECT_TRUE(registry.reports().empty());
}

TEST_F(ClassRegistryTest, WrongTypesAndUnknownKeysAreRefusedAndReported) {
    auto screen = registry.make<RegistryScreen>("TestScreen");
    // Code 2 stands for a value of the wrong type, code 1 for a key the class does not have.
    struct Case {
        std::string key;
        Value value;
        int code;
    };
    // Text and numbers are not turned into each other: "three" is no count and 12 is no title. An
    // object must derive from the declared class, and an empty Value does not reset a number to 0.
    std::vector<Case> cases = {
        {"count", "three", 2},
        {"title", 12, 2},
        {"place", std::make_shared<Other>(), 2},
        {"count", Value(), 2},
        {"userInfo", "x", 1},
    };
    for (auto& c : cases) {
        auto st = ui::setValueForKey(screen, c.key, c.value);
        ASSERT_FALSE(st.ok()) << c.key;
        EXPECT_EQ(st.error().code, c.code) << c.key;
    }
    // A refused value must leave the member as it was, with no partial or default write.
    EXPECT_EQ(screen->count, 0);
    EXPECT_EQ(screen->title, "");
    // One report for each refusal, in the order of the cases, so the last one belongs to
    // "userInfo".
    ASSERT_EQ(registry.reports().size(), cases.size());
    EXPECT_EQ(registry.reports().back().key, "userInfo");
    EXPECT_EQ(*registry.reports().back().value.get<std::string>(), "x");  // the value is kept with the report
    EXPECT_NE(registry.reports().back().error.message.find("TestScreen"), std::string::npos);
}

TEST_F(ClassRegistryTest, SubclassesInheritKeysAndMayTakeUndefinedOnes) {
    auto detail = registry.make<RegistryScreen>("TestDetailScreen");
    auto poi = std::make_shared<Poi>();
    EXPECT_TRUE(ui::setValueForKey(detail, "count", 5).ok());
    // The value keeps the object with its real type: below it can be fetched as a Place, since Poi
    // derives from it, while asking for an Other gives null.
    EXPECT_TRUE(ui::setValueForKey(detail, "data", poi).ok());
    auto d = std::dynamic_pointer_cast<DetailScreen>(detail);
    EXPECT_EQ(detail->count, 5);
    EXPECT_EQ(d->data.object<Place>().get(), poi.get());
    EXPECT_EQ(d->data.object<Other>(), nullptr);
    EXPECT_TRUE(ui::setValueForKey(detail, "x-custom", 1).ok());
    EXPECT_EQ(d->extra, std::vector<std::string>{"x-custom"});
    // "nope" is not registered and lacks the prefix, so the object turns it down without a reason
    // and it counts as unknown, code 1.
    auto unknown = ui::setValueForKey(detail, "nope", 1);
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().code, 1);
    // A key it knows with a value it refuses is reported with its reason.
    auto refused = ui::setValueForKey(detail, "x-custom", -1);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, 4);
    EXPECT_NE(refused.error().message.find("no negative numbers"), std::string::npos) << refused.error().message;
    EXPECT_EQ(refused.error().message.find("not key value coding-compliant"), std::string::npos);
    EXPECT_EQ(registry.reports().back().error.message, refused.error().message);
    // The list still holds the one accepted key, so the refused call did not reach push_back.
    EXPECT_EQ(d->extra, std::vector<std::string>{"x-custom"});
    EXPECT_TRUE(registry.respondsToKey(detail, "count"));
    EXPECT_TRUE(registry.respondsToKey(detail, "data"));
    EXPECT_FALSE(registry.respondsToKey(detail, "nope"));
    // The result may be empty, so it is checked before it is read; the 5 set above comes back
    // through an inherited key.
    auto count = registry.valueForKey(detail, "count");
    ASSERT_TRUE(count);
    EXPECT_EQ(*count->get<int>(), 5);
}

TEST_F(ClassRegistryTest, UnregisteredObjectsAndNullTargetsAreRefused) {
    // The member name exists in C++, but a class that was never registered has no keys to find it
    // by.
    auto other = std::make_shared<Poi>();
    EXPECT_FALSE(ui::setValueForKey(other, "name", "x").ok());
    // A typed null pointer gives an error with code 5 before anything is read through it.
    std::shared_ptr<RegistryScreen> none;
    EXPECT_EQ(ui::setValueForKey(none, "title", "x").error().code, 5);
}

TEST_F(ClassRegistryTest, AnUnregisteredClassIsForgottenWithItsKeys) {
    struct Gone : RegistryScreen {};
    registry.registerClass<Gone, RegistryScreen>("TestGoneScreen");
    // Made before the class is taken out, to show that an existing object outlives its
    // registration; it just loses its registered name.
    auto before = registry.make<RegistryScreen>("TestGoneScreen");
    ASSERT_TRUE(before);
    EXPECT_EQ(registry.classNameOf(before), "TestGoneScreen");
    registry.unregisterClass("TestGoneScreen");
    // Taking out a name that was never registered has no effect and needs no check by the caller.
    registry.unregisterClass("NeverRegistered");
    EXPECT_FALSE(registry.isRegistered("TestGoneScreen"));
    EXPECT_EQ(registry.make<RegistryScreen>("TestGoneScreen"), nullptr);
    EXPECT_NE(registry.classNameOf(before), "TestGoneScreen") << "its C++ name again";
    EXPECT_TRUE(registry.isRegistered("TestScreen")) << "other classes stay";
}

// A screen's create() registers its class again (a test may have put a
// stand-in under the name), and its registered factory calls create(): the
// entry being made from is replaced while its factory runs.
struct Reregistering : RegistryScreen {
    // Replaces the entry and does not call create(), so the chain from create() to registerClass()
    // ends here and does not go round in circles.
    static void registerClass() {
        ClassRegistry::shared().unregisterClass("TestReregistering");
        ClassRegistry::shared().registerClass<Reregistering, RegistryScreen>("TestReregistering",
                                                                             [] { return create(); });
    }
    // Called by the factory, so the entry that holds the factory is removed while it runs. make()
    // must therefore not depend on that entry staying in place until the call returns.
    static std::shared_ptr<Reregistering> create() {
        registerClass();
        return std::make_shared<Reregistering>();
    }
};

TEST_F(ClassRegistryTest, AFactoryMayRegisterItsOwnClassAgain) {
    Reregistering::registerClass();
    // The second round uses the entry that the factory put in during the first, so a replacement
    // that was damaged or lost would show up there.
    for (int round = 0; round < 2; ++round) {
        auto made = registry.make<RegistryScreen>("TestReregistering");
        ASSERT_NE(std::dynamic_pointer_cast<Reregistering>(made), nullptr) << round;
        EXPECT_EQ(registry.classNameOf(made), "TestReregistering");
        EXPECT_TRUE(ui::setValueForKey(made, "count", 3).ok()) << "the keys it takes from its base";
        EXPECT_EQ(made->count, 3);
    }
    EXPECT_TRUE(registry.reports().empty());
    // The registry is shared with the other tests, so the class must not stay behind.
    registry.unregisterClass("TestReregistering");
}

TEST_F(ClassRegistryTest, ToolkitClassesAreRegisteredWithTheirKeys) {
    auto nav = registry.make<ui::ViewController>("NavigationController");
    ASSERT_TRUE(std::dynamic_pointer_cast<ui::NavigationController>(nav));
    EXPECT_TRUE(ui::setValueForKey(nav, "title", "Trips").ok());  // inherited from ViewController
    EXPECT_EQ(nav->title(), "Trips");
    EXPECT_TRUE(ui::setValueForKey(nav, "hidesBottomBarWhenPushed", true).ok());
    EXPECT_TRUE(nav->hidesBottomBarWhenPushed);
    auto view = registry.make<ui::View>("View");
    ASSERT_TRUE(view);
    EXPECT_TRUE(ui::setValueForKey(view, "tag", 7).ok());
    // The flag accepts the number 1 as true, just as it accepts a real bool.
    EXPECT_TRUE(ui::setValueForKey(view, "hidden", 1).ok());
    EXPECT_EQ(view->tag, 7);
    EXPECT_TRUE(view->isHidden());
    // A ViewController is registered but is not a View, so the base asked for decides and the
    // answer is null.
    EXPECT_EQ(registry.make<ui::View>("ViewController"), nullptr);
}

TEST_F(ClassRegistryTest, ListsKeysWithTheirTypesAndTellsKindsWithoutMakingAnything) {
    using Key = ClassRegistry::KeyInfo;
    // Own keys first, then the super class's; each class's in name order.
    const std::vector<Key> detail = {{"data", "any value"},
                                     {"x-count", "number"},
                                     {"count", "number"},
                                     {"flag", "flag"},
                                     {"payload", "JSON"},
                                     {"place", "(anonymous namespace)::Place"},
                                     {"ratio", "number"},
                                     {"title", "text"}};
    // An int and a double are both listed as "number", and an object key shows the C++ name of its
    // class, here with the anonymous namespace. "x-count" is listed because it was declared; other
    // "x-" keys are accepted but cannot be listed.
    EXPECT_EQ(registry.keysOf("TestDetailScreen"), detail);
    // A declared key is still the object's own to take or refuse.
    auto made = registry.make<RegistryScreen>("TestDetailScreen");
    EXPECT_TRUE(ui::setValueForKey(made, "x-count", 3).ok());
    EXPECT_EQ(std::dynamic_pointer_cast<DetailScreen>(made)->extra, std::vector<std::string>{"x-count"});
    // Declaring the key does not get round the object's own check: -1 still brings the refusal
    // with code 4.
    EXPECT_EQ(ui::setValueForKey(made, "x-count", -1).error().code, 4);
    EXPECT_TRUE(registry.keysOf("TestOther").empty());
    EXPECT_TRUE(registry.keysOf("NoSuchScreen").empty());

    // The answer comes from the registered C++ types, without an object being made. It covers a
    // second base such as UndefinedKeyReceiver and runs one way: a detail screen is a screen, but
    // not the reverse.
    EXPECT_TRUE(registry.isKindOf<RegistryScreen>("TestDetailScreen"));
    EXPECT_TRUE(registry.isKindOf<ui::UndefinedKeyReceiver>("TestDetailScreen"));
    EXPECT_FALSE(registry.isKindOf<DetailScreen>("TestScreen"));
    EXPECT_FALSE(registry.isKindOf<RegistryScreen>("TestOther"));
    EXPECT_FALSE(registry.isKindOf<RegistryScreen>("NoSuchScreen"));
    EXPECT_TRUE(registry.isKindOf<ui::ViewController>("NavigationController"));
    EXPECT_FALSE(registry.isKindOf<ui::ViewController>("View"));

    // A base lends its keys and makes nothing; its subclasses still make themselves.
    struct Base : RegistryScreen {
        std::string mode;
    };
    struct Leaf : Base {};
    // Registered without a factory: its key "mode" can be inherited, but make() on this name gives
    // null and a report with code 7.
    registry.registerBaseClass<Base, RegistryScreen>("TestBaseScreen").property("mode", &Base::mode);
    // Base has to be named as the super class, or "mode" and the keys of RegistryScreen would not
    // reach the leaf.
    registry.registerClass<Leaf, Base>("TestLeafScreen");
    EXPECT_FALSE(registry.hasFactory("TestBaseScreen"));
    EXPECT_TRUE(registry.hasFactory("TestLeafScreen"));
    EXPECT_FALSE(registry.hasFactory("NoSuchScreen"));
    EXPECT_EQ(registry.make<RegistryScreen>("TestBaseScreen"), nullptr);
    EXPECT_EQ(registry.reports().back().error.code, 7);
    auto leaf = registry.make<RegistryScreen>("TestLeafScreen");
    ASSERT_TRUE(leaf);
    EXPECT_TRUE(ui::setValueForKey(leaf, "mode", "walk").ok());
    EXPECT_EQ(std::dynamic_pointer_cast<Leaf>(leaf)->mode, "walk");
    // The leaf has no keys of its own, so the list starts with those of its super class. The extra
    // parentheses keep the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(registry.keysOf("TestLeafScreen").front(), (Key{"mode", "text"}));
    // The leaf goes before the base it takes its keys from, so no registered class is left with a
    // missing super class.
    registry.unregisterClass("TestLeafScreen");
    registry.unregisterClass("TestBaseScreen");
}

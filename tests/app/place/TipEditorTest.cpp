// The tip editor against the fixture server: own tags from the dialog,
// send with the text only, an unverified answer, empty and blank texts,
// the remove button, and a share switch of a network not linked yet.
#include "app/model/OstraTrip.h"
#include "app/model/RLReview.h"
#include "app/model/RLTipTag.h"
#include "app/place/RLDestinationTipEditViewController.h"
#include "app/shell/OstraServices.h"
#include "platform/core/Bundle.h"
#include "platform/outside/SinaWeibo.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "tests/app/place/PlaceTestSupport.h"

namespace placetest {
namespace {

// Runs the tip editor as a signed-in user against canned server answers, with taps simulated on
// its real buttons. A test builds a tip, opens the editor on it, changes the text, tags or
// switches, and then checks the request sent, the tip object and the screen left on top. The
// editor reports back through actions that the tests set after opening and before the tap that
// triggers them. Server answers arrive later than the requests, so tests wait for the outcome and
// not just for the request.
class TipEditor : public PlaceScreenTest {
protected:
    // The base fixture has to be set up before the sign-in, which relies on it.
    void SetUp() override {
        PlaceScreenTest::SetUp();
        signIn(3);
    }
    // Tip and trip are assigned before the push, so they are in place when the screen comes up.
    // Without a trip the editor works on a tip that stands alone.
    std::shared_ptr<RLDestinationTipEditViewController> open(std::shared_ptr<RLReview> tip,
                                                             std::shared_ptr<OstraTrip> trip = nullptr) {
        auto editor = RLDestinationTipEditViewController::create();
        EXPECT_TRUE(editor);
        editor->tip = std::move(tip);
        editor->trip = std::move(trip);
        push(editor);
        settle();
        return editor;
    }
    // A finger on the bar's done button.
    static void tapDone(RLDestinationTipEditViewController& editor) {
        // The finger goes to the item's custom view, which is the actual button. A failed ASSERT
        // here only leaves this helper; the calling test carries on.
        auto item = editor.navigationItem()->rightBarButtonItem();
        ASSERT_TRUE(item);
        EXPECT_TRUE(ui::sim::tap(item->customView)) << "the done button takes the finger";
    }
    // The place's id and name come back in later checks: 12 as the target_id that is sent, the
    // name in the prompt above the text.
    static std::shared_ptr<RLReview> newTip() {
        auto tip = std::make_shared<RLReview>();
        tip->placeName = "Kornhauskeller";
        tip->setTargetPlace(OstraPlace::placeFromDict(poiJson(12, "Kornhauskeller")));
        return tip;
    }
    // Own tags are told from built-in ones by the type -1, which is checked for each tag on the
    // way. A tag without a name reads as "?", so it shows up as a mismatch.
    static std::vector<std::string> names(const std::vector<std::shared_ptr<RLTipTag>>& tags) {
        std::vector<std::string> out;
        for (const auto& tag : tags) {
            EXPECT_EQ(tag->tagType, -1);
            out.push_back(tag->tagName().value_or("?"));
        }
        return out;
    }
};

// Both the plain and the full-width comma separate tags. Spaces go everywhere, also inside a name,
// so "night market" becomes "nightmarket". An empty piece between two commas stays as an empty
// tag, while a wholly empty text gives no tags at all.
TEST_F(TipEditor, OwnTagsSplitAtBothCommasWithoutSpaces) {
    struct Case {
        const char* text;
        std::vector<std::string> tags;
    };
    const Case cases[] = {
        {"a, b，c", {"a", "b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {"", {}},
        {" night market ,tickets", {"nightmarket", "tickets"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(names(RLDestinationTipEditViewController::ownTagsFromText(c.text)), c.tags);
    }
}

TEST_F(TipEditor, TheDialogSetsTheOwnTagsAndShowsThemAgainJoined) {
    auto editor = open(newTip());
    EXPECT_EQ(editor->ostraTitle(), core::localized("ADD_TIP"));
    EXPECT_EQ(editor->textPrompt->text(), core::localizedFormat("INPUT_TIP_FOR_%@", "Kornhauskeller"));
    auto other = editor->tagButton(RLDestinationTipEditViewController::kOtherTagsButton);
    ASSERT_TRUE(other);
    ASSERT_TRUE(ui::sim::tap(other));
    rltest::drain();
    // The editor's reference to the dialog is weak, so it has to be locked, and locked anew after
    // the second tap opens the dialog again.
    auto dialog = editor->otherTagsDialog.lock();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->titleLabel->text(), core::localized("ADD_OTHER_TAGS_TITLE"));
    dialog->tags->setText("a, b，c");
    ASSERT_TRUE(ui::sim::tap(dialog->confirmButton));
    rltest::drain();
    EXPECT_EQ(names(editor->othertags), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(other->isSelected());
    EXPECT_FALSE(other->isSelected() && editor->tags().size() > 0) << "the own tags are no built-in tags";

    ASSERT_TRUE(ui::sim::tap(other));
    rltest::drain();
    dialog = editor->otherTagsDialog.lock();
    ASSERT_TRUE(dialog);
    // The field is filled from the stored tags and not from the text typed before: "a, b，c"
    // returns with plain commas and no space.
    EXPECT_EQ(dialog->tags->text(), "a,b,c");
    // Confirming an empty field is how the user clears the own tags, and the button loses its
    // selection with them.
    dialog->tags->setText("");
    ASSERT_TRUE(ui::sim::tap(dialog->confirmButton));
    rltest::drain();
    EXPECT_TRUE(editor->othertags.empty());
    EXPECT_FALSE(other->isSelected());
}

TEST_F(TipEditor, SendingTheTextOnlyUploadsItWithoutTagsOrShares) {
    // The answer has no is_verified key, and the tip counts as verified: the added action runs and
    // the editor closes.
    api.on("POST", "/tips/add/", Reply::json({{"id", 77}}));
    auto tip = newTip();
    tip->syncSinaWeibo = true;  // the switches decide, not what the tip held
    // The tip starts with a built-in tag to show that it neither lights a button nor survives the
    // sending.
    tip->tags = {RLTipTag::tipTagWithType(8, std::nullopt)};
    auto editor = open(tip);
    std::shared_ptr<RLReview> added;
    editor->tipAddedAction = [&](const std::shared_ptr<RLReview>& saved) { added = saved; };
    editor->sinaButton->setSelected(false);
    // These view tags belong to the nine built-in tag buttons.
    for (int viewTag = 1001; viewTag <= 1009; ++viewTag)
        EXPECT_FALSE(editor->tagButton(viewTag)->isSelected()) << "the model answers no built-in tag";
    editor->textview->setText("Book a table downstairs");
    tapDone(*editor);
    waitForRequests("/tips/add/", 1);
    // The request reaching the server is not enough. The tip gets its id and the action runs only
    // once the answer has been handled.
    ASSERT_TRUE(rltest::runUntil([&] { return added != nullptr; }, 10, "the added action"));
    // Sending writes into the tip that was passed in, so the caller's object carries the new text,
    // the cleared tags and switches, and the id 77.
    EXPECT_EQ(added, tip);
    EXPECT_EQ(tip->text, "Book a table downstairs");
    EXPECT_TRUE(tip->tags.empty());
    EXPECT_TRUE(tip->othertags.empty());
    EXPECT_FALSE(tip->syncSinaWeibo || tip->syncTencentWeibo || tip->syncTencentZone);
    EXPECT_EQ(tip->remoteId, 77u);
    const auto sent = api.lastRequest();
    EXPECT_EQ(sent.formValue("content"), "Book a table downstairs");
    // With all three share switches off the field is still compared as an empty text.
    EXPECT_EQ(sent.formValue("share_to"), "");
    EXPECT_EQ(sent.formValue("target_id"), "12") << "the tip names its place";
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("THANKS_ADDING_TIP"));
    EXPECT_NE(settledTop(), editor) << "a verified tip closes the editor";
}

TEST_F(TipEditor, EmptyOrBlankTextsAreNotSent) {
    auto editor = open(newTip());
    for (const char* text : {"", "   ", " \n\n \t"}) {
        SCOPED_TRACE(text);
        editor->textview->setText(text);
        // The toast history keeps growing over the loop, so the count is taken before each tap and
        // must rise by exactly one.
        const size_t toasts = ui::Toast::history().size();
        tapDone(*editor);
        rltest::drain();
        ASSERT_EQ(ui::Toast::history().size(), toasts + 1);
        EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("PLEASE_INPUT_TIP_CONTENT"));
    }
    // Counts requests to any path, so neither opening the editor nor the three refused texts may
    // contact the server.
    EXPECT_EQ(api.requestCount(), 0u);
}

// The stack is back, middle, editor. Going back a single step would end on middle, so reaching
// back shows that poptoViewController was followed.
TEST_F(TipEditor, AnUnverifiedTipGoesBackWithoutTheAddedAction) {
    api.on("POST", "/tips/add/", Reply::json({{"id", 78}, {"is_verified", false}}));
    auto back = std::make_shared<FakeScreen<76>>();
    push(back);
    auto middle = std::make_shared<FakeScreen<77>>();
    push(middle);
    auto editor = open(newTip());
    editor->poptoViewController = back;
    bool added = false;
    editor->tipAddedAction = [&](const std::shared_ptr<RLReview>&) { added = true; };
    editor->textview->setText("Closed on Sundays");
    tapDone(*editor);
    waitForRequests("/tips/add/", 1);
    // The request arrived; its answer may still be on its way back.
    std::shared_ptr<ui::ViewController> top;
    // The top screen is kept outside the lambda so that a timeout can name the screen it got stuck
    // on.
    EXPECT_TRUE(rltest::runUntil([&] { return (top = settledTop()) == back; }, 10, "the way back"))
        << (top ? top->className() : "none") << " of " << nav->viewControllers().size();
    // Checked only after the way back is complete, when a late call of the action would already
    // have happened.
    EXPECT_FALSE(added);
}

// Either of two things makes a tip removable: a sync date, or being in the tips of the trip the
// editor was given. The held tip has no sync date, so its case rests on the trip alone.
TEST_F(TipEditor, TheRemoveButtonShowsForTipsThatCanGo) {
    auto trip = std::make_shared<OstraTrip>();
    auto synced = newTip();
    synced->syncDate = core::Date::now();
    auto held = newTip();
    trip->tips.push_back(held);
    struct Case {
        const char* what;
        std::shared_ptr<RLReview> tip;
        // Naming a trip is not enough: the third case passes the same trip with a tip that is not
        // in it.
        std::shared_ptr<OstraTrip> trip;
        bool shown;
    };
    const Case cases[] = {
        {"uploaded, no trip", synced, nullptr, true},
        {"new, no trip", newTip(), nullptr, false},
        {"new, of a trip that does not hold it", newTip(), trip, false},
        {"held by its trip", held, trip, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto editor = open(c.tip, c.trip);
        EXPECT_EQ(!editor->removeButton->isHidden(), c.shown);
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

TEST_F(TipEditor, RemovingAnUploadedTipCallsTheRemovedAction) {
    api.on("DELETE", "/tips/40/delete/", Reply::json({{"ok", true}}));
    auto tip = newTip();
    tip->syncDate = core::Date::now();
    // The id becomes part of the path of the delete request, so it has to match the answer
    // registered above.
    tip->remoteId = 40;
    auto editor = open(tip);
    std::shared_ptr<RLReview> removed;
    editor->tipRemovedAction = [&](const std::shared_ptr<RLReview>& gone) { removed = gone; };
    ASSERT_TRUE(ui::sim::tap(editor->removeButton));
    rltest::drain();
    // The tap on remove brings up one alert, and the test goes on to the delete request by tapping
    // its confirm button.
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(ui::AlertView::visibleAlerts().front()->message, core::localized("REMOVE_TIP_CONFIRM"));
    ASSERT_TRUE(ui::AlertView::visibleAlerts().front()->tapButtonWithTitle(core::localized("CONFIRM")));
    waitForRequests("/tips/40/delete/", 1);
    ASSERT_TRUE(rltest::runUntil([&] { return removed != nullptr; }));
    // The removed action hands back the caller's own object, so the owner can find it by identity.
    EXPECT_EQ(removed, tip);
}

TEST_F(TipEditor, AnUnlinkedNetworkStaysOffUntilLinked) {
    auto editor = open(newTip());
    // No Weibo app on the device: the binding page opens; the switch waits.
    outside::WeiboApp::setInstalled(false);
    // The user has no linked network yet, so a tap starts the linking and must not turn the switch
    // on.
    ASSERT_TRUE(ui::sim::tap(editor->sinaButton));
    EXPECT_FALSE(editor->sinaButton->isSelected());
    auto binding = std::dynamic_pointer_cast<FakeScreen<74>>(settledTop());
    ASSERT_TRUE(binding) << "the binding page";
    // The page is told which network to bind by this name.
    EXPECT_EQ(binding->values["snsName"].get<std::string>(), "sina");
    (void)nav->popToViewController(editor, false);
    rltest::advance(1);

    // With the app: its sign-on, without the recommended users after it; still off.
    outside::WeiboApp::setInstalled(true);
    ASSERT_TRUE(ui::sim::tap(editor->sinaButton));
    // With the app installed the tap goes to the app's log-in instead of the binding page, and one
    // request is recorded for it.
    EXPECT_EQ(outside::WeiboApp::logInRequests().size(), 1u);
    EXPECT_FALSE(editor->sinaButton->isSelected());
    EXPECT_FALSE(OstraServices::sharedInstance()->showHotUserAfterConnect);

    // Once the user is linked, the switch turns on at once.
    OstraModel::sharedInstance()->currentUserInfo()->snsSetting["qq"] = true;
    // The Qzone switch looks at the "qq" setting, so linking that one entry is enough for it to
    // turn on without any further screen.
    ASSERT_TRUE(ui::sim::tap(editor->qzoneButton));
    EXPECT_TRUE(editor->qzoneButton->isSelected());
    ASSERT_TRUE(ui::sim::tap(editor->qzoneButton));
    EXPECT_FALSE(editor->qzoneButton->isSelected()) << "a tap on a switch that is on turns it off";
}

}  // namespace
}  // namespace placetest

// Finding friends: the social-network friends list (paging by cursor, the
// search with its own cursor and escaped values, follow and invite rows, the
// invitation text) and the find-friends screen (linked networks, the WeChat
// invitation and its sheet, text messages, the name search).
#include "app/people/PeopleListClasses.h"
#include "app/people/RLUserAddSearchViewController.h"
#include "app/people/RLUserAddViewController.h"
#include "app/people/RLUserAddWeiboViewController.h"
#include "app/shell/OstraServices.h"
#include "platform/outside/SinaWeibo.h"
#include "platform/outside/SmsComposer.h"
#include "platform/outside/WeChat.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toast.h"
#include "tests/app/people/ProfileTestSupport.h"

namespace profiletest {
namespace {

// A row for someone with an account: content_type 0 and a nested "user", with every name built
// from the id, so friendUser(10) carries "App 10", "w10" and "o10". The default relation 1 is the
// state before a follow; the follow test sees it turn into 2.
Json friendUser(uint64_t id, int relation = 1) {
    return {{"content_type", 0}, {"user", userJson(id, "App " + std::to_string(id), relation)},
            {"sns_username", "w" + std::to_string(id)}, {"openid", "o" + std::to_string(id)}};
}

// A row for someone without an account: content_type 1 and no "user" object, which makes it an
// invitation row. uid and openid hold the same text, so the invite test can expect "u0" for
// outsider(0).
Json outsider(int n) {
    return {{"content_type", 1}, {"uid", "u" + std::to_string(n)}, {"username", "Outside " + std::to_string(n)},
            {"openid", "u" + std::to_string(n)}};
}

// Works the Sina list through its own handlers, signed in as user 99. The helpers wait for a
// condition before they return. An ASSERT_ inside a void helper leaves that helper alone, so the
// test body still goes on after such a failure.
class FriendsList : public ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        signIn(99);
    }
    // The answer for the list must be registered before this is called, and it must be a good one:
    // friendList gets its value from a page that was read, so a failing answer would end in the
    // timeout. EXPECT_ is used because ASSERT_ cannot stand in a function that returns a value;
    // callers check the pointer themselves.
    std::shared_ptr<RLUserAddWeiboViewController> openList() {
        auto screen = RLUserAddWeiboSinaViewController::initWithDefaultView();
        push(screen);
        EXPECT_TRUE(rltest::runUntil([&] { return screen->friendList.has_value(); }, 10, "the first page"));
        rltest::advance(1);
        rltest::drain();
        return screen;
    }
    // Return in the search field; `requests` more requests expected.
    void search(const std::shared_ptr<RLUserAddWeiboViewController>& screen, const std::string& text,
                size_t requests = 1) {
        auto field = screen->searchController->searchField();
        field->setText(text);
        // Counted before Return is pressed, so that a request sent by the handler itself is
        // included. With `requests` 0 the condition below holds at once, which is what a blank
        // search needs, as no request is waited for.
        const size_t before = api.requestCount();
        screen->searchController->textFieldShouldReturn(*field);
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() >= before + requests; }));
    }
    // Asks for the next page through the paginator's handler instead of scrolling. It returns as
    // soon as the request is recorded, so lastRequest() can be read straight away, but the rows
    // may not have arrived; call shows() before looking at them.
    void more(const std::shared_ptr<RLUserAddWeiboViewController>& screen) {
        const size_t before = api.requestCount();
        screen->paginatorTriggeredLoadNext();
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() > before; }));
    }
    // Until the list shown has `size` rows, the first of user `firstId` when given.
    void shows(const std::shared_ptr<RLUserAddWeiboViewController>& screen, int size, uint64_t firstId = 0) {
        // The row count cannot tell two lists of equal length apart. In the search test the full
        // list and the result both have one row, so waiting for size 1 alone would accept the old
        // list; asking for user 20 first waits for the result.
        auto firstIs = [&] {
            auto& list = screen->shownList();
            if (firstId == 0) return true;
            return list && !list->empty() && core::idValue(core::objectValue((*list)[0], "user"), "id") == firstId;
        };
        ASSERT_TRUE(rltest::runUntil([&] { return screen->tableView->numberOfRowsInSection(0) == size && firstIs(); }))
            << "rows: " << screen->tableView->numberOfRowsInSection(0);
        rltest::advance(1);
        rltest::drain();
    }
    // The row is scrolled to the top and laid out first so that the table has a cell for it. A
    // cell of another class comes back as null. Fetch the row again after scrolling rather than
    // keeping an earlier cell, as the invitation test does.
    std::shared_ptr<RLUserAddWeiboViewCell> rowAt(const std::shared_ptr<RLUserAddWeiboViewController>& screen, int row) {
        auto path = ui::IndexPath::forRow(row, 0);
        screen->tableView->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Top, false);
        screen->tableView->layoutIfNeeded();
        return std::dynamic_pointer_cast<RLUserAddWeiboViewCell>(screen->tableView->cellForRowAtIndexPath(path));
    }
};

TEST_F(FriendsList, AMissingOrNullCursorEndsPaging) {
    // The optional separates two cases that a plain Json would blur: nullopt leaves the key out of
    // the answer, while Json(nullptr) sends the key with a null in it.
    const std::vector<std::pair<const char*, std::optional<Json>>> ends = {
        {"null", Json(nullptr)}, {"<null>", Json("<null>")}, {"missing", std::nullopt}};
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        int pages = 0;
        // `end` is copied into the handler, but `pages` is held by reference and lives for one
        // round, so each round registers its own handler before its screen asks for anything.
        api.on("GET", "/accounts/recommended_friends/sina/", [&pages, end = end](const rltest::RecordedRequest&) {
            // The id is worked out before `pages` is raised: the first request gets user 10 and
            // the cursor "o11", the second gets user 11 and the ending under test. That makes two
            // rows once both pages are in.
            Json answer = {{"items", {friendUser(static_cast<uint64_t>(10 + pages))}}};
            if (++pages == 1)
                answer["next_start_openid"] = "o11";
            else if (end)
                answer["next_start_openid"] = *end;
            return Reply::json(answer);
        });
        auto screen = openList();
        ASSERT_TRUE(screen);
        EXPECT_TRUE(screen->paginator->hasMorePage());
        more(screen);
        EXPECT_EQ(api.lastRequest().queryValue("start_openid"), "o11");
        shows(screen, 2);
        EXPECT_FALSE(screen->paginator->hasMorePage());
        pop();
    }
}

TEST_F(FriendsList, ASearchPagesWithItsOwnCursorAndEscapesItsValues) {
    api.on("GET", "/accounts/recommended_friends/sina/", [](const rltest::RecordedRequest& r) {
        // The answer depends on whether a query is present and not on the cursor. Both kinds of
        // request get one row and a cursor of their own, so user 10 or 20 shows which list is on
        // screen, and each list still has more pages.
        const bool searching = r.queryValue("query").has_value();
        return Reply::json({{"items", {friendUser(searching ? 20 : 10)}},
                            {"next_start_openid", searching ? "s-cursor" : "f-cursor"}});
    });
    auto screen = openList();
    ASSERT_TRUE(screen);
    // Left unescaped, the "&" would end the value and "start_openid=x=1" would arrive as a
    // parameter of its own. The whole text must come back as the one value of "query".
    search(screen, "ann&start_openid=x=1");
    shows(screen, 1, 20);
    auto first = api.lastRequest();
    EXPECT_EQ(first.queryValue("query"), "ann&start_openid=x=1") << first.target;
    EXPECT_FALSE(first.queryValue("start_openid")) << "a query cannot add a parameter";
    // The second page of the search must go out with the cursor the search was given, not with the
    // "f-cursor" left over from the full list. Its row is added to the first, which makes two.
    more(screen);
    EXPECT_EQ(api.lastRequest().queryValue("start_openid"), "s-cursor");
    shows(screen, 2);
    search(screen, "bo");
    shows(screen, 1, 20);
    EXPECT_EQ(api.lastRequest().queryValue("query"), "bo");
    EXPECT_FALSE(api.lastRequest().queryValue("start_openid")) << "a new query starts without the old cursor";
    // A blank search ends it: the full list again, with its own cursor.
    search(screen, "  ", 0);
    rltest::drain();
    EXPECT_FALSE(screen->searchController->isActive);
    // The full list was left after its first page, so one row means that the two pages of search
    // results were not added to it.
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 1);
    // The "f-cursor" of the full list is still unused, so paging can go on from where that list
    // stopped.
    EXPECT_TRUE(screen->paginator->hasMorePage());
}

TEST_F(FriendsList, FollowRowsFollowAndOnlyContentTypeZeroOpensAProfile) {
    // This row has a complete "user", so a check for the user alone would open a profile. With
    // content_type 2 it must look like a follow row and yet open nothing.
    Json odd = friendUser(12);
    odd["content_type"] = 2;
    api.on("GET", "/accounts/recommended_friends/sina/",
           Reply::json({{"items", {friendUser(10), odd, outsider(1)}}, {"next_start_openid", nullptr}}));
    api.on("POST", "/accounts/followings/", Reply::json({{"ok", true}}));
    auto screen = openList();
    ASSERT_TRUE(screen);
    auto oddRow = rowAt(screen, 1);
    ASSERT_TRUE(oddRow);
    EXPECT_EQ(oddRow->type, 0) << "any type but 1 is a follow row";
    ASSERT_TRUE(rltest::tapRow(screen->tableView, ui::IndexPath::forRow(1, 0)));
    ASSERT_TRUE(rltest::tapRow(screen->tableView, ui::IndexPath::forRow(2, 0)));
    // One check covers both taps: had either of them pushed a screen, the top would no longer be
    // the list.
    EXPECT_EQ(settledTop(), screen) << "types 2 and 1 open nothing";

    auto row = rowAt(screen, 0);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->followButton->isHidden());
    EXPECT_TRUE(row->followedButton->isHidden());
    ASSERT_TRUE(ui::sim::tap(row->followButton));
    // The user object is kept apart from the cell, because the relation changes when the answer to
    // the follow arrives, and the profile is compared with this same object further down.
    auto followed = row->user;
    ASSERT_TRUE(rltest::runUntil([&] { return followed->relation() == 2; }));
    EXPECT_TRUE(row->followButton->isHidden());
    EXPECT_FALSE(row->followedButton->isHidden());
    // The reload fills the cells again from the list, so a relation of 2 afterwards shows that the
    // follow reached the data behind the row and not just the buttons of one cell.
    screen->tableView->reloadData();
    EXPECT_EQ(rowAt(screen, 0)->user->relation(), 2) << "the follow survives a reload";

    ASSERT_TRUE(rltest::tapRow(screen->tableView, ui::IndexPath::forRow(0, 0)));
    auto page = std::dynamic_pointer_cast<RLUserViewController>(settledTop());
    ASSERT_TRUE(page);
    // Compares pointers: the profile must hold the very object of the row, so a change of relation
    // made on one screen is seen on the other.
    EXPECT_EQ(page->userInfo, followed);
}

TEST_F(FriendsList, TheInvitationIsCutAt140AndInvitedRowsStayInvited) {
    Json items = Json::array();
    // Thirty rows are enough to push row 0 out of view when row 29 is scrolled to the top, which
    // the last part of the test depends on.
    for (int i = 0; i < 30; ++i) items.push_back(outsider(i));
    api.on("GET", "/accounts/recommended_friends/sina/", Reply::json({{"items", items}, {"next_start_openid", nullptr}}));
    api.on("POST", "/accounts/recommended_friends/sina/invites/", Reply::json({{"ok", true}}));
    auto screen = openList();
    ASSERT_TRUE(screen);
    auto row = rowAt(screen, 0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->inviteButton->titleForState(ui::ControlStateNormal), core::localized("INVITE"));
    ASSERT_TRUE(ui::sim::tap(row->inviteButton));
    rltest::advance(1);
    auto dialog = std::dynamic_pointer_cast<RLInviteDialog>(RLBaseDialog::dialogInView(screen->view()));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->text(), core::format(core::localized("USERINFO_ADD_INVITE_WEIBO"), "Outside 0"));
    // The toast history keeps growing, so new toasts are counted from here rather than from zero.
    const size_t toasts = ui::Toast::history().size();
    dialog->textView->setText(std::string(150, 'x'));
    // The cut is made in the change handler, which is called by hand here after the text was set.
    // 150 characters go in, 140 stay, the counter reads "140/140" and one toast tells the user.
    dialog->textViewDidChange(*dialog->textView);
    EXPECT_EQ(dialog->text(), std::string(140, 'x'));
    EXPECT_EQ(dialog->textCountLabel->text(), "140/140");
    ASSERT_EQ(ui::Toast::history().size(), toasts + 1);
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("TEXT_TOO_LONG"));
    EXPECT_FALSE(dialog->shouldChangeTextInRange(*dialog->textView, {}, "\n")) << "no newline";
    ASSERT_TRUE(ui::sim::tap(dialog->sendButton));
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/recommended_friends/sina/invites/") == 1; }));
    auto sent = api.lastRequest();
    // The ids travel as a JSON list written into a single form field, even for one person. The
    // text beside it must be the shortened one, not the 150 characters that were put in.
    EXPECT_EQ(sent.formValue("openids"), "[\"u0\"]");
    EXPECT_EQ(sent.formValue("text"), std::string(140, 'x'));
    // The request is recorded before its answer is handled, so the mark has to be waited for. It
    // is set on the list's own item, which lets a cell made later show it.
    ASSERT_TRUE(rltest::runUntil([&] { return core::boolValue((*screen->friendList)[0], "invited"); }));
    // Scrolled away and back, the row still says so.
    rowAt(screen, 29);
    auto again = rowAt(screen, 0);
    EXPECT_EQ(again->inviteButton->titleForState(ui::ControlStateNormal), core::localized("INVITED"));
    EXPECT_FALSE(again->inviteButton->isEnabled());
}

TEST_F(FriendsList, AFailedFirstPageIsAskedAgainAtTheNextAppearance) {
    api.on("GET", "/accounts/recommended_friends/sina/", Reply::json({{"prompt", "ERROR_NETWORK_FAIL"}}, 500));
    // openList() would not do here, since it waits for a list that a failed page does not deliver.
    auto screen = RLUserAddWeiboSinaViewController::initWithDefaultView();
    push(screen);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() == 1; }));
    rltest::advance(1);
    rltest::drain();
    // No value means that nothing has been read, which is different from a list read and found
    // empty.
    EXPECT_FALSE(screen->friendList.has_value());
    api.on("GET", "/accounts/recommended_friends/sina/", Reply::json({{"items", {outsider(1)}}}));
    // Covering the screen and uncovering it makes it appear again, and that is what sets off the
    // second request. The answer registered just before has no cursor, so one good page is enough.
    push(std::make_shared<FakeScreen<70>>());
    pop();
    ASSERT_TRUE(rltest::runUntil([&] { return screen->friendList.has_value(); }));
}

// ---- The find-friends screen ----

class FindFriends : public ProfileTest {
protected:
    // Signing in is left to the test and has to come first where a user is needed. The answer says
    // that sina is linked and tencent is not. The sheet flag is set before the push because the
    // sheet comes up when the screen appears.
    std::shared_ptr<RLUserAddViewController> openScreen(bool weixinSheet = false) {
        api.on("GET", "/accounts/check_sync/", Reply::json({{"sina", true}, {"tencent", false}}));
        auto screen = RLUserAddViewController::initWithDefaultView();
        screen->showWeixinActionSheet = weixinSheet;
        push(screen);
        rltest::advance(1);
        rltest::drain();
        return screen;
    }
};

TEST_F(FindFriends, ALinkedNetworkOpensItsFriendsAtOnce) {
    auto me = signIn(99);
    api.on("GET", "/accounts/recommended_friends/sina/", Reply::json({{"items", Json::array()}}));
    auto screen = openScreen();
    // The tap below takes its way from the user's links, so the answer to the sync check must have
    // reached the signed-in user first; otherwise the button could still act on an unlinked
    // network.
    ASSERT_TRUE(rltest::runUntil([&] { return me->connectedTo("sina"); })) << "the links fetched afresh";
    ASSERT_TRUE(ui::sim::tap(screen->sinaButton));
    auto top = settledTop();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->className(), RLUserAddWeiboSinaViewController::kClassName);
    EXPECT_TRUE(outside::WeiboApp::logInRequests().empty()) << "no sign-on";
}

TEST_F(FindFriends, TheWeixinSheetShowsOnceAndSendsTheInvitation) {
    signIn(99);
    outside::WXApi::registerApp("wx-roamlight-test");
    api.on("POST", "/analytics/activities/", Reply::json({{"ok", true}}));
    auto screen = openScreen(true);
    auto sheet = lastSheet();
    ASSERT_TRUE(sheet) << "shown when the screen appeared";
    EXPECT_EQ(sheet->title, core::localized("INVITE_FRIEND"));
    // Sent messages pile up in a shared list, so the invitation is counted relative to what was
    // there before the tap.
    const size_t sent = outside::WeChatApp::sentMessages().size();
    ASSERT_TRUE(sheet->tapButtonWithTitle(core::localized("WEIXIN_TIMELINE")));
    rltest::advance(1);
    ASSERT_EQ(outside::WeChatApp::sentMessages().size(), sent + 1);
    // The analytics request is on its way separately from the message and has to be waited for.
    // Its "arg1" names the place the invitation was sent to, here the timeline.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/analytics/activities/") == 1; }));
    EXPECT_EQ(api.lastRequest().formValue("arg1"), "friends_circle");
    // Back on the screen later: no sheet again.
    push(std::make_shared<FakeScreen<70>>());
    pop();
    EXPECT_FALSE(lastSheet());
}

TEST_F(FindFriends, MomentsCarryAThumbnailAndTheShortTitleAndChatsNeither) {
    // The argument is the WeChat scene and comes back in the request: 0 is a chat and 1 is
    // Moments. No screen is needed, as the invitation is made by a static method.
    auto chat = RLUserAddViewController::weixinInvitation(0);
    auto moments = RLUserAddViewController::weixinInvitation(1);
    EXPECT_EQ(chat.scene, 0);
    EXPECT_EQ(chat.message.title, core::localized("ROAMLIGHT_NAME"));
    EXPECT_TRUE(chat.message.thumbData.empty());
    EXPECT_EQ(moments.scene, 1);
    EXPECT_EQ(moments.message.title,
              core::localized("离开生活的轨迹，探索美丽的世界。快来使用漫光旅行，一起发掘生活的精彩"));
    // The thumbnail is expected exactly when the "Icon" picture can be found, so the test also
    // holds where the pictures are not installed.
    EXPECT_EQ(moments.message.thumbData.empty(), ui::imageNamed("Icon") == nullptr);
    ASSERT_TRUE(chat.message.mediaObject);
    EXPECT_NE(chat.message.mediaObject->webpageUrl.find("/downloads/"), std::string::npos);
    EXPECT_NE(chat.message.mediaObject->webpageUrl.find("d="), std::string::npos) << "the WeChat marker";
    // The description's limit: 1,024 characters pass, 1,025 become 1,023.
    EXPECT_EQ(OstraServices::cutForWeixin(std::string(1024, 'a')).size(), 1024u);
    // One character over the limit costs two: the text is cut to 1,023, not to 1,024. The letters
    // are plain ASCII, so size() in bytes equals the number of characters.
    EXPECT_EQ(OstraServices::cutForWeixin(std::string(1025, 'a')).size(), 1023u);
}

// The name field's placeholder and text start clear of its rounded edge,
// and a finger on the placeholder puts the caret in the field.
TEST_F(FindFriends, TheNameFieldsTextStartsClearOfItsEdge) {
    signIn(99);
    auto screen = openScreen();
    auto field = screen->searchField;
    ASSERT_TRUE(field);
    EXPECT_EQ(field->placeholder, core::localized("SEARCH_PLACEHOLDER_USERNAME"));
    // Bounds and not frame, because the placeholder and editing rectangles are given in the
    // field's own coordinates.
    const ui::Rect bounds = field->bounds();
    EXPECT_GE(field->placeholderRectForBounds(bounds).x() - bounds.x(), 8.0) << "the placeholder touches the edge";
    EXPECT_GE(field->editingRectForBounds(bounds).x() - bounds.x(), 8.0) << "typed text touches the edge";
    const ui::Rect text = field->placeholderRectForBounds(bounds);
    // The finger lands 4 points inside the left end of the placeholder, at half its height, so the
    // touch meets the place where the placeholder is drawn.
    ASSERT_TRUE(ui::sim::tap(field, ui::Point(text.x() + 4, text.midY())));
    EXPECT_TRUE(field->isFirstResponder());
    field->resignFirstResponder();
}

TEST_F(FindFriends, TextMessagesAndTheNameSearch) {
    signIn(99);
    auto screen = openScreen();
    // Each result is paired with the toast it must bring; nullptr stands for no toast. Sent and
    // Failed also call the finish block, with true and false, while Cancelled does neither.
    for (auto [result, toast] : std::vector<std::pair<outside::MessageComposeResult, const char*>>{
             {outside::MessageComposeResult::Sent, "SEND_SMS_SUCCEED"},
             {outside::MessageComposeResult::Failed, "SEND_SMS_FAILED"},
             {outside::MessageComposeResult::Cancelled, nullptr}}) {
        // A list instead of a single bool, so that "called with false", "not called" and "called
        // twice" can be told apart.
        std::vector<bool> finished;
        ASSERT_TRUE(ui::sim::tap(screen->contactsButton));
        // The block has to be in place before finish() hands over the result further down.
        screen->smsShare->setFinishBlock([&](bool sent) { finished.push_back(sent); });
        auto composer = outside::SmsComposer::lastPresented();
        ASSERT_TRUE(composer);
        EXPECT_EQ(composer->body, core::localized("INVITE_USER"));
        const size_t toasts = ui::Toast::history().size();
        composer->finish(result);
        rltest::drain();
        EXPECT_FALSE(composer->isPresented());
        if (toast) {
            ASSERT_EQ(ui::Toast::history().size(), toasts + 1);
            EXPECT_EQ(ui::Toast::history().back()->text(), core::localized(toast));
            EXPECT_EQ(finished, std::vector<bool>{result == outside::MessageComposeResult::Sent});
        } else {
            EXPECT_EQ(ui::Toast::history().size(), toasts);
            EXPECT_TRUE(finished.empty());
        }
        // The block refers to `finished`, which ends with this round, so it is taken away before
        // the round is over.
        screen->smsShare->setFinishBlock(nullptr);
    }
    // Where texts cannot be sent, the button must not put up a composer. The switch is shared by
    // the whole program, so it is turned on again below for whatever runs next.
    outside::SmsComposer::setCanSendText(false);
    const size_t composers = outside::SmsComposer::presentedComposers().size();
    ASSERT_TRUE(ui::sim::tap(screen->contactsButton));
    EXPECT_EQ(outside::SmsComposer::presentedComposers().size(), composers);
    outside::SmsComposer::setCanSendText(true);

    screen->searchField->setText("");
    // The return value matters as well as the screen: false for an empty field, and true further
    // down, once there is a name to search for.
    EXPECT_FALSE(screen->textFieldShouldReturn(*screen->searchField));
    EXPECT_EQ(settledTop(), screen) << "an empty search opens nothing";
    registerPeopleListClasses();
    screen->searchField->setText("mika");
    EXPECT_TRUE(screen->textFieldShouldReturn(*screen->searchField));
    auto search = std::dynamic_pointer_cast<RLUserAddSearchViewController>(settledTop());
    ASSERT_TRUE(search) << "the user search opens";
    ASSERT_TRUE(search->input);
    EXPECT_EQ(search->input->text(), "mika") << "and searches for the typed name";
}

}  // namespace
}  // namespace profiletest

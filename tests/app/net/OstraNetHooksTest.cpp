// Unwired, the stack shows its toast and alert with the UI toolkit's own.
#include <memory>

#include <gtest/gtest.h>

#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "platform/core/Bundle.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Toast.h"
#include "tests/app/net/NetTestSupport.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using Reply = rltest::ApiFixture::Reply;

// Sends one request to a fixture server that refuses it with 401 and follows the refusal to the
// screen: a toast asking for a new login and an alert carrying the server's prompt. No hook is set
// on the way, so what lands in the toolkit's toast history and alert list is the default
// behaviour. The run loop has to turn until the delegate has counted its failure before either
// list is read.
TEST(OstraNetHooks, DefaultsShowTheToolkitsToastAndAlert) {
    rltest::TempHome home;
    rltest::ApiFixture api;
    setOstraAPIBase(api.baseUrl());
    api.on("GET", "/me/", Reply::json({{"prompt", "Please sign in"}, {"error_code", 1}}, 401));
    auto accessor = std::make_shared<OstraHTTPAccessor>();
    auto delegate = std::make_shared<nettest::RecordingDelegate>();
    auto r = OstraJsonRequest::requestWithURL(core::Url::fromString(api.url("me/")));
    r->delegate = delegate;
    r->titleForErrorMsg = "Account";
    accessor->startAsyncRequest(r);
    ASSERT_TRUE(rltest::runUntil([&] { return delegate->count("fail") == 1; }));

    ASSERT_FALSE(ui::Toast::history().empty());
    auto toast = ui::Toast::history().back();
    EXPECT_EQ(toast->text(), core::localized("LOGIN_AGAIN"));
    EXPECT_EQ(toast->position(), ui::ToastPosition::Center);
    EXPECT_EQ(toast->durationMs(), 2000);
    EXPECT_TRUE(toast->isVisible());
    // 2.1 seconds is just past the toast's 2000 ms, so it must have left the screen by itself.
    rltest::advance(2.1);
    EXPECT_FALSE(toast->isVisible());

    ASSERT_EQ(ui::AlertView::shownAlerts().size(), 1u);
    auto alert = ui::AlertView::shownAlerts()[0];
    EXPECT_EQ(alert->title, "Account");
    EXPECT_EQ(alert->message, "Please sign in");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), core::localized("GOT_IT"));
    EXPECT_EQ(alert->cancelButtonIndex, 0);
    // The delegate is held weakly and none is alive, so the tap below has to close the alert
    // without a listener.
    EXPECT_TRUE(alert->delegate.expired());
    EXPECT_TRUE(alert->tapButtonAtIndex(0));
    EXPECT_FALSE(alert->isVisible());
}

}  // namespace

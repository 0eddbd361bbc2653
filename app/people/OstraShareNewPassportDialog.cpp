/*
 * Passes a passport stamp on to the services hub, through a dialog object that offer makes for
 * that one call.
 */
#include "app/people/OstraShareNewPassportDialog.h"

#include "app/people/OstraPassportInfo.h"
#include "app/shell/OstraServices.h"
#include "platform/core/ThreadCheck.h"

void OstraShareNewPassportDialog::showWithPassport(std::shared_ptr<OstraPassportInfo> stamp) {
    RL_ASSERT_MAIN_THREAD();
    passport = std::move(stamp);
    // With no hub the offer is dropped without a word.
    if (auto hub = OstraServices::sharedInstance()) hub->shareNewPassport(passport);
}

void OstraShareNewPassportDialog::offer(std::shared_ptr<OstraPassportInfo> stamp) {
    std::make_shared<OstraShareNewPassportDialog>()->showWithPassport(std::move(stamp));
}

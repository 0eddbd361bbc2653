/*
 * Makes the notification screens known by name, after the shell's own classes, by calling the
 * registration method each class brings with it.
 */
#include "app/notification/InboxClasses.h"

#include "app/notification/OstraUserFeedViewController.h"
#include "app/notification/RLHistoryNotificationViewController.h"
#include "app/notification/RLNotificationSelectionDialog.h"
#include "app/notification/RLTripNotificationCell.h"
#include "app/notification/RLUnreadNotificationViewController.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/ThreadCheck.h"

void registerInboxClasses() {
    RL_ASSERT_MAIN_THREAD();
    // No flag here remembers an earlier call, so a second one runs each registration again.
    shell::registerShellClasses();
    RLNotificationSelectionDialog::registerNib();
    RLTripNotificationCell::registerNib();
    RLUnreadNotificationViewController::registerClass();
    RLHistoryNotificationViewController::registerClass();
    OstraUserFeedViewController::registerClass();
}

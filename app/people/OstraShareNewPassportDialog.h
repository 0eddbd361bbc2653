#pragma once
// The offer to share a passport stamp a waypoint upload earned (the phone
// only: the upload asks through the app state's offerNewPassport slot, which
// the wiring fills with this dialog). It keeps the stamp and hands it to the
// services hub's shareNewPassport, which asks the user and opens the share
// composer; the dialog shows no alert of its own, so nothing keeps it alive
// after showWithPassport. Main loop only.
#include <memory>

#include "app/widgets/OstraDialog.h"

class OstraPassportInfo;

class OstraShareNewPassportDialog : public OstraDialog {
public:
    std::shared_ptr<OstraPassportInfo> passport;
    void showWithPassport(std::shared_ptr<OstraPassportInfo> stamp);
    // The slot's filling: a new dialog for each stamp.
    static void offer(std::shared_ptr<OstraPassportInfo> stamp);
};

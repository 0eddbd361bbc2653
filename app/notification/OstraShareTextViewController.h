#pragma once
// The phone composer that posts a short text to Sina Weibo and/or Tencent
// Weibo through the web API (the server publishes it for the user). One
// screen serves six kinds of share (shareType):
//   0 travel achievements, 1 travel map: "share_to" and "text" only;
//   2 finished trip: + "trip_id" of shareData;
//   3 new passport: + "code" of shareData;
//   4 recommend the app: + "title" (the text of "SHARE_APP_TITLE");
//   5 web campaign: + "photo" ("sns_image"), "image" ("qq_image"), "title"
//     ("qq_title"), "summary" ("qq_summary") of shareData.
// The caller sets defaultText, postUrl (the API path), shareType and
// shareData, then pushes it. The toggles follow the stored link settings at
// each appearance (no request). Sending (OK, or Return in the editor) posts a
// form (older stack) to postUrl; success pops the screen, toasts
// "SHARE_SUCCEED" and records one analytics event per chosen network; a
// failure keeps the screen, its text and its toggles.
//
// Main loop only. Made by initWithDefaultView (nib "OstraShareTextView").
#include <memory>
#include <string>

#include "app/notification/RLWeiboToggles.h"
#include "app/shell/OstraViewControllerBase.h"
#include "platform/ui/TextView.h"

class OstraShareTextViewController : public OstraViewControllerBase, public ui::TextViewDelegate {
public:
    static constexpr const char* kClassName = "OstraShareTextViewController";
    static constexpr const char* kNibName = "OstraShareTextView";
    static constexpr int kTagShare = 1;

    static std::shared_ptr<OstraShareTextViewController> initWithDefaultView() {
        return initWithNibName<OstraShareTextViewController>(kNibName);
    }
    static void registerNib();
    std::string className() const override { return kClassName; }

    std::string defaultText;
    std::string postUrl;
    int shareType = 0;
    Json shareData = Json::object();

    std::shared_ptr<ui::TextView> textView;
    std::shared_ptr<ui::View> progressBg;
    RLWeiboToggles toggles;

    void send();
    void doSinaButton();
    void doTencentButton();
    // The extra form fields of the kind.
    Json extraFields() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldChangeTextInRange(ui::TextView& view, ui::TextRange range, const std::string& text) override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void cancelCallback(std::shared_ptr<OstraRequest> request) override;

private:
    void doToggle(RLWeiboToggles::Network network);
    bool firstLoad_ = true;
};

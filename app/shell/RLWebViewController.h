#pragma once
// The in-app browser: a page of the service (campaigns, products and orders,
// clubs, help, notification links) shown in a real web view, with a title,
// bar buttons and share texts the page decides, and a bridge through which
// the page drives the app.
//
// Page variables. After every finished load (and after going back in the
// page history) the browser reads these page expressions (loadData) and then
// updates its chrome (updateUI): "roamlight_banner_title" (title; an empty
// one keeps the old title), "activity_name", "shr_flag" / "bookmark_flag" /
// "cnl_webview" (share, favourites and cancel buttons; share or favourites
// win over cancel), the share texts "shr_*", "disable_back" (back leaves the
// screen at once), "rlAppSchema.getClubActivityList()" (club list JSON) and
// "_roamlight_header_list" (product list JSON). A list that is not JSON of
// the right kind is none: the title stays plain text.
//
// Commands. Every navigation passes webViewShouldStartLoadWithRequest: an
// address of the command language (RLWebCommand) is carried out and never
// loaded, an other "app:..." address is refused, everything else loads. A
// command is obeyed only from the main frame of a page of the service (web
// or API host: scheme, host and port, isOstraServiceURL); from any other
// page or from an inner frame it is an ordinary address (refused when it
// begins with "app:"). Ids in commands must be positive decimal numbers;
// callback names the page gives must be plain (dotted) identifiers; only
// http and https addresses are opened outside the app.
//
// The session: pages of the service are loaded with the signed-in user's
// session (OstraWebSession.h). When the signed-in user changes (a sign-in,
// a sign-out, another user), a shown page of the service loads again at
// once, a covered one when it shows again.
//
// A page that fails to load (not one a newer load replaced) says so where it
// would show, with a button that loads it again (RLLoadFailureView,
// retryFailedLoad); the note goes once a page has loaded.
//
// Leaving: vBack asks the page (roamlight_back("zh"|"en")); a non-empty
// answer is confirmed first; otherwise back goes through the page history
// unless the page has none or "disable_back" is set, when popupOrDissmiss
// leaves: backAction once if set, else dismiss when presented alone, else
// pop. vHome dismisses a presented browser, else pops to the root.
//
// Screens of other folders (profiles, trip pages, places, comments, share
// sheet, find friends) open by class name; one that is not registered is
// logged and nothing opens. Payments go through ShellHooks::beginTransaction.
//
// Main loop only. Made with initWithDefaultView (nib "RLWebViewController")
// or by class name, with the address under "url" (text) or "data" (text, or
// an object answering "url").
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/OstraViewControllerBase.h"
#include "app/shell/RLClubSelectionDialog.h"
#include "app/shell/WebPageScreen.h"
#include "platform/ui/WebView.h"

namespace ui {
class Button;
class Label;
}  // namespace ui
namespace core {
struct Notification;
}
class OstraUserInfo;
class RLCompositeButton;
class RLLoadFailureView;
struct RLWebCommand;

// The share sheet a browser page is shared with (made by class name,
// "RLShareCustomUIActionSheetViewController").
class RLWebPageShareSheet {
public:
    virtual ~RLWebPageShareSheet() = default;
    virtual void setSharedWebPage(const Json& page) = 0;
    virtual void showInViewController(const std::shared_ptr<ui::ViewController>& host) = 0;
};

class RLWebViewController : public OstraViewControllerBase,
                            public WebPageScreen,
                            public ui::WebViewDelegate,
                            public RLClubSelectionDialogDelegate,
                            public RLTravelProductSelectionDialogDelegate {
public:
    static constexpr const char* kClassName = "RLWebViewController";
    static constexpr const char* kNibName = "RLWebViewController";
    static constexpr const char* kShareSheetClass = "RLShareCustomUIActionSheetViewController";
    // Item tags of the bar buttons.
    static constexpr int kShareItemTag = 0;
    static constexpr int kFavoritesItemTag = 1;
    // The label inside the title view.
    static constexpr int kTitleLabelTag = 10;
    static constexpr double kLoadTimeout = 30;

    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLWebViewController> initWithDefaultView();
    static std::shared_ptr<RLWebViewController> create() { return initWithDefaultView(); }
    // Registers the nib and the class (with its keys); once per process.
    static void registerClass();

    // ---- What it shows ----
    // False (and nothing changes) for a text that is not an address.
    bool setUrl(const std::string& url);
    const std::string& url() const { return url_; }
    // A text address, or an object answering "url" (a place), as pages
    // opened by type hand it over.
    void setData(const ui::Value& value);

    // ---- Opening addresses from anywhere ----
    // native: the service's own addresses become own links first. Own links
    // go to the router; anything else opens in a new browser pushed on the
    // stack the user sees. False when nothing opened.
    static bool openURL(const std::string& url, bool native);
    // "/trips/<id>" -> "roamlight://browsetrip/?tripid=<id>", "/u/<id>" ->
    // "roamlight://userinfo/?userid=<id>", "/scenic/<type>/<id>" ->
    // "roamlight://destination/?name=&type=<type>&id=<id>" (whole path
    // components, ids present); any other address unchanged.
    static std::string toNativeURL(const std::string& url);

    // ---- The page's variables and the chrome ----
    void loadData();
    void updateUI();
    void share();
    void favorites();
    void onTapBack();
    void onTapForward();
    void onTapRefresh();
    void onTapTitle();
    void onSelectClub(const Json& club) override;
    void onSelectProduct(const Json& product) override;
    // A club's "link" or a product's "return_value": an absolute web address,
    // or a path resolved against the page as its links are; anything that
    // would leave the page's host by other means is refused with a note.
    void loadChosenPage(const std::string& link);
    void updateUIAfterLogin();
    // When the signed-in user is not the one the page was loaded for:
    // signedInUserChanged().
    void followSignedInUser();
    // Loads the page shown again when it is one of the service's.
    virtual void signedInUserChanged();
    void configCancelButton();
    // Leaving.
    void vBack() override;
    void vHome() override;
    void popupOrDissmiss();
    // The share sheet's answer (VNOTIFICATION_SHARE_RESULT).
    void shareResult(const core::Notification& notification);
    static std::string unquoteString(const std::string& text) { return text; }

    // ---- The bridge ----
    bool webViewShouldStartLoadWithRequest(ui::WebView& webView, const ui::WebRequest& request,
                                           ui::WebViewNavigationType navigationType,
                                           const ui::WebNavigationSource& source) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoadWithError(ui::WebView& webView, const core::Error& error) override;
    // The note's button: the last page asked for, loaded again.
    virtual void retryFailedLoad();
    // Whether the last load failed (its note shows).
    bool loadFailed() const { return loadFailed_; }
    // Whether commands from `source` are obeyed.
    static bool isTrustedSource(const ui::WebNavigationSource& source);
    // The page alert of command 16 (also for other web screens): `json` is
    // {"zhcn": {...}, "en": {...}} with "title", "message", "cancel",
    // "confirm", "callback_url", "callback_method". Bad JSON shows nothing
    // (false).
    static bool showalertFromWeb(const std::shared_ptr<ui::WebView>& webView, const std::string& json);
    // A page name safe to call: identifiers joined by ".".
    static bool isPlainScriptName(const std::string& name);
    void jumpToDestinationViewName(const std::string& view, const std::string& path,
                                   const std::optional<std::string>& param = std::nullopt);
    void jumpToTripCommentWithTrip(const std::string& tripId, const std::string& waypointId);
    void showFromNewWebviewWithUrl(const std::string& url);
    void changeRelation(const std::shared_ptr<OstraUserInfo>& user, bool succeeded);
    // The page type of a section name ("overview" -> 1, ...; others 0).
    static int pageTypeForViewName(const std::string& view);

    // ---- Platform steps ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;

    // ---- State (the page's variables and what the page asked) ----
    std::shared_ptr<ui::WebView> webView;
    std::shared_ptr<RLCompositeButton> titleView;
    std::string pageTitle;
    std::string campaignTitle;
    bool showShareButton = false;
    bool showFavoritesButton = false;
    bool showCancelButton = false;
    bool isFavorite = false;
    std::string shareSNSImageURL, shareSNSText;
    std::string shareQQTitle, shareQQImageURL, shareQQSummary;
    std::string shareWXFriendTitle, shareWXFriendSummary;
    std::string shareWXTimelineTitle, shareWXTimelineSummary;
    std::string shareWXImageURL;
    std::string shareShrUrl;
    bool popupASAP = false;
    std::optional<Json> clubDictionary;
    std::optional<Json> productArray;
    std::shared_ptr<RLBaseDialog> currentDialog;
    int shareType = 0;
    bool scrollsToBottom = false;
    std::function<void()> backAction;
    bool checkIfUserLogin = false;
    // The favourites bar button (item tag 1), when shown.
    std::shared_ptr<ui::Button> favoritesButton;
    std::shared_ptr<RLLoadFailureView> loadFailureView;

protected:
    // A page loaded: the note goes.
    void forgetFailedLoad();

private:
    bool loadFailed_ = false;
    // The title before any page named the screen (the opener's, or none).
    std::optional<std::string> ownTitle_;
    // A failed load: the title, pickers and buttons of the page before go.
    void forgetPageChrome();
    std::string evaluate(const std::string& script);
    void runCommand(const RLWebCommand& command);
    void follow(uint64_t userId);
    void shareProductViaWeixin(const std::string& script);
    void openOutside(const std::string& address);
    void showPlacePage(const Json& answer, const std::string& view, const std::optional<std::string>& param);
    void goBackInPage();
    void leaveAfterConfirm();
    void sizeTitleView();
    void observeShareResult();
    void observeSignedInUser();

    std::string url_;
    // The signed-in user's id (0: nobody) the page was loaded for.
    uint64_t pageUserId_ = 0;
    // What the place jump and the comments request carry to their answers.
    struct PendingPlace {
        std::string view;
        std::optional<std::string> param;
    };
    std::optional<PendingPlace> pendingPlace_;
};

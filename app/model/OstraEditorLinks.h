#pragma once
// What the editors of trip items and reviews answer to and call, kept below
// the trip and place folders so that both can use them: the trip-naming
// sheet's answer, the point-of-interest search's answer, the share
// service's link to a network, and the review editor's report. Main loop
// only.
#include <functional>
#include <memory>
#include <string>

class OstraPOI;
class OstraSleepInfo;
class RLReview;
namespace ui {
class ViewController;
}  // namespace ui

// The trip-naming sheet closed.
class RLTripEditCreateViewControllerDelegate {
public:
    virtual ~RLTripEditCreateViewControllerDelegate() = default;
    virtual void mgrPopupOK() = 0;
    virtual void mgrPopupCancel() = 0;
};

// The point-of-interest search's answers: a place, or a hotel stay of the
// trip to link to.
class OstraSearchPOIDelegate {
public:
    virtual ~OstraSearchPOIDelegate() = default;
    virtual void didSelectPOI(const std::shared_ptr<OstraPOI>& poi) = 0;
    virtual void didLinkTo(const std::shared_ptr<OstraSleepInfo>& sleep) = 0;
};

// What the review editor reports to the screen that opened it (the value
// under its key "action"): "add", "edit", "remove" or "cancel", with the review.
using ReviewEditAction = std::function<void(const std::string& action, const std::shared_ptr<RLReview>& review)>;

namespace waypointEditing {

// The share service's link to a network, by its number (0 Sina Weibo, 2
// Tencent Weibo): `success` at once when the user is linked already,
// otherwise the web sign-in screen is handed to `oauth` to show. The wiring
// fills it with the share service; the default asks the signed-in user's
// stored links. `failure` may be empty. Reset with the process state.
struct ShareLinkHooks {
    using OAuth = std::function<void(const std::shared_ptr<ui::ViewController>& signIn)>;
    std::function<void(int network, OAuth oauth, std::function<void()> success, std::function<void()> failure)> connect;
    static ShareLinkHooks& shared();
    static ShareLinkHooks defaults();
};

}  // namespace waypointEditing

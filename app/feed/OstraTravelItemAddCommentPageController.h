#pragma once
// The full-page editor of one comment on a trip or a waypoint, or of a
// reply to another user's comment. A comment screen makes it, sets the item
// (remoteId, and type 0 for a trip; 1, a waypoint, unless set), the user
// answered (toUserName and toUserId) and itself as delegate, and presents it
// in a new navigation controller with an opaque bar.
//
// It opens with the keyboard up and, for a reply, the reply prefix ("%@%@: "
// in the Chinese interface, else "%@ %@: ", of "REPLY" and the name). OK
// posts "comments/add/" once ("type", "id", "time" in seconds, "comment"
// as typed, and "to" only while the text still holds the name); the OK
// button takes no touches until the answer. A success hands the new comment
// (the answer's "id", the signed-in user, the time and text sent) to the
// delegate exactly once, closes the page and shows the toast
// "INFO_ADD_REPLY". A failure keeps the page and its text (the request
// stack shows the server's prompt under "ERROR_ADD_COMMENT_FAIL"). An empty
// text, or one of blanks only (spaces and tabs), sends nothing.
//
// The text view keeps its origin and width; its height is the view's less
// the keyboard (at least 216) and 74.
//
// Made by initWithDefaultView (nib "OstraTravelItemAddCommentPageView").
// Main loop only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/OstraViewControllerBase.h"

namespace ui {
class Button;
class TextView;
}  // namespace ui
class OstraCommentInfo;

class OstraAddCommentDelegate {
public:
    virtual ~OstraAddCommentDelegate() = default;
    // After a successful post, before the page goes.
    virtual void newCommentAdded(std::shared_ptr<OstraCommentInfo> comment) = 0;
};

class OstraTravelItemAddCommentPageController : public OstraViewControllerBase {
public:
    static constexpr const char* kNibName = "OstraTravelItemAddCommentPageView";
    static constexpr const char* kClassName = "OstraTravelItemAddCommentPageController";
    static constexpr double kMinKeyboardHeight = 216;
    // Below the text view: the bars the view's height counts, and a margin.
    static constexpr double kSpaceBelowText = 30 + 44;

    static std::shared_ptr<OstraTravelItemAddCommentPageController> initWithDefaultView();
    // The nib and the class by name (keys "remoteId", "type", "toUserName",
    // "toUserId").
    static void registerClass();
    std::string className() const override { return kClassName; }

    // Not kept alive by the page.
    std::weak_ptr<OstraAddCommentDelegate> delegate;
    // What is commented on: 0 a trip, 1 a waypoint.
    int type = 1;
    uint64_t remoteId = 0;
    // The user answered; none for a plain comment.
    std::optional<std::string> toUserName;
    uint64_t toUserId = 0;

    // Posts the text (the OK button).
    void done();
    // Closes the page without posting.
    void vBack() override;
    bool isPosting() const { return posting_; }

    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void cancelCallback(std::shared_ptr<OstraRequest> request) override;
    void keyboardHeightChanged(double height, double duration) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // ---- Outlets ----
    std::shared_ptr<ui::TextView> textView;
    // The OK bar button (made in viewDidLoad).
    std::shared_ptr<ui::Button> okButton;

private:
    void endPosting();
    bool posting_ = false;
};

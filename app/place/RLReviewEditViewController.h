#pragma once
// The review editor: a five-star rating (half stars), a text of 20 to 500
// UTF-16 units, the point of interest (chosen through the point search,
// "RLSearchPOIViewController", which answers as OstraSearchPOIDelegate),
// two switches that share the review to Sina Weibo (tag 0) and Tencent
// Weibo (tag 2) through waypointEditing::ShareLinkHooks, and remove.
//
// Save checks, in order: signed in (else the sign-in screen, modal), the
// length as shown ("UPDATE_TIP_CONTENT_SMALL", "UPDATE_TIP_CONTENT_MAX"),
// a rating ("PLEASE_SELECT_TIP_RATING"), a point ("PLEASE_SELECT_TIP_POI");
// a failed check toasts and changes nothing typed. Saved without stars, a
// note beside them ("REVIEW_TAP_STARS") stays until a star is chosen, as a
// toast is easily missed. A review of the current trip
// goes into the trip's tips (no request) once the trip is set to upload (the
// naming sheet comes first otherwise) and is reported at once; any other is
// uploaded, and reported only after the server's answer. The text is saved
// trimmed. The placeholder is a label over an empty text, so an untouched
// editor has nothing to save.
//
// Reports to `action` (ReviewEditAction): "add" or "edit" after a save,
// "remove" after a removal, "cancel" with an empty review of the point when
// a new review is left unsaved.
//
// Back, by the button or a back swipe, leaves at once while the text and
// the stars are as the editor opened with them; otherwise the editors'
// question, worded for a review ("REVIEW_LEAVE_PROMPT",
// leavequestion::askSaveOrDiscard), comes first: discard leaves, save saves
// as OK does.
//
// Opened by name or by the segue "RLPushSegueToReviewEdit" with the keys
// "review", "poi", "trip", "action" (the runner: "poiId"). Main loop only.
#include <memory>
#include <optional>
#include <string>

#include "app/model/OstraEditorLinks.h"
#include "app/shell/RLViewController.h"
#include "app/widgets/HXFloatRatingView.h"
#include "app/widgets/RLLeaveQuestion.h"
#include "platform/ui/TextView.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class OstraPOI;
class OstraTrip;
class RLReview;

class RLReviewEditViewController : public RLViewController,
                                   public ui::TextViewDelegate,
                                   public OstraSearchPOIDelegate,
                                   public RLTripEditCreateViewControllerDelegate,
                                   public HXFloatRatingViewDelegate,
                                   public RLLeaveQuestion {
public:
    static constexpr const char* kClassName = "RLReviewEditViewController";
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    std::string className() const override { return kClassName; }
    static void registerClass();
    static std::shared_ptr<RLReviewEditViewController> create();

    static constexpr size_t kMinLength = 20;
    static constexpr size_t kMaxLength = 500;
    static constexpr int kSinaTag = 0;
    static constexpr int kTencentTag = 2;

    // What a save checks first, by order; nullopt when all pass.
    enum class Check { SignIn, TooShort, TooLong, Rating, POI };
    std::optional<Check> firstFailedCheck() const;
    // The toast key of a failed check (none for SignIn).
    static const char* messageOf(Check check);

    std::shared_ptr<RLReview> review;
    std::shared_ptr<OstraPOI> poi;
    std::shared_ptr<OstraTrip> trip;
    ReviewEditAction action;
    bool createReview = true;

    std::shared_ptr<HXFloatRatingView> ratingView;
    // Beside the stars: shown after a save without stars, gone with the first star.
    std::shared_ptr<ui::Label> starsNote;
    std::shared_ptr<ui::TextView> textView;
    std::shared_ptr<ui::Label> placeholderLabel;
    std::shared_ptr<ui::ImageView> poiImage;
    std::shared_ptr<ui::Label> poiLabel;
    std::shared_ptr<ui::View> poiRow;
    std::shared_ptr<ui::Button> sinaButton, tencentButton;
    std::shared_ptr<ui::Button> removeButton;
    std::shared_ptr<ui::View> removeSeparator;

    void onPOI();
    void onShare(const std::shared_ptr<ui::Button>& button);
    void onDelete();
    // The removal once confirmed.
    void removeConfirmed();
    void onDone() override;
    // Asks first when there is unsaved input, then leaves.
    void onBack() override;
    // The text or the stars differ from what the editor opened with.
    [[nodiscard]] bool hasUnsavedInput() const override;
    void leaveAsking() override { onBack(); }

    void floatRatingViewContinuousRating(HXFloatRatingView& view, float rating) override;
    void didSelectPOI(const std::shared_ptr<OstraPOI>& chosen) override;
    void didLinkTo(const std::shared_ptr<OstraSleepInfo>& sleep) override;
    void mgrPopupOK() override;
    void mgrPopupCancel() override {}

    void loadView() override;
    void viewDidLoad() override;
    void configUI() override;
    void updateUI() override;
    void loadData() override {}
    void viewDidLayoutSubviews() override;
    void keyboardWillShow(const core::Notification& notification) override;
    void keyboardWillHide(const core::Notification& notification) override;
    void dismissKeyboard() override;
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    void textViewDidChange(ui::TextView& view) override;

private:
    void updatePOIRow();
    void showSignIn();
    // The toast, the report and leaving, after a save.
    void completeSave(bool created);
    // Leaves without asking (the "cancel" report for a new review).
    void leave();
    std::string openedText_;
    float openedRating_ = 0;
    std::optional<ui::Rect> keyboardFrame_;
};

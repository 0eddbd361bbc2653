#pragma once
// The tip editor: the tip's text, which of nine built-in tags apply (view
// tags 1001..1009), the user's own tags (1010, typed into
// RLTipOtherTagsDialog, split at "," and "，", spaces removed), the Sina
// Weibo, Tencent Weibo and QZone switches, send and remove. The working
// state lives in the controls and reaches the tip only on send, which
// uploads it at once (RLReview::syncWith); leaving with back writes nothing.
//
// Send refuses a text that is empty or only spaces and line breaks
// ("PLEASE_INPUT_TIP_CONTENT"). A verified answer (no "is_verified", or a
// true one) pops the editor and hands the tip to tipAddedAction; an
// unverified one goes back to poptoViewController (or one screen) without
// it. A new tip is thanked with a toast. A failed upload keeps everything
// as entered (the request stack shows the server's prompt).
//
// A switch turned on for a network the user has not linked stays off and
// starts the link: the network's app when it can sign in (services hub),
// else the binding web page (OstraOAuthController); when that ends the
// switch shows the user's stored link for the network.
//
// The scene "RLDestinationTipEditViewController" of "RLDestinationStoryboard"
// (create()), reached by the tips list's segues "RLNewTip" and "RLEditTip".
// Main loop only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/OstraViewControllerBase.h"
#include "app/widgets/RLBaseDialog.h"
#include "platform/ui/TextView.h"

namespace ui {
class Button;
class Label;
class TextField;
}  // namespace ui
class OstraPOI;
class OstraTrip;
class RLReview;
class RLTipTag;

// The dialog in which the user types their own tags, comma-separated.
class RLTipOtherTagsDialog : public RLBaseDialog {
public:
    static constexpr const char* kClassName = "RLTipOtherTagsDialog";
    using Action = std::function<void(RLTipOtherTagsDialog& dialog)>;

    using RLBaseDialog::RLBaseDialog;
    std::string className() const override { return kClassName; }
    // The nib's dialog, initialised; registers the nib on first use.
    static std::shared_ptr<RLTipOtherTagsDialog> create();
    static void registerNib();

    std::shared_ptr<ui::TextField> tags;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ui::Button> confirmButton;
    std::shared_ptr<ui::Button> cancelButton;
    Action confirmAction;
    Action cancelAction;

    void initialize() override;
    // The action (when set) with the dialog, then dismiss.
    void onConfirm();
    void onCancel();
};

class RLDestinationTipEditViewController : public OstraViewControllerBase, public ui::TextViewDelegate {
public:
    static constexpr const char* kClassName = "RLDestinationTipEditViewController";
    static constexpr const char* kStoryboardName = "RLDestinationStoryboard";
    static constexpr int kFirstTagButton = 1001;
    static constexpr int kOtherTagsButton = 1010;
    using TipAction = std::function<void(const std::shared_ptr<RLReview>& tip)>;

    std::string className() const override { return kClassName; }
    // The scene of the storyboard (the class registered on first use).
    static std::shared_ptr<RLDestinationTipEditViewController> create();
    static void registerClass();

    // The built-in tag type of a tag button (1001..1009), else nullopt.
    static std::optional<int> tagTypeOfButton(int viewTag);
    // Own tags from the dialog's text: split at "," and "，", every space
    // removed from each piece, empty pieces kept; none for an empty text.
    static std::vector<std::shared_ptr<RLTipTag>> ownTagsFromText(const std::string& text);
    // A text that holds something besides spaces and line breaks.
    static bool hasTipContent(const std::string& text);

    std::shared_ptr<RLReview> tip;
    std::shared_ptr<OstraTrip> trip;
    std::shared_ptr<OstraPOI> poi;
    TipAction tipAddedAction;
    TipAction tipRemovedAction;
    std::shared_ptr<ui::ViewController> poptoViewController;
    std::vector<std::shared_ptr<RLTipTag>> othertags;

    std::shared_ptr<ui::TextView> textview;
    std::shared_ptr<ui::Label> textPrompt;
    std::shared_ptr<ui::Button> sinaButton, tencentWeiboButton, qzoneButton;
    std::shared_ptr<ui::Label> tagsTitle;
    std::shared_ptr<ui::Button> removeButton;

    // The tag button with this view tag, or nullptr.
    std::shared_ptr<ui::Button> tagButton(int viewTag) const;
    // New built-in tags, one per selected button 1001..1009, in button order.
    std::vector<std::shared_ptr<RLTipTag>> tags() const;
    // Whether the remove button shows: with a trip, when the trip holds the
    // tip; without one, when the tip was uploaded.
    bool canRemoveTip() const;

    void renderTagButtons();
    void renderTagOtherButton();
    void beautifyButton(const std::shared_ptr<ui::Button>& button);

    void send();
    void tapSinaButton();
    void tapTencentWeiboButton();
    void tapQQZoneButton();
    void tapOnTagButton(const std::shared_ptr<ui::Button>& button);
    void tapRemoveButton();
    void tapBackgroundButton();
    // The dialog's confirm: own tags from its text.
    void confirmOtherTags(const std::string& text);
    // The dialog shown by the last tap on 1010, while it is up.
    std::weak_ptr<RLTipOtherTagsDialog> otherTagsDialog;

    void vBack() override;
    void viewDidLoad() override;
    bool textViewShouldBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;

private:
    // The share switch of `network` ("sina", "tencent", "qq").
    void tapShareButton(const std::shared_ptr<ui::Button>& button, const std::string& network);
    void linkNetwork(const std::shared_ptr<ui::Button>& button, const std::string& network);
    std::vector<std::shared_ptr<ui::Button>> tagButtons_;
};

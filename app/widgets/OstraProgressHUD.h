#pragma once
// The blocking progress overlay: a transparent view over the whole host
// (so nothing under it can be touched) with a small black rounded square, a
// white spinner and an optional one-line text in the middle. Any number can
// be stacked in one host; they are told apart by their view tag (0 for an
// untagged overlay). The host owns an overlay once it is added; the hide
// operations (spelled with three s) remove them.
//
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class OstraProgressHUD : public ui::View {
public:
    static constexpr double kSquareSide = 55;
    static constexpr double kSpinnerSide = 20;

    // Use the class operations below (the parts are built once the overlay is owned).
    using ui::View::View;
    std::string className() const override { return "OstraProgressHUD"; }

    // Removes the untagged overlays of the host, then adds a new one on top.
    static std::shared_ptr<OstraProgressHUD> showProgressHUD(const std::shared_ptr<ui::View>& host);
    // The same, and the new overlay gets the tag.
    static std::shared_ptr<OstraProgressHUD> showProgressHUD(const std::shared_ptr<ui::View>& host, int tag);
    // A new overlay with a text under the spinner (the square widens to the
    // text's width + 20 when that is more than 55); earlier overlays stay.
    static std::shared_ptr<OstraProgressHUD> showProgressHUD(const std::shared_ptr<ui::View>& host,
                                                             const std::optional<std::string>& text);
    // Removes every overlay of the host with tag 0.
    static void hideProgresssHUD(const std::shared_ptr<ui::View>& host);
    // Removes every overlay of the host with that tag.
    static void hideProgresssHUD(const std::shared_ptr<ui::View>& host, int tag);

    std::shared_ptr<ui::View> blackBackground;
    std::shared_ptr<ui::ActivityIndicator> indicator;
    std::shared_ptr<ui::Label> label;

private:
    static std::shared_ptr<OstraProgressHUD> make(const std::shared_ptr<ui::View>& host);
    void buildParts();
    // Widens the square for the text and places the label under the spinner.
    void layoutText(const std::optional<std::string>& text);
};

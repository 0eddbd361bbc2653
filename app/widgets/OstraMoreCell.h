#pragma once
// The last row of the older lists: a centred "load more" text with an
// arrow and a spinner. The screen returns it as the last row while more
// data exists, forwards its scroll callbacks (didScroll, didEndDragging) or
// calls click itself, and calls stopLoading when the page has arrived or
// failed. Dragging the list 7.5 points or more past its end (the content
// inset not counted) turns the arrow over; letting go there loads.
//
// Main thread only.
#include <memory>
#include <string>

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

class OstraMoreCellDelegate {
public:
    virtual ~OstraMoreCellDelegate() = default;
    virtual void moreCellDidTriggerLoadMore() {}
};

class OstraMoreCell : public ui::TableViewCell {
public:
    static constexpr double kPromptDistance = 7.5;

    explicit OstraMoreCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                           std::string reuseIdentifier = "");
    // The cell built in code (label, spinner and arrow of its own).
    static std::shared_ptr<OstraMoreCell> create(const std::string& reuseIdentifier = "");
    std::string className() const override { return "OstraMoreCell"; }

    std::weak_ptr<OstraMoreCellDelegate> delegate;
    // The idle text ("LOAD_MORE" by default); stopLoading shows it again.
    std::string labelText;
    const std::shared_ptr<ui::Label>& label() const { return label_; }
    const std::shared_ptr<ui::ActivityIndicator>& indicator() const { return indicator_; }
    const std::shared_ptr<ui::Layer>& arrowImg() const { return arrowImg_; }
    // Interface-file cells: their outlets, then awakeFromNib.
    std::shared_ptr<ui::View> arrowView;
    void setOutlets(std::shared_ptr<ui::Label> label, std::shared_ptr<ui::ActivityIndicator> indicator);
    virtual void awakeFromNib();
    bool isLoading() const { return isLoading_; }

    // The row height screens use.
    static double height() { return 40; }

    void prompt();
    void stopPrompt();
    // Starts loading and tells the delegate; nothing while loading.
    void click();
    void stopLoading();
    void didScroll(ui::ScrollView& scrollView);
    void didEndDragging(ui::ScrollView& scrollView);
    // The arrow and the spinner stand just left of the centred text, however long it is.
    void layoutSubviews() override;

private:
    void buildParts();
    void showArrowOrSpinner();
    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<ui::ActivityIndicator> indicator_;
    std::shared_ptr<ui::Layer> arrowImg_;
    bool isLoading_ = false;
};

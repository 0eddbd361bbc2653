#pragma once
// The views a collection view shows: reusable views (supplementary views
// such as section headers, and decoration views) and cells, which add a
// content view, background views and a selected and highlighted state.
//
// The collection view sets each view's frame from its layout attributes
// and then calls applyLayoutAttributes, which a subclass may override to
// read attributes of its own layout. A view dequeued again gets
// prepareForReuse first. Main thread only.
#include <memory>
#include <string>

#include "platform/ui/CellParts.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/View.h"

namespace ui {

class CollectionReusableView : public View {
public:
    using View::View;
    static std::shared_ptr<CollectionReusableView> create(const Rect& frame = {}) {
        return std::make_shared<CollectionReusableView>(frame);
    }
    std::string className() const override { return "CollectionReusableView"; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }

    virtual void prepareForReuse() {}
    // After the frame, alpha, hidden state and transform were applied.
    virtual void applyLayoutAttributes(const CollectionViewLayoutAttributes& attributes) { (void)attributes; }
    // The height the content needs at `width` (compressed fitting size
    // after laying the view out at that width).
    virtual double fittingHeightForWidth(double width);

private:
    std::string reuseIdentifier_;
};

class CollectionViewCell : public CollectionReusableView {
public:
    CollectionViewCell();
    explicit CollectionViewCell(const Rect& frame);
    static std::shared_ptr<CollectionViewCell> create(const Rect& frame = {}) {
        return std::make_shared<CollectionViewCell>(frame);
    }
    std::string className() const override { return "CollectionViewCell"; }

    // Where a screen puts its views; fills the cell.
    std::shared_ptr<View> contentView();
    std::shared_ptr<View> backgroundView() const { return parts_.background; }
    void setBackgroundView(const std::shared_ptr<View>& view);
    // Shown while selected or highlighted (none unless set).
    std::shared_ptr<View> selectedBackgroundView() const { return parts_.selectedBackground; }
    void setSelectedBackgroundView(const std::shared_ptr<View>& view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);

    double fittingHeightForWidth(double width) override;
    void layoutSubviews() override;

private:
    CellParts parts_{Rect{0, 0, 50, 50}};
    bool selected_ = false;
    bool highlighted_ = false;
};

using CollectionViewCellPtr = std::shared_ptr<CollectionViewCell>;

}  // namespace ui

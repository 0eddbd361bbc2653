#pragma once
// A picker: one or more wheels (components) of rows, each row a title or a
// view of the delegate's, the selected row of each wheel in the middle band.
//
// The data source (weak) gives the components and rows; the delegate (weak)
// gives titles or views, row heights and component widths, and hears
// did-select. Selecting in code (selectRow) tells nobody; a wheel turned by
// a finger (spinToRow, or a tap on a row above or below the band) comes to
// rest on a row and tells did-select once. Rows are clamped to the
// component's range; components and rows are asked again on reload.
//
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(PickerView& picker) = 0;
    virtual int numberOfRowsInComponent(PickerView& picker, int component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::optional<std::string> titleForRow(PickerView&, int row, int component) {
        (void)row, (void)component;
        return std::nullopt;
    }
    // A view for the row (`reusing` is a view shown before, which may be
    // taken again); wins over the title.
    virtual std::shared_ptr<View> viewForRow(PickerView&, int row, int component,
                                             const std::shared_ptr<View>& reusing) {
        (void)row, (void)component, (void)reusing;
        return nullptr;
    }
    virtual std::optional<double> rowHeightForComponent(PickerView&, int component) {
        (void)component;
        return std::nullopt;
    }
    virtual std::optional<double> widthForComponent(PickerView&, int component) {
        (void)component;
        return std::nullopt;
    }
    virtual void didSelectRow(PickerView&, int row, int component) { (void)row, (void)component; }
};

class PickerView : public View {
public:
    static constexpr double kHeight = 216;
    static constexpr double kRowHeight = 32;

    PickerView();
    explicit PickerView(const Rect& frame);
    static std::shared_ptr<PickerView> create(const Rect& frame = {0, 0, 320, kHeight}) {
        return std::make_shared<PickerView>(frame);
    }
    std::string className() const override { return "PickerView"; }

    std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<PickerViewDataSource>& dataSource);
    std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<PickerViewDelegate>& delegate);
    bool showsSelectionIndicator = true;

    int numberOfComponents();
    int numberOfRowsInComponent(int component);
    // Width and height of the component's rows.
    Size rowSizeForComponent(int component);
    void reloadAllComponents();
    void reloadComponent(int component);

    // -1 for a component without rows (or no such component).
    int selectedRowInComponent(int component);
    // In code: clamped, nobody told.
    void selectRow(int row, int component, bool animated = false);
    // A finger turns the wheel to `row` (clamped): it rests there and the
    // delegate hears did-select once. Returns false for no such component.
    bool spinToRow(int row, int component);
    // The title or view shown for a row now (nullptr when off the wheel).
    std::shared_ptr<View> viewForRow(int row, int component);

    Size sizeThatFits(Size size) const override { return {size.width > 0 ? size.width : 320, kHeight}; }
    void layoutSubviews() override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event* event) override;

private:
    struct Component {
        int rows = 0;
        int selected = -1;
        double width = 0;
        double rowHeight = kRowHeight;
        std::vector<std::pair<int, std::shared_ptr<View>>> shown;  // row, view
    };
    void loadIfNeeded();
    void loadComponent(int index);
    void showRows(int index);
    std::vector<double> componentLefts();

    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    std::vector<Component> components_;
    bool needsReload_ = true;
};

}  // namespace ui

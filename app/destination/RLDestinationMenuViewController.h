#pragma once
// Drop-downs shown over a screen, under its navigation bar:
//
// RLDestinationMenuViewController: the sub-lists of a place (one 49-point
// row each, RLDestinationPlaceSubitemCell; the last one dequeued as
// "RLDestinationPlaceSubitemTailCell" when there is no parent row) and,
// when the place has a parent, a 47-point go-to-parent row
// (RLDestinationPlaceGotoCell). The table is exactly as high as its rows;
// the row whose sub-list has the highlighted name is drawn as current. A
// choice goes to the delegate; without one, the default action opens the
// chosen sub-list's list screen (or the parent place) and records
// "POI列表显示".
//
// RLPhoneDestTitleFilterViewController: the two-row sort drop-down of the
// point-of-interest tab screens ("BY_POPULAR" key "default", "BY_DISTANCE"
// key "distance"); the row of the highlighted key is drawn as current.
//
// Both live as a child of the screen they are shown in, from
// showInViewContrller to dismiss; a tap on the dimmed background dismisses.
// The delegate is not kept. Scenes of "RLDestinationStoryboard"; main loop
// only.
#include <memory>
#include <string>

#include "app/shell/OstraViewControllerBase.h"
#include "app/shell/RLTableViewCell.h"
#include "platform/ui/TableView.h"

class OstraPlace;
class RLPlaceSubitem;
class RLDestinationMenuViewController;
namespace ui {
class ImageView;
class Label;
}  // namespace ui

class RLTitleViewController;
class RLTitleViewControllerDelegate;

namespace destination {
// The drop-down title of a screen with a drop-down: the screen's own title
// one blank, the title view in its navigation item, showing `text`.
std::shared_ptr<RLTitleViewController> installDropDownTitle(OstraViewControllerBase& screen,
                                                            const std::shared_ptr<RLTitleViewControllerDelegate>& delegate,
                                                            const std::string& text);
// Writes `text` into the title and sizes its view to fit.
void setDropDownTitle(RLTitleViewController& title, const std::string& text);
}  // namespace destination

class RLDestinationMenuViewControllerDelegate {
public:
    virtual ~RLDestinationMenuViewControllerDelegate() = default;
    virtual void menuViewControllerDidDismiss(RLDestinationMenuViewController& menu) { (void)menu; }
    // False: the delegate does not answer selections (the default action runs).
    virtual bool answersMenuSelection() const { return true; }
    virtual void menuViewControllerDidSelectRowAtIndexPath(RLDestinationMenuViewController& menu,
                                                           const ui::IndexPath& indexPath) {
        (void)menu, (void)indexPath;
    }
};

class RLDestinationMenuViewController : public OstraViewControllerBase,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "RLDestinationMenuViewController";
    static constexpr double kZPosition = 6;
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    static std::shared_ptr<RLDestinationMenuViewController> create();
    static void registerClass();
    // Made from `controller`'s storyboard, given `place`, shown with no
    // delegate (so a choice runs the default action).
    static std::shared_ptr<RLDestinationMenuViewController> showInViewContrller(
        const std::shared_ptr<ui::ViewController>& controller, const std::shared_ptr<OstraPlace>& place);

    std::shared_ptr<OstraPlace> place;
    // The sub-list drawn as current (matched by name).
    std::shared_ptr<RLPlaceSubitem> highlightedItem;
    std::weak_ptr<RLDestinationMenuViewControllerDelegate> delegate;
    std::shared_ptr<ui::TableView> tableView;

    // Adds the view on top of `controller`'s and becomes its child.
    void showInViewContrller(const std::shared_ptr<ui::ViewController>& controller);
    void dismiss();
    void onTapBackgroundGesture() { dismiss(); }
    virtual int itemCount() const;
    // The table's height for its rows.
    virtual double menuHeight() const;
    void defaultActionOnSelectRowAtIndexPath(const ui::IndexPath& indexPath);

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    void viewDidLoad() override;

protected:
    void loadView() override;
    // The sub-list at `row`; nullptr out of range.
    std::shared_ptr<RLPlaceSubitem> subitemAt(int row) const;
    bool hasParentRow() const;
};

// One row of the sort drop-down: its name, and a tick when current.
class RLPhoneDestFilterSubitemCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLPhoneDestFilterSubitemCell";
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLPhoneDestFilterSubitemCell> create(const std::string& reuseIdentifier);

    std::string name;
    std::shared_ptr<ui::Label> lblItem;
    std::shared_ptr<ui::ImageView> hightLightIcon;
    void setName(const std::string& value);
    void setAsHighlightedItem();
};

class RLPhoneDestTitleFilterViewController : public RLDestinationMenuViewController {
public:
    static constexpr const char* kClassName = "RLPhoneDestTitleFilterViewController";
    static constexpr double kRowHeight = 49;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLPhoneDestTitleFilterViewController> create();
    static void registerClass();

    // The current sort key.
    std::string highlightedKey;
    // The key of a row: 0 "default", else "distance".
    static std::string keyForRow(int row) { return row == 0 ? "default" : "distance"; }

    int itemCount() const override { return 2; }
    double menuHeight() const override { return 2 * kRowHeight; }
    void onTapBG() { dismiss(); }

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
};

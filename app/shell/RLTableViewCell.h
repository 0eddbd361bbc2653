#pragma once
// The cell base of the newer lists. A cell class is built from the nib
// named after it (kClassName), registered and dequeued under that name,
// holds one data object and fills itself from it in updateUI (geometry in
// layoutUI). The screen sets `data` and the viewController on each dequeued
// cell and calls updateUI.
//
// Class-level operations are static templates over the cell class T (which
// declares kClassName): reuseIdentifierOf<T>(), registerTableView<T>(table),
// height<T>(), sizingCellForTableView<T>(table). A subclass with content-
// dependent height hides heightWithData(data, table): it takes the sizing
// cell, sets the data, calls updateUIHeight, and measures the content
// view's compressed fitting size (fittingHeightForWidth).
//
// Sizing cells: one per reuse identifier for the whole process, made the
// first time from the table that asks, and reused for every later table.
//
// The screen is held weakly; setViewController hands it to every view
// inside the content view, at any depth, that takes the "viewController"
// key of the class registry.
//
// Main thread only.
#include <memory>
#include <string>

#include "app/widgets/OstraSwipeCell.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/TableView.h"

class RLTableViewCell : public OstraSwipeCell {
public:
    static constexpr const char* kClassName = "RLTableViewCell";
    using OstraSwipeCell::OstraSwipeCell;
    std::string className() const override { return kClassName; }

    ui::Value data;

    // After the cell is made from its nib: the content view follows the
    // cell's size. A cell hears it once: a nib that already woke its cell
    // is not woken again by the registration (which would wire its buttons
    // twice).
    virtual void awakeFromNib();
    bool hasAwoken() const { return awoken_; }
    // Calls layoutUI; subclasses fill their views from `data` and call the base.
    virtual void updateUI();
    virtual void layoutUI() {}
    // Sets only what the height depends on (before measuring).
    virtual void updateUIHeight() {}
    void setViewController(const std::weak_ptr<ui::ViewController>& controller) override;

    // ---- Class level ----
    // The class-level reuse identifier (reuseIdentifier() is the instance's own).
    template <class T = RLTableViewCell>
    static std::string reuseIdentifierOf() {
        return T::kClassName;
    }
    // The nib named after T, for T's reuse identifier; a cell made from it
    // hears awakeFromNib.
    template <class T>
    static void registerTableView(const std::shared_ptr<ui::TableView>& tableView) {
        registerNibNamed(tableView, T::kClassName);
    }
    // heightWithData(nil) of T.
    template <class T>
    static double height() {
        return T::heightWithData(ui::Value());
    }
    static double heightWithData(const ui::Value& data) {
        (void)data;
        return 0;
    }
    static double heightWithData(const ui::Value& data, const std::shared_ptr<ui::TableView>& tableView) {
        (void)data, (void)tableView;
        return 0;
    }
    template <class T>
    static std::shared_ptr<T> sizingCellForTableView(const std::shared_ptr<ui::TableView>& tableView) {
        return std::dynamic_pointer_cast<T>(sizingCellFor(tableView, T::kClassName));
    }

    // The same by name (the templates above call these).
    static void registerNibNamed(const std::shared_ptr<ui::TableView>& tableView, const std::string& className);
    static std::shared_ptr<ui::TableViewCell> sizingCellFor(const std::shared_ptr<ui::TableView>& tableView,
                                                            const std::string& reuseIdentifier);

private:
    bool awoken_ = false;
};

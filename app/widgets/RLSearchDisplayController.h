#pragma once
// Turns the return key of a search text field into "a search begins" or
// "a search ends" for the screen (searchContentsController, weak). Return
// always closes nothing by itself:
//   1. the screen allows a search (or does not say) and hears did-begin:
//      isActive, the keyboard goes, did-begin;
//   2. else, with an empty (trimmed) field and a screen that hears did-end:
//      not active, the keyboard goes, did-end;
//   3. else nothing (the keyboard stays).
// Screens read isActive to choose between results and their normal rows.
//
// Main thread only.
#include <memory>
#include <optional>

#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

class RLSearchDisplayController;

class RLSearchDisplayDelegate {
public:
    virtual ~RLSearchDisplayDelegate() = default;
    // nullopt: the screen does not say (a search may begin).
    virtual std::optional<bool> searchDisplayControllerShouldBeginSearch(RLSearchDisplayController& controller) {
        (void)controller;
        return std::nullopt;
    }
    // Whether the screen hears the two below at all.
    virtual bool respondsToDidBeginSearch() const { return true; }
    virtual void searchDisplayControllerDidBeginSearch(RLSearchDisplayController& controller) { (void)controller; }
    virtual bool respondsToDidEndSearch() const { return true; }
    virtual void searchDisplayControllerDidEndSearch(RLSearchDisplayController& controller) { (void)controller; }
};

class RLSearchDisplayController : public ui::TextFieldDelegate,
                                  public std::enable_shared_from_this<RLSearchDisplayController> {
public:
    static std::shared_ptr<RLSearchDisplayController> create() { return std::make_shared<RLSearchDisplayController>(); }

    // The query field; this controller becomes its delegate.
    const std::shared_ptr<ui::TextField>& searchField() const { return searchField_; }
    void setSearchField(const std::shared_ptr<ui::TextField>& field);
    std::shared_ptr<ui::TableView> searchResultsTableView;
    std::weak_ptr<RLSearchDisplayDelegate> searchContentsController;
    bool isActive = false;

    // True when the field's text, trimmed of white space, is empty.
    bool shouldEndSearch() const;
    bool textFieldShouldReturn(ui::TextField& textField) override;

private:
    std::shared_ptr<ui::TextField> searchField_;
};

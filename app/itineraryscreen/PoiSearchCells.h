#pragma once
// Rows of the point-of-interest searches: one point (OstraPOICell, 49 high:
// icon, name, address or the names of its larger places, arrow), the row
// that offers a new point after a keyword search (OstraNewPOICell, 88 high:
// "nothing found" above a white box with the add line), and the tablet's
// add-button row (RLNewPOICellTableViewCell, 75 high; "nothing found" only
// when the list found nothing) with its delegate.
// Main thread only; cells do not keep their delegates alive.
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class OstraComponentsView;
class OstraPOI;
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class OstraPOICell : public ui::TableViewCell {
public:
    static constexpr double kHeight = 49;
    explicit OstraPOICell(std::string reuseIdentifier);
    static std::shared_ptr<OstraPOICell> create(const std::string& reuseIdentifier);
    std::string className() const override { return "OstraPOICell"; }

    void setPoi(const std::shared_ptr<OstraPOI>& poi);
    const std::shared_ptr<OstraPOI>& poi() const { return poi_; }

    std::shared_ptr<ui::ImageView> icon;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> descriptionLabel;

private:
    void build();
    std::shared_ptr<OstraPOI> poi_;
};

class OstraNewPOICell : public ui::TableViewCell {
public:
    static double height() { return 88; }
    explicit OstraNewPOICell(std::string reuseIdentifier);
    static std::shared_ptr<OstraNewPOICell> create(const std::string& reuseIdentifier);
    std::string className() const override { return "OstraNewPOICell"; }

    // Held for the list; the row's texts do not use them.
    std::string poiName;
    int poiType = 0;
    void setPoiName(std::string name) { poiName = std::move(name); }
    void setPoiType(int type) { poiType = type; }
    // Shows "POI_ADD_ADDRESS", at most 266 wide, centred in 320 points.
    void update();

    std::shared_ptr<ui::Label> notFoundLabel;
    std::shared_ptr<OstraComponentsView> label;

private:
    void build();
    void renderLabel();
};

// Told when the add button of an RLNewPOICellTableViewCell is tapped.
class NewPOICellSelectDelegate {
public:
    virtual ~NewPOICellSelectDelegate() = default;
    virtual void selectBtn() = 0;
};

class RLNewPOICellTableViewCell : public ui::TableViewCell {
public:
    static double height() { return 75; }
    static constexpr double kMaxButtonWidth = 354;
    // The title of a category the row cannot offer (no lookup, no name).
    static constexpr const char* kBadTypeTitle = "ADD_POI_BAD_TYPE";  // a key
    explicit RLNewPOICellTableViewCell(std::string reuseIdentifier);
    static std::shared_ptr<RLNewPOICellTableViewCell> create(const std::string& reuseIdentifier);
    std::string className() const override { return "RLNewPOICellTableViewCell"; }

    // The "nothing found" line above the button and the button below it,
    // both inside the row.
    static constexpr double kNotFoundTop = 8;
    static constexpr double kButtonTopBelowLine = 32;
    static constexpr double kButtonHeight = 40;
    int poiType = 0;
    std::string poiName;
    // Whether the list above found nothing: only then does the row say
    // "nothing found" (set before update).
    bool foundNothing = true;
    std::weak_ptr<NewPOICellSelectDelegate> delegate;
    void setPoiType(int type) { poiType = type; }
    void setPoiName(std::string name) { poiName = std::move(name); }
    // The button's title for the category and name; its width follows the
    // title (+ 60), at most 354. The line shows only when nothing was
    // found; without it the button is centred in the row.
    void update();
    // The title update() sets, for a category and a name.
    static std::string titleFor(int poiType, const std::string& name);
    void selectBtn();

    std::shared_ptr<ui::Button> addBtn;
    std::shared_ptr<ui::Label> notFoundLabel;

private:
    void build();
};

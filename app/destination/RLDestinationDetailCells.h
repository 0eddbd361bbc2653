#pragma once
// The rows of a destination article: headings, paragraphs and photo strips,
// the first row a place header with a description and photos. The route
// summary page shows its article with them.
//
// Row data (`data`, a Json object): "model" ("dividing", "text", "image"),
// "text", "images" (photos {"url", "name", "content_type", ...}).
// cellClassForRow picks the class: the first row is always the place
// header; then "dividing" the title, "text" the paragraph, "image" the photo
// strip, anything else the plain base cell (height 0). heightForRow gives
// the row's height (the texts measured in the system font of 14).
//
// A tapped photo goes to the hosting screen (`viewController`) when it is an
// RLDestinationDetailHost. Cells are made by class name on a table
// (registerOn); main loop only.
#include <memory>
#include <string>

#include "app/shell/RLTableViewCell.h"
#include "platform/core/Json.h"

namespace ui {
class Label;
}
class RLPhotoGallery;

class RLDestinationDetailHost {
public:
    virtual ~RLDestinationDetailHost() = default;
    // The photo dictionary that was tapped.
    virtual void toPhotoDetailPage(const Json& photo) = 0;
};

namespace destinationdetail {
// The class name of the row at `index` of an article.
const char* cellClassForRow(const Json& row, size_t index);
double heightForRow(const Json& row, size_t index);
// The four cells and the plain base cell, by class name.
void registerOn(const std::shared_ptr<ui::TableView>& table);
}  // namespace destinationdetail

class RLDestinationDetailTitleCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLDestinationDetailTitleCell";
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static constexpr double kHeight = 46;
    static constexpr double kMargin = 15;      // the least room at either side
    static constexpr double kLineHeight = 30;  // the label of a one-line title
    std::shared_ptr<ui::Label> titleLabel;
    void updateUI() override;
};

class RLDestinationDetailTextCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLDestinationDetailTextCell";
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static double heightWithData(const Json& row);
    std::shared_ptr<ui::Label> descriptionLabel;
    void updateUI() override;
};

class RLDestinationDetailPhotoCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLDestinationDetailPhotoCell";
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static constexpr double kHeight = 158;
    std::shared_ptr<RLPhotoGallery> photosView;
    void updateUI() override;
};

class RLDestinationDetailPlaceCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLDestinationDetailPlaceCell";
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static double heightWithData(const Json& row);
    std::shared_ptr<RLPhotoGallery> photosView;
    std::shared_ptr<ui::Label> descriptionLabel;
    void updateUI() override;
};

#pragma once
// The user row of the people lists (follow lists, user search, the been-here
// and want-to-go lists of a place): a 44-point avatar, the name and the
// self-description, with the disclosure arrow as accessory. 60 points high.
// Rows are made with editing off: no list of users offers the swipe-revealed
// button of the row base.
//
// Main loop only. Make rows with create().
#include <memory>
#include <string>

#include "app/widgets/OstraSwipeCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui
class OstraUserInfo;

class OstraUserCell : public OstraSwipeCell {
public:
    static constexpr const char* kClassName = "OstraUserCell";
    static constexpr double kHeight = 60;
    // How far right of its laid-out place the accessory arrow sits.
    static constexpr double kAccessoryShift = 7;

    using OstraSwipeCell::OstraSwipeCell;
    // A built row (the lists pass their own reuse identifier).
    static std::shared_ptr<OstraUserCell> create(
        const std::string& reuseIdentifier, ui::TableViewCellStyle style = ui::TableViewCellStyle::Subtitle);
    std::string className() const override { return kClassName; }
    static double height() { return kHeight; }

    std::shared_ptr<ui::ImageView> avatar;
    std::shared_ptr<ui::Label> userName;
    std::shared_ptr<ui::Label> userDescription;

    // Shows `user` (its medium avatar over the placeholder, name, bio); the
    // same user again changes nothing, nullptr empties the row.
    void setUser(const std::shared_ptr<OstraUserInfo>& user);
    const std::shared_ptr<OstraUserInfo>& user() const { return user_; }

    ui::Point accessoryViewOffset() const override { return {kAccessoryShift, 0}; }

private:
    void build();
    std::shared_ptr<OstraUserInfo> user_;
};

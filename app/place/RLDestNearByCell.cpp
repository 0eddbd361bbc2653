/*
 * Builds the tiles of the nearby grid, a square one and a wide banner that share one layout and
 * differ in size, cover URL and placeholder. Setting a point first puts the tile into its
 * placeholder look, with dark text and no shadow; when the cover arrives, the load's callback
 * switches to white text over the shadow. Separately, setFilterBy chooses whether the line under
 * the name shows the distance or the number of likes, worked out from the point held at that
 * moment. The load's callback compares points because cells are reused while covers are still
 * loading.
 */
#include "app/place/RLDestNearByCell.h"

#include <cmath>

#include "app/category/NSString+Ostra.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPlace.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"

namespace {

// Also the height of the banner, which is 290 by 140.
constexpr double kNearByCellSide = 140;
constexpr double kNearByBannerWidth = 290;

// The texts' colour on the placeholder, which has no shadow under them.
gfx::Color placeholderInk() { return gfx::Color::fromBytes(74, 74, 74); }

}  // namespace

std::shared_ptr<RLDestNearByCell> RLDestNearByCell::create() {
    // The frame has to be right before build runs, because build takes the width of every subview
    // from bounds().
    auto cell = std::make_shared<RLDestNearByCell>(ui::Rect(0, 0, kNearByCellSide, kNearByCellSide));
    cell->build(kNearByCellSide);
    return cell;
}

std::shared_ptr<RLDestNearByBannerCell> RLDestNearByBannerCell::create() {
    auto cell = std::make_shared<RLDestNearByBannerCell>(ui::Rect(0, 0, kNearByBannerWidth, kNearByCellSide));
    cell->build(kNearByCellSide);
    return cell;
}

void RLDestNearByCell::registerClasses() {
    auto& registry = ui::ClassRegistry::shared();
    // The tile's name guards both classes, so the banner must be registered in this same call.
    if (registry.isRegistered(kClassName)) return;
    registry.registerClass<RLDestNearByCell>(kClassName, [] { return create(); })
        .receive<std::shared_ptr<OstraPlace>>("poi",
                                              [](RLDestNearByCell& self, std::shared_ptr<OstraPlace> p) { self.setPoi(p); })
        .receive<std::string>("filterBy", [](RLDestNearByCell& self, std::string f) { self.setFilterBy(f); });
    // Takes the same two values as the tile, but passes the point to the banner's setPoi, which
    // loads coverUrl instead of smallCoverUrl.
    registry.registerClass<RLDestNearByBannerCell>(RLDestNearByBannerCell::kClassName, [] {
            return RLDestNearByBannerCell::create();
        })
        .receive<std::shared_ptr<OstraPlace>>(
            "poi", [](RLDestNearByBannerCell& self, std::shared_ptr<OstraPlace> p) { self.setPoi(p); })
        .receive<std::string>("filterBy", [](RLDestNearByBannerCell& self, std::string f) { self.setFilterBy(f); });
}

void RLDestNearByCell::build(double coverHeight) {
    auto content = contentView();
    const double width = bounds().width();
    imgPOI = std::make_shared<ui::ImageView>(ui::Rect(0, 0, width, coverHeight));
    imgPOI->setContentMode(ui::ContentMode::ScaleAspectFill);
    imgPOI->setClipsToBounds(true);
    imgPOI->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    content->addSubview(imgPOI);
    shadowImageView = std::make_shared<ui::ImageView>(ui::Rect(0, coverHeight - 50, width, 50));
    shadowImageView->setImage(ui::imageNamed("dest_nearby_shadow"));
    shadowImageView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    shadowImageView->setHidden(true);
    content->addSubview(shadowImageView);
    lblName = ui::Label::create(ui::Rect(6, coverHeight - 42, width - 12, 18));
    lblName->setFont(gfx::Font::boldSystemFontOfSize(13));
    lblName->textColor = gfx::Color::white();
    lblName->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    // A point's name on one line of a tile of fixed size.
    lblName->fit = ui::LabelFit::MayShortenContent;
    content->addSubview(lblName);
    btnDistance = ui::Button::create(ui::Rect(6, coverHeight - 22, width - 12, 16));
    btnDistance->titleLabel()->setFont(gfx::Font::systemFontOfSize(11));
    btnDistance->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    btnDistance->setImage(ui::imageNamed("dest_nearby_distance"), ui::ControlStateNormal);
    btnDistance->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
    // The button only serves to show an icon beside a text; without interaction, touches on it go
    // to the cell.
    btnDistance->userInteractionEnabled = false;
    btnDistance->setHidden(true);
    content->addSubview(btnDistance);
}

// Despite its name this hides the shadow alone. The name and the distance line stay and change
// colour, so that they can be read on the bare placeholder.
void RLDestNearByCell::setControlsHidden(bool hidden) {
    shadowImageView->setHidden(hidden);
    const gfx::Color ink = hidden ? placeholderInk() : gfx::Color::white();
    lblName->textColor = ink;
    btnDistance->setTitleColor(ink, ui::ControlStateNormal);
    auto pin = ui::imageNamed("dest_nearby_distance");
    // Tinting makes a new image, so the shared named one keeps its colour for the white look.
    if (hidden && pin) pin = std::make_shared<const gfx::Image>(pin->tinted(ink.rgba()));
    btnDistance->setImage(pin, ui::ControlStateNormal);
}

void RLDestNearByCell::loadCover(const std::optional<std::string>& url, const char* placeholder) {
    auto image = ui::imageNamed(placeholder);
    if (!url || url->empty()) {
        // A load still running for the previous point would otherwise put its cover on this tile
        // later.
        ZQNetworking::cancelImageRequestOperation(imgPOI);
        imgPOI->setImage(image);
        return;
    }
    // Weak references let the cell and the point go away while the load is still running.
    std::weak_ptr<RLDestNearByCell> weak = sharedAs<RLDestNearByCell>();
    std::weak_ptr<OstraPlace> wanted = poi;
    ZQNetworking::setImageWithURL(imgPOI, *url, image, [weak, wanted](const auto&, const auto&, ZQNetworking::ImagePtr loaded) {
        auto self = weak.lock();
        // A reused cell shows another point by now: its cover is not this one.
        if (!self || !loaded || self->poi != wanted.lock()) return;
        // Picture and text colours change together, since white text needs the shadow beneath it.
        // If the load gave no image, the tile keeps its placeholder look.
        self->imgPOI->setImage(loaded);
        self->setControlsHidden(false);
    });
}

void RLDestNearByCell::setPoi(const std::shared_ptr<OstraPlace>& value) {
    // Stored before loadCover, which remembers `poi` as the point the cover belongs to.
    poi = value;
    lblName->setText(poi ? poi->name : "");
    // Must come before loadCover: a callback that ran at once would switch to the cover look, and
    // this call would then undo it.
    setControlsHidden(true);
    loadCover(poi && poi->smallCoverUrl ? std::optional<std::string>(poi->smallCoverUrl->absoluteString()) : std::nullopt,
              "place_holder_cell.png");
    updateUI();
}

void RLDestNearByBannerCell::setPoi(const std::shared_ptr<OstraPlace>& value) {
    poi = value;
    lblName->setText(poi ? poi->name : "");
    setControlsHidden(true);
    loadCover(poi && poi->coverUrl ? std::optional<std::string>(poi->coverUrl->absoluteString()) : std::nullopt,
              "place_holder_big.png");
    updateUI();
}

// A value other than "distance" or "default" is stored but leaves the line as it was.
void RLDestNearByCell::setFilterBy(const std::string& value) {
    filterBy = value;
    if (value == "distance") {
        auto text = poi ? distanceFromKM(poi->distanceInKM) : std::nullopt;
        // Without a text the line is hidden and its title emptied, so a reused cell does not keep
        // the last point's distance.
        btnDistance->setHidden(!text);
        btnDistance->setTitle(text.value_or(""), ui::ControlStateNormal);
    } else if (value == "default") {
        const std::string text = like();
        btnDistance->setHidden(text.empty());
        btnDistance->setTitle(text, ui::ControlStateNormal);
    }
}

// The negated test also turns away NaN, which a plain km < 0 would let through. Distances are
// rounded up: 0.25 gives "250m", 0.9995 gives "1000m" and 12.1 gives "13km". A single digit is
// padded with a space to two places.
std::optional<std::string> RLDestNearByCell::distanceFromKM(float km) {
    if (!(km >= 0)) return std::nullopt;
    // In single precision, as the distance is kept: 0.001 km is 1 m, not a hair above it.
    if (km < 1) return core::format("%2.0fm", static_cast<double>(std::ceil(km * 1000.0f)));
    return core::format("%2.0fkm", static_cast<double>(std::ceil(km)));
}

// Large counts are cut, not rounded: 123456 reads "12万" in Chinese, and 12345 reads "12k"
// otherwise, while 99999 and 9999 are still written out. The full count goes along with the
// shortened text. Zero gives an empty string, which makes setFilterBy hide the line.
std::string RLDestNearByCell::likeText(int count, bool chinese) {
    if (count == 0) return "";
    std::string number;
    if (chinese)
        number = count < 100000 ? core::format("%d", count) : core::format("%d万", count / 10000);
    else
        number = count < 10000 ? core::format("%d", count) : core::format("%dk", count / 1000);
    return Ostra::localizedCount("N_LIKES_PLURAL", count, number);
}

// Wishes and visits are added up, so 3 and 4 show as 7 likes. Without an existing model the
// non-Chinese shortening applies.
std::string RLDestNearByCell::like() const {
    if (!poi) return "";
    auto model = OstraModel::existingInstance();
    return likeText(poi->wishCount + poi->visitedCount, model && model->chinese);
}

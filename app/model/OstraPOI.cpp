/*
 * Reads, archives, compares and copies points of interest and maps their category to bundle
 * images. An answer passes through _placeFromDict, which sets the id and place type 5, and then
 * _setWithDict, which runs the base reading before the point's own keys. Archiving keeps the same
 * base-first order but uses its own key names. The icon getters share one table through iconName,
 * each choosing its column with a member pointer.
 */
#include "app/model/OstraPOI.h"

#include <array>
#include <string>

#include "app/category/NSNumber+idValue.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLModelValues.h"

RL_ARCHIVABLE_CLASS(OstraPOI);

namespace {

// The bundle images of one category, one per icon family.
struct CategoryIcons {
    int category;
    const char* icon;
    const char* small;
    const char* gallery;
    const char* smallGray;
    const char* bigGray;
    const char* smallWhite;
    const char* search;
};

// The small family is not a pattern: car takes the education image and
// education the hotel image.
constexpr std::array<CategoryIcons, 14> kCategoryIcons{{
    {1, "car_icon.png", "education_icon_small.png", "gallery_car.png", "comment_car.png", "destination_tag_car.png",
     "poi_binder_icon_car.png", "poicell_car.png"},
    {5, "resturant_icon.png", "resturant_icon_small.png", "gallery_resturant.png", "comment_Restaurant.png",
     "destination_tag_food.png", "poi_binder_icon_food.png", "poicell_food.png"},
    {6, "shopping_icon.png", "shopping_icon_small.png", "gallery_shopping.png", "comment_Shopping.png",
     "destination_tag_shopping.png", "poi_binder_icon_shop.png", "poicell_shop.png"},
    {7, "life_icon.png", "life_icon_small.png", "gallery_life.png", "comment_life.png", "destination_tag_life.png",
     "poi_binder_icon_life.png", "poicell_life.png"},
    {9, "hospital_icon.png", "hospital_icon_small.png", "gallery_hospital.png", "comment_hospital.png",
     "destination_tag_hospital.png", "poi_binder_icon_hospital.png", "poicell_hospital.png"},
    {10, "sleep_icon.png", "sleep_icon_small.png", "gallery_sleep.png", "comment_Hotel.png",
     "destination_tag_sleep.png", "poi_binder_icon_hotel.png", "poicell_hotel.png"},
    {11, "attraction_icon.png", "attraction_icon_small.png", "gallery_attraction.png", "comment_Attraction.png",
     "destination_tag_view.png", "poi_binder_icon_view.png", "poicell_attraction.png"},
    {12, "business_icon.png", "business_icon_small.png", "gallery_business.png", "comment_business.png",
     "destination_tag_business.png", "poi_binder_icon_business.png", "poicell_business.png"},
    {13, "Experience_icon.png", "Experience_icon_small.png", "gallery_Experience.png", "comment_Experience.png",
     "destination_tag_Experience.png", "poi_binder_icon_Experience.png", "poicell_Experience.png"},
    {14, "education_icon.png", "sleep_icon_small.png", "gallery_education.png", "comment_education.png",
     "destination_tag_education.png", "poi_binder_icon_education.png", "poicell_education.png"},
    {15, "Traffic_icon.png", "Traffic_icon_small.png", "gallery_Traffic.png", "comment_Traffic.png",
     "destination_tag_Traffic.png", "poi_binder_icon_Traffic.png", "poicell_Traffic.png"},
    {19, "street_icon.png", "street_icon_small.png", "gallery_street.png", "comment_street.png",
     "destination_tag_street.png", "poi_binder_icon_street.png", "poicell_street.png"},
    {21, "relaxation_icon.png", "relaxation_icon_small.png", "gallery_relaxation.png", "comment_relaxation.png",
     "destination_tag_relaxation.png", "poi_binder_icon_relaxation.png", "poicell_relaxation.png"},
    {1000, "unknown_icon.png", "unknown_icon_small.png", "gallery_unknown.png", "comment_unknown.png",
     "destination_tag_unknow.png", "poi_binder_icon_unknow.png", "poicell_unknow.png"},
}};

// Gives nullptr for a category without a row, such as 8. The result points into the constant
// table, so it stays valid for the whole run.
const CategoryIcons* iconsFor(int category) {
    for (const auto& icons : kCategoryIcons)
        if (icons.category == category) return &icons;
    return nullptr;
}

// The member pointer selects the column, so one lookup serves all the icon getters. For example,
// category 5 with &CategoryIcons::search finds the second row and gives "poicell_food.png";
// category 8 gives nullopt before any column is read.
std::optional<std::string> iconName(int category, const char* CategoryIcons::*family) {
    const CategoryIcons* icons = iconsFor(category);
    if (!icons) return std::nullopt;
    return std::string(icons->*family);
}

}  // namespace

OstraPOI::OstraPOI(core::KeyedUnarchiver& coder) : OstraPlace(coder) {
    id = coder.decodeUInt64ForKey("id");
    type = coder.decodeInt32ForKey("type");
    verified = coder.decodeBoolForKey("verified");
    // The base constructor has already read this key, and the base encoder is the one that writes
    // it, which is why encodeWithCoder below has no line for the name.
    name = coder.decodeStringForKey("name");
    address = coder.decodeOptionalStringForKey("address");
    tel = coder.decodeOptionalStringForKey("tel");
    fee = coder.decodeOptionalStringForKey("fee");
    currency = coder.decodeOptionalStringForKey("currency");
    rating = coder.decodeFloatForKey("rating");
    commentCount = coder.decodeInt32ForKey("commentcount");
    arriveBy = coder.decodeOptionalStringForKey("arriveBy");
    openTime = coder.decodeOptionalStringForKey("openTime");
    spendTime = coder.decodeOptionalStringForKey("spendTime");
    website = coder.decodeOptionalStringForKey("website");
    // Replaces the place type the base constructor took from the archive. A point archived with
    // the creation value 3 therefore comes back as 5.
    placeType_ = 5;
}

std::shared_ptr<OstraPOI> OstraPOI::initWithCoder(core::KeyedUnarchiver& coder) {
    return std::make_shared<OstraPOI>(coder);
}

// Keys and value types must stay in step with the decoding constructor above. ratingCount,
// reviewCount, neadbyPOICount and creator are not written, so a restored point has their creation
// values until an answer is read into it.
void OstraPOI::encodeWithCoder(core::KeyedArchiver& coder) const {
    OstraPlace::encodeWithCoder(coder);
    coder.encodeUInt64(id, "id");
    coder.encodeInt32(type, "type");
    coder.encodeBool(verified, "verified");
    coder.encodeString(address, "address");
    coder.encodeString(tel, "tel");
    coder.encodeString(fee, "fee");
    coder.encodeString(currency, "currency");
    coder.encodeFloat(rating, "rating");
    coder.encodeInt32(commentCount, "commentcount");
    coder.encodeString(arriveBy, "arriveBy");
    coder.encodeString(openTime, "openTime");
    coder.encodeString(spendTime, "spendTime");
    coder.encodeString(website, "website");
}

std::shared_ptr<OstraPOI> OstraPOI::_placeFromDict(const Json& dict) {
    auto poi = std::make_shared<OstraPOI>();
    // The id is set here and not in _setWithDict, so reading a later answer into an existing point
    // leaves its id as it was.
    poi->id = idValue::idValue(core::field(dict, "id"));
    poi->placeType_ = 5;
    return poi;
}

std::shared_ptr<OstraPOI> OstraPOI::poiFromDict(const Json& dict) {
    auto poi = _placeFromDict(dict);
    poi->_setWithDict(dict);
    return poi;
}

std::shared_ptr<OstraPOI> OstraPOI::poiDetailFromDict(const Json& dict) {
    auto poi = _placeFromDict(dict);
    poi->readHotItems(dict);
    // Runs before _setWithDict: a missing visited or wish count becomes 0 here, and the later
    // reading writes these counts only when the answer has them.
    poi->readPageCounts(dict);
    // The number sits one level down: {"nearby": {"nearby_pois_count": 12}} gives 12.
    poi->neadbyPOICount = RLModelValues::countOrZero(core::objectValue(dict, "nearby"), "nearby_pois_count");
    poi->_setWithDict(dict);
    return poi;
}

void OstraPOI::_setWithDict(const Json& dict) {
    OstraPlace::_setWithDict(dict);
    // The base reading has just set the place type from "type", which gives 0 when the key is
    // absent. Without this line the point would lose its place icon and build its request paths
    // with the wrong type.
    placeType_ = 5;
    if (auto v = RLModelValues::codeIn(core::field(dict, "category"))) type = *v;
    // The base reading keeps the old name when the key is missing; here a missing name becomes
    // empty.
    name = RLModelValues::textOrEmpty(dict, "name");
    // Assigned without a check, so an answer lacking the key clears the old value. The same holds
    // for tel, fee, openTime, spendTime and website, while currency and arriveBy keep theirs.
    address = RLModelValues::textOf(dict, "address");
    tel = RLModelValues::textOf(dict, "tel");
    fee = RLModelValues::textOf(dict, "fee");
    if (const Json* v = core::field(dict, "verified")) verified = core::toBool(v);
    if (auto v = RLModelValues::textOf(dict, "currency")) currency = std::move(v);
    if (auto v = RLModelValues::ratingIn(core::field(dict, "rating"))) rating = *v;
    if (auto v = RLModelValues::countOf(dict, "comments_count")) commentCount = *v;
    if (auto v = RLModelValues::countOf(dict, "rating_users")) ratingCount = *v;
    if (auto v = RLModelValues::textOf(dict, "arrival_type")) arriveBy = std::move(v);
    openTime = RLModelValues::textOf(dict, "opening_time");
    spendTime = RLModelValues::textOf(dict, "time_consuming");
    website = RLModelValues::textOf(dict, "website");
    if (const Json* user = core::field(dict, "user"); user && user->is_object())
        creator = OstraUserInfo::userInfoFromDict(*user);
    // The test is for the key alone: a key without usable text empties the reason, an absent key
    // keeps it.
    if (dict.contains("recommended_reason")) recommendReason = RLModelValues::textOrEmpty(dict, "recommended_reason");
    reviewCount = RLModelValues::countOrZero(dict, "tips_count");
}

// pathKey() builds on this text, so it is also the key of the point in request paths: id 42 gives
// "42".
std::optional<std::string> OstraPOI::identifier() const { return std::to_string(id); }

std::optional<std::string> OstraPOI::placeTypeIconName() const {
    // A point whose place type was never set to 5 takes the base icon, so a default-built one with
    // type 3 shows the city image. The switch below looks at the category instead.
    if (placeType() != 5) return OstraPlace::placeTypeIconName();
    switch (type) {
        case 5: return "icon_place_poi_restaurant_white";
        case 6: return "icon_place_poi_shop_white";
        case 10: return "icon_place_poi_hotel_white";
        case 11: return "icon_place_view_white";
        default: return std::nullopt;
    }
}

// Follows the order of the table, so the list starts with 1 and 5 and ends with 1000.
std::vector<int> OstraPOI::iconCategories() {
    std::vector<int> categories;
    for (const auto& icons : kCategoryIcons) categories.push_back(icons.category);
    return categories;
}

// This getter and those below give nullopt for a category without a row, which includes 0, the
// creation value of type.
std::optional<std::string> OstraPOI::iconImage() const { return iconName(type, &CategoryIcons::icon); }
std::optional<std::string> OstraPOI::smallIconImage() const { return iconName(type, &CategoryIcons::small); }
std::optional<std::string> OstraPOI::galleryIconImage() const { return iconName(type, &CategoryIcons::gallery); }
std::optional<std::string> OstraPOI::smallGraryIconImage() const { return iconName(type, &CategoryIcons::smallGray); }
std::optional<std::string> OstraPOI::bigGraryIconImage() const { return iconName(type, &CategoryIcons::bigGray); }
std::optional<std::string> OstraPOI::smallWhiteIconImge() const { return iconName(type, &CategoryIcons::smallWhite); }
std::optional<std::string> OstraPOI::searchIconImage() const { return iconName(type, &CategoryIcons::search); }

bool OstraPOI::shouldShowFee() { return false; }

bool OstraPOI::isEqual(const OstraPlace* other) const {
    if (!other) return false;
    if (other == this) return true;
    // The cast also accepts classes derived from OstraPOI, so a derived record equals a plain
    // point when id and category match. Id 42 with category 5 differs from id 42 with category 10.
    const auto* poi = dynamic_cast<const OstraPOI*>(other);
    return poi && poi->id == id && poi->type == type;
}

// copy() creates its result through this virtual method, so a derived class has to override it for
// its copies to be of that class.
std::shared_ptr<OstraPOI> OstraPOI::newInstance() const { return std::make_shared<OstraPOI>(); }

void OstraPOI::copyPOIFieldsFrom(const OstraPOI& other) {
    id = other.id;
    type = other.type;
    verified = other.verified;
    rating = other.rating;
    commentCount = other.commentCount;
    ratingCount = other.ratingCount;
    coord = other.coord;
    // A copy answers the same place type, so it builds the same request paths.
    placeType_ = other.placeType_;
    name = other.name;
    descriptionStr = other.descriptionStr;
    address = other.address;
    tel = other.tel;
    fee = other.fee;
    currency = other.currency;
}

// copyPOIFieldsFrom is not virtual and knows only the fields of this class and its base. A derived
// class whose own fields must survive a copy has to override copy() as well.
std::shared_ptr<OstraPOI> OstraPOI::copy() const {
    auto poi = newInstance();
    poi->copyPOIFieldsFrom(*this);
    return poi;
}

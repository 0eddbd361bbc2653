#pragma once
// A point of interest (place type 5): a restaurant, hotel, shop, sight or
// other venue with a category, address, telephone, fee, rating, counts and
// creator. Waypoints, itinerary days, tips and the photo-to-place binding
// refer to points of interest; the flight and hotel records derive from it.
//
// Categories (`type`): 1 car, 5 restaurant, 6 shopping, 7 life, 9 hospital,
// 10 hotel, 11 sight, 12 business, 13 experience, 14 education, 15 traffic,
// 19 street, 21 relaxation, 1000 unknown.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/OstraPlace.h"

class OstraUserInfo;

class OstraPOI : public OstraPlace {
public:
    // The creation values of a place (so place type 3 until a reader sets 5).
    OstraPOI() = default;
    // Restores the place keys, then the point's own; place type 5.
    explicit OstraPOI(core::KeyedUnarchiver& coder);
    static std::shared_ptr<OstraPOI> initWithCoder(core::KeyedUnarchiver& coder);
    // The place keys, then "id", "type", "verified", "address", "tel", "fee",
    // "currency", "rating", "commentcount", "arriveBy", "openTime",
    // "spendTime", "website".
    void encodeWithCoder(core::KeyedArchiver& coder) const override;

    // An empty point with id = the id value of "id" and place type 5.
    static std::shared_ptr<OstraPOI> _placeFromDict(const Json& dict);
    // _placeFromDict, then _setWithDict. "type" is not looked at: the caller
    // passes a point-of-interest object.
    static std::shared_ptr<OstraPOI> poiFromDict(const Json& dict);
    // A point-of-interest page answer: hot items, counts, introduction flag,
    // the number of nearby points, then the whole answer read as a point.
    static std::shared_ptr<OstraPOI> poiDetailFromDict(const Json& dict);
    // The place reading, then place type 5 and the point's own keys.
    void _setWithDict(const Json& dict) override;

    // id as decimal text.
    std::optional<std::string> identifier() const override;
    std::optional<std::string> placeTypeIconName() const override;
    const char* className() const override { return "OstraPOI"; }

    // Bundle image names of the category, one per icon family; none for a
    // category without icons.
    std::optional<std::string> iconImage() const;
    std::optional<std::string> smallIconImage() const;
    std::optional<std::string> galleryIconImage() const;
    std::optional<std::string> smallGraryIconImage() const;
    std::optional<std::string> bigGraryIconImage() const;
    std::optional<std::string> smallWhiteIconImge() const;
    std::optional<std::string> searchIconImage() const;
    // The categories that have icons (the others have none in any family).
    static std::vector<int> iconCategories();

    // Plain points of interest never show a fee; hotels decide by the user's
    // price (and may copy it into fee and currency).
    virtual bool shouldShowFee();

    // The same object, or another point of interest with the same id and
    // category. False for nullptr and for other places.
    bool isEqual(const OstraPlace* other) const;
    bool isEqual(const std::shared_ptr<const OstraPlace>& other) const { return isEqual(other.get()); }

    // A new point of the same class with id, category, verified, rating, the
    // comment and rating counts, coordinate, place type, name, description,
    // address, telephone, fee and currency; everything else (the stay link
    // too) keeps the creation values.
    virtual std::shared_ptr<OstraPOI> copy() const;

    // The local track id of the hotel stay this point stands for, attached by
    // the stay editors. Not archived and not copied.
    std::optional<uint64_t> linkSleepID() const { return linkSleepID_; }
    void setlinkSleepID(std::optional<uint64_t> sleepId) { linkSleepID_ = sleepId; }

    uint64_t id = 0;
    int type = 0;
    bool verified = false;
    std::optional<std::string> address, tel, fee, currency;
    float rating = 0;
    int commentCount = 0;
    int ratingCount = 0;
    int reviewCount = 0;
    int neadbyPOICount = 0;
    std::shared_ptr<OstraUserInfo> creator;
    std::optional<std::string> arriveBy, openTime, spendTime, website;

protected:
    // A new object of the receiver's class with its creation values.
    virtual std::shared_ptr<OstraPOI> newInstance() const;
    // The fields copy() hands over.
    void copyPOIFieldsFrom(const OstraPOI& other);

private:
    std::optional<uint64_t> linkSleepID_;
};

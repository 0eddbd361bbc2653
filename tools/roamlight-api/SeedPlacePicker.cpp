/*
 * Writes a fixed table of points into the store as verified type 5 places. Zürich itself is looked
 * up first, because the points copy its country and some of them its id. The city must already be
 * seeded, and the check comes before the first insert, so a failure here leaves no places behind.
 */
#include "tools/roamlight-api/SeedPlacePicker.h"

#include <optional>
#include <stdexcept>

namespace standin {

namespace {

struct PickerPlace {
    int category;
    const char* nameEn;
    double lat, lng;
    const char* address;  // nullptr: none at all
};

const PickerPlace kPickerPlaces[] = {
    {21, "Limmat kayaking", 47.3745, 8.5430, "Limmatquai 70, Zürich"},
    {21, "Lakeside bike tour", 47.3660, 8.5450, "Utoquai 5, Zürich"},
    {21, "Old town walk", 47.3717, 8.5423, "Rathausbrücke, Zürich"},
    {21, "Uetliberg climb", 47.3496, 8.4918, "Uetliberg, Zürich"},
    {21, "Lake swim at Mythenquai", 47.3560, 8.5360, "Mythenquai 95, Zürich"},
    {15, "Zürich HB, Sihlquai", 47.3779, 8.5403, nullptr},
    {15, "Stadelhofen", 47.3664, 8.5486, "<null>"},
    {15, "Bellevue tram stop", 47.3667, 8.5450, "Bellevueplatz, Zürich"},
    {15, "Central tram stop", 47.3768, 8.5441, "Central, Zürich"},
    {15, "Bürkliplatz pier", 47.3656, 8.5413, "Bürkliplatz, Zürich"},
};

}  // namespace

void seedPlacePicker(Service& service) {
    auto& store = service.store;
    std::optional<Item> city;
    // Type 3 tells the city from other places of the same name; with no break in the loop, the
    // last match is the one kept.
    for (auto& found : store.withField("place", "name_en", "Zürich"))
        if (core::intValue(found.doc, "type") == 3) city = std::move(found);
    if (!city) throw std::runtime_error("the place picker's places need Zürich");
    for (const auto& p : kPickerPlaces) {
        Json doc = {{"type", 5},
                    {"name", p.nameEn},
                    {"name_en", p.nameEn},
                    {"category", p.category},
                    {"lat", p.lat},
                    {"lng", p.lng},
                    {"country", core::stringValue(city->doc, "country")},
                    {"verified", true}};
        // The activities stay out of Zürich's own lists (its page shows three of its own).
        if (p.category != 21) doc["city_id"] = city->id;
        // A null address leaves the key out of the document, while the text "<null>" is stored
        // like any other address, which gives lists two different cases to handle.
        if (p.address) doc["address"] = p.address;
        store.insert("place", 0, 0, 0, doc);
    }
}

}  // namespace standin

/*
 * Builds banners from JSON: the list reader passes each array element to the single reader and
 * keeps what comes back non-null, so one unusable entry costs only itself.
 */
#include "app/feed/RLBanner.h"

#include "app/model/RLModelValues.h"

std::shared_ptr<RLBanner> RLBanner::bannerWithDict(const Json* dict) {
    // Only the shape is checked: a non-empty object without either key still makes a banner.
    if (!dict || dict->is_null() || (dict->is_object() && dict->empty()) || !dict->is_object()) return nullptr;
    auto banner = std::make_shared<RLBanner>();
    banner->bannerURL = RLModelValues::urlFromValue(core::field(*dict, "html_url"));
    banner->bannerImageUrl = RLModelValues::urlFromValue(core::field(*dict, "image_url"));
    banner->bannerURLText = RLModelValues::keyTextFromValue(core::field(*dict, "html_url"));
    banner->bannerImageUrlText = RLModelValues::keyTextFromValue(core::field(*dict, "image_url"));
    return banner;
}

std::optional<std::vector<std::shared_ptr<RLBanner>>> RLBanner::bannersWithData(const Json& data) {
    std::vector<std::shared_ptr<RLBanner>> banners;
    if (data.is_array())
        for (const Json& element : data)
            if (auto banner = bannerWithDict(&element)) banners.push_back(std::move(banner));
    // Data that is no array also ends here.
    if (banners.empty()) return std::nullopt;
    return banners;
}

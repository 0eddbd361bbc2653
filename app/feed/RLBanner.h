#pragma once
// An advertisement or featured banner: a picture that links to a web page,
// read from the "top_ad" of a trip answer or the featured page's list.
// A plain value object; any thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Url.h"

class RLBanner {
public:
    // nullptr for none, null or an empty object. "html_url" and "image_url"
    // (a text, or a number's digits) become the two URLs; a missing, null or
    // unusable value leaves that URL none.
    static std::shared_ptr<RLBanner> bannerWithDict(const Json* dict);
    // One banner per element that makes one, in order; nullopt when none does.
    static std::optional<std::vector<std::shared_ptr<RLBanner>>> bannersWithData(const Json& data);

    std::optional<core::Url> bannerURL;  // the page a tap opens
    std::optional<core::Url> bannerImageUrl;  // the picture shown
    // The two values as the entry gave them (a number as its digits), also
    // when they make no absolute URL and so leave the URLs above none.
    std::optional<std::string> bannerURLText, bannerImageUrlText;
};

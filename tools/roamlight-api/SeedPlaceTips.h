#pragma once
// The place lists' content (place_tips.json), seeded after everything else:
// many tips of one point of interest under every kind of tag, been-here and
// want-to-go users of one city, and more wished places of one user. Throws
// std::runtime_error when the seed names a place or user that is not there.
#include "platform/core/Json.h"

namespace standin {

struct Service;

void seedPlaceTips(Service& service, const Json& seed);

}  // namespace standin

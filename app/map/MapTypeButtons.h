#pragma once
// The street and satellite buttons of the map screens (the full-screen trip
// map, the tablet's replay, a place's map, the location picker): each shows
// the map it switches to (a folded map for the street map, a globe for
// satellite) and is named for it, and the one of the map on screen is lit.
// Main loop only.
#include <memory>

namespace ui {
class Button;
}  // namespace ui
namespace geo {
enum class MapType;
}  // namespace geo

namespace MapTypeButtons {

void show(const std::shared_ptr<ui::Button>& street, const std::shared_ptr<ui::Button>& satellite,
          geo::MapType onScreen);

}  // namespace MapTypeButtons

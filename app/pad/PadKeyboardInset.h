#pragma once
// Lists that keep their last rows above the tablet's keyboard.
#include <memory>

namespace ui {
class ScrollView;
}

namespace padlayout {

// While the keyboard is up, `list`'s bottom inset grows by the part of the
// list the keyboard covers (its window place at each keyboard change), so a
// finger can still scroll its last row into view; the inset comes back when
// the keyboard goes. Lasts as long as the list. Main loop only.
void keepLastRowAboveKeyboard(const std::shared_ptr<ui::ScrollView>& list);

}  // namespace padlayout

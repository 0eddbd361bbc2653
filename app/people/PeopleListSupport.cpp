/*
 * Gives the list screens a table nib built in code, the tests they page on, and a user known by id
 * alone. The helpers keep no state of their own; a registered nib is held by ui::Nib.
 */
#include "app/people/PeopleListSupport.h"

#include <algorithm>

#include "app/model/OstraUserInfo.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace PeopleList {

void registerTableNib(const std::string& name,
                      std::function<void(const ui::Value& owner, const std::shared_ptr<ui::TableView>& table)> assign) {
    // The first registration of a name wins; the assign of a later call is dropped.
    if (ui::Nib::exists(name)) return;
    // Runs when the nib is loaded, after this function has returned, hence the captured copy of
    // assign.
    ui::Nib::registerNib(name, [assign](const ui::Value& owner) -> std::vector<ui::Value> {
        const auto size = ui::Screen::mainScreen().bounds().size;
        auto view = ui::View::create(ui::Rect(0, 0, size.width, size.height - 64));
        auto table = ui::TableView::create(view->bounds());
        table->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        table->setBackgroundColor(gfx::Color::clear());
        table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
        view->addSubview(table);
        if (assign) assign(owner, table);
        return {ui::Value(view)};
    });
}

// Content of 300 in a frame of 400 gives -100 at offset 0, so a short list counts as past its end
// without a drag.
double spaceBelowEnd(const ui::ScrollView& list) {
    return list.contentSize().height - list.contentOffset().y - list.frame().height();
}

bool isVisibleCell(ui::TableView& table, const std::shared_ptr<ui::TableViewCell>& cell) {
    if (!cell) return false;
    const auto cells = table.visibleCells();
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

std::shared_ptr<OstraUserInfo> userWithId(uint64_t userId) {
    auto user = std::make_shared<OstraUserInfo>();
    user->userId = userId;
    return user;
}

}  // namespace PeopleList

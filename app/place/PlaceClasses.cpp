/*
 * Makes the place screens, rows and views available by class name through a single call that may
 * be repeated. It registers the shell's classes first, then lets each screen register itself, and
 * last adds the plain cells and views to the shared registry. That last block runs once per
 * registry, guarded by the name of its first entry.
 */
#include "app/place/PlaceClasses.h"

#include "app/place/OstraWishCell.h"
#include "app/place/RLDestNearByCell.h"
#include "app/place/RLDestinationPOIViewController.h"
#include "app/place/RLDestinationPlaceMapViewController.h"
#include "app/place/RLDestinationReviewListViewController.h"
#include "app/place/RLReviewEditViewController.h"
#include "app/place/OstraWishListViewController.h"
#include "app/place/RLDestinationPlaceTipsViewController.h"
#include "app/place/RLPOITabListViewCell.h"
#include "app/place/RLPlaceWishesListViewController.h"
#include "app/place/RLTipCell.h"
#include "app/place/RLTipEditCell.h"
#include "app/place/RLTipTagHeader.h"
#include "app/place/RLTipTagsView.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/ClassRegistry.h"

void registerPlaceClasses() {
    RL_ASSERT_MAIN_THREAD();
    shell::registerShellClasses();
    RLDestinationPlaceTipsViewController::registerClass();
    RLPlaceWishesListViewController::registerClass();
    // Guards itself with a static flag, so only the first call in the process has an effect.
    OstraWishListViewController::registerClass();
    RLPOITabListViewCell::registerClass();
    RLDestNearByCell::registerClasses();
    // The point-of-interest screens register again each time: a test may
    // have put a stand-in under their names.
    RLDestinationPOIViewController::registerClass();
    RLDestinationReviewListViewController::registerClass();
    RLReviewEditViewController::registerClass();
    RLDestinationPlaceMapViewController::registerClass();
    auto& registry = ui::ClassRegistry::shared();
    // OstraWishCell's name stands for the whole block below, which it opens. A class added above
    // this line must cope with being registered again on each call; one added below is skipped as
    // soon as the wish cell is registered.
    if (registry.isRegistered(OstraWishCell::kClassName)) return;
    // Rows made by name use the class name as their reuse identifier, unlike those the want-to-go
    // list makes with its own kRowIdentifier.
    registry.registerClass<OstraWishCell, ui::TableViewCell>(OstraWishCell::kClassName,
                                                             [] { return OstraWishCell::create(OstraWishCell::kClassName); });
    registry.registerClass<RLTipCell, ui::TableViewCell>(RLTipCell::kClassName, [] { return RLTipCell::create(); });
    registry.registerClass<RLTipEditCell, ui::TableViewCell>(RLTipEditCell::kClassName,
                                                             [] { return RLTipEditCell::create(); });
    registry.registerClass<RLTipTagsView, ui::View>("RLTipTagsView");
    // Registered before RLTipTagHeader, which names it as its base class; RLTipTagButton precedes
    // RLTipTagMoreButton in the same way.
    registry.registerClass<RLSingleSelectionView, ui::View>("RLSingleSelectionView");
    registry.registerClass<RLTipTagHeader, RLSingleSelectionView>("RLTipTagHeader");
    registry.registerClass<RLTipTagButton, ui::Button>("RLTipTagButton");
    registry.registerClass<RLTipTagMoreButton, RLTipTagButton>("RLTipTagMoreButton");
}

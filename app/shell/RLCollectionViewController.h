#pragma once
// A newer screen with one collection view: its delegate and data source
// are the screen (set in viewDidLoad, cleared when the screen goes).
// The screen is also the flow layout's delegate (every answer "use the
// layout's" unless a subclass answers). Returning to the screen deselects every selected item (animated); every
// appearance flashes the scroll indicators. Without overrides it shows no
// items.
//
// The collection view: a scene that builds its own view sets
// `collectionView` in loadView; otherwise loadView gives the screen one
// with a flow layout filling its view.
//
// Main thread only.
#include <memory>

#include "app/shell/RLViewController.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"

class RLCollectionViewController : public RLViewController,
                                   public ui::CollectionViewDataSource,
                                   public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kClassName = "RLCollectionViewController";
    ~RLCollectionViewController() override;
    std::string className() const override { return kClassName; }

    // The screen's collection view (it belongs to the view tree).
    std::weak_ptr<ui::CollectionView> collectionView;
    std::shared_ptr<ui::CollectionView> collection() const { return collectionView.lock(); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    int numberOfItemsInSection(ui::CollectionView& view, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                   const ui::IndexPath& indexPath) override;
};

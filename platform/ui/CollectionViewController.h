#pragma once
// A screen whose view is a collection view with the given layout, the
// controller being its data source and delegate (a flow layout delegate,
// so a subclass may answer sizes per item). The defaults give an empty
// collection; each appearance deselects the selected items unless
// clearsSelectionOnViewWillAppear is off. Main thread only.
#include <memory>

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ViewController.h"

namespace ui {

class CollectionViewController : public ViewController,
                                 public CollectionViewDataSource,
                                 public CollectionViewDelegateFlowLayout {
public:
    // A flow layout when none is given.
    explicit CollectionViewController(std::shared_ptr<CollectionViewLayout> layout = nullptr);
    static std::shared_ptr<CollectionViewController> create(std::shared_ptr<CollectionViewLayout> layout = nullptr) {
        return std::make_shared<CollectionViewController>(std::move(layout));
    }
    std::string className() const override { return "CollectionViewController"; }

    // Loads the view when needed; nullptr when the view was replaced by another kind.
    std::shared_ptr<CollectionView> collectionView();
    // Replaces the view (and becomes its data source and delegate).
    void setCollectionView(const std::shared_ptr<CollectionView>& view);
    std::shared_ptr<CollectionViewLayout> collectionViewLayout() const { return layout_; }
    bool clearsSelectionOnViewWillAppear = true;

    void loadView() override;
    void viewWillAppear(bool animated) override;

    int numberOfItemsInSection(CollectionView&, int) override { return 0; }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView&, const IndexPath&) override {
        return nullptr;
    }

private:
    std::shared_ptr<CollectionViewLayout> layout_;
};

}  // namespace ui

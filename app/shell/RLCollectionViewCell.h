#pragma once
// The cell and supplementary-view bases of the newer grids. Like the table
// cell base: a class is built from the nib named after it (kClassName),
// registered and dequeued under that name, holds one data object and fills
// itself in updateUI; the screen it shows in is held weakly and taken by
// the class registry's "viewController" key.
//
// Class-level operations are static templates over the class T:
// reuseIdentifierOf<T>(), registerCollectionView<T>(view), sizeWithData<T>(data)
// (T::size() whatever the data: the data is for subclasses that hide it),
// sizingCellForCollectionView<T>(view, indexPath) (one per reuse identifier
// for the whole process) and createWithCollection<T>(view, identifier,
// indexPath) (dequeued, else made from the nib named by the identifier).
//
// Main thread only.
#include <memory>
#include <string>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ViewController.h"

class RLCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kClassName = "RLCollectionViewCell";
    using ui::CollectionViewCell::CollectionViewCell;
    std::string className() const override { return kClassName; }

    ui::Value data;
    std::weak_ptr<ui::ViewController> viewController;
    void setViewController(const std::shared_ptr<ui::ViewController>& controller) { viewController = controller; }

    // After the cell is made from its nib: the content view follows the cell's size.
    virtual void awakeFromNib();
    virtual void updateUI() {}
    virtual void layoutUI() {}
    virtual void updateUIHeight() {}

    // ---- Class level ----
    // The class-level reuse identifier (reuseIdentifier() is the instance's own).
    template <class T = RLCollectionViewCell>
    static std::string reuseIdentifierOf() {
        return T::kClassName;
    }
    template <class T>
    static void registerCollectionView(const std::shared_ptr<ui::CollectionView>& collectionView) {
        registerNibNamed(collectionView, T::kClassName);
    }
    static double heightWithData(const ui::Value& data, const std::shared_ptr<ui::CollectionView>& collectionView) {
        (void)data, (void)collectionView;
        return 0;
    }
    static ui::Size size() { return {0, 0}; }
    template <class T>
    static ui::Size sizeWithData(const ui::Value& data) {
        (void)data;
        return T::size();
    }
    template <class T>
    static std::shared_ptr<T> sizingCellForCollectionView(const std::shared_ptr<ui::CollectionView>& collectionView,
                                                          const ui::IndexPath& indexPath) {
        return std::dynamic_pointer_cast<T>(sizingCellFor(collectionView, T::kClassName, indexPath));
    }
    template <class T>
    static std::shared_ptr<T> createWithCollection(const std::shared_ptr<ui::CollectionView>& collectionView,
                                                   const std::string& identifier, const ui::IndexPath& indexPath) {
        return std::dynamic_pointer_cast<T>(createNamed(collectionView, identifier, indexPath));
    }

    // The same by name (the templates above call these).
    static void registerNibNamed(const std::shared_ptr<ui::CollectionView>& collectionView,
                                 const std::string& className);
    static std::shared_ptr<ui::CollectionViewCell> sizingCellFor(
        const std::shared_ptr<ui::CollectionView>& collectionView, const std::string& reuseIdentifier,
        const ui::IndexPath& indexPath);
    // A dequeued cell of this family; when the identifier gives none, the
    // last object of the nib named by it (clear background), or nullptr.
    static std::shared_ptr<RLCollectionViewCell> createNamed(const std::shared_ptr<ui::CollectionView>& collectionView,
                                                             const std::string& identifier,
                                                             const ui::IndexPath& indexPath);
};

class RLCollectionReusableView : public ui::CollectionReusableView {
public:
    static constexpr const char* kClassName = "RLCollectionReusableView";
    using ui::CollectionReusableView::CollectionReusableView;
    std::string className() const override { return kClassName; }

    ui::Value data;
    std::weak_ptr<ui::ViewController> viewController;
    void setViewController(const std::shared_ptr<ui::ViewController>& controller) { viewController = controller; }
    virtual void updateUI() {}

    template <class T = RLCollectionReusableView>
    static std::string reuseIdentifierOf() {
        return T::kClassName;
    }
};

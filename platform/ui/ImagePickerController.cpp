/*
 * Lets the user choose a saved photo or take one, and hands the result to a delegate. The picker
 * is a navigation controller with one root screen, a photo grid or a camera screen, rebuilt when
 * the source type changes. The screens keep no state of the choice: they call back into the
 * picker, which holds the loaded assets and the loading and shooting flags. Both ways of getting a
 * picture meet in finish(), which prepares the info and calls the delegate. Problems are logged
 * and kept as numbered reports rather than thrown.
 */
#include "platform/ui/ImagePickerController.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/media/Camera.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/SystemTexts.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

constexpr int kThumbColumns = 4;
constexpr double kThumbGap = 2;

// Square thumbnails in rows of four from the left, as the system's grid has them.
class ThumbnailGridLayout : public CollectionViewLayout {
public:
    // Caches the count, width and side that the other methods read, so they are right only once
    // the layout has been prepared again after a change.
    void prepareLayout() override {
        auto view = collectionView();
        count_ = view && view->numberOfSections() > 0 ? view->numberOfItemsInSection(0) : 0;
        width_ = view ? view->bounds().width() : 0;
        // Three gaps lie between four columns: a width of 320 gives (320 - 6) / 4 = 78.5 a side.
        side_ = std::max(0.0, (width_ - (kThumbColumns - 1) * kThumbGap) / kThumbColumns);
    }
    Size collectionViewContentSize() override {
        // Rounds up, so 9 items take (9 + 3) / 4 = 3 rows and no items take none.
        int rows = (count_ + kThumbColumns - 1) / kThumbColumns;
        return {width_, rows * (side_ + kThumbGap) + kThumbGap};
    }
    LayoutAttributesPtr layoutAttributesForItemAtIndexPath(const IndexPath& p) override {
        if (p.section != 0 || p.item() < 0 || p.item() >= count_) return nullptr;
        auto a = CollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath(p);
        int row = p.item() / kThumbColumns, column = p.item() % kThumbColumns;
        a->frame = {column * (side_ + kThumbGap), kThumbGap + row * (side_ + kThumbGap), side_, side_};
        return a;
    }
    std::vector<LayoutAttributesPtr> layoutAttributesForElementsInRect(const Rect& rect) override {
        std::vector<LayoutAttributesPtr> out;
        double pitch = side_ + kThumbGap;
        // A coordinate that is not finite cannot be cast to int below, so such a rect gets an
        // empty answer.
        if (!(pitch > 0) || !rect.isFinite()) return out;
        // Skips whole rows above the rect. With a pitch of 80.5 and minY 200, (200 - 2) / 80.5 is
        // cut to row 2, so the search starts at item 8.
        int first = std::max(0, int((rect.minY() - kThumbGap) / pitch)) * kThumbColumns;
        for (int i = first; i < count_; ++i) {
            auto a = layoutAttributesForItemAtIndexPath({0, i});
            // Items run row by row, so once one starts below the rect the rest do too.
            if (a->frame.minY() >= rect.maxY()) break;
            if (a->frame.intersects(rect)) out.push_back(a);
        }
        return out;
    }

private:
    int count_ = 0;
    double width_ = 0, side_ = 0;
};

class ThumbnailCell : public CollectionViewCell {
public:
    ThumbnailCell() {
        // Aspect fill lets a picture that is not square run past its square; the clipping keeps it
        // off the neighbouring cells.
        image->setContentMode(ContentMode::ScaleAspectFill);
        image->setClipsToBounds(true);
        contentView()->addSubview(image);
    }
    void layoutSubviews() override {
        CollectionViewCell::layoutSubviews();
        image->setFrame(contentView()->bounds());
    }
    std::shared_ptr<ImageView> image = ImageView::create();
};

// The grid of the saved photos.
class PickerGrid : public CollectionViewController {
public:
    explicit PickerGrid(std::weak_ptr<ImagePickerController> picker)
        : CollectionViewController(std::make_shared<ThumbnailGridLayout>()), picker_(std::move(picker)) {
        edgesForExtendedLayout = RectEdgeNone;  // the grid starts below the bar
    }
    std::string className() const override { return "ImagePickerGrid"; }
    void viewDidLoad() override {
        CollectionViewController::viewDidLoad();
        setTitle(media::PhotoLibrary::savedPhotosName());
        collectionView()->registerClass<ThumbnailCell>("thumb");
        collectionView()->setBackgroundColor(Color::white());
        std::weak_ptr<ImagePickerController> weak = picker_;
        navigationItem()->setRightBarButtonItem(
            BarButtonItem::withSystemItem(BarButtonSystemItem::Cancel, [weak](BarButtonItem&) {
                if (auto p = weak.lock()) p->cancel();
            }));
    }
    // Gives 0 until the library has answered; loadLibrary() then reloads the grid.
    int numberOfItemsInSection(CollectionView&, int) override {
        auto p = picker_.lock();
        return p ? int(p->assets().size()) : 0;
    }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& v, const IndexPath& ip) override {
        // The cast relies on viewDidLoad() having registered ThumbnailCell under this same
        // identifier.
        auto cell = std::static_pointer_cast<ThumbnailCell>(v.dequeueReusableCellWithReuseIdentifier("thumb", ip));
        auto p = picker_.lock();
        if (p && ip.item() < int(p->assets().size()))
            cell->image->setImage(std::make_shared<const gfx::Image>(p->assets()[ip.item()]->thumbnail()));
        return cell;
    }
    void didSelectItemAtIndexPath(CollectionView&, const IndexPath& ip) override {
        if (auto p = picker_.lock()) p->pickPhotoAtIndex(ip.item());
    }

private:
    // Weak because the picker holds this screen as its root; a strong pointer back would keep both
    // alive.
    std::weak_ptr<ImagePickerController> picker_;
};

// The camera: a black screen with a shutter and Cancel.
class CameraScreen : public ViewController {
public:
    explicit CameraScreen(std::weak_ptr<ImagePickerController> picker) : picker_(std::move(picker)) {}
    std::string className() const override { return "ImagePickerCamera"; }
    void viewDidLoad() override {
        view()->setBackgroundColor(Color::black());
        Rect b = view()->bounds();
        // A 66 point square with radius 33 makes a circle, 20 points above the bottom edge.
        // Cancel, 30 high at 68 from the bottom, has its centre at the same height.
        shutter->setFrame({b.midX() - 33, b.maxY() - 86, 66, 66});
        shutter->setCornerRadius(33);
        shutter->setBackgroundColor(Color::white());
        shutter->accessibilityLabel = "Take Picture";
        // Flexible side margins keep the shutter centred when the view is resized, and the
        // flexible top margin keeps its distance from the bottom.
        shutter->autoresizingMask = ViewAutoresizingFlexibleTopMargin | ViewAutoresizingFlexibleLeftMargin |
                                    ViewAutoresizingFlexibleRightMargin;
        cancel->setTitle(systemText(SystemText::Cancel));
        cancel->setTitleColor(Color::white());
        cancel->setFrame({12, b.maxY() - 68, 80, 30});
        cancel->autoresizingMask = ViewAutoresizingFlexibleTopMargin;
        std::weak_ptr<ImagePickerController> weak = picker_;
        shutter->addAction(
            [weak](const std::shared_ptr<Control>&, const Event*) {
                if (auto p = weak.lock()) p->takePicture();
            },
            ControlEventTouchUpInside);
        cancel->addAction(
            [weak](const std::shared_ptr<Control>&, const Event*) {
                if (auto p = weak.lock()) p->cancel();
            },
            ControlEventTouchUpInside);
        auto p = picker_.lock();
        // Read once, when the screen loads. The buttons are added even when hidden.
        bool controls = !p || p->showsCameraControls;
        shutter->setHidden(!controls);
        cancel->setHidden(!controls);
        view()->addSubview(shutter);
        view()->addSubview(cancel);
        // Added last, so the overlay lies in front of the shutter and Cancel.
        if (p && p->cameraOverlayView) view()->addSubview(p->cameraOverlayView);
    }
    std::shared_ptr<Button> shutter = Button::create();
    std::shared_ptr<Button> cancel = Button::create();

private:
    std::weak_ptr<ImagePickerController> picker_;
};

}  // namespace

// The default answer to Cancel closes the picker the way it was shown, as a modal screen or in a
// popover; with neither it does nothing. A delegate that overrides this has to close the picker
// itself.
void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker) {
    if (picker.presentingViewController())
        picker.dismissViewControllerAnimated(true);
    else if (auto popover = picker.popoverController())
        popover->dismissPopoverAnimated(true);
}

ImagePickerController::ImagePickerController() = default;

ImagePickerController::~ImagePickerController() = default;

// Logs the problem and keeps it in reports_ for later reading. The code tells the cause; 4 covers
// both a bad index and a null asset.
void ImagePickerController::report(int code, const std::string& message) {
    core::logWarning("ui", "ImagePickerController: " + message);
    reports_.emplace_back("ui.ImagePickerController", code, message);
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerControllerSourceType type) {
    return type != ImagePickerControllerSourceType::Camera || media::Camera::isAvailable();
}

std::vector<std::string> ImagePickerController::availableMediaTypesForSourceType(ImagePickerControllerSourceType type) {
    if (!isSourceTypeAvailable(type)) return {};
    return {kUTTypeImage};
}

// Any device but the rear one counts as unavailable, even when there is a camera.
bool ImagePickerController::isCameraDeviceAvailable(ImagePickerControllerCameraDevice device) {
    return device == ImagePickerControllerCameraDevice::Rear && media::Camera::isAvailable();
}

// An unavailable type leaves the current source in place. Before the view is loaded the type is
// merely stored and viewDidLoad() builds the screen; afterwards the screen is replaced at once.
void ImagePickerController::setSourceType(ImagePickerControllerSourceType type) {
    if (!isSourceTypeAvailable(type)) {
        report(1, "the source type " + std::to_string(int(type)) + " is not available; the picker keeps its source");
        return;
    }
    if (type == sourceType_) return;
    sourceType_ = type;
    if (isViewLoaded()) buildScreens();
}

void ImagePickerController::setDelegate(const std::shared_ptr<ImagePickerControllerDelegate>& d) { delegate = d; }

// Null when the delegate is gone or is of another type, since the inherited `delegate` is held
// under a more general type. cancel() then uses the default answer, and finish() tells nobody.
std::shared_ptr<ImagePickerControllerDelegate> ImagePickerController::pickerDelegate() const {
    return std::dynamic_pointer_cast<ImagePickerControllerDelegate>(delegate.lock());
}

void ImagePickerController::viewDidLoad() {
    NavigationController::viewDidLoad();
    buildScreens();
}

void ImagePickerController::buildScreens() {
    auto self = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    if (sourceType_ == ImagePickerControllerSourceType::Camera) {
        // The camera screen has its own Cancel button, while the grid's sits in the navigation bar
        // and needs it shown.
        setNavigationBarHidden(true);
        setViewControllers({std::make_shared<CameraScreen>(self)});
    } else {
        setNavigationBarHidden(false);
        setViewControllers({std::make_shared<PickerGrid>(self)});
        // Comes after the grid is in place, so that an answer arriving during the call finds a
        // grid to reload. On a return from the camera the assets may already be loaded, and the
        // new grid reads them directly.
        loadLibrary();
    }
}

void ImagePickerController::viewWillAppear(bool animated) {
    NavigationController::viewWillAppear(animated);
    // Only a modal presentation on the tablet is reported, and showing the picker goes ahead.
    if (Screen::mainScreen().isPad() && sourceType_ != ImagePickerControllerSourceType::Camera && isBeingPresented() &&
        !popoverController())
        report(2, "on the tablet a library picker belongs in a popover; it is shown modally anyway");
}

void ImagePickerController::loadLibrary() {
    // One load per picker: loaded_ is set after a refusal too, so switching sources does not ask
    // again.
    if (loading_ || loaded_) return;
    loading_ = true;
    auto library = media::PhotoLibrary::create();
    std::weak_ptr<ImagePickerController> weak = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    // Both callbacks hold `library` so that it outlives this function if the answer comes later,
    // but hold the picker weakly so that a closed one can go.
    library->enumerateGroups(
        media::kAssetsGroupSavedPhotos,
        [weak, library](std::shared_ptr<media::AssetsGroup> group, bool& stop) {
            auto self = weak.lock();
            if (!self) return;
            // The first group is enough and stops the enumeration. A null group leaves assets_ as
            // it was, and the load still counts as done.
            if (group) {
                self->assets_ = group->assets();
                stop = true;
            }
            self->loading_ = false;
            self->loaded_ = true;
            // If the source became the camera meanwhile, the cast gives null and the reload is
            // skipped.
            if (auto grid = std::dynamic_pointer_cast<CollectionViewController>(self->topViewController()))
                grid->collectionView()->reloadData();
        },
        [weak, library](const core::Error& error) {
            auto self = weak.lock();
            if (!self) return;
            self->loading_ = false;
            self->loaded_ = true;
            self->loadError_ = error;
            self->report(3, "the photo library refused: " + error.message);
        });
}

bool ImagePickerController::pickPhotoAtIndex(int index) {
    if (sourceType_ == ImagePickerControllerSourceType::Camera || !loaded_ || index < 0 ||
        index >= int(assets_.size())) {
        report(4, "no photo " + std::to_string(index) + " to pick (" + std::to_string(assets_.size()) + " shown)");
        return false;
    }
    return pickAsset(assets_[index]);
}

// Reads the full picture before telling the delegate, so an unreadable photo gives a report and
// false, with the picker still open for another choice.
bool ImagePickerController::pickAsset(const std::shared_ptr<media::Asset>& asset) {
    if (!asset) {
        report(4, "no photo to pick");
        return false;
    }
    auto picture = asset->defaultRepresentation().fullResolutionImage();
    if (!picture) {
        report(5, "the photo " + asset->relativePath() + " cannot be read: " + picture.error().message);
        return false;
    }
    ImagePickerMediaInfo info;
    info.mediaMetadata = asset->metadata();
    info.referenceUrl = asset->url();
    finish(std::move(info), *picture);
    return true;
}

// True means that a shot was started, not that a photo exists; the photo or the failure comes
// through the callback.
bool ImagePickerController::takePicture() {
    if (sourceType_ != ImagePickerControllerSourceType::Camera) {
        report(6, "takePicture needs the camera as the source");
        return false;
    }
    if (shooting_) return false;
    // Set before the call: were the callback to run at once, setting it afterwards would leave the
    // flag stuck and block later shots.
    shooting_ = true;
    std::weak_ptr<ImagePickerController> weak = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    media::Camera::takePicture([weak](core::Result<media::CapturedPhoto> photo) {
        auto self = weak.lock();
        if (!self) return;
        // Cleared on failure as well, so the user can press the shutter again.
        self->shooting_ = false;
        if (!photo) {
            self->report(7, "the camera gave no photo: " + photo.error().message);
            return;
        }
        ImagePickerMediaInfo info;
        info.mediaMetadata = photo->metadata;
        self->finish(std::move(info), photo->image);
    });
    return true;
}

void ImagePickerController::finish(ImagePickerMediaInfo info, const gfx::Image& picture) {
    // Keeps the picker alive to the end of this call, even if the delegate dismisses it and drops
    // the last other reference.
    auto self = shared_from_this();
    info.originalImage = std::make_shared<const gfx::Image>(picture);
    if (allowsEditing) {
        // Turned upright first, so that the crop is centred on the picture as it is seen. An
        // upright 3000 by 2000 picture gives side 2000 at x = 500, y = 0.
        gfx::Image upright = picture.rotatedToUp();
        int side = std::min(upright.pixelWidth(), upright.pixelHeight());
        gfx::PixelRect crop{(upright.pixelWidth() - side) / 2, (upright.pixelHeight() - side) / 2, side, side};
        gfx::Image edited = upright.cropped(crop);
        if (side > kEditedImageMaxPixels) edited = edited.scaledTo(kEditedImageMaxPixels, kEditedImageMaxPixels);
        info.editedImage = std::make_shared<const gfx::Image>(std::move(edited));
        // In pixels of the upright picture, before any scaling down, so it can be larger than
        // editedImage.
        info.cropRect = Rect(crop.x, crop.y, crop.width, crop.height);
    }
    // Nothing here dismisses the picker; closing it is left to the delegate.
    if (auto d = pickerDelegate()) d->didFinishPickingMediaWithInfo(*this, info);
}

bool ImagePickerController::cancel() {
    auto self = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    if (auto d = pickerDelegate())
        d->imagePickerControllerDidCancel(*this);
    else
        ImagePickerControllerDelegate().imagePickerControllerDidCancel(*this);
    return true;
}

// Returns the last picker in the order of liveControllers() whose view is in a window, or null.
// The loaded check comes first so that view() is asked only where a view exists.
std::shared_ptr<ImagePickerController> ImagePickerController::visiblePicker() {
    std::shared_ptr<ImagePickerController> front;
    for (auto& vc : ViewController::liveControllers()) {
        auto picker = std::dynamic_pointer_cast<ImagePickerController>(vc);
        if (picker && picker->isViewLoaded() && picker->view()->window()) front = picker;
    }
    return front;
}

}  // namespace ui

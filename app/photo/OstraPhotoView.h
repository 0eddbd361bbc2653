#pragma once
// Photo views: one remote photo in a fixed frame, over an optional
// background picture, with the loader's beige backdrop while it loads, an
// optional thin progress bar and an optional tap action. OstraPhotoView is
// the base; its five variants differ only in their sizes, the padding of
// the inner view and the background picture:
//
//   class                    padding  view       inner      background
//   OstraPhotoView           0, 0     290 x 218  290 x 218  none
//   OstraAvatarPhotoView     5, 5     60 x 58    50 x 48    photo_background.png
//   OstraThumbailPhotoView   5, 5     120 x 90   110 x 80   photo_background.png
//   OstraCoverPhotoView      0, 0     290 x 160  290 x 160  cover_photo_background.png
//   OstraFeedPhotoView       0, 0     250 x 140  250 x 140  feed_waypoint_shadow.png
//   OstraUserinfoCoverView   5, 5     113 x 77   94 x 71    userinfo_travelcell_photo_shadow.png
//
// A view is made at its variant's size (create() keeps the origin); a later
// frame change keeps the inner view's margins: the inner view grows or
// shrinks with the frame. The background picture is not re-laid.
//
// Loading goes through the app's image loader (UIImageView+ImageCache):
// until the photo arrives the inner view shows the backdrop (and the bar
// when showProgressBar is set); a failed download leaves it so, not loaded.
// A tap, when the view is clickable, runs onPhotoClicked if set, else (in
// gallery mode) posts VNOTIFICATION_TRIP_PHOTO_GALLERY_START with the view
// as object, else opens the zoom viewer once the photo has loaded.
//
// Main loop only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"

namespace ui {
class ActivityIndicator;
class Button;
}  // namespace ui
class OstraWaypoint;

// Posted by a photo view in gallery mode when tapped; the trip page reads
// the view's waypoint and opens the photo browser there.
inline constexpr const char* VNOTIFICATION_TRIP_PHOTO_GALLERY_START = "VNOTIFICATION_TRIP_PHOTO_GALLERY_START";

// The inner image view of a photo view: `loaded` is true while a real image is set.
class InternalImageView : public ui::ImageView {
public:
    using ui::ImageView::ImageView;
    static std::shared_ptr<InternalImageView> create(const ui::Rect& frame) {
        return std::make_shared<InternalImageView>(frame);
    }
    std::string className() const override { return "InternalImageView"; }
    // Sets the image, hides the loader's backdrop, clears the background
    // colour; `loaded` follows whether the image is set.
    void setImage(ui::ImagePtr image) override;
    bool loaded = false;
};

class OstraPhotoView : public ui::View {
public:
    // A view of the class's photoSize at `frame`'s origin, built.
    static std::shared_ptr<OstraPhotoView> create(const ui::Rect& frame = {}) { return make<OstraPhotoView>(frame); }
    explicit OstraPhotoView(const ui::Rect& frame);
    std::string className() const override { return "OstraPhotoView"; }

    // Builds the subviews: background, inner view, indicator (in that order).
    virtual void prepareViews();
    void setFrame(const ui::Rect& frame) override;

    bool isClickable() const { return isClickable_; }
    // Replaces the tap button: none when off, one over the inner view when on.
    void setIsClickable(bool clickable);
    // Stops the indicator, shows `image` (aspect fill), hides the progress bar.
    void setImage(ui::ImagePtr image);
    // Loads `url` into the inner view; without a URL nothing changes. The
    // placeholder (default "place_holder_big.png") gives way to the backdrop.
    void setImageWithURL(const std::optional<std::string>& url, ui::ImagePtr placeholder);
    // The tap action (the tap button's target).
    void photoClicked();

    // The variant's geometry and background (see the table above).
    virtual ui::Point padding() const { return {0, 0}; }
    virtual ui::Size photoSize() const { return {290, 218}; }
    virtual ui::Size contentSize() const { return {290, 218}; }
    virtual ui::ImagePtr backgroundImage() const { return nullptr; }

    std::optional<std::string> photoUrl;  // set by the owning cells
    std::shared_ptr<OstraWaypoint> waypoint;  // read when a gallery starts from this view
    bool showProgressBar = false;
    bool clickedGoToGalleryMode = false;
    std::function<void()> onPhotoClicked;

    const std::shared_ptr<InternalImageView>& content() const { return content_; }
    const std::shared_ptr<ui::Button>& photoBtn() const { return photoBtn_; }
    const std::shared_ptr<ui::ImageView>& backgroundImageView() const { return backgroundImageView_; }
    const std::shared_ptr<ui::ActivityIndicator>& indicator() const { return indicator_; }

protected:
    template <class T>
    static std::shared_ptr<T> make(const ui::Rect& frame) {
        auto view = std::make_shared<T>(frame);
        view->prepareViews();
        return view;
    }
    // The inner view's frame for the current bounds.
    ui::Rect innerFrame() const;

private:
    std::shared_ptr<ui::Button> photoBtn_;
    std::shared_ptr<InternalImageView> content_;
    bool isClickable_ = false;
    std::shared_ptr<ui::ImageView> backgroundImageView_;
    std::shared_ptr<ui::ActivityIndicator> indicator_;
};

class OstraAvatarPhotoView : public OstraPhotoView {
public:
    using OstraPhotoView::OstraPhotoView;
    static std::shared_ptr<OstraAvatarPhotoView> create(const ui::Rect& frame = {}) {
        return make<OstraAvatarPhotoView>(frame);
    }
    std::string className() const override { return "OstraAvatarPhotoView"; }
    ui::Point padding() const override { return {5, 5}; }
    ui::Size photoSize() const override { return {60, 58}; }
    ui::Size contentSize() const override { return {50, 48}; }
    ui::ImagePtr backgroundImage() const override;
};

class OstraThumbailPhotoView : public OstraPhotoView {
public:
    using OstraPhotoView::OstraPhotoView;
    static std::shared_ptr<OstraThumbailPhotoView> create(const ui::Rect& frame = {}) {
        return make<OstraThumbailPhotoView>(frame);
    }
    std::string className() const override { return "OstraThumbailPhotoView"; }
    ui::Point padding() const override { return {5, 5}; }
    ui::Size photoSize() const override { return {120, 90}; }
    ui::Size contentSize() const override { return {110, 80}; }
    ui::ImagePtr backgroundImage() const override;
};

class OstraCoverPhotoView : public OstraPhotoView {
public:
    using OstraPhotoView::OstraPhotoView;
    static std::shared_ptr<OstraCoverPhotoView> create(const ui::Rect& frame = {}) {
        return make<OstraCoverPhotoView>(frame);
    }
    std::string className() const override { return "OstraCoverPhotoView"; }
    ui::Size photoSize() const override { return {290, 160}; }
    ui::Size contentSize() const override { return {290, 160}; }
    ui::ImagePtr backgroundImage() const override;
};

class OstraFeedPhotoView : public OstraPhotoView {
public:
    using OstraPhotoView::OstraPhotoView;
    static std::shared_ptr<OstraFeedPhotoView> create(const ui::Rect& frame = {}) {
        return make<OstraFeedPhotoView>(frame);
    }
    std::string className() const override { return "OstraFeedPhotoView"; }
    void prepareViews() override { OstraPhotoView::prepareViews(); }
    ui::Size photoSize() const override { return {250, 140}; }
    ui::Size contentSize() const override { return {250, 140}; }
    ui::ImagePtr backgroundImage() const override;
};

class OstraUserinfoCoverView : public OstraPhotoView {
public:
    using OstraPhotoView::OstraPhotoView;
    static std::shared_ptr<OstraUserinfoCoverView> create(const ui::Rect& frame = {}) {
        return make<OstraUserinfoCoverView>(frame);
    }
    std::string className() const override { return "OstraUserinfoCoverView"; }
    ui::Point padding() const override { return {5, 5}; }
    ui::Size photoSize() const override { return {113, 77}; }
    ui::Size contentSize() const override { return {94, 71}; }
    ui::ImagePtr backgroundImage() const override;
};

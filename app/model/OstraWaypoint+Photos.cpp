#include "app/model/OstraWaypoint.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

#include "platform/core/Files.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

// The waypoint's photo: the picture kept in memory, its three files in the
// documents' "images" folder, and the display sizes made from it.

namespace {

constexpr double kMaxPhotoSide = OstraWaypoint::kKeptPhotoPixelSize;

// Never 0 and never handed out twice (see Photos::generation).
uint64_t nextPhotoGeneration() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Writes a JPEG of quality 1 atomically.
bool writeJpeg(const gfx::Image& image, const core::fs::path& path) {
    auto data = image.jpegData(1.0);
    return data.ok() && core::writeAtomically(path, *data).ok();
}

std::optional<gfx::Image> loadImage(const core::fs::path& path) {
    if (!core::fileExists(path)) return std::nullopt;
    auto image = gfx::Image::load(path);
    if (!image.ok()) return std::nullopt;
    return std::move(*image);
}

// Width w scaled to `width` keeping the aspect ratio.
gfx::Image scaledToWidth(const gfx::Image& image, double width, double aspect, gfx::Interpolation quality) {
    const int w = static_cast<int>(std::lround(width));
    const int h = std::max(1, static_cast<int>(std::lround(width / aspect)));
    return image.rotatedToUp().scaledTo(w, h, quality);
}

double aspectOf(const gfx::Image& image) {
    const double h = image.height();
    return h > 0 ? image.width() / h : 0;
}

}  // namespace

// --- Photo -------------------------------------------------------------------------------

core::fs::path OstraWaypoint::imageFolder() {
    const core::fs::path folder = core::AppHome::documents() / "images";
    // A folder that cannot be made fails the photo writes, which report it.
    core::createDirectories(folder).ignore();
    return folder;
}

core::fs::path OstraWaypoint::originalImagePath() const {
    return imageFolder() / core::format("%@_originalImg.jpeg", localId.str());
}

core::fs::path OstraWaypoint::bigImagePath() const { return imageFolder() / core::format("%@_bigImg.jpeg", localId.str()); }

core::fs::path OstraWaypoint::smallImagePath() const {
    return imageFolder() / core::format("%@_smallImg.jpeg", localId.str());
}

bool OstraWaypoint::originalImageStored() const {
    return hasPhoto() && !localId.empty() && core::fileExists(originalImagePath());
}

bool OstraWaypoint::bigImageStored() const {
    return hasPhoto() && !localId.empty() && core::fileExists(bigImagePath());
}

bool OstraWaypoint::smallImageStored() const {
    return hasPhoto() && !localId.empty() && core::fileExists(smallImagePath());
}

std::mutex& OstraWaypoint::imageMutex() const {
    static std::mutex locks[64];
    return locks[(reinterpret_cast<uintptr_t>(this) / alignof(std::max_align_t)) % 64];
}

OstraWaypoint::Photos& OstraWaypoint::photos() {
    if (!photos_) photos_.emplace();
    return *photos_;
}

void OstraWaypoint::dropPhotos(bool full) {
    if (!photos_) return;
    photos_->small.reset();
    photos_->big.reset();
    if (full) photos_->image.reset();
    if (!photos_->image) photos_.reset();
}

std::optional<gfx::Image> OstraWaypoint::image() const {
    {
        std::lock_guard lock(imageMutex());
        if (photos_ && photos_->image) return photos_->image;
    }
    if (!originalImageStored()) return std::nullopt;
    return loadImage(originalImagePath());
}

bool OstraWaypoint::photoInMemory() const {
    std::lock_guard lock(imageMutex());
    return photos_ && (photos_->image || photos_->small || photos_->big);
}

OstraWaypoint::PhotoVersion OstraWaypoint::photoVersion() const {
    {
        std::lock_guard lock(imageMutex());
        // Generations are never handed out twice, so a photo set and dropped
        // meanwhile cannot look like this one.
        if (photos_ && photos_->image) return {photos_->generation, std::nullopt};
    }
    // The file is replaced whole when it is written, which changes its
    // stamp; a missing file has none.
    if (!hasPhoto() || localId.empty()) return {};
    return {0, core::fileStamp(originalImagePath())};
}

void OstraWaypoint::setImage(std::optional<gfx::Image> image) {
    std::lock_guard lock(imageMutex());
    // No photo, or one without area: nothing to show, the size stays.
    if (!image || image->empty() || !(image->width() > 0) || !(image->height() > 0)) {
        if (photos_) {
            photos_->image.reset();
            photos_->generation = nextPhotoGeneration();
        }
        return;
    }
    const double w = image->width();
    const double h = image->height();
    const double aspect = w / h;
    gfx::Image kept = image->rotatedToUp();
    if (std::max(w, h) > kMaxPhotoSide) {
        const float sw = h <= w ? static_cast<float>(kMaxPhotoSide) : static_cast<float>(aspect * kMaxPhotoSide);
        const float sh = h <= w ? static_cast<float>(kMaxPhotoSide / aspect) : static_cast<float>(kMaxPhotoSide);
        kept = kept.scaledTo(std::max(1, static_cast<int>(std::lround(sw))),
                             std::max(1, static_cast<int>(std::lround(sh))), gfx::Interpolation::High);
    }
    photos().image = std::move(kept);
    photos_->generation = nextPhotoGeneration();
    imageSize = {kImageDisplayWidth, static_cast<float>(580.0 / aspect) * 0.5f};
}

std::optional<gfx::Image> OstraWaypoint::smallImage() {
    {
        std::lock_guard lock(imageMutex());
        if (photos_ && photos_->small) return photos_->small;
    }
    if (smallImageStored()) {
        if (auto loaded = loadImage(smallImagePath())) {
            std::lock_guard lock(imageMutex());
            photos().small = loaded;
            return loaded;
        }
    }
    return image();
}

std::optional<gfx::Image> OstraWaypoint::bigImage() const {
    {
        std::lock_guard lock(imageMutex());
        if (photos_ && photos_->big) return photos_->big;
    }
    if (bigImageStored()) {
        if (auto loaded = loadImage(bigImagePath())) return loaded;
    }
    return image();
}

bool OstraWaypoint::includesEXIFDate() const { return hasPhoto() ? includesEXIFDate_ : true; }

std::optional<std::string> OstraWaypoint::cameraName() {
    if (const auto& stored = storedCameraName()) return stored;
    if (!photoMetadata) return std::nullopt;
    const Json* model = core::field(core::objectValue(*photoMetadata, "{TIFF}"), "Model");
    if (model && model->is_string()) setRare(&Rare::cameraName, model->get<std::string>());
    return storedCameraName();
}

gfx::Size OstraWaypoint::imageSizeThatFits(gfx::Size size, int contentMode) const {
    if (!hasPhoto()) return size;
    const double sx = size.width / imageSize.width;
    const double sy = size.height / imageSize.height;
    double scale = 0;
    if (contentMode == ScaleAspectFit) {
        scale = std::min(sx, sy);
    } else if (contentMode == ScaleAspectFill) {
        scale = std::max(sx, sy);
    } else {
        throw std::invalid_argument(core::format("Unsupported content mode: %d", contentMode));
    }
    return {std::floor(scale * imageSize.width), std::floor(scale * imageSize.height)};
}

void OstraWaypoint::sliceImage() {
    // The photo in memory, else its file (after a save dropped it).
    auto source = image();
    if (!source) return;
    const double aspect = aspectOf(*source);
    if (!(aspect > 0)) return;
    auto small = scaledToWidth(*source, 250, aspect, gfx::Interpolation::High);
    auto big = scaledToWidth(*source, 580, aspect, gfx::Interpolation::Low);
    std::lock_guard lock(imageMutex());
    photos().small = std::move(small);
    photos().big = std::move(big);
    imageSize = {kImageDisplayWidth, 580.0 / aspect * 0.5};
}

bool OstraWaypoint::writeThumbnails() {
    if (!hasPhoto() || localId.empty()) return false;
    sliceImage();
    std::optional<gfx::Image> small, big;
    {
        std::lock_guard lock(imageMutex());
        if (photos_) {
            small = photos_->small;
            big = photos_->big;
        }
    }
    if (!small || !big) return false;
    if (!writeJpeg(*big, bigImagePath()) || !writeJpeg(*small, smallImagePath())) return false;
    std::lock_guard lock(imageMutex());
    dropPhotos(false);
    return true;
}

bool OstraWaypoint::writeOriginal() {
    if (!hasPhoto() || localId.empty()) return false;
    std::optional<gfx::Image> full;
    uint64_t generation = 0;
    {
        std::lock_guard lock(imageMutex());
        if (photos_) {
            full = photos_->image;
            generation = photos_->generation;
        }
    }
    if (!full || !writeJpeg(*full, originalImagePath())) return false;
    std::lock_guard lock(imageMutex());
    // Dropped only when the main loop did not set another photo meanwhile.
    if (photos_ && photos_->generation == generation) photos_->image.reset();
    return true;
}

// A failed write is not reported: the stored tests then say no and the next
// save tries again.
void OstraWaypoint::saveThumbails() { writeThumbnails(); }

void OstraWaypoint::saveOriginalImage() { writeOriginal(); }

void OstraWaypoint::removeExpiredImages() {
    bool hasNewPhoto = false;
    {
        std::lock_guard lock(imageMutex());
        dropPhotos(false);
        hasNewPhoto = photos_ && photos_->image;
    }
    if (!hasPhoto() || localId.empty()) return;
    // The new photo's files are written over the old ones, each atomically,
    // so at no moment is the photo only in memory with its files deleted.
    const bool thumbnails = hasNewPhoto && writeThumbnails();
    const bool original = hasNewPhoto && writeOriginal();
    // Whatever could not be replaced is stale: removed, and the next save
    // writes it from the photo still in memory.
    if (!thumbnails) {
        core::logIfFailed(core::removeItem(bigImagePath()), "OstraWaypoint", "stale photo file not removed");
        core::logIfFailed(core::removeItem(smallImagePath()), "OstraWaypoint", "stale photo file not removed");
    }
    if (!original)
        core::logIfFailed(core::removeItem(originalImagePath()), "OstraWaypoint", "stale photo file not removed");
}

void OstraWaypoint::clearImageNow() {
    if (!originalImageStored()) return;
    std::lock_guard lock(imageMutex());
    dropPhotos(true);
}

gfx::Image OstraWaypoint::getSubImageFrom(const gfx::Image& image, const gfx::PixelRect& rect) {
    return image.cropped(rect);
}

gfx::Image OstraWaypoint::imageWithImage(const gfx::Image& image, gfx::Size size) {
    const int w = std::max(1, static_cast<int>(std::lround(size.width)));
    const int h = std::max(1, static_cast<int>(std::lround(size.height)));
    return image.rotatedToUp().aspectFilled(w, h, gfx::Interpolation::High);
}

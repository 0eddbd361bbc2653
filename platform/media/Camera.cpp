/*
 * Keeps one process-wide camera state behind a mutex and answers captures from it. The setters
 * change what later captures see; takePicture queues its work on the main loop, where it reads the
 * state, counts the shot and passes on the configured photo or a generated gradient. A reset hook
 * puts the state back to its defaults.
 */
#include "platform/media/Camera.h"

#include <mutex>
#include <optional>

#include "platform/core/Date.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Exif.h"

namespace media {

namespace {

struct State {
    std::mutex mutex;
    bool available = true;
    std::optional<CapturedPhoto> next;
    int taken = 0;
};

State& state() {
    // Created once and not freed, so the pointer held by the reset hook stays valid.
    static State* s = [] {
        auto* st = new State;
        core::registerResetHook([st] {
            std::lock_guard<std::mutex> lock(st->mutex);
            st->available = true;
            st->next.reset();
            st->taken = 0;
        });
        return st;
    }();
    return *s;
}

// What a camera nobody configured sees: a soft colour field, dated now.
CapturedPhoto generatedPhoto() {
    CapturedPhoto p;
    const int w = 1280, h = 960;
    p.image = gfx::Image(w, h);
    auto& px = p.image.rgba();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* q = &px[(size_t(y) * w + x) * 4];
            // The integer steps stay within a byte: red runs from 80 to 199 across the width,
            // green from 140 to 219 down the height, blue from 200 to 141 at the far corner.
            q[0] = std::uint8_t(80 + x * 120 / w);
            q[1] = std::uint8_t(140 + y * 80 / h);
            q[2] = std::uint8_t(200 - (x + y) * 60 / (w + h));
            q[3] = 255;
        }
    const core::DateFormatter f("yyyy:MM:dd HH:mm:ss");
    p.metadata = {{"Orientation", 1},
                  {"PixelWidth", w},
                  {"PixelHeight", h},
                  {"{Exif}", {{"DateTimeOriginal", f.stringFromDate(core::Date::now())}}},
                  {"{TIFF}", {{"Make", "Roamlight"}, {"Model", "Roamlight Camera"}, {"Orientation", 1}}}};
    return p;
}

}  // namespace

bool Camera::isAvailable() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().available;
}

void Camera::setAvailable(bool available) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().available = available;
}

void Camera::setNextPhoto(gfx::Image image, Json metadata) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().next = CapturedPhoto{std::move(image), metadata.is_object() ? std::move(metadata) : Json::object()};
}

// A file that fails to decode leaves the earlier photo in place; unreadable EXIF costs just the
// metadata. setNextPhoto takes the lock itself, so it must not be held here.
core::Status Camera::setNextPhotoFromFile(const std::filesystem::path& file) {
    auto img = gfx::Image::load(file);
    if (!img) return core::Error(kCameraErrorDomain, kCameraBadPhoto, img.error().message);
    auto exif = gfx::Exif::read(file);
    setNextPhoto(std::move(*img), exif.ok() ? exif->toDictionary() : Json::object());
    return {};
}

void Camera::clearNextPhoto() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().next.reset();
}

int Camera::picturesTaken() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().taken;
}

void Camera::takePicture(std::function<void(core::Result<CapturedPhoto>)> done) {
    core::dispatchMain([done = std::move(done)] {
        std::optional<CapturedPhoto> photo;
        bool available;
        {
            // The state is read when the queued work runs, so a change made after takePicture
            // returns can still count. The lock ends before done runs, since done may call back
            // into Camera and the mutex is not recursive.
            std::lock_guard<std::mutex> lock(state().mutex);
            available = state().available;
            if (available) {
                ++state().taken;
                // Copied, not moved, so the next capture gets the same photo.
                photo = state().next;
            }
        }
        if (!available) {
            if (done) done(core::Error(kCameraErrorDomain, kCameraUnavailable, "no camera on this device"));
            return;
        }
        if (!photo) photo = generatedPhoto();
        if (done) done(std::move(*photo));
    });
}

}  // namespace media

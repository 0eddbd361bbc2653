/*
 * Presents a folder tree as a photo library with access control, albums and saving. Reads are
 * queued on the main loop, pass accessError() first, then build AssetsGroup objects over the
 * folders and hand them or their assets to the caller's block. The save methods differ in how they
 * produce the bytes and share write(), which checks access on the calling thread, encodes and
 * stores on the global queue, and reports back on the main loop. Status, answer and album name sit
 * in one mutex-guarded settings object that a reset hook restores.
 */
#include "platform/media/PhotoLibrary.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/core/Files.h"
#include "platform/core/Queues.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Exif.h"

namespace media {

namespace fs = std::filesystem;

namespace {

// The mutex guards the status, the answer and the name. It is not recursive, so code that holds it
// must not call the public getters or setters.
struct Settings {
    std::mutex mutex;
    AuthorizationStatus status = AuthorizationStatus::NotDetermined;
    AuthorizationStatus answer = AuthorizationStatus::Authorized;
    // Empty: the device's own name in its language.
    std::string savedPhotosName;
    std::function<void(const std::string&)> groupNameObserver;  // main loop only
};

Settings& settings() {
    // Created once on first use and kept for the life of the process, which keeps the pointer
    // captured by the reset hook valid.
    static Settings* s = [] {
        auto* st = new Settings;
        core::registerResetHook([st] {
            std::lock_guard<std::mutex> lock(st->mutex);
            st->status = AuthorizationStatus::NotDetermined;
            st->answer = AuthorizationStatus::Authorized;
            st->savedPhotosName.clear();
            st->groupNameObserver = nullptr;
        });
        return st;
    }();
    return *s;
}

// Serialises choosing a file name and writing it.
std::mutex& writeLock() {
    static std::mutex m;
    return m;
}

core::Error libraryError(int code, std::string message) { return core::Error(kAssetsLibraryErrorDomain, code, std::move(message)); }

// Keeps an album to a single visible folder directly below the library: a slash could lead
// elsewhere, and a leading dot would hide the album from enumerateGroups. The empty test comes
// first so that name[0] has a character to look at. The length limit counts bytes, not characters.
bool usableFolderName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name[0] == '.' || name.size() > 200) return false;
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// The next free "IMG_NNNN" number in a folder.
int nextNumber(const fs::path& dir) {
    int best = 0;
    for (const auto& name : core::listDirectory(dir)) {
        // Leftover temporaries of a failed write ("IMG_0001.JPG.tmp-...") do not count.
        int n = 0, used = 0;
        // The suppressed letters and %n do not add to sscanf's count, so a match returns 1.
        // Comparing used with the length demands that the name ends after the letters:
        // "IMG_0007.PNG" gives 7 and 12 of 12 characters, while a name with a further ".tmp-" part
        // is longer than used. If the extension does not match, used stays 0.
        if (std::sscanf(name.c_str(), "IMG_%d.%*[A-Za-z]%n", &n, &used) == 1 && size_t(used) == name.size())
            best = std::max(best, n);
    }
    // One past the highest number, whatever the extension, so gaps are not refilled: with 1 and 7
    // present the result is 8, and with no match it is 1.
    return best + 1;
}

}  // namespace

fs::path PhotoLibrary::folder() { return core::AppHome::root() / "Pictures"; }

AuthorizationStatus PhotoLibrary::authorizationStatus() {
    std::lock_guard<std::mutex> lock(settings().mutex);
    return settings().status;
}

void PhotoLibrary::setAuthorizationStatus(AuthorizationStatus status) {
    std::lock_guard<std::mutex> lock(settings().mutex);
    settings().status = status;
}

void PhotoLibrary::setAnswerWhenAsked(AuthorizationStatus answer) {
    std::lock_guard<std::mutex> lock(settings().mutex);
    settings().answer = answer;
}

void PhotoLibrary::setSavedPhotosName(std::string name) {
    std::lock_guard<std::mutex> lock(settings().mutex);
    settings().savedPhotosName = std::move(name);
}

std::string PhotoLibrary::savedPhotosName() {
    std::lock_guard<std::mutex> lock(settings().mutex);
    if (!settings().savedPhotosName.empty()) return settings().savedPhotosName;
    // The device names its own album in the language it speaks.
    return core::prefersChinese() ? "相机胶卷" : "Camera Roll";
}

void PhotoLibrary::setGroupNameObserver(std::function<void(const std::string& name)> observer) {
    // enumerateGroups reads the observer without the mutex, so both sides have to stay on the main
    // thread.
    RL_ASSERT_MAIN_THREAD();
    settings().groupNameObserver = std::move(observer);
}

// The first call settles an undetermined status for good, so a later setAnswerWhenAsked has no
// effect until the status is set back or reset. An answer that is itself NotDetermined falls into
// the default case and counts as denied.
std::optional<core::Error> PhotoLibrary::accessError() {
    std::lock_guard<std::mutex> lock(settings().mutex);
    auto& s = settings();
    if (s.status == AuthorizationStatus::NotDetermined) s.status = s.answer;
    switch (s.status) {
    case AuthorizationStatus::Authorized: return std::nullopt;
    case AuthorizationStatus::Restricted:
        return libraryError(kAssetsLibraryAccessGloballyDeniedError, "access to the photo library is restricted");
    default: return libraryError(kAssetsLibraryAccessUserDeniedError, "the user denied access to the photo library");
    }
}

void PhotoLibrary::enumerateGroups(unsigned types, GroupBlock result, FailureBlock failure) {
    // The closure uses static functions and its own copies, so the work does not need the library
    // object to outlive the call.
    core::dispatchMain([types, result = std::move(result), failure = std::move(failure)] {
        if (auto err = accessError()) {
            if (failure) failure(*err);
            return;
        }
        if (!result) return;
        std::vector<std::shared_ptr<AssetsGroup>> groups;
        const fs::path root = folder();
        // A folder that cannot be made reads as an empty library.
        core::createDirectories(root).ignore();
        // The type argument is a mask; bits other than these two add no groups, and a request made
        // up of them alone gets just the closing nullptr call.
        if (types & kAssetsGroupSavedPhotos)
            groups.push_back(std::make_shared<AssetsGroup>(savedPhotosName(), kAssetsGroupSavedPhotos, root, true));
        if (types & kAssetsGroupAlbum) {
            // Only direct sub-folders become albums. Each is recursive, so "Trips/Day1/a.jpg"
            // belongs to the album "Trips" and there is no album "Day1".
            for (const auto& name : core::listDirectory(root)) {
                if (name.empty() || name[0] == '.' || !core::isDirectory(root / name)) continue;
                groups.push_back(std::make_shared<AssetsGroup>(name, kAssetsGroupAlbum, root / name, true));
            }
        }
        bool stop = false;
        for (auto& g : groups) {
            // Told just before the group is handed over, so groups skipped after a stop are not
            // reported.
            if (const auto& observer = settings().groupNameObserver) observer(g->name());
            result(g, stop);
            if (stop) return;
        }
        result(nullptr, stop);
    });
}

void PhotoLibrary::assetForUrl(const core::Url& url, AssetBlock result, FailureBlock failure) {
    core::dispatchMain([url, result = std::move(result), failure = std::move(failure)] {
        if (auto err = accessError()) {
            if (failure) failure(*err);
            return;
        }
        const std::string id = Asset::idFromUrl(url);
        std::shared_ptr<Asset> found;
        // The id is looked up by computing it for each photo in turn, so the cost grows with the
        // library. A photo that was moved or renamed has another relative path and is no longer
        // found under its old URL. A URL that yields no id skips the scan and ends in nullptr.
        if (!id.empty()) {
            AssetsGroup all("", kAssetsGroupSavedPhotos, folder(), true);
            for (auto& a : all.assets())
                if (Asset::idForRelativePath(a->relativePath()) == id) {
                    found = a;
                    break;
                }
        }
        if (result) result(found);
    });
}

void PhotoLibrary::addAssetsGroupAlbum(const std::string& name, std::function<void(std::shared_ptr<AssetsGroup>)> result,
                                       FailureBlock failure) {
    core::dispatchMain([name, result = std::move(result), failure = std::move(failure)] {
        if (auto err = accessError()) {
            if (failure) failure(*err);
            return;
        }
        std::shared_ptr<AssetsGroup> group;
        const fs::path dir = folder() / name;
        // The name is checked before the disk is touched. A bad name, a taken one or a folder that
        // cannot be made ends in result(nullptr); failure is kept for refused access.
        if (usableFolderName(name) && !core::fileExists(dir)) {
            if (core::createDirectories(dir).ok()) group = std::make_shared<AssetsGroup>(name, kAssetsGroupAlbum, dir, true);
        }
        if (result) result(group);
    });
}

void PhotoLibrary::write(std::function<core::Result<core::Data>()> encode, const Json& metadata, std::string album,
                         std::string extension, WriteBlock done) {
    // Gives both threads one way to answer: done runs from the main loop, even for errors found
    // before write() returns.
    auto finish = [done](std::optional<core::Url> url, std::optional<core::Error> error) {
        core::dispatchMain([done, url = std::move(url), error = std::move(error)] {
            if (done) done(url, error);
        });
    };
    if (auto err = accessError()) {
        finish(std::nullopt, err);
        return;
    }
    if (!album.empty() && !usableFolderName(album)) {
        finish(std::nullopt, libraryError(kAssetsLibraryWriteFailedError, "not a usable album name: " + album));
        return;
    }
    const fs::path root = folder();
    // The root is taken at the time of the call and the closure owns copies of its inputs, so the
    // caller's references may be gone when it runs.
    core::dispatchGlobal([encode = std::move(encode), metadata, album, extension, root, finish] {
        // Encoding and the EXIF step run before the lock, so slow work in one save does not hold
        // up another.
        auto data = encode();
        if (!data) {
            finish(std::nullopt, libraryError(kAssetsLibraryWriteInvalidDataError, data.error().message));
            return;
        }
        core::Data bytes = std::move(*data);
        const gfx::Exif exif = gfx::Exif::fromDictionary(metadata);
        // Without usable metadata the encoded bytes are stored unchanged. When there is some and
        // it cannot be written, the save fails instead of dropping it.
        if (exif.hasAnything()) {
            auto with = exif.write(bytes);
            if (!with) {
                finish(std::nullopt, libraryError(kAssetsLibraryWriteFailedError, with.error().message));
                return;
            }
            bytes = std::move(*with);
        }
        // Has to cover both the choice of number and the write: two saves running together could
        // otherwise pick the same name, and one photo would replace the other.
        std::lock_guard<std::mutex> lock(writeLock());
        const fs::path dir = album.empty() ? root : root / album;
        char name[32];
        // Four digits are a minimum: 12 gives "IMG_0012.JPG" and 10000 gives "IMG_10000.JPG". Even
        // a ten-digit number with a three-letter extension fits the buffer.
        std::snprintf(name, sizeof name, "IMG_%04d.%s", nextNumber(dir), extension.c_str());
        auto status = core::writeAtomically(dir / name, bytes);
        if (!status) {
            finish(std::nullopt, libraryError(kAssetsLibraryWriteFailedError, status.error().message));
            return;
        }
        // Must have the same form as the relative paths AssetsGroup gives its assets, such as
        // "Trips/IMG_0001.JPG", or assetForUrl would not find the photo by the URL returned here.
        std::string relative = album.empty() ? std::string(name) : album + "/" + name;
        finish(Asset(dir / name, relative).url(), std::nullopt);
    });
}

void PhotoLibrary::writeImageToSavedPhotosAlbum(const gfx::Image& image, gfx::Orientation orientation, WriteBlock done) {
    // The orientation travels on a copy of the image, since the metadata passed on is empty and
    // the caller's image is const.
    gfx::Image copy = image;
    copy.setOrientation(orientation);
    write([copy] { return copy.jpegData(kSaveQuality); }, Json::object(), "", "JPG", std::move(done));
}

void PhotoLibrary::writeImageToSavedPhotosAlbum(const gfx::Image& image, const Json& metadata, WriteBlock done) {
    write([image] { return image.jpegData(kSaveQuality); }, metadata, "", "JPG", std::move(done));
}

void PhotoLibrary::writeImageDataToSavedPhotosAlbum(const core::Data& data, const Json& metadata, WriteBlock done) {
    const gfx::ImageFormat format = gfx::Image::sniff(data.data(), data.size());
    // Stands in for an encoder: it tests the bytes and returns the original data, so the photo is
    // not compressed again. A failed decode reaches the caller as the invalid-data error.
    auto check = [data]() -> core::Result<core::Data> {
        // Refuse what would not open later; a small decode is enough to know.
        gfx::DecodeOptions opt;
        opt.maxPixelSize = 64;
        auto img = gfx::Image::decode(data, opt);
        if (!img) return img.error();
        return data;
    };
    write(check, metadata, "", format == gfx::ImageFormat::Png ? "PNG" : "JPG", std::move(done));
}

void PhotoLibrary::saveImage(const gfx::Image& image, const Json& metadata, const std::string& album, WriteBlock done) {
    write([image] { return image.jpegData(kSaveQuality); }, metadata, album, "JPG", std::move(done));
}

}  // namespace media

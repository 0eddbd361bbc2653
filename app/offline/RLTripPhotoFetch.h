#pragma once
// One photo of an offline trip into the trip's folder, kept as the bytes
// came: nothing decodes it here (the offline pages decode what they show).
// The file is named as the shared image cache names a URL's file, so the
// cache finds it in the trip folder (a read-only folder of the cache).
//
// A photo already in the folder is done at once; one the shared cache keeps
// in its own folder (seen on the trip page) is copied from there; any other
// is fetched ("Accept: image/*", photo body limit). An answer outside 2xx
// fails with http::kUnacceptableStatus and the message "image answer with
// status <code>"; a body that is not a picture (JPEG, PNG or GIF by its first
// bytes) fails with gfx::kImageErrorUnknownFormat; a file that cannot be
// written fails with its error. The file is written whole or not at all.
// The fetch holds a background task of the application until it ends.
//
// Main loop only: start, cancel and `done` (once, unless cancelled first:
// then never). File work runs on the global queue.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Files.h"

namespace http {
class Transfer;
}

class RLTripPhotoFetch : public std::enable_shared_from_this<RLTripPhotoFetch> {
public:
    using Done = std::function<void(const core::Status& stored)>;

    static std::shared_ptr<RLTripPhotoFetch> start(const std::string& url, const std::filesystem::path& folder,
                                                   Done done);
    // Nothing more is heard of it; a write under way ends on its own.
    void cancel();

    RLTripPhotoFetch(std::string url, std::filesystem::path file, Done done);  // use start()
    ~RLTripPhotoFetch();

private:
    void lookOnDisk();
    void fetch();
    void storeBytes(core::Data bytes);
    void finish(const core::Status& stored);

    const std::string url_;
    const std::filesystem::path file_;
    Done done_;
    std::shared_ptr<http::Transfer> transfer_;
    uint64_t backgroundTask_ = 0;
    bool ended_ = false;
};

/*
 * Sends one photo at a time as a multipart POST and turns the outcome into a delegate call.
 * upload() cancels the previous run, checks its input, builds the request and starts the transfer,
 * whose completion sorts the answer into success or failure and ends in finish(). A generation
 * number ties each callback to its upload, so late callbacks from a replaced or cancelled one are
 * ignored. keepAlive_ holds the client from the start of an upload until finish() or cancel().
 */
#include "platform/outside/PhotoUploader.h"

#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/http/Transport.h"
#include "platform/outside/StandInState.h"

namespace outside {

namespace {

struct PhotoUploaderState {
    std::string host;
};

core::Error uploadError(int code, std::string message) { return core::Error(kPhotoUploadErrorDomain, code, std::move(message)); }

// Judges the type from the bytes, not from the key's extension; formats other than JPEG and PNG go
// out as plain binary.
std::string contentTypeOf(const core::Data& data) {
    switch (gfx::Image::sniff(data.data(), data.size())) {
    case gfx::ImageFormat::Jpeg: return "image/jpeg";
    case gfx::ImageFormat::Png: return "image/png";
    default: return "application/octet-stream";
    }
}

}  // namespace

PhotoUploader::PhotoUploader(std::weak_ptr<PhotoUploaderDelegate> delegate) : delegate_(std::move(delegate)) {}

std::shared_ptr<PhotoUploader> PhotoUploader::create(std::weak_ptr<PhotoUploaderDelegate> delegate) {
    return std::make_shared<PhotoUploader>(std::move(delegate));
}

void PhotoUploader::setUploadHost(std::string baseUrl) {
    while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.pop_back();
    detail::withState<PhotoUploaderState>([&](PhotoUploaderState& s) { s.host = std::move(baseUrl); });
}

std::string PhotoUploader::uploadHost() { return detail::withState<PhotoUploaderState>([](PhotoUploaderState& s) { return s.host; }); }

void PhotoUploader::upload(const core::Data& data, const std::string& key, const std::string& token,
                           const Json& extraParameters) {
    cancel();
    // cancel() has already raised the number once, so a first upload runs as 2. A later cancel()
    // makes it 3, and callbacks carrying 2 no longer match.
    const uint64_t generation = ++generation_;
    keepAlive_ = shared_from_this();
    const std::string host = uploadHost();
    std::optional<core::Error> early;
    if (host.empty()) early = uploadError(kPhotoUploadNoHost, "no photo upload host is configured");
    else if (data.empty()) early = uploadError(kPhotoUploadNothingToSend, "no photo data to upload");
    if (early) {
        auto self = keepAlive_;
        // Queued so that the failure arrives after upload() has returned. The generation check
        // drops it if the caller cancels or uploads again in between.
        core::dispatchMain([self, generation, key, e = *early] {
            if (self->generation_ == generation) self->finish(key, &e, nullptr);
        });
        return;
    }

    http::Request req;
    req.method = "POST";
    req.url = host + "/";
    req.handleCookies = false;
    req.formFields.push_back({"token", token});
    req.formFields.push_back({"key", key});
    // Texts are sent as they are and other values as JSON: "a" becomes a without quotes, 5 becomes
    // 5. Parameters that are not an object add no fields.
    if (extraParameters.is_object())
        for (const auto& [name, value] : extraParameters.items())
            req.formFields.push_back({name, value.is_string() ? value.get<std::string>() : value.dump()});
    req.fileParts.push_back(http::FilePart{"file", key.empty() ? "file" : key, contentTypeOf(data), data});

    std::weak_ptr<PhotoUploader> weak = weak_from_this();
    http::TransferCallbacks cb;
    cb.uploadProgress = [weak, generation, key](const http::Progress& p) {
        auto self = weak.lock();
        // Without a known total there is no fraction to report, so such progress is skipped.
        if (!self || self->generation_ != generation || !p.totalBytes) return;
        if (auto d = self->delegate_.lock()) d->uploadProgressUpdated(*self, key, p.fraction());
    };
    cb.completion = [weak, generation, key](http::Response r) {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) return;
        // Status 0 means no HTTP answer came, so the transport's error is passed on unchanged.
        // Once there is a status, the outcome is judged by it.
        if (r.error && r.statusCode == 0) {
            self->finish(key, &*r.error, nullptr);
            return;
        }
        auto parsed = core::parseJson(r.bodyText());
        if (r.statusCode != 200) {
            // The fallback text: a 503 with a body that is not a JSON object fails with code 503
            // and "upload refused with status 503".
            std::string message = "upload refused with status " + std::to_string(r.statusCode);
            if (parsed.ok() && parsed->is_object()) message = core::stringValue(*parsed, "error", message);
            core::Error e = uploadError(r.statusCode, message);
            self->finish(key, &e, nullptr);
            return;
        }
        if (!parsed.ok() || !parsed->is_object()) {
            core::Error e = uploadError(kPhotoUploadBadAnswer, "the upload service answered something that is not a JSON object");
            self->finish(key, &e, nullptr);
            return;
        }
        const Json* stored = core::field(*parsed, "key");
        // The type test must come before get_ref, which throws when the value is not a string.
        if (!stored || !stored->is_string() || stored->get_ref<const std::string&>().empty()) {
            core::Error e =
                uploadError(kPhotoUploadBadAnswer, "the upload service did not name the key it stored the photo under");
            self->finish(key, &e, nullptr);
            return;
        }
        self->finish(key, nullptr, &*parsed);
    };
    transfer_ = http::Transport::shared().start(std::move(req), std::move(cb));
}

void PhotoUploader::cancel() {
    // Raised before the transfer is cancelled, so a completion triggered by that cancel is already
    // out of date.
    ++generation_;
    if (transfer_) transfer_->cancel();
    transfer_.reset();
    // Goes last, since this may be the final reference to the client; no member may be touched
    // after it.
    keepAlive_.reset();
}

void PhotoUploader::finish(const std::string& key, const core::Error* error, const Json* answer) {
    auto self = shared_from_this();  // the delegate may drop its reference
    // Cleared before the delegate is called, so isUploading() is already false there and the
    // delegate can start another upload without this one wiping it.
    transfer_.reset();
    keepAlive_.reset();
    auto d = delegate_.lock();
    if (!d) return;
    if (error) d->uploadFailed(*self, key, *error);
    else d->uploadSucceeded(*self, key, *answer);
}

}  // namespace outside

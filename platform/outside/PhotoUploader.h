#pragma once
// The cloud photo upload client. Real HTTP: upload() sends a multipart POST
// to the upload host with the fields "token" and "key" (plus any extra
// parameters) and the photo as the file part "file", through the platform
// transport. The delegate hears progress (0..1, any number of times) and
// then exactly one of success, with the service's answer whose "key" (a
// non-empty text) is the stored key, or failure; all on the main loop. An
// answer that names no stored key is a failure: the photo may be stored
// nowhere, and a caller must then send it another way rather than refer to
// it by the key it asked for. A cancelled upload reports nothing more. The
// client keeps itself alive while an upload runs.
//
// The host is configuration (the runner sets it; tests point it at the
// fixture server); with no host an upload fails at once (a turn later).
#include <memory>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"

namespace http {
class Transfer;
}

namespace outside {

inline constexpr const char* kPhotoUploadErrorDomain = "outside.PhotoUpload";
enum PhotoUploadErrorCode {
    kPhotoUploadNoHost = 1,
    kPhotoUploadNothingToSend = 2,
    kPhotoUploadBadAnswer = 3,  // 200 without a JSON object, or one without the stored "key"
    // Other answers fail with their HTTP status as the code; transport
    // failures keep the transport's domain and code (1 no connection, 2 time-out).
};

class PhotoUploader;

class PhotoUploaderDelegate {
public:
    virtual ~PhotoUploaderDelegate() = default;
    virtual void uploadSucceeded(PhotoUploader& uploader, const std::string& key, const Json& answer) = 0;
    virtual void uploadFailed(PhotoUploader& uploader, const std::string& key, const core::Error& error) = 0;
    virtual void uploadProgressUpdated(PhotoUploader&, const std::string& /*key*/, double /*fraction*/) {}
};

class PhotoUploader : public std::enable_shared_from_this<PhotoUploader> {
public:
    static std::shared_ptr<PhotoUploader> create(std::weak_ptr<PhotoUploaderDelegate> delegate);

    static void setUploadHost(std::string baseUrl);  // e.g. "http://127.0.0.1:8123"
    static std::string uploadHost();

    // Starts an upload; a running one of this client is cancelled first.
    // `extraParameters` (an object of texts) become further form fields.
    void upload(const core::Data& data, const std::string& key, const std::string& token,
                const Json& extraParameters = Json::object());
    void cancel();
    bool isUploading() const { return transfer_ != nullptr; }

    explicit PhotoUploader(std::weak_ptr<PhotoUploaderDelegate> delegate);

private:
    void finish(const std::string& key, const core::Error* error, const Json* answer);
    std::weak_ptr<PhotoUploaderDelegate> delegate_;
    std::shared_ptr<http::Transfer> transfer_;
    std::shared_ptr<PhotoUploader> keepAlive_;
    uint64_t generation_ = 0;
};

}  // namespace outside

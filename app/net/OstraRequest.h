#pragma once
// One call of the web API on the older request stack: URL, method, form
// fields, images, headers, tag, time-out and error texts, and the callbacks
// to its delegate. An OstraHTTPAccessor runs it (startAsyncRequest) and hands
// the result back through succeedWithStatusCode / failWithStatusCode on the
// main loop. Callers fill a request before starting it and leave it alone
// afterwards: the accessor reads it on its own queue.
//
// A request ends in exactly one of: success delivered, failure delivered,
// cancelled, or dropped (nobody listens). `canceled` only goes from false to
// true, on the main loop.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/net/OstraProgressDelegate.h"
#include "app/net/OstraRequestDelegate.h"
#include "platform/core/Error.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Url.h"
#include "platform/graphics/Image.h"
#include "platform/http/Cookie.h"

class OstraHTTPAccessor;
class OstraResponse;

// How a request ended, for the helpers that handle both ends in one place.
enum class OstraRequestOutcome { Succeeded, Failed };

class OstraRequest : public std::enable_shared_from_this<OstraRequest> {
public:
    OstraRequest();
    virtual ~OstraRequest() = default;

    // A request with the defaults below and the given URL. A URL that is
    // nullopt (text that did not parse) fails when started, like a request
    // to nowhere.
    static std::shared_ptr<OstraRequest> requestWithURL(std::optional<core::Url> url);

    std::weak_ptr<OstraHTTPAccessor> owner;  // set by startAsyncRequest
    std::weak_ptr<OstraRequestDelegate> delegate;
    // Handed to the transport unchanged; not kept.
    std::weak_ptr<OstraProgressDelegate> downloadProgressDelegate;
    std::weak_ptr<OstraProgressDelegate> uploadProgressDelegate;
    std::optional<core::Url> url;
    int tag = -1;  // -1: no tag
    bool isPost = false;
    bool disableCache = false;  // a GET that neither reads nor writes the download cache
    // Localisation key shown by failure handlers on a network problem;
    // nullopt shows nothing.
    std::optional<std::string> networkErrorMessage = std::string("ERROR_NETWORK_FAIL");
    std::map<std::string, std::string> headers;
    Json postDictionary = Json::object();  // name -> text or number
    std::map<std::string, gfx::Image> imageDictionary;  // encoded at kJpegQuality when sent
    std::map<std::string, core::Data> jpegDictionary;  // sent as they are
    Json userinfo = Json::object();  // the caller's; the stack never reads it
    std::vector<http::Cookie> cookies;  // of the answer, set when the transfer ends
    std::optional<std::string> titleForErrorMsg;  // alert title for the server's "prompt"; nullopt: no alert
    std::optional<core::Error> error;  // the transport's, set when the transfer ends
    // Set when the transfer ends: the answer came from the API host
    // (isOstraAPIURL of the URL that answered, after any redirect). Only such
    // an answer may carry the sign-in token or sign the user out.
    bool answeredByAPIHost = false;
    // The session epoch it was started in (ostraSession::currentEpoch), so a
    // 401 ends only the session that sent it.
    uint64_t sessionEpoch = 0;
    std::optional<std::string> httpMethod;  // "DELETE", "PUT", ...: overrides the method chosen by isPost
    int timeOutSeconds = 0;  // 0 means 30 seconds

    bool canceled() const { return canceled_; }
    // True from the hand-over of an answer until its delivery on the main
    // loop (a JSON request parses in between). A request that has an answer
    // and nothing pending has delivered, or had nobody to deliver to.
    bool isDeliveryPending() const { return deliveryPending_; }

    void appendHeader(const std::string& name, const std::string& value);
    // Sets one form field (a text or a number) and makes the request a POST.
    void setPostValue(const Json& value, const std::string& key);
    // Replaces the form fields when `dictionary` is an object; a non-empty one
    // makes the request a POST, an empty one (or anything else) leaves the
    // method as it was.
    void setPostDictionary(const Json& dictionary);
    void attachImage(const gfx::Image& image, const std::string& key);
    // A photo already encoded (at kJpegQuality, to send what attachImage
    // would): the bytes go out as they are, "key.jpg" of type image/jpeg.
    void attachJpeg(core::Data jpeg, const std::string& key);
    static constexpr double kJpegQuality = 0.85;

    // Marks the request cancelled and tells the delegate (requestDidCancel);
    // a second call does nothing.
    void cancel();

    // Called by the accessor on the main loop when the transfer finished or
    // failed (any status other than 200 is a failure).
    virtual void succeedWithStatusCode(int statusCode, std::optional<core::Data> data);
    virtual void failWithStatusCode(int statusCode, std::optional<core::Data> data);

    // True when the transport could not connect (code 1) or timed out (code 2).
    bool isNetworkProblem() const;
    // What failure handlers do on a network problem: a centred toast of the
    // localised networkErrorMessage for 2000 ms, when the failure is a
    // network problem and a message is set. Returns whether it showed one.
    bool showNetworkErrorIfNeeded() const;
    // The method that will be sent: httpMethod when set and not empty, else
    // "POST" or "GET" by isPost.
    std::string method() const;
    // "<%@ %p> method: %@ url: %@", plus " data: %@" with the fields of a POST.
    std::string description() const;

protected:
    virtual const char* className() const { return "OstraRequest"; }
    // Tells the owning accessor to forget this request.
    void removeFromOwner();

    bool canceled_ = false;
    bool deliveryPending_ = false;
};

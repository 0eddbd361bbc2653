/*
 * Turns a batch of waypoints into JSON text, posts it for the current trip and stamps the points
 * once the server accepts them. `points` is read when the request is built and again on success,
 * so it must hold the same batch until the answer arrives. Success, failure and cancel all hide
 * the status text that call() put up.
 */
#include "app/net/OstraUploadTrackpointsAPICall.h"

#include <charconv>
#include <cstdlib>

#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/ui/StatusBarTextWindow.h"

namespace {

// A single-precision value written as its shortest text (39.9, not
// 39.900001525878906), the way a float number is serialised.
Json singlePrecision(double value) {
    float f = static_cast<float>(value);
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
    // to_chars writes no terminator, so the text is cut at result.ptr before strtod reads it back
    // as a double.
    return std::strtod(std::string(buffer, result.ptr).c_str(), nullptr);
}

}  // namespace

std::string OstraUploadTrackpointsAPICall::trackpointsJson(const std::vector<std::shared_ptr<OstraWaypoint>>& points) {
    Json list = Json::array();
    for (const auto& point : points) {
        if (!point) continue;
        Json item = Json::object();
        item["lat"] = singlePrecision(point->coordinate().latitude);
        item["lng"] = singlePrecision(point->coordinate().longitude);
        item["time"] = point->date ? point->date->timeIntervalSince1970() : 0.0;
        list.push_back(std::move(item));
    }
    return core::toCompactJson(list);
}

void OstraUploadTrackpointsAPICall::call() {
    // Tested before the base call and the status text, so a repeated call leaves both untouched.
    if (isWorking) return;
    OstraAPICall::call();
    ui::StatusBarTextWindow::shared().showText(core::localized("UPLOAD_TRACKPOINT"));
    auto current = OstraModel::sharedInstance()->currentTripInfo();
    uint64_t tripId = current ? current->travelId : 0;
    auto request = requestWithPath(core::format("trips/%llu/add_trackpoints/", tripId));
    request->titleForErrorMsg = core::localized("ERROR_UPLOAD_TRACKPOINT_FAIL");
    // trackpointsJson() returns text, so the dictionary holds one string and not a nested array.
    request->setPostDictionary(Json{{"trackpoints", trackpointsJson(points)}});
    accessor->startAsyncRequest(request);
}

void OstraUploadTrackpointsAPICall::succeedWithRequest(std::shared_ptr<OstraJsonRequest>,
                                                       std::shared_ptr<OstraJsonResponse>) {
    ui::StatusBarTextWindow::shared().hide();
    auto now = core::Date::now();
    for (const auto& point : points)
        if (point) point->syncDate = now;
    auto model = OstraModel::sharedInstance();
    // Saved after the loop, so the cache is handed points that already carry their sync date.
    if (model->localCache) model->localCache->saveCurrentTripWaypoints(points);
}

void OstraUploadTrackpointsAPICall::failedRequest(std::shared_ptr<OstraJsonRequest>, const core::Error*,
                                                  std::shared_ptr<OstraJsonResponse>) {
    ui::StatusBarTextWindow::shared().hide();
}

void OstraUploadTrackpointsAPICall::canceledRequest(std::shared_ptr<OstraJsonRequest>) {
    ui::StatusBarTextWindow::shared().hide();
}

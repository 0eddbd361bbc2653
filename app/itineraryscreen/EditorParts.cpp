/*
 * Sends a DELETE for a path below the API base, marked with the caller's tag and run by the screen
 * itself.
 */
#include "app/itineraryscreen/EditorParts.h"

#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/shell/OstraViewControllerBase.h"
#include "platform/core/Format.h"

namespace itineraryscreen {

void startRemoval(OstraViewControllerBase& screen, const std::string& path, int tag) {
    auto request = screen.requestWithUrl(core::format("%@/%@", ostraAPIBase(), path));
    request->httpMethod = "DELETE";
    request->tag = tag;
    // Nothing here takes the indicator down again; that is left to the screen when the request
    // ends.
    screen.showWVProgressHUD();
    screen.startAsyncRequest(request);
}

}  // namespace itineraryscreen

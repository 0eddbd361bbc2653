#pragma once
// Topic bookmarks made on a topic's web page (RLWebViewController's
// favourites button): each one the service took counts here, so a list of
// them shown before (Me's likes) reads itself again when the user comes back.
// Main loop only.

namespace webbookmarks {

// How many topic bookmarks the service took since launch.
inline unsigned& topicChanges() {
    static unsigned count = 0;
    return count;
}

}  // namespace webbookmarks

#pragma once
// The photo browser's data source over one trip, the way the trip page
// feeds it: one RLPhoto per waypoint with a photo, in day order, sorted by
// waypoint date; from the picture held on the device when there is one, else
// from the medium image URL; waypoints with neither are left out; each
// carries its waypoint and its day. Titles "<day header> i/n" (the
// localised "PhotoDateHeader" filled with the day's number), full and short
// captions, and on closing the delegate is cleared.
//
// Given a trip it answers at once. Given only a trip id (or nothing: the
// first trip with photos of the signed-in user, else of user 1, in the
// order of the user's trip list) it shows the loading page and fetches the
// trip with the newer client when the browser asks for more; a failed fetch
// leaves the loading page, which asks again when shown again. A trip
// without photos is titled PHOTO_BROWSER_EMPTY, never "1/0".
//
// The runner opens the browser by class name ("GVPhotoBrowser"): that
// browser gets a source of this kind, kept for as long as the browser lives.
//
// Main loop only.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/photo/GVPhotoBrowser.h"

class OstraDay;
class OstraTrip;
class OstraWaypoint;
class RLPhoto;

class GVTripPhotoBrowserSource : public GVPhotoBrowserDelegate,
                                 public std::enable_shared_from_this<GVTripPhotoBrowserSource> {
public:
    // The trip page's photo list of a trip.
    static std::vector<std::shared_ptr<RLPhoto>> photosOfTrip(const OstraTrip& trip);
    // The browser photo of a waypoint with a photo: its picture on the
    // device, else its medium image URL; nullptr with neither.
    static std::shared_ptr<RLPhoto> photoOfWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint,
                                                    std::shared_ptr<OstraDay> day);
    // A browser over the trip (nullptr: fetched as said above), with the
    // source attached to it.
    static std::shared_ptr<GVPhotoBrowser> browserForTrip(std::shared_ptr<OstraTrip> trip,
                                                          std::optional<uint64_t> tripId = std::nullopt);

    void setTrip(std::shared_ptr<OstraTrip> trip);
    // A list made by the opener (the trip page's own), complete: nothing is fetched.
    void setPhotos(std::vector<std::shared_ptr<RLPhoto>> photos);
    const std::shared_ptr<OstraTrip>& trip() const { return trip_; }
    const std::vector<std::shared_ptr<RLPhoto>>& photos() const { return photos_; }
    std::optional<uint64_t> tripId;
    std::weak_ptr<GVPhotoBrowser> browser;

    // GVPhotoBrowserDelegate
    unsigned numberOfPhotosInPhotoBrowser(GVPhotoBrowser& browser) override;
    std::shared_ptr<GVPhotoProtocol> photoBrowserPhotoAtIndex(GVPhotoBrowser& browser, unsigned index) override;
    bool hasMorePhotosInPhotoBrowser(GVPhotoBrowser& browser) override;
    void loadMorePhotosInPhotoBrowser(GVPhotoBrowser& browser) override;
    std::optional<std::string> photoBrowserSingleTitleForPhotoAtIndex(GVPhotoBrowser& browser, unsigned index) override;
    std::optional<std::string> photoBrowserFirstTitleForPhotoAtIndex(GVPhotoBrowser& browser, unsigned index) override;
    std::optional<std::string> photoBrowserSecondTitleForPhotoAtIndex(GVPhotoBrowser& browser, unsigned index) override;
    std::shared_ptr<GVFullCaptionView> photoBrowserFullCaptionViewForPhotoAtIndex(GVPhotoBrowser& browser,
                                                                                  unsigned index) override;
    std::shared_ptr<GVLeastCaptionView> photoBrowserLeastCaptionViewForPhotoAtIndex(GVPhotoBrowser& browser,
                                                                                    unsigned index) override;
    void photoBrowserWillDismissWithPhotoAtIndex(GVPhotoBrowser& browser, unsigned index) override;

private:
    void fetchTripId();
    // The next trip of the user's list (none left: no photos to show).
    void fetchNextCandidate();
    void fetchTrip(uint64_t id);
    void finished(bool success);
    // "Day n" of the photo's day (empty without one).
    std::string dayHeader(unsigned index) const;

    std::shared_ptr<OstraTrip> trip_;
    std::vector<std::shared_ptr<RLPhoto>> photos_;
    bool loaded_ = false;
    // The user's trips not tried yet, in list order, while looking for one
    // with photos (searching_); a trip asked for by id is shown as it is.
    std::vector<uint64_t> candidates_;
    bool searching_ = false;
};

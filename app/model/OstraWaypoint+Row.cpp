/*
 * Converts waypoints to and from OstraTrackRow, a smaller form for points that carry no photo,
 * text or other extras. trackRow() gives a row only if building a waypoint from it again would
 * lose nothing, and otherwise returns nullopt so that the object is kept. Both directions share
 * forEachRowFlag() for the boolean members, while the note and the image size have flags of their
 * own. newTrackRow() makes a fresh row without making an object first.
 */
#include <cmath>

#include "app/model/OstraTrackRow.h"
#include "app/model/OstraWaypoint.h"

namespace {
// The two sizes a row can express, told apart by the SquareImageSize flag alone. A waypoint of
// another size cannot become a row.
constexpr gfx::Size kDisplaySize{OstraWaypoint::kImageDisplayWidth, 218};
constexpr gfx::Size kSquareSize{320, 320};

bool sameSize(const gfx::Size& a, const gfx::Size& b) { return a.width == b.width && a.height == b.height; }
}  // namespace

// The one table that pairs row flags with members. The constructor writes through it and
// trackRow() reads through it, so a pair added here travels both ways.
template <typename F>
void OstraWaypoint::forEachRowFlag(F&& f) {
    f(OstraTrackRow::Syncing, &OstraWaypoint::syncing);
    f(OstraTrackRow::IsActive, &OstraWaypoint::isActive);
    f(OstraTrackRow::Cover, &OstraWaypoint::cover);
    f(OstraTrackRow::SyncSina, &OstraWaypoint::syncSina);
    f(OstraTrackRow::SyncTencent, &OstraWaypoint::syncTencent);
    f(OstraTrackRow::NeedAnimation, &OstraWaypoint::needAnimation);
    f(OstraTrackRow::IsStartPoint, &OstraWaypoint::isStartPoint);
    f(OstraTrackRow::IsEndPoint, &OstraWaypoint::isEndPoint);
    f(OstraTrackRow::ImageUpdate, &OstraWaypoint::imageUpdate);
    f(OstraTrackRow::UseMarsCoordinate, &OstraWaypoint::useMarsCoordinate_);
    f(OstraTrackRow::IncludesEXIFDate, &OstraWaypoint::includesEXIFDate_);
    f(OstraTrackRow::IsRecommended, &OstraWaypoint::isRecommended_);
}

OstraWaypoint::OstraWaypoint(const OstraTrackRow& row)
    : OstraSyncModel(row),
      travelId(row.travelId),
      travelName(row.travelName),
      localId(row.localId),
      note(row.has(OstraTrackRow::EmptyNote) ? core::SharedText(std::string()) : core::SharedText()),
      countryCode(row.countryCode),
      countryName(row.countryName),
      province(row.province),
      city(row.city),
      imageSize(row.has(OstraTrackRow::SquareImageSize) ? kSquareSize : kDisplaySize),
      dirtyMode(row.dirtyMode),
      privacy(row.privacy),
      timezone(row.timezone),
      type_(row.type),
      coordinate_(row.coordinate),
      realCoordinate_(row.realCoordinate) {
    // Runs after the members' own initial values are set and overwrites them: a flag the row lacks
    // makes its member false, even one that starts as true.
    forEachRowFlag([&](OstraTrackRow::Flag flag, auto member) { this->*member = row.has(flag); });
}

OstraTrackRow OstraWaypoint::newTrackRow(uint64_t tripLocalId) {
    // As the constructor and the fields' own initial values set them.
    OstraTrackRow row = OstraSyncModel::newRow();
    row.localId = nextIdView(tripLocalId);
    const core::SharedText empty = std::string();
    row.countryCode = row.countryName = row.province = row.city = empty;
    row.coordinate = row.realCoordinate = kOstraInvalidCoordinate;
    row.type = OstraWaypointType::NotSet;
    // The note starts present but empty. Without this flag the constructor would make a missing
    // note.
    row.set(OstraTrackRow::EmptyNote, true);
    row.set(OstraTrackRow::UseMarsCoordinate, true);
    row.set(OstraTrackRow::IncludesEXIFDate, true);
    return row;
}

// Any Rare blocks the row, even one whose values have all been cleared. The signbit test catches a
// progress of -0.0, which equals 0 but would come back without its sign.
std::optional<OstraTrackRow> OstraWaypoint::trackRow() const {
    // Everything a row leaves out must be as OstraWaypoint(row) makes it.
    const bool squareSize = sameSize(imageSize, kSquareSize);
    // A photo (its files on the device, or addresses) is saved and shown through its object.
    if (type_ == OstraWaypointType::Photo || userInfo || (note && !note->empty()) || image_s || image_m ||
        linkedSleepIdentifier != 0 || photoMetadata ||
        !comments.empty() || uploadProgress != 0 || std::signbit(uploadProgress) || rare_ || photos_ ||
        !(squareSize || sameSize(imageSize, kDisplaySize)))
        return std::nullopt;
    OstraTrackRow row;
    row.remoteId = remoteId;
    row.localTrackId = localTrackId;
    row.date = date;
    row.lastModified = lastModified.optional();
    row.syncDate = syncDate.optional();
    row.localStamp = localStamp;
    row.travelId = travelId;
    row.travelName = travelName;
    row.localId = localId;
    row.countryCode = countryCode;
    row.countryName = countryName;
    row.province = province;
    row.city = city;
    row.coordinate = coordinate_;
    row.realCoordinate = realCoordinate_;
    row.dirtyMode = dirtyMode;
    row.privacy = privacy;
    row.timezone = timezone;
    // The stored kind, not type(): NotSet has to stay NotSet so that the kind is still derived
    // after the round trip.
    row.type = type_;
    forEachRowFlag([&](OstraTrackRow::Flag flag, auto member) { row.set(flag, this->*member); });
    // A note with text was turned away above, so one that exists here is empty.
    row.set(OstraTrackRow::EmptyNote, note.has_value());
    row.set(OstraTrackRow::SquareImageSize, squareSize);
    return row;
}

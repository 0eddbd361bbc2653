#include <cmath>

#include "app/model/OstraTrackRow.h"
#include "app/model/OstraWaypoint.h"

namespace {
constexpr gfx::Size kDisplaySize{OstraWaypoint::kImageDisplayWidth, 218};
constexpr gfx::Size kSquareSize{320, 320};

bool sameSize(const gfx::Size& a, const gfx::Size& b) { return a.width == b.width && a.height == b.height; }
}  // namespace

OstraWaypoint::OstraWaypoint(const OstraTrackRow& row)
    : OstraSyncModel(row),
      cover(row.has(OstraTrackRow::Cover)),
      syncSina(row.has(OstraTrackRow::SyncSina)),
      syncTencent(row.has(OstraTrackRow::SyncTencent)),
      needAnimation(row.has(OstraTrackRow::NeedAnimation)),
      isStartPoint(row.has(OstraTrackRow::IsStartPoint)),
      isEndPoint(row.has(OstraTrackRow::IsEndPoint)),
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
      imageUpdate(row.has(OstraTrackRow::ImageUpdate)),
      useMarsCoordinate_(row.has(OstraTrackRow::UseMarsCoordinate)),
      includesEXIFDate_(row.has(OstraTrackRow::IncludesEXIFDate)),
      isRecommended_(row.has(OstraTrackRow::IsRecommended)),
      type_(row.type),
      coordinate_(row.coordinate),
      realCoordinate_(row.realCoordinate) {}

OstraTrackRow OstraWaypoint::newTrackRow(uint64_t tripLocalId) {
    // As the constructor and the fields' own initial values set them.
    OstraTrackRow row = OstraSyncModel::newRow();
    row.localId = nextIdView(tripLocalId);
    const core::SharedText empty = std::string();
    row.countryCode = row.countryName = row.province = row.city = empty;
    row.coordinate = row.realCoordinate = kOstraInvalidCoordinate;
    row.type = OstraWaypointType::NotSet;
    row.set(OstraTrackRow::EmptyNote, true);
    row.set(OstraTrackRow::UseMarsCoordinate, true);
    row.set(OstraTrackRow::IncludesEXIFDate, true);
    return row;
}

std::optional<OstraTrackRow> OstraWaypoint::trackRow() const {
    // Everything a row leaves out must be as OstraWaypoint(row) makes it.
    const bool squareSize = sameSize(imageSize, kSquareSize);
    if (userInfo || (note && !note->empty()) || image_s || image_m || linkedSleepIdentifier != 0 || photoMetadata ||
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
    row.type = type_;
    row.set(OstraTrackRow::Syncing, syncing);
    row.set(OstraTrackRow::IsActive, isActive);
    row.set(OstraTrackRow::Cover, cover);
    row.set(OstraTrackRow::SyncSina, syncSina);
    row.set(OstraTrackRow::SyncTencent, syncTencent);
    row.set(OstraTrackRow::NeedAnimation, needAnimation);
    row.set(OstraTrackRow::IsStartPoint, isStartPoint);
    row.set(OstraTrackRow::IsEndPoint, isEndPoint);
    row.set(OstraTrackRow::ImageUpdate, imageUpdate);
    row.set(OstraTrackRow::UseMarsCoordinate, useMarsCoordinate_);
    row.set(OstraTrackRow::IncludesEXIFDate, includesEXIFDate_);
    row.set(OstraTrackRow::IsRecommended, isRecommended_);
    row.set(OstraTrackRow::EmptyNote, note.has_value());
    row.set(OstraTrackRow::SquareImageSize, squareSize);
    return row;
}

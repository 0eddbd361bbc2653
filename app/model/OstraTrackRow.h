#pragma once
// A trip point kept as plain values rather than as an OstraWaypoint object:
// a track point (or any point) that holds no author, photo, text, metadata,
// comments, stay, place of interest or record of rare values. A trip holds
// tens of thousands of them; as a row each costs 168 bytes inside the trip's
// list (OstraPointList) instead of a 296-byte object in its own block behind
// a shared pointer. The list makes the object from its row the first time
// anyone asks for the point itself.
//
// OstraWaypoint::trackRow() makes a row only of a point it stands for in
// full, and OstraWaypoint(const OstraTrackRow&) makes that point again: every
// value, archived or not, is the same (identity aside: a new object).
#include <cstdint>

#include "app/model/OstraLocalIdText.h"
#include "platform/core/CompactOptionalDate.h"
#include "platform/core/SharedText.h"
#include "platform/core/TimeZone.h"
#include "platform/geo/Coordinate.h"

enum class OstraWaypointType : int32_t;

struct OstraTrackRow {
    // The flags of the point, one bit each.
    enum Flag : uint16_t {
        Syncing = 1 << 0,
        IsActive = 1 << 1,
        Cover = 1 << 2,
        SyncSina = 1 << 3,
        SyncTencent = 1 << 4,
        NeedAnimation = 1 << 5,
        IsStartPoint = 1 << 6,
        IsEndPoint = 1 << 7,
        ImageUpdate = 1 << 8,
        UseMarsCoordinate = 1 << 9,
        IncludesEXIFDate = 1 << 10,
        IsRecommended = 1 << 11,
        // The note is an empty text (else it is none).
        EmptyNote = 1 << 12,
        // The display size is 320 x 320, as older archives restore it (else
        // the new point's 290 x 218).
        SquareImageSize = 1 << 13,
    };

    uint64_t remoteId = 0;
    uint64_t localTrackId = 0;
    core::CompactOptionalDate date, lastModified, syncDate;
    uint64_t localStamp = 0;
    uint64_t travelId = 0;
    core::SharedText travelName;
    OstraLocalIdText localId;
    core::SharedText countryCode, countryName, province, city;
    geo::Coordinate coordinate, realCoordinate;
    uint32_t dirtyMode = 0;
    int32_t privacy = 0;
    core::CompactOptionalTimeZone timezone;
    OstraWaypointType type{};
    uint16_t flags = 0;

    bool has(Flag flag) const { return (flags & flag) != 0; }
    void set(Flag flag, bool on) { flags = on ? uint16_t(flags | flag) : uint16_t(flags & ~flag); }
};
static_assert(sizeof(OstraTrackRow) == 168, "a track point's row grew: see the bytes a point holds in OstraPointList.h");

#pragma once
// The points file's journal: "<points file>.journal" beside a long trip's
// points file, holding the changes of the saves made since the points file
// was last written whole, so a save of a few changed points writes those
// points and not the whole trip.
//
// Format (bytes): a header line
//   "RLPointsJournal 1 <checksum> <size> <run length>\n"
// naming the points file it continues (the 8 hex digits of that archive's
// checksum member and its size in bytes: a journal left beside a newer
// points file is stale and ignored), then records, each
//   "@<crc> <length>\n" <body of that many bytes> "\n"
// where <crc> is the CRC-32 (8 hex digits) of the body. A body is
//   "<point count> <records 0|1> <runs>\n" then per run "<index> <length>\n<text>"
// and says: after this save the trip has <point count> points; the points
// are in runs of <run length> (the last one shorter); each run listed holds
// now the points archived in <text> (the archive's array elements joined
// with ","; <records> says whether they need the flat-records head). Runs not
// listed are as before. Records are applied in order; a record whose length
// or crc does not match (a process killed while appending it) ends the
// journal: nothing after it is read.
//
// Threads: pure functions, any thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Files.h"

class OstraPointList;
class OstraWaypoint;

namespace pointsjournal {

// The keyed archive of a points array around its elements (the second when a
// point holds a flat record), and what closes it before its checksum.
inline constexpr std::string_view kArchiveHead = R"({"$archiver":"RLKeyedArchiver","$version":1,"$top":{"root":)";
inline constexpr std::string_view kRecordsArchiveHead =
    R"({"$archiver":"RLKeyedArchiver","$version":1,"$records":2,"$top":{"root":)";
inline constexpr std::string_view kArchiveTail = "}}";

// Which points file a journal continues.
struct BaseMark {
    std::string checksum;  // the archive's 8 hex digits
    uint64_t size = 0;
    bool operator==(const BaseMark&) const = default;
};
// nullopt for bytes that do not end with a checksum member.
std::optional<BaseMark> markOf(std::string_view archive);
// The same, reading only the end of the file.
std::optional<BaseMark> markOfFile(const std::filesystem::path& pointsFile);

std::filesystem::path journalPath(const std::filesystem::path& pointsFile);
// The points file name a journal file name belongs to; nullopt for other names.
std::optional<std::string> pointsFileNameOf(std::string_view journalName);

std::string header(const BaseMark& base, size_t runLength);

struct Run {
    size_t index = 0;
    std::shared_ptr<const std::string> text;
};
// The record after `before` (the journal's header, when the record starts the journal).
std::string record(size_t pointCount, bool records, const std::vector<Run>& runs, std::string_view before = {});

struct Record {
    size_t pointCount = 0;
    bool records = false;
    std::vector<std::pair<size_t, std::string_view>> runs;  // views into the parsed text
};
struct Journal {
    BaseMark base;
    size_t runLength = 0;
    std::vector<Record> records;
    bool torn = false;  // bytes after the last whole record
};
// nullopt when the header cannot be read (not a journal, or a newer format).
// The runs view `text`: it must outlive the answer.
std::optional<Journal> parse(std::string_view text);

// Reads a journal file a record at a time, so a long journal is never held
// whole (it may reach half the points file's size).
class Reader {
public:
    // nullopt when the file is missing, cannot be read, or its header cannot
    // be (not a journal, or a newer format).
    static std::optional<Reader> open(const std::filesystem::path& path);
    const BaseMark& base() const { return base_; }
    size_t runLength() const { return runLength_; }
    // The next whole record; its views stay valid until the next call. False
    // at the end, or at a record cut short or changed (torn() then; nothing
    // after it is read) or that cannot be read.
    [[nodiscard]] bool next(Record& record);
    bool torn() const { return torn_; }

private:
    explicit Reader(core::FileReader file) : file_(std::move(file)) {}
    core::FileReader file_;
    std::string buffer_;
    BaseMark base_;
    size_t runLength_ = 0;
    uint64_t offset_ = 0;
    bool torn_ = false;
};

// Applies one record to the points before it. An error when it does not fit
// them (it names runs past its count, a run of the wrong length, a run that
// cannot be read, or leaves a new run unwritten); `points` are then unchanged.
core::Status applyRecord(const Record& record, size_t runLength, std::vector<std::shared_ptr<OstraWaypoint>>& points);
// The same over a trip's list: the points it brings are kept as rows when they can be.
core::Status applyRecord(const Record& record, size_t runLength, OstraPointList& points);
// The same for each record in turn: on an error, `points` hold the points
// after the last record that fitted.
core::Status apply(const Journal& journal, std::vector<std::shared_ptr<OstraWaypoint>>& points);

}  // namespace pointsjournal

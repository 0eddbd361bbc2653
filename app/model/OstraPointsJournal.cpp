/*
 * Keeps changes to a points archive as text records in a journal beside it. A header line names
 * the base archive by checksum and size and sets the run length; each record after it carries a
 * CRC, the list's new point count and the text of some of its runs. parse() takes the whole text
 * and Reader one record at a time, and both stop at the first record that does not check out.
 * applyRecord() builds on the list the earlier records left, so file order matters. Comparing the
 * header's base with markOf() or markOfFile() is left to the caller.
 */
#include "app/model/OstraPointsJournal.h"

#include "app/model/OstraPointList.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>

#include "app/model/OstraWaypoint.h"
#include "platform/core/Digest.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

namespace pointsjournal {

namespace {

constexpr std::string_view kMagic = "RLPointsJournal 1 ";
// The checksum member at an archive's end: this, 8 hex digits, then "\"}".
constexpr std::string_view kChecksumHead = R"(,"$checksum":")";
// 14 + 8 + 2 = 24 bytes.
constexpr size_t kChecksumTail = kChecksumHead.size() + 8 + 2;

core::Error journalError(const std::string& what) { return core::Error("OstraPointsJournal", 1, what); }

// Lowercase and padded with zeros, so 0x1a2b gives "00001a2b". CRCs are compared as text, so both
// sides need this exact form.
std::string hex8(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return std::string(text, 8);
}

// Reads the text up to `end` from `text` and moves past it and `end`.
std::optional<std::string_view> take(std::string_view& text, char end) {
    // When `end` is missing, `text` stays as it was, so a later take() for the same character
    // fails too and callers can check all fields together.
    const auto at = text.find(end);
    if (at == std::string_view::npos) return std::nullopt;
    auto field = text.substr(0, at);
    text.remove_prefix(at + 1);
    return field;
}

// Accepts digits only, over the whole text: an empty field, a sign, a space, "12a" or a value past
// 64 bits gives nullopt.
std::optional<uint64_t> number(std::string_view text) {
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Reads "<points> <flag> <runs>\n", then for each run "<index> <length>\n" and that many bytes. As
// the length marks where a run ends, its text may itself hold spaces and newlines. The runs are
// views into `body`.
std::optional<Record> parseBody(std::string_view body) {
    Record record;
    auto count = take(body, ' ');
    auto flag = take(body, ' ');
    auto runs = take(body, '\n');
    if (!count || !flag || !runs) return std::nullopt;
    auto pointCount = number(*count);
    auto runCount = number(*runs);
    if (!pointCount || !runCount || (*flag != "0" && *flag != "1")) return std::nullopt;
    record.pointCount = *pointCount;
    record.records = *flag == "1";
    // The run count comes from the file, so no room is reserved for it; a count that is too high
    // ends at the first take() that finds nothing.
    for (uint64_t i = 0; i < *runCount; ++i) {
        auto index = take(body, ' ');
        auto length = take(body, '\n');
        if (!index || !length) return std::nullopt;
        auto at = number(*index);
        auto size = number(*length);
        // Checked before the cut: substr would quietly shorten the run, and remove_prefix past the
        // end is undefined.
        if (!at || !size || *size > body.size()) return std::nullopt;
        record.runs.emplace_back(*at, body.substr(0, *size));
        body.remove_prefix(*size);
    }
    // Bytes left over mean the counts and the contents disagree, so the whole record is refused.
    if (!body.empty()) return std::nullopt;
    return record;
}

// The header line, taken off the front of `text`: the base and the run length.
std::optional<std::pair<BaseMark, size_t>> readHeader(std::string_view& text) {
    if (!text.starts_with(kMagic)) return std::nullopt;
    // Works on a copy, so `text` moves past the header only when every field is good. A run length
    // of 0 is refused because readRuns divides by it.
    auto rest = text.substr(kMagic.size());
    auto checksum = take(rest, ' ');
    auto size = take(rest, ' ');
    auto runLength = take(rest, '\n');
    if (!checksum || checksum->size() != 8 || !size || !runLength) return std::nullopt;
    auto baseSize = number(*size);
    auto length = number(*runLength);
    if (!baseSize || !length || *length == 0) return std::nullopt;
    text = rest;
    return std::pair{BaseMark{std::string(*checksum), *baseSize}, static_cast<size_t>(*length)};
}
// "RLPointsJournal 1 " + 8 + 20-digit size + 20-digit run length + spaces and newline.
constexpr size_t kLongestHeader = 80;

// A record's frame, "@<crc> <length>\n", at the start of `text`.
struct Frame {
    // A copy, not a view: Reader::next reads the body into the same buffer the frame was parsed
    // from, and the CRC is compared after that.
    std::string crc;
    uint64_t bodySize = 0;
    size_t headLength = 0;  // the frame's own bytes, before the body
};
std::optional<Frame> readFrame(std::string_view text) {
    if (!text.starts_with('@')) return std::nullopt;
    auto rest = text.substr(1);
    auto crc = take(rest, ' ');
    auto bodySize = crc ? take(rest, '\n') : std::nullopt;
    auto bytes = bodySize ? number(*bodySize) : std::nullopt;
    if (!bytes) return std::nullopt;
    // The head's size is what the takes consumed: "@0badf00d 12\n" gives 13.
    return Frame{std::string(*crc), *bytes, text.size() - rest.size()};
}
// "@" + 8-digit crc (longer ones are damage) + space + 20-digit length + newline.
constexpr size_t kLongestFrameHead = 64;
// Whether the frame's body and the newline after it lie within `available`
// bytes from the frame's start (a damaged length may be any number).
bool fits(const Frame& frame, uint64_t available) {
    // The same as headLength + bodySize + 1 <= available, written so that no sum can overflow.
    // With 20 bytes available and a head of 12, a body of 7 fits (12 < 13) and one of 8 does not
    // (12 < 12).
    return frame.bodySize < available && frame.headLength < available - frame.bodySize;
}

// The record of a frame's body followed by its newline; nullopt when either
// does not check out. Its views point into `bodyAndNewline`.
std::optional<Record> checkedRecord(const Frame& frame, std::string_view bodyAndNewline) {
    // The empty test comes first because size() - 1 would wrap around.
    if (bodyAndNewline.empty() || bodyAndNewline.size() - 1 != frame.bodySize || bodyAndNewline.back() != '\n')
        return std::nullopt;
    const auto body = bodyAndNewline.substr(0, frame.bodySize);
    return frame.crc == hex8(core::crc32(body)) ? parseBody(body) : std::nullopt;
}

}  // namespace

// The eight digits are found right after the covered bytes and the checksum member's head; the
// size is that of the whole archive, checksum included.
std::optional<BaseMark> markOf(std::string_view archive) {
    auto covered = core::KeyedArchiver::checkedBytes(archive);
    if (!covered) return std::nullopt;
    return BaseMark{std::string(archive.substr(covered->size() + kChecksumHead.size(), 8)), archive.size()};
}

std::optional<BaseMark> markOfFile(const std::filesystem::path& pointsFile) {
    std::ifstream in(pointsFile, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const auto size = static_cast<uint64_t>(in.tellg());
    // Without this test the seek position below, an unsigned difference, would wrap around for a
    // short file.
    if (size < kChecksumTail) return std::nullopt;
    // Only the archive's end is read, so the mark gives the checksum as written there; the
    // contents are not compared with it.
    std::string tail(kChecksumTail, '\0');
    in.seekg(static_cast<std::streamoff>(size - kChecksumTail));
    if (!in.read(tail.data(), static_cast<std::streamsize>(tail.size()))) return std::nullopt;
    if (!tail.starts_with(kChecksumHead) || !tail.ends_with("\"}")) return std::nullopt;
    return BaseMark{tail.substr(kChecksumHead.size(), 8), size};
}

std::filesystem::path journalPath(const std::filesystem::path& pointsFile) {
    auto path = pointsFile;
    path += ".journal";
    return path;
}

// Undoes journalPath for a bare name: "a.points.journal" gives "a.points". A name that is only the
// suffix gives nullopt.
std::optional<std::string> pointsFileNameOf(std::string_view journalName) {
    constexpr std::string_view suffix = ".journal";
    if (journalName.size() <= suffix.size() || !journalName.ends_with(suffix)) return std::nullopt;
    return std::string(journalName.substr(0, journalName.size() - suffix.size()));
}

std::string header(const BaseMark& base, size_t runLength) {
    return std::string(kMagic) + base.checksum + " " + std::to_string(base.size) + " " + std::to_string(runLength) +
           "\n";
}

// Frames one record and puts `before` in front of it, outside the CRC. For 3 points, `records` set
// and one run 0 of "abcde", the body is "3 1 1\n" + "0 5\n" + "abcde", 6 + 4 + 5 = 15 bytes, so
// the frame starts "@<crc> 15\n".
std::string record(size_t pointCount, bool records, const std::vector<Run>& runs, std::string_view before) {
    // The body's size is known before it is written: the record is made in one string of its size.
    const std::string counts =
        std::to_string(pointCount) + (records ? " 1 " : " 0 ") + std::to_string(runs.size()) + "\n";
    std::vector<std::string> runHeads;
    runHeads.reserve(runs.size());
    size_t bodySize = counts.size();
    for (const auto& run : runs) {
        runHeads.push_back(std::to_string(run.index) + " " + std::to_string(run.text->size()) + "\n");
        bodySize += runHeads.back().size() + run.text->size();
    }
    const std::string length = std::to_string(bodySize);
    std::string framed;
    framed.reserve(before.size() + 1 + 8 + 1 + length.size() + 1 + bodySize + 1);
    framed += before;
    framed += '@';
    const size_t crcAt = framed.size();
    framed.append(8, '0');  // the body's CRC, once it is written
    framed += ' ';
    framed += length;
    framed += '\n';
    const size_t bodyAt = framed.size();
    framed += counts;
    for (size_t i = 0; i < runs.size(); ++i) {
        framed += runHeads[i];
        framed += *runs[i].text;
    }
    // Must run before the last newline is added, as the CRC covers everything from bodyAt to the
    // end of the string and readers check the body without that newline. Eight digits replace
    // eight, so nothing shifts.
    framed.replace(crcAt, 8, hex8(core::crc32(std::string_view(framed).substr(bodyAt))));
    framed += '\n';
    return framed;
}

// The records' runs are views into `text`, which must outlive the journal. A bad header gives
// nullopt, while a bad record only sets `torn` and keeps the records before it.
std::optional<Journal> parse(std::string_view text) {
    Journal journal;
    auto head = readHeader(text);
    if (!head) return std::nullopt;
    journal.base = std::move(head->first);
    journal.runLength = head->second;
    while (!text.empty()) {
        // A record cut short or changed: a save that never finished; nothing after it counts.
        auto frame = readFrame(text);
        // fits() comes first, so bodySize + 1 cannot overflow and the piece cut out is whole.
        auto parsed = frame && fits(*frame, text.size())
                          ? checkedRecord(*frame, text.substr(frame->headLength, frame->bodySize + 1))
                          : std::nullopt;
        if (!parsed) {
            journal.torn = true;
            break;
        }
        journal.records.push_back(std::move(*parsed));
        text.remove_prefix(frame->headLength + frame->bodySize + 1);
    }
    return journal;
}

std::optional<Reader> Reader::open(const std::filesystem::path& path) {
    auto file = core::FileReader::open(path);
    if (!file) return std::nullopt;
    Reader reader(std::move(*file));
    // The header's length is not known yet, so up to kLongestHeader bytes are read; what
    // readHeader leaves over belongs to the records, and offset_ is set to where they start.
    if (!reader.file_.read(0, std::min<uint64_t>(reader.file_.size(), kLongestHeader), reader.buffer_))
        return std::nullopt;
    std::string_view text = reader.buffer_;
    auto head = readHeader(text);
    if (!head) return std::nullopt;
    reader.base_ = std::move(head->first);
    reader.runLength_ = head->second;
    reader.offset_ = reader.buffer_.size() - text.size();
    return reader;
}

// False means the end or a damaged record, told apart by torn_, and leaves `record` untouched.
// Once torn, it stays false. Each call reuses buffer_, so the runs of the record returned before
// are no longer valid.
bool Reader::next(Record& record) {
    if (torn_ || offset_ >= file_.size()) return false;
    const uint64_t left = file_.size() - offset_;
    auto frame = file_.read(offset_, std::min<uint64_t>(left, kLongestFrameHead), buffer_)
                     ? readFrame(buffer_)
                     : std::nullopt;
    // The body and the newline after it, in the buffer the record's views point into.
    auto parsed = frame && fits(*frame, left) &&
                          file_.read(offset_ + frame->headLength, frame->bodySize + 1, buffer_)
                      ? checkedRecord(*frame, buffer_)
                      : std::nullopt;
    if (!parsed) {
        torn_ = true;
        return false;
    }
    record = std::move(*parsed);
    offset_ += frame->headLength + frame->bodySize + 1;
    return true;
}

namespace {

// The runs of a record that fits `pointCount` points before it, read whole.
core::Result<std::vector<std::vector<std::shared_ptr<OstraWaypoint>>>> readRuns(const Record& record, size_t length,
                                                                                size_t pointCount) {
    // Rounded up: 1000 points in runs of 256 make 4 runs, the last holding 1000 - 768 = 232. If
    // the list had 600 points before, runs 0 and 1 (ending at 512) may be left out, but runs 2 and
    // 3 must be listed.
    const size_t runCount = (record.pointCount + length - 1) / length;
    std::vector<bool> listed(runCount, false);
    for (const auto& run : record.runs) {
        const size_t index = run.first;
        // Refuses an index past the last run and a run listed twice.
        if (index >= runCount || listed[index])
            return journalError("a record lists run " + std::to_string(index) + " out of place");
        listed[index] = true;
    }
    // A run not listed must have been there whole before.
    for (size_t run = 0; run < runCount; ++run)
        if (!listed[run] && std::min((run + 1) * length, record.pointCount) > pointCount)
            return journalError("a record leaves run " + std::to_string(run) + " unwritten");
    // Every run is read before any point is replaced: a record that does not
    // fit leaves the points as they were.
    std::vector<std::vector<std::shared_ptr<OstraWaypoint>>> decodedRuns;
    decodedRuns.reserve(record.runs.size());
    for (const auto& [index, text] : record.runs) {
        // A run's text is only the inside of an array, so a complete archive is built around it,
        // with its own checksum, for the unarchiver to read.
        std::string archive(record.records ? kRecordsArchiveHead : kArchiveHead);
        archive.reserve(archive.size() + text.size() + 48);
        archive += '[';
        archive += text;
        archive += ']';
        archive += kArchiveTail;
        core::Data data(archive.begin(), archive.end());
        core::KeyedArchiver::appendChecksum(data);
        auto decoded = core::KeyedUnarchiver::unarchiveArrayOfClassWithData<OstraWaypoint>(data);
        if (!decoded) return journalError("run " + std::to_string(index) + ": " + decoded.error().message);
        // Each run must be full except the last, which holds the rest; a longer one would be
        // written past its place.
        if (decoded->size() != std::min(length, record.pointCount - index * length))
            return journalError("run " + std::to_string(index) + " holds " + std::to_string(decoded->size()) +
                                " points");
        decodedRuns.push_back(std::move(*decoded));
    }
    return decodedRuns;
}

}  // namespace

core::Status applyRecord(const Record& record, size_t length, std::vector<std::shared_ptr<OstraWaypoint>>& points) {
    auto runs = readRuns(record, length, points.size());
    if (!runs) return runs.error();
    // Slots added here are empty until the loop fills them; readRuns has made sure that each run
    // reaching past the old size is listed.
    points.resize(record.pointCount);
    for (size_t i = 0; i < record.runs.size(); ++i)
        std::move((*runs)[i].begin(), (*runs)[i].end(),
                  points.begin() + static_cast<std::ptrdiff_t>(record.runs[i].first * length));
    return {};
}

core::Status applyRecord(const Record& record, size_t length, OstraPointList& points) {
    auto runs = readRuns(record, length, points.size());
    if (!runs) return runs.error();
    points.resize(record.pointCount);
    for (size_t i = 0; i < record.runs.size(); ++i) {
        size_t at = record.runs[i].first * length;
        // Moved in, so that `runs` no longer holds the point: one held elsewhere too would be kept
        // as an object and not as a row.
        for (auto& point : (*runs)[i]) points.setCompact(at++, std::move(point));
    }
    return {};
}

// Stops at the first record that fails, with the earlier ones already applied to `points`. Does
// not look at `torn`.
core::Status apply(const Journal& journal, std::vector<std::shared_ptr<OstraWaypoint>>& points) {
    for (const auto& record : journal.records)
        if (auto applied = applyRecord(record, journal.runLength, points); !applied) return applied;
    return {};
}

}  // namespace pointsjournal

#include "app/model/OstraPointsJournal.h"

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
constexpr size_t kChecksumTail = kChecksumHead.size() + 8 + 2;

core::Error journalError(const std::string& what) { return core::Error("OstraPointsJournal", 1, what); }

std::string hex8(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return std::string(text, 8);
}

// Reads the text up to `end` from `text` and moves past it and `end`.
std::optional<std::string_view> take(std::string_view& text, char end) {
    const auto at = text.find(end);
    if (at == std::string_view::npos) return std::nullopt;
    auto field = text.substr(0, at);
    text.remove_prefix(at + 1);
    return field;
}

std::optional<uint64_t> number(std::string_view text) {
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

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
    for (uint64_t i = 0; i < *runCount; ++i) {
        auto index = take(body, ' ');
        auto length = take(body, '\n');
        if (!index || !length) return std::nullopt;
        auto at = number(*index);
        auto size = number(*length);
        if (!at || !size || *size > body.size()) return std::nullopt;
        record.runs.emplace_back(*at, body.substr(0, *size));
        body.remove_prefix(*size);
    }
    if (!body.empty()) return std::nullopt;
    return record;
}

}  // namespace

std::optional<BaseMark> markOf(std::string_view archive) {
    auto covered = core::KeyedArchiver::checkedBytes(archive);
    if (!covered) return std::nullopt;
    return BaseMark{std::string(archive.substr(covered->size() + kChecksumHead.size(), 8)), archive.size()};
}

std::optional<BaseMark> markOfFile(const std::filesystem::path& pointsFile) {
    std::ifstream in(pointsFile, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const auto size = static_cast<uint64_t>(in.tellg());
    if (size < kChecksumTail) return std::nullopt;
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

std::optional<std::string> pointsFileNameOf(std::string_view journalName) {
    constexpr std::string_view suffix = ".journal";
    if (journalName.size() <= suffix.size() || !journalName.ends_with(suffix)) return std::nullopt;
    return std::string(journalName.substr(0, journalName.size() - suffix.size()));
}

std::string header(const BaseMark& base, size_t runLength) {
    return std::string(kMagic) + base.checksum + " " + std::to_string(base.size) + " " + std::to_string(runLength) +
           "\n";
}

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
    framed.replace(crcAt, 8, hex8(core::crc32(std::string_view(framed).substr(bodyAt))));
    framed += '\n';
    return framed;
}

std::optional<Journal> parse(std::string_view text) {
    if (!text.starts_with(kMagic)) return std::nullopt;
    text.remove_prefix(kMagic.size());
    Journal journal;
    auto checksum = take(text, ' ');
    auto size = take(text, ' ');
    auto runLength = take(text, '\n');
    if (!checksum || checksum->size() != 8 || !size || !runLength) return std::nullopt;
    auto baseSize = number(*size);
    auto length = number(*runLength);
    if (!baseSize || !length || *length == 0) return std::nullopt;
    journal.base = {std::string(*checksum), *baseSize};
    journal.runLength = *length;
    while (!text.empty()) {
        // A record cut short or changed: a save that never finished; nothing after it counts.
        auto rest = text;
        auto crc = rest.starts_with('@') ? (rest.remove_prefix(1), take(rest, ' ')) : std::nullopt;
        auto bodySize = crc ? take(rest, '\n') : std::nullopt;
        auto bytes = bodySize ? number(*bodySize) : std::nullopt;
        if (!bytes || *bytes >= rest.size() || rest[*bytes] != '\n') {
            journal.torn = true;
            break;
        }
        const auto body = rest.substr(0, *bytes);
        auto parsed = *crc == hex8(core::crc32(body)) ? parseBody(body) : std::nullopt;
        if (!parsed) {
            journal.torn = true;
            break;
        }
        journal.records.push_back(std::move(*parsed));
        text = rest.substr(*bytes + 1);
    }
    return journal;
}

core::Status apply(const Journal& journal, std::vector<std::shared_ptr<OstraWaypoint>>& points) {
    const size_t length = journal.runLength;
    for (const auto& record : journal.records) {
        const size_t runCount = (record.pointCount + length - 1) / length;
        std::vector<std::shared_ptr<OstraWaypoint>> next = points;
        std::vector<bool> listed(runCount, false);
        next.resize(record.pointCount);
        for (const auto& [index, text] : record.runs) {
            if (index >= runCount || listed[index])
                return journalError("a record lists run " + std::to_string(index) + " out of place");
            listed[index] = true;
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
            const size_t first = index * length;
            if (decoded->size() != std::min(length, record.pointCount - first))
                return journalError("run " + std::to_string(index) + " holds " + std::to_string(decoded->size()) +
                                    " points");
            std::move(decoded->begin(), decoded->end(), next.begin() + static_cast<std::ptrdiff_t>(first));
        }
        // A run not listed must have been there whole before.
        for (size_t run = 0; run < runCount; ++run)
            if (!listed[run] && std::min((run + 1) * length, record.pointCount) > points.size())
                return journalError("a record leaves run " + std::to_string(run) + " unwritten");
        points = std::move(next);
    }
    return {};
}

}  // namespace pointsjournal

// Root arrays: the current-trip store keeps a long trip's points as one
// root array of tens of thousands of elements. One written as the archiver
// writes it is read an element at a time, from a file a piece at a time:
// neither the whole document as a tree nor the file's bytes are held whole.
#include <algorithm>
#include <array>

#include "platform/core/ArchiveElementSplitter.h"
#include "platform/core/Digest.h"
#include "platform/core/Json.h"
#include "platform/core/KeyedUnarchiver.h"

namespace core {

// An archive's bytes: in memory, or a file read a piece at a time.
class ArchiveBytes {
public:
    explicit ArchiveBytes(std::string_view memory) : memory_(memory), size_(memory.size()) {}
    explicit ArchiveBytes(const FileReader& file) : file_(&file), size_(file.size()) {}

    uint64_t size() const { return size_; }
    // All the bytes, when they are in memory.
    std::optional<std::string_view> inMemory() const {
        if (file_) return std::nullopt;
        return memory_;
    }
    // How much one piece takes: bytes in memory are one piece.
    uint64_t pieceSize() const { return file_ ? kFilePiece : std::max<uint64_t>(size_, 1); }
    // The bytes [offset, offset + length) within the size; valid until the
    // next call. nullopt when the file cannot be read (readFailed then).
    std::optional<std::string_view> piece(uint64_t offset, uint64_t length) {
        offset = std::min(offset, size_);
        length = std::min(length, size_ - offset);
        if (!file_) return memory_.substr(offset, length);
        if (!file_->read(offset, length, buffer_)) {
            readFailed_ = true;
            return std::nullopt;
        }
        return std::string_view(buffer_);
    }
    bool readFailed() const { return readFailed_; }

private:
    static constexpr uint64_t kFilePiece = 256 * 1024;
    std::string_view memory_;
    const FileReader* file_ = nullptr;
    uint64_t size_ = 0;
    std::string buffer_;
    bool readFailed_ = false;
};

namespace {

// The heads of a root array as KeyedArchiver (or the current-trip store)
// writes one, one per records mark.
constexpr std::array<std::string_view, 3> kHeads = {
    R"({"$archiver":"RLKeyedArchiver","$version":1,"$top":{"root":[)",
    R"({"$archiver":"RLKeyedArchiver","$version":1,"$records":1,"$top":{"root":[)",
    R"({"$archiver":"RLKeyedArchiver","$version":1,"$records":2,"$top":{"root":[)"};
static_assert(kRecordsMark == 2, "a head per mark");
// An element others refer to: such an archive is read whole.
constexpr std::string_view kIdMark = R"("$id":)";

// Where the elements of a root array lie: after its head, before its "]}".
struct ElementsRange {
    uint64_t begin = 0, end = 0;
};

// The elements' range of an archive exactly as the writer makes one: a
// known head, the array, "]}" and a matching checksum, and no element
// referred to by another. nullopt for anything else (and when the file
// cannot be read). One pass over the bytes.
std::optional<ElementsRange> writersRootArray(ArchiveBytes& bytes) {
    const size_t trailerSize = KeyedArchiver::checksumMember(0).size();
    if (bytes.size() < trailerSize) return std::nullopt;
    const uint64_t covered = bytes.size() - trailerSize;
    auto tail = bytes.piece(covered, trailerSize);
    if (!tail) return std::nullopt;
    const std::string trailer(*tail);
    if (!KeyedArchiver::checkedBytes(trailer)) return std::nullopt;

    uint32_t crc = 0;
    size_t headSize = 0;
    // The last bytes seen, so a mark cut by a piece's end is still found.
    std::string edge;
    for (uint64_t at = 0; at < covered;) {
        auto piece = bytes.piece(at, std::min(bytes.pieceSize(), covered - at));
        if (!piece || piece->empty()) return std::nullopt;
        if (at == 0) {
            const auto head = std::find_if(kHeads.begin(), kHeads.end(),
                                           [&](std::string_view h) { return piece->starts_with(h); });
            if (head == kHeads.end()) return std::nullopt;
            headSize = head->size();
        }
        crc = crc32(*piece, crc);
        std::string joined = edge;
        joined.append(piece->substr(0, std::min(piece->size(), kIdMark.size())));
        if (joined.find(kIdMark) != std::string::npos || piece->find(kIdMark) != std::string_view::npos)
            return std::nullopt;
        edge.append(piece->substr(piece->size() - std::min(piece->size(), kIdMark.size())));
        if (edge.size() > kIdMark.size()) edge.erase(0, edge.size() - kIdMark.size());
        at += piece->size();
    }
    if (!edge.ends_with("]}") || covered < headSize + 2) return std::nullopt;
    if (trailer != KeyedArchiver::checksumMember(crc)) return std::nullopt;
    return ElementsRange{headSize, covered - 2};
}

}  // namespace

Result<KeyedUnarchiver::Streamed> KeyedUnarchiver::streamRootArray(ArchiveBytes& bytes, RootArraySink& sink) {
    const auto range = writersRootArray(bytes);
    if (!range) return Streamed::NeedsWholeDocument;
    KeyedUnarchiver u(Json{{"$top", Json::object()}});
    ArchiveElementSplitter split;
    size_t index = 0;
    bool readable = true;
    std::optional<Error> failed;
    Json scanned;
    auto element = [&](std::string_view text) {
        // Most elements are read without a JSON tree (see scanElement).
        Result<Json> parsed = u.scanElement(text, scanned) ? Result<Json>(Json()) : parseJson(text);
        if (!parsed) {
            readable = false;  // the whole-document reader says what is wrong
            return false;
        }
        const Json& node = u.flatNode_ ? scanned : *parsed;
        const size_t at = index++;
        if (node.is_null()) return true;
        auto object = u.decodeValue(node, "root[" + std::to_string(at) + "]");
        u.clearFlat();
        if (!object) {
            std::string why = u.problems_.empty() ? "no object" : u.problems_.back();
            failed = archiveError(ArchiveError::NotAnArchive, "root element cannot be decoded: " + why);
            return false;
        }
        sink.take(std::move(object));
        return true;
    };
    bool going = true;
    if (auto memory = bytes.inMemory()) {
        // Split first, so the list of objects is made at its size.
        // One piece: every element but the last is a view of the bytes; the
        // last comes from the splitter's own buffer, so it is kept aside.
        std::vector<std::string_view> elements;
        std::string last;
        auto collect = [&](std::string_view text) {
            elements.push_back(text);
            return true;
        };
        auto collectLast = [&](std::string_view text) {
            elements.push_back(last.assign(text));
            return true;
        };
        going = split.feed(memory->substr(range->begin, range->end - range->begin), collect) &&
                split.finish(collectLast);
        if (going) sink.reserve(elements.size());
        for (size_t i = 0; going && i < elements.size(); ++i) going = element(elements[i]);
    } else {
        for (uint64_t at = range->begin; going && at < range->end;) {
            auto piece = bytes.piece(at, std::min(bytes.pieceSize(), range->end - at));
            if (!piece || piece->empty()) {
                sink.restart();
                return Streamed::NeedsWholeDocument;
            }
            going = split.feed(*piece, element);
            at += piece->size();
        }
        if (going) going = split.finish(element);
    }
    if (failed) return *failed;
    if (!readable || split.broken()) {
        sink.restart();
        return Streamed::NeedsWholeDocument;
    }
    return Streamed::Read;
}

Status KeyedUnarchiver::wholeRootArray(const Data& data, RootArraySink& sink) {
    auto opened = forReadingWithData(data);
    if (!opened) return opened.error();
    KeyedUnarchiver& u = **opened;
    const Json* root = u.find("root");
    if (!root) return archiveError(ArchiveError::NotAnArchive, "archive without a root");
    if (root->is_null()) return {};
    if (!root->is_array()) return archiveError(ArchiveError::WrongClass, "root is not an array");
    for (size_t i = 0; i < root->size(); ++i) {
        const Json& element = (*root)[i];
        if (element.is_null()) continue;
        auto object = u.decodeValue(element, "root[" + std::to_string(i) + "]");
        if (!object) {
            std::string why = u.problems_.empty() ? "no object" : u.problems_.back();
            return archiveError(ArchiveError::NotAnArchive, "root element cannot be decoded: " + why);
        }
        sink.take(std::move(object));
    }
    return {};
}

Status KeyedUnarchiver::checkClasses(const RootArraySink& sink) {
    if (sink.wrongClass) return wrongClassError(sink.wanted, *sink.wrongClass);
    return {};
}

Status KeyedUnarchiver::rootArray(const Data& data, RootArraySink& sink) {
    ArchiveBytes bytes(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    auto streamed = streamRootArray(bytes, sink);
    if (!streamed) return streamed.error();
    if (*streamed == Streamed::NeedsWholeDocument)
        if (auto read = wholeRootArray(data, sink); !read) return read;
    return checkClasses(sink);
}

Status KeyedUnarchiver::rootArrayOfFile(const fs::path& path, RootArraySink& sink) {
    if (!fileExists(path)) return archiveError(ArchiveError::NoFile, "no archive at " + path.string());
    auto file = FileReader::open(path);
    if (!file) return archiveError(ArchiveError::Unreadable, "cannot read " + path.string());
    ArchiveBytes bytes(*file);
    auto streamed = streamRootArray(bytes, sink);
    if (bytes.readFailed()) {
        sink.restart();
        return archiveError(ArchiveError::Unreadable, "cannot read " + path.string());
    }
    Status read;
    if (!streamed) {
        read = streamed.error();
    } else if (*streamed == Streamed::NeedsWholeDocument) {
        // Not of the writer's shape: read whole, as any archive.
        auto data = readArchiveFile(path);
        if (!data) return data.error();
        read = wholeRootArray(*data, sink);
    }
    if (read) read = checkClasses(sink);
    if (!read) return keptAside(path, read.error());
    return {};
}

}  // namespace core

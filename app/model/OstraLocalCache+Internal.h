#pragma once
// Shared by the current-trip store's source files (OstraLocalCache*.cpp); not
// part of its contract.
#include <cstddef>
#include <cstdint>
#include <string>

namespace localcache {

inline std::string idText(uint64_t id) { return std::to_string(id); }

// Points are joined in runs of this many: a save copies one pointer per run,
// and a changed point costs joining its run again and appending it to the journal.
inline constexpr size_t kRunLength = 64;

}  // namespace localcache

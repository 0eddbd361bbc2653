#pragma once
// Copies a folder as `cp -rp` does: the files keep their modification times.
// The photo library lists photos by those times, so a copied sample library
// shows its photos by date, as `make run` puts them there; copies stamped at
// copying would come in an order that changes with the clock's ticks.
#include <filesystem>
#include <system_error>

namespace rltest {

[[nodiscard]] inline std::error_code copyWithTimes(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(to, error);
    if (!error) fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (error) return error;
    for (auto it = fs::recursive_directory_iterator(from, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        fs::last_write_time(to / fs::relative(it->path(), from), it->last_write_time(), error);
    return error;
}

}  // namespace rltest

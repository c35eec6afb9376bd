#pragma once
// Where the targets write the files they read back: memory-backed /dev/shm when there is one, since
// the store syncs every write to disk and that would slow the search a hundredfold.
#include <filesystem>
#include <system_error>

inline std::filesystem::path scratch() {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

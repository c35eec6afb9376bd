#pragma once
// The files the targets write and read back. They live in memory-backed /dev/shm when there is one,
// since the store syncs every write to disk and that would slow the search a hundredfold.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

// A folder of this process's own for one target.
inline std::filesystem::path scratchFolder(const std::string& target) {
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    return base / ("kb-fuzz-" + target + "-" + std::to_string(::getpid()));
}

inline void writeFile(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

#pragma once
// A fresh folder of its own under the system's temporary folder, removed with everything in it when
// the object goes: a data folder for a game under test, or scene files written by a test.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace kb::test {

class TempDir {
public:
    explicit TempDir(const std::string& prefix) {
        std::string templ = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make a temporary folder " + templ);
        path_ = templ;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace kb::test

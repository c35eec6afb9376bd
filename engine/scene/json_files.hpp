#pragma once
// Reads and parses the game's JSON files once: scene reloads reuse the parsed documents.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kb {

struct JsonFile {
    std::shared_ptr<const nlohmann::json> doc;  // null when the file is missing or not valid JSON
    bool missing = false;
    std::string error;  // "FILE: reason" when doc is null
};

class JsonCache {
public:
    // Comments (// and /* */) are allowed, so level designers can annotate their files.
    const JsonFile& get(const std::filesystem::path& path);
    void clear() { files_.clear(); }

private:
    std::unordered_map<std::string, JsonFile> files_;
};

// The pointer of `key` inside the object at `pointer`.
std::string pointerTo(const std::string& pointer, std::string_view key);

}  // namespace kb

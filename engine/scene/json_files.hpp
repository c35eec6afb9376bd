#pragma once
// Reads and parses the game's JSON files once: scene reloads reuse the parsed documents.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kb {

// Deeper nesting than any real file needs is refused before it is built, so no later walk over a
// document (copies, comparisons, the scene build) can run out of stack.
inline constexpr int kMaxJsonDepth = 256;

struct JsonFile {
    std::shared_ptr<const nlohmann::json> doc;  // null when the file is missing or not valid JSON
    bool missing = false;
    std::vector<std::string> errors;  // "FILE: reason" or "FILE:POINTER: reason" when doc is null
};

// Parses JSON text as the game's files are read: comments allowed, nesting at most kMaxJsonDepth,
// a key given twice in one object is an error. `shown` names the text in the errors.
JsonFile parseJsonText(std::string_view text, const std::string& shown);

class JsonCache {
public:
    // Comments (// and /* */) are allowed, so level designers can annotate their files.
    const JsonFile& get(const std::filesystem::path& path);
    // fileInside (below), remembered with the files: a reload resolves no symbolic links again.
    bool fileInside(const std::filesystem::path& root, std::string_view name, std::filesystem::path& out,
                    std::string& why);
    void clear() {
        files_.clear();
        inside_.clear();
    }

private:
    struct Inside {
        bool ok = false;
        std::string why;
    };
    std::unordered_map<std::string, JsonFile> files_;
    std::unordered_map<std::string, Inside> inside_;
};

// The pointer of `key` inside the object at `pointer`.
std::string pointerTo(const std::string& pointer, std::string_view key);

// `name` as a file inside `root`: a relative path whose parts are not empty, "." or "..", that stays
// inside root once symbolic links are followed. On success `out` is root / name (as written, for
// messages); otherwise `why` says what is wrong.
bool fileInside(const std::filesystem::path& root, std::string_view name, std::filesystem::path& out,
                std::string& why);

}  // namespace kb

#include "engine/scene/json_files.hpp"

#include "engine/core/meta.hpp"

#include <fstream>
#include <sstream>
#include <system_error>

namespace kb {

namespace {

JsonFile readJson(const std::filesystem::path& path) {
    JsonFile out;
    const std::string shown = path.generic_string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        out.missing = true;
        out.error = shown + ": no such file";
        return out;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        out.error = shown + ": cannot read the file";
        return out;
    }
    try {
        out.doc = std::make_shared<const nlohmann::json>(
            nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true));
    } catch (const nlohmann::json::parse_error& e) {
        // what() reads "[json.exception.parse_error.101] parse error at line 3, column 7: ..."
        std::string why = e.what();
        if (auto cut = why.find("] "); why.rfind("[json.exception", 0) == 0 && cut != std::string::npos)
            why = why.substr(cut + 2);
        out.error = shown + ": " + why + " (byte " + std::to_string(e.byte) + ")";
    } catch (const nlohmann::json::exception& e) {
        out.error = shown + ": not valid JSON: " + e.what();
    }
    return out;
}

}  // namespace

const JsonFile& JsonCache::get(const std::filesystem::path& path) {
    std::string key = path.lexically_normal().generic_string();
    auto it = files_.find(key);
    if (it == files_.end()) it = files_.emplace(key, readJson(path)).first;
    return it->second;
}

std::string pointerTo(const std::string& pointer, std::string_view key) {
    std::string out = pointer;
    out += '/';
    out += jsonPointerToken(key);
    return out;
}

}  // namespace kb

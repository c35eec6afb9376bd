#include "engine/scene/json_files.hpp"

#include "engine/core/meta.hpp"

#include <fstream>
#include <sstream>
#include <system_error>

namespace kb {

using nlohmann::json;

namespace {

// Builds the document itself, so it can refuse deep nesting and repeated keys with the pointer of
// the place, which nlohmann's own builder cannot: it keeps the last of two keys without a word.
class DomBuilder : public nlohmann::json_sax<json> {
public:
    explicit DomBuilder(std::vector<std::string>& errors, const std::string& shown)
        : errors_(errors), shown_(shown) {}

    json root;

    bool null() override { return put(json(nullptr)); }
    bool boolean(bool v) override { return put(json(v)); }
    bool number_integer(number_integer_t v) override { return put(json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return put(json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return put(json(v)); }
    bool string(string_t& v) override { return put(json(std::move(v))); }
    bool binary(binary_t& v) override { return put(json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return open(json::object()); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        Level& top = stack_.back();
        if (top.value->contains(k)) {
            failed_ = true;
            errors_.push_back(shown_ + ":" + pointerTo(pointer(stack_.size() - 1, false), k) +
                              ": the key \"" + k + "\" is given twice");
        }
        // A repeated key's value goes in under a name of its own: the file is refused anyway, but
        // whatever else is wrong inside that value is still reported where it is.
        top.stored = top.value->contains(k) ? k + '\0' + std::to_string(++repeats_) : k;
        top.key = std::move(k);
        return true;  // go on, to report every repeated key of the file at once
    }
    bool parse_error(std::size_t byte, const std::string&, const nlohmann::detail::exception& e) override {
        // what() reads "[json.exception.parse_error.101] parse error at line 3, column 7: ..."
        std::string why = e.what();
        if (auto cut = why.find("] "); why.rfind("[json.exception", 0) == 0 && cut != std::string::npos)
            why = why.substr(cut + 2);
        errors_.push_back(shown_ + ": " + why + " (byte " + std::to_string(byte) + ")");
        failed_ = true;
        return false;
    }
    bool ok() const { return !failed_; }

private:
    struct Level {
        json* value;
        std::string key;     // of the value being read, in an object
        std::string stored;  // the key it is stored under
    };

    // The pointer of the value being read in the first `depth` levels; `unplaced` when that value
    // is not yet in its array.
    std::string pointer(std::size_t depth, bool unplaced) const {
        std::string p;
        for (std::size_t i = 0; i < depth; ++i) {
            const Level& l = stack_[i];
            const std::size_t index = l.value->size() - (unplaced && i + 1 == depth ? 0 : 1);
            p = l.value->is_object() ? pointerTo(p, l.key) : p + "/" + std::to_string(index);
        }
        return p;
    }
    json* place(json&& v) {
        if (stack_.empty()) {
            root = std::move(v);
            return &root;
        }
        Level& top = stack_.back();
        if (top.value->is_array()) {
            top.value->push_back(std::move(v));
            return &top.value->back();
        }
        return &((*top.value)[top.stored] = std::move(v));
    }
    bool put(json&& v) {
        place(std::move(v));
        return true;
    }
    bool open(json&& v) {
        if (static_cast<int>(stack_.size()) >= kMaxJsonDepth) {
            errors_.push_back(shown_ + ":" + pointer(stack_.size(), true) + ": nested more than " +
                              std::to_string(kMaxJsonDepth) + " levels deep");
            failed_ = true;
            return false;
        }
        json* at = place(std::move(v));
        stack_.push_back({at, {}, {}});
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }

    std::vector<std::string>& errors_;
    const std::string& shown_;
    std::vector<Level> stack_;
    int repeats_ = 0;
    bool failed_ = false;
};

JsonFile readJson(const std::filesystem::path& path) {
    JsonFile out;
    const std::string shown = path.generic_string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        out.missing = true;
        out.errors.push_back(shown + ": no such file");
        return out;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        out.errors.push_back(shown + ": cannot read the file");
        return out;
    }
    return parseJsonText(text.str(), shown);
}

}  // namespace

JsonFile parseJsonText(std::string_view text, const std::string& shown) {
    JsonFile out;
    DomBuilder dom(out.errors, shown);
    try {
        json::sax_parse(text.begin(), text.end(), &dom, nlohmann::detail::input_format_t::json,
                        /*strict=*/true, /*ignore_comments=*/true);
    } catch (const json::exception& e) {
        out.errors.push_back(shown + ": not valid JSON: " + e.what());
    }
    if (dom.ok() && out.errors.empty()) out.doc = std::make_shared<const json>(std::move(dom.root));
    return out;
}

const JsonFile& JsonCache::get(const std::filesystem::path& path) {
    std::string key = path.lexically_normal().generic_string();
    auto it = files_.find(key);
    if (it == files_.end()) it = files_.emplace(key, readJson(path)).first;
    return it->second;
}

bool JsonCache::fileInside(const std::filesystem::path& root, std::string_view name,
                           std::filesystem::path& out, std::string& why) {
    std::string key = root.generic_string();
    key += '\n';
    key += name;
    auto it = inside_.find(key);
    if (it == inside_.end()) {
        Inside answer;
        std::filesystem::path ignored;
        answer.ok = kb::fileInside(root, name, ignored, answer.why);
        it = inside_.emplace(std::move(key), std::move(answer)).first;
    }
    out = root / std::filesystem::path(std::string(name));
    if (!it->second.ok) why = it->second.why;
    return it->second.ok;
}

std::string pointerTo(const std::string& pointer, std::string_view key) {
    std::string out = pointer;
    out += '/';
    out += jsonPointerToken(key);
    return out;
}

bool fileInside(const std::filesystem::path& root, std::string_view name, std::filesystem::path& out,
                std::string& why) {
    namespace fs = std::filesystem;
    const std::string text(name);
    if (text.empty() || text.find('\0') != std::string::npos || text.find('\\') != std::string::npos) {
        why = "\"" + text + "\" is not a file name";
        return false;
    }
    const fs::path rel(text);
    if (rel.is_absolute()) {
        why = "\"" + text + "\" is an absolute path: name a file inside " + root.generic_string();
        return false;
    }
    for (const fs::path& part : rel)
        if (part.empty() || part == "." || part == "..") {
            why =
                "\"" + text + "\" leaves or wanders in its folder: write it without \".\", \"..\" or \"//\"";
            return false;
        }
    out = root / rel;
    // A symbolic link may lead anywhere; what it leads to must still be inside the folder.
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(root, ec);
    const fs::path real = ec ? fs::path() : fs::weakly_canonical(out, ec);
    if (ec) return true;  // nothing there to follow: the caller reports the missing file
    const fs::path inside = real.lexically_relative(base);
    if (inside.empty() || *inside.begin() == "..") {
        why =
            "\"" + text + "\" leads outside " + root.generic_string() + " (to " + real.generic_string() + ")";
        return false;
    }
    return true;
}

}  // namespace kb

/*
 * Reads a compiled gettext catalog into a lookup from source text to translation and serves the
 * game's texts from it. The locale settings are reduced to the name of a shipped language, or to
 * English, and use() loads the catalog for such a name into one shared state. tr(), format() and
 * number() read that state, so their results follow the last use(). A text without a translation
 * comes back unchanged. A view of a translation points into the catalog and ends with the next
 * use().
 */
#include "engine/platform/catalog.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/platform/log.hpp"

namespace kb {

namespace {

constexpr std::uint32_t kMagic = 0x950412de;

}  // namespace

bool Catalog::load(const std::filesystem::path& file, std::string& error) {
    // Cleared before anything can fail, so a failed load leaves an empty catalog instead of the
    // earlier messages.
    messages_.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return false;
    }
    const std::string data{std::istreambuf_iterator<char>(in), {}};
    bool swap = false;
    // Captures swap by reference: the magic is read unswapped, and every later call follows the
    // byte order found from it.
    auto word = [&](std::size_t at, std::uint32_t& out) {
        if (at + 4 > data.size()) return false;
        std::uint32_t v = 0;
        std::memcpy(&v, data.data() + at, 4);
        out = swap ? __builtin_bswap32(v) : v;
        return true;
    };
    std::uint32_t magic = 0, revision = 0, count = 0, sources = 0, translations = 0;
    if (!word(0, magic) || (magic != kMagic && __builtin_bswap32(magic) != kMagic)) {
        error = file.string() + ": not a message catalog (.mo)";
        return false;
    }
    swap = magic != kMagic;
    // The upper 16 bits hold the major revision: 0x00010001 gives 1 and passes, 0x00020000 gives 2
    // and is refused.
    if (!word(4, revision) || (revision >> 16) > 1 || !word(8, count) || !word(12, sources) ||
        !word(16, translations)) {
        error = file.string() + ": a catalog of an unknown revision, or cut short";
        return false;
    }
    // Each table entry is a length and an offset; the strings end in NUL. Plural forms (a NUL inside
    // the text) keep their first form: the game has no plural texts.
    auto text = [&](std::uint32_t table, std::uint32_t i, std::string& out) {
        std::uint32_t len = 0, at = 0;
        // Entries are 8 bytes, so entry 3 of a table at 28 has its length at 52 and its offset at
        // 56. The 8ull makes the sum 64-bit, as a large index would wrap in 32 bits. The >= leaves
        // room for the closing NUL: in a 100-byte file, offset 90 with length 10 is refused.
        if (!word(table + 8ull * i, len) || !word(table + 8ull * i + 4, at) ||
            static_cast<std::uint64_t>(at) + len >= data.size())
            return false;
        out.assign(data.data() + at, len);
        out.resize(std::strlen(out.c_str()));  // the first plural form
        return true;
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string source, translation;
        if (!text(sources, i, source) || !text(translations, i, translation)) {
            messages_.clear();
            error = file.string() + ": message " + std::to_string(i) + " lies outside the file";
            return false;
        }
        if (source.empty() || translation.empty()) continue;  // the header, and untranslated messages
        messages_.emplace(std::move(source), std::move(translation));
    }
    return true;
}

std::string_view Catalog::translate(std::string_view source) const {
    if (messages_.empty()) return source;
    const auto it = messages_.find(std::string(source));
    return it == messages_.end() ? source : std::string_view(it->second);
}

bool Catalog::has(std::string_view source) const {
    return messages_.count(std::string(source)) != 0;
}

namespace i18n {

namespace {

struct State {
    std::string language = "en";
    Catalog catalog;
};
State& state() {
    static State s;
    return s;
}

}  // namespace

std::string shipped(std::string_view name) {
    // Without a "." or "@" the search gives npos and substr keeps the whole name;
    // "de_AT.UTF-8@euro" becomes "de_AT".
    std::string n(name.substr(0, name.find_first_of(".@")));  // no encoding, no modifier
    if (n == "pt") n = "pt_BR";
    for (const char* l : kLanguages)
        if (n == l) return l;
    // de_AT, fr_CA, es_MX and the like take the language's catalog; pt_PT takes the Brazilian one.
    const std::string base = n.substr(0, n.find('_'));
    if (base == "pt") return "pt_BR";
    for (const char* l : kLanguages)
        if (base == l) return l;
    // Empty means that no catalog fits; fromEnvironment() tests for it to go on to its next
    // candidate.
    return "";
}

std::string fromEnvironment() {
    const auto env = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v ? v : "";
    };
    // The first of the three that is not empty wins; a variable set to an empty text counts as
    // unset.
    std::string locale = env("LC_ALL");
    if (locale.empty()) locale = env("LC_MESSAGES");
    if (locale.empty()) locale = env("LANG");
    // gettext reads LANGUAGE only when the locale is not "C": a desktop sets both.
    const std::string list = env("LANGUAGE");
    if (!list.empty() && locale != "C" && locale != "POSIX") {
        for (std::size_t at = 0; at <= list.size();) {
            // Clamping to the size handles the last entry, which has no colon after it. For
            // "fr:de" the entries start at 0 and 3, then at becomes 6 and ends the loop.
            const std::size_t end = std::min(list.find(':', at), list.size());
            const std::string one = list.substr(at, end - at);
            if (one.rfind("en", 0) == 0) return "en";  // English ahead of the rest: the player wants it
            if (const std::string s = shipped(one); !s.empty()) return s;
            at = end + 1;
        }
    }
    const std::string s = shipped(locale);
    return s.empty() ? "en" : s;
}

void use(const std::string& language, const std::filesystem::path& folder) {
    State& s = state();
    // The old catalog goes first, so choosing English or failing to load leaves no texts of the
    // previous language behind.
    s.catalog = Catalog();
    s.language = "en";
    if (language.empty() || language == "en") return;
    std::string error;
    if (!s.catalog.load(folder / language / "LC_MESSAGES" / "kerbside.mo", error)) {
        Log::error("language: " + error + "; playing in English");
        return;
    }
    // Set only after a successful load, so number() never groups digits for a language whose texts
    // are not in use.
    s.language = language;
}

std::string format(std::string_view pattern, std::initializer_list<std::string> args) {
    // The pattern is translated before the marks are filled in, so a translation may reorder or
    // repeat {1} and {2}.
    std::string out(tr(pattern));
    std::size_t k = 1;
    for (const std::string& a : args) {
        const std::string mark = "{" + std::to_string(k++) + "}";
        // The search resumes behind the inserted text; an argument that contains its own mark
        // would otherwise be replaced again without end.
        for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + a.size()))
            out.replace(at, mark.size(), a);
    }
    return out;
}

std::string number(long long n) {
    const std::string& l = state().language;
    // Languages not listed here get an empty separator, which leaves their digits ungrouped.
    const std::string group = l == "de" || l == "es" || l == "pt_BR" ? "."
                              : l == "fr" || l == "ru"               ? "\u00a0"
                                                                     : "";
    std::string digits = std::to_string(n < 0 ? -n : n);
    // Spanish leaves four-digit numbers whole (2000, 12.000).
    if (!group.empty() && !(l == "es" && digits.size() <= 4))
        for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
            digits.insert(static_cast<std::size_t>(at), group);
    return n < 0 ? "-" + digits : digits;
}

const std::string& language() {
    return state().language;
}

std::string_view tr(std::string_view source) {
    return state().catalog.translate(source);
}

}  // namespace i18n
}  // namespace kb

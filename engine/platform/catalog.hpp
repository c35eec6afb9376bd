#pragma once
// The player's language: a message catalog in gettext's .mo format (compiled from po/*.po by Debian's
// msgfmt), read by the game itself so it works in any locale (even "C") and in the browser, and can
// change while the game runs. Texts are looked up by their English source; one without a translation
// stays English.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kb {

class Catalog {
public:
    // Reads a .mo file; false with `error` naming the file and what is wrong. The catalog is left empty.
    bool load(const std::filesystem::path& file, std::string& error);
    // The translation of `source`, or `source` itself.
    std::string_view translate(std::string_view source) const;
    bool has(std::string_view source) const;
    std::size_t size() const { return messages_.size(); }
    const std::unordered_map<std::string, std::string>& messages() const { return messages_; }

private:
    std::unordered_map<std::string, std::string> messages_;
};

namespace i18n {

// The languages the game ships besides English (its source), as catalog names.
inline constexpr const char* kLanguages[] = {"de", "fr", "es", "pt_BR", "ru"};

// The language to play in from the environment, as gettext reads it: LANGUAGE (a list, first match
// wins), then LC_ALL, LC_MESSAGES and LANG; "pt" means Brazilian Portuguese; "en" when none is shipped.
std::string fromEnvironment();
// The shipped language a name means ("de_AT.UTF-8" → "de", "pt" → "pt_BR"), or "" for none.
std::string shipped(std::string_view name);

// Uses `language`'s catalog from `folder` (folder/LANG/LC_MESSAGES/kerbside.mo) from now on; "en" or
// "" for the English source. A catalog that cannot be read is logged and English is used.
void use(const std::string& language, const std::filesystem::path& folder);
// The language in use ("en" for the source).
const std::string& language();
// The translation of `source` in the language in use.
std::string_view tr(std::string_view source);
// Marks a text the player reads that a label holds in English and the UI translates as it draws it;
// tools/make_pot.py finds it by this name.
constexpr const char* text(const char* source) {
    return source;
}
// The translation of `pattern` with {1}, {2}... replaced by `args` (a translation may reorder them).
std::string format(std::string_view pattern, std::initializer_list<std::string> args);
// A whole number as the language writes it: 12000, 12.000 (German, Spanish, Portuguese), 12 000
// (French, Russian: a no-break space). English keeps plain digits, as the game's scripts read them.
std::string number(long long n);

}  // namespace i18n
}  // namespace kb

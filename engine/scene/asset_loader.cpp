// assets.json: the textures, materials and sound clips that scenes name.
#include <functional>

#include "engine/audio/audio.hpp"
#include "engine/audio/named_sounds.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/scene_loader.hpp"

namespace kb {

using nlohmann::json;

namespace {

// Checks the document and writes its entries into the World, collecting errors instead of stopping
// at the first. Each entry is parsed into locals and stored only if all of it is valid, so a bad
// entry leaves an asset loaded earlier under that name as it was. It holds references to the
// folder and the error list, which must outlive it.
class AssetReader {
public:
    AssetReader(World& world, const std::filesystem::path& dir, std::string shown,
                std::vector<std::string>& errors)
        : world_(world), dir_(dir), shown_(std::move(shown)), errors_(errors) {}

    void read(const json& doc) {
        if (!doc.is_object()) {
            errors_.push_back(shown_ + ": expected an object with \"textures\", \"materials\" and \"clips\"");
            return;
        }
        // An unknown section is reported, but the known ones are still read, so one pass shows
        // their errors too.
        for (const auto& [key, v] : doc.items())
            if (key != "textures" && key != "materials" && key != "clips")
                fail(pointerTo("", key), "unknown key \"" + key + "\"");
        // Textures first: materials name them.
        each(doc, "textures",
             [this](const std::string& name, const json& t, const std::string& p) { texture(name, t, p); });
        each(doc, "materials",
             [this](const std::string& name, const json& m, const std::string& p) { material(name, m, p); });
        each(doc, "clips",
             [this](const std::string& name, const json& c, const std::string& p) { clip(name, c, p); });
    }

private:
    // The pointer names the place inside the document, as in "assets.json:/textures/wall/file:
    // reason".
    void fail(const std::string& ptr, const std::string& reason) {
        errors_.push_back(shown_ + ":" + ptr + ": " + reason);
    }

    void each(const json& doc, const char* section,
              const std::function<void(const std::string&, const json&, const std::string&)>& fn) {
        auto it = doc.find(section);
        // A section may be left out; only one of the wrong type is an error.
        if (it == doc.end()) return;
        const std::string base = std::string("/") + section;
        if (!it->is_object()) {
            fail(base, "expected an object of named entries");
            return;
        }
        for (const auto& [name, v] : it->items()) {
            const std::string ptr = pointerTo(base, name);
            if (name.empty()) {
                fail(ptr, "an asset needs a name");
            } else if (!v.is_object()) {
                fail(ptr, "expected an object");
            } else {
                fn(name, v, ptr);
            }
        }
    }

    // Unknown keys are errors, so a misspelt key is caught instead of silently ignored.
    bool onlyKeys(const json& j, std::initializer_list<const char*> keys, const std::string& ptr) {
        // Goes through all keys before returning, and callers carry on after a false result to
        // check the values as well.
        bool ok = true;
        for (const auto& [key, v] : j.items()) {
            bool known = false;
            for (const char* k : keys) known = known || key == k;
            if (!known) {
                fail(ptr + pointerTo("", key), "unknown key \"" + key + "\"");
                ok = false;
            }
        }
        return ok;
    }

    // Fills n consecutive floats, so out must have room for them; callers pass the first component
    // of a glm vector of that size. A failure part way leaves the earlier elements written: [1, 2,
    // "x", 4] stores 1 and 2. Callers then drop the whole entry.
    bool numbers(const json& v, float* out, int n, const std::string& ptr) {
        bool ok = v.is_array() && static_cast<int>(v.size()) == n;
        // Testing ok first keeps v[i] from being read when v is not an array of the right length.
        for (int i = 0; ok && i < n; ++i) {
            ok = v[i].is_number();
            if (ok) out[i] = v[i].get<float>();
        }
        if (!ok) fail(ptr, "expected an array of " + std::to_string(n) + " numbers");
        return ok;
    }

    // A file relative to the assets folder, which must exist; kept as written.
    bool file(const json& v, std::string& out, const std::string& ptr) {
        if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
            fail(ptr, "expected a file name relative to the assets folder");
            return false;
        }
        std::filesystem::path path;
        std::string why;
        // Refuses names that are absolute, contain ".." or lead out of the folder through a link,
        // before the file itself is looked for.
        if (!fileInside(dir_, v.get_ref<const std::string&>(), path, why)) {
            fail(ptr, why);
            return false;
        }
        std::error_code ec;
        // With an error code the check does not throw; a file that cannot be examined is reported
        // as missing.
        if (!std::filesystem::is_regular_file(path, ec)) {
            fail(ptr, "no file " + path.generic_string());
            return false;
        }
        out = v.get<std::string>();
        return true;
    }

    // Loading twice updates the assets in place: components and materials hold pointers to them.
    template <class A>
    A& get(const std::string& name) {
        if (A* a = world_.asset<A>(name)) return *a;
        return world_.addAsset<A>(name);
    }

    Texture* textureNamed(const json& v, const std::string& ptr) {
        if (!v.is_string()) {
            fail(ptr, "expected the name of a texture");
            return nullptr;
        }
        // Looks in the World and not in the document, so a texture from an earlier load is found
        // too, while one refused during this read is not, and the materials naming it are then
        // reported as well.
        Texture* t = world_.asset<Texture>(v.get<std::string>());
        if (!t) fail(ptr, "no texture \"" + v.get<std::string>() + "\" in \"textures\"");
        return t;
    }

    void texture(const std::string& name, const json& j, const std::string& ptr) {
        bool ok = onlyKeys(j, {"file", "color"}, ptr);
        const bool hasFile = j.contains("file"), hasColor = j.contains("color");
        // Equal means both or neither were given. Nothing more is checked then, as there is no
        // single source to check.
        if (hasFile == hasColor) {
            fail(ptr, "a texture has either \"file\" or \"color\"");
            return;
        }
        std::string f;
        glm::vec4 c{1};
        // ok comes last so that the value is checked even after an unknown key; put first, it
        // would short-circuit and hide the second error.
        ok = (hasFile ? file(j.at("file"), f, ptr + "/file")
                      : numbers(j.at("color"), &c.x, 4, ptr + "/color")) &&
             ok;
        if (!ok) return;
        Texture& t = get<Texture>(name);
        // Both are set whichever was given, so an entry that changes from a file to a color on a
        // second load does not keep its old file.
        t.setFile(f);
        t.setColor(c);
    }

    // Keys are optional, and one left out keeps the default its local starts with. Problems only
    // clear ok, so all keys are checked before the entry is refused.
    void material(const std::string& name, const json& j, const std::string& ptr) {
        bool ok =
            onlyKeys(j, {"mainTexture", "textures", "color", "offset", "tile", "panes", "paneColor"}, ptr);
        Texture* main = nullptr;
        std::vector<std::pair<std::string, Texture*>> props;
        glm::vec4 color{1};
        glm::vec2 offset{0}, tile{0};
        glm::vec4 panes{0}, paneColor = Material("").paneColor();  // the default glass
        // An explicit null counts as no main texture, the same as leaving the key out.
        if (auto it = j.find("mainTexture"); it != j.end() && !it->is_null()) {
            main = textureNamed(*it, ptr + "/mainTexture");
            ok = main && ok;
        }
        if (auto it = j.find("textures"); it != j.end()) {
            if (!it->is_object()) {
                fail(ptr + "/textures",
                     "expected an object of texture properties, like {\"_EmissionMap\": \"bus0\"}");
                ok = false;
            } else {
                for (const auto& [prop, v] : it->items()) {
                    Texture* t = textureNamed(v, pointerTo(ptr + "/textures", prop));
                    ok = t && ok;
                    // A null texture can be stored here, but ok is false by then and the list is
                    // never applied.
                    props.emplace_back(prop, t);
                }
            }
        }
        if (auto it = j.find("color"); it != j.end()) ok = numbers(*it, &color.x, 4, ptr + "/color") && ok;
        if (auto it = j.find("offset"); it != j.end()) ok = numbers(*it, &offset.x, 2, ptr + "/offset") && ok;
        if (auto it = j.find("tile"); it != j.end()) {
            if (!numbers(*it, &tile.x, 2, ptr + "/tile")) {
                // Only a given tile has to be above 0; without the key it stays at 0, 0.
                ok = false;
            } else if (!(tile.x > 0 && tile.y > 0)) {
                fail(ptr + "/tile", "expected two sizes above 0, like [3, 3.5]");
                ok = false;
            }
        }
        if (auto it = j.find("panes"); it != j.end()) {
            if (!numbers(*it, &panes.x, 4, ptr + "/panes")) {
                // Strict comparisons refuse an empty rectangle: [0.1, 0.2, 0.9, 0.8] passes, [0.5,
                // 0, 0.5, 1] does not. Without the key the rectangle stays all zero, which could
                // not be written out explicitly.
                ok = false;
            } else if (!(0 <= panes.x && panes.x < panes.z && panes.z <= 1 && 0 <= panes.y &&
                         panes.y < panes.w && panes.w <= 1)) {
                fail(ptr + "/panes",
                     "expected a rectangle [x0, y0, x1, y1] with 0 <= x0 < x1 <= 1 and 0 <= y0 < y1 <= 1");
                ok = false;
            }
        }
        if (auto it = j.find("paneColor"); it != j.end())
            ok = numbers(*it, &paneColor.x, 4, ptr + "/paneColor") && ok;
        if (!ok) return;
        // Created only after the checks, so a refused material does not appear in the World half
        // filled.
        Material& m = get<Material>(name);
        m.setMainTexture(main);
        for (const auto& [prop, t] : props) m.setTexture(prop, t);
        // These run for keys left out too, so loading again puts such values back to their
        // defaults.
        m.setColor(color);
        m.setMainTextureOffset(offset);
        m.setTile(tile);
        m.setPanes(panes);
        m.setPaneColor(paneColor);
    }

    // Settles the sound's source first and its length second, because "duration" replaces the
    // length taken from the source.
    void clip(const std::string& name, const json& j, const std::string& ptr) {
        bool ok = onlyKeys(j, {"file", "synth", "duration"}, ptr);
        const bool hasFile = j.contains("file"), hasSynth = j.contains("synth");
        if (hasFile == hasSynth) {
            fail(ptr, "a clip has either \"file\" or \"synth\"");
            return;
        }
        std::string f, synth;
        std::shared_ptr<const Pcm> pcm;
        double duration = 0;
        if (hasFile) {
            if (file(j.at("file"), f, ptr + "/file")) {
                std::string why;
                // The file is decoded during loading, so a damaged WAV is reported here with its
                // place in the document. file() returned the name as written, hence the join with
                // dir_.
                if (auto wav = loadWav(dir_ / f, why)) {
                    pcm = std::make_shared<const Pcm>(std::move(*wav));
                    duration = pcm->seconds();
                } else {
                    fail(ptr + "/file",
                         "cannot read " + (dir_ / f).generic_string() + " as a WAV sound: " + why);
                    ok = false;
                }
            } else {
                ok = false;
            }
        } else if (!j.at("synth").is_string() || j.at("synth").get_ref<const std::string&>().empty()) {
            fail(ptr + "/synth", "expected the name of a synthesised sound");
            ok = false;
        } else if (!synthExists(j.at("synth").get_ref<const std::string&>())) {
            // Lists the known names in the message, so the author can correct the spelling from
            // it.
            std::string known;
            for (const std::string& n : synthNames()) known += (known.empty() ? "" : ", ") + n;
            fail(ptr + "/synth", "no synthesised sound \"" + j.at("synth").get<std::string>() +
                                     "\" (there are " + known + ")");
            ok = false;
        } else {
            synth = j.at("synth").get<std::string>();
            duration = synthSeconds(synth);
        }
        // Without a duration a clip lasts as long as its sound.
        if (auto it = j.find("duration"); it != j.end()) {
            // Zero is accepted and a negative length refused. The type is tested first because
            // get<double>() throws on a value such as a string.
            if (!it->is_number() || it->get<double>() < 0) {
                fail(ptr + "/duration", "expected a length in seconds (a number, 0 or more)");
                ok = false;
            } else {
                duration = it->get<double>();
            }
        }
        if (!ok) return;
        AudioClip& c = get<AudioClip>(name);
        // File, synth and samples are all written, so a clip that changes its source on a second
        // load keeps nothing of the old one.
        c.setFile(f);
        c.setSynth(synth);
        c.setDuration(duration);
        c.setPcm(std::move(pcm));  // a synthesised sound is made when it first plays
    }

    World& world_;
    const std::filesystem::path& dir_;
    std::string shown_;
    std::vector<std::string>& errors_;
};

}  // namespace

// Returns true when nothing was added to errors. False does not mean nothing was loaded: valid
// entries beside a faulty one are in the World.
bool SceneLoader::loadAssets(World& world, std::vector<std::string>& errors) {
    const std::filesystem::path path = dir_ / "assets.json";
    const JsonFile& f = cache_.get(path);
    if (f.missing) return true;  // a game without assets.json has no named assets
    // Without a document the file could not be read or parsed, and the reasons were stored with it
    // in the cache.
    if (!f.doc) {
        errors.insert(errors.end(), f.errors.begin(), f.errors.end());
        return false;
    }
    // The caller's list may already hold errors from elsewhere, so only its growth counts: 2
    // before and 2 after is a success.
    const std::size_t before = errors.size();
    AssetReader(world, dir_, path.generic_string(), errors).read(*f.doc);
    return errors.size() == before;
}

}  // namespace kb

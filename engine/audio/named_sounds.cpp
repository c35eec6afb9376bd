/*
 * Holds a table of named sound makers and the samples made from them, behind one mutex. Makers are
 * added by registerSynth(); synthesize() and synthesizeMany() make new samples at each call, while
 * sharedSynth() and prepareSynths() keep one result per name for everyone. The lock covers only
 * table access and is released before a maker runs, so a slow sound does not hold up other
 * callers.
 */
#include "engine/audio/named_sounds.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "engine/platform/web.hpp"

namespace kb {

namespace {

struct Entry {
    double seconds = 0;
    SoundMaker make;
};

// Entries are never replaced or removed, so a pointer to one stays good outside the lock.
struct Registry {
    std::mutex mutex;
    std::map<std::string, Entry, std::less<>> entries;
    // Names as they were registered; the map alone would give them sorted.
    std::vector<std::string> order;
    std::map<std::string, std::shared_ptr<const Pcm>, std::less<>> made;  // what sharedSynth() shares
};

Registry& registry() {
    static Registry r;  // made on first use, so registering from a static initialiser works
    return r;
}

const Entry* find(std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.entries.find(name);
    return it == r.entries.end() ? nullptr : &it->second;
}

[[noreturn]] void unknown(std::string_view name) {
    throw std::invalid_argument("no synthesised sound \"" + std::string(name) + "\"");
}

}  // namespace

bool registerSynth(std::string name, double seconds, SoundMaker make) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // The first registration of a name wins, which keeps pointers from find() valid.
    if (r.entries.contains(name)) return false;
    // Copied before the next line moves the name away.
    r.order.push_back(name);
    r.entries.emplace(std::move(name), Entry{seconds, std::move(make)});
    return true;
}

std::vector<std::string> synthNames() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.order;
}

bool synthExists(std::string_view name) {
    return find(name) != nullptr;
}

double synthSeconds(std::string_view name) {
    const Entry* e = find(name);
    return e ? e->seconds : 0;
}

Pcm synthesize(std::string_view name, std::uint32_t seed) {
    const Entry* e = find(name);
    if (!e) unknown(name);
    return e->make(seed);
}

std::shared_ptr<const Pcm> sharedSynth(std::string_view name) {
    // An unknown name gives null here, where synthesize() throws.
    const Entry* e = find(name);
    if (!e) return nullptr;
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        if (auto it = r.made.find(name); it != r.made.end()) return it->second;
    }
    // Made outside the lock, so sounds can be made side by side; if two threads race for one, the
    // first to finish is kept (both made the same samples).
    auto pcm = std::make_shared<const Pcm>(e->make(kSynthSeed));
    std::lock_guard lock(r.mutex);
    // If another thread got in first, emplace() leaves its entry and this returns that one.
    return r.made.emplace(std::string(name), std::move(pcm)).first->second;
}

std::vector<Pcm> synthesizeMany(const std::vector<std::string>& names, std::uint32_t seed) {
    // Every name is looked up before a thread starts: throwing with unjoined threads would end the
    // program.
    std::vector<const Entry*> entries;
    for (const std::string& n : names) {
        entries.push_back(find(n));
        if (!entries.back()) unknown(n);
    }
    std::vector<Pcm> out(names.size());
    if (web::singleThreaded()) {
        for (std::size_t i = 0; i < names.size(); ++i) out[i] = entries[i]->make(seed);
        return out;
    }
    std::vector<std::thread> workers;
    // Each worker writes only its own element of a vector already at full size, so no lock is
    // needed.
    for (std::size_t i = 0; i < names.size(); ++i)
        workers.emplace_back([&out, &entries, i, seed] { out[i] = entries[i]->make(seed); });
    for (std::thread& t : workers) t.join();
    return out;
}

void prepareSynths(const std::vector<std::string>& names) {
    Registry& r = registry();
    std::vector<std::string> todo;
    {
        // Leaves unknown, finished and repeated names out: "a", "a", "b" with "b" already made
        // gives just "a". So synthesizeMany() meets no unknown name.
        std::lock_guard lock(r.mutex);
        for (const std::string& n : names)
            if (r.entries.contains(n) && !r.made.contains(n) &&
                std::find(todo.begin(), todo.end(), n) == todo.end())
                todo.push_back(n);
    }
    // Called with the lock released, since find() takes the same mutex and it is not recursive.
    std::vector<Pcm> pcms = synthesizeMany(todo);
    std::lock_guard lock(r.mutex);
    // A sound that sharedSynth() finished meanwhile stays, so pointers already handed out remain
    // the shared ones.
    for (std::size_t i = 0; i < todo.size(); ++i)
        r.made.emplace(todo[i], std::make_shared<const Pcm>(std::move(pcms[i])));
}

}  // namespace kb

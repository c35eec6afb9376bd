#pragma once
// Takes away the test's access to files for as long as the guard lives: each path gets a mode, and a
// test run by root, whom modes do not stop, runs as the user nobody meanwhile. Everything is put back
// when the guard goes. usable() is false (skip the test) when root cannot become nobody.
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

namespace kb::test {

class Denied {
public:
    using Modes = std::vector<std::pair<std::filesystem::path, std::filesystem::perms>>;

    explicit Denied(const Modes& modes) {
        for (const auto& [path, mode] : modes) {
            before_.emplace_back(path, std::filesystem::status(path).permissions());
            std::filesystem::permissions(path, mode);
        }
        if (geteuid() == 0) {
            constexpr uid_t kNobody = 65534;
            usable_ = setegid(kNobody) == 0 && seteuid(kNobody) == 0;
            asNobody_ = true;
        }
    }
    ~Denied() { lift(); }
    Denied(const Denied&) = delete;
    Denied& operator=(const Denied&) = delete;

    bool usable() const { return usable_; }

    // Gives the access back before the guard goes.
    void lift() {
        if (asNobody_) {
            if (seteuid(0) != 0 || setegid(0) != 0) std::abort();
            asNobody_ = false;
        }
        for (const auto& [path, mode] : before_) std::filesystem::permissions(path, mode);
        before_.clear();
    }

private:
    Modes before_;
    bool usable_ = true;
    bool asNobody_ = false;
};

}  // namespace kb::test

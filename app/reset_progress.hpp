#pragma once
// Starting over: after the player says yes, the stored progress (cash, levels, profile) is moved aside,
// never deleted, so the next start is a new game and the old one can still be put back by hand.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace kb::app {

// Asks the question; nullopt when it cannot be asked this way.
using Ask = std::function<std::optional<bool>(const std::string& question)>;

// A running game holds its data folder (a shared lock on its kerbside.lock, which the system lets go
// when the process ends, however it ends); a reset needs the folder to itself. Two games may share it.
class DataFolderLock {
public:
    DataFolderLock() = default;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();
    // Shared: false (and the reason) only when the lock file cannot be made; a game starts anyway.
    bool share(const std::filesystem::path& dataDir, std::string& error);
    // Alone: false when a game holds the folder, or the lock file cannot be made (see `error`).
    bool own(const std::filesystem::path& dataDir, std::string& error);
    static constexpr const char* kFileName = "kerbside.lock";

private:
    bool take(const std::filesystem::path& dataDir, int how, std::string& error);
    int fd_ = -1;
};

// Moves the store of `dataDir` aside once `ask` (or, when it cannot ask, a "yes" typed on `in`) agrees.
// Refused while a game runs on the folder. Reports on `out` and `err`; returns the process's exit
// status (0 also when the player said no or there was nothing to reset, 1 when the store could not be
// moved or a game holds the folder).
int resetProgress(const std::filesystem::path& dataDir, const Ask& ask, std::istream& in, std::ostream& out,
                  std::ostream& err);

}  // namespace kb::app

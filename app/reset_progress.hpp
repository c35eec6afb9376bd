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

// Moves the store of `dataDir` aside once `ask` (or, when it cannot ask, a "yes" typed on `in`) agrees.
// Reports on `out` and `err`; returns the process's exit status (0 also when the player said no or
// there was nothing to reset, 1 when the store could not be moved).
int resetProgress(const std::filesystem::path& dataDir, const Ask& ask, std::istream& in, std::ostream& out,
                  std::ostream& err);

}  // namespace kb::app

#include "app/reset_progress.hpp"

#include <istream>
#include <ostream>

#include "engine/store/prefs.hpp"

namespace kb::app {

int resetProgress(const std::filesystem::path& dataDir, const Ask& ask, std::istream& in, std::ostream& out,
                  std::ostream& err) {
    const std::filesystem::path file = PrefsStore::fileIn(dataDir);
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
        out << "kerbside: there is no stored progress in " << dataDir.string() << ": nothing to reset\n";
        return 0;
    }
    const std::string question = "Start over?\n\nYour cash, levels and driver profile in " +
                                 dataDir.string() +
                                 " are moved aside (kept, not deleted),\nand the next start is a new game.";
    std::optional<bool> yes = ask ? ask(question) : std::nullopt;
    if (!yes) {
        out << question << "\nType yes to start over: " << std::flush;
        std::string answer;
        std::getline(in, answer);
        yes = answer == "yes";
    }
    if (!*yes) {
        out << "kerbside: your progress is kept as it was\n";
        return 0;
    }
    std::string error;
    const auto aside = PrefsStore::moveAside(file, "reset", error);
    if (!aside) {
        if (error.empty()) error = "it is no longer there";
        err << "kerbside: cannot move the stored progress " << file.string() << " aside: " << error << "\n";
        return 1;
    }
    out << "kerbside: your progress was moved to " << aside->string() << "; the next start is a new game\n";
    return 0;
}

}  // namespace kb::app

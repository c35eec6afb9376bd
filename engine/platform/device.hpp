#pragma once

// Facts about the device the game runs on, and opening web links in the user's browser.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

// Total memory of the machine in MB, or the value given to setSystemMemoryOverrideMB.
int systemMemoryMB();
// Pretends the machine has `mb` MB (the --device-ram option); negative values count as 0.
void setSystemMemoryOverrideMB(int mb);
void clearSystemMemoryOverride();
// The pretended size, if one is set.
std::optional<int> systemMemoryOverride();

// Starts the program that shows a link. Gets a URL that already passed the checks of openLink.
using LinkOpener = std::function<bool(const std::string& url)>;

// Opens an http:// or https:// URL without waiting for the browser. Any other scheme, and URLs
// holding spaces or control characters, are refused with an error log line. Returns whether the
// link was handed to the opener and it reported success.
bool openLink(std::string_view url);
// Replaces the opener (tests use one that records); an empty function restores xdg-open.
void setLinkOpener(LinkOpener opener);
// The opener in use; empty while it is xdg-open.
LinkOpener linkOpener();
// The URLs openLink handed to an opener that reported success, oldest first.
std::vector<std::string> openedLinks();
void clearOpenedLinks();

}  // namespace kb

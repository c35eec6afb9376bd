#pragma once
// A widget header that drags the JSON library into every file that includes it.
#include <nlohmann/json.hpp>

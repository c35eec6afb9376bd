#pragma once
// Scene arrays are indexed by numbers that come from data (the stored livery, the level number, the
// stop tables). An index the scene's array does not cover is a scene fault: it is reported and the
// one action that needed it is skipped, and the script goes on.
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/log.hpp"

namespace kb::game {

// The element at `index`, or null after an error naming the field ("Gameplay003.posstions") and index.
template <class T>
const T* element(const std::vector<T>& array, long long index, std::string_view field) {
    if (index >= 0 && static_cast<unsigned long long>(index) < array.size())
        return &array[static_cast<std::size_t>(index)];
    Log::error(std::string(field) + "[" + std::to_string(index) + "]: no such element (the scene gives " +
               std::to_string(array.size()) + "); skipped");
    return nullptr;
}

}  // namespace kb::game

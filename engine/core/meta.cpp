/*
 * Finds described types and their members, and turns C++ types and JSON keys into text. Both
 * registry maps lead to the same TypeInfo: byName_ owns it, byType_ only points at it.
 */
#include "engine/core/meta.hpp"

#include <cxxabi.h>

#include <cstdlib>

namespace kb {

const FieldInfo* TypeInfo::field(const std::string& n) const {
    // The result points into the vector, so adding a field later can invalidate it.
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::operation(const std::string& n) const {
    for (const auto& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

TypeRegistry& TypeRegistry::get() {
    static TypeRegistry r;
    return r;
}

const TypeInfo* TypeRegistry::find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::find(const std::type_index& t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    for (const auto& [n, t] : byName_) out.push_back(t.get());
    return out;
}

std::string componentTypeName(const std::type_info& t) {
    if (const TypeInfo* info = TypeRegistry::get().find(std::type_index(t))) return info->name;
    int status = 0;
    char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    // An unregistered type gets its demangled name, or the raw one if that fails. The buffer comes
    // from malloc, hence free(), which accepts null.
    std::string s = status == 0 && d ? d : t.name();
    std::free(d);
    if (s.rfind("kb::", 0) == 0) s = s.substr(4);
    return s;
}

std::string deadTypeName(const std::type_info& t) {
    return componentTypeName(t);
}

std::string jsonPointerToken(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    // One pass, so an escape's own "~" is not escaped again: "a/b~c" becomes "a~1b~0c".
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

}  // namespace kb

#pragma once
// Number fields that scene data must keep in range: a mass above zero, a drag or a radius not below it.
// A value out of range is a load error at its place in the file, not a body that explodes later.
#include "engine/core/meta.hpp"

namespace kb {

enum class Bound { Positive, NonNegative };

template <Bound B>
struct BoundedFloat {
    float value = 0;
};
using PositiveFloat = BoundedFloat<Bound::Positive>;
using NonNegativeFloat = BoundedFloat<Bound::NonNegative>;

template <Bound B>
struct FieldTraits<BoundedFloat<B>, void> {
    static constexpr bool plain = true;
    static constexpr const char* kind = B == Bound::Positive ? "number above 0" : "number not below 0";
    static bool accepts(const json& j) {
        if (!j.is_number()) return false;
        double v = j.get<double>();
        return B == Bound::Positive ? v > 0 : v >= 0;
    }
    static void convert(const json& j, BoundedFloat<B>& v) { v.value = j.get<float>(); }
    static bool fromJson(const json& j, BoundedFloat<B>& out, BindContext& ctx) {
        if (!accepts(j)) {
            ctx.error(std::string("expected a ") + kind);
            return false;
        }
        convert(j, out);
        return true;
    }
    static json toJson(const BoundedFloat<B>& v) { return v.value; }
    static Target target(const BoundedFloat<B>& v, std::optional<std::size_t>) {
        Target t;
        t.plain = json(v.value);
        return t;
    }
};

}  // namespace kb

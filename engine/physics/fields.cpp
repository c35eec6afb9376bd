/*
 * Reads and writes range-checked floats as plain JSON numbers, with one codec per bound, picked at
 * run time by boundedFloatCodec().
 */
#include "engine/physics/fields.hpp"

#include "engine/core/field_json.hpp"

namespace kb {

namespace {

template <Bound B>
struct BoundedJson {
    static constexpr const char* kind = B == Bound::Positive ? "number above 0" : "number not below 0";
    // Zero is where the bounds differ: Positive refuses it, NonNegative takes it.
    static bool accepts(const json& j) {
        if (!j.is_number()) return false;
        double v = j.get<double>();
        return B == Bound::Positive ? v > 0 : v >= 0;
    }
    // A refused value is reported through ctx and leaves out untouched, so the field keeps what it
    // held.
    static bool fromJson(const json& j, BoundedFloat<B>& out, BindContext& ctx) {
        if (!accepts(j)) {
            ctx.error(std::string("expected a ") + kind);
            return false;
        }
        out.value = j.get<float>();
        return true;
    }
    static json toJson(const BoundedFloat<B>& v) { return v.value; }
};

}  // namespace

const FieldCodec& boundedFloatCodec(bool positive) {
    if (positive) return codecOf<PositiveFloat, BoundedJson<Bound::Positive>>();
    return codecOf<NonNegativeFloat, BoundedJson<Bound::NonNegative>>();
}

}  // namespace kb

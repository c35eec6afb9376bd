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

// The codec of a number field that must be above 0 (positive) or not below 0.
const FieldCodec& boundedFloatCodec(bool positive);

template <Bound B>
struct FieldTraits<BoundedFloat<B>, void> {
    static constexpr bool plain = true;
    static const FieldCodec& codec() { return boundedFloatCodec(B == Bound::Positive); }
};

}  // namespace kb

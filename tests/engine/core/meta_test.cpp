// Plain field values from scene files and scripts: what each field type accepts.
#include "engine/core/meta.hpp"
#include "engine/core/field_json.hpp"

#include <gtest/gtest.h>

namespace kb {
namespace {

TEST(FieldTraits, IntegersMustBeWholeAndFitIn32Bits) {
    struct Case {
        const char* json;
        bool accepted;
    } cases[] = {
        {"3", true},           {"-7", true},          {"4.0", true},   {"2147483647", true},
        {"-2147483648", true}, {"2147483648", false}, {"5e9", false},  {"-1e300", false},
        {"2.5", false},        {"\"3\"", false},      {"true", false}, {"null", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FieldTraits<int>::codec().accepts(json::parse(c.json)), c.accepted) << c.json;
}

}  // namespace
}  // namespace kb

#pragma once
// Membership and range checks on integer codes: motion states, parts, types.

#include <algorithm>
#include <cstdint>
#include <initializer_list>

// True when value is one of values.
inline bool isOneOf(const int32_t value, const std::initializer_list<int32_t> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// True when first <= state <= last.
inline bool isStateIn(const int32_t state, const int32_t first, const int32_t last) {
    return state >= first && state <= last;
}

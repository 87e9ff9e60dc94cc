#pragma once
#include <cmath>
#include <type_traits>

// Commands read their numbers with "%f", which also takes "nan" and "inf": a value that is no
// finite number is refused as the command's error instead of reaching the game.

template <typename T>
bool scannedValueFinite(const T value) {
    if constexpr (std::is_same_v<T, float*>) {
        return std::isfinite(*value);
    } else if constexpr (std::is_same_v<T, double*>) {
        return std::isfinite(*value);
    } else {
        return true;
    }
}

// True when every float or double the arguments point at is finite; other arguments pass.
template <typename... T>
bool scannedValuesFinite(const T... values) {
    return (scannedValueFinite(values) && ...);
}

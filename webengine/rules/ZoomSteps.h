#pragma once

#include <QtGlobal>

#include <array>

// The zoom levels that browsers step through (25 % to 500 %), the same the
// engine itself uses for Ctrl+wheel, so keys and wheel meet on one scale.
namespace ZoomSteps {

inline constexpr std::array<qreal, 17> factors = {
    0.25, 1.0 / 3.0, 0.5,  2.0 / 3.0, 0.75, 0.8, 0.9, 1.0, 1.1,
    1.25, 1.5,       1.75, 2.0,       2.5,  3.0, 4.0, 5.0,
};
inline constexpr qreal normal = 1.0;

// The first step above `current`, or the largest step if there is none.
qreal larger(qreal current);
// The last step below `current`, or the smallest step if there is none.
qreal smaller(qreal current);

} // namespace ZoomSteps

#include "webengine/rules/ZoomSteps.h"

namespace ZoomSteps {

namespace {

// The engine keeps zoom as a logarithmic level, so a factor comes back
// from it a little off; nearer than this counts as the same step.
constexpr qreal tolerance = 0.001;

} // namespace

qreal larger(qreal current)
{
    for (qreal step : factors) {
        if (step > current + tolerance)
            return step;
    }
    return factors.back();
}

qreal smaller(qreal current)
{
    for (auto step = factors.rbegin(); step != factors.rend(); ++step) {
        if (*step < current - tolerance)
            return *step;
    }
    return factors.front();
}

} // namespace ZoomSteps

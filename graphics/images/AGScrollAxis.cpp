#include "graphics/images/AGScrollAxis.h"

#include <cmath>

namespace {

// A visible length within this fraction of the page's keeps the tiles.
constexpr double kSameLength = 1e-5;
// Scrolls of up to this many pages keep the tiles.
constexpr double kMaxPages = 2.0;

}  // namespace

AGRect AGScrollAxis::Moved(AGRect r, double by) const
{
    if (IsVertical()) {
        r.y1 += by;
        r.y2 += by;
    } else {
        r.x1 += by;
        r.x2 += by;
    }
    return r;
}

bool AGScrollAxis::PagesOff(AGRect const& page, AGRect const& visible, double* pages) const
{
    double const length = Length(page);
    // Written so that a length or a start that is not a number fails too.
    if (!(std::fabs(length - Length(visible)) < kSameLength * std::fabs(length)))
        return false;
    double const off = (Start(page) - Start(visible)) / length;
    if (!(off >= -kMaxPages && off <= kMaxPages))
        return false;
    *pages = off;
    return true;
}

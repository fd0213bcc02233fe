// Where a rule bar's ticks go and which carry labels.
//
// A linear axis steps by a power of ten chosen from the width of a label,
// with 1, 2, 5 or 10 ticks per label; a logarithmic axis spanning more than
// a decade ticks every unit of a decade, or labels every few decades. The
// walks stop when the step no longer moves the value (a tiny page far from
// 0) and after px / 2 + 2 ticks, so no page can make them run away.

#include "graphics/rulebars/AGRulebarRender.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kSubTickCount[10] = {1, 2, 5, 5, 5, 10, 10, 10, 10, 10};

// A whole number of pixels from a computed double, kept within int.
int ToInt(double v)
{
    if (!(v == v))
        return 0;
    return int(std::clamp(v, -1e9, 1e9));
}

class TickWalk
{
public:
    TickWalk(AGRulebarStyle const& style, double m0, double pxPerMap, double px, ATArray<LRulerTick>* ticks)
        : fStyle(style), fM0(m0), fPxPerMap(pxPerMap), fLimit(px / 2.0 + 2.0), fTicks(ticks)
    {
        fTicks->Reserve(unsigned(std::min(px / 8.0, 4096.0)));
    }

    // Adds a tick at ruler value v; false once the walk has made its
    // largest number of ticks.
    bool Add(double v, char const* label)
    {
        if (double(fTicks->Count()) >= fLimit)
            return false;
        LRulerTick tick;
        tick.position = double(ToInt(std::floor((fStyle.FuncRulerToMapUnit(v) - fM0) * fPxPerMap + 0.5)));
        std::snprintf(tick.label, sizeof tick.label, "%s", label);
        fTicks->Push(tick);
        return true;
    }

    // The label of a logarithmic tick: a power of ten from a million on.
    AKString LogLabel(double v) const
    {
        if (v >= 1e6) {
            char text[24];
            std::snprintf(text, sizeof text, "10e%d", ToInt(std::floor(std::log10(v))));
            return AKString(text);
        }
        return fStyle.GetFormattedStringOfRulerValue(v, 0);
    }

private:
    AGRulebarStyle const& fStyle;
    double fM0;
    double fPxPerMap;
    double fLimit;
    ATArray<LRulerTick>* fTicks;
};

void LogarithmicTicks(TickWalk& walk, AGRulebarStyle const& style, double r0, double r1, double pxPerMap, double digit)
{
    double const decade = (style.FuncRulerToMapUnit(10000.0) - style.FuncRulerToMapUnit(1000.0)) * pxPerMap;
    double const need = std::max(40, ToInt(std::floor(digit * 5 * 1.5 + 0.5)));
    double const ratio = need / decade;
    if (ratio < 0.4) {
        // Wide decades: every unit of every decade, labels at 1 and at 5.
        double const last = std::pow(10.0, std::ceil(std::log10(r1)));
        for (double d = std::pow(10.0, std::floor(std::log10(r0))); d <= last; d *= 10.0) {
            for (int j = 1; j <= 9; ++j) {
                bool const labelled = j == 1 || (j == 5 && 5.0 * d < 1e6);
                if (!walk.Add(j * d, labelled ? walk.LogLabel(j * d).c_str() : ""))
                    return;
            }
            if (d * 10.0 == d)
                return;
        }
        return;
    }
    // One label every p decades, unlabelled ticks at the decades between.
    int const p = ToInt(std::clamp(std::ceil(ratio), 1.0, 6.0));
    double const base = std::pow(10.0, p);
    double v = std::pow(base, std::floor(std::log10(r0) / p));
    double const last = std::pow(base, std::ceil(std::log10(r1) / p));
    while (v <= last) {
        if (!walk.Add(v, walk.LogLabel(v).c_str()) || v * 10.0 == v)
            return;
        v *= 10.0;
        for (int i = 1; i < p; ++i) {
            if (!walk.Add(v, ""))
                return;
            v *= 10.0;
        }
    }
}

void LinearTicks(TickWalk& walk, AGRulebarStyle const& style, double r0, double r1, double px, double digit)
{
    int const k = ToInt(std::floor(std::log10(r1 - r0)));
    double const step0 = std::pow(10.0, k - 1);
    int const decimals = std::clamp(1 - k, 0, 6);
    double const n = double(style.GetFormattedStringOfRulerValue(r1, decimals).Length());
    double const need = std::max(40, ToInt(std::floor(digit * n * 1.5 + 0.5)));
    // Steps of step0 per label width.
    int const c = ToInt(std::floor(((r1 - r0) / step0) / (px / need)));
    double step = step0;
    int sub = kSubTickCount[std::clamp(c, 0, 9)];
    if (c >= 100) {
        step = 100.0 * step0;
        sub = kSubTickCount[std::min(c / 100, 9)];
    } else if (c >= 10) {
        step = 10.0 * step0;
        sub = kSubTickCount[std::min(c / 10, 9)];
    }
    // Labelled values are counted in label steps rather than summed, so that
    // the last one, at or past the bar's end, is not lost to rounding: a
    // tile of a longer strip draws the part of its label that reaches in.
    double const labelStep = sub * step;
    double const last = std::ceil(r1 / labelStep);
    for (double n = std::floor(r0 / labelStep); n <= last; n += 1.0) {
        double const v = n * labelStep;
        if (!walk.Add(v, style.GetFormattedStringOfRulerValue(v == 0.0 ? 0.0 : v, decimals).c_str()))
            return;
        // A step below half the spacing of the numbers at v moves nothing.
        if (v + step == v || n + 1.0 == n)
            return;
        for (int i = 1; i < sub; ++i) {
            if (!walk.Add(v + i * step, ""))
                return;
        }
    }
}

}  // namespace

void AGRulebarRender::ComputeTicks(AGRulebarStyle const& style, AGSize const& size, AGInterval const& visible,
                                   double digitWidth, ATArray<LRulerTick>* ticks)
{
    ticks->Clear();
    double const m0 = visible.beg, m1 = visible.end;
    if (!(size.width > 0.0) || !(size.height > 0.0) || !(m0 < m1))
        return;
    double const wp = std::floor(size.width + 0.5);
    double const pxPerMap = wp / (m1 - m0);

    // The ruler range, brought back once through the map units (which lifts
    // a logarithmic axis's values below 1 to 1).
    double const r0 = std::clamp(style.FuncMapToRulerUnit(m0), -1e18, 1e18);
    double const r1 = std::clamp(style.FuncMapToRulerUnit(m1), -1e18, 1e18);
    double const back0 = style.FuncRulerToMapUnit(r0), back1 = style.FuncRulerToMapUnit(r1);
    double const ruler0 = style.FuncMapToRulerUnit(back0), ruler1 = style.FuncMapToRulerUnit(back1);
    double const px =
        std::floor((style.FuncRulerToMapUnit(ruler1) - style.FuncRulerToMapUnit(ruler0)) * wp / (m1 - m0) + 0.5);
    // Under one pixel (or not a number) there is nothing to draw.
    if (!(px >= 1.0) || !(ruler1 > ruler0) || !std::isfinite(ruler1 - ruler0))
        return;
    double const digit = std::ceil(digitWidth);

    TickWalk walk(style, m0, pxPerMap, px, ticks);
    if (style.GetFormat() == kAGRulebarFormatLogarithmic && ruler1 - ruler0 > 10.0 * ruler0)
        LogarithmicTicks(walk, style, ruler0, ruler1, pxPerMap, digit);
    else
        LinearTicks(walk, style, ruler0, ruler1, px, digit);
}

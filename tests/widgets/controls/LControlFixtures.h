#pragma once

// Fixtures of the control tests: an OSMesa view (the controls make GL paths
// as they are built), a renderer of the same size on the fake clock, a
// delegate that records messages, scripted touches and wheel gestures, and
// frames drawn and read back.

#include "tests/support/EnvironmentSkip.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValue.h"

#include "tests/graphics/support/AGLMesaContext.h"
#include "tests/support/ShippedResources.h"
#include "tests/widgets/controls/LShippedResourcesEnvironmentRegistered.h"
#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// The text of a four-character code.
inline std::string LCodeText(unsigned int code)
{
    return std::string{char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

class LControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!mesa.IsReady())
            ORVEL_SKIP_FOR_ENVIRONMENT() << "no OSMesa context";
    }

    // The renderer delivers a touch at window point p, a little later.
    void Touch(LTouchState state, AGPoint p, LKeyModifier mods = 0, unsigned int clicks = 1)
    {
        services.now += 0.01;
        renderer.DoTouchEvent(state, clicks, mods, p, services.now);
    }
    // Down at a, drags to each point of path, up at the last.
    void Click(AGPoint p)
    {
        Touch(kLTouchDown, p);
        Touch(kLTouchUp, p);
    }
    void Wheel(AGPoint delta, AGPoint p, LKeyModifier mods = 0)
    {
        services.now += 0.01;
        renderer.DoWheelEvent(delta, false, mods, p, services.now);
    }
    // Frames of the schedule for that many seconds, one every 10 ms.
    void Run(double seconds)
    {
        double const end = services.now + seconds;
        while (services.now < end - 1e-9) {
            services.now += 0.01;
            renderer.DoScheduleAll(services.now, 0);
        }
    }
    AGLPixels Draw()
    {
        AGLContext context(static_cast<AGLNativePort*>(nullptr), AGSize{double(mesa.Width()), double(mesa.Height())});
        context.options = 0;
        renderer.DrawRenderer(context);
        return mesa.Read();
    }

    std::vector<std::string> Codes() const
    {
        std::vector<std::string> codes;
        for (LRecordedMessage const& m : delegate.messages)
            codes.push_back(LCodeText(m.code));
        return codes;
    }
    unsigned int CountOf(char const* code) const
    {
        unsigned int n = 0;
        for (std::string const& c : Codes())
            n += c == code ? 1 : 0;
        return n;
    }

    AGLMesaContext mesa{200, 100};
    AGLStartedLayer layer;
    LFakeServices services;
    LTestRenderer renderer{200.0, 100.0};
    LRecordingDelegate delegate;
};

inline AKValue LReal(double x)
{
    AKValue v;
    v.SetasFloat(x);
    return v;
}
inline AKValue LInt(long long x)
{
    AKValue v;
    v.SetasInteger(x);
    return v;
}
inline AKValue LText(char const* s)
{
    AKValue v;
    v.SetasAKString(AKString(s));
    return v;
}
inline AKValue LBool(bool b)
{
    AKValue v;
    v.SetasBool(b);
    return v;
}

inline AKDictionary LStyle(std::initializer_list<std::pair<char const*, AKValue>> entries)
{
    AKDictionary d;
    for (auto const& e : entries)
        d.SetValue(AKString(e.first), e.second);
    return d;
}

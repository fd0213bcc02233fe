#pragma once

// Fixtures of the slate tests: services with the geometry preferences, a
// layer that draws nothing of its own, a content panel with a size wish,
// and a scene: a renderer of 900 x 600 with its layer, a clock moved by the
// test and touches fed through the renderer.

#include "widgets/geometry/LGeoPlace.h"
#include "widgets/slates/LLayerSlates.h"
#include "widgets/slates/LSlate.h"

#include "tests/widgets/support/LWidgetFixtures.h"

#include <cmath>
#include <string>
#include <vector>

class LSlateServices : public LFakeServices
{
public:
    unsigned int GetPrefBackgroundGridStep() const override { return grid; }
    unsigned int GetPrefLayerConstraint() const override { return layerPref; }
    unsigned int GetPrefSlateConstraint() const override { return slatePref; }

    unsigned int grid = 10;
    unsigned int layerPref = 0;
    unsigned int slatePref = 0;
};

class LTestLayer : public LLayerSlates
{
public:
    using LLayerSlates::LLayerSlates;
    void DrawPanelSelf(AGLContext const&) const override {}
};

class LTestContent : public LPanelForSlate
{
public:
    LTestContent(LPanelForSlate* parent, AGSize wish) : LPanelForSlate(parent, 0), wish(wish) {}
    AGSize GetPanelExpectedSizeSelf() const override { return wish; }
    AGSize wish;
};

// Every slate option a hand gesture needs.
constexpr unsigned int kTestSlateAllGestures =
    kLSlateOptionMovable | kLSlateOptionResizeH | kLSlateOptionResizeV | kLSlateOptionScalable | kLSlateOptionRotatable;

// A four-character code as text, for readable failures.
inline std::string CodeText(unsigned int code)
{
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i)
        s[i] = char((code >> (24 - 8 * i)) & 0xff);
    return s;
}

inline std::vector<std::string> Codes(std::vector<LRecordedMessage> const& messages)
{
    std::vector<std::string> codes;
    for (LRecordedMessage const& m : messages)
        codes.push_back(CodeText(m.code));
    return codes;
}

inline bool IsFinite(LGeoPlace const& p)
{
    return std::isfinite(p.origin.x) && std::isfinite(p.origin.y) && std::isfinite(p.zoom) &&
           std::isfinite(p.rotation) && std::isfinite(p.anchor.x) && std::isfinite(p.anchor.y);
}

class LSlateScene
{
public:
    LSlateScene()
    {
        LGeoPlaceForgetGridStep();
        layer = new LTestLayer(renderer.GetMainPanel(), 0);
        layer->SetLayerViewedSize(AGSize{900.0, 600.0}, false);
        layer->SetDelegate(&layerDelegate);
    }

    // A slate of that size centred on a layer point, its messages recorded.
    LSlate* AddSlate(AGSize size, AGPoint origin, unsigned int options, int userID = 0, int proof = 0)
    {
        auto* slate = new LSlate(layer, proof, size, kAGNullRect, options, AKString("Slate"));
        slate->SetSlatePlace(LGeoPlace{origin, 1.0, 0.0, AGPoint{size.width * 0.5, size.height * 0.5}});
        slate->SetUserID(userID);
        slate->SetDelegate(&slateDelegate);
        return slate;
    }

    void Frame()
    {
        services.now += 1.0 / 60.0;
        renderer.DoScheduleAll(services.now, 0);
    }
    void Run(double seconds)
    {
        double const end = services.now + seconds;
        while (services.now < end)
            Frame();
    }
    // A touch state at a window point, a little later than the last one.
    void Touch(LTouchState state, AGPoint p, double later = 0.1)
    {
        services.now += later;
        renderer.DoTouchEvent(state, state == kLTouchRepeatedClick ? 2 : 1, 0, p, services.now);
    }
    // Down, drags in slow steps (no skate), up.
    void Drag(AGPoint from, std::vector<AGPoint> const& through)
    {
        Touch(kLTouchDown, from);
        for (AGPoint const& p : through)
            Touch(kLTouchDrag, p);
        Touch(kLTouchUp, through.empty() ? from : through.back());
    }

    // The delegates outlive the panels that tell them.
    LRecordingDelegate layerDelegate;
    LRecordingDelegate slateDelegate;
    LSlateServices services;
    LTestRenderer renderer{900.0, 600.0};
    LTestLayer* layer = nullptr;
};

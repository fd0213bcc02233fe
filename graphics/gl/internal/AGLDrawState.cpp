/*
 * Switches GL state on for the length of one draw and records each switch in a flag, from which
 * the destructor undoes them when the object's scope ends. Beside it stand helpers that tint and
 * set colours and that load a draw's transform onto the matrix stack.
 */
#include "graphics/gl/internal/AGLDrawState.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/internal/AGLOpenGL.h"

#include <cmath>
#include <cstring>

namespace {

// Whether the driver names the multisample filter hint (Mesa does not).
// Asked once with a context current; every view runs on the same driver.
bool HasMultisampleFilterHint()
{
    static int known = -1;
    if (known < 0) {
        char const* extensions = reinterpret_cast<char const*>(glGetString(GL_EXTENSIONS));
        // A null string is not remembered, so the next call asks again; a real answer is kept as 0
        // or 1.
        if (extensions == nullptr)
            return false;
        known = std::strstr(extensions, "GL_NV_multisample_filter_hint") != nullptr ? 1 : 0;
    }
    return known == 1;
}

}  // namespace

AGLDrawState::~AGLDrawState()
{
    // Only the enables and the texture binding are undone; the blend function and the hints stay
    // as last set, so a draw that blends has to choose its own function.
    if (fStipple)
        glDisable(GL_POLYGON_STIPPLE);
    if (fTexture) {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
    if (fBlend)
        glDisable(GL_BLEND);
    if (fLineSmooth)
        glDisable(GL_LINE_SMOOTH);
    if (fMultisample)
        glDisable(GL_MULTISAMPLE);
}

void AGLDrawState::Smooth(bool multisample, bool lineSmooth)
{
    if (multisample && !fMultisample) {
        glEnable(GL_MULTISAMPLE);
        if (HasMultisampleFilterHint())
            glHint(GL_MULTISAMPLE_FILTER_HINT_NV, GL_NICEST);
        fMultisample = true;
    }
    if (lineSmooth && !fLineSmooth) {
        glEnable(GL_LINE_SMOOTH);
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
        fLineSmooth = true;
    }
}

void AGLDrawState::BlendStraight()
{
    glEnable(GL_BLEND);
    // Alpha has its own source factor of one: half-opaque over opaque gives 0.5 + 1 x 0.5 = 1,
    // where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    fBlend = true;
}

void AGLDrawState::BlendPremultiplied()
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    fBlend = true;
}

void AGLDrawState::Texture(unsigned int texture)
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    fTexture = true;
}

void AGLDrawState::Stipple()
{
    glEnable(GL_POLYGON_STIPPLE);
    fStipple = true;
}

AGColor AGLTintColor(AGColor color, double tint)
{
    if (std::fabs(1.0 - tint) <= kAGLTintEpsilon)
        return color;
    auto scaled = [tint](unsigned int channel) {
        // Halves round up: 101 x 0.5 = 50.5 becomes 51, while 200 x 1.5 = 300 is clamped to 255.
        double const v = std::floor(channel * tint + 0.5);
        return v <= 0.0 ? 0u : v >= 255.0 ? 255u : static_cast<unsigned int>(v);
    };
    return AGColor::FromRGBA(scaled(color.GetRed()), scaled(color.GetGreen()), scaled(color.GetBlue()),
                             color.GetAlpha());
}

void AGLSetColor(AGColor color, double opacity)
{
    glColor4d(color.GetRed() / 255.0, color.GetGreen() / 255.0, color.GetBlue() / 255.0, AGLAlpha(color, opacity));
}

void AGLPushTransform(AGLContext const& context, AGAffineTransform const& t)
{
    double m[16];
    // The load replaces the current matrix rather than multiplying it, so nested pushes do not add
    // up. Each push needs its AGLPopTransform.
    AGLMatrixFromTransform(AGAffineTransformConcat(t, context.transform), m);
    glPushMatrix();
    glLoadMatrixd(m);
}

void AGLPopTransform() { glPopMatrix(); }

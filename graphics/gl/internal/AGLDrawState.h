#pragma once

// The GL state one draw switches on, switched off again when the draw ends,
// and the colours as the draws set them.

#include "foundation/geometry/AGRect.h"

class AGLContext;

// Enables what is asked for and disables exactly that when it ends.
class AGLDrawState
{
public:
    AGLDrawState() = default;
    ~AGLDrawState();
    AGLDrawState(AGLDrawState const&) = delete;
    AGLDrawState& operator=(AGLDrawState const&) = delete;

    // Multisampling and line smoothing, each with its hint at its nicest.
    void Smooth(bool multisample, bool lineSmooth);
    // Source-alpha blending of straight colours. The destination's alpha
    // receives the coverage (one minus source alpha of what was there), so a
    // framebuffer drawn translucently holds premultiplied pixels.
    void BlendStraight();
    // Blending of premultiplied colours (textures).
    void BlendPremultiplied();
    void Texture(unsigned int texture);
    void Stipple();

private:
    bool fMultisample = false;
    bool fLineSmooth = false;
    bool fBlend = false;
    bool fTexture = false;
    bool fStipple = false;
};

// The colour's red, green and blue times the tint, rounded and clamped;
// unchanged when the tint is within 0.004 of 1. Alpha is kept.
AGColor AGLTintColor(AGColor color, double tint);
// glColor4d of the colour with its alpha times the opacity.
void AGLSetColor(AGColor color, double opacity);
// The alpha a colour draws with at the opacity.
inline double AGLAlpha(AGColor color, double opacity) { return color.GetAlpha() / 255.0 * opacity; }
// Pushes the model-view matrix and loads the context's transform after t.
void AGLPushTransform(AGLContext const& context, AGAffineTransform const& t);
void AGLPopTransform();

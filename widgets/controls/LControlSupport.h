#pragma once

// What the widgets of this folder share: the border path and its drawing
// rules, colour arithmetic, fonts taken from a text record, the key hint of
// the renderer, and the value glide of sliders and numeric boxes.

#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"
#include "graphics/text/AGFont.h"
#include "widgets/animations/LAnimationTimedFunc.h"
#include "widgets/schedule/LAnimated.h"
#include "widgets/schedule/LTimedFunc.h"

class AGLContext;
class AGLPath;
class LAppearBase;
class LAppearWithText;
class LPanel;

// The hint the renderer shows while a control is held: which modifier keys
// do what.
constexpr char const* kLControlHintFineCancel = "Cmd:Fine; Esc:Cancel";
constexpr char const* kLControlHintCancel = "Esc:Cancel";
void LControlShowHint(LPanel const& panel, char const* hint);

inline bool LColorShows(AGColor color) { return color.GetAlpha() != 0; }

// The colour with its alpha multiplied by factor (rounded, within 0..255).
AGColor LColorScaleAlpha(AGColor color, double factor);

// The rounded rectangle of the local bounds with the record's rounding,
// shared with the panels of the same shape and size through the panel's
// appearance centre (built for the panel alone when it has none).
void LControlBuildBorderPath(LPanel const& panel, AGLPath* path, AGRect const& localBounds, LAppearBase const& record);

// The border is stroked when its colour shows, its width is above 0 and
// the panel does not carry option 0x2.
constexpr unsigned int kLControlOptionNoBorder = 0x2;
bool LControlDrawsBorder(LAppearBase const& record, LPanel const& panel);

// Fills the path, as built, with a colour (nothing when it does not show).
void LControlFillPath(AGLContext const& context, AGLPath const& path, AGColor color);
// The same, fitted into a rectangle (proportionally with keepAspect).
void LControlFillPathIn(AGLContext const& context, AGLPath const& path, AGRect const& rect, bool keepAspect,
                        AGColor color);
void LControlStrokePath(AGLContext const& context, AGLPath const& path, AGColor color, double width);

// The font the record names; the size the font took is written back into
// the record.
void LControlSetFontFromRecord(LAppearWithText* record, AGFont* font);
// SetFont(font): false when equal; otherwise the record takes the family
// and size and the font is stored.
bool LControlSetFont(LAppearWithText* record, AGFont* font, AGFont const& newFont);
// SetFont(name, size): false when both equal the record's; otherwise the
// record and the font take them and the record keeps the size the font took.
bool LControlSetFont(LAppearWithText* record, AGFont* font, AKString const& name, double size);

// The rectangle scaled by factor about its centre.
AGRect LRectScaledAboutCentre(AGRect const& rect, double factor);
AGRect LRectInset(AGRect const& rect, double dx, double dy);
inline bool LRectIsEmpty(AGRect const& r) { return !(r.x1 < r.x2 && r.y1 < r.y2); }

// The glide of a control's value to a target: 0.15 s, eased out.
constexpr double kLControlGlideDuration = 0.15;
LAnimation* LControlNewGlide(LAnimated* host, LAnimID id, unsigned int messageCode, double from, double to);
// Whether a message of a timed-function animation carries a value of its
// function: not the end message of one killed before its first step (its
// value is then no value of the glide, and taking it would make the
// control jump).
bool LControlAnimationCarriesValue(LAnimation const* animation);

// Whether a panel is a slates layer or the controls layer (or derives from
// one): controls set on a layer draw a halo of the background around them.
bool LControlIsLayerPanel(LPanel const* panel);

/*
 * Gives the spellings by which records and the appearance centre look up entries in a style
 * dictionary. They are plain text constants, so a spelling changed here no longer matches styles
 * files written with the old one, and the typed reads then leave the field as it was without
 * reporting anything.
 */
#pragma once

// The keys of the style dictionaries: one constant per appearance key, named
// after the key. "BaseStyle" is shared with the appearance centre, which
// resolves it.

constexpr char const* kLAppearKey_BaseStyle = "BaseStyle";

// ShapeRounding turns a border shape number into a rounding factor, for example 1 into 0.2.
constexpr char const* kLAppearKey_BorderShape = "BorderShape";
constexpr char const* kLAppearKey_BorderSize = "BorderSize";
constexpr char const* kLAppearKey_BorderColor = "BorderColor";
constexpr char const* kLAppearKey_ContentInset = "ContentInset";
constexpr char const* kLAppearKey_NormalSize = "NormalSize";
constexpr char const* kLAppearKey_NormalBackColor = "NormalBackColor";
constexpr char const* kLAppearKey_NormalFillColor = "NormalFillColor";
constexpr char const* kLAppearKey_NormalStrokeColor = "NormalStrokeColor";

constexpr char const* kLAppearKey_TextFontName = "TextFontName";
constexpr char const* kLAppearKey_TextFontSize = "TextFontSize";
constexpr char const* kLAppearKey_TextAlignHor = "TextAlignHor";
constexpr char const* kLAppearKey_TextAlignVer = "TextAlignVer";

// This key has no index and is not in the table at the end, which holds only the four numbered
// ones. A new numbered key needs a new table entry and a larger array size as well.
constexpr char const* kLAppearKey_PictureName = "PictureName";
constexpr char const* kLAppearKey_PictureName0 = "PictureName0";
constexpr char const* kLAppearKey_PictureName1 = "PictureName1";
constexpr char const* kLAppearKey_PictureName2 = "PictureName2";
constexpr char const* kLAppearKey_PictureName3 = "PictureName3";
constexpr char const* kLAppearKey_PushedMaskPictureName = "PushedMaskPictureName";
constexpr char const* kLAppearKey_PushedMaskColor = "PushedMaskColor";
constexpr char const* kLAppearKey_PushedExpanded = "PushedExpanded";

constexpr char const* kLAppearKey_RampThickness = "RampThickness";
// Knob shapes go through the same ShapeRounding numbers as border shapes.
constexpr char const* kLAppearKey_KnobShape = "KnobShape";
constexpr char const* kLAppearKey_KnobSize = "KnobSize";
constexpr char const* kLAppearKey_KnobNormalColor = "KnobNormalColor";
constexpr char const* kLAppearKey_KnobPushedColor = "KnobPushedColor";
constexpr char const* kLAppearKey_KnobPictureName = "KnobPictureName";
constexpr char const* kLAppearKey_KnobMargin = "KnobMargin";
constexpr char const* kLAppearKey_KnobThickness = "KnobThickness";

constexpr char const* kLAppearKey_BlinkPeriod = "BlinkPeriod";
constexpr char const* kLAppearKey_HiliteDuration = "HiliteDuration";
constexpr char const* kLAppearKey_BackPictureName = "BackPictureName";

// Picture keys by index: "PictureName0" to "PictureName3".
constexpr char const* kLAppearKey_PictureNameAt[4] = {kLAppearKey_PictureName0, kLAppearKey_PictureName1,
                                                      kLAppearKey_PictureName2, kLAppearKey_PictureName3};

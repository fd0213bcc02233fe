/*
 * Sets up the numeric boxes and sliders for playback parameters such as volume, speed and phase,
 * and supplies the table of column widths. The range and label of a control come from the
 * parameter's own row, so a changed limit there reaches box and slider alike. Most boxes go
 * through SetupBox and then add their double-tap values; the span box is set up by hand because
 * its range is reversed. The speed controls also need the playable, as its kind decides which
 * values a double tap sets.
 */
#include "docview/controls/CSlateContentHelpers.h"

#include "docview/controls/LNumberFormaterVolume.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/params/QVParamInfo.h"
#include "engine/preferences/QVPrefs.h"
#include "widgets/controls/LNumericBox.h"
#include "widgets/controls/LSlider.h"
#include "widgets/controls/LStaticText.h"
#include "widgets/layout/LConstrainedMultiResizer.h"

namespace {

constexpr unsigned int kDoubleTapFirst = 1;
constexpr unsigned int kDoubleTapNearer = 2;
constexpr double kSpanLongest = 10.0;

// Goes by the playable's kind. A null playable gives false and so gets the double-tap values of an
// ordinary player.
bool IsMultiPlayer(QVObjectPlayable const* playable)
{
    return playable != nullptr && playable->GetKind() == kQVPlayableKindCursor;
}

// Sets what the boxes share and leaves the double tap to the caller. An unlabelled box is given an
// empty label explicitly. Each caller passes a formatter created for this box alone.
void SetupBox(LNumericBox* box, QVParamInfo const& row, bool labelled, LNumberFormater* formatter,
              LNumericBoxBarKind bar)
{
    box->SetLabel(labelled ? row.GetShortName() : AKString());
    box->SetNumberFormater(formatter);
    box->SetRange(row.GetMin(), row.GetMax());
    box->SetRampOrientation(kLNumericBoxRampHorizontal);
    box->SetBarKind(bar, false);
}

// For a multi-player both values are 0.0; otherwise they are 1.0 and -1.0, the same speed forwards
// and backwards.
void SetSpeedDoubleTap(LNumericBox* box, QVObjectPlayable const* playable)
{
    if (IsMultiPlayer(playable))
        box->SetAutoSetterAfterDoubleTab(kDoubleTapFirst, 0.0, 0.0);
    else
        box->SetAutoSetterAfterDoubleTab(kDoubleTapNearer, 1.0, -1.0);
}

// Rows of width and the five block widths (title, play, speed, volume,
// inspector extension), ended by a width of 0.
int const kColumnTable[] = {
    40,  0,   40,  0,   0,   0,    //
    130, 0,   130, 0,   0,   0,    //
    140, 70,  70,  0,   0,   0,    //
    200, 100, 100, 0,   0,   0,    //
    210, 70,  140, 0,   0,   0,    //
    270, 130, 140, 0,   0,   0,    //
    280, 70,  140, 70,  0,   0,    //
    350, 70,  140, 140, 0,   0,    //
    360, 80,  140, 140, 0,   0,    //
    420, 140, 140, 140, 0,   0,    //
    430, 140, 140, 150, 0,   0,    //
    510, 140, 140, 230, 0,   0,    //
    520, 140, 140, 120, 120, 0,    //
    700, 140, 140, 210, 210, 0,    //
    710, 140, 140, 145, 145, 140,  //
    790, 140, 140, 185, 185, 140,  //
    0,   0,   0,   0,   0,   0,
};

}  // namespace

void CSlateContentHelpers::SetupNumBox_Volume(LNumericBox* box)
{
    SetupBox(box, kQVPrm_Volume, false, new LNumberFormaterVolume, kLNumericBoxBarLeft);
    box->SetAutoSetterAfterDoubleTab(kDoubleTapFirst, 0.0, 0.0);
}

// Shows a speed of 1.5 as "x 1.500".
void CSlateContentHelpers::SetupNumBox_Speed(LNumericBox* box, QVObjectPlayable const* playable)
{
    SetupBox(box, kQVPrm_Speed, false, new LNumberFormaterStandard(AKString("x %.3lf")), kLNumericBoxBarMiddle);
    SetSpeedDoubleTap(box, playable);
}

void CSlateContentHelpers::SetupNumBox_Panora(LNumericBox* box)
{
    SetupBox(box, kQVPrm_Panora, true, new LNumberFormaterPanoramic, kLNumericBoxBarMiddle);
    box->SetAutoSetterAfterDoubleTab(kDoubleTapFirst, 0.0, 0.0);
}

void CSlateContentHelpers::SetupNumBox_Fadio(LNumericBox* box)
{
    SetupBox(box, kQVPrm_Fadio, true, new LNumberFormaterStandard(AKString("%.3lf")), kLNumericBoxBarLeft);
    box->SetAutoSetterAfterDoubleTab(kDoubleTapFirst, 0.0, 0.0);
}

// The double tap sets 0.5 here, not 0.0 as for volume, panorama and fade.
void CSlateContentHelpers::SetupNumBox_Phase(LNumericBox* box)
{
    SetupBox(box, kQVPrm_Phase, true, new LNumberFormaterStandard(AKString("%.3lf")), kLNumericBoxBarLeft);
    box->SetAutoSetterAfterDoubleTab(kDoubleTapFirst, 0.5, 0.5);
}

// The shortest span is read from the preferences when this runs. No double-tap value is set.
void CSlateContentHelpers::SetupNumBox_Span(LNumericBox* box)
{
    box->SetLabel(kQVPrm_Span.GetShortName());
    box->SetNumberFormater(new LNumberFormaterDuration(-1));
    // High end first: the box marks the range reversed, which only its
    // linear drags read.
    box->SetRange(kSpanLongest, QVPrefs::sShared.GetPlayerMultiMinSpanDuration());
    box->SetRampOrientation(kLNumericBoxRampVerticalLog);
    box->SetBarKind(kLNumericBoxBarCentred, true);
}

void CSlateContentHelpers::SetupNumBox_SpeedSubx(LNumericBox* box)
{
    SetupBox(box, kQVPrm_SpeedSubx, true, new LNumberFormaterStandard(AKString("%.3lf")), kLNumericBoxBarMiddle);
    box->SetAutoSetterAfterDoubleTab(kDoubleTapFirst, 1.0, 1.0);
}

void CSlateContentHelpers::SetupNumBox_SpeedWow(LNumericBox* box)
{
    SetupBox(box, kQVPrm_SpeedWow, true, new LNumberFormaterStandard(AKString("%.3lf")), kLNumericBoxBarLeft);
    box->SetAutoSetterAfterDoubleTab(kDoubleTapFirst, 0.0, 0.0);
}

// The text is optional: with null, no formatter is created and the slider stands alone.
void CSlateContentHelpers::SetupSlider_Volume(LSliderLinear* slider, LStaticTextNum* text)
{
    slider->SetRange(kQVPrm_Volume.GetMin(), kQVPrm_Volume.GetMax());
    slider->SetRampPrecision(kLSliderPrecisionEnd);
    slider->SetAutoSetterAfterDoubleTab(kDoubleTapFirst, 0.0, 0.0);
    if (text != nullptr)
        slider->SetLinkedStaticText(text, new LNumberFormaterVolume);
}

// Repeats the rule of SetSpeedDoubleTap for a slider, so a change to one must be made in both.
void CSlateContentHelpers::SetupSlider_Speed(LSliderLinear* slider, LStaticTextNum* text,
                                             QVObjectPlayable const* playable)
{
    slider->SetRange(kQVPrm_Speed.GetMin(), kQVPrm_Speed.GetMax());
    slider->SetRampPrecision(kLSliderPrecisionMiddle);
    if (IsMultiPlayer(playable))
        slider->SetAutoSetterAfterDoubleTab(kDoubleTapFirst, 0.0, 0.0);
    else
        slider->SetAutoSetterAfterDoubleTab(kDoubleTapNearer, 1.0, -1.0);
    if (text != nullptr)
        slider->SetLinkedStaticText(text, AKString("x %.3lf"));
}

// Fills one shared resizer on the first call and returns it from then on.
LConstrainedMultiResizer const& CSlateContentHelpers::GetSetupedConstrainedMultiResizer()
{
    static LConstrainedMultiResizer resizer;
    // In each table row the block widths add up to the row's width, as in 280 = 70 + 140 + 70, and
    // the rows go from narrow to wide. New rows should keep both.
    if (resizer.GetCount() == 0)
        resizer.Setup(kColumnTable, kCSlateColumnCount);
    return resizer;
}

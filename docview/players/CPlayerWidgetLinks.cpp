/*
 * Carries values between widgets and player links by the widget's runtime type, tried as button,
 * slider, then numeric box.
 */
#include "docview/players/CPlayerWidgetLinks.h"

#include "widgets/controls/LButton.h"
#include "widgets/controls/LNumericBox.h"
#include "widgets/controls/LSlider.h"

double CPlayerLinkedValue(LNotifier const* control, double carried)
{
    if (auto const* const button = dynamic_cast<LButton const*>(control))
        return button->GetState();
    if (auto const* const slider = dynamic_cast<LSlider const*>(control))
        return slider->GetValue();
    if (auto const* const box = dynamic_cast<LNumericBox const*>(control))
        return box->GetValue();
    return carried;
}

void CPlayerShowLinkedValue(LNotifier* control, double value)
{
    // The cast drops the fraction: 1.0 sets state 1, 0.9 sets state 0. A null or unknown control
    // matches no branch and is left alone.
    if (auto* const button = dynamic_cast<LButton*>(control))
        button->SetState(static_cast<unsigned int>(value));
    else if (auto* const slider = dynamic_cast<LSlider*>(control))
        slider->SetValue(value);
    else if (auto* const box = dynamic_cast<LNumericBox*>(control))
        box->SetValue(value);
}

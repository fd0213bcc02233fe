/*
 * Carries a style from the appearance centre into a panel's record and then tells the panel. Style
 * refreshes and run-time overrides both write to the same record and end in
 * ListenToAppearenceChanged, so the panel has one place to react.
 */
#include "widgets/appearance/LAppearenceClient.h"

#include "foundation/values/AKDictionary.h"
#include "widgets/appearance/LAppearence.h"
#include "widgets/appearance/LAppearenceCenter.h"
#include "widgets/panels/LPanel.h"

LAppearenceClient::LAppearenceClient(LAppearence& record, AKString const& styleName)
    : fRecord(record), fStyleName(styleName)
{}

LAppearenceCenter const* LAppearenceClient::GetAppearenceCenter() const
{
    // The panel part of the same object (widgets derive from both).
    auto const* panel = dynamic_cast<LPanel const*>(this);
    return panel != nullptr ? panel->AppearCenter() : nullptr;
}

void LAppearenceClient::SetAppearenceStyleName(AKString const& name, bool update)
{
    // An unchanged name returns before the update flag is looked at, so this cannot serve to force
    // a refresh; UpdatePanelFromAppearence does that.
    if (name == fStyleName)
        return;
    fStyleName = name;
    if (update)
        UpdatePanelFromAppearence();
}

void LAppearenceClient::UpdatePanelFromAppearence()
{
    LAppearenceCenter const* center = GetAppearenceCenter();
    if (center == nullptr)
        return;
    fRecord.SetAsDictionary(center->GetAppearenceFromStyle(fStyleName, true));
    // Called after the record is filled, because the panel re-reads the record in it.
    ListenToAppearenceChanged();
}

void LAppearenceClient::SetAppearence(AKString const& key, AKValue const& value)
{
    AKDictionary one;
    one.SetValue(key, value);
    SetAppearence(one);
}

void LAppearenceClient::SetAppearence(AKDictionary const& dictionary)
{
    // Goes into the record only, not into the centre's style: a later refresh reads the style over
    // it.
    fRecord.SetAsDictionary(dictionary);
    ListenToAppearenceChanged();
}

void LAppearenceClient::GetAppearence(AKDictionary* dictionary) const { fRecord.GetAsDictionary(dictionary); }

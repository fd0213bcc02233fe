/*
 * Holds the label and parameters of a drag, with its type cached from the parameters. Every method
 * that changes the parameters also refreshes or clears fType, so the two stay in step.
 */
#include "widgets/dragdrop/LDragSource.h"

char const* const kLDragSourceKeyType = "Type";
char const* const kLDragSourceKeyID = "ID";
char const* const kLDragSourceTypeSystemFiles = "SystemFiles";
char const* const kLDragSourceFilePaths = "FilePaths";

LDragSource::LDragSource(AKString const& label, AKDictionary const& parameters) { Setup(label, parameters); }

void LDragSource::Setup(AKString const& label, AKDictionary const& parameters)
{
    fLabel = label;
    SetParameters(parameters);
}

void LDragSource::SetParameters(AKDictionary const& parameters)
{
    fParameters = parameters;
    ReadType();
}

void LDragSource::ReadType()
{
    // Clearing first leaves the type empty, not stale, when the entry is missing or not a string.
    fType.Clear();
    if (AKString const* type = fParameters.GetValue(kLDragSourceKeyType).GetasAKString())
        fType = *type;
}

void LDragSource::SetParameter(AKString const& key, AKValue const& value)
{
    fParameters.SetValue(key, value);
    if (key == AKString(kLDragSourceKeyType))
        ReadType();
}

void LDragSource::Clear()
{
    fLabel.Clear();
    fType.Clear();
    fParameters.Clear();
}

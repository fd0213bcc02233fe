// The look-up tables of the object model: starter behaviours, colour labels
// and starter-key letters.

#include "engine/objects/QVObjectPoolable.h"

#include "foundation/values/AKValueEnums.h"
#include "engine/environment/QVLocale.h"

// The last row carries value 0, the same as Push, so its value alone does not tell it from the
// first row.
AKValueEnums const kEnums_Behavior[] = {{kQVStarterBehaviorPush, "Push"},
                                        {kQVStarterBehaviorToggle, "Toggle"},
                                        {kQVStarterBehaviorPushAndBack, "PushAndBack"},
                                        {kQVStarterBehaviorToggleAndBack, "ToggleAndBack"},
                                        {kQVStarterBehaviorBackAndRepeat, "BackAndRepeat"},
                                        {0, ""}};

namespace {

// Red in the lowest byte, alpha in the highest.
constexpr unsigned int kColors[kQVColorLabelMax + 1] = {0xFFFFFFFFu, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF00FFFFu,
                                                        0xFFFF00FFu, 0xFFFFFF00u, 0xFFFF0080u, 0xFF0080FFu};

// Indexed by label in step with kColors. A raised kQVColorLabelMax needs a new entry in both
// tables, since a missing one here would be a null pointer handed to the localisation.
char const* const kNames[kQVColorLabelMax + 1] = {"None",   "Red",  "Green",  "Blue", "Yellow",
                                                  "Purple", "Cyan", "Violet", "Brown"};

// Localised once, on the first request for a name.
AKString const* LocalisedNames()
{
    // The language runs this initialiser once, even when several threads ask first.
    static AKString const* const sNames = [] {
        // Static as well, so that the returned pointer outlives the lambda.
        static AKString names[kQVColorLabelMax + 1];
        for (unsigned int index = 0; index <= kQVColorLabelMax; ++index)
            names[index] = QVLocaleGetString(kNames[index]);
        return names;
    }();
    return sNames;
}

}  // namespace

unsigned int QVObjectGetUIColorLabel(unsigned int index, AKString* nameOut)
{
    // Done before both look-ups so that they agree: 9 gives the name and the colour of label 0.
    if (index > kQVColorLabelMax)
        index = 0;
    if (nameOut != nullptr)
        *nameOut = LocalisedNames()[index];
    return kColors[index];
}

void QVObjectGetUIStarterKeyName(unsigned int key, AKString* out)
{
    if (out == nullptr)
        return;
    // Key 1 gives 'A' + 1 - 1 = 'A' and key 26 gives 'Z'.
    if (key == 0)
        *out = " ";
    else if (key <= kQVStarterKeyMax)
        *out = AKString().Assignf("%c", static_cast<char>('A' + key - 1));
    else
        out->Clear();
}

/*
 * Fills one struct of localised strings on the first call of Get and hands out the same constant
 * reference from then on.
 */
#include "insp/midi/CInspMidiTexts.h"

#include "app/toolkit/JCStrings.h"

CInspMidiTexts const& CInspMidiTexts::Get()
{
    static CInspMidiTexts const sTexts = [] {
        CInspMidiTexts texts;
        texts.mOk = JCLocalised("Ok");
        texts.mLearn = JCLocalised("Learn");
        texts.mReset = JCLocalised("Reset");
        texts.mExtendTo = JCLocalised("Extend to");
        texts.mAny = JCLocalised("Any");
        // The order gives the index into mTypes: 0 reads "Off", 6 reads "Pitch Bend". The list
        // needs exactly kCInspMidiTypeCount entries, since a missing one would be a null pointer.
        char const* const types[kCInspMidiTypeCount] = {
            "Off", "Note", "After Touch", "Controller", "Program Change", "Channel Press", "Pitch Bend"};
        for (int i = 0; i < kCInspMidiTypeCount; ++i)
            texts.mTypes[i] = JCLocalised(types[i]);
        char const* const behaviors[kCInspMidiBehaviorCount] = {"Push", "Toggle", "Push & Back", "Toggle & Back",
                                                                "Back & Repeat"};
        for (int i = 0; i < kCInspMidiBehaviorCount; ++i)
            texts.mBehaviors[i] = JCLocalised(behaviors[i]);
        return texts;
    }();
    return sTexts;
}

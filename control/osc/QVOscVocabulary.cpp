// The sections of the OSC messages the interpreter reads.

#include "control/osc/QVOscVocabulary.h"

namespace {

using Word = QVOscSectionInfo::Word;

// Shared by the player, sequence and track sections. Here dump is a key inside a section, while
// the same word also stands as a section of its own in kSections.
Word const kObjectWords[] = {{kQVOscSectionDump, "\"values\", \"subs\" or one value key"}, {nullptr, nullptr}};
Word const kSelectionWords[] = {{kQVOscWordBegin, "real (seconds)"},
                                {kQVOscWordEnd, "real (seconds)"},
                                {kQVOscWordCenter, "real (seconds)"},
                                {kQVOscWordDuration, "real (seconds)"},
                                {kQVOscWordMove, "real (seconds)"},
                                {kQVOscWordNone, "none"},
                                {nullptr, nullptr}};
// The duration word is shared with the selection section, but here it sets the recall time instead
// of the length of a selection.
Word const kPresetsWords[] = {{kQVOscWordSave, "integer (preset number)"},
                              {kQVOscWordClear, "integer (preset number)"},
                              {kQVOscWordRecall, "integer (preset number)"},
                              {kQVOscWordDuration, "real (seconds)"},
                              {nullptr, nullptr}};
// Param and value work as a pair: param 3 with value 0.5 sets the parameter at index 3 to the
// middle of its range.
Word const kPluginWords[] = {{kQVOscWordBypass, "boolean"},
                             {kQVOscWordParam, "integer (parameter index), with value"},
                             {kQVOscWordValue, "real (0 to 1), with param"},
                             {nullptr, nullptr}};
// Holds just the end mark, so a loop over the words of a section without keys stops at once and
// needs no null test.
Word const kNoWords[] = {{nullptr, nullptr}};

// Each row gives key, form, own words, parameter group and meaning, in the field order of
// QVOscSectionInfo. The order of the rows matters, as it is the order in which sections are tried.
QVOscSectionInfo const kSections[] = {
    {kQVOscSectionPlayer, "<reference> (dump <type> | <key> <value>...)", kObjectWords, kQVPrmGroupPlayable,
     "Sets parameters of a player, or asks for a dump of its values."},
    {kQVOscSectionSequence, "<reference> (dump <type> | <key> <value>...)", kObjectWords, kQVPrmGroupPlayable,
     "Sets parameters of a sequence, or asks for a dump of its values."},
    {kQVOscSectionTrack, "<reference> (dump <type> | <key> <value>...)", kObjectWords, kQVPrmGroupTrack,
     "Sets parameters of a track, or asks for a dump of its values."},
    {kQVOscSectionSelection, "<reference> <key> <value>...", kSelectionWords, kQVPrmGroupAll,
     "Sets or moves the time selection of a sequence."},
    {kQVOscSectionPresets, "<reference> <key> <value>...", kPresetsWords, kQVPrmGroupAll,
     "Saves, clears or recalls a preset of a sequence, or sets the recall time."},
    {kQVOscSectionPlugin, "<reference> <key> <value>...", kPluginWords, kQVPrmGroupAll,
     "Bypasses the plug-in of a player or a sequence, or sets one of its parameters."},
    {kQVOscSectionDump, "", kNoWords, kQVPrmGroupAll, "Asks for the node IDs of the sequences of the active document."},
};

}  // namespace

// The table has no null row at its end, unlike the word lists, so the count is the caller's only
// bound; it follows the array when a row is added. The table is static: the pointer stays valid
// and must not be freed.
QVOscSectionInfo const* QVOscVocabulary::GetSections(size_t* outCount)
{
    *outCount = sizeof(kSections) / sizeof(kSections[0]);
    return kSections;
}

#pragma once

// QVOscVocabulary: the words of the OSC messages the program reads, shared
// by the interpreter that reads them and the user's guide that lists them:
// the address, the section keys and the keys of each section. Sections that
// take parameters take the universal keys of a group of the parameter table.

#include "engine/params/QVParamInfo.h"

#include <cstddef>

constexpr char kQVOscAddress[] = "/quorvex";

constexpr char kQVOscSectionPlayer[] = "player";
constexpr char kQVOscSectionSequence[] = "sequence";
constexpr char kQVOscSectionTrack[] = "track";
constexpr char kQVOscSectionSelection[] = "selection";
constexpr char kQVOscSectionPresets[] = "presets";
constexpr char kQVOscSectionPlugin[] = "plugin";
constexpr char kQVOscSectionDump[] = "dump";

constexpr char kQVOscWordBegin[] = "begin";
constexpr char kQVOscWordEnd[] = "end";
constexpr char kQVOscWordCenter[] = "center";
constexpr char kQVOscWordDuration[] = "duration";
constexpr char kQVOscWordMove[] = "move";
constexpr char kQVOscWordNone[] = "none";
constexpr char kQVOscWordSave[] = "save";
constexpr char kQVOscWordClear[] = "clear";
constexpr char kQVOscWordRecall[] = "recall";
constexpr char kQVOscWordBypass[] = "bypass";
constexpr char kQVOscWordParam[] = "param";
constexpr char kQVOscWordValue[] = "value";

// One section of a message: its key, what follows the key, the keys of its
// own and the parameter group whose keys it takes.
struct QVOscSectionInfo {
    char const* mKey;
    // The arguments after the key, as a person writes them.
    char const* mForm;
    // The section's own keys, each with the value it takes; null-ended.
    struct Word {
        char const* mKey;
        char const* mValue;
    };
    Word const* mWords;
    // kQVPrmGroupAll when the section takes no parameter keys.
    QVPrmGroup mParameterGroup;
    // What the section does, in one sentence.
    char const* mMeaning;
};

class QVOscVocabulary
{
public:
    // The sections in the order the interpreter tries them.
    static QVOscSectionInfo const* GetSections(size_t* outCount);
};

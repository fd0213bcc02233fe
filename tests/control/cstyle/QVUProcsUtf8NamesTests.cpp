// Names given through the UTF-8 twins of the C-style interface (the doors
// scripts use too) keep every letter: each setter of a name gives back the
// name it was given, the document saved and opened again still holds it,
// and the length limit of a name counts its characters, not the bytes the
// engine keeps them in.

#include "control/cstyle/QVUniversalProcs.h"
#include "foundation/system/AKStatus.h"
#include "tests/control/cstyle/CStyleUndoEngineRegistered.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One door a name comes in by: makes (or renames) an object of `document`
// near `sequence` under that name and answers its node.
struct NameDoor {
    char const* label;
    int (*give)(int document, int sequence, char const* name, int* node);
};

NameDoor const kDoors[] = {
    {"createSequenceU8",
     [](int document, int, char const* name, int* node) { return _QX_createSequenceU8(document, name, 1, node); }},
    {"setObjectParamStringU8 of a sequence",
     [](int document, int, char const* name, int* node) {
         int const status = _QX_createSequenceU8(document, "", 1, node);
         return status != 0 ? status : _QX_setObjectParamStringU8(document, *node, "name", name);
     }},
    {"createPlayerU8",
     [](int document, int, char const* name, int* node) { return _QX_createPlayerU8(document, name, 2, node); }},
    {"createAndAttachPlayerU8",
     [](int document, int sequence, char const* name, int* node) {
         return _QX_createAndAttachPlayerU8(document, sequence, name, 0, node);
     }},
    {"createAndAddSubTrackU8", [](int document, int sequence, char const* name,
                                  int* node) { return _QX_createAndAddSubTrackU8(document, sequence, name, node); }},
};

std::string const kNames[] = {
    // "Łódź 2": letters Mac Roman lacks around one it has, then typed text.
    ("\xC5\x81\xC3\xB3"
     "d\xC5\xBA 2"),
    // CJK, a music sign and an emoji.
    "\xE9\x9F\xB3 \xE2\x99\xAB \xF0\x9F\x8E\xB5",
    // A backslash and the private-use character the engine's escapes use.
    "a\\b \xEF\xA3\xBF",
    // Mac Roman only.
    "Caf\xC3\xA9",
};

std::string NameOf(int document, int node)
{
    char const* text = nullptr;
    EXPECT_EQ(_QX_getObjectParamStringU8(document, node, "name", &text), 0);
    return text != nullptr ? text : "?";
}

std::vector<std::string> SequenceNames(int document)
{
    int* ids = nullptr;
    int count = 0;
    EXPECT_EQ(_QX_getDocumentSequences(document, &ids, &count), 0);
    std::vector<int> const sequences(ids, ids + count);
    std::vector<std::string> names;
    for (int const sequence : sequences)
        names.push_back(NameOf(document, sequence));
    std::sort(names.begin(), names.end());
    return names;
}

TEST(QVUProcsUtf8Names, EveryNameSetterKeepsTheLettersGivenThroughASaveAndAReopen)
{
    SoundFixtures::TempFolder root;
    std::string const saved = root.File("Names.qvd");
    int document = 0;
    ASSERT_EQ(_QX_newDocumentU8(kNames[0].c_str(), &document), 0);
    char const* text = nullptr;
    ASSERT_EQ(_QX_getDocumentParamStringU8(document, "name", &text), 0);
    EXPECT_EQ(std::string(text), kNames[0]);
    int host = 0;
    ASSERT_EQ(_QX_createSequenceU8(document, "host", 1, &host), 0);

    std::vector<std::string> sequenceNames = {"host"};
    for (NameDoor const& door : kDoors) {
        for (std::string const& name : kNames) {
            SCOPED_TRACE(std::string(door.label) + " " + name);
            int node = 0;
            ASSERT_EQ(door.give(document, host, name.c_str(), &node), 0);
            ASSERT_GT(node, 0);
            EXPECT_EQ(NameOf(document, node), name);
            if (std::string(door.label).find("equence") != std::string::npos)
                sequenceNames.push_back(name);
        }
    }
    std::sort(sequenceNames.begin(), sequenceNames.end());
    EXPECT_EQ(SequenceNames(document), sequenceNames);

    ASSERT_EQ(_QX_saveAsDocumentU8(document, saved.c_str(), 0), 0);
    ASSERT_EQ(_QX_closeDocument(document), 0);
    ASSERT_EQ(_QX_openDocumentU8(saved.c_str(), &document), 0);
    EXPECT_EQ(SequenceNames(document), sequenceNames);
    EXPECT_EQ(_QX_closeDocument(document), 0);
}

TEST(QVUProcsUtf8Names, TheLimitOfANameCountsItsCharacters)
{
    int document = 0;
    ASSERT_EQ(_QX_newDocumentU8("Limits", &document), 0);
    // 79 characters are taken, whatever their letters; 80 are not.
    std::string const cjk = "\xE9\x9F\xB3";
    std::string longest, tooLong;
    for (int i = 0; i < 79; ++i)
        longest += cjk;
    tooLong = longest + cjk;
    int sequence = 0;
    ASSERT_EQ(_QX_createSequenceU8(document, longest.c_str(), 0, &sequence), 0);
    EXPECT_EQ(NameOf(document, sequence), longest);
    EXPECT_EQ(_QX_setObjectParamStringU8(document, sequence, "name", tooLong.c_str()), kQVErrorUProcParamStringTooLong);
    EXPECT_EQ(NameOf(document, sequence), longest);
    EXPECT_EQ(_QX_setObjectParamStringU8(document, sequence, "name", std::string(80, 'a').c_str()),
              kQVErrorUProcParamStringTooLong);
    EXPECT_EQ(_QX_closeDocument(document), 0);
}

}  // namespace

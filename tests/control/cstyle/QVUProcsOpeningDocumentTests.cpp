// A host acting through the C-style interface while a document of its is
// still opening: its log sink, called on the main thread as the open tells
// that the document is set up and its views are being made, calls back into
// the interface, and a thread of its own pulls blocks. The document being
// opened is no open document yet: it is not listed, not found by its ID and
// not acted on; every entry point that takes its ID answers "unknown
// document", at once, and a second open of its file says it is still
// opening. Once the open ends, the document is there whole, under the ID
// it was refused under.
//
// The engine starts here with the test's log sink (CStyleOpenWatch): the
// file runs in a program of its own.

#include "control/cstyle/QVUniversalProcs.h"
#include "tests/control/cstyle/CStyleOpenWatch.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr int kSequences = 12;
constexpr int kDocumentUnknown = -554;
constexpr int kStillOpening = -594;

std::vector<int> Documents()
{
    int* ids = nullptr;
    int count = 0;
    EXPECT_EQ(_QX_getDocuments(&ids, &count), 0);
    return ids != nullptr ? std::vector<int>(ids, ids + count) : std::vector<int>();
}

int CountSequences(int document)
{
    int* ids = nullptr;
    int count = -1;
    return _QX_getDocumentSequences(document, &ids, &count) == 0 ? count : -1;
}

// A host's block pull into buffers of its own.
int Pull(int document)
{
    std::vector<std::vector<double>> storage(2, std::vector<double>(256));
    double* channels[2] = {storage[0].data(), storage[1].data()};
    return _QX_audioCopyNextBuffer64(document, channels, nullptr, 2, 0);
}

// One door a host may use on the document being opened, and the status it
// must answer.
struct Door {
    char const* name;
    std::function<int(int)> act;
    int expected = kDocumentUnknown;
};

TEST(OpeningDocument, EveryDoorAnswersUnknownWhileTheOpenRunsAndTheDocumentEndsWhole)
{
    SoundFixtures::TempFolder folder;
    std::string const heldPath = folder.File("Held.qvd");
    ASSERT_TRUE(CStyleOpenWatch::SaveSequencesDocument(folder, heldPath, "Held", kSequences, kRate));
    int other = 0;
    ASSERT_EQ(_QX_newDocument("Other", &other), 0);
    // Documents are numbered as they are made: the open's is the next.
    int const opening = other + 1;
    std::string const copyPath = folder.File("Copy.qvd");

    std::vector<Door> const doors = {
        {"_QX_existsDocument",
         [](int id) {
             int exists = -1;
             int const status = _QX_existsDocument(id, &exists);
             return status != 0 ? status : (exists == 0 ? kDocumentUnknown : 0);
         }},
        {"_QX_getDocumentParamString",
         [](int id) {
             char const* value = nullptr;
             return _QX_getDocumentParamString(id, "name", &value);
         }},
        {"_QX_getDocumentSequences",
         [](int id) {
             int* ids = nullptr;
             int count = 0;
             return _QX_getDocumentSequences(id, &ids, &count);
         }},
        {"_QX_historyOnDocument",
         [](int id) {
             int result = 0;
             return _QX_historyOnDocument(id, "canUndo", &result);
         }},
        {"_QX_commandOnDocument",
         [](int id) { return _QX_commandOnDocument(id, "copy", nullptr, 0, nullptr, nullptr); }},
        {"_QX_setDocumentNextObjectID", [](int id) { return _QX_setDocumentNextObjectID(id, 5000); }},
        {"_QX_logInfoDocument", [](int id) { return _QX_logInfoDocument(id); }},
        {"_QX_activateDocument", [](int id) { return _QX_activateDocument(id); }},
        {"_QX_saveDocument", [](int id) { return _QX_saveDocument(id); }},
        {"_QX_saveAsDocument", [&](int id) { return _QX_saveAsDocument(id, copyPath.c_str(), 1); }},
        // Its file is taken, and no other document's ID is answered for it.
        {"_QX_openDocument of its file",
         [&](int) {
             int document = -1;
             int const status = _QX_openDocument(heldPath.c_str(), &document);
             return document == 0 ? status : 0;
         },
         kStillOpening},
        {"_QX_audioCopyNextBuffer64 on the main thread", [](int id) { return Pull(id); }},
        {"_QX_audioCopyNextBuffer64 on the host's audio thread",
         [](int id) {
             int status = 0;
             std::thread audio([&] { status = Pull(id); });
             audio.join();
             return status;
         }},
        // Last: before the rule, this one deleted the document under its open.
        {"_QX_closeDocument", [](int id) { return _QX_closeDocument(id); }},
    };

    bool acted = false;
    std::vector<int> listedDuring;
    int activeDuring = 0;
    CStyleOpenWatch::DuringNextOpen("Held", [&] {
        acted = true;
        listedDuring = Documents();
        EXPECT_EQ(_QX_getActiveDocument(&activeDuring), 0);
        for (Door const& door : doors) {
            SCOPED_TRACE(door.name);
            EXPECT_EQ(door.act(opening), door.expected);
        }
    });
    int opened = 0;
    ASSERT_EQ(_QX_openDocument(heldPath.c_str(), &opened), 0);
    CStyleOpenWatch::DuringNextOpen("", nullptr);
    ASSERT_TRUE(acted) << "the open never told it was setting up its views";

    EXPECT_EQ(listedDuring, std::vector<int>{other});
    EXPECT_EQ(activeDuring, other);
    EXPECT_FALSE(std::filesystem::exists(copyPath)) << "the half-made document was saved";

    // The open ended whole, under the ID it was refused under.
    EXPECT_EQ(opened, opening);
    EXPECT_EQ(Documents(), (std::vector<int>{other, opening}));
    int active = 0;
    EXPECT_EQ(_QX_getActiveDocument(&active), 0);
    EXPECT_EQ(active, opening);
    EXPECT_EQ(CountSequences(opening), kSequences);
    EXPECT_EQ(Pull(opening), 0);
    EXPECT_EQ(_QX_closeDocument(opening), 0);
    EXPECT_EQ(_QX_closeDocument(other), 0);
    EXPECT_TRUE(Documents().empty());
}

}  // namespace

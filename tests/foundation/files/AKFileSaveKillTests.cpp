// Saves killed at every point where they change the folder: a child process
// saves a document of a few megabytes, traced, and is killed with SIGKILL as
// it enters each of its changes in turn (tests/support/KillAtChange.h), then
// a second child saves the other content over what that kill left and is
// killed at the same point. The document must always hold one of the two
// contents whole, and the save that then runs to its end must leave nothing
// else in the folder.
// A document with a second hard link keeps its inode, so its save copies into
// it: there the next open must give one of the two contents whole, through
// both names, and leave no recovery copy.

#include "foundation/values/AKDictionary.h"
#include "foundation/files/AKFile.h"
#include "foundation/files/AKFilePath.h"
#include "foundation/values/AKMemoryBlock.h"
#include "foundation/text/AKString.h"
#include "foundation/values/AKValue.h"
#include "tests/foundation/files/ScratchFolder.h"
#include "tests/support/KillAtChange.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A dictionary of about 2 MB in a few large values (2.3 MB as XML): copied
// into a linked document, it takes several chunks of the copy.
AKDictionary LargeDictionary(char fill)
{
    AKDictionary d;
    for (int i = 0; i < 2; ++i) {
        std::vector<unsigned char> bytes(800 * 1024 + i);
        for (size_t k = 0; k < bytes.size(); ++k)
            bytes[k] = static_cast<unsigned char>(k * (31 + i) + fill);
        AKValue binary;
        binary.SetasBinary(AKMemoryBlock(bytes.data(), static_cast<unsigned int>(bytes.size())));
        d.SetValue("Nested.Binary" + std::to_string(i), binary);
    }
    AKValue text;
    text.SetasAKString(AKString(std::string(64 * 1024, fill)));
    d.SetValue("Text", text);
    AKValue count;
    count.SetasInteger(fill);
    d.SetValue("Count", count);
    return d;
}

// Lines of text, so that a torn file shows where it was cut.
std::string LargeText(char fill, size_t size)
{
    std::string text;
    text.reserve(size);
    for (unsigned int line = 0; text.size() < size; ++line)
        text += std::to_string(line) + ' ' + std::string(60, static_cast<char>(fill + line % 26)) + '\n';
    text.resize(size);
    return text;
}

std::string XmlText(AKDictionary const& d)
{
    AKString text;
    EXPECT_EQ(d.SaveToXmlString(&text, true), 0);
    return text.StdString();
}

std::string BinaryBytes(AKDictionary const& d)
{
    AKFile stream(kAKFileModeMemoryStream);
    EXPECT_EQ(stream.CreateForReadWrite(), 0);
    EXPECT_EQ(d.WriteToFile(stream), 0);
    void const* data = nullptr;
    unsigned long long size = 0;
    EXPECT_EQ(stream.GetMemoryStreamDataPtr(&data, &size), 0);
    return std::string(static_cast<char const*>(data), size);
}

// Which of the two contents the file holds, -1 for neither. The file is
// mapped rather than read: after every fork each page this process writes
// to costs a fault.
int VersionInFile(std::string const& path, std::string const (&bytes)[2])
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    size_t const size = static_cast<size_t>(info.st_size);
    void* mapped = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
    close(fd);
    if (mapped == MAP_FAILED)
        return -1;
    int version = -1;
    for (int v = 0; v < 2 && version == -1; ++v) {
        if (bytes[v].size() == size && (size == 0 || std::memcmp(mapped, bytes[v].data(), size) == 0))
            version = v;
    }
    if (mapped != nullptr)
        munmap(mapped, size);
    return version;
}

// One persistent form: how version 0 or 1 is saved, the exact bytes each
// gives, and which of the two the file loads back as (-1 for neither). One
// open per check: the open that completes a copy cut short is the one whose
// content is checked.
struct Form {
    // The document has a second name (a hard link).
    bool linked = false;
    std::function<int(AKFilePath const&, int)> save;
    std::string bytes[2];
    std::function<int(AKFilePath const&)> loads;
};

class AKFileSaveKill : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sDictionaries = new AKDictionary[2]{LargeDictionary('a'), LargeDictionary('n')};
        sStrings =
            new AKString[2]{AKString(LargeText('a', 3 * 1024 * 1024)), AKString(LargeText('n', 3 * 1024 * 1024 + 1))};
    }
    static void TearDownTestSuite()
    {
        delete[] sDictionaries;
        delete[] sStrings;
    }

    // Kills a saving child at each change its save makes, twice (over the
    // whole document, then over what the kill left), checks the document
    // after each kill, then once more after a save that runs to its end.
    void KillSaves(Form const& form)
    {
        // A memory file system when there is one: syncing is then free.
        // Whether the document is whole after a kill does not depend on the
        // sync.
        struct stat shm;
        ScratchFolder folder(stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) ? "/dev/shm" : "/tmp");
        std::string const name = "document";
        std::string const other = "other name";
        AKFilePath const path(folder.At(name));
        std::vector<std::string> expected = {name};

        ASSERT_EQ(form.save(path, 0), 0);
        if (form.linked) {
            ASSERT_EQ(link(folder.At(name).c_str(), folder.At(other).c_str()), 0);
            expected.push_back(other);
        }

        // Past the last change of a save over the whole document, every point
        // has been killed.
        bool passedTheLast = false;
        unsigned int kills = 0;
        for (unsigned int point = 1; !passedTheLast; ++point) {
            for (int version : {1, 0}) {
                SCOPED_TRACE("change " + std::to_string(point) + " of the save of version " + std::to_string(version));
                int status = 0;
                std::string failure;
                auto const save = [&form, &path, version] { return form.save(path, version) == 0 ? 0 : 1; };
                KillAtChangeOutcome const outcome = KillAtChange(point, save, &status, &failure);
                ASSERT_NE(outcome, KillAtChangeOutcome::Failed) << failure;
                if (outcome == KillAtChangeOutcome::Ended) {
                    ASSERT_EQ(status, 0) << "the saving child failed";
                    passedTheLast = passedTheLast || version == 1;
                } else {
                    ++kills;
                }
                CheckAfterKill(form, folder, name, other);
                if (HasFatalFailure())
                    return;
            }
            ASSERT_EQ(form.save(path, 0), 0);
            EXPECT_EQ(folder.Names(), expected) << "after the kills at change " << point;
            for (std::string const& each : expected)
                EXPECT_EQ(VersionInFile(folder.At(each), form.bytes), 0)
                    << each << " after the kills at change " << point;
        }
        // The last open reads what the saves left.
        EXPECT_EQ(form.loads(path), 0);
        // A hidden file written and renamed over the document at the least:
        // fewer would be changes the trace did not see.
        EXPECT_GE(kills, 4u);
    }

    // The document after a kill: one of the two contents whole; with a
    // second name, the open completes a copy cut short, both names then hold
    // what it read, and no recovery copy is left.
    static void CheckAfterKill(Form const& form, ScratchFolder const& folder, std::string const& name,
                               std::string const& other)
    {
        if (!form.linked) {
            ASSERT_NE(VersionInFile(folder.At(name), form.bytes), -1);
            return;
        }
        int const version = form.loads(AKFilePath(folder.At(name)));
        ASSERT_NE(version, -1);
        ASSERT_EQ(VersionInFile(folder.At(name), form.bytes), version);
        ASSERT_EQ(VersionInFile(folder.At(other), form.bytes), version);
        for (std::string const& left : folder.Names())
            ASSERT_NE(left.rfind(".orvel-recovery-", 0), 0u) << left;
    }

    // Which of the two contents a loaded value is, -1 for neither.
    static int DictionaryVersion(AKDictionary const& loaded)
    {
        return loaded.IsEqual(sDictionaries[0]) ? 0 : loaded.IsEqual(sDictionaries[1]) ? 1 : -1;
    }
    static int StringVersion(AKString const& loaded)
    {
        return loaded == sStrings[0] ? 0 : loaded == sStrings[1] ? 1 : -1;
    }

    static AKDictionary* sDictionaries;
    static AKString* sStrings;
};

AKDictionary* AKFileSaveKill::sDictionaries = nullptr;
AKString* AKFileSaveKill::sStrings = nullptr;

TEST_F(AKFileSaveKill, XmlPropertyList)
{
    Form form;
    form.save = [](AKFilePath const& p, int v) { return sDictionaries[v].SaveToXmlFile(p, true); };
    form.bytes[0] = XmlText(sDictionaries[0]);
    form.bytes[1] = XmlText(sDictionaries[1]);
    form.loads = [](AKFilePath const& p) {
        AKDictionary loaded;
        return loaded.LoadFromXmlFile(p, true) == 0 ? DictionaryVersion(loaded) : -1;
    };
    KillSaves(form);
}

TEST_F(AKFileSaveKill, BinaryDictionaryFile)
{
    Form form;
    form.save = [](AKFilePath const& p, int v) { return sDictionaries[v].SaveToBinFile(p); };
    form.bytes[0] = BinaryBytes(sDictionaries[0]);
    form.bytes[1] = BinaryBytes(sDictionaries[1]);
    form.loads = [](AKFilePath const& p) {
        AKDictionary loaded;
        return loaded.LoadFromBinFile(p) == 0 ? DictionaryVersion(loaded) : -1;
    };
    KillSaves(form);
}

TEST_F(AKFileSaveKill, WholeFileString)
{
    Form form;
    form.save = [](AKFilePath const& p, int v) { return AKFileSaveContentOfString(p, sStrings[v]); };
    form.bytes[0] = sStrings[0].StdString();
    form.bytes[1] = sStrings[1].StdString();
    form.loads = [](AKFilePath const& p) {
        AKString loaded;
        return AKFileLoadContentToString(p, &loaded) == 0 ? StringVersion(loaded) : -1;
    };
    KillSaves(form);
}

// The same saves over a document with a second name.
TEST_F(AKFileSaveKill, LinkedDocumentsOpenWholeAfterAKill)
{
    Form xml;
    xml.linked = true;
    xml.save = [](AKFilePath const& p, int v) { return sDictionaries[v].SaveToXmlFile(p, true); };
    xml.bytes[0] = XmlText(sDictionaries[0]);
    xml.bytes[1] = XmlText(sDictionaries[1]);
    xml.loads = [](AKFilePath const& p) {
        AKDictionary loaded;
        return loaded.LoadFromXmlFile(p, true) == 0 ? DictionaryVersion(loaded) : -1;
    };
    Form text;
    text.linked = true;
    text.save = [](AKFilePath const& p, int v) { return AKFileSaveContentOfString(p, sStrings[v]); };
    text.bytes[0] = sStrings[0].StdString();
    text.bytes[1] = sStrings[1].StdString();
    text.loads = [](AKFilePath const& p) {
        AKString loaded;
        return AKFileLoadContentToString(p, &loaded) == 0 ? StringVersion(loaded) : -1;
    };
    for (Form const* form : {&xml, &text}) {
        SCOPED_TRACE(form == &xml ? "xml" : "string");
        KillSaves(*form);
    }
}

}  // namespace

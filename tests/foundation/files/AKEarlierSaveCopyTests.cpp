// The recovery copy an earlier version of the program left beside a file with
// several names when a save of it was killed while copying into it: named
// after the name saved through, ".orvel-recovery-<name>" (or the hashed form
// for a long name), with no record of what the file held. That version
// completed the file from it at the next open. Opened now, a file torn by it
// or not yet written by it is completed from it and the person is told; a
// file that already holds it drops it silently; a file written since by
// something else is never overwritten by it, and the person is told once
// where it lies; and a save through the name that ends supersedes it.

#include "foundation/files/AKFile.h"
#include "foundation/files/AKFilePath.h"
#include "foundation/system/AKUserNotices.h"
#include "foundation/text/AKString.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValue.h"
#include "tests/foundation/files/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string XmlHolding(std::string const& text)
{
    AKDictionary d;
    AKValue v;
    v.SetasAKString(AKString(text));
    d.SetValue("Text", v);
    AKString xml;
    EXPECT_EQ(d.SaveToXmlString(&xml, true), 0);
    return xml.StdString();
}

// The earlier version's copy of the name: the plain form, or "#" and the
// name's 64-bit FNV-1a hash where the plain one would be too long.
std::string EarlierCopyName(std::string const& name)
{
    std::string const plain = ".orvel-recovery-" + name;
    if (plain.size() <= NAME_MAX)
        return plain;
    unsigned long long hash = 14695981039346656037ull;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char text[24];
    std::snprintf(text, sizeof text, "#%016llx", hash);
    return ".orvel-recovery-" + std::string(text);
}

// Writes the first bytes of `content` into the file in place, as a copy cut
// short leaves it.
void WriteInPlace(std::string const& path, std::string const& content, size_t bytes)
{
    int const fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, content.data(), bytes, 0), static_cast<ssize_t>(bytes));
    close(fd);
}

// The file's last write is dated that many seconds from now.
void DateLastWrite(std::string const& path, time_t seconds)
{
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec += seconds;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::string LoadWhole(std::string const& path)
{
    AKString text;
    return AKFileLoadContentToString(AKFilePath(path), &text) == 0 ? text.StdString() : std::string("<refused>");
}

std::string LoadProperties(std::string const& path)
{
    AKDictionary d;
    AKString text;
    if (d.LoadFromXmlFile(AKFilePath(path), true) != 0 || d.SaveToXmlString(&text, true) != 0)
        return std::string("<refused>");
    return text.StdString();
}

TEST(AKEarlierSaveCopy, AnOpenCompletesOnlyAFileTheCopyWasMadeFor)
{
    std::string const old = XmlHolding(std::string(48 * 1024, 'o'));
    std::string const fresh = XmlHolding(std::string(96 * 1024, 'n'));
    std::string const good = XmlHolding("a good save made since");
    struct Case {
        char const* label;
        // Leaves the file (it holds `old`, the copy is there) as the
        // earlier version's save or a later writer left it.
        std::function<void(std::string const& doc)> leave;
        // What every open and the file then hold, whether the copy stays,
        // and whether the person is told.
        std::string const* expected;
        bool copyStays;
        bool told;
    };
    std::vector<Case> const cases = {
        {"torn by the copy", [&](std::string const& doc) { WriteInPlace(doc, fresh, 4096); }, &fresh, false, true},
        {"cut short before the copy wrote anything", [](std::string const&) {}, &fresh, false, true},
        {"the copy ended, its removal did not",
         [&](std::string const& doc) { std::ofstream(doc, std::ios::binary | std::ios::trunc) << fresh; }, &fresh,
         false, false},
        {"written since by another writer",
         [&](std::string const& doc) {
             std::ofstream(doc, std::ios::binary | std::ios::trunc) << good;
             DateLastWrite(doc, 3600);
         },
         &good, true, true},
        {"torn, then written since in place over the copy's first bytes",
         [&](std::string const& doc) {
             WriteInPlace(doc, fresh, 4096);
             DateLastWrite(doc, 3600);
         },
         nullptr, true, true},
    };
    struct Door {
        char const* label;
        std::function<std::string(std::string const&)> open;
    };
    std::vector<Door> const doors = {{"whole-file load", LoadWhole}, {"property list load", LoadProperties}};
    for (bool const longName : {false, true}) {
        for (bool const linked : {true, false}) {
            for (Door const& door : doors) {
                for (Case const& c : cases) {
                    SCOPED_TRACE(std::string(c.label) + ", " + door.label + (linked ? ", linked" : ", one name") +
                                 (longName ? ", a long name" : ""));
                    ScratchFolder folder;
                    std::string const name = longName ? std::string(NAME_MAX - 4, 'd') + ".xml" : "doc.xml";
                    std::string const doc = folder.At(name);
                    folder.Write(name, old);
                    if (linked) {
                        ASSERT_EQ(link(doc.c_str(), folder.At("other name").c_str()), 0);
                    }
                    // The earlier version named the copy, then copied it in.
                    std::string const copy = EarlierCopyName(name);
                    folder.Write(copy, fresh);
                    c.leave(doc);
                    std::string const before = folder.Content(name);
                    std::string const& expected = c.expected != nullptr ? *c.expected : before;
                    AKUserNotices::sShared.Take();

                    EXPECT_TRUE(door.open(doc) == expected) << "what the open read";
                    EXPECT_TRUE(folder.Content(name) == expected) << "the file";
                    if (linked) {
                        EXPECT_TRUE(folder.Content("other name") == expected) << "its other name";
                    }
                    std::vector<std::string> const names = folder.Names();
                    bool const copyThere = std::find(names.begin(), names.end(), copy) != names.end();
                    EXPECT_EQ(copyThere, c.copyStays);
                    if (copyThere) {
                        EXPECT_TRUE(folder.Content(copy) == fresh) << "the copy is kept as it was";
                    }
                    AKStringArray const notices = AKUserNotices::sShared.Take();
                    EXPECT_EQ(notices.Count(), c.told ? 1u : 0u);
                    if (c.copyStays && notices.Count() == 1) {
                        EXPECT_NE(notices[0].StdString().find(copy), std::string::npos)
                            << "the notice names the copy: " << notices[0].StdString();
                    }
                    // A second open changes nothing and tells nothing more.
                    EXPECT_TRUE(door.open(doc) == expected);
                    EXPECT_TRUE(AKUserNotices::sShared.IsEmpty());
                }
            }
        }
    }
}

// A save through the name that ends supersedes the earlier version's copy,
// as that version's own saves did; one through another name leaves it for
// its own name's open, which then finds the file written since.
TEST(AKEarlierSaveCopy, ASaveThatEndsThroughTheNameRemovesIt)
{
    std::string const old = XmlHolding(std::string(48 * 1024, 'o'));
    std::string const fresh = XmlHolding(std::string(96 * 1024, 'n'));
    for (bool const linked : {true, false}) {
        SCOPED_TRACE(linked ? "linked" : "one name");
        ScratchFolder folder;
        std::string const doc = folder.At("doc.xml");
        folder.Write("doc.xml", old);
        if (linked) {
            ASSERT_EQ(link(doc.c_str(), folder.At("other name").c_str()), 0);
        }
        folder.Write(EarlierCopyName("doc.xml"), fresh);
        WriteInPlace(doc, fresh, 4096);
        ASSERT_EQ(AKFileSaveContentOfString(AKFilePath(doc), AKString("next")), 0);
        EXPECT_EQ(folder.Content("doc.xml"), "next");
        EXPECT_EQ(folder.Names(),
                  linked ? (std::vector<std::string>{"doc.xml", "other name"}) : std::vector<std::string>{"doc.xml"});
        EXPECT_EQ(LoadWhole(doc), "next");
    }
    AKUserNotices::sShared.Take();
}

}  // namespace

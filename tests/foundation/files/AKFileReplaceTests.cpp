// Saving whole files through a hidden file renamed over the target: what a
// save keeps of the file it replaces, what it leaves behind, and what it
// never touches.

#include "foundation/values/AKDictionary.h"
#include "foundation/files/AKFile.h"
#include "foundation/files/AKFilePath.h"
#include "foundation/files/AKFileReplacement.h"
#include "foundation/system/AKStatus.h"
#include "foundation/text/AKString.h"
#include "foundation/values/AKValue.h"
#include "tests/support/LogCapture.h"
#include "tests/foundation/files/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

AKDictionary OneString(std::string const& text)
{
    AKDictionary d;
    AKValue v;
    v.SetasAKString(AKString(text));
    d.SetValue("Text", v);
    return d;
}

// The three ways a whole file is saved.
struct Saver {
    char const* name;
    std::function<int(AKFilePath const&, std::string const&)> save;
};

std::vector<Saver> const& Savers()
{
    static std::vector<Saver> const sSavers = {
        {"xml", [](AKFilePath const& p, std::string const& t) { return OneString(t).SaveToXmlFile(p, true); }},
        {"binary", [](AKFilePath const& p, std::string const& t) { return OneString(t).SaveToBinFile(p); }},
        {"string", [](AKFilePath const& p, std::string const& t) { return AKFileSaveContentOfString(p, AKString(t)); }},
    };
    return sSavers;
}

// A small XML property list holding the text.
std::string XmlOf(std::string const& text)
{
    AKString xml;
    EXPECT_EQ(OneString(text).SaveToXmlString(&xml, true), 0);
    return xml.StdString();
}

// Files of this process may not grow past `limit` bytes while it lives: a
// write past it fails as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &mSaved);
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &mSavedAction);
        struct rlimit limited = mSaved;
        limited.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &mSaved);
        sigaction(SIGXFSZ, &mSavedAction, nullptr);
    }

private:
    struct rlimit mSaved;
    struct sigaction mSavedAction;
};

// The id of a process that has ended and been reaped.
pid_t EndedProcessId()
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    int status = 0;
    waitpid(pid, &status, 0);
    return pid;
}

void SetAge(std::string const& path, time_t seconds)
{
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// --- Full disk ---

TEST(AKFileReplace, WriteThatFailsKeepsThePreviousFileWhole)
{
    std::string const big(64 * 1024, 'n');
    for (Saver const& saver : Savers()) {
        SCOPED_TRACE(saver.name);
        ScratchFolder folder;
        AKFilePath const path(folder.At("doc"));
        ASSERT_EQ(saver.save(path, "previous content"), 0);
        std::string const before = folder.Content("doc");

        int status = 0;
        {
            LogCapture log;
            FileSizeLimit limit(4096);
            status = saver.save(path, big);
            EXPECT_FALSE(log.Lines().empty());
        }
        EXPECT_NE(status, 0);
        EXPECT_EQ(folder.Content("doc"), before);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc"});
    }
}

// --- Content streamed by another writer ---

// A writer that opens the hidden file by its path: committed, the target
// holds what it wrote; abandoned, or dropped, the target is as it was and
// nothing else is left in the folder.
TEST(AKFileReplace, StreamedContentReplacesTheFileOnlyWhenCommitted)
{
    ScratchFolder folder;
    AKFilePath const path(folder.At("take.wav"));
    ASSERT_EQ(AKFileSaveContentOfString(path, AKString("previous")), 0);
    auto stream = [](AKFileReplacement const& replacement, std::string const& text) {
        AKFile file(replacement.GetHiddenPath(), 0);
        ASSERT_EQ(file.CreateForReadWrite(), 0);
        ASSERT_EQ(file.Write(text.data(), text.size()), 0);
        file.Close();
    };
    for (int ending : {0, 1}) {
        SCOPED_TRACE(ending == 0 ? "abandoned" : "dropped");
        AKFileReplacement replacement;
        ASSERT_EQ(replacement.Begin(path), 0);
        ASSERT_NO_FATAL_FAILURE(stream(replacement, "half"));
        EXPECT_EQ(folder.Names().size(), 2u);
        if (ending == 0) {
            replacement.Abandon();
            EXPECT_TRUE(replacement.GetHiddenPath().IsEmpty());
            LogCapture log;
            EXPECT_NE(replacement.Commit(), 0);
        }
    }
    EXPECT_EQ(folder.Content("take.wav"), "previous");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"take.wav"});

    AKFileReplacement replacement;
    ASSERT_EQ(replacement.Begin(path), 0);
    ASSERT_NO_FATAL_FAILURE(stream(replacement, "whole take"));
    EXPECT_EQ(folder.Content("take.wav"), "previous");
    ASSERT_EQ(replacement.Commit(), 0);
    EXPECT_EQ(folder.Content("take.wav"), "whole take");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"take.wav"});

    // A file that did not exist is made only by the commit.
    AKFilePath const fresh(folder.At("fresh.wav"));
    {
        AKFileReplacement dropped;
        ASSERT_EQ(dropped.Begin(fresh), 0);
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"take.wav"});
}

// --- What a save keeps of the file it replaces ---

TEST(AKFileReplace, OwnerGroupAndModeAreKeptButNeverSetIdBits)
{
    bool const root = geteuid() == 0;
    for (Saver const& saver : Savers()) {
        SCOPED_TRACE(saver.name);
        ScratchFolder folder;
        std::string const doc = folder.At("doc");
        folder.Write("doc", "old");
        // Only root may give a file away; anyone may set the set-id bits of
        // a file of their own group.
        if (root) {
            ASSERT_EQ(chown(doc.c_str(), 4321, 8765), 0);
        }
        ASSERT_EQ(chmod(doc.c_str(), 06750), 0);
        struct stat before;
        ASSERT_EQ(stat(doc.c_str(), &before), 0);

        ASSERT_EQ(saver.save(AKFilePath(doc), "new"), 0);
        struct stat after;
        ASSERT_EQ(stat(doc.c_str(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & 07777, 0750u);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc"});
    }
}

// --- Links ---

// The document is opened through a link; every name of the file sees what
// was saved, links stay links, and a file with several names keeps its inode.
TEST(AKFileReplace, ASaveThroughLinksWritesTheFileTheyName)
{
    struct Case {
        char const* label;
        // Makes the names in the folder; gives the path opened.
        std::function<std::string(ScratchFolder&)> make;
        std::vector<std::string> names;  // all read back the new content
        std::vector<std::pair<std::string, std::string>> links;
        bool sameInode;
    };
    auto const link = [](std::string const& target, std::string const& at) {
        EXPECT_EQ(symlink(target.c_str(), at.c_str()), 0) << at;
    };
    auto const real = [](ScratchFolder& f) {
        mkdir(f.At("shared").c_str(), 0755);
        mkdir(f.At("concert").c_str(), 0755);
        f.Write("shared/doc", "old");
    };
    std::vector<Case> const cases = {
        {"symbolic link in another folder",
         [&](ScratchFolder& f) {
             real(f);
             link("../shared/doc", f.At("concert/doc"));
             return f.At("concert/doc");
         },
         {"shared/doc", "concert/doc"},
         {{"concert/doc", "../shared/doc"}},
         false},
        {"chain of an absolute and a relative link",
         [&](ScratchFolder& f) {
             real(f);
             link("../shared/doc", f.At("concert/middle"));
             link(f.At("concert/middle"), f.At("concert/doc"));
             return f.At("concert/doc");
         },
         {"shared/doc", "concert/doc", "concert/middle"},
         {{"concert/doc", ""}, {"concert/middle", "../shared/doc"}},
         false},
        {"hard link",
         [&](ScratchFolder& f) {
             real(f);
             EXPECT_EQ(::link(f.At("shared/doc").c_str(), f.At("concert/doc").c_str()), 0);
             return f.At("concert/doc");
         },
         {"shared/doc", "concert/doc"},
         {},
         true},
        {"symbolic link to a file with a hard link",
         [&](ScratchFolder& f) {
             real(f);
             EXPECT_EQ(::link(f.At("shared/doc").c_str(), f.At("shared/copy").c_str()), 0);
             link(f.At("shared/doc"), f.At("concert/doc"));
             return f.At("concert/doc");
         },
         {"shared/doc", "shared/copy", "concert/doc"},
         {{"concert/doc", ""}},
         true},
        {"link to a file not made yet",
         [&](ScratchFolder& f) {
             mkdir(f.At("shared").c_str(), 0755);
             mkdir(f.At("concert").c_str(), 0755);
             link("../shared/doc", f.At("concert/doc"));
             return f.At("concert/doc");
         },
         {"shared/doc", "concert/doc"},
         {{"concert/doc", "../shared/doc"}},
         false},
    };
    std::vector<Saver> savers = Savers();
    savers.push_back({"streamed", [](AKFilePath const& p, std::string const& t) {
                          AKFileReplacement replacement;
                          int status = replacement.Begin(p);
                          if (status == 0) {
                              AKFile file(replacement.GetHiddenPath(), 0);
                              status = file.CreateForReadWrite();
                              if (status == 0)
                                  status = file.Write(t.data(), t.size());
                              file.Close();
                          }
                          return status != 0 ? status : replacement.Commit();
                      }});
    for (Case const& c : cases) {
        for (Saver const& saver : savers) {
            SCOPED_TRACE(std::string(c.label) + ", " + saver.name);
            ScratchFolder folder;
            std::string const opened = c.make(folder);
            struct stat before = {};
            stat(folder.At("shared/doc").c_str(), &before);
            // The text of the absolute link, known only once the folder is.
            std::vector<std::pair<std::string, std::string>> links = c.links;
            for (auto& l : links)
                if (l.second.empty())
                    l.second = l.first == "concert/doc" && std::string(c.label).find("chain") != std::string::npos
                                   ? folder.At("concert/middle")
                                   : folder.At("shared/doc");

            ASSERT_EQ(saver.save(AKFilePath(opened), "new content"), 0);
            std::string const saved = folder.Content(c.names[0]);
            EXPECT_NE(saved.find("new content"), std::string::npos) << saved;
            for (std::string const& name : c.names)
                EXPECT_EQ(folder.Content(name), saved) << name;
            for (auto const& l : links) {
                char text[PATH_MAX] = {};
                ASSERT_GT(readlink(folder.At(l.first).c_str(), text, sizeof text - 1), 0) << l.first << " is no link";
                EXPECT_EQ(std::string(text), l.second) << l.first;
            }
            struct stat after = {};
            ASSERT_EQ(stat(folder.At("shared/doc").c_str(), &after), 0);
            if (c.sameInode) {
                EXPECT_EQ(after.st_ino, before.st_ino);
                EXPECT_EQ(after.st_nlink, before.st_nlink);
            }
            // Nothing is left beside the file.
            for (char const* sub : {"shared", "concert"}) {
                for (auto const& entry : std::filesystem::directory_iterator(folder.At(sub)))
                    EXPECT_EQ(entry.path().filename().string().rfind(".orvel-", 0), std::string::npos) << entry.path();
            }
        }
    }
}

// A file with several names keeps its inode: the new content is copied into
// it. A save killed in the middle of that copy leaves the file torn and the
// new content whole in a recovery copy beside it; every open completes the
// file from that copy and removes it, and so does every save that ends.
namespace {

std::vector<std::string> RecoveryCopies(ScratchFolder const& folder)
{
    std::vector<std::string> found;
    for (std::string const& name : folder.Names())
        if (name.rfind(".orvel-recovery-", 0) == 0)
            found.push_back(name);
    return found;
}

// Saves `fresh` over the document and dies of the file size limit in the
// middle of the copy into it (with a limit of 0, before the copy wrote
// anything: the file is still whole, the recovery copy beside it).
void KillWhileCopying(std::string const& doc, std::string const& fresh, rlim_t limit = 4096)
{
    pid_t child = fork();
    if (child == 0) {
        AKFileReplacement replacement;
        if (replacement.Begin(AKFilePath(doc)) != 0 || replacement.Write(fresh.data(), fresh.size()) != 0)
            _exit(1);
        struct rlimit limited = {limit, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limited);
        signal(SIGXFSZ, SIG_DFL);
        replacement.Commit();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    ASSERT_EQ(WTERMSIG(status), SIGXFSZ);
}

}  // namespace

TEST(AKFileReplace, AFileTornByASaveKilledWhileCopyingIsCompletedByTheNextOpenOrSave)
{
    std::string const fresh = XmlOf(std::string(64 * 1024, 'n'));
    std::string const old = XmlOf(std::string(32 * 1024, 'o'));
    struct Door {
        char const* name;
        // Opens the document; gives what it read, or "" on failure.
        std::function<std::string(AKFilePath const&)> open;
        // Whether a second name still links the file when it is opened.
        bool linked = true;
        // A save of "next" rather than an open.
        bool saves = false;
    };
    auto const asText = [](AKFilePath const& p) {
        AKString text;
        return AKFileLoadContentToString(p, &text) == 0 ? text.StdString() : std::string();
    };
    auto const asDictionary = [](AKFilePath const& p) {
        AKDictionary d;
        AKString text;
        if (d.LoadFromXmlFile(p, true) != 0 || d.SaveToXmlString(&text, true) != 0)
            return std::string();
        return text.StdString();
    };
    auto const nextSave = [](AKFilePath const& p) {
        return AKFileSaveContentOfString(p, AKString("next")) == 0 ? std::string("next") : std::string();
    };
    std::vector<Door> const doors = {
        {"whole-file load", asText},
        {"XML property list load", asDictionary},
        {"file opened for reading and writing",
         [](AKFilePath const& p) {
             AKFile file(p);
             AKString text;
             if (file.OpenForReadWrite() != 0 || AKFileLoadContentToString(file, &text) != 0)
                 return std::string();
             return text.StdString();
         }},
        {"whole-file load, the other name removed first", asText, false},
        {"save over the linked file", nextSave, true, true},
        {"save over the file, the other name removed first", nextSave, false, true},
    };
    for (Door const& door : doors) {
        SCOPED_TRACE(door.name);
        ScratchFolder folder;
        std::string const doc = folder.At("doc.xml");
        folder.Write("doc.xml", old);
        ASSERT_EQ(link(doc.c_str(), folder.At("other name").c_str()), 0);
        KillWhileCopying(doc, fresh);
        ASSERT_EQ(RecoveryCopies(folder).size(), 1u);
        EXPECT_EQ(folder.Content(RecoveryCopies(folder)[0]), fresh);
        ASSERT_NE(folder.Content("doc.xml"), old) << "the copy had begun";
        ASSERT_NE(folder.Content("doc.xml"), fresh) << "the copy had not ended";
        if (!door.linked) {
            ASSERT_EQ(remove(folder.At("other name").c_str()), 0);
        }

        std::string const read = door.open(AKFilePath(doc));
        std::string const expected = door.saves ? std::string("next") : fresh;
        EXPECT_EQ(read.size(), expected.size());
        EXPECT_TRUE(read == expected) << "what the open read";
        EXPECT_TRUE(folder.Content("doc.xml") == expected) << "the file itself";
        if (door.linked) {
            EXPECT_TRUE(folder.Content("other name") == expected) << "its other name";
        }
        EXPECT_EQ(RecoveryCopies(folder), std::vector<std::string>{});
        EXPECT_EQ(folder.Names().size(), door.linked ? 2u : 1u);
    }
}

// A copy into a file with several names is cut short through one name: the
// recovery copy belongs to the file, not to that name. Every other name, in
// the same folder or another one, opens the file whole; a save that ends
// through any name supersedes the copy; and the copy is never applied over
// content another writer put in the file since, so no later save is undone.
TEST(AKFileReplace, ACopyCutShortThroughOneNameIsSettledThroughEveryName)
{
    std::string const old = XmlOf(std::string(48 * 1024, 'o'));
    std::string const fresh = XmlOf(std::string(96 * 1024, 'n'));
    std::string const good = XmlOf("a good save by another name");
    // Longer than the first, so that the second save cut short in its own
    // copy has completed the first one's.
    std::string const later = XmlOf(std::string(160 * 1024, 'l'));
    auto const asText = [](std::string const& path) {
        AKString text;
        return AKFileLoadContentToString(AKFilePath(path), &text) == 0 ? text.StdString() : std::string("<refused>");
    };
    auto const asDictionary = [](std::string const& path) {
        AKDictionary d;
        AKString text;
        if (d.LoadFromXmlFile(AKFilePath(path), true) != 0 || d.SaveToXmlString(&text, true) != 0)
            return std::string("<refused>");
        return text.StdString();
    };
    struct Case {
        char const* label;
        // The file size limit of the killed save: 0 kills it before the copy
        // wrote anything, the file still whole.
        rlim_t limit;
        // What happens through the other name (`other`) after the kill, and
        // what both names must then hold.
        std::function<void(std::string const& doc, std::string const& other)> act;
        std::string expected;
    };
    std::vector<Case> const cases = {
        {"open by the other name", 4096, [&](auto const&, auto const& other) { EXPECT_TRUE(asText(other) == fresh); },
         fresh},
        {"settings load by the other name", 4096,
         [&](auto const&, auto const& other) { EXPECT_TRUE(asDictionary(other) == fresh); }, fresh},
        {"save by the other name over the torn file", 4096,
         [&](auto const&, auto const& other) {
             EXPECT_EQ(AKFileSaveContentOfString(AKFilePath(other), AKString(good)), 0);
         },
         good},
        {"open and save by the other name, the copy cut short before it wrote", 0,
         [&](auto const&, auto const& other) {
             EXPECT_TRUE(asText(other) == fresh);
             EXPECT_EQ(AKFileSaveContentOfString(AKFilePath(other), AKString(good)), 0);
         },
         good},
        {"streamed save by the other name", 4096,
         [&](auto const&, auto const& other) {
             AKFileReplacement replacement;
             EXPECT_EQ(replacement.Begin(AKFilePath(other)), 0);
             EXPECT_EQ(replacement.Write(good.data(), good.size()), 0);
             EXPECT_EQ(replacement.Commit(), 0);
         },
         good},
        {"a second save cut short by the other name", 4096,
         [&](auto const&, auto const& other) { KillWhileCopying(other, later, 128 * 1024); }, later},
        {"another program writes the file in place by the other name", 4096,
         [&](auto const&, auto const& other) { std::ofstream(other, std::ios::binary | std::ios::trunc) << good; },
         good},
        {"another program writes the file in place, the same size", 4096,
         [&](auto const&, auto const& other) {
             std::string same = old;
             same[same.size() / 2] = '#';
             std::ofstream(other, std::ios::binary | std::ios::trunc) << same;
         },
         [&] {
             std::string same = old;
             same[same.size() / 2] = '#';
             return same;
         }()},
    };
    for (bool const elsewhere : {false, true}) {
        for (Case const& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (elsewhere ? ", in another folder" : ", in the same folder"));
            ScratchFolder folder;
            ASSERT_EQ(mkdir(folder.At("elsewhere").c_str(), 0755), 0);
            std::string const doc = folder.At("doc.xml");
            std::string const other = folder.At(elsewhere ? "elsewhere/other.xml" : "other.xml");
            folder.Write("doc.xml", old);
            ASSERT_EQ(link(doc.c_str(), other.c_str()), 0);
            KillWhileCopying(doc, fresh, c.limit);
            ASSERT_EQ(RecoveryCopies(folder).size(), 1u);

            c.act(doc, other);
            // Every name, the saving one opened last, holds the same whole content.
            EXPECT_TRUE(asText(doc) == c.expected) << "through the name that saved";
            EXPECT_TRUE(folder.Content("doc.xml") == c.expected);
            EXPECT_TRUE(asText(other) == c.expected) << "through the other name";
            struct stat first, second;
            ASSERT_EQ(stat(doc.c_str(), &first), 0);
            ASSERT_EQ(stat(other.c_str(), &second), 0);
            EXPECT_EQ(first.st_ino, second.st_ino);
            // A copy refused over another writer's content stays for the
            // person; every other is gone.
            bool const refused = std::string(c.label).rfind("another program", 0) == 0;
            EXPECT_EQ(RecoveryCopies(folder).size(), refused ? 1u : 0u);
            for (std::string const& name : folder.Names())
                EXPECT_EQ(name.rfind(".orvel-saving-", 0), std::string::npos) << name;
        }
    }
}

// The recovery copies of the former naming (with the process and a number)
// were never read: a save that ends removes those of its document.
TEST(AKFileReplace, ASaveThatEndsRemovesRecoveryCopiesOfTheFormerNaming)
{
    ScratchFolder folder;
    folder.Write("doc.xml", "old");
    ASSERT_EQ(link(folder.At("doc.xml").c_str(), folder.At("other").c_str()), 0);
    std::string const former = ".orvel-recovery-" + std::to_string(EndedProcessId()) + "-3-doc.xml";
    std::string const otherDocument = ".orvel-recovery-" + std::to_string(EndedProcessId()) + "-4-other";
    folder.Write(former, "whole");
    folder.Write(otherDocument, "whole");
    ASSERT_EQ(AKFileSaveContentOfString(AKFilePath(folder.At("doc.xml")), AKString("new")), 0);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{otherDocument, "doc.xml", "other"}));
    EXPECT_EQ(folder.Content("other"), "new");
}

// --- Hidden files of saves that never ended ---

TEST(AKFileReplace, ASaveKilledMidwayIsCleanedUpByTheNextSaveOfThatDocument)
{
    ScratchFolder folder;
    // The longest name a file may have: the hidden file's name cannot hold it whole.
    for (std::string const& name : {std::string("doc.xml"), std::string(255, 'L')}) {
        SCOPED_TRACE(name.size());
        AKFilePath const path(folder.At(name));
        ASSERT_EQ(AKFileSaveContentOfString(path, AKString("previous")), 0);

        // The write goes past the size limit with the default action of the
        // signal: the process dies in the middle of the save.
        pid_t child = fork();
        if (child == 0) {
            struct rlimit limited = {4096, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &limited);
            signal(SIGXFSZ, SIG_DFL);
            std::string const big(64 * 1024, 'k');
            AKFileReplaceContent(path, big.data(), big.size());
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_EQ(WTERMSIG(status), SIGXFSZ);
        EXPECT_EQ(folder.Content(name), "previous");
        ASSERT_EQ(folder.Names().size(), 2u) << "the killed save's hidden file";

        // Another document's save leaves it; the next save of this one removes it.
        ASSERT_EQ(AKFileSaveContentOfString(AKFilePath(folder.At("other")), AKString("x")), 0);
        EXPECT_EQ(folder.Names().size(), 3u);
        ASSERT_EQ(AKFileSaveContentOfString(path, AKString("next")), 0);
        EXPECT_EQ(folder.Content(name), "next");
        std::vector<std::string> expected = {name, "other"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folder.Names(), expected);
        remove(folder.At("other").c_str());
        remove(path.c_str());
    }
}

// A hidden file is named ".orvel-saving-<process>-<number>-<document name>".
// Only a file of a process that is gone (or of one that has not touched it
// for a long time: the id was reused) is removed, and never while a save
// holds its lock.
TEST(AKFileReplace, OnlyStaleHiddenFilesOfTheSameDocumentAreRemoved)
{
    std::string const ended = std::to_string(EndedProcessId());
    std::string const self = std::to_string(getpid());
    enum Kind { kFile, kFolder, kLockedFile };
    struct Case {
        std::string name;
        Kind kind;
        time_t age;
        bool removed;
    };
    time_t const kDays = 3 * 24 * 3600;
    std::vector<Case> const cases = {
        {".orvel-saving-" + ended + "-3-doc.xml", kFile, 0, true},
        {".orvel-saving-" + ended + "-4-doc.xml", kFolder, kDays, false},
        {".orvel-saving-" + ended + "-5-other.xml", kFile, kDays, false},
        {".orvel-saving-" + ended + "-6-doc.xml.bak", kFile, kDays, false},
        {".orvel-saving-" + ended + "-x-doc.xml", kFile, kDays, false},
        {".orvel-saving-" + self + "-7-doc.xml", kFile, 0, false},
        {".orvel-saving-" + self + "-8-doc.xml", kFile, kDays, true},
        {".orvel-saving-" + self + "-9-doc.xml", kLockedFile, kDays, false},
        {".orvel-saving-" + ended + "-10-doc.xml", kLockedFile, 0, false},
    };

    ScratchFolder folder;
    std::vector<int> locks;
    std::vector<std::string> kept = {"doc.xml"};
    for (Case const& c : cases) {
        std::string const path = folder.At(c.name);
        if (c.kind == kFolder) {
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        } else {
            folder.Write(c.name, "partial");
        }
        if (c.kind == kLockedFile) {
            int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
            locks.push_back(fd);
        }
        SetAge(path, c.age);
        if (!c.removed)
            kept.push_back(c.name);
    }
    std::sort(kept.begin(), kept.end());

    ASSERT_EQ(AKFileSaveContentOfString(AKFilePath(folder.At("doc.xml")), AKString("new")), 0);
    EXPECT_EQ(folder.Names(), kept);
    for (int fd : locks)
        close(fd);
}

}  // namespace

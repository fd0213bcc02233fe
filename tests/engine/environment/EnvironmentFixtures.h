/*
 * Ties changes to the file system and the process environment to the lifetime of two helper
 * objects. TempFolder creates a uniquely named directory and turns relative names into system or
 * engine paths below it. ScopedEnvironment notes the state of a variable before it changes it and
 * replays the notes backwards at the end. Neither can be copied, because a second destructor would
 * repeat the clean-up.
 */
#pragma once

// Fixtures of the engine environment's tests: a temporary folder removed
// with its content, and environment variables restored when the test ends.

#include "foundation/files/AKFilePath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// Readable failure messages.
inline void PrintTo(AKFilePath const& path, std::ostream* os) { *os << '"' << path.c_str() << '"'; }

class TempFolder
{
public:
    TempFolder()
    {
        // A writable array, because mkdtemp replaces the six X characters in place.
        char pattern[] = "/tmp/orvel-env-XXXXXX";
        char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        mRoot = made != nullptr ? made : "";
    }
    ~TempFolder()
    {
        // The overload with an error code reports a failure without throwing, which would end the
        // program inside a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(mRoot, ignored);
    }
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;

    std::string const& Root() const { return mRoot; }
    // The system path of an entry inside the folder.
    std::string At(std::string const& relative) const { return mRoot + "/" + relative; }
    // The engine path of a folder inside it, in directory form ("" for itself).
    AKFilePath Folder(std::string const& relative = "") const
    {
        return AKFilePath(relative.empty() ? mRoot + "/" : At(relative) + "/");
    }

    void MakeFile(std::string const& relative, std::string const& content = "") const
    {
        // The temporary stream closes at the end of the statement, so the content is written
        // before the call returns. The parent folder must already exist.
        std::ofstream(At(relative), std::ios::binary) << content;
    }
    void MakeFolder(std::string const& relative) const { std::filesystem::create_directories(At(relative)); }

private:
    std::string mRoot;
};

class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(ScopedEnvironment const&) = delete;
    ScopedEnvironment& operator=(ScopedEnvironment const&) = delete;
    ~ScopedEnvironment()
    {
        // Reverse order matters when a variable is changed twice. If it was 1 and is set to 2 and
        // then 3, the notes hold 1 and 2; going backwards ends at 1, going forwards would end at
        // 2.
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it) {
            if (it->wasSet)
                setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                unsetenv(it->name.c_str());
        }
    }
    void Set(char const* name, std::string const& value)
    {
        Save(name);
        setenv(name, value.c_str(), 1);
    }
    void Unset(char const* name)
    {
        Save(name);
        unsetenv(name);
    }

private:
    struct Saved {
        std::string name;
        // Tells a variable that was absent from one that was set to an empty text.
        bool wasSet;
        std::string value;
    };
    void Save(char const* name)
    {
        // Must run before the change. The value is copied into a string, since a later setenv may
        // invalidate the pointer.
        char const* value = std::getenv(name);
        mSaved.push_back(Saved{name, value != nullptr, value != nullptr ? value : ""});
    }

    std::vector<Saved> mSaved;
};

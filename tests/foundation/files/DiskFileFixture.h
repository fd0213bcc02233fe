/*
 * Gives each test a scratch folder before its body runs, in which it builds paths, writes
 * byte-exact files and reads them back.
 */
#pragma once

// The fixture of the tests that read and write files on disk.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A fresh folder of its own for every test, removed afterwards.
class AKFileDiskTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs running side by side apart, the counter the tests
        // within one: the second test of process 4321 gets "akfile-tests-4321-2".
        static int sCounter = 0;
        fFolder = std::filesystem::temp_directory_path() /
                  ("akfile-tests-" + std::to_string(::getpid()) + "-" + std::to_string(++sCounter));
        std::filesystem::create_directories(fFolder);
    }
    void TearDown() override { std::filesystem::remove_all(fFolder); }

    std::string PathOf(char const* name) const { return (fFolder / name).string(); }

    std::string MakeFile(char const* name, std::vector<unsigned char> const& bytes) const
    {
        // An existing file of that name is replaced; the stream closes on return, so the bytes are
        // written out before the caller opens the path.
        std::string path = PathOf(name);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    static std::vector<unsigned char> ReadAll(std::string const& path)
    {
        // A file that cannot be opened yields an empty vector, just as an empty file does.
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path fFolder;
};

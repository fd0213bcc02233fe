// The end-to-end tests' programs: what a program wrote reads the same at
// every look while it writes more (the looks read only what is new), and a
// program started again with the same output file is read from its own
// start, never after the earlier run's text.

#include "tests/app/support/ProgramHarness.h"
#include "tests/app/support/ProgramProcess.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

TEST(ProgramProcess, ItsOutputReadAtEveryLookIsAllItWroteAndAStartAgainReadsFromTheNewRun)
{
    using namespace std::chrono_literals;
    SoundFixtures::TempFolder temp;
    std::filesystem::path const folder(temp.Path());
    std::string const output = (folder / "out.log").string();
    std::filesystem::path const gate = folder / "gate";
    ProgramProcess program;
    // A long first line, so that a look may come while it is half written.
    std::string const first(40000, 'a');
    ASSERT_TRUE(program.Start("/bin/sh",
                              {"-c", "printf '%s\\n' " + first + "; while [ ! -e '" + gate.string() +
                                         "' ]; do sleep 0.01; done; echo second"},
                              {}, output));
    ASSERT_TRUE(ProgramHarness::WaitFor([&] { return program.Output().find('\n') != std::string::npos; }, 30s));
    EXPECT_EQ(program.Output(), first + "\n");
    EXPECT_EQ(program.CountInOutput("second"), 0u);
    std::ofstream(gate.string()).put('\n');
    int status = -1;
    ASSERT_TRUE(program.WaitForExit(30s, &status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(program.Output(), first + "\nsecond\n");
    EXPECT_EQ(program.CountInOutput("second"), 1u);

    ASSERT_TRUE(program.Start("/bin/sh", {"-c", "echo third"}, {}, output));
    // Emptied as the program starts: no look sees the earlier run's text.
    EXPECT_EQ(program.Output().find('a'), std::string::npos);
    ASSERT_TRUE(program.WaitForExit(30s, &status));
    EXPECT_EQ(program.Output(), "third\n");
}

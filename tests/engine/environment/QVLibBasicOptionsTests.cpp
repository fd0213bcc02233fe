// The engine's start options and the parameters string that sets them.

#include "foundation/system/AKStatus.h"
#include "tests/support/LogCapture.h"
#include "engine/environment/QVLibBasicOptions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One parameters string with the five options it must leave behind and the one warning it may log.
struct OptionsCase {
    char const* text;
    bool realTime, hostIdle, undoRedo, waveform, persistIDs;
    int warning;          // 0 for none
    char const* message;  // the warning's text, with the whole item
};

// White space is removed even inside a key, so " Real Time = 1 " reads as RealTime=1 and the
// warning for "Waveform = 2 " quotes "Waveform=2". Empty items between semicolons are skipped.
// Keys are matched with their case, and a key without an equals sign counts as unknown, while
// "PersistIDs=" is a known key with a wrong value.
TEST(QVLibBasicOptionsTest, ParametersString)
{
    for (OptionsCase const& c : {
             OptionsCase{nullptr, false, false, false, false, false, 0, nullptr},
             OptionsCase{"", false, false, false, false, false, 0, nullptr},
             OptionsCase{"RealTime=1;Waveform=1", true, false, false, true, false, 0, nullptr},
             OptionsCase{" Real Time = 1 ;\tUndoRedo=1\n;;PersistIDs=0", true, false, true, false, false, 0, nullptr},
             OptionsCase{"HostIdle=1;PersistIDs=1;RealTime=0", false, true, false, false, true, 0, nullptr},
             OptionsCase{"realtime=1", false, false, false, false, false, kQVWarningUProcOptionKeyUnknown,
                         "Unknown parameter \"realtime=1\""},
             OptionsCase{"Waveform", false, false, false, false, false, kQVWarningUProcOptionKeyUnknown,
                         "Unknown parameter \"Waveform\""},
             OptionsCase{"Waveform = 2 ;RealTime=1", true, false, false, false, false, kQVWarningUProcOptionWrongType,
                         "Wrong value for parameter \"Waveform=2\""},
             OptionsCase{"UndoRedo=yes", false, false, false, false, false, kQVWarningUProcOptionWrongType,
                         "Wrong value for parameter \"UndoRedo=yes\""},
             OptionsCase{"PersistIDs=", false, false, false, false, false, kQVWarningUProcOptionWrongType,
                         "Wrong value for parameter \"PersistIDs=\""},
         }) {
        // A new object starts with options such as realTime switched on, so the rows that expect
        // false also show that the call clears everything before it reads the string.
        QVLibBasicOptions options;
        LogCapture log;
        // The result is 0 even for a bad item, which is logged and skipped. "Waveform = 2
        // ;RealTime=1" still turns realTime on.
        EXPECT_EQ(options.SetupFromParametersString(c.text), 0);
        std::string const label = c.text != nullptr ? c.text : "(null)";
        EXPECT_EQ(options.realTime, c.realTime) << label;
        EXPECT_EQ(options.hostIdle, c.hostIdle) << label;
        EXPECT_EQ(options.undoRedo, c.undoRedo) << label;
        EXPECT_EQ(options.waveform, c.waveform) << label;
        EXPECT_EQ(options.persistIDs, c.persistIDs) << label;
        // No row has a parameter for these two; they start as true and must end as false.
        EXPECT_FALSE(options.standardFolders) << label;
        EXPECT_FALSE(options.fileCachesOnDisk) << label;
        if (c.warning == 0) {
            EXPECT_TRUE(log.Lines().empty()) << label;
            continue;
        }
        // Stops the test if the count is wrong, because the checks below read the first line.
        ASSERT_EQ(log.Lines().size(), 1u) << label;
        EXPECT_NE(log.Lines()[0].find("Warning " + std::to_string(c.warning)), std::string::npos) << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find(c.message), std::string::npos) << log.Lines()[0];
    }
}

TEST(QVLibBasicOptionsTest, CompleteApplicationAndReset)
{
    QVLibBasicOptions options;
    EXPECT_TRUE(options.realTime && options.waveform && options.standardFolders && options.fileCachesOnDisk);
    options.Reset();
    // Joined by "or", so a single option left on fails the check.
    EXPECT_FALSE(options.realTime || options.hostIdle || options.undoRedo || options.waveform || options.persistIDs ||
                 options.standardFolders || options.fileCachesOnDisk);
    // Called after the reset, so all seven options must be switched on by this call and none can
    // be left over from the defaults.
    EXPECT_EQ(options.SetupForCompleteApplication(), 0);
    EXPECT_TRUE(options.realTime && options.hostIdle && options.undoRedo && options.waveform && options.persistIDs &&
                options.standardFolders && options.fileCachesOnDisk);
}

}  // namespace

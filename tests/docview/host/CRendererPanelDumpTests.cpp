// The panel dump of end-to-end tests: one line per visible panel with its
// screen rectangle (y down), written whole and only when it changed.

#include "docview/drawers/CLayerControls.h"
#include "docview/host/CRendererPanelDump.h"

#include "docview/panels/CMainPanel.h"
#include "widgets/renderer/LRenderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Checks the text dump of a panel tree and the writer that stores it. A bare renderer of 400 by
// 300 owns a main panel, the first test hangs two labelled panels into its control layer, and the
// dump is compared at its head and its tail with the middle left open. The second test writes a
// real file in the temporary folder and carries the last written text from call to call in one
// string.
class Labelled : public LPanel
{
public:
    Labelled(LPanel* parent, AGRect const& bounds, unsigned int tooltip) : LPanel(parent, 0)
    {
        SetBounds(bounds);
        SetTooltipID(tooltip);
    }
    void DrawPanelSelf(AGLContext const&) const override {}
};

class DumpRenderer : public LRenderer
{
public:
    DumpRenderer() : LRenderer(0, false)
    {
        main = new CMainPanel(this);
        ResizeRenderer(AGRect{0.0, 0.0, 400.0, 300.0});
    }
    CMainPanel* main;
};

std::string ReadFile(std::string const& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(CRendererPanelDump, LinesGiveScreenRectanglesWithYDown)
{
    DumpRenderer renderer;
    new Labelled(renderer.main->GetControlLayer(), AGRect{10, 250, 50, 290}, 42);
    auto* hidden = new Labelled(renderer.main->GetControlLayer(), AGRect{0, 0, 5, 5}, 7);
    hidden->SetVisible(false);
    std::string const text = CRendererPanelDumpText(renderer.main, 100, 50, 300.0);
    // The control layer's own buttons and drawers come between its line and
    // the panels added last.
    std::string const head = "CMainPanel 0 0 100 50 400 300\n"
                             // The layer of slates: its whole square, centred on the view.
                             "CLayerSlates 0 1 -49700 -49800 100000 100000\n"
                             "CLayerControls 0 0 100 50 400 300\n";
    // The offset 100, 50 is added to the panel's place and y is turned over: x is 100 + 10 = 110,
    // and y is 50 + (300 - 290) = 60, as the panel's top edge at 290 lies 10 below the top of the
    // view.
    std::string const tail = "(anonymous namespace)::Labelled 0 42 110 60 40 40\n";
    ASSERT_GE(text.size(), head.size() + tail.size());
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(text.find("Labelled 0 7 "), std::string::npos) << "hidden panels are left out";
}

TEST(CRendererPanelDump, TheFileIsRewrittenOnlyWhenTheTreeChanged)
{
    std::string const path = ::testing::TempDir() + "panel-dump.txt";
    std::remove(path.c_str());
    std::string last;
    EXPECT_TRUE(CRendererWritePanelDumpIfChanged(path, "A 0 0 1 2 3 4\n", &last));
    EXPECT_EQ(ReadFile(path), "A 0 0 1 2 3 4\n");
    EXPECT_FALSE(CRendererWritePanelDumpIfChanged(path, "A 0 0 1 2 3 4\n", &last));
    EXPECT_TRUE(CRendererWritePanelDumpIfChanged(path, "B 0 0 1 2 3 4\n", &last));
    EXPECT_EQ(ReadFile(path), "B 0 0 1 2 3 4\n");
    EXPECT_FALSE(std::ifstream(path + ".tmp").good()) << "no temporary file is left";
    EXPECT_FALSE(CRendererWritePanelDumpIfChanged("", "C\n", &last));
    // The folder does not exist, so the write fails. The text C must not get into last, or a later
    // call with C would find no change and skip its write.
    EXPECT_FALSE(CRendererWritePanelDumpIfChanged("/nonexistent-folder/dump.txt", "C\n", &last));
    EXPECT_EQ(last, "B 0 0 1 2 3 4\n") << "a failed write is tried again next frame";
    std::remove(path.c_str());
}

#pragma once

// A shown MIDI strip on the inspector's test document and the window's
// selector, driven by explicit idle passes, with the Alt key, the clock and
// the console under the test's hand. MIDI messages go through the shared
// MIDI handler, whose notice reaches the strip as it does in the program.

#include "control/midi/QVMidiGandler.h"
#include "control/midi/QVMidiPatcher.h"
#include "tests/control/midi/HeldTestDocument.h"
#include "insp/midi/CInspMidiView.h"

#include "tests/insp/support/InspFixtures.h"

#include <initializer_list>
#include <string>
#include <vector>

struct MidiFakes {
    static bool& Alt()
    {
        static bool sAlt = false;
        return sAlt;
    }
    static double& Clock()
    {
        static double sClock = 100.0;
        return sClock;
    }
    static bool& Console()
    {
        static bool sConsole = false;
        return sConsole;
    }
    static bool AltDown() { return Alt(); }
    static double ClockSeconds() { return Clock(); }
    static bool HasConsole() { return Console(); }
};

class MidiViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MidiFakes::Alt() = false;
        MidiFakes::Clock() = 100.0;
        MidiFakes::Console() = false;
        CInspMidiParamPatch::sIsAltDown = MidiFakes::AltDown;
        CInspMidiParamPatch::sClockSeconds = MidiFakes::ClockSeconds;
        CInspMidiPatcherOptions::sHasConsoleWindow = MidiFakes::HasConsole;
        QVPrefs& prefs = QVPrefs::sShared;
        mSaved = prefs;
        prefs.SetMidiShowAdvanced(false);
        prefs.SetMidiLearnAnyChannel(false);
        prefs.SetMidiLearnAutoDisable(true);
        prefs.SetMidiLogRawMessages(false);
        prefs.SetMidiInputDeviceCount(0);
        QVParams::BuildParamInfoList();
        QVMidiGandler::sShared.InitializeWithCurrentPrefs();
        QVMidiPatcher::ClearPasteboard();
        view = std::make_unique<CInspMidiView>(&doc.document, &selector);
        view->setBounds(0, 0, 1000, 300);
        QVMidiGandler::sShared.SetMidiViewNotifier(&MidiViewTest::Notify, view.get());
        view->OpenView(true);
    }
    void TearDown() override
    {
        QVMidiGandler::sShared.SetMidiViewNotifier(nullptr, nullptr);
        view.reset();
        QVPrefs::sShared.ReplaceSettings(mSaved);
        QVPrefs::sShared.SetModified(false);
        CInspMidiParamPatch::sIsAltDown = nullptr;
        CInspMidiPatcherOptions::sHasConsoleWindow = nullptr;
        QVMidiPatcher::ClearPasteboard();
    }

    static void Notify(void* userData, QVDocument*, QVMidiResult const& result)
    {
        static_cast<CInspMidiView*>(userData)->NotifyMidiViewNeedsUpdate(result);
    }

    // Selects exactly the named objects (blank-separated; none: nothing)
    // and runs one idle pass.
    void Select(std::string const& names)
    {
        selector.DoDeselect(true);
        std::istringstream in(names);
        for (std::string name; in >> name;)
            EXPECT_TRUE(selector.LowDoObjectSelect(doc[name], false, 1)) << name;
        Idle();
    }
    void Idle() { view->idlingCallback(); }

    // One raw message through the MIDI handler into the document.
    QVMidiResult Send(std::initializer_list<uint8_t> bytes)
    {
        std::vector<uint8_t> const data(bytes);
        QVMidiResult result;
        EXPECT_TRUE(QVMidiGandler::sShared.HandleReceivedMidiPacket(held, data.data(), int(data.size()), &result));
        return result;
    }

    CInspMidiPatcherTable& Table() { return view->GetTable(); }
    CInspMidiPatcherOptions& Options() { return view->GetOptions(); }
    CInspMidiParamPatch& Row(uint32_t paramID)
    {
        CInspMidiParamPatch* const row = Table().FindRow(paramID);
        EXPECT_NE(row, nullptr) << paramID;
        return *row;
    }
    QVMidiPatcher* PatcherOf(std::string const& name) { return QVMidiGetPatcher(doc[name]); }

    // The names of the shown rows, top to bottom, comma-separated.
    std::string ShownRows()
    {
        std::string text;
        for (unsigned int i = 0; i < Table().GetRowCount(); ++i) {
            CInspMidiParamPatch* const row = Table().GetRow(i);
            if (!row->isVisible())
                continue;
            if (!text.empty())
                text += ", ";
            text += row->GetNameLabel().getText().toStdString();
        }
        return text;
    }

    juce::ScopedJuceInitialiser_GUI toolkit;
    QVPrefs mSaved;
    InspectorDoc doc;
    HeldTestDocument const held{&doc.document};
    CTreeSelector selector{nullptr, &doc.document, doc.document.GetTree()};
    std::unique_ptr<CInspMidiView> view;
};

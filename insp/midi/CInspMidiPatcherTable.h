#pragma once

// CInspMidiPatcherTable: the rows of the MIDI patcher editor, one per
// MIDI-mappable parameter in a fixed order, of which those the shown
// patcher holds are stacked (advanced ones only with Midi.ShowAdvanced).
// CInspMidiPatcherView: the scrolling frame that shows the table.
//
// The MIDI input thread only raises the table's "learned" flag
// (NotifyMidiViewNeedsUpdate); the idle step, on the message thread, then
// marks the rows whose patch is learning. Everything else runs on the
// message thread.

#include "insp/midi/CInspMidiParamPatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

class QVDocument;
class QVMidiPatcher;
struct QVMidiResult;

// The frame of the table.
extern juce::Colour const kCInspMidiColorTableBorder;

class CInspMidiPatcherTable : public juce::Component
{
public:
    static constexpr int kRowWidth = 720;
    static constexpr int kRowHeight = 28;
    static constexpr int kRowStep = 30;
    static constexpr int kTopMargin = 2;

    explicit CInspMidiPatcherTable(QVDocument* document);
    ~CInspMidiPatcherTable() override;

    // Shows the patcher's patches (null: none) and sizes the table.
    void RebuildTable(QVMidiPatcher* patcher);
    QVMidiPatcher* GetPatcher() const { return mPatcher; }
    int GetShownRowCount() const { return mShownRows; }

    // MIDI input thread: a result that taught some patch a message raises
    // the learned flag.
    void NotifyMidiViewNeedsUpdate(QVMidiResult const& result);
    // The learned flag, the Alt key, then every row with a patch.
    void OnIdlingCallback();
    // With a shown patcher: paste the MIDI pasteboard into it, or clear it;
    // then refresh the rows.
    void DoPastePatcher();
    void DoClearPatcher();

    unsigned int GetRowCount() const { return static_cast<unsigned int>(mRows.size()); }
    CInspMidiParamPatch* GetRow(unsigned int index) const;
    // The row of a parameter, or null.
    CInspMidiParamPatch* FindRow(uint32_t paramID) const;

private:
    void LowRequestRefreshAll();

    QVMidiPatcher* mPatcher = nullptr;
    int mShownRows = 0;
    bool mAltDown = false;
    std::atomic<bool> mLearned{false};
    std::vector<std::unique_ptr<CInspMidiParamPatch>> mRows;
};

class CInspMidiPatcherView : public juce::Viewport
{
public:
    // Shows the table (not owned) with a vertical scroll bar only.
    explicit CInspMidiPatcherView(CInspMidiPatcherTable* table);
    void paintOverChildren(juce::Graphics& g) override;
};

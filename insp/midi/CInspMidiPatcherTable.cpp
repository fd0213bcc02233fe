/*
 * Creates one row per parameter template up front and afterwards only rebinds, shows and hides
 * those rows. RebuildTable looks up each row's patch in the given patcher and stacks the rows that
 * got one; the idle step and the refresh skip a row whose patch is null. Paste and clear act on
 * the patcher remembered from the last rebuild. Learning reaches the rows through an atomic flag,
 * raised in NotifyMidiViewNeedsUpdate and consumed in OnIdlingCallback.
 */
#include "insp/midi/CInspMidiPatcherTable.h"

#include "control/midi/QVMidiGandler.h"
#include "control/midi/QVMidiParamTemplate.h"
#include "control/midi/QVMidiPatcher.h"
#include "engine/preferences/QVPrefs.h"

juce::Colour const kCInspMidiColorTableBorder(96, 96, 96);

namespace {

// The rows in the order the table shows them.
QVMidiParamTemplate const* const kRowTemplates[] = {
    &kQVMidiParamTemplate_Play,      &kQVMidiParamTemplate_Span,       &kQVMidiParamTemplate_Volume,
    &kQVMidiParamTemplate_Panora,    &kQVMidiParamTemplate_Fadio,      &kQVMidiParamTemplate_Mute,
    &kQVMidiParamTemplate_Solo,      &kQVMidiParamTemplate_Speed,      &kQVMidiParamTemplate_SpeedWow,
    &kQVMidiParamTemplate_SpeedSubx, &kQVMidiParamTemplate_PresetCall, &kQVMidiParamTemplate_PresetDur,
    &kQVMidiParamTemplate_ToBegin,   &kQVMidiParamTemplate_ToEnd,      &kQVMidiParamTemplate_Rewind,
    &kQVMidiParamTemplate_Forward,   &kQVMidiParamTemplate_SpeedSens,  &kQVMidiParamTemplate_SpeedLess,
    &kQVMidiParamTemplate_SpeedMore,
};

}  // namespace

CInspMidiPatcherTable::CInspMidiPatcherTable(QVDocument* document)
{
    mRows.reserve(32);
    for (QVMidiParamTemplate const* tmpl : kRowTemplates) {
        mRows.emplace_back(new CInspMidiParamPatch(document, tmpl));
        // The row joins hidden; RebuildTable makes it visible once it has a patch.
        addChildComponent(mRows.back().get());
    }
    setSize(kRowWidth, kTopMargin);
}

CInspMidiPatcherTable::~CInspMidiPatcherTable()
{
    while (!mRows.empty())
        mRows.pop_back();
}

CInspMidiParamPatch* CInspMidiPatcherTable::GetRow(unsigned int index) const
{
    return index < mRows.size() ? mRows[index].get() : nullptr;
}

CInspMidiParamPatch* CInspMidiPatcherTable::FindRow(uint32_t paramID) const
{
    for (auto const& row : mRows)
        if (row->GetTemplate() != nullptr && row->GetTemplate()->mParamID == paramID)
            return row.get();
    return nullptr;
}

void CInspMidiPatcherTable::RebuildTable(QVMidiPatcher* patcher)
{
    bool const advanced = QVPrefs::sShared.GetMidiShowAdvanced();
    int shown = 0;
    for (auto const& row : mRows) {
        QVMidiParamTemplate const* const tmpl = row->GetTemplate();
        QVMidiParamPatch* patch = nullptr;
        // A parameter ID of 0 gets no patch, and an advanced template is looked up only with the
        // preference on.
        if (patcher != nullptr && tmpl != nullptr && tmpl->mParamID != 0 && (advanced || !tmpl->mAdvanced))
            patch = patcher->FindParamByTemplateID(tmpl->mParamID);
        // Set even when null, so that a hidden row keeps no patch of the patcher shown before.
        row->SetPatch(patch);
        if (patch == nullptr) {
            row->setVisible(false);
            continue;
        }
        // Only shown rows count, so hidden ones leave no gap: with two rows placed, the next lies
        // at 2 + 30 * 2 = 62 and, 28 high, ends at 90.
        row->setBounds(0, kTopMargin + kRowStep * shown, kRowWidth, kRowHeight);
        row->setVisible(true);
        row->RefreshAllDatas();
        ++shown;
    }
    setSize(kRowWidth, kRowStep * shown + kTopMargin);
    mPatcher = patcher;
    mShownRows = shown;
}

void CInspMidiPatcherTable::NotifyMidiViewNeedsUpdate(QVMidiResult const& result)
{
    if (result.mLearnedCount > 0)
        mLearned.store(true);
}

void CInspMidiPatcherTable::OnIdlingCallback()
{
    // The exchange reads and lowers the flag before the walk, so a message learned during the walk
    // raises it again for the next pass.
    if (mLearned.exchange(false)) {
        for (auto const& row : mRows)
            if (row->GetPatch() != nullptr && row->ReadPatch().IsModeLearn())
                row->RequestLearned();
    }
    bool const alt = CInspMidiParamPatch::IsAltDown();
    // Rows are refreshed only when the key changes, on pressing as on releasing.
    if (alt != mAltDown) {
        mAltDown = alt;
        LowRequestRefreshAll();
    }
    for (auto const& row : mRows)
        if (row->GetPatch() != nullptr)
            row->OnIdlingCallback();
}

void CInspMidiPatcherTable::LowRequestRefreshAll()
{
    for (auto const& row : mRows)
        if (row->GetPatch() != nullptr)
            row->RequestRefresh();
}

void CInspMidiPatcherTable::DoPastePatcher()
{
    if (mPatcher == nullptr)
        return;
    mPatcher->PastePatcherFromPasteboard();
    LowRequestRefreshAll();
}

void CInspMidiPatcherTable::DoClearPatcher()
{
    if (mPatcher == nullptr)
        return;
    mPatcher->ClearAllParams();
    LowRequestRefreshAll();
}

CInspMidiPatcherView::CInspMidiPatcherView(CInspMidiPatcherTable* table)
{
    setViewedComponent(table, false);
    setScrollBarsShown(true, false);
}

void CInspMidiPatcherView::paintOverChildren(juce::Graphics& g)
{
    g.setColour(kCInspMidiColorTableBorder);
    g.drawRect(getLocalBounds(), 1);
}

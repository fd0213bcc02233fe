/*
 * Shows the provider manager's sorted sounds in a table and passes the user's actions to the
 * shared command handler. The panel keeps no copy of the list: the row count, the cells and the
 * selection are looked up in the manager when asked for, and the manager is const here, so changes
 * go through QVGandler::sShared. RefreshAll is where the paths meet: the constructor, the buttons
 * that run a command, a drop and the idling pass end in it, and it records the manager's two
 * stamps. The idling pass compares these stamps to decide whether to refresh again. The selection
 * is remembered in mSelected as a provider ID, because a row number would point at another sound
 * once the list changes.
 */
#include "app/windows/CPanelProviders.h"

#include "app/shell/CAppResources.h"
#include "app/toolkit/JCDroppedPaths.h"
#include "app/toolkit/JCStrings.h"
#include "app/windows/CUtilTableLayout.h"
#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderMgr.h"
#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerLibext.h"
#include "control/handler/QVGandlerParam.h"
#include "foundation/system/AKLog.h"
#include "foundation/values/AKStamps.h"

#include <cerrno>

namespace {

// The Loaded state still counts as loading: the status cell shows progress until the state is
// Done.
bool IsLoading(unsigned int state) { return state == kQVProviderStateLoading || state == kQVProviderStateLoaded; }

// The status of a sound that could not be loaded; empty for one without
// error. A file the system refused to open says why; an entry that is not a
// file (a named pipe, a folder) and a file still being written say so.
juce::String ErrorWord(unsigned int error, int refusal = 0, bool irregular = false, bool writing = false)
{
    // The order of the tests decides which word wins. No error gives an empty word whatever the
    // other arguments hold; after that the more precise causes come before the general code. For
    // instance kQVProviderErrorUnusable with a refusal of EMFILE gives the system's words for
    // EMFILE, not "Unknown Format".
    if (error == kQVProviderErrorNone)
        return juce::String();
    if (refusal != 0)
        return AKGetErrnoWords(refusal);
    if (irregular)
        return JCLocalised("Not a File");
    if (writing)
        return JCLocalised("Being Written");
    if (error == kQVProviderErrorUnusable)
        return JCLocalised("Unknown Format");
    if (error == kQVProviderErrorNotFound)
        return JCLocalised("Not Found");
    // A code unknown to this function still needs a word that isn't empty, since CUtilCellFinish
    // takes an empty word for "no error".
    return "???";
}

}  // namespace

// Both stamps start at the null stamp and get their real values from the RefreshAll that ends the
// body. That call comes last because it reads the table, whose columns and model must be set by
// then.
CPanelProviders::CPanelProviders(QVProviderMgr const& manager)
    : JCPathsDropTarget(*this, JCFilterSoundFilePaths), mManager(manager), mListStamp(kAKNullStampSync),
      mStateStamp(kAKNullStampSync), mTable(this, kCPanelProvidersTableStyle), mPlus(kJCImage_GenericPlus),
      mMinus(kJCImage_GenericMinus), mHint(JCLocalised("Drag&Drop Sound Files Above")),
      mReplace(JCLocalised("Replace...")), mReveal(JCLocalised("Reveal")),
      mRetrieve(JCLocalised("Retrieve Lost Sounds..."))
{
    juce::TableHeaderComponent& header = mTable.getHeader();
    CUtilAddSoundColumns(header, JCLocalised("Sound"));
    CUtilAddOwnColumn(header, JCLocalised("Reader"), kColumnReader, 70);
    juce::StringArray const statuses = {JCLocalised("Status"),
                                        ErrorWord(kQVProviderErrorUnusable),
                                        ErrorWord(kQVProviderErrorNotFound),
                                        ErrorWord(~0u),
                                        ErrorWord(kQVProviderErrorUnusable, EMFILE),
                                        ErrorWord(kQVProviderErrorUnusable, 0, true),
                                        ErrorWord(kQVProviderErrorUnusable, 0, false, true)};
    CUtilAddOwnColumn(header, JCLocalised("Status"), kColumnStatus, getColumnWidthShowing(statuses, 70));
    CUtilAddOwnColumn(header, JCLocalised("Charge"), kColumnCharge, 70);
    CUtilAddOwnColumn(header, JCLocalised("Path"), kColumnPath, 180, true);
    mTable.setModel(this);
    addAndMakeVisible(mTable);

    mHint.setColour(juce::Label::textColourId, juce::Colours::grey);
    mHint.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(mStatus);
    addAndMakeVisible(mHint);
    for (juce::Button* button :
         std::initializer_list<juce::Button*>{&mPlus, &mMinus, &mRetrieve, &mReplace, &mReveal}) {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    setIdlingPeriod(kCPanelProvidersIdlingPeriod);
    RefreshAll();
}

// Idling stops and the table lets go of its model before the members are destroyed, so neither can
// call back into a panel that is half gone.
CPanelProviders::~CPanelProviders()
{
    giveMeIdling(false);
    mTable.setModel(nullptr);
}

// --- Refresh ---

QVProvider* CPanelProviders::GetProviderOfRow(int row) const
{
    ATArray<QVProvider*> const& sorted = mManager.GetSortedProviders();
    // The sign is tested before the cast, so a row of -1, as when nothing is selected, gives null
    // instead of becoming a huge unsigned index.
    if (row < 0 || static_cast<unsigned int>(row) >= sorted.Count())
        return nullptr;
    return sorted[static_cast<unsigned int>(row)];
}

void CPanelProviders::RefreshAll()
{
    // Only the rows in view that show other than before are painted again:
    // with thousands of sounds loading, the stamps change at every step, and
    // painting the whole view each time held the window.
    mTable.updateAndRepaint(false);
    mTable.repaintChangedRows();
    // The rows may have moved since the last pass, so the remembered ID is searched again in the
    // sorted list. The row is selected without notification: the selection is being restored, not
    // changed by the user, and selectedRowsChanged has nothing to do.
    if (mSelected != kQVNullProviderID) {
        ATArray<QVProvider*> const& sorted = mManager.GetSortedProviders();
        for (unsigned int row = 0; row < sorted.Count(); ++row) {
            if (sorted[row]->GetID() == mSelected) {
                mTable.selectRow(static_cast<int>(row), juce::dontSendNotification);
                break;
            }
        }
    }
    unsigned int const count = mManager.GetSortedProviders().Count();
    mStatus.setText(CUtilCellCount(count, "No Sound", "Sound", "Sounds") + " / " +
                        CUtilCellMemory(static_cast<long long>(mManager.GetMemory())),
                    juce::dontSendNotification);
    // Replace and Reveal act on the selected sound and need one. Minus purges unused sounds
    // whatever is selected, so it depends on the count alone.
    bool const selected = mSelected != kQVNullProviderID;
    mReplace.setEnabled(selected);
    mReveal.setEnabled(selected);
    mMinus.setEnabled(count > 0);
    mRetrieve.setEnabled(mManager.GetTotalLostSoundCount() > 0);
    // Recorded for idlingCallback, which refreshes as soon as either value differs from the
    // manager's.
    mListStamp = mManager.GetListStamp();
    mStateStamp = mManager.GetLoadStamp();
}

void CPanelProviders::visibilityChanged() { giveMeIdling(isShowing()); }

void CPanelProviders::idlingCallback()
{
    if (mManager.GetListStamp() != mListStamp || mManager.GetLoadStamp() != mStateStamp)
        RefreshAll();
}

// --- Table ---

int CPanelProviders::getNumRows() { return static_cast<int>(mManager.GetSortedProviders().Count()); }

void CPanelProviders::getCellContent(int row, int columnId, int* kind, juce::String* text,
                                     juce::Justification* justification, juce::Colour* colour)
{
    QVProvider const* const provider = GetProviderOfRow(row);
    // The output parameters are left as the caller set them for a row outside the list.
    if (provider == nullptr)
        return;
    *kind = kJCTableCellText;
    *text = juce::String();
    *justification = columnId == kColumnName || columnId == kColumnPath ? juce::Justification::centredLeft
                                                                        : juce::Justification::centred;
    unsigned int const error = provider->GetError();
    // The text is built in layers: the shared format columns first, then the name and path, which
    // are shown even for a sound in error, then the panel's own columns, which need a sound
    // without error. A cell that no layer fills stays empty and becomes "n/a" in CUtilCellFinish.
    QVAudioFileInfo const& info = provider->GetFileInfo();
    *text = CUtilCellOfSound(columnId, info, info.duration, provider->GetPath(), error != kQVProviderErrorNone);
    if (columnId == kColumnName)
        *text = AK2JCString(provider->GetShortName());
    else if (columnId == kColumnPath)
        *text = AK2JCString(AKString(provider->GetPath().c_str()));
    if (error == kQVProviderErrorNone) {
        unsigned int const state = provider->GetState();
        switch (columnId) {
        case kColumnReader:
            *text = AK2JCString(provider->GetReaderName());
            break;
        case kColumnStatus:
            // Done shows how the sound is held, while a loading state switches the cell to a
            // progress bar whose text is the number to draw: a progress of 0.5 gives "0.500".
            // Other states and modes leave the text empty.
            if (state == kQVProviderStateDone) {
                unsigned int const mode = provider->GetMode();
                if (mode == kQVProviderModeMapped)
                    *text = JCLocalised("Mapped");
                else if (mode == kQVProviderModeDecoded)
                    *text = JCLocalised("Loaded");
            } else if (IsLoading(state)) {
                *kind = kJCTableCellProgress;
                *text = JCStringFormatted("%.3lf", provider->LoadingProgress());
            }
            break;
        case kColumnCharge:
            *text = CUtilCellMemory(static_cast<long long>(provider->GetUsedMemory()));
            break;
        default:
            break;
        }
    }
    // The error word is worked out for each cell, not just the status one, because its presence
    // also turns the other cells grey.
    CUtilCellFinish(ErrorWord(error, provider->GetRefusal(), provider->GetIrregularKind() != nullptr,
                              provider->IsStillBeingWritten()),
                    columnId == kColumnStatus, text, colour);
}

void CPanelProviders::selectedRowsChanged(int lastRowSelected)
{
    QVProvider const* const provider = GetProviderOfRow(lastRowSelected);
    // A cleared selection reaches here as a row without provider and resets the ID to null, which
    // disables both buttons.
    mSelected = provider != nullptr ? provider->GetID() : kQVNullProviderID;
    bool const selected = mSelected != kQVNullProviderID;
    mReplace.setEnabled(selected);
    mReveal.setEnabled(selected);
}

// --- Actions ---

void CPanelProviders::buttonClicked(juce::Button* button)
{
    // The application menu's commands, through the same doors.
    QVGandler& gandler = QVGandler::sShared;
    QVGandlerParam none;
    if (button == &mPlus) {
        gandler.DoCommand(kQVCmdID_ApplicationLoadSounds, none, QVGandlerDoor::kGivenWithDialogs);
    } else if (button == &mMinus) {
        gandler.DoCmd_ApplicationPurgeUnusedSounds(none, true);
    } else if (button == &mRetrieve) {
        gandler.DoCmd_ApplicationRetrieveLostSounds(none, true);
    } else if (button == &mReplace) {
        if (mSelected != kQVNullProviderID) {
            QVGandlerParam param;
            AKString oldPath;
            // The sound to replace is named by its ID in place of a path: ID 12 is sent as "#12".
            oldPath.Appendf("#%u", static_cast<unsigned int>(mSelected));
            param.WithOptionAsAKFilePath("OldPath", AKFilePath(oldPath));
            gandler.DoCmd_ApplicationReplaceSound(param, true);
        }
    } else if (button == &mReveal) {
        // The provider is looked up again by ID, as no pointer is kept between events; if it is
        // gone, nothing happens. Revealing changes nothing in the list, hence the return before
        // the refresh.
        if (QVProvider const* provider = mManager.GetProviderByID(mSelected))
            AK2JCFilePath(provider->GetPath()).revealToUser();
        return;
    } else {
        return;
    }
    // Shows the command's effect at once instead of at the next idling pass.
    RefreshAll();
}

// --- Drops ---

void CPanelProviders::PathsDropped(AKFilePathArray const& paths)
{
    QVGandlerParam param;
    // Their headers are read by the loader: a drop of thousands of files
    // leaves the window answering while the sounds fill in.
    param.WithOptionAsAKFilePathArray("SoundPaths", paths).WithOptionAsBool("InBackground", true);
    QVGandler::sShared.DoCommand(kQVCmdID_ApplicationLoadSounds, param, QVGandlerDoor::kGivenNoDialogs);
    // The ID is set before RefreshAll, which then finds and selects its row. If the manager has no
    // provider for the path, the previous selection stays.
    if (paths.Count() == 1) {
        if (QVProvider const* provider = mManager.GetProviderByPath(paths[0], true))
            mSelected = provider->GetID();
    }
    RefreshAll();
}

// --- Drawing ---

void CPanelProviders::paint(juce::Graphics& g) { PaintDragHighlight(g); }

void CPanelProviders::resized()
{
    JCAutoResizer const layout = CUtilTableWindowLayout(*this, &mTable);
    CUtilPlacePlusMinus(layout, &mPlus, &mMinus);
    // The bottom row runs left to right without overlap: the status ends at 72 + 160 = 232, before
    // the hint at 240, which ends at 368, before the Retrieve button at 376. Widening one item
    // means moving its neighbours.
    layout.SetBounds(&mStatus, 72, 360, 160, 24, kCUtilRowLeft);
    layout.SetBounds(&mHint, 240, 360, 128, 24, kCUtilRowStretch);
    layout.SetBounds(&mRetrieve, 376, 360, 192, 24, kCUtilRowRight);
    layout.SetBounds(&mReplace, 580, 360, 96, 24, kCUtilRowRight);
    layout.SetBounds(&mReveal, 688, 360, 96, 24, kCUtilRowRight);
}

/*
 * Edits the time selection of the inspected sequence and runs commands on its selected tracks. The
 * block has two faces: a page with the command popup and four time fields, or one mini dialog in
 * its place, with mCurrentDialog telling which is up. A popup choice either sets the selection
 * directly, opens the dialog registered for that command, or goes to the shared handler through
 * ExecuteCommand. Typed times go to the sequence, and the fields are then filled again from what
 * it holds. A refused command leaves its reason in mRefusal, which LowUpdateNotice shows ahead of
 * the open dialog's own note.
 */
#include "insp/rubrics/CInspRubricSelection.h"

#include "app/toolkit/JCStrings.h"
#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "docview/host/CViewCommands.h"
#include "control/handler/QVGandlerParam.h"
#include "engine/documents/QVDocument.h"
#include "engine/environment/QVLocale.h"
#include "engine/handler/QVTreeHandler.h"
#include "engine/objects/QVPlayableConstants.h"
#include "engine/preferences/QVPrefs.h"
#include "foundation/system/AKLogErrorCatcher.h"
#include "insp/dialogs/CInspMiniDialogBounce.h"
#include "insp/dialogs/CInspMiniDialogInsertMode.h"
#include "insp/dialogs/CInspMiniDialogZxperCoeff.h"
#include "insp/view/CInspView.h"
#include "tree/history/AKTreeHistoryAction.h"

#include <algorithm>

namespace {

juce::String Loc(char const* text) { return juce::String(QVLocaleGetString(text)); }

// The popup rows: command IDs, 0 for a separator.
int const kPopupRows[] = {kQVCmdID_EditSelectAll,        kQVCmdID_EditSelectNone,       0,
                          kQVCmdID_TrackPartCut,         kQVCmdID_TrackPartCopy,        kQVCmdID_TrackPartPaste,
                          kQVCmdID_TrackPartDuplicate,   kQVCmdID_TrackPartDelete,      0,
                          kQVCmdID_TrackPartExtract,     kQVCmdID_TrackPartCrop,        kQVCmdID_TrackPartErase,
                          kQVCmdID_TrackPartSilent,      kQVCmdID_TrackPartReverse,     kQVCmdID_TrackPartZxperScale,
                          kQVCmdID_TrackPartZxperRepeat, kQVCmdID_TrackPartZxperMingle, kQVCmdID_TrackPartBounce};

// The commands whose row opens a mini dialog ("..." after their label).
bool HasMiniDialog(int commandID)
{
    // This affects the label alone; whether a dialog opens depends on those added in the
    // constructor. The two lists must name the same commands, or a row promises a dialog that does
    // not come.
    switch (commandID) {
    case kQVCmdID_TrackPartPaste:
    case kQVCmdID_TrackPartCrop:
    case kQVCmdID_TrackPartSilent:
    case kQVCmdID_TrackPartZxperScale:
    case kQVCmdID_TrackPartZxperRepeat:
    case kQVCmdID_TrackPartZxperMingle:
    case kQVCmdID_TrackPartBounce:
        return true;
    default:
        return false;
    }
}

// Why the handler refused a command, as the person who asked reads it (the
// master-mode lock refuses without a word of the handler's).
std::string RefusalText(int status, AKLogErrorCatcher const& catcher, bool locked)
{
    // The handler's logged message is the most exact, so it goes first; the lock is named only
    // when nothing was logged, and the bare status number is the last resort.
    if (catcher.HasError() && !catcher.GetMessage().empty())
        return "Not done: " + catcher.GetMessage() + ".";
    if (locked)
        return "Not done: the layer is locked.";
    return "Not done (error " + std::to_string(status) + ").";
}

ATObjectArray<AKObject> AsObjects(QVObjectTrackArray const& tracks)
{
    ATObjectArray<AKObject> objects;
    for (unsigned int i = 0; i < tracks.Count(); ++i)
        objects.Push(tracks[i]);
    return objects;
}

}  // namespace

CInspRubricSelection::CInspRubricSelection(QVDocument* document) : CInspRubric(document, {}, 1)
{
    LowSetupLabel(mApplyLabel, Loc("Apply"));
    LowBuildPopupCommands();
    LowSetupCombo(mPopup);
    // The rows are checked again whenever the popup offers its items, since what can be pasted may
    // have changed without a new state stamp on the sequence.
    mPopup.onItemsOffered = [this] { LowUpdatePopupCommands(); };
    LowSetupLabel(mBeginLabel, Loc("Begin"));
    LowSetupEditor(mBeginField);
    LowSetupLabel(mEndLabel, Loc("End"));
    LowSetupEditor(mEndField);
    LowSetupLabel(mCenterLabel, Loc("Center"));
    LowSetupEditor(mCenterField);
    LowSetupLabel(mDurationLabel, Loc("Duration"));
    LowSetupEditor(mDurationField);
    // The controls that give way to a mini dialog. A control added to the page belongs in this
    // list, or it stays visible along with the dialog.
    mPageControls = {&mApplyLabel, &mPopup,       &mBeginLabel,  &mBeginField,    &mEndLabel,
                     &mEndField,   &mCenterLabel, &mCenterField, &mDurationLabel, &mDurationField};
    LowSetupChildrenFloatPrecision();
    // The close button here closes the open mini dialog, not the column, so it is hidden until
    // StartMiniDialog shows it.
    GetHeadTitle().getCloseButton().setVisible(false);
    AddMiniDialog(std::make_unique<CInspMiniDialogPaste>(this));
    AddMiniDialog(std::make_unique<CInspMiniDialogCrop>(this));
    AddMiniDialog(std::make_unique<CInspMiniDialogSilent>(this));
    AddMiniDialog(std::make_unique<CInspMiniDialogZxperScale>(this));
    AddMiniDialog(std::make_unique<CInspMiniDialogZxperRepeat>(this));
    AddMiniDialog(std::make_unique<CInspMiniDialogZxperMingle>(this));
    AddMiniDialog(std::make_unique<CInspMiniDialogBounce>(this));
    mNotice.setColour(juce::Label::textColourId, juce::Colours::red);
    mNotice.setJustificationType(juce::Justification::topLeft);
    mNotice.setFont(juce::Font(12.0f));
    // Added without being made visible; LowUpdateNotice shows it once there is text.
    addChildComponent(mNotice);
}

// The dialogs were given a pointer to this block, so they are destroyed here, last added first,
// while its other members still exist. The current pointer is cleared first so that it does not
// point at a destroyed dialog.
CInspRubricSelection::~CInspRubricSelection()
{
    mCurrentDialog = nullptr;
    while (!mDialogs.empty())
        mDialogs.pop_back();
}

void CInspRubricSelection::AddMiniDialog(std::unique_ptr<CInspMiniDialogSlot> dialog)
{
    if (dialog == nullptr)
        return;
    // The component tree gets a plain pointer while mDialogs takes ownership, so the child has to
    // be added before the move empties the pointer.
    addChildComponent(dialog.get());
    mDialogs.push_back(std::move(dialog));
    resized();
}

CInspMiniDialogSlot* CInspRubricSelection::GetMiniDialog(int commandID) const
{
    for (auto const& dialog : mDialogs)
        if (dialog->GetCommandID() == commandID)
            return dialog.get();
    return nullptr;
}

void CInspRubricSelection::LowBuildPopupCommands()
{
    mPopup.clear(juce::dontSendNotification);
    // The heading row has the ID -1, which comboBoxChanged ignores as it does any ID below 1. The
    // other rows use their command ID as item ID, so the selected ID is the command to run.
    mPopup.addItem(Loc("Commands"), -1);
    mPopup.addSeparator();
    for (int const commandID : kPopupRows) {
        if (commandID == 0) {
            mPopup.addSeparator();
            continue;
        }
        // The label comes from the command table, so a command added to kPopupRows needs an entry
        // there.
        QVCommandInfo const* const command = QVCommands::GetByID(commandID);
        juce::String text = AK2JCString(command->GetButtonLabel());
        if (HasMiniDialog(commandID))
            text += "...";
        mPopup.addItem(text, commandID);
    }
}

void CInspRubricSelection::LowUpdatePopupCommands()
{
    QVGandlerParam param(GetDocument());
    param.GetTreeActionParam().WithTreeObjects(AsObjects(GetTracks()));
    QVObjectSequence const* const sequence = GetSequence();
    AKTimeIntv const shown = GetCurrentTimeSel();
    // An empty interval counts as no selection: 2.0 to 2.0 disables the rows that need one, such
    // as Cut and Crop. Rows not set below, such as Reverse, stay enabled and work on the full
    // interval instead.
    bool const hasSelection = shown.end > shown.beg;
    bool const canPaste = sequence != nullptr && QVGandler::sShared.CanGenericCommand(kQVCmdID_TrackPartPaste, param);
    bool const locked = GetDocument() != nullptr && GetDocument()->IsDocumentMasterModeLocked();
    for (int const commandID :
         {kQVCmdID_EditSelectNone, kQVCmdID_TrackPartCut, kQVCmdID_TrackPartCopy, kQVCmdID_TrackPartDuplicate,
          kQVCmdID_TrackPartDelete, kQVCmdID_TrackPartCrop, kQVCmdID_TrackPartErase, kQVCmdID_TrackPartZxperRepeat})
        mPopup.setItemEnabled(commandID, hasSelection);
    mPopup.setItemEnabled(kQVCmdID_TrackPartPaste, canPaste);
    mPopup.setItemEnabled(kQVCmdID_TrackPartExtract, hasSelection && !locked);
}

void CInspRubricSelection::SetCurrentTreeSel(AKTreeSel const& selection)
{
    // Read before mSequence is replaced, as the comparison at the end needs the old one.
    QVObjectSequence* const previous = GetSequence();
    QVObjectTrackArray tracks;
    QVObjectSequence* const sequence = QVTreeSel_ResolveSequenceAndTracks(selection, &tracks, true);
    // Tracks are not kept without the sequence they would be used with.
    if (sequence == nullptr)
        tracks.Clear();
    mSequence = CInspHoldInTree(selection.GetTree(), sequence);
    mTracks.Hold(selection.GetTree(), tracks);
    // A new sequence ends the open dialog and drops the old refusal; a mere change of tracks
    // leaves both. The refusal is cleared here as well because CloseMiniDialog returns early when
    // no dialog is open.
    if (GetSequence() != previous) {
        CloseMiniDialog();
        mRefusal.clear();
        LowUpdateNotice();
    }
}

AKTimeIntv CInspRubricSelection::GetCurrentTimeSel() const
{
    // As the view shows it: what lies before the tracks is no part of it.
    QVObjectSequence const* const sequence = GetSequence();
    return sequence != nullptr ? sequence->GetShownTimeSel() : kAKNullTimeIntv;
}

AKTimeIntv CInspRubricSelection::GetCurrentTimeSelOrFullIntv() const
{
    QVObjectSequence* const sequence = GetSequence();
    if (sequence == nullptr)
        return kAKNullTimeIntv;
    AKTimeIntv const shown = GetCurrentTimeSel();
    // Without a time selection, commands get the whole sequence: a selection of 2 to 4 is returned
    // as it is, one of 2 to 2 gives the full interval.
    return shown.end > shown.beg ? shown : sequence->GetFLFullIntv();
}

double CInspRubricSelection::GetCurrentInsertTimeForMode(int mode) const
{
    QVObjectSequence* const sequence = GetSequence();
    // -1.0 stands for no sequence, so a caller has to check for it before using the result as a
    // time.
    return sequence != nullptr ? QVInsertMode_ComputeInsertTime(mode, sequence, GetTracks(), true) : -1.0;
}

unsigned int CInspRubricSelection::GetCurrentHistoryActionIndex() const
{
    QVTreeHandler* const handler = GetDocument() != nullptr ? QVTreeHandlerOfDocument(GetDocument()) : nullptr;
    return handler != nullptr ? handler->GetHistory().GetCurrentPosition() : 0;
}

int CInspRubricSelection::GetHistoryActionCommandID(unsigned int index) const
{
    QVTreeHandler* const handler = GetDocument() != nullptr ? QVTreeHandlerOfDocument(GetDocument()) : nullptr;
    AKTreeHistoryAction const* const action = handler != nullptr ? handler->GetHistory().GetAction(index) : nullptr;
    // 0 means there is no handler or no action at that index; ExecuteCommand does not accept 0 as
    // a command, so the two cannot be confused.
    return action != nullptr ? action->GetCommandID() : 0;
}

// The latest end among the selected tracks, or 0.0 when there are none.
double CInspRubricSelection::GetTracksEnd() const
{
    QVObjectTrackArray const tracks = GetTracks();
    return tracks.IsEmpty() ? 0.0 : QVObjectTrackArray_GetUnionTimeIntv(tracks).end;
}

int CInspRubricSelection::ExecuteCommand(int commandID, AKDictionary const& options, std::string* refusal)
{
    if (refusal != nullptr)
        refusal->clear();
    // Nothing is run in this case: the result is -1, the caller's refusal text is empty and the
    // notice stays as it was.
    if (commandID <= 0 || GetSequence() == nullptr)
        return -1;
    mRefusal.clear();
    QVGandlerParam param(GetDocument());
    LowFillCommandParam(&param, options);
    // The handler logs why it refuses; the stamps bring the views up to date.
    AKLogErrorCatcher catcher;
    // The catcher has to exist before this call, since RefusalText takes its message from what is
    // logged meanwhile. A negative status counts as a refusal; any other leaves mRefusal empty,
    // which also removes an earlier notice.
    int const status = QVGandler::sShared.DoCommand(commandID, param, QVGandlerDoor::kSelectionWithDialogs);
    if (status < 0)
        mRefusal =
            RefusalText(status, catcher, GetDocument() != nullptr && GetDocument()->IsDocumentMasterModeLocked());
    if (refusal != nullptr)
        *refusal = mRefusal;
    LowUpdateNotice();
    return status;
}

// Used both for running a command and for asking why it would be refused, so the answer concerns
// the same tracks, times and options. The time selection is never left empty for want of a user
// selection; the full interval takes its place.
void CInspRubricSelection::LowFillCommandParam(QVGandlerParam* param, AKDictionary const& options) const
{
    AKTreeSel selection(param->GetTreeActionParam().GetTree());
    selection.InitWithObjects(AsObjects(GetTracks()));
    selection.SetTimeSel(GetCurrentTimeSelOrFullIntv());
    param->GetTreeActionParam().WithTreeSel(selection);
    if (!options.IsEmpty())
        param->WithOptions(options);
}

std::string CInspRubricSelection::WhyCommandRefuses(int commandID, AKDictionary const& options) const
{
    QVTreeHandler* const handler = GetDocument() != nullptr ? QVTreeHandlerOfDocument(GetDocument()) : nullptr;
    // An empty string is also the answer when there is no handler or sequence to ask, so it does
    // not by itself mean that the command would run.
    if (handler == nullptr || GetSequence() == nullptr)
        return std::string();
    QVGandlerParam param(GetDocument());
    LowFillCommandParam(&param, options);
    return QVGandler::WhyTrackPartRefused(*handler, commandID, param.GetTreeActionParam(), param.GetOptions());
}

void CInspRubricSelection::UpdateMiniDialogNotice() { LowUpdateNotice(); }

void CInspRubricSelection::LowUpdateNotice()
{
    std::string text = mRefusal;
    if (text.empty() && mCurrentDialog != nullptr)
        text = mCurrentDialog->GetApplyNote();
    // An unchanged text stops here, which spares the column a new layout each time a dialog asks
    // for an update.
    if (text == mNoticeText)
        return;
    // Has to be stored before the layout calls below, because resized reserves room for the notice
    // according to mNoticeText.
    mNoticeText = text;
    mNotice.setText(juce::String(text), juce::dontSendNotification);
    mNotice.setVisible(!text.empty());
    // The column gives the block its new height; alone, it places the
    // notice within the bounds it has.
    if (auto* view = findParentComponentOfClass<CInspView>())
        view->resized();
    resized();
}

void CInspRubricSelection::ExecuteCommandUndo() { CViewCommands(GetDocument()).Undo(); }

void CInspRubricSelection::LowSetTimeSel(double begin, double end)
{
    if (QVObjectSequence* const sequence = GetSequence())
        sequence->SetUserTimeSel(AKTimeIntv{begin, end});
}

void CInspRubricSelection::ChoosePopupCommand(int commandID)
{
    // Sent synchronously, so the command has been handled, or its dialog opened, when this
    // returns.
    mPopup.setSelectedId(commandID, juce::sendNotificationSync);
}

void CInspRubricSelection::comboBoxChanged(juce::ComboBox* combo)
{
    QVObjectSequence* const sequence = GetSequence();
    if (combo != &mPopup || sequence == nullptr)
        return;
    int const commandID = mPopup.getSelectedId();
    if (commandID <= 0)
        return;
    // The two selection commands change the sequence directly and do not pass through the handler.
    // For the rest, StartMiniDialog gets the first chance, and its false result leads to running
    // the command at once without options.
    if (commandID == kQVCmdID_EditSelectNone) {
        sequence->SetUserTimeSel(kAKNullTimeIntv);
    } else if (commandID == kQVCmdID_EditSelectAll) {
        AKTimeIntv const full = sequence->GetFLFullIntv();
        LowSetTimeSel(full.beg, full.end);
    } else if (!StartMiniDialog(commandID)) {
        ExecuteCommand(commandID, AKDictionary(), nullptr);
    }
    // On the page this also puts the popup back on its heading, so the same command can be chosen
    // again.
    RefreshAllDatas();
}

void CInspRubricSelection::textEditorChanged(juce::TextEditor* editor, bool)
{
    if (GetSequence() == nullptr)
        return;
    AKTimeIntv const current = GetCurrentTimeSel();
    double begin = current.beg;
    double end = current.end;
    // A typed time counts as the farthest time a sequence has when it lies
    // beyond it, as the engine limits a centre: the sums below then keep the
    // duration, which a begin of 1e16 s would lose to rounding (and with it
    // the time selection).
    auto const typed = [](JCTextEditor const& field) { return QVPlayableLimitTime(field.getValueLow()); };
    if (editor == &mBeginField) {
        // The typed begin stays where it was typed: without a selection the
        // shortest one starts there, and an end it passes moves with it,
        // keeping the duration (a span raised about its centre would have
        // moved the begin too).
        double const duration = end - begin;
        // With 2 to 4 selected, typing 3 gives 3 to 4, as the end is still later. Typing 5 passes
        // the end, so the duration of 2 is kept and the result is 5 to 7.
        begin = typed(mBeginField);
        if (!(duration > 0.0) || end <= begin)
            end = begin + std::max(duration, QVPrefs::sShared.GetPlayerMultiMinSpanDuration());
    } else if (editor == &mEndField) {
        end = typed(mEndField);
    } else if (editor == &mCenterField) {
        // The duration is taken before begin changes. With 2 to 4 selected, a centre of 5 gives 5
        // - 1 = 4 for the begin and 4 + 2 = 6 for the end.
        double const duration = end - begin;
        begin = typed(mCenterField) - duration / 2.0;
        end = begin + duration;
    } else if (editor == &mDurationField) {
        // The begin stays and the end moves: 2 to 4 with a duration of 5 becomes 2 to 7.
        end = begin + typed(mDurationField);
    }
    LowSetTimeSel(begin, end);
    // Fills all four fields from the sequence, so they show the selection it took rather than the
    // text that was typed.
    RefreshAllDatas();
}

void CInspRubricSelection::buttonClicked(juce::Button* button)
{
    if (button == &GetHeadTitle().getCloseButton())
        CloseMiniDialog();
}

bool CInspRubricSelection::StartMiniDialog(int commandID)
{
    // One dialog at a time: false is returned while one is open, just as for a command that has
    // none.
    if (commandID < 1 || mCurrentDialog != nullptr)
        return false;
    for (auto const& dialog : mDialogs) {
        if (dialog->GetCommandID() != commandID)
            continue;
        mCurrentDialog = dialog.get();
        for (juce::Component* control : mPageControls)
            control->setVisible(false);
        // An old refusal would hide the new dialog's note, since LowUpdateNotice prefers it. The
        // notice is updated last, when the dialog is current and active and its note can be read.
        mRefusal.clear();
        mCurrentDialog->ActivateMiniDialog(true);
        GetHeadTitle().getCloseButton().setVisible(true);
        LowUpdateNotice();
        return true;
    }
    return false;
}

void CInspRubricSelection::CloseMiniDialog()
{
    if (mCurrentDialog == nullptr)
        return;
    GetHeadTitle().getCloseButton().setVisible(false);
    for (auto const& dialog : mDialogs)
        dialog->ActivateMiniDialog(false);
    for (juce::Component* control : mPageControls)
        control->setVisible(true);
    // Has to be null before the two calls below: LowUpdateNotice would otherwise still take this
    // dialog's note, and RefreshAllDatas would refresh the dialog instead of the page that is
    // visible again.
    mCurrentDialog = nullptr;
    mRefusal.clear();
    LowUpdateNotice();
    RefreshAllDatas();
}

void CInspRubricSelection::RefreshAllDatas()
{
    juce::String title = Loc("Time-Selection");
    unsigned int const trackCount = GetTracks().Count();
    // Several tracks are counted in the title, so three of them add " x 3"; a single one adds
    // nothing.
    if (trackCount > 1)
        title += juce::String::formatted(" x %u", trackCount);
    SetRubricTitle(title);
    // With a dialog open, the page behind it is left alone and caught up by the refresh in
    // CloseMiniDialog.
    if (mCurrentDialog != nullptr) {
        mCurrentDialog->UpdateButtonApplyState();
        mCurrentDialog->RefreshAllParams();
        return;
    }
    QVObjectSequence const* const sequence = GetSequence();
    if (sequence == nullptr)
        return;
    AKTimeIntv const selection = GetCurrentTimeSel();
    LowSetEditorValue(mBeginField, selection.beg);
    LowSetEditorValue(mEndField, selection.end);
    LowSetEditorValue(mCenterField, (selection.beg + selection.end) / 2.0);
    // The duration of the begin and end as their fields show them, so that
    // the three always agree (0.4995 to 1.5 shows 0.500, 1.500 and 1.000).
    LowSetEditorValue(mDurationField, mEndField.valueAsShown(selection.end) - mBeginField.valueAsShown(selection.beg));
    // Back to the heading row, without a notification that would be taken for a choice. A combo
    // box reports nothing when its selected ID is set again, so without this the same command
    // could not be chosen twice running.
    mPopup.setSelectedItemIndex(0, juce::dontSendNotification);
    LowUpdatePopupCommands();
    mStateStamp = sequence->GetStateStamp();
}

void CInspRubricSelection::OnIdlingCallback()
{
    QVObjectSequence const* const sequence = GetSequence();
    if (sequence != nullptr && sequence->GetStateStamp() != mStateStamp) {
        // Stored here as well because RefreshAllDatas returns before storing it while a dialog is
        // open; otherwise every idle pass would refresh the dialog again.
        mStateStamp = sequence->GetStateStamp();
        RefreshAllDatas();
    }
}

void CInspRubricSelection::resized()
{
    CInspRubric::resized();
    JCAutoResizer const r = LowResizer();
    juce::Component* const lines[][2] = {{&mApplyLabel, &mPopup},
                                         {&mBeginLabel, &mBeginField},
                                         {&mEndLabel, &mEndField},
                                         {&mCenterLabel, &mCenterField},
                                         {&mDurationLabel, &mDurationField}};
    // The five rows start at 40, 72, 104, 136 and 168, so the last ends at 192.
    int y = 40;
    for (auto const& line : lines) {
        r.SetBounds(line[0], 12, y, 100, 24, 3);
        r.SetBounds(line[1], 124, y, 104, 24, 7);
        y += 32;
    }
    // The notice takes the bottom of the block; the dialogs the rest.
    int const noticeHeight = mNoticeText.empty() ? 0 : kNoticeHeight;
    // Never less than the 28 at which the dialogs begin, so their height cannot become negative. A
    // block 200 high without a notice gives them 200 - 28 = 172.
    int const contentHeight = std::max(28, getHeight() - noticeHeight);
    for (auto const& dialog : mDialogs)
        dialog->setBounds(0, 28, getWidth(), contentHeight - 28);
    // The notice is 4 lower than the room reserved for it. Without a notice that would be -4,
    // which the limit turns into 0.
    mNotice.setBounds(12, contentHeight, std::max(0, getWidth() - 24), std::max(0, noticeHeight - 4));
}

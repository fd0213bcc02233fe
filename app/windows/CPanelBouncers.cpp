/*
 * Lists the bounce manager's jobs in a table and lets the user abort, reveal, import or clear
 * them. The manager owns the state: the panel keeps the ID of the selected job and the two stamps
 * it last drew, and the idling callback redraws everything once either stamp differs. Table rows
 * run opposite to the manager's order, so row lookups go through GetBouncerOfRow. Button actions
 * look the job up again by its ID, since rows shift as jobs come and go.
 */
#include "app/windows/CPanelBouncers.h"

#include "app/dialogs/JCAlertWindow.h"
#include "app/toolkit/JCStrings.h"
#include "app/windows/CUtilTableLayout.h"
#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "engine/bounce/QVBounceMgr.h"
#include "foundation/values/AKStamps.h"

#include <cmath>
#include <ctime>

namespace {

// Length of the audio written so far: 88200 frames at 44100 Hz give 2.0 seconds. A job whose
// sample rate is still 0 gives 0.0 instead of a division by zero.
double SecondsWritten(QVBouncer const& job)
{
    double const rate = job.GetFileInfo().sampleRate;
    return rate > 0.0 ? static_cast<double>(job.GetWrittenFrames()) / rate : 0.0;
}

}  // namespace

CPanelBouncers::CPanelBouncers(QVBounceMgr& manager)
    : mManager(manager), mListStamp(kAKNullStampSync), mStateStamp(kAKNullStampSync),
      mTable(this, kCPanelBouncersTableStyle), mAbort(JCLocalised("Abort")), mAbortAll(JCLocalised("Abort All")),
      mReveal(JCLocalised("Reveal")), mImport(JCLocalised("Import")), mClear(JCLocalised("Clear History")),
      mHint(JCLocalised("Press <Alt> for More..."))
{
    juce::TableHeaderComponent& header = mTable.getHeader();
    CUtilAddSoundColumns(header, JCLocalised("Bounce"));
    // The widest "Done" is that of a bounce ten thousand times faster than real time.
    juce::StringArray const statuses = {JCLocalised("Status"), JCLocalised("Waiting..."), JCLocalised("Aborted"),
                                        JCLocalised("Error"),  FormatDone(1.0, 1.0),      FormatDone(10000.0, 1.0)};
    // The column is measured on the translated texts, so a longer translation widens it.
    CUtilAddOwnColumn(header, JCLocalised("Status"), kColumnStatus, getColumnWidthShowing(statuses, 70));
    CUtilAddOwnColumn(header, JCLocalised("Creation"), kColumnCreation, 70);
    CUtilAddOwnColumn(header, JCLocalised("Path"), kColumnPath, 180, true);
    mTable.setModel(this);
    addAndMakeVisible(mTable);

    addAndMakeVisible(mStatus);
    mHint.setColour(juce::Label::textColourId, juce::Colours::grey);
    mHint.setJustificationType(juce::Justification::centredRight);
    addAndMakeVisible(mHint);
    for (juce::TextButton* button : {&mAbort, &mAbortAll, &mReveal, &mImport, &mClear}) {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    // Abort All and Import lie on the same spots as Abort and Reveal, so one of each pair must
    // start hidden; modifierKeysChanged swaps them.
    mAbortAll.setVisible(false);
    mImport.setVisible(false);
    setIdlingPeriod(kCPanelBouncersIdlingPeriod);
    // Fills the table and button states at once and replaces the null stamps, so the first idle
    // check has real values to compare with.
    RefreshAll();
}

// The table is a member and is destroyed after this body, so it must let go of the model, which is
// this panel, while the panel is still whole.
CPanelBouncers::~CPanelBouncers()
{
    giveMeIdling(false);
    mTable.setModel(nullptr);
}

// --- Refresh ---

QVBouncer* CPanelBouncers::GetBouncerOfRow(int row) const
{
    unsigned int const count = mManager.CountBouncers();
    if (row < 0 || static_cast<unsigned int>(row) >= count)
        return nullptr;
    // The last job of the manager comes first: with 5 jobs, row 0 is index 4 and row 4 is index 0.
    // The range test above must stay ahead of this, as the unsigned subtraction would wrap for a
    // row past the end.
    return mManager.GetBouncerAt(count - 1 - static_cast<unsigned int>(row));
}

void CPanelBouncers::RefreshAll()
{
    mTable.updateAndRepaint(true);
    // The selection follows the job and not the row: a job added at the end of the manager's list
    // takes row 0 and pushes the selected one down by one. No notification is sent, so
    // selectedRowsChanged does not run in the middle of the refresh.
    if (mSelected != kQVNullBouncerID) {
        for (int row = 0; row < getNumRows(); ++row) {
            if (GetBouncerOfRow(row)->GetID() == mSelected) {
                mTable.selectRow(row, juce::dontSendNotification);
                break;
            }
        }
    }
    unsigned int const count = mManager.CountBouncers();
    unsigned int const finished = mManager.GetFinishedCount();
    // With jobs still unfinished the label counts those (5 jobs, 2 finished: 3 left); otherwise it
    // counts the whole list.
    if (finished >= count)
        mStatus.setText(CUtilCellCount(count, "No Item", "Item", "Items"), juce::dontSendNotification);
    else
        mStatus.setText(CUtilCellCount(count - finished, "", "Bounce Left", "Bounces Left"),
                        juce::dontSendNotification);
    RefreshButtons();
    mListStamp = mManager.GetListStamp();
    mStateStamp = mManager.GetStateStamp();
}

void CPanelBouncers::RefreshButtons()
{
    QVBouncer const* const job = mManager.GetBouncerByID(mSelected);
    int const state = job != nullptr ? job->GetState() : -1;
    bool const completed = state == kQVBouncerStateCompleted;
    mReveal.setEnabled(completed);
    mImport.setEnabled(completed);
    // Without a job the state is -1, which the comparison alone could take for an unfinished one,
    // hence the null test. It also relies on the order of the state values: those below Completed
    // count as abortable.
    mAbort.setEnabled(job != nullptr && state < kQVBouncerStateCompleted);
    unsigned int const finished = mManager.GetFinishedCount();
    mAbortAll.setEnabled(finished != mManager.CountBouncers());
    mClear.setEnabled(finished != 0);
}

// isShowing() also takes the parents into account, so a panel inside a hidden window does not ask
// for idle calls.
void CPanelBouncers::visibilityChanged() { giveMeIdling(isShowing()); }

void CPanelBouncers::idlingCallback()
{
    if (mManager.GetListStamp() != mListStamp || mManager.GetStateStamp() != mStateStamp)
        RefreshAll();
}

// --- Table ---

int CPanelBouncers::getNumRows() { return static_cast<int>(mManager.CountBouncers()); }

// The figure is the speed against real time, seconds of audio per second of work: 60 s written in
// 12 s reads "x5.0", 600 s in 20 s reads "x30". Within 0.001 of 1 it reads "RT", and an elapsed
// time of zero gives "x0.0". The choice of decimals is made before rounding, so 9.96 still prints
// as "x10.0".
juce::String CPanelBouncers::FormatDone(double secondsWritten, double secondsElapsed)
{
    double const ratio = secondsElapsed > 0.0 ? secondsWritten / secondsElapsed : 0.0;
    juce::String const done = JCLocalised("Done");
    if (std::fabs(1.0 - ratio) <= 0.001)
        return JCStringFormatted("%s (%s)", jc_str(done), jc_str(JCLocalised("RT")));
    if (ratio < 10.0)
        return JCStringFormatted("%s (x%.1lf)", jc_str(done), ratio);
    return JCStringFormatted("%s (x%.0lf)", jc_str(done), ratio);
}

// Takes seconds since the epoch and gives the local time of day, such as "09h05"; a date that
// cannot be converted gives an empty text.
juce::String CPanelBouncers::FormatCreation(long long date)
{
    std::time_t const seconds = static_cast<std::time_t>(date);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr)
        return juce::String();
    return JCStringFormatted("%02dh%02d", local.tm_hour, local.tm_min);
}

// Fills a cell in layers: the shared sound columns first, then this table's own columns over them,
// then the common finish, which gets the error text of a failed job. For a row without a job the
// outputs are left as the caller set them.
void CPanelBouncers::getCellContent(int row, int columnId, int* kind, juce::String* text,
                                    juce::Justification* justification, juce::Colour* colour)
{
    QVBouncer const* const job = GetBouncerOfRow(row);
    if (job == nullptr)
        return;
    *kind = kJCTableCellText;
    *text = juce::String();
    *justification = columnId == kColumnName || columnId == kColumnPath ? juce::Justification::centredLeft
                                                                        : juce::Justification::centred;
    int const state = job->GetState();
    bool const failed = state == kQVBouncerStateFailed;
    *text = CUtilCellOfSound(columnId, job->GetFileInfo(), SecondsWritten(*job), job->GetFilePath(), failed);
    if (columnId == kColumnName)
        *text = AK2JCString(job->GetName());
    else if (columnId == kColumnPath)
        *text = AK2JCString(AKString(job->GetFilePath().c_str()));
    // A failed job skips the status and creation texts; its name and path are already set above.
    if (!failed) {
        switch (columnId) {
        case kColumnStatus:
            // Any state not named in this chain counts as running and becomes a progress cell,
            // whose text carries the progress as a number: 0.5 is passed as "0.500".
            if (state == kQVBouncerStateWaiting) {
                *text = JCLocalised("Waiting...");
            } else if (state == kQVBouncerStateAborted) {
                *text = JCLocalised("Aborted");
            } else if (state == kQVBouncerStateCompleted) {
                *text = FormatDone(SecondsWritten(*job), job->GetElapsedTime());
            } else {
                *kind = kJCTableCellProgress;
                *text = JCStringFormatted("%.3lf", job->BouncerProgress());
            }
            break;
        case kColumnCreation:
            *text = FormatCreation(job->GetCreationDate());
            break;
        default:
            break;
        }
    }
    CUtilCellFinish(failed ? JCLocalised("Error") : juce::String(), columnId == kColumnStatus, text, colour);
}

void CPanelBouncers::selectedRowsChanged(int lastRowSelected)
{
    // When nothing is selected the row is -1, for which the lookup gives null, and the selection
    // becomes the null ID.
    QVBouncer const* const job = GetBouncerOfRow(lastRowSelected);
    mSelected = job != nullptr ? job->GetID() : kQVNullBouncerID;
    RefreshButtons();
}

// --- Actions ---

void CPanelBouncers::buttonClicked(juce::Button* button)
{
    if (button == &mAbort) {
        mManager.AbortUncompletedBouncer(mSelected);
    } else if (button == &mAbortAll) {
        mManager.AbortAllUncompletedBouncers();
    } else if (button == &mReveal) {
        // The job may have left the manager since it was selected, so a failed lookup does
        // nothing.
        if (QVBouncer const* job = mManager.GetBouncerByID(mSelected))
            AK2JCFilePath(job->GetFilePath()).revealToUser();
    } else if (button == &mImport) {
        if (QVBouncer const* job = mManager.GetBouncerByID(mSelected)) {
            // Import loads nothing itself: it hands the bounced file's path to the application's
            // load command as an option.
            QVGandlerParam param;
            param.WithOptionAsAKFilePath("SoundPath", job->GetFilePath());
            QVGandler::sShared.DoCommand(kQVCmdID_ApplicationLoadSounds, param, QVGandlerDoor::kGivenNoDialogs);
        }
    } else if (button == &mClear) {
        int const answer = JCAlertCustom(JCLocalised("Are you sure you want to clear history ?"), JCLocalised("Clear"),
                                         JCLocalised("Cancel"), juce::String(), juce::String(), false, this);
        // Here the first button is the one that goes ahead; any other answer leaves the history
        // alone.
        if (answer == kJCAlertFirstButton)
            mManager.ClearHistoryOfCompletedBouncers();
    }
}

void CPanelBouncers::modifierKeysChanged(juce::ModifierKeys const& modifiers)
{
    // Alt must be the sole modifier: Alt with Shift shows the normal buttons. Mouse buttons are
    // masked out, or pressing the mouse on Abort All with Alt held would hide it in mid-click.
    bool const alt = modifiers.withoutMouseButtons().getRawFlags() == juce::ModifierKeys::altModifier;
    mAbort.setVisible(!alt);
    mReveal.setVisible(!alt);
    mAbortAll.setVisible(alt);
    mImport.setVisible(alt);
}

void CPanelBouncers::resized()
{
    JCAutoResizer const layout = CUtilTableWindowLayout(*this, &mTable);
    layout.SetBounds(&mStatus, 16, 360, 204, 24, kCUtilRowLeft);
    layout.SetBounds(&mHint, 328, 360, 88, 24, kCUtilRowStretch);
    layout.SetBounds(&mClear, 424, 360, 144, 24, kCUtilRowRight);
    // Each Alt button has exactly the bounds of the one it replaces, so a change to one must be
    // made to its partner too.
    layout.SetBounds(&mAbort, 580, 360, 96, 24, kCUtilRowRight);
    layout.SetBounds(&mAbortAll, 580, 360, 96, 24, kCUtilRowRight);
    layout.SetBounds(&mReveal, 688, 360, 96, 24, kCUtilRowRight);
    layout.SetBounds(&mImport, 688, 360, 96, 24, kCUtilRowRight);
}

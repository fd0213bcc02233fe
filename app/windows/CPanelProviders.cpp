#include "app/windows/CPanelProviders.h"

#include "app/shell/CAppResources.h"
#include "app/toolkit/JCAutoResizer.h"
#include "app/toolkit/JCDroppedPaths.h"
#include "app/toolkit/JCStrings.h"
#include "app/windows/CUtilWindowCells.h"
#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderMgr.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerLibext.h"
#include "control/handler/QVGandlerParam.h"
#include "foundation/values/AKStamps.h"

namespace {

constexpr int kFixedColumn = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::appearsOnColumnMenu;
constexpr int kResizableColumn = kFixedColumn | juce::TableHeaderComponent::resizable;

// The engine's standard windows of the sound commands.
constexpr int kDialogLoadSounds = 9;
constexpr int kDialogRetrieveLostSounds = 10;
constexpr int kDialogPurgeUnusedSounds = 11;

bool IsLoading(unsigned int state) { return state == kQVProviderStateLoading || state == kQVProviderStateLoaded; }

}  // namespace

CPanelProviders::CPanelProviders(QVProviderMgr const& manager)
    : mManager(manager), mListStamp(kAKNullStampSync), mStateStamp(kAKNullStampSync),
      mTable(this, kCPanelProvidersTableStyle), mPlus(kJCImage_GenericPlus), mMinus(kJCImage_GenericMinus),
      mHint(JCLocalised("Drag&Drop Sound Files Above")), mReplace(JCLocalised("Replace...")),
      mReveal(JCLocalised("Reveal")), mRetrieve(JCLocalised("Retrieve Lost Sounds..."))
{
    juce::TableHeaderComponent& header = mTable.getHeader();
    header.addColumn(JCLocalised("Sound"), kColumnName, 180, 180, -1, kResizableColumn);
    header.addColumn(JCLocalised("Format"), kColumnFormat, 60, 60, 60, kFixedColumn);
    header.addColumn(JCLocalised("Chann"), kColumnChannels, 60, 60, 60, kFixedColumn);
    header.addColumn(JCLocalised("S.Rate"), kColumnSampleRate, 60, 60, 60, kFixedColumn);
    header.addColumn(JCLocalised("B.Depth"), kColumnBitDepth, 60, 60, 60, kFixedColumn);
    header.addColumn(JCLocalised("B.Rate"), kColumnBitRate, 60, 60, 60, kFixedColumn);
    header.addColumn(JCLocalised("Dur"), kColumnDuration, 60, 60, 60, kFixedColumn);
    header.addColumn(JCLocalised("Reader"), kColumnReader, 70, 70, 70, kFixedColumn);
    header.addColumn(JCLocalised("Status"), kColumnStatus, 70, 70, 70, kFixedColumn);
    header.addColumn(JCLocalised("Charge"), kColumnCharge, 70, 70, 70, kFixedColumn);
    header.addColumn(JCLocalised("Path"), kColumnPath, 180, 180, -1, kFixedColumn);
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

CPanelProviders::~CPanelProviders()
{
    giveMeIdling(false);
    mTable.setModel(nullptr);
}

// --- Refresh ---

QVProvider* CPanelProviders::GetProviderOfRow(int row) const
{
    ATArray<QVProvider*> const& sorted = mManager.GetSortedProviders();
    if (row < 0 || static_cast<unsigned int>(row) >= sorted.Count())
        return nullptr;
    return sorted[static_cast<unsigned int>(row)];
}

void CPanelProviders::RefreshAll()
{
    mTable.updateAndRepaint(true);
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
    bool const selected = mSelected != kQVNullProviderID;
    mReplace.setEnabled(selected);
    mReveal.setEnabled(selected);
    mMinus.setEnabled(count > 0);
    mRetrieve.setEnabled(mManager.GetTotalLostSoundCount() > 0);
    mListStamp = mManager.GetListStamp();
    mStateStamp = mManager.GetLoadStamp();
}

void CPanelProviders::visibilityChanged()
{
    bool const showing = isShowing();
    if (showing && !isIdlingRegistered())
        giveMeIdling(true);
    else if (!showing && isIdlingRegistered())
        giveMeIdling(false);
}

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
    if (provider == nullptr)
        return;
    *kind = kJCTableCellText;
    *text = juce::String();
    *justification = columnId == kColumnName || columnId == kColumnPath ? juce::Justification::centredLeft
                                                                        : juce::Justification::centred;
    unsigned int const error = provider->GetError();
    QVAudioFileInfo const& info = provider->GetFileInfo();
    switch (columnId) {
    case kColumnName:
        *text = AK2JCString(provider->GetShortName());
        break;
    case kColumnFormat:
        *text = error != kQVProviderErrorNone ? CUtilCellExtension(provider->GetPath()) : CUtilCellFormat(info);
        break;
    case kColumnPath:
        *text = AK2JCString(AKString(provider->GetPath().c_str()));
        break;
    default:
        break;
    }
    if (error == kQVProviderErrorNone) {
        unsigned int const state = provider->GetState();
        switch (columnId) {
        case kColumnChannels:
            *text = CUtilCellChannels(info);
            break;
        case kColumnSampleRate:
            *text = CUtilCellSampleRate(info);
            break;
        case kColumnBitDepth:
            *text = CUtilCellBitDepth(info);
            break;
        case kColumnBitRate:
            *text = CUtilCellBitRate(info);
            break;
        case kColumnDuration:
            *text = CUtilCellDuration(info.duration);
            break;
        case kColumnReader:
            *text = AK2JCString(provider->GetReaderName());
            break;
        case kColumnStatus:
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
    bool const empty = text->isEmpty();
    if (empty)
        *text = JCLocalised("n/a");
    if (error != kQVProviderErrorNone && columnId == kColumnStatus) {
        if (error == kQVProviderErrorUnusable)
            *text = JCLocalised("Unknown Format");
        else if (error == kQVProviderErrorNotFound)
            *text = JCLocalised("Not Found");
        else
            *text = "???";
        *colour = kCUtilCellColorError;
    } else {
        *colour = error == kQVProviderErrorNone && !empty ? kCUtilCellColorText : kCUtilCellColorGrey;
    }
}

void CPanelProviders::selectedRowsChanged(int lastRowSelected)
{
    QVProvider const* const provider = GetProviderOfRow(lastRowSelected);
    mSelected = provider != nullptr ? provider->GetID() : kQVNullProviderID;
    bool const selected = mSelected != kQVNullProviderID;
    mReplace.setEnabled(selected);
    mReveal.setEnabled(selected);
}

// --- Actions ---

void CPanelProviders::buttonClicked(juce::Button* button)
{
    QVGandler& gandler = QVGandler::sShared;
    if (button == &mPlus) {
        gandler.DoCmd_ApplicationStandardDialog(static_cast<QVGandlerDialogID>(kDialogLoadSounds));
    } else if (button == &mMinus) {
        gandler.DoCmd_ApplicationStandardDialog(static_cast<QVGandlerDialogID>(kDialogPurgeUnusedSounds));
    } else if (button == &mRetrieve) {
        gandler.DoCmd_ApplicationStandardDialog(static_cast<QVGandlerDialogID>(kDialogRetrieveLostSounds));
    } else if (button == &mReplace) {
        if (mSelected != kQVNullProviderID) {
            QVGandlerParam param;
            AKString oldPath;
            oldPath.Appendf("#%u", static_cast<unsigned int>(mSelected));
            param.WithOptionAsAKFilePath("OldPath", AKFilePath(oldPath));
            gandler.DoCmd_ApplicationReplaceSound(param, true);
        }
    } else if (button == &mReveal) {
        if (QVProvider const* provider = mManager.GetProviderByID(mSelected))
            AK2JCFilePath(provider->GetPath()).revealToUser();
        return;
    } else {
        return;
    }
    RefreshAll();
}

// --- Drops ---

bool CPanelProviders::isInterestedInFileDrag(juce::StringArray const& files)
{
    if (mDragAccepted)
        return true;
    mDragAccepted = JCFilterAndConvertSoundFilePaths(&mDraggedPaths, files);
    return mDragAccepted;
}

void CPanelProviders::fileDragEnter(juce::StringArray const&, int, int)
{
    if (!mDragAccepted)
        return;
    mDragHighlighted = true;
    repaint();
}

void CPanelProviders::fileDragMove(juce::StringArray const&, int, int) {}

void CPanelProviders::fileDragExit(juce::StringArray const&)
{
    if (mDragAccepted)
        EndDrag();
}

void CPanelProviders::filesDropped(juce::StringArray const&, int, int)
{
    if (!mDragAccepted)
        return;
    QVGandlerParam param;
    param.WithOptionAsAKFilePathArray("SoundPaths", mDraggedPaths);
    QVGandler::sShared.DoCmd_ApplicationLoadSounds(param, false);
    if (mDraggedPaths.Count() == 1) {
        if (QVProvider const* provider = mManager.GetProviderByPath(mDraggedPaths[0], true))
            mSelected = provider->GetID();
    }
    EndDrag();
    RefreshAll();
}

void CPanelProviders::EndDrag()
{
    mDragAccepted = false;
    mDragHighlighted = false;
    mDraggedPaths.Clear();
    repaint();
}

// --- Drawing ---

void CPanelProviders::paint(juce::Graphics& g)
{
    if (!mDragHighlighted)
        return;
    g.setColour(kCUtilPanelHilitedColor);
    g.drawRect(getLocalBounds(), 2);
}

void CPanelProviders::resized()
{
    JCAutoResizer const layout({0, 0, 800, 400}, getLocalBounds());
    unsigned int const leftBottom = kJCAnchorLeft | kJCAnchorBottom;
    unsigned int const corner = kJCAnchorRight | kJCAnchorBottom;
    layout.SetBounds(&mTable, 4, 4, 792, 340, kJCAnchorLeft | kJCAnchorTop | kJCAnchorRight | kJCAnchorBottom);
    layout.SetBounds(&mPlus, 20, 364, 16, 16, leftBottom);
    layout.SetBounds(&mMinus, 48, 364, 16, 16, leftBottom);
    layout.SetBounds(&mStatus, 72, 360, 160, 24, leftBottom);
    layout.SetBounds(&mHint, 240, 360, 128, 24, kJCAnchorLeft | kJCAnchorRight | kJCAnchorBottom);
    layout.SetBounds(&mRetrieve, 376, 360, 192, 24, corner);
    layout.SetBounds(&mReplace, 580, 360, 96, 24, corner);
    layout.SetBounds(&mReveal, 688, 360, 96, 24, corner);
}

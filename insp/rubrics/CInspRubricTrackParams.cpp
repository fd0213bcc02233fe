/*
 * Three inspector blocks for one track: its volume, its routing and a table of its zones. The
 * first two copy the track into their controls and refresh when its stamp moves. The table is tied
 * both ways to the sequence's time selection: a moved sequence stamp selects the rows the shown
 * selection reaches, and rows picked by the user set the time selection. mSelecting and the
 * recorded sequence stamp keep one direction from setting off the other.
 */
#include "insp/rubrics/CInspRubricTrackParams.h"

#include "app/toolkit/JCStrings.h"
#include "audio/providers/QVProvider.h"
#include "engine/environment/QVLocale.h"
#include "engine/params/QVParamInfo.h"
#include "engine/tracks/QVTrackControls.h"
#include "engine/tracks/QVTrackZoneArray.h"

#include <algorithm>

namespace {

juce::String Loc(char const* text) { return juce::String(QVLocaleGetString(text)); }

// Visible and listed in the header's column menu; fixed otherwise.
constexpr int kRegionsColumnFlags =
    juce::TableHeaderComponent::visible | juce::TableHeaderComponent::appearsOnColumnMenu;

// IDs start at 1 because JUCE does not accept 0 as a column ID. getCellContent switches on these
// IDs and not on screen positions.
enum RegionsColumn : int {
    kColumnNumber = 1,
    kColumnColour = 2,
    kColumnSource = 3,
    kColumnBegin = 4,
    kColumnDuration = 5,
    kColumnScale = 6,
};

// The components are expected to lie between 0 and 255; the casts keep the low eight bits, so 256
// would turn into 0.
juce::Colour AsColour(AGColor colour)
{
    return juce::Colour(static_cast<juce::uint8>(colour.GetRed()), static_cast<juce::uint8>(colour.GetGreen()),
                        static_cast<juce::uint8>(colour.GetBlue()), static_cast<juce::uint8>(colour.GetAlpha()));
}

}  // namespace

// --- Track parameters ---

CInspRubricTrackParams::CInspRubricTrackParams(QVDocument* document)
    : CInspRubricObjectT<QVObjectTrack>(document, Loc("Parameters"), 0)
{
    LowSetupLabel(mVolumeLabel, AK2JCString(kQVPrm_TrackVolume.GuiNameWithUnit()));
    LowSetupEditor(mVolumeField);
    LowSetupChildrenFloatPrecision();
}

void CInspRubricTrackParams::resized()
{
    CInspRubric::resized();
    JCAutoResizer const r = LowResizer();
    r.SetBounds(&mVolumeLabel, 12, 40, 100, 24, 3);
    r.SetBounds(&mVolumeField, 124, 40, 104, 24, 7);
}

void CInspRubricTrackParams::RefreshAllDatas()
{
    QVObjectTrack* const track = GetObject();
    if (track == nullptr)
        return;
    LowSetEditorValue(mVolumeField, track->GetUserTrackVolume());
    mStateStamp = track->GetTrackStamp();
}

void CInspRubricTrackParams::OnIdlingCallback()
{
    QVObjectTrack* const track = GetObject();
    if (track != nullptr && track->GetTrackStamp() != mStateStamp)
        RefreshAllDatas();
}

void CInspRubricTrackParams::textEditorChanged(juce::TextEditor* editor, bool)
{
    QVObjectTrack* const track = GetObject();
    if (track == nullptr)
        return;
    // An editor other than the volume field counts as no change and ends in the refresh below, as
    // does a value the track does not take.
    bool const changed =
        editor == &mVolumeField && QVTrackControlAct(*track, QVTrackControl::Volume, mVolumeField.getValueLow());
    if (!changed)
        RefreshAllDatas();
}

// --- Route ---

CInspRubricTrackRoute::CInspRubricTrackRoute(QVDocument* document)
    : CInspRubricObjectT<QVObjectTrack>(document, Loc("Route Channels"), 0)
{
    LowSetupLabel(mMixInLabel, AK2JCString(kQVPrm_TrackRouteMixIn.GetGuiName()));
    LowSetupButton(mMixInToggle);
    LowSetupLabel(mFillOutLabel, AK2JCString(kQVPrm_TrackRouteFillOut.GetGuiName()));
    LowSetupButton(mFillOutToggle);
    LowSetupLabel(mOutputLabel, AK2JCString(kQVPrm_TrackRouteOffset.GetGuiName()));
    // A translation has to keep exactly one %d, since the output number is the only argument.
    juce::String const format = Loc("Output %d-Etc");
    // IDs run from 1, so the index is one less than the output number, and that index is the route
    // offset exchanged with the track. Choosing output 3 sends 2, and an offset of 2 selects
    // output 3 again.
    for (int output = 1; output <= kOutputCount; ++output)
        mOutputCombo.addItem(juce::String::formatted(format, output), output);
    LowSetupCombo(mOutputCombo);
}

void CInspRubricTrackRoute::resized()
{
    CInspRubric::resized();
    JCAutoResizer const r = LowResizer();
    juce::Component* const lines[][2] = {
        {&mMixInLabel, &mMixInToggle}, {&mFillOutLabel, &mFillOutToggle}, {&mOutputLabel, &mOutputCombo}};
    int y = 40;
    for (auto const& line : lines) {
        r.SetBounds(line[0], 12, y, 100, 24, 3);
        r.SetBounds(line[1], 124, y, 104, 24, 7);
        y += 32;
    }
}

void CInspRubricTrackRoute::RefreshAllDatas()
{
    QVObjectTrack* const track = GetObject();
    if (track == nullptr)
        return;
    // The three controls are set without notifications, so that showing the track's routing does
    // not send it back as an edit.
    mMixInToggle.setToggleState(track->GetUserRouteMixIn(), juce::dontSendNotification);
    mFillOutToggle.setToggleState(track->GetUserRouteFillOut(), juce::dontSendNotification);
    mOutputCombo.setSelectedItemIndex(static_cast<int>(track->GetUserRouteOffset()), juce::dontSendNotification);
    mStateStamp = track->GetTrackStamp();
}

void CInspRubricTrackRoute::OnIdlingCallback()
{
    QVObjectTrack* const track = GetObject();
    if (track != nullptr && track->GetTrackStamp() != mStateStamp)
        RefreshAllDatas();
}

void CInspRubricTrackRoute::buttonClicked(juce::Button* button)
{
    QVObjectTrack* const track = GetObject();
    if (track == nullptr)
        return;
    // QVTrackControlAct takes a number for these controls, so on and off travel as 1.0 and 0.0.
    if (button == &mMixInToggle)
        QVTrackControlAct(*track, QVTrackControl::RouteMixIn, mMixInToggle.getToggleState() ? 1.0 : 0.0);
    else if (button == &mFillOutToggle)
        QVTrackControlAct(*track, QVTrackControl::RouteFillOut, mFillOutToggle.getToggleState() ? 1.0 : 0.0);
}

void CInspRubricTrackRoute::comboBoxChanged(juce::ComboBox* combo)
{
    QVObjectTrack* const track = GetObject();
    if (track == nullptr || combo != &mOutputCombo)
        return;
    int const index = mOutputCombo.getSelectedItemIndex();
    // An index of -1 means that nothing is selected, and no offset is sent for it.
    if (index >= 0)
        QVTrackControlAct(*track, QVTrackControl::RouteOffset, index);
}

// --- Regions table ---

CInspRubricTrackRegionsTable::CInspRubricTrackRegionsTable() : mTable(this, kStyleFlags)
{
    juce::TableHeaderComponent& header = mTable.getHeader();
    // The numbers after the ID are the starting width, the least width and -1 for no upper limit.
    // This column and the next have no title.
    header.addColumn({}, kColumnNumber, 28, 20, -1, kRegionsColumnFlags);
    header.addColumn({}, kColumnColour, 20, 20, -1, kRegionsColumnFlags);
    header.addColumn(Loc("Source"), kColumnSource, 64, 20, -1, kRegionsColumnFlags);
    header.addColumn(Loc("Begin"), kColumnBegin, 56, 20, -1, kRegionsColumnFlags);
    header.addColumn(Loc("Duration"), kColumnDuration, 56, 20, -1, kRegionsColumnFlags);
    header.addColumn(Loc("Scale"), kColumnScale, 40, 20, -1, kRegionsColumnFlags);
    mTable.setModel(this);
    addAndMakeVisible(mTable);
}

// Either object may be null. Both are held through the tree and found again at each use, so the
// methods below check the result of Find() each time instead of keeping a pointer.
void CInspRubricTrackRegionsTable::SetTrack(AKTree const* tree, QVObjectTrack* track, QVObjectSequence* sequence)
{
    mTrack = CInspHoldInTree(tree, track);
    mSequence = CInspHoldInTree(tree, sequence);
}

void CInspRubricTrackRegionsTable::resized() { mTable.setBounds(getLocalBounds()); }

int CInspRubricTrackRegionsTable::getNumRows()
{
    QVObjectTrack const* const track = mTrack.Find();
    // With the track gone the table has no rows, which also makes getCellContent refuse any row.
    return track != nullptr ? static_cast<int>(track->GetTrackZones().Count()) : 0;
}

// The outputs get their defaults before anything can return, so a missing track, a row out of
// range or an unknown column gives an empty black text cell aligned to the right.
void CInspRubricTrackRegionsTable::getCellContent(int row, int columnId, int* kind, juce::String* text,
                                                  juce::Justification* justification, juce::Colour* colour)
{
    *kind = kJCTableCellText;
    *text = juce::String();
    *justification = juce::Justification::centredRight;
    *colour = juce::Colours::black;
    QVObjectTrack const* const track = mTrack.Find();
    if (track == nullptr || row < 0 || row >= getNumRows())
        return;
    QVTrackZone const& zone = track->GetTrackZones()[static_cast<unsigned int>(row)];
    // A silent zone is not asked for its provider. It then looks like a zone without one: a
    // question mark as source and a black square.
    QVProvider const* const provider = zone.IsSilence() ? nullptr : zone.GetProvider();
    // The same interval that LowUpdateTimeSelFromTable reads, so the row shows the times that
    // picking it selects. A zone from 1.5 to 4 reads 1.500 for Begin and 2.500 for Duration.
    AKTimeIntv const local = zone.GetLocalTimeIntv();
    switch (columnId) {
    case kColumnNumber:
        *text = juce::String::formatted("%d", row + 1);
        break;
    case kColumnColour:
        *kind = kJCTableCellSquare;
        *colour = provider != nullptr ? AsColour(provider->GetColor()) : juce::Colours::black;
        break;
    case kColumnSource:
        *text = provider != nullptr ? AK2JCString(provider->GetShortName()) : juce::String("?");
        *justification = juce::Justification::centredLeft;
        break;
    case kColumnBegin:
        *text = juce::String::formatted("%.3lf", local.beg);
        break;
    case kColumnDuration:
        *text = juce::String::formatted("%.3lf", local.end - local.beg);
        break;
    case kColumnScale:
        *text = juce::String::formatted("%.2lf", zone.GetScale());
        break;
    default:
        break;
    }
}

// Acts only when the sequence's stamp has moved, so rows stay as they are between changes. The
// stamp is stored before the update, and a change is handled once even if it selects no row.
void CInspRubricTrackRegionsTable::OnIdlingCallback()
{
    QVObjectTrack const* const track = mTrack.Find();
    QVObjectSequence const* const sequence = mSequence.Find();
    if (track == nullptr || sequence == nullptr)
        return;
    unsigned int const stamp = sequence->GetStateStamp();
    if (stamp != mSequenceStamp) {
        mSequenceStamp = stamp;
        LowUpdateTableFromTimeSel(track, sequence);
    }
}

void CInspRubricTrackRegionsTable::LowUpdateTableFromTimeSel(QVObjectTrack const* track,
                                                             QVObjectSequence const* sequence)
{
    // The regions of the selection the view shows.
    AKTimeIntv const shown = sequence->GetShownTimeSel();
    double const begin = shown.beg;
    double const end = shown.end;
    QVTrackZoneArray const& zones = track->GetTrackZones();
    unsigned int first = 0;
    unsigned int last = 0;
    // An empty or reversed interval is not searched for. Otherwise the zones found for its two
    // ends bound the block of rows: begin in zone 1 and end in zone 3 select rows 1 to 3. If
    // either search fails, the rows are cleared below.
    if (begin < end && zones.BSearchZone(begin, &first, true) && zones.BSearchZone(end, &last, true) && last >= first) {
        // A notification here would lead to LowUpdateTimeSelFromTable, which would stretch the
        // time selection to the edges of whole regions.
        mTable.selectRangeOfRows(static_cast<int>(first), static_cast<int>(last), juce::dontSendNotification);
        return;
    }
    // Rows of an earlier selection must not stay highlighted when the present one matches none.
    mTable.deselectAllRows(juce::dontSendNotification);
}

void CInspRubricTrackRegionsTable::selectedRowsChanged(int)
{
    // Selecting the block of rows below notifies again on some paths.
    QVObjectTrack const* const track = mTrack.Find();
    QVObjectSequence* const sequence = mSequence.Find();
    if (mSelecting || track == nullptr || sequence == nullptr)
        return;
    // No way out may be added between setting and clearing the flag: left true, it would make the
    // table ignore every later choice of rows.
    mSelecting = true;
    LowUpdateTimeSelFromTable(track, sequence);
    mSelecting = false;
}

void CInspRubricTrackRegionsTable::LowUpdateTimeSelFromTable(QVObjectTrack const* track, QVObjectSequence* sequence)
{
    juce::SparseSet<int> const rows = mTable.getSelectedRows();
    // With no row selected, the time selection is left as it is.
    if (!rows.isEmpty()) {
        // A SparseSet keeps its values in ascending order, so the first and last entries are the
        // lowest and highest rows.
        int const first = rows[0];
        int const last = rows[rows.size() - 1];
        // A time selection is one interval, so gaps between the picked rows are filled: rows 2 and
        // 5 become 2 to 5.
        mTable.selectRangeOfRows(first, last, juce::dontSendNotification);
        QVTrackZoneArray const& zones = track->GetTrackZones();
        int const count = static_cast<int>(zones.Count());
        // The rows come from the table and the zones from the track, whose zones may have changed
        // since the table was last updated, so both indexes are checked against the present count.
        if (first >= 0 && last >= first && last < count) {
            double const begin = zones[static_cast<unsigned int>(first)].GetLocalTimeIntv().beg;
            double const end = zones[static_cast<unsigned int>(last)].GetLocalTimeIntv().end;
            // Runs from the start of the first zone to the end of the last: zones from 4 to 6 and
            // from 6 to 9 give 4 to 9.
            sequence->SetUserTimeSel(AKTimeIntv{begin, end});
        }
    }
    // The change just made must not reselect the rows.
    mSequenceStamp = sequence->GetStateStamp();
}

// --- Regions ---

CInspRubricTrackRegions::CInspRubricTrackRegions(QVDocument* document)
    : CInspRubricObjectT<QVObjectTrack>(document, Loc("Regions"), 0)
{
    addAndMakeVisible(mRegions);
}

void CInspRubricTrackRegions::resized()
{
    CInspRubric::resized();
    LowResizer().SetBounds(&mRegions, 0, 28, 240, 772, 15);
}

// Goes on with a null track, unlike the refreshes of the other two blocks, because the table has
// to be told of it to become empty.
void CInspRubricTrackRegions::RefreshAllDatas()
{
    QVObjectTrack* const track = GetObject();
    // A parent that is not a QVObjectSequence gives null. The table then still lists the regions,
    // but neither direction of the link to the time selection does anything.
    QVObjectSequence* const sequence =
        track != nullptr ? dynamic_cast<QVObjectSequence*>(track->GetFLParentSequence()) : nullptr;
    mRegions.SetTrack(GetObjectTree(), track, sequence);
    // Comes after SetTrack, so that the table is rebuilt from the new track's zones and not from
    // those of the previous one.
    mRegions.GetTable().updateAndRepaint(true);
    mChangeStamp = track != nullptr ? track->GetRevisedStamp() : kAKNullStampSync;
}

void CInspRubricTrackRegions::OnIdlingCallback()
{
    QVObjectTrack* const track = GetObject();
    if (track != nullptr && track->GetRevisedStamp() != mChangeStamp)
        RefreshAllDatas();
    // Called whether or not the track changed, since the time selection belongs to the sequence
    // and the table watches that stamp itself. It comes after the refresh so that rows are
    // selected in an up to date table.
    mRegions.OnIdlingCallback();
}

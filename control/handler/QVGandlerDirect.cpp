// The commands the document view, the inspector and the C-style interface run
// on objects of their own choosing (drops, renames, model pastes, the marker
// record, a host's edits). They pass the same lock list as DoGenericCommand:
// a command the dispatch table marks lockable is refused while the document's
// master mode is locked, whoever started it (a drag of the view, files dragged
// in from another program, or a host driving the engine).

#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerDispatchRow.h"
#include "engine/documents/QVDocument.h"

namespace {

// The commands that need a runner of their own on this door; every other
// command of the dispatch table (and a row here with a null runner) runs as
// DoGenericCommand runs it, without dialogs.
struct DirectRow {
    int commandID;
    int (*run)(QVGandler& gandler, QVGandlerParam& param);
};

int RunLoadSounds(QVGandler& gandler, QVGandlerParam& param)
{
    return gandler.DoCmd_ApplicationLoadSounds(param, false);
}
// Asks for the new file.
int RunReplaceSound(QVGandler& gandler, QVGandlerParam& param)
{
    return gandler.DoCmd_ApplicationReplaceSound(param, true);
}
int RunStandardDialog(QVGandler& gandler, QVGandlerParam& param)
{
    unsigned int dialog = 0;
    if (!param.GetOptionAsUInt("DialogID", &dialog))
        return -1;
    return gandler.DoCmd_ApplicationStandardDialog(static_cast<QVGandlerDialogID>(dialog));
}
int RunStopAllPlayers(QVGandler& gandler, QVGandlerParam& param) { return gandler.DoCmd_DocumentStopAllPlayers(param); }
int RunPasteModel(QVGandler& gandler, QVGandlerParam& param) { return gandler.DoCmd_EditPasteModel(param); }
int RunRename(QVGandler& gandler, QVGandlerParam& param) { return gandler.DoCmd_EditRename(param, false); }
int RunSequenceNewWithSound(QVGandler& gandler, QVGandlerParam& param)
{
    return gandler.DoCmd_SequenceNewWithSound(param, false);
}
int RunSequenceNewWithSounds(QVGandler& gandler, QVGandlerParam& param)
{
    return gandler.DoCmd_SequenceNewWithSounds(param, false);
}
int RunAssociate(QVGandler& gandler, QVGandlerParam& param) { return gandler.DoCmd_SmartAssociateObjects(param); }
int RunReinitWithSound(QVGandler& gandler, QVGandlerParam& param)
{
    return gandler.DoCmd_TrackReinitWithSound(param, false);
}
// Synchronous: the caller takes the file as soon as this returns, even when
// the engine plays in real time.
int RunTrackPartBounce(QVGandler& gandler, QVGandlerParam& param)
{
    return gandler.DoCmd_TrackPartBounce(param, false, true);
}
int RunInsertSound(QVGandler& gandler, QVGandlerParam& param) { return gandler.DoCmd_TrackInsertSound(param, false); }
int RunRevise(QVGandler& gandler, QVGandlerParam& param) { return gandler.DoCmd_EditRevise(param); }

DirectRow const kDirectRows[] = {
    {kQVCmdID_EditUndo, nullptr},
    {kQVCmdID_SequenceNewWithTrackParts, nullptr},
    {kQVCmdID_SequenceAddNewTrackWithSound, nullptr},
    {kQVCmdID_PlayablePlug, nullptr},
    {kQVCmdID_PlayablePlugNone, nullptr},
    {kQVCmdID_TrackPartMoveOrCopy, nullptr},
    {kQVCmdID_ApplicationLoadSounds, RunLoadSounds},
    {kQVGandlerDirectReplaceSound, RunReplaceSound},
    {kQVGandlerDirectStandardDialog, RunStandardDialog},
    {kQVCmdID_DocumentStopAllPlayers, RunStopAllPlayers},
    {kQVCmdID_EditPasteModel, RunPasteModel},
    {kQVCmdID_EditRename, RunRename},
    {kQVCmdID_SequenceNewWithSound, RunSequenceNewWithSound},
    {kQVCmdID_SequenceNewWithSounds, RunSequenceNewWithSounds},
    {kQVCmdID_SmartAssociateObjects, RunAssociate},
    {kQVCmdID_TrackReinitWithSound, RunReinitWithSound},
    {kQVCmdID_TrackInsertSound, RunInsertSound},
    {kQVCmdID_TrackPartBounce, RunTrackPartBounce},
    {kQVCmdID_DragTrackMarkerMove, RunRevise},
};

}  // namespace

bool QVGandler::IsCommandLocked(int commandID, QVDocument const* document)
{
    QVGandlerDispatchRow const* const row = QVGandlerFindDispatchRow(commandID);
    return row != nullptr && row->lockable && document != nullptr && document->IsDocumentMasterModeLocked();
}

int QVGandler::DoDirectCommand(int commandID, QVGandlerParam& param)
{
    if (IsCommandLocked(commandID, GetTargetOrDefaultDocument(param)))
        return -1;
    for (DirectRow const& row : kDirectRows) {
        if (row.commandID != commandID)
            continue;
        if (row.run != nullptr)
            return row.run(*this, param);
        break;
    }
    QVGandlerDispatchRow const* const generic = QVGandlerFindDispatchRow(commandID);
    return generic != nullptr && generic->run != nullptr ? generic->run(*this, commandID, param, false) : -1;
}

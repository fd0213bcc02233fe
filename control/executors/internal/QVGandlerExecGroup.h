// The steps shared by the executors whose edit is one group of the
// document's tree handler, the one undo step of their command.

#pragma once

#include "foundation/containers/ATObjectArray.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "tree/selection/AKTreeActionParam.h"
#include "control/handler/QVGandler.h"
#include "engine/handler/QVTreeHandler.h"

class AKObject;

// What an edit leaves for the end of its group: the objects it made or
// changed, which the result selects; unchanged when the edit changed
// nothing, the group then closing with no result and nobody told.
struct QVGandlerExecGroup {
    ATObjectArray<AKObject> made;
    bool unchanged = false;

    void Made(AKObject* object)
    {
        if (object != nullptr)
            made.Push(object);
    }
};

// Inside the group: a new player (subCount 0: single, else a multi-player
// of that many subs) made the last child of `parent`, null for the player
// folder; one made in a sequence joins it there, in this step.
int QVGandlerExec_NewPlayer(QVTreeHandler& handler, QVGandlerExecGroup& group, AKString const& name,
                            unsigned int subCount, double time, AKObject* parent);

// What an executor runs once it has echoed its command: with `status` 0
// (an executor's checks that come first give theirs), the document is
// checked, then the command's own checks (check(handler): 0 or the logged
// code); then the edit (edit(handler, group): its status) runs inside a group
// opened as `command`, which is closed with the objects it made and
// notified; after(status) follows the closed group and gives the final
// status. The result is echoed and returned.
template <class Check, class Edit, class After>
int QVGandlerExec_RunGroup(QVGandlerParam& param, QVCommandInfo const& command, int status, Check check, Edit edit,
                           After after)
{
    QVDocument* const document = QVGandler::GetTargetOrDefaultDocument(param);
    QVTreeHandler* const handler = QVGandler::TreeHandlerOf(document);
    AKTreeActionParam& action = param.GetTreeActionParam();
    if (status == 0)
        status = QVGandler::CheckDocument(handler != nullptr ? document : nullptr);
    if (status == 0)
        status = check(*handler);
    if (status == 0) {
        handler->DoEasyStart(command, nullptr);
        QVGandlerExecGroup group;
        status = edit(*handler, group);
        if (status == 0 && group.unchanged)
            handler->DoEasyEnd();
        else
            status = after(QVGandler::EndGroupAndNotify(document, handler, action, command, group.made, status));
    }
    QVGandler::VerboseResult(status, false, nullptr);
    return status;
}

// The same with nothing after the group.
template <class Check, class Edit>
int QVGandlerExec_RunGroup(QVGandlerParam& param, QVCommandInfo const& command, int status, Check check, Edit edit)
{
    return QVGandlerExec_RunGroup(param, command, status, check, edit, [](int ended) { return ended; });
}

// The check of the commands that only need a document they may change.
inline int QVGandlerExec_CheckCanBeModified(QVTreeHandler& handler)
{
    return QVGandler::TreatAndVerboseError(handler.CheckCanBeModified());
}

// The check of a command on an object it needs, null when the target or the
// selection gives none: logged as undefined when missing, else the tree
// handler's check (check()).
template <class Check>
int QVGandlerExec_CheckObjectThen(void const* object, Check check)
{
    if (object == nullptr)
        return AKLogError(kQVErrorGandlerUndefObject, "Undefined object");
    return QVGandler::TreatAndVerboseError(check());
}

/*
 * Creates a player inside a group its caller has already opened, sets up the sequence it joins,
 * and leaves it for the group's result.
 */
#include "control/executors/internal/QVGandlerExecGroup.h"

#include "control/executors/internal/QVGandlerExecShared.h"
#include "engine/objects/QVObjectSequence.h"

int QVGandlerExec_NewPlayer(QVTreeHandler& handler, QVGandlerExecGroup& group, AKString const& name,
                            unsigned int subCount, double time, AKObject* parent)
{
    QVObjectPlayable* player = nullptr;
    int status = handler.DoEasyNewCursor(&player, name, subCount, time, parent, kAKLinkModeLastChildren);
    if (status == 0 && parent != nullptr && parent->IsKindOfT<QVObjectSequence>())
        status = QVGandlerExec_SetupJoinedSequence(&handler, static_cast<QVObjectSequence*>(parent));
    // Runs after a failure too; Made skips a null player.
    group.Made(player);
    return status;
}

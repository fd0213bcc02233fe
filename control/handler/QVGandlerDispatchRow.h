#pragma once

// The rows of the command handler's dispatch table, the one table of every
// command the handler runs, whatever door it comes through. A row covers a
// range of command IDs that share their executor, their lock rule and their
// test: `run` performs the command with or without dialogs (null: not
// available in this build, so the ID is refused with -1 and never enabled),
// `lockable` makes the document's master-mode lock refuse it at every door,
// `selection` lets the doors of a command on the current selection (menus,
// buttons, the inspector, a host naming a command) run it, where a row
// without it runs only at the direct door, `can` is the test of
// CanGenericCommand beyond the lock (null: the lock alone decides), and
// `direct` is what the direct door runs in place of `run` without dialogs
// (null: `run` without dialogs).

#include "control/handler/QVGandlerParam.h"

class AKTreeActionParam;
class QVGandler;
class QVTreeHandler;

struct QVGandlerDispatchRow {
    using Runner = int (*)(QVGandler& gandler, int commandID, QVGandlerParam& param, bool withDialog);
    using DirectRunner = int (*)(QVGandler& gandler, QVGandlerParam& param);
    using Tester = bool (*)(QVTreeHandler const& handler, int commandID, AKTreeActionParam const& action);

    int firstID;
    int lastID;
    bool lockable;
    bool selection;
    Runner run;
    Tester can;
    DirectRunner direct;
};

// The row of the ID, or null for an ID the table does not list.
QVGandlerDispatchRow const* QVGandlerFindDispatchRow(int commandID);

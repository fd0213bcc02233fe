#pragma once

// The rows of the command handler's dispatch table, the one table of every
// command the handler runs, whatever door it comes through (QVGandlerDoor),
// with each command's door rules. A row covers a range of command-table IDs
// that share their executor, their lock rule and their test: `run` performs
// the command with or without dialogs (null: not available in this build, so
// the ID is refused with -1 and never enabled), `lockable` makes the
// document's master-mode lock refuse it at every door, `selection` makes it
// a generic command, one that runs on the current selection through the
// selection doors (menus, buttons, popups, the inspector, a host naming a
// command), where a row without it runs only at the doors of given objects,
// `can` is the test of CanGenericCommand beyond the lock (null: the lock
// alone decides), and `givenNoDialogs` is what the door of given objects
// without dialogs runs in place of `run` (null: `run` without dialogs).

#include "control/handler/QVGandlerParam.h"

class AKTreeActionParam;
class QVGandler;
class QVTreeHandler;

struct QVGandlerDispatchRow {
    using Runner = int (*)(QVGandler& gandler, int commandID, QVGandlerParam& param, bool withDialog);
    using GivenRunner = int (*)(QVGandler& gandler, QVGandlerParam& param);
    using Tester = bool (*)(QVTreeHandler const& handler, int commandID, AKTreeActionParam const& action);

    int firstID;
    int lastID;
    bool lockable;
    bool selection;
    Runner run;
    Tester can;
    GivenRunner givenNoDialogs;
};

// The row of the ID, or null for an ID the table does not list.
QVGandlerDispatchRow const* QVGandlerFindDispatchRow(int commandID);
// The whole table, in order, for the walks of those who read door rules.
QVGandlerDispatchRow const* QVGandlerDispatchRowsBegin();
QVGandlerDispatchRow const* QVGandlerDispatchRowsEnd();

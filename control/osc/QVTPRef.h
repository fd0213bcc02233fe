#pragma once

#include "tree/nodes/AKNodeID.h"
#include "foundation/text/AKString.h"

#include <cstdio>

// QVTPRef: how an OSC message names an object: a node ID (0: none) or, when
// the ID is not positive, a name path such as ":Intro:2".
struct QVTPRef {
    AKNodeID id = 0;
    // The name path in engine text (characters Mac Roman lacks as "?").
    AKString path;
    // The same path with every character kept, as path text keeps them and
    // so as names made from a file's name hold them; it differs from `path`
    // only where the text holds characters Mac Roman lacks, controls or a
    // backslash.
    AKString keptPath;

    // The name path, or the ID as decimal text when there is no path (the
    // text is then kept in the reference).
    char const* c_str()
    {
        if (path.IsEmpty()) {
            char text[16];
            std::snprintf(text, sizeof(text), "%d", id);
            path = AKString(text);
        }
        return path.c_str();
    }
};

/*
 * Gives the shared pasteboard declared in the header its one definition.
 */
#include "tree/selection/AKTreePasteboard.h"

AKTreePasteboard AKTreePasteboard::sShared;

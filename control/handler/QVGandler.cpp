/*
 * Picks the document a command works on, turns an executor's outcome into a filled result record,
 * tells the document about it, and writes the echo lines and error texts. An executor that groups
 * its edits ends in EndGroupAndNotify, which closes the group, builds the record through
 * BuildResultParam and notifies; one whose edit records its own step uses NotifyIfDone. Both hold
 * the notice back while an outer group is still open. The functions keep no state of their own:
 * they work on the record, document and history passed to them, and the echo depends on the
 * verbose preference.
 */
#include "control/handler/QVGandler.h"

#include "tree/objects/AKClass.h"
#include "foundation/system/AKLog.h"
#include "tree/objects/AKObject.h"
#include "foundation/system/AKStatus.h"
#include "tree/selection/AKTreeActionParam.h"
#include "tree/selection/AKTreeSel.h"
#include "tree/selection/AKTreeSelWithNode.h"
#include "tree/history/QVCommandInfo.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/preferences/QVPrefs.h"
#include "engine/handler/QVTreeHandler.h"

#include <cstdio>
#include <string>

QVGandler QVGandler::sShared;

void QVGandler::SetQVLibExtendedFunctions(QVGandlerLibext* extension) { mLibext.Install(extension); }

QVDocument* QVGandler::GetTargetOrDefaultDocument(QVGandlerParam const& param)
{
    if (param.GetDocument() != nullptr)
        return param.GetDocument();
    // Can still be null when no document is active; CheckDocument turns that case into a logged
    // error status.
    return QVDocumentMgr::sShared.GetActiveDocument();
}

QVTreeHandler* QVGandler::TreeHandlerOf(QVDocument const* document) { return QVTreeHandlerOfDocument(document); }

int QVGandler::CheckDocument(QVDocument const* document)
{
    if (document == nullptr)
        return AKLogError(kQVErrorGandlerUndefDocument, "Undefined current document");
    return 0;
}

// --- Results ---

namespace {

// The result of a command: its name, the new selection (whose time range
// follows the more-info), its flags and more-info.
void FillResult(AKTreeActionParam& action, QVCommandInfo const& command, AKTreeSel const& resultSel,
                unsigned int resultFlags, AKDictionary const& moreInfo)
{
    action.SetActionName(command);
    action.SetResultTreeSel(resultSel);
    action.SetResultFlags(resultFlags);
    action.SetMoreInfo(moreInfo);
    // Stays last: it takes no arguments, so it works from the selection and more-info that the
    // calls above have just stored in the record.
    action.LowUpdateResultTreeSelTimeSelFromMoreInfo();
}

}  // namespace

void QVGandler::BuildResultParam(QVDocument* document, AKTreeActionParam& action, AKObject* newObject,
                                 QVCommandInfo const& command, unsigned int resultFlags, AKDictionary const& moreInfo)
{
    // Without a document the selection is built on a null tree, and the record still gets its
    // name, flags and more-info.
    AKTree* const tree = document != nullptr ? document->GetTree() : nullptr;
    FillResult(action, command, AKTreeSelWithObject(tree, newObject), resultFlags, moreInfo);
}

void QVGandler::BuildResultParam(QVDocument* document, AKTreeActionParam& action,
                                 ATObjectArray<AKObject> const& newObjects, QVCommandInfo const& command,
                                 unsigned int resultFlags, AKDictionary const& moreInfo)
{
    AKTree* const tree = document != nullptr ? document->GetTree() : nullptr;
    FillResult(action, command, AKTreeSelWithRawSelObjects(tree, newObjects), resultFlags, moreInfo);
}

namespace {

// Whether a command runs inside the step of another one: its stamps have
// not moved and its group reports no kinds yet, so a notice now would
// rebuild nothing. The command that closes the step tells the document,
// with the kinds of the whole step.
bool InsideAnotherStep(QVDocument const* document)
{
    QVTreeHandler* const handler = QVGandler::TreeHandlerOf(document);
    // A document without a tree handler has no group to wait for, so it counts as outside any step
    // and is notified at once.
    return handler != nullptr && handler->GetHistory().GetGroupDepth() > 0;
}

}  // namespace

void QVGandler::NotifyDocument(QVDocument* document, AKTreeActionParam const& action)
{
    if (document != nullptr && !InsideAnotherStep(document))
        document->SynchronizeAllAndNotifyGandlerListeners(action);
}

void QVGandler::NotifyIfDone(QVDocument* document, int status, AKTreeActionParam const& action)
{
    // Only the low byte of the flags counts: 0x100 with status 0 notifies nobody, while 0x101
    // does.
    if (status == 0 && (action.GetResultFlags() & 0xff) != 0)
        NotifyDocument(document, action);
}

// The handler is used without a test, so it must not be null, and its group must be open. Unlike
// NotifyIfDone, the success path does not look at the flags: the record is built and the notice
// sent even when the low byte is 0.
int QVGandler::EndGroupAndNotify(QVDocument* document, QVTreeHandler* handler, AKTreeActionParam& action,
                                 QVCommandInfo const& command, ATObjectArray<AKObject> const& newObjects, int status)
{
    // Closed before anything else, because InsideAnotherStep reads the group depth: with this
    // group still open, its own depth would suppress the notice. When an outer group remains, the
    // depth stays above 0 and the notice is left to that group's command.
    unsigned int const flags = handler->DoEasyEnd();
    if (status == 0) {
        // An empty list takes the list overload below, as does one of two or more objects.
        if (newObjects.Count() == 1)
            BuildResultParam(document, action, newObjects[0], command, flags, kAKNullDictionary);
        else
            BuildResultParam(document, action, newObjects, command, flags, kAKNullDictionary);
        NotifyDocument(document, action);
    } else if ((flags & 0xff) != 0 && !InsideAnotherStep(document)) {
        // Edits made before the failure stay in the tree and the history:
        // everything that mirrors the tree must see them.
        document->SynchronizeAllAndNotifyGandlerListeners();
    }
    return status;
}

// --- Echo ---

bool QVGandler::IsVerbose() { return QVPrefs::sShared.GetInternalVerboseLevel() > 0; }

namespace {

// Formats in two passes: the first only measures, the second writes. For "%d tracks" with 12, size
// is 9, the buffer gets 10 characters and is cut back to 9. The second pass consumes the caller's
// list, so the caller may only call va_end on it afterwards.
std::string FormatText(char const* format, va_list arguments)
{
    if (format == nullptr || format[0] == '\0')
        return std::string();
    va_list copy;
    // The measuring pass leaves its list indeterminate, so it runs on a copy and the original
    // stays usable for the writing pass.
    va_copy(copy, arguments);
    int const size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A negative size is a formatting error and 0 an empty result; both give an empty string,
    // which the callers take as nothing to log.
    if (size <= 0)
        return std::string();
    // One character more than the text, since vsnprintf also writes a terminating null within the
    // size it is given; the resize below drops it again.
    std::string text(static_cast<size_t>(size) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, arguments);
    text.resize(static_cast<size_t>(size));
    return text;
}

}  // namespace

void QVGandler::VerboseCommand(char const* format, ...)
{
    // Tested before the formatting, so a silent run skips that work; the caller's arguments are
    // still evaluated.
    if (!IsVerbose())
        return;
    va_list arguments;
    va_start(arguments, format);
    std::string const text = FormatText(format, arguments);
    va_end(arguments);
    // The finished text goes in as an argument, not as the format, so a percent sign inside it is
    // printed as it is.
    if (!text.empty())
        AKLog("# %s.\n", text.c_str());
}

void QVGandler::VerboseCommandWithTreeSel(AKTreeSel const& selection, char const* format, ...)
{
    if (!IsVerbose())
        return;
    va_list arguments;
    va_start(arguments, format);
    std::string const text = FormatText(format, arguments);
    va_end(arguments);
    if (text.empty())
        return;
    AKString className;
    AKString objectName;
    if (!selection.IsEmpty()) {
        // Class and name are found independently: two nodes without a common class print as "#
        // :"<list>" text.", with the class part left empty.
        AKClass const* const common = selection.GetCommonBaseClass();
        if (common != nullptr)
            className = common->GetDisplayName();
        if (selection.CountNodes() >= 2) {
            objectName = "<list>";
        } else if (!selection.GetObjects().IsEmpty() && selection.GetObjects()[0] != nullptr) {
            objectName = selection.GetObjects()[0]->akmGetName();
        }
    }
    AKLog("# %s:\"%s\" %s.\n", className.c_str(), objectName.c_str(), text.c_str());
}

// The first case that applies wins: status 3 with cancelled set prints "# Error 3.", and a detail
// is ignored after a cancel. An empty but non-null detail still prints its parentheses.
void QVGandler::VerboseResult(int status, bool cancelled, char const* detail)
{
    if (!IsVerbose())
        return;
    if (status != 0)
        AKLog("# Error %d.\n\n", status);
    else if (cancelled)
        AKLog("# Canceled.\n\n");
    else if (detail != nullptr)
        AKLog("# Ok (%s).\n\n", detail);
    else
        AKLog("# Ok\n\n");
}

// Does not ask IsVerbose, so a non-zero status is logged at every verbose level. A code without a
// case of its own, -1 for instance unless a constant below has that value, keeps the text
// "Internal Error".
int QVGandler::TreatAndVerboseError(int status)
{
    if (status == 0)
        return 0;
    char const* text = "Internal Error";
    switch (status) {
    case kAKErrorTreeHandlerReadOnly:
        text = "Document is read-only";
        break;
    case kAKErrorTreeHandlerBadTreeOwner:
        text = "Tree-selection isn't owned by document";
        break;
    case kAKErrorTreeHandlerBadTreeSelType:
        text = "Tree-selection hasn't the well type";
        break;
    case kAKErrorTreeHandlerEmptyTreeSel:
        text = "Tree-selection is empty";
        break;
    case kAKErrorTreeHandlerDisjointTreeSel:
        text = "Tree-selection is disjoint (no common parent)";
        break;
    case kAKErrorTreeHandlerCantMoveTreeSel:
        text = "Tree-selection can't be moved";
        break;
    case kAKErrorTreeHandlerNoTargetNode:
        text = "Target-node isn't defined";
        break;
    case kAKErrorTreeHandlerBadTargetNodeType:
        text = "Target-node hasn't the well type";
        break;
    case kAKErrorTreeHandlerNoLinkMode:
        text = "Link-mode isn't defined";
        break;
    case kAKErrorTreeHandlerNoObjectToAdd:
        text = "No object to add";
        break;
    case kAKErrorTreeHandlerIncompatibleLink:
        text = "Incompatible link";
        break;
    case kAKErrorTreeHandlerEmptyPasteboard:
        text = "Empty pasteboard";
        break;
    case kAKErrorTreeHandlerIncompatiblePasteboard:
        text = "Incompatible pasteboard";
        break;
    case kAKErrorTreeHandlerModelUnknown:
        text = "Model unknown";
        break;
    default:
        break;
    }
    // The sign sets the severity: negative codes are logged as errors, positive ones as warnings.
    if (status < 0)
        AKLogError(status, "%s", text);
    else
        AKLogWarning(status, "%s", text);
    // The status itself goes back, not what the log call returned, so an executor can end with
    // this call and keep its code.
    return status;
}

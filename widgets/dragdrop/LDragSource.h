#pragma once

// LDragSource: what a drag carries: a label shown to the user, a type and a
// dictionary of parameters the two sides agree on. The type is the
// parameter "Type" as a string, kept in step with the parameters.

#include "foundation/text/AKString.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValue.h"

extern char const* const kLDragSourceKeyType;          // "Type"
extern char const* const kLDragSourceKeyID;            // "ID"
extern char const* const kLDragSourceTypeSystemFiles;  // "SystemFiles"
extern char const* const kLDragSourceFilePaths;        // "FilePaths"

class LDragSource
{
public:
    LDragSource() = default;
    LDragSource(AKString const& label, AKDictionary const& parameters);

    void Setup(AKString const& label, AKDictionary const& parameters);
    void SetLabel(AKString const& label) { fLabel = label; }
    void SetParameters(AKDictionary const& parameters);
    void SetParameter(AKString const& key, AKValue const& value);
    void Clear();

    AKString const& GetLabel() const { return fLabel; }
    AKString const& GetType() const { return fType; }
    AKDictionary const& GetParameters() const { return fParameters; }

private:
    void ReadType();

    AKString fLabel;
    AKString fType;
    AKDictionary fParameters;
};

// How a drag copies: 0 while the alt key is held, 1 always, 2 never.
typedef unsigned int LDragCopyKind;
constexpr LDragCopyKind kLDragCopyWithAlt = 0;
constexpr LDragCopyKind kLDragCopyAlways = 1;
constexpr LDragCopyKind kLDragCopyNever = 2;

// What a drop target is told: 1 enter, 2 over, 3 leave, 4 drop.
typedef unsigned int LDragMode;
constexpr LDragMode kLDragEnter = 1;
constexpr LDragMode kLDragOver = 2;
constexpr LDragMode kLDragLeave = 3;
constexpr LDragMode kLDragDrop = 4;

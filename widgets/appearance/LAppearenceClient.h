#pragma once

// LAppearenceClient: the mixin through which a styled panel takes its look.
// It binds the panel's appearance record (owned by the panel) to a style
// name and refreshes the record from the appearance centre of the panel's
// renderer. Each widget's constructor ends by UpdatePanelFromAppearence(),
// once everything the record feeds is built.
//
// LAppearenceClientTree is what the centre walks to refresh every client of
// a window: the panel tree, depth first, parent before children.

#include "foundation/text/AKString.h"

#include <functional>

class AKDictionary;
class AKValue;
class LAppearence;
class LAppearenceCenter;

class LAppearenceClient
{
public:
    LAppearenceClient(LAppearence& record, AKString const& styleName);
    virtual ~LAppearenceClient() = default;

    LAppearenceClient(LAppearenceClient const&) = delete;
    LAppearenceClient& operator=(LAppearenceClient const&) = delete;

    // The panel re-reads its record, rebuilds what depends on it and asks to
    // be redrawn.
    virtual void ListenToAppearenceChanged() = 0;
    // The centre of the renderer the client's panel is in; null while the
    // panel is in none.
    virtual LAppearenceCenter const* GetAppearenceCenter() const = 0;

    AKString const& GetAppearenceStyleName() const { return fStyleName; }
    // A new name is stored and, when asked, the record refreshed from it.
    void SetAppearenceStyleName(AKString const& name, bool update);

    // With a centre: the record reads the resolved style (an unknown style
    // reads as empty: the record keeps what it holds), then the panel is
    // told. Without one nothing happens.
    void UpdatePanelFromAppearence();

    // Run-time overrides of keys of this one panel, and their read-back.
    void SetAppearence(AKString const& key, AKValue const& value);
    void SetAppearence(AKDictionary const& dictionary);
    void GetAppearence(AKDictionary* dictionary) const;

protected:
    LAppearence& GetAppearenceRecord() const { return fRecord; }

private:
    LAppearence& fRecord;
    AKString fStyleName;
};

class LAppearenceClientTree
{
public:
    virtual ~LAppearenceClientTree() = default;
    // Calls the visitor on every client of the tree, depth first, parent
    // before children, children in their order.
    virtual void ForEachAppearenceClient(std::function<void(LAppearenceClient&)> const& visit) = 0;
};

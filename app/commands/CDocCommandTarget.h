#pragma once

// CDocCommandTarget: the commands of a document window: the application set
// plus Close, Save and Save As on its document. Save is enabled only while
// the document is modified. Main thread only.

#include "app/commands/CAppCommandTarget.h"

class QVDocument;

class CDocCommandTarget : public CAppCommandTarget
{
public:
    // The document is not owned and must outlive the target.
    explicit CDocCommandTarget(QVDocument* document) : mDocument(document) {}

    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& info) override;
    bool perform(InvocationInfo const& info) override;

private:
    QVDocument* mDocument;
};

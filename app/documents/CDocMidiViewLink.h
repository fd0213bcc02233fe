#pragma once

// CDocMidiViewLink: what a document window's content view asks of its MIDI
// inspector strip, which a higher library implements: the news, from the
// MIDI input thread, that a message was dispatched to the document, so the
// strip can catch up on its next idle pass. The implementation may touch no
// component from that thread.

struct QVMidiResult;

class CDocMidiViewLink
{
public:
    virtual ~CDocMidiViewLink() = default;
    // MIDI input thread.
    virtual void NotifyMidiViewNeedsUpdate(QVMidiResult const& result) = 0;
};

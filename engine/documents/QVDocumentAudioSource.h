#pragma once

// QVDocumentAudioSource: what the document and the document manager ask of
// the audio source that plays one document. The document owns its source,
// made in its constructor by the installed maker (none installed: the
// document has no source and plays nothing).
//
// Threads: the preparation, release and synchronisation run on the message
// thread; the blocks are pulled on the audio device thread, a host's thread
// (C-style interface) or the thread that renders a private document, where
// the pull must not allocate, lock, log, do I/O or wait. Every door that
// reads a block goes through PullAudioBlock: the source's one gate covers
// its format and its block until the reader is done with them (see
// QVAudioSource.h for who holds what).

#include "audio/format/QVAudioInfo.h"
#include "audio/buffers/QXSampleBuffer.h"

class QVDocument;

class QVDocumentAudioSource
{
public:
    virtual ~QVDocumentAudioSource() = default;

    // Allocates what the blocks of that device format need.
    virtual void PrepareAudioResources(QVAudioInfo const& format) = 0;
    virtual void ReleaseAudioResources() = 0;
    // Rebuilds the source's records of the document's objects: the live
    // ones too when `live` is set (a new or freshly read document), else
    // only the spare ones that the next idle pass switches in.
    virtual void SynchronizeWithDoc(bool live) = 0;
    // What a pull does with one block while the source's gate keeps it and
    // its format from changing: `block` holds the prepared channels and
    // frames, `format` is the format the source was prepared with. Runs on
    // the pulling thread: on an audio thread it may not allocate, lock, log,
    // do I/O or wait.
    class BlockReader
    {
    public:
        virtual void ReadBlock(QXSampleBuffer<double>& block, QVAudioInfo const& format) = 0;

    protected:
        ~BlockReader() = default;
    };
    // The next block, handed to `reader` under the source's gate, the one
    // door to the blocks for any thread. False, and the reader not called,
    // when the source has no block: not prepared, or its gate taken by a
    // preparation, a release or another pull. Never waits.
    virtual bool PullAudioBlock(unsigned long long frameCount, BlockReader& reader) = 0;
    // The same with a callable taking (block, format) as the reader.
    template <class Read>
    bool PullAudioBlockWith(unsigned long long frameCount, Read&& read)
    {
        class Reader final : public BlockReader
        {
        public:
            explicit Reader(Read& read) : mRead(read) {}
            void ReadBlock(QXSampleBuffer<double>& block, QVAudioInfo const& format) override { mRead(block, format); }

        private:
            Read& mRead;
        };
        Reader reader(read);
        return PullAudioBlock(frameCount, reader);
    }

    // A source whose blocks are pulled by the thread that edits (no
    // real-time flag) computes every player's state now, so that the first
    // block starts from the stored state. Default: nothing.
    virtual void ForceUpdatePoolsRTState() {}
    // The document's master volume in dB (-48..12); true when it changed.
    // Default: no master volume.
    virtual bool SetMasterVolume(double volume)
    {
        (void)volume;
        return false;
    }
    virtual double GetMasterVolume() const { return 0.0; }

    // Makes the source of a new document; may return null.
    using Maker = QVDocumentAudioSource* (*)(QVDocument* document);
    // The maker every later document uses; null for none.
    static void InstallMaker(Maker maker);
    static Maker GetMaker();

protected:
    // For a source without a gate of its own, whose block stays its own
    // until its next pull: hands `block` to the reader with the block's
    // channels and frames as the format. False, the reader not called, for
    // a null block.
    static bool ReadOwnBlock(QXSampleBuffer<double>* block, BlockReader& reader);
};

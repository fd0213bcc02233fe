#pragma once

// Private documents (so the shared manager never sees them) registered by
// hand with a document manager of the test's own, their sources playing a
// level of the test's choice.

#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentAudioSource.h"
#include "engine/documents/QVDocumentMgr.h"
#include "tests/engine/documents/FakeAudioSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace DocumentMgrFixture {

constexpr unsigned int kPrivateRealTime = kQVDocumentFlagPrivate | kQVDocumentFlagRealTimeAudio;

inline QVAudioInfo Format(unsigned int channels, unsigned long long frames, double rate)
{
    QVAudioInfo info;
    info.Setup(channels, frames, rate);
    return info;
}

class QVDocumentMgrTest : public ::testing::Test
{
protected:
    void SetUp() override { QVDocumentAudioSource::InstallMaker(&FakeAudioSource::Make); }
    void TearDown() override
    {
        for (auto const& document : mDocuments)
            mMgr.RemoveDocument(document.get());
        mDocuments.clear();
        QVDocumentAudioSource::InstallMaker(nullptr);
    }

    QVDocument* NewDocument(double level, unsigned int flags = kPrivateRealTime, bool add = true)
    {
        FakeAudioSource::NextLevel() = level;
        mDocuments.push_back(std::make_unique<QVDocument>(1, flags));
        if (add)
            Register(mDocuments.back().get());
        return mDocuments.back().get();
    }

    // Registered and listed, as a document whose new or open has succeeded.
    void Register(QVDocument* document)
    {
        mMgr.AddDocument(document);
        mMgr.ListDocument(document);
    }

    QVDocumentMgr mMgr;
    std::vector<std::unique_ptr<QVDocument>> mDocuments;
};

}  // namespace DocumentMgrFixture

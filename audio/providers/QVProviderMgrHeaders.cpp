// QVProviderMgr: the headers of sounds described later, read by the loader
// thread and turned into descriptions on the main thread.

#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKSys.h"
#include "foundation/system/AKUserNotices.h"
#include "audio/services/QVAudioServices.h"
#include "audio/providers/QVProviderMgr.h"

#include <algorithm>

namespace {

// How long the loader reads headers in one call: short, as a pause waits
// for the call to end, and the loads it steps after wait too.
constexpr double kHeaderReadsMicroSec = 2000.0;
// Files named in the notice of sounds that cannot be read.
constexpr unsigned int kNamedUnreadable = 10;

}  // namespace

unsigned int QVProviderMgr::GetUndescribedCount() const
{
    std::lock_guard<std::mutex> const lock(mQueueLock);
    return static_cast<unsigned int>(mHeaderQueue.size() + mHeadersRead.size());
}

void QVProviderMgr::NoteDescribed(QVProvider* provider)
{
    if (mNamedUndescribed.erase(provider->GetID()) != 0)
        mNamedDescribed.push_back(provider->GetID());
}

void QVProviderMgr::Described()
{
    // The names, and so the sorted list, stay; what the views show of the
    // sounds changed, as at a step of their loads.
    mLostCount = -1;
    mLoadStamp.fetch_add(1, std::memory_order_relaxed);
    if (!mNamedDescribed.empty()) {
        // One walk of the tracks for the whole batch.
        ATNumberArray<unsigned char, unsigned char, 0> marks;
        marks.SetCount(*std::max_element(mNamedDescribed.begin(), mNamedDescribed.end()) + 1);
        for (QVProviderID id : mNamedDescribed)
            marks[id] = 1;
        mNamedDescribed.clear();
        QVAudioServices::Get().SoundsDescribed(marks);
    }
    TellWaitingNotices();
}

void QVProviderMgr::TellUnreadableWhenDescribed(std::string const& heading, ATArray<QVProvider*> const& sounds)
{
    WaitingNotice notice{heading, {}, {}};
    for (QVProvider const* provider : sounds)
        notice.waiting.push_back(provider->GetID());
    mWaitingNotices.push_back(std::move(notice));
    TellWaitingNotices();
}

void QVProviderMgr::TellWaitingNotices()
{
    for (size_t i = 0; i < mWaitingNotices.size();) {
        WaitingNotice& notice = mWaitingNotices[i];
        // Headers are read in the order sounds were registered: the front
        // is described first, and each sound is looked at once described.
        while (!notice.waiting.empty()) {
            QVProvider const* const provider = GetProviderByID(notice.waiting.front());
            if (provider != nullptr && !provider->IsDescribed())
                break;
            notice.waiting.pop_front();
            unsigned int const error = provider != nullptr ? provider->GetError() : kQVProviderErrorNone;
            if (error != kQVProviderErrorNone)
                notice.listed +=
                    std::string("\n\"") + provider->GetPath().c_str() + "\" (" + provider->GetErrorReason() + ")";
        }
        if (!notice.waiting.empty()) {
            ++i;
            continue;
        }
        if (!notice.listed.empty())
            AKUserNotices::sShared.Add(AKString(notice.heading + notice.listed));
        mWaitingNotices.erase(mWaitingNotices.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

int QVProviderMgr::DescribeNow(QVProvider* provider)
{
    if (provider == nullptr || provider->IsDescribed())
        return 0;
    {
        std::lock_guard<std::mutex> const lock(mQueueLock);
        mHeaderQueue.erase(std::remove(mHeaderQueue.begin(), mHeaderQueue.end(), provider), mHeaderQueue.end());
        mHeadersRead.erase(std::remove(mHeadersRead.begin(), mHeadersRead.end(), provider), mHeadersRead.end());
    }
    // Read here, or taken from the loader once its read in progress ends.
    int const status = provider->SettleHeader();
    NoteDescribed(provider);
    // A sound that cannot be read stays listed with its error, as one
    // registered at once does.
    QueueLoad(provider);
    Described();
    return status;
}

bool QVProviderMgr::ReadWaitingHeaders()
{
    double const start = AKSys::GetCurrentApplicationTimeMicroSec();
    bool any = false;
    do {
        QVProvider* provider;
        {
            std::lock_guard<std::mutex> const lock(mQueueLock);
            if (mHeaderQueue.empty())
                break;
            provider = mHeaderQueue.front();
        }
        // Left in the queue while it is read, so that the loads are not
        // thought over meanwhile; the main thread may take it out and
        // describe it itself (DescribeNow), never delete it: that pauses
        // this thread first.
        provider->ReadHeader();
        {
            std::lock_guard<std::mutex> const lock(mQueueLock);
            if (!mHeaderQueue.empty() && mHeaderQueue.front() == provider) {
                mHeaderQueue.pop_front();
                mHeadersRead.push_back(provider);
            }
        }
        mLoadStamp.fetch_add(1, std::memory_order_relaxed);
        any = true;
    } while (AKSys::GetCurrentApplicationTimeMicroSec() - start < kHeaderReadsMicroSec);
    return any;
}

void QVProviderMgr::AfterDescribed(QVProvider* provider, int status, Unreadable* unreadable)
{
    bool const named = mNamedUndescribed.count(provider->GetID()) != 0;
    NoteDescribed(provider);
    // One tracks name stays listed with its error, a lost sound, as when a
    // document's read described it at once.
    if (named || (status == 0 && provider->GetError() == kQVProviderErrorNone)) {
        QueueLoad(provider);
        return;
    }
    std::string const reason = provider->GetErrorReason();
    if (unreadable->count++ < kNamedUnreadable)
        unreadable->named.emplace_back(provider->GetPath().c_str(), reason);
    AKLogError(kQVErrorProviderNotFound, "Can't register sound-file <%s>", provider->GetPath().c_str());
    // No track names it: a sound is described before any may.
    RemoveProvider(provider);
}

void QVProviderMgr::TellUnreadable(Unreadable const& unreadable)
{
    if (unreadable.count == 0)
        return;
    if (unreadable.count == 1) {
        AKUserNotices::sShared.Add(AKString("The sound file \"" + unreadable.named[0].first + "\" cannot be read (" +
                                            unreadable.named[0].second + ")."));
        return;
    }
    std::string text = std::to_string(unreadable.count) + " sound files cannot be read:";
    for (auto const& [path, reason] : unreadable.named)
        text += "\n\"" + path + "\" (" + reason + ")";
    if (unreadable.count > kNamedUnreadable)
        text += "\n(and " + std::to_string(unreadable.count - kNamedUnreadable) + " more)";
    AKUserNotices::sShared.Add(AKString(text));
}

void QVProviderMgr::DescribeReadHeaders()
{
    std::vector<QVProvider*> read;
    {
        std::lock_guard<std::mutex> const lock(mQueueLock);
        read.swap(mHeadersRead);
    }
    if (read.empty())
        return;
    Unreadable unreadable;
    for (QVProvider* provider : read)
        if (!provider->IsDescribed())
            AfterDescribed(provider, provider->SettleHeader(), &unreadable);
    Described();
    TellUnreadable(unreadable);
}

void QVProviderMgr::DescribeAllWaiting()
{
    std::vector<QVProvider*> waiting;
    {
        std::lock_guard<std::mutex> const lock(mQueueLock);
        waiting.assign(mHeaderQueue.begin(), mHeaderQueue.end());
        waiting.insert(waiting.end(), mHeadersRead.begin(), mHeadersRead.end());
        mHeaderQueue.clear();
        mHeadersRead.clear();
    }
    if (waiting.empty())
        return;
    Unreadable unreadable;
    for (QVProvider* provider : waiting)
        if (!provider->IsDescribed())
            AfterDescribed(provider, provider->SettleHeader(), &unreadable);
    Described();
    TellUnreadable(unreadable);
}

// QVProviderMgr: relinking lost sounds found in a folder.

#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKLog.h"
#include "audio/providers/QVProviderMgr.h"
#include "audio/soundfiles/QVSoundFileReader.h"

namespace {

// An MP3 file's frame count is only known within this many frames.
constexpr unsigned long long kMp3FrameTolerance = 4096;
// Only the initial capacity: one item is pushed for each lost sound, however many there are.
constexpr unsigned int kReservedItems = 20;

// One lost sound to look for; foundPath means something only once found is true.
struct QVRetrieveItem {
    QVProviderID id;
    AKString fileName;
    QVAudioInfo savedShape;
    bool found;
    AKFilePath foundPath;
};

// Passed through the directory walk as its untyped data pointer, so MatchFile must cast it back to
// exactly this type.
struct RetrieveWalk {
    ATArray<QVRetrieveItem> items;
    bool weak;
    unsigned int found = 0;
    unsigned int weakMatches = 0;
};

// Channels and sample rate must be equal, and so must the frame count except for an MP3 file. A
// saved count of 100000 accepts an MP3 of 103000 frames (3000 apart) but not one of 105000.
bool ShapesMatch(QVAudioInfo const& item, QVAudioFileInfo const& file)
{
    if (item.channelCount != file.channelCount || item.sampleRate != file.sampleRate)
        return false;
    if (item.frameCount == file.frameCount)
        return true;
    if (QVAudioFormatToAKString(file.format) != AKString("mp3"))
        return false;
    // The counts are unsigned, so the smaller is taken from the larger: the other way round would
    // wrap to a huge number.
    unsigned long long const difference =
        item.frameCount > file.frameCount ? item.frameCount - file.frameCount : file.frameCount - item.frameCount;
    return difference <= kMp3FrameTolerance;
}

// Returns true while an item is still to be found and false once all are. A file that cannot be
// read is passed over and does not fail the walk.
bool MatchFile(AKFilePath const& path, void* data)
{
    auto* walk = static_cast<RetrieveWalk*>(data);
    AKString const name = path.FileName();
    unsigned int first = 0;
    unsigned int const count = walk->items.Count();
    // Names are compared before the header is read, so a file no missing sound is named after is
    // never opened.
    while (first < count && (walk->items[first].found || !(walk->items[first].fileName == name)))
        ++first;
    if (first == count)
        return true;

    QVAudioFileInfo info;
    if (QVSoundFileReader::ReadSoundInfo(path, &info, nullptr, nullptr) != 0 || !info.IsValid())
        return true;
    // Goes on after a match, so one file can serve several sounds of the same name. It stops at
    // the first other name, and so reaches only items that stand next to each other.
    for (unsigned int i = first; i < count && walk->items[i].fileName == name; ++i) {
        QVRetrieveItem& item = walk->items[i];
        if (item.found)
            continue;
        bool match = false;
        // A valid saved shape decides alone, even in a weak search: the name by itself is enough
        // only for a sound without one.
        if (item.savedShape.IsValid()) {
            match = ShapesMatch(item.savedShape, info);
        } else if (walk->weak) {
            match = true;
            ++walk->weakMatches;
        }
        if (match) {
            item.found = true;
            item.foundPath = path;
            ++walk->found;
        }
    }
    return walk->found < count;
}

}  // namespace

int QVProviderMgr::RetrieveAllLostSounds(AKFilePath const& folder, bool weak, unsigned int* lost,
                                         unsigned int* retrieved, unsigned int* weakCount, unsigned int* duplicates)
{
    // Which sounds are lost is known once they are described: an opened
    // document's may still wait for the loader.
    DescribeAllWaiting();
    RetrieveWalk walk;
    walk.items.Reserve(kReservedItems);
    walk.weak = weak;
    unsigned int withoutShape = 0;
    for (QVProvider* provider : GetSortedProviders()) {
        if (provider->GetError() != kQVProviderErrorNotFound)
            continue;
        QVAudioInfo shape = provider->GetFileInfo().IsValid() ? static_cast<QVAudioInfo const&>(provider->GetFileInfo())
                                                              : provider->GetSavedInfo();
        if (!shape.IsValid())
            ++withoutShape;
        walk.items.Push(QVRetrieveItem{provider->GetID(), provider->GetPath().FileName(), shape, false, AKFilePath()});
    }

    int status = 0;
    unsigned int removed = 0;
    unsigned int const itemCount = walk.items.Count();
    // Without a weak search, items lacking a shape can never match: if all 3 of 3 lack one, the
    // folder is not walked.
    if (itemCount > 0 && (weak || withoutShape < itemCount)) {
        AKFilePath directory = folder;
        directory.ForceDirectorySyntax();
        status = AKFileUtils::ParseDirectory(directory, true, MatchFile, &walk);
        // Sounds are re-pointed only after the whole walk succeeded, so a failed walk changes none
        // of them.
        if (status == 0 && walk.found > 0) {
            for (QVRetrieveItem const& item : walk.items) {
                if (!item.found)
                    continue;
                AKString idForm;
                idForm.Appendf("#%u", item.id);
                ReplaceSoundProvider(AKFilePath(idForm), item.foundPath, false);
            }
            RemoveUnusedDuplicates(&removed);
        }
    }
    // After a failure the matches noted so far were not applied, so the log and the results must
    // not count them.
    if (status != 0) {
        walk.found = 0;
        walk.weakMatches = 0;
        removed = 0;
    }

    AKString sentence;
    sentence.Appendf("# PROVIDERS: Has retrieved %u sound(s) on a total of %u.", walk.found, itemCount);
    if (removed > 0)
        sentence.Appendf(" %u duplicate(s) have been removed.", removed);
    if (walk.weakMatches > 0)
        sentence.Appendf(" WARNING: %u of those sound(s) have been identified weakly (only by their file name).",
                         walk.weakMatches);
    sentence.Append("\n");
    AKLog("%s", sentence.c_str());

    if (lost != nullptr)
        *lost = status != 0 ? 0 : itemCount;
    if (retrieved != nullptr)
        *retrieved = walk.found;
    if (weakCount != nullptr)
        *weakCount = walk.weakMatches;
    if (duplicates != nullptr)
        *duplicates = removed;
    return status;
}

/*
 * Builds plug-in descriptions with normalised names, and finds, sorts, inserts and removes them in
 * an array. The look-ups end in Found or NotFound, which fill the optional index and return a
 * reference either to the array's own element or to the shared empty description. The binary
 * searches, the sorted insert and the sorted removal rely on an earlier sort by the same key and
 * do not check it, so an array sorted by name cannot serve the UID methods.
 */
#include "audio/plugins/QVPluginDesc.h"

#include "foundation/system/AKLog.h"

#include <algorithm>

namespace {

// All 32 bits set: index -1 in unsigned form.
constexpr unsigned int kNotFound = 0xFFFFFFFFu;

QVPluginDesc const& NotFound(unsigned int* index)
{
    if (index != nullptr)
        *index = kNotFound;
    return kQVNullPluginDesc;
}

QVPluginDesc const& Found(QVPluginDesc const& desc, unsigned int at, unsigned int* index)
{
    if (index != nullptr)
        *index = at;
    return desc;
}

}  // namespace

QVPluginDesc const& QVNullPluginDescShared()
{
    // Allocated once and never deleted, so references to it stay good even while other static
    // objects are destroyed at exit.
    static QVPluginDesc const* const sNull = new QVPluginDesc();
    return *sNull;
}

QVPluginDesc::QVPluginDesc(QVPluginDescUID uid, QVPluginFormat format, AKString const& name, AKString const& fileID,
                           unsigned int inputCount, unsigned int outputCount)
    : mUID(uid), mFormat(format), mName(NormaliseName(name, format)), mFileID(fileID), mInputCount(inputCount),
      mOutputCount(outputCount)
{}

AKString QVPluginDesc::NormaliseName(AKString const& name, QVPluginFormat format)
{
    AKString const prefix = QVPluginFormatGetNamePrefix(format);
    if (prefix.IsEmpty())
        return name;
    // Each step at most once and in this order, so that "VST3 Echo" of a VST
    // plug-in keeps its "3" ("VST-3 Echo").
    AKString rest = name;
    // Traced for "VST3 - Reverb" as a VST3 plug-in: " - Reverb", "- Reverb", " Reverb", "Reverb",
    // and the last step finds no dash. The result "VST3-Reverb" comes out unchanged if it is
    // normalised again.
    rest.RemoveBegin(prefix);
    rest.RemoveBegin(" ");
    rest.RemoveBegin("-");
    rest.RemoveBegin(" ");
    rest.RemoveBegin("-");
    AKString normalised = prefix;
    normalised.Append("-").Append(rest);
    return normalised;
}

void QVPluginDesc::LogInfo(unsigned int) const
{
    char uidText[kQVPluginDescUIDTextSize];
    AKLog("| UID:     \"%s\"\n", strSetasQVPluginDescUID(uidText, mUID));
    AKLog("| Name:    \"%s\"\n", mName.c_str());
    AKLog("| FileID:  \"%s\"\n", mFileID.c_str());
    AKLog("| In/Out:  %u => %u\n", mInputCount, mOutputCount);
    AKLog("+%s+\n", std::string(82, '-').c_str());
}

// --- QVPluginDescArray ---

QVPluginDesc const& QVPluginDescArray::FindDescByUID(QVPluginDescUID uid, unsigned int* index) const
{
    // Refused before the scan, so an empty description stored in the array is not reported as a
    // match.
    if (uid == kQVNullPluginDescUID)
        return NotFound(index);
    for (unsigned int i = 0, n = Count(); i < n; ++i) {
        if (fItems[i].GetUID() == uid)
            return Found(fItems[i], i, index);
    }
    return NotFound(index);
}

QVPluginDesc const& QVPluginDescArray::FindDescByName(AKString const& name, unsigned int* index) const
{
    if (name.IsEmpty())
        return NotFound(index);
    for (unsigned int i = 0, n = Count(); i < n; ++i) {
        if (fItems[i].GetName() == name)
            return Found(fItems[i], i, index);
    }
    return NotFound(index);
}

unsigned int QVPluginDescArray::LowerBoundByUID(QVPluginDescUID uid) const
{
    // With UIDs 10, 20 and 30, key 20 gives 1, key 25 gives 2 and key 40 gives 3, which equals
    // Count(); callers must test the position before they read there.
    auto it = std::lower_bound(fItems.begin(), fItems.end(), uid,
                               [](QVPluginDesc const& desc, QVPluginDescUID key) { return desc.GetUID() < key; });
    return static_cast<unsigned int>(it - fItems.begin());
}

QVPluginDesc const& QVPluginDescArray::BSearchDescByUID(QVPluginDescUID uid, unsigned int* index) const
{
    if (uid == kQVNullPluginDescUID)
        return NotFound(index);
    unsigned int const at = LowerBoundByUID(uid);
    if (at < Count() && fItems[at].GetUID() == uid)
        return Found(fItems[at], at, index);
    return NotFound(index);
}

QVPluginDesc const& QVPluginDescArray::BSearchDescByName(AKString const& name, unsigned int* index) const
{
    if (name.IsEmpty())
        return NotFound(index);
    auto it = std::lower_bound(fItems.begin(), fItems.end(), name,
                               [](QVPluginDesc const& desc, AKString const& key) { return desc.GetName() < key; });
    if (it != fItems.end() && it->GetName() == name)
        return Found(*it, static_cast<unsigned int>(it - fItems.begin()), index);
    return NotFound(index);
}

void QVPluginDescArray::SortDescByUID()
{
    Sort([](QVPluginDesc const& a, QVPluginDesc const& b) { return a.GetUID() < b.GetUID(); }, false);
}

void QVPluginDescArray::SortDescByName()
{
    Sort([](QVPluginDesc const& a, QVPluginDesc const& b) { return a.GetName() < b.GetName(); }, false);
}

bool QVPluginDescArray::InsertDescInSortedArray(QVPluginDesc const& desc, unsigned int* index)
{
    QVPluginDescUID const uid = desc.GetUID();
    unsigned int const at = LowerBoundByUID(uid);
    // The lower bound is both where an equal UID would stand and where a new one belongs, so one
    // search answers both questions: 20 enters 10, 30 at index 1 and the order holds without a new
    // sort.
    if (uid == kQVNullPluginDescUID || (at < Count() && fItems[at].GetUID() == uid)) {
        NotFound(index);
        return false;
    }
    Insert(at, desc);
    if (index != nullptr)
        *index = at;
    return true;
}

bool QVPluginDescArray::RemoveDescFromSortedArray(QVPluginDescUID uid, unsigned int* index)
{
    // Only the index is used here, and the returned reference is dropped; a miss, UID 0 included,
    // leaves kNotFound.
    unsigned int at = kNotFound;
    BSearchDescByUID(uid, &at);
    if (index != nullptr)
        *index = at;
    if (at == kNotFound)
        return false;
    Remove(at);
    return true;
}

#include "engine/objects/QVObjectPoolable.h"

#include "engine/objects/QVKeptValueTable.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/files/ATNumbersLow.h"
#include "foundation/values/AKValueEnums.h"
#include "foundation/values/AKValueTyped.h"

#include <algorithm>

namespace {

char const* const kKey_UIOpened = "UIOpened";
char const* const kKey_UIStarterKey = "UIStarterKey";
char const* const kKey_UIStarterBehavior = "UIStarterBehavior";
char const* const kKey_UIStarterRepeat = "UIStarterRepeat";  // older documents: read, never written
char const* const kKey_UIColorIndex = "UIColorIndex";

// A recordable attribute's setter, given the kept-values dictionary.
template <bool (QVObjectPoolable::*Setter)(unsigned int)>
bool SetPoolableUInt(QVObjectPoolable& poolable, AKDictionary const& values, char const* key)
{
    unsigned int value = 0;
    return AKValueGetasUInt(values.GetValue(key), &value, false) && (poolable.*Setter)(value);
}

// The four attributes are values that no command records: the starter key,
// its behaviour and the colour label change through the inspector, the
// starter-key commands of the view and MIDI, the opened flag is the view's
// own state. A re-read in place keeps them as they are now (and so the MIDI
// mappings, QVPoolableMidiStore and the patcher); commands that change the
// first three on purpose (Reset Starter Keys, a sequence labelling the
// players an edit gave it) record them. The key goes before its behaviour:
// clearing the key resets the behaviour.
QVKeptValueRow<QVObjectPoolable> const kPoolableKeptRows[] = {
    {kKey_UIOpened, [](QVObjectPoolable const& p) { return AKValueSetasBool(p.IsUIOpened()); }, nullptr, true, false},
    {kKey_UIStarterKey, [](QVObjectPoolable const& p) { return AKValueSetasUInt(p.GetUIStarterKey()); },
     [](QVObjectPoolable& p, AKDictionary const& v) {
         return SetPoolableUInt<&QVObjectPoolable::SetUserUIStarterKey>(p, v, kKey_UIStarterKey);
     },
     true, true},
    {kKey_UIStarterBehavior, [](QVObjectPoolable const& p) { return AKValueSetasUInt(p.GetUIStarterBehavior()); },
     [](QVObjectPoolable& p, AKDictionary const& v) {
         return SetPoolableUInt<&QVObjectPoolable::SetUserUIStarterBehavior>(p, v, kKey_UIStarterBehavior);
     },
     true, true},
    {kKey_UIColorIndex, [](QVObjectPoolable const& p) { return AKValueSetasUInt(p.GetUIColorLabel()); },
     [](QVObjectPoolable& p, AKDictionary const& v) {
         return SetPoolableUInt<&QVObjectPoolable::SetUserUIColorLabel>(p, v, kKey_UIColorIndex);
     },
     true, true},
};

QVKeptValueTable<QVObjectPoolable> const kPoolableKeptValues(kPoolableKeptRows);

void RaiseUIStamp(unsigned int* stamp)
{
    ++*stamp;
    if (*stamp == kAKNullStampSync || *stamp == kAKUndefStampVers)
        *stamp = kAKNullStampVers;
}

}  // namespace

QVObjectPoolableArray const& QVNullObjectPoolableArrayShared()
{
    static QVObjectPoolableArray const sEmpty;
    return sEmpty;
}

QVObjectPoolable::QVObjectPoolable(unsigned int options)
    : AKObject(options), mUIOpened((options & kQVPoolableOptionUIOpened) != 0),
      mSubPoolables(&kQVNullObjectPoolableArray)
{}

QVObjectPoolable::~QVObjectPoolable() { delete mMidiPatcher.load(std::memory_order_acquire); }

QVObjectMidiPatcher* QVObjectPoolable::GetMidiPatcher()
{
    QVObjectMidiPatcher* patcher = PeekMidiPatcher();
    if (patcher != nullptr)
        return patcher;
    QVObjectMidiServices const* const services = QVObjectMidiServices::GetInstalled();
    if (services == nullptr)
        return nullptr;
    QVObjectMidiPatcher* const made = services->CreateMidiPatcher(this);
    if (made == nullptr)
        return nullptr;
    // Two threads may ask at once: the first patcher stored stays.
    if (mMidiPatcher.compare_exchange_strong(patcher, made, std::memory_order_acq_rel))
        return made;
    delete made;
    return patcher;
}

// --- Pool protocol ---

int QVObjectPoolable::PrepareAudioResources(QVAudioInfo const&, unsigned long long) { return 0; }

void QVObjectPoolable::ReleaseAudioResources() {}

void QVObjectPoolable::SynchronizeFLFastLinks(AKObject*, unsigned int) {}

AKString QVObjectPoolable::GetFLDynamicName(bool ignoreName, bool* isName) const
{
    if (isName != nullptr)
        *isName = false;
    return ignoreName ? AKString() : akmGetName();
}

unsigned int QVObjectPoolable::PoolableStampSubLinks() const { return kAKNullStampVers; }

unsigned int QVObjectPoolable::PoolableStampFarSubLinks() const { return kAKNullStampVers; }

// --- User-interface attributes ---

void QVObjectPoolable::UIChanged()
{
    RaiseUIStamp(&mUIStamp);
    SetModified(true);
}

bool QVObjectPoolable::SetUserUIOpened(bool opened)
{
    if (opened == mUIOpened)
        return false;
    mUIOpened = opened;
    return true;
}

bool QVObjectPoolable::ResetUserUIStarterKey()
{
    if (mUIStarterKey == 0 && mUIStarterBehavior == kQVStarterBehaviorPush)
        return false;
    mUIStarterKey = 0;
    mUIStarterBehavior = kQVStarterBehaviorPush;
    UIChanged();
    return true;
}

bool QVObjectPoolable::SetUserUIStarterKey(unsigned int key)
{
    key = std::min(key, kQVStarterKeyMax);
    if (key == 0)
        return ResetUserUIStarterKey();
    if (key == mUIStarterKey)
        return false;
    mUIStarterKey = key;
    UIChanged();
    return true;
}

bool QVObjectPoolable::SetUserUIStarterBehavior(unsigned int behavior)
{
    behavior = std::min(behavior, static_cast<unsigned int>(kQVStarterBehaviorMax));
    if (behavior == mUIStarterBehavior)
        return false;
    mUIStarterBehavior = behavior;
    UIChanged();
    return true;
}

bool QVObjectPoolable::SetUserUIColorLabel(unsigned int label)
{
    label = std::min(label, kQVColorLabelMax);
    if (label == mUIColorLabel)
        return false;
    mUIColorLabel = label;
    UIChanged();
    return true;
}

// --- Persistence ---

int QVObjectPoolable::akmInitFromFile(AKFile const& file, AKReadKind kind)
{
    int status = AKObject::akmInitFromFile(file, kind);
    if (status != 0)
        return status;
    bool opened = false;
    unsigned char key = 0;
    unsigned char behavior = 0;
    unsigned char color = 0;
    status = AKFileReadBool(file, &opened);
    if (status == 0)
        status = AKFileReadUInt8(file, &key);
    if (status == 0)
        status = AKFileReadUInt8(file, &behavior);
    if (status == 0)
        status = AKFileReadUInt8(file, &color);
    if (status != 0)
        return status;
    // Values read from a document are kept as they are, except the colour
    // label, limited as its setter limits it: the sequence marks the labels
    // in use as bits of a word.
    if (kPoolableKeptValues.Takes(kKey_UIOpened, kind))
        mUIOpened = opened;
    if (kPoolableKeptValues.Takes(kKey_UIStarterKey, kind))
        mUIStarterKey = key;
    if (kPoolableKeptValues.Takes(kKey_UIStarterBehavior, kind))
        mUIStarterBehavior = behavior;
    if (kPoolableKeptValues.Takes(kKey_UIColorIndex, kind))
        mUIColorLabel = std::min<unsigned int>(color, kQVColorLabelMax);
    if (status == 0) {
        QVObjectMidiPatcher* const patcher = GetMidiPatcher();
        status = patcher != nullptr ? patcher->InitFromFile(file, kind) : mMidiStore.ReadFromFile(file, kind);
    }
    return status;
}

// --- Values that no command records (kPoolableKeptRows) ---

QVKeptValueTable<QVObjectPoolable> const& QVObjectPoolable::KeptValueTable() { return kPoolableKeptValues; }

void QVObjectPoolable::akmGrabKeptValues(AKDictionary& values) const
{
    AKObject::akmGrabKeptValues(values);
    kPoolableKeptValues.Grab(*this, values);
}

bool QVObjectPoolable::akmSetKeptValues(AKDictionary const& values)
{
    bool const changed = AKObject::akmSetKeptValues(values);
    return kPoolableKeptValues.Set(*this, values) || changed;
}

int QVObjectPoolable::akmWriteToFile(AKFile& file) const
{
    int status = AKObject::akmWriteToFile(file);
    if (status == 0)
        status = AKFileWriteBool(file, mUIOpened);
    if (status == 0)
        status = AKFileWriteUInt8(file, static_cast<unsigned char>(mUIStarterKey));
    if (status == 0)
        status = AKFileWriteUInt8(file, static_cast<unsigned char>(mUIStarterBehavior));
    if (status == 0)
        status = AKFileWriteUInt8(file, static_cast<unsigned char>(mUIColorLabel));
    if (status == 0) {
        QVObjectMidiPatcher const* const patcher = PeekMidiPatcher();
        status = patcher != nullptr ? patcher->WriteToFile(file) : mMidiStore.WriteToFile(file);
    }
    return status;
}

int QVObjectPoolable::akmInitFromDictionary(AKDictionary const& dictionary, AKReadKind kind)
{
    int status = AKObject::akmInitFromDictionary(dictionary, kind);
    if (status != 0)
        return status;
    AKValueGetasBool(dictionary.GetValue(kKey_UIOpened), &mUIOpened, false);
    AKValueGetasUInt(dictionary.GetValue(kKey_UIStarterKey), &mUIStarterKey, false);
    if (!AKValueGetasEnum(dictionary.GetValue(kKey_UIStarterBehavior), &mUIStarterBehavior, kEnums_Behavior)) {
        bool repeat = false;
        if (AKValueGetasBool(dictionary.GetValue(kKey_UIStarterRepeat), &repeat, false))
            mUIStarterBehavior = repeat ? kQVStarterBehaviorBackAndRepeat : kQVStarterBehaviorPush;
    }
    AKValueGetasUInt(dictionary.GetValue(kKey_UIColorIndex), &mUIColorLabel, false);
    mUIColorLabel = std::min(mUIColorLabel, kQVColorLabelMax);
    // A patcher is made for mappings read, as the first learn makes one: the
    // thousands of objects of a large document that map nothing make none
    // as it opens (one without mappings dispatches, learns and writes as
    // none).
    QVObjectMidiPatcher* patcher = PeekMidiPatcher();
    if (patcher == nullptr && QVPoolableMidiStore::IsInDictionary(dictionary))
        patcher = GetMidiPatcher();
    if (patcher != nullptr)
        return patcher->InitFromDictionary(dictionary);
    mMidiStore.ReadFromDictionary(dictionary);
    return 0;
}

int QVObjectPoolable::akmWriteToDictionary(AKDictionary& dictionary) const
{
    int status = AKObject::akmWriteToDictionary(dictionary);
    if (status == 0)
        status = dictionary.SetValue(kKey_UIOpened, AKValueSetasBool(mUIOpened));
    if (status == 0)
        status = dictionary.SetValue(kKey_UIStarterKey, AKValueSetasUInt(mUIStarterKey));
    if (status == 0)
        status = dictionary.SetValue(kKey_UIStarterBehavior, AKValueSetasEnum(mUIStarterBehavior, kEnums_Behavior));
    if (status == 0)
        status = dictionary.SetValue(kKey_UIColorIndex, AKValueSetasUInt(mUIColorLabel));
    if (status == 0) {
        QVObjectMidiPatcher const* const patcher = PeekMidiPatcher();
        status = patcher != nullptr ? patcher->WriteToDictionary(dictionary) : mMidiStore.WriteToDictionary(dictionary);
    }
    return status;
}

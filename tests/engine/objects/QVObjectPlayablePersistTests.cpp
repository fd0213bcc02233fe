// Persistent forms of a playable: both forms round-trip to the same bytes on
// a second save, the older keys are read and never written, values read from
// a dictionary are limited (the binary form is taken as written), values that
// are no finite number are refused by both, and the
// plug-in slot keeps and writes back what a document gave for a plug-in that
// cannot be made.

#include "foundation/values/AKDictionary.h"
#include "foundation/files/AKFile.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/engine/objects/QVObjectPlayableTestClasses.h"
#include "tests/support/MemoryStreamBytes.h"
#include "tests/engine/objects/PlayableEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Saves an object to a memory stream and returns the bytes, so two saves can be compared as a
// whole. The checks are EXPECT because gtest's ASSERT returns without a value and cannot be used
// in a function that returns one.
std::vector<unsigned char> FileFormOf(AKObject const* object)
{
    AKFile file(kAKFileModeMemoryStream);
    EXPECT_EQ(file.CreateForReadWrite(), 0);
    EXPECT_EQ(AKClass::WriteObjectToFile(object, file), 0);
    return MemoryStreamBytes(file);
}

// Makes a new object from the bytes, or gives null when the read fails. The cast is not checked: T
// has to be the class whose object was written. The stream goes back to position 0 first, since
// writing leaves it at the end.
template <class T>
PlayTestPtr<T> ReadFileForm(std::vector<unsigned char> const& bytes)
{
    AKFile file(kAKFileModeMemoryStream);
    EXPECT_EQ(file.CreateForReadWrite(), 0);
    file.Write(bytes.data(), bytes.size());
    file.SetPos(0);
    return PlayTestPtr<T>(static_cast<T*>(AKClass::NewObjectFromFile(nullptr, file, AKReadKind::Load)));
}

// Returns the dictionary by value. Callers that take a reference to a part of it, such as "State"
// or "Plugin", keep the whole in a named variable first, so that the reference does not outlive
// it.
AKDictionary DictionaryOf(QVObjectPlayable const& playable)
{
    AKDictionary dictionary;
    EXPECT_EQ(playable.akmWriteToDictionary(dictionary), 0);
    return dictionary;
}

// Turns a dictionary into text so that two of them compare in one check, nested parts included.
AKString XmlOf(AKDictionary const& dictionary)
{
    AKString text;
    EXPECT_EQ(dictionary.SaveToXmlString(&text, true), 0);
    return text;
}

// A zero byte stands among the others, so a state handled as zero-ended text would come back cut
// short and fail the comparisons.
AKMemoryBlock StateBytes()
{
    unsigned char const bytes[] = {0x01, 0x00, 0xFE, 0x42, 0x07};
    return AKMemoryBlock(bytes, sizeof(bytes));
}

// A multi-player with every saved parameter away from its default.
void SetEverything(QVObjectPlayable* playable)
{
    playable->SetUserPlay(1);
    playable->SetUserLoop(1);
    playable->SetUserStated(1);
    playable->SetUserMute(1);
    playable->SetUserSolo(1);
    // The values -7.25, -1.5 and 33.3 are also the byte patterns that a later test looks for with
    // Overwrite. A change here has to be made there and in ExpectEverything, and each must stay
    // unlike the other stored values.
    playable->SetUserVolume(-7.25);
    playable->SetUserPanora(0.3);
    playable->SetUserFadio(0.6);
    playable->SetUserSpeed(-1.5);
    playable->SetUserSpeedWow(0.2);
    playable->SetUserSpeedSubx(2.5);
    playable->SetUserPhase(0.125);
    playable->LowSetUserTimeAndSpan(33.3, 4.5, false);
    playable->SetUserUIStarterKey(3);
}

// Holds the same values as SetEverything and must change along with it. The reals are compared
// exactly, since saving must not round them. The gain is checked against the volume it is computed
// from, which shows that reading refreshes it too.
void ExpectEverything(QVObjectPlayable const& playable)
{
    EXPECT_TRUE(playable.IsUserPlay() && playable.IsUserLoop() && playable.IsUserStated());
    EXPECT_TRUE(playable.IsUserMute() && playable.IsUserSolo());
    EXPECT_EQ(playable.GetUserVolume(), -7.25);
    EXPECT_EQ(playable.GetUserGain(), QVPlayableGainFromVolume(-7.25));
    EXPECT_EQ(playable.GetUserPanora(), 0.3);
    EXPECT_EQ(playable.GetUserFadio(), 0.6);
    EXPECT_EQ(playable.GetUserSpeed(), -1.5);
    EXPECT_EQ(playable.GetUserSpeedWow(), 0.2);
    EXPECT_EQ(playable.GetUserSpeedSubx(), 2.5);
    EXPECT_EQ(playable.GetUserPhase(), 0.125);
    EXPECT_EQ(playable.GetUserTime(), 33.3);
    EXPECT_EQ(playable.GetUserSpan(), 4.5);
    EXPECT_EQ(playable.GetUIStarterKey(), 3u);
}

TEST(QVObjectPlayablePersist, DictionaryFormRoundTripsToTheSameText)
{
    PlayTestPtr<PlayTestCursor> const original = NewPlayTest<PlayTestCursor>();
    SetEverything(original.get());
    AKDictionary const first = DictionaryOf(*original);

    AKDictionary const& state = AKValueGetasAKDictionary(first.GetValue("State"));
    // The reals are volume, panora, fadio, speed, its wow and subx, phase, time and span. The
    // starter key is not counted, so it is kept outside "State", and the gain is left out because
    // it follows from the volume.
    EXPECT_EQ(state.Count(), 14u);  // five flags and nine reals
    EXPECT_FALSE(state.ContainsKey("Gain"));
    EXPECT_FALSE(first.ContainsKey("Plugin"));

    PlayTestPtr<PlayTestCursor> const copy = NewPlayTest<PlayTestCursor>();
    ASSERT_EQ(copy->akmInitFromDictionary(first, AKReadKind::Load), 0);
    ExpectEverything(*copy);
    // Comparing the second save with the first also catches keys that ExpectEverything does not
    // look at.
    EXPECT_EQ(XmlOf(DictionaryOf(*copy)), XmlOf(first));
}

TEST(QVObjectPlayablePersist, FileFormRoundTripsToTheSameBytes)
{
    PlayTestPtr<PlayTestCursor> const original = NewPlayTest<PlayTestCursor>();
    SetEverything(original.get());
    std::vector<unsigned char> const bytes = FileFormOf(original.get());

    // NewObjectFromFile makes a fresh object and takes all the stored values, unlike the read into
    // an existing object further down.
    PlayTestPtr<PlayTestCursor> const copy = ReadFileForm<PlayTestCursor>(bytes);
    ASSERT_NE(copy, nullptr);
    ExpectEverything(*copy);
    EXPECT_EQ(FileFormOf(copy.get()), bytes);

    // Re-initialised in place by the history: the settings and the playback
    // head are set outside commands only and stay as they are.
    PlayTestPtr<PlayTestCursor> const other = NewPlayTest<PlayTestCursor>();
    // -41 is neither the default volume nor the stored -7.25, so the check below can tell a kept
    // value from a reset one and from one that was read.
    ASSERT_TRUE(other->SetUserVolume(-41.0));
    AKFile file(kAKFileModeMemoryStream);
    ASSERT_EQ(file.CreateForReadWrite(), 0);
    file.Write(bytes.data(), bytes.size());
    file.SetPos(0);
    ASSERT_EQ(AKClass::ReinitObjectFromFile(other.get(), file), 0);
    // The bytes hold Play set and a time of 33.3. Had the read applied them, these would be true
    // and 33.3 and not the values of a new object.
    EXPECT_FALSE(other->IsUserPlay());
    EXPECT_EQ(other->GetUserVolume(), -41.0);
    EXPECT_EQ(other->GetUserTime(), 0.0);
}

TEST(QVObjectPlayablePersist, TruncatedFileFormsFailToLoad)
{
    PlayTestPtr<PlayTestAtomic> const original = NewPlayTest<PlayTestAtomic>();
    original->SetUserVolume(-3.0);
    std::vector<unsigned char> const bytes = FileFormOf(original.get());
    // Tries each shorter length from 0 to one byte less than the whole, so the cut falls once
    // inside or between all the fields. The full length is left out because it loads.
    for (size_t size = 0; size < bytes.size(); ++size) {
        std::vector<unsigned char> const cut(bytes.begin(), bytes.begin() + size);
        PlayTestPtr<PlayTestAtomic> const broken = ReadFileForm<PlayTestAtomic>(cut);
        EXPECT_EQ(broken, nullptr) << size;
    }
}

TEST(QVObjectPlayablePersist, OlderKeysAreReadWhenTheCurrentOneIsMissingAndNeverWritten)
{
    struct Case {
        char const* name;
        std::vector<std::pair<char const*, double>> keys;
        double wow;
        double subx;
        double span;
    };
    // Taken from the preferences and not written as a number, so the cases still hold when the
    // default changes.
    double const defaultSpan = QVPrefs::sShared.GetPlayerMultiDefaultSpanDuration();
    // Where a case names no key, a new cursor's values are expected: wow 0, subx 1 and the default
    // span. For subx the order is SpeedSubx, then SpeedSubk, then Subx: with SpeedSubk 3.0 and
    // Subx 2.0 the result is 3.0.
    Case const cases[] = {
        {"Wow alone", {{"Wow", 0.4}}, 0.4, 1.0, defaultSpan},
        {"SpeedWow wins", {{"Wow", 0.4}, {"SpeedWow", 0.7}}, 0.7, 1.0, defaultSpan},
        {"SpeedSubk", {{"SpeedSubk", 3.0}, {"Subx", 2.0}}, 0.0, 3.0, defaultSpan},
        {"Subx", {{"Subx", 2.0}}, 0.0, 2.0, defaultSpan},
        {"SpeedSubx wins", {{"SpeedSubx", 1.5}, {"SpeedSubk", 3.0}}, 0.0, 1.5, defaultSpan},
        {"Apert", {{"Apert", 6.0}}, 0.0, 1.0, 6.0},
        {"Span wins", {{"Apert", 6.0}, {"Span", 2.0}}, 0.0, 1.0, 2.0},
    };
    for (Case const& c : cases) {
        AKDictionary state;
        for (auto const& key : c.keys)
            state.SetValue(key.first, AKValueSetasFloat64(key.second));
        AKDictionary dictionary;
        dictionary.SetValue("State", AKValueSetasAKDictionary(state));
        // A multi-player is used because a single player has no span, and the "Apert" and "Span"
        // cases would then read 0.
        PlayTestPtr<PlayTestCursor> const cursor = NewPlayTest<PlayTestCursor>();
        ASSERT_EQ(cursor->akmInitFromDictionary(dictionary, AKReadKind::Load), 0) << c.name;
        EXPECT_EQ(cursor->GetUserSpeedWow(), c.wow) << c.name;
        EXPECT_EQ(cursor->GetUserSpeedSubx(), c.subx) << c.name;
        EXPECT_EQ(cursor->GetUserSpan(), c.span) << c.name;

        AKDictionary const whole = DictionaryOf(*cursor);
        AKDictionary const& written = AKValueGetasAKDictionary(whole.GetValue("State"));
        for (char const* older : {"Wow", "SpeedSubk", "Subx", "Apert"})
            EXPECT_FALSE(written.ContainsKey(older)) << c.name << " " << older;
        // A value read under the older key goes out under the current one: 0.4 comes in as "Wow"
        // and is written as "SpeedWow".
        EXPECT_EQ(AKValueGetasFloat64(written.GetValue("SpeedWow"), false), c.wow) << c.name;
    }
}

TEST(QVObjectPlayablePersist, DictionaryValuesAreLimitedAndTheSpanRuleApplies)
{
    AKDictionary state;
    state.SetValue("Volume", AKValueSetasFloat64(20.0));
    state.SetValue("Speed", AKValueSetasSInt(100));  // a whole number stored as an integer
    state.SetValue("Phase", AKValueSetasFloat64(-2.0));
    state.SetValue("Span", AKValueSetasFloat64(3.0));
    state.SetValue("Time", AKValueSetasFloat64(-12.0));  // not limited
    state.SetValue("Play", AKValueSetasBool(true));
    AKDictionary dictionary;
    dictionary.SetValue("State", AKValueSetasAKDictionary(state));

    PlayTestPtr<PlayTestAtomic> const player = NewPlayTest<PlayTestAtomic>();
    player->SetUserPanora(0.5);  // missing keys keep the current value
    ASSERT_EQ(player->akmInitFromDictionary(dictionary, AKReadKind::Load), 0);
    // 20.0 is cut to the upper limit of 12.0, and the gain below has to follow the limited volume,
    // not the one in the dictionary.
    EXPECT_EQ(player->GetUserVolume(), 12.0);
    EXPECT_EQ(player->GetUserGain(), QVPlayableGainFromVolume(12.0));
    EXPECT_EQ(player->GetUserSpeed(), QVPrefs::sShared.GetPlayerSpeedMax());
    // A phase of -2.0 is cut to the lower limit 0 and not wrapped around.
    EXPECT_EQ(player->GetUserPhase(), 0.0);
    EXPECT_EQ(player->GetUserSpan(), 0.0);  // a single player has no span
    EXPECT_EQ(player->GetUserTime(), -12.0);
    EXPECT_TRUE(player->IsUserPlay());
    EXPECT_EQ(player->GetUserPanora(), 0.5);

    AKDictionary tiny;
    // A span this small counts as no span and is read as exactly 0. The object is a sequence
    // because a single player gives 0 for whatever span it reads, which would prove nothing.
    tiny.SetValue("Span", AKValueSetasFloat64(5e-7));
    AKDictionary sequenceForm;
    sequenceForm.SetValue("State", AKValueSetasAKDictionary(tiny));
    PlayTestPtr<PlayTestSequence> const sequence = NewPlayTest<PlayTestSequence>();
    ASSERT_EQ(sequence->akmInitFromDictionary(sequenceForm, AKReadKind::Load), 0);
    EXPECT_EQ(sequence->GetUserSpan(), 0.0);
}

TEST(QVObjectPlayablePersist, TheFileFormIsTakenAsWritten)
{
    // A value outside its range, as an older version may have saved it.
    PlayTestPtr<PlayTestCursor> const original = NewPlayTest<PlayTestCursor>();
    // The volume is the only value given, so -6.0 is easy to find in the bytes.
    AKDictionary state;
    state.SetValue("Volume", AKValueSetasFloat64(-6.0));
    AKDictionary dictionary;
    dictionary.SetValue("State", AKValueSetasAKDictionary(state));
    original->akmInitFromDictionary(dictionary, AKReadKind::Load);
    std::vector<unsigned char> bytes = FileFormOf(original.get());
    // The volume is the first real, after the five flags and three unused bools.
    std::vector<unsigned char> const pattern = [] {
        double const volume = -6.0;
        unsigned char raw[8];
        std::memcpy(raw, &volume, 8);
        return std::vector<unsigned char>(raw, raw + 8);
    }();
    auto const at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    ASSERT_NE(at, bytes.end());
    // 30.0 lies above the limit of 12.0 that the dictionary form applies. It takes the same eight
    // bytes as the value it replaces, so the fields after it stay in place.
    double const loud = 30.0;
    std::memcpy(&*at, &loud, 8);
    PlayTestPtr<PlayTestCursor> const copy = ReadFileForm<PlayTestCursor>(bytes);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetUserVolume(), 30.0);
    // The gain is computed from the volume as read, without the limit.
    EXPECT_EQ(copy->GetUserGain(), QVPlayableGainFromVolume(30.0));
}

// Replaces the first stored copy of one double in a file form.
void Overwrite(std::vector<unsigned char>* bytes, double was, double now)
{
    unsigned char from[8];
    unsigned char to[8];
    std::memcpy(from, &was, 8);
    std::memcpy(to, &now, 8);
    // Only the first match is replaced, so the old value must not occur earlier in the bytes for
    // another field. A failed ASSERT in here ends this helper alone; the calling test goes on with
    // the bytes unchanged.
    auto const at = std::search(bytes->begin(), bytes->end(), from, from + 8);
    ASSERT_NE(at, bytes->end());
    std::copy(to, to + 8, at);
}

// A document or snapshot may hold a value that is no finite number (or a
// volume whose gain is not one): read in either form it keeps the current
// value, which would otherwise reach the mix.
TEST(QVObjectPlayablePersist, ValuesThatAreNoFiniteNumberKeepTheCurrentOnes)
{
    struct Case {
        char const* name;
        double volume;
        double speed;
        double time;
    };
    // In the last case 7000 is itself finite and only its gain is not. Its speed and time are
    // those SetEverything stored, so overwriting them changes nothing and the volume is tested
    // alone.
    Case const cases[] = {{"not a number", NAN, NAN, NAN},
                          {"infinite", INFINITY, -INFINITY, INFINITY},
                          {"a volume of no finite gain", 7000.0, -1.5, 33.3}};
    for (Case const& c : cases) {
        PlayTestPtr<PlayTestCursor> const original = NewPlayTest<PlayTestCursor>();
        SetEverything(original.get());
        std::vector<unsigned char> bytes = FileFormOf(original.get());
        Overwrite(&bytes, -7.25, c.volume);
        Overwrite(&bytes, -1.5, c.speed);
        Overwrite(&bytes, 33.3, c.time);
        PlayTestPtr<PlayTestCursor> const copy = ReadFileForm<PlayTestCursor>(bytes);
        ASSERT_NE(copy, nullptr) << c.name;
        // The copy is a new object, so the current volume that it keeps is the default 0, with a
        // gain of 1.
        EXPECT_EQ(copy->GetUserVolume(), 0.0) << c.name;
        EXPECT_EQ(copy->GetUserGain(), 1.0) << c.name;
        EXPECT_TRUE(std::isfinite(copy->GetUserSpeed())) << c.name;
        EXPECT_TRUE(std::isfinite(copy->GetUserTime())) << c.name;
        // A refused real is still read past: the panora stored with it arrives as written, and one
        // bad value does not spoil the load.
        EXPECT_EQ(copy->GetUserPanora(), 0.3) << c.name;  // the others as written

        AKDictionary state;
        state.SetValue("Volume", AKValueSetasFloat64(c.volume));
        state.SetValue("Speed", AKValueSetasFloat64(c.speed));
        state.SetValue("Time", AKValueSetasFloat64(c.time));
        AKDictionary dictionary;
        dictionary.SetValue("State", AKValueSetasAKDictionary(state));
        PlayTestPtr<PlayTestCursor> const fromDictionary = NewPlayTest<PlayTestCursor>();
        // -3.0 differs from the default and from the upper limit, so the check can tell a kept
        // volume from a reset or a limited one.
        fromDictionary->SetUserVolume(-3.0);
        ASSERT_EQ(fromDictionary->akmInitFromDictionary(dictionary, AKReadKind::Load), 0) << c.name;
        // The two forms differ for 7000: the dictionary form limits it to the maximum first, which
        // has a finite gain, so it is accepted. NAN and INFINITY are refused, and infinity is not
        // cut to the maximum.
        double const expectedVolume = std::isfinite(c.volume) ? kQVEngineVolumeMax : -3.0;
        EXPECT_EQ(fromDictionary->GetUserVolume(), expectedVolume) << c.name;
        EXPECT_TRUE(std::isfinite(fromDictionary->GetUserSpeed())) << c.name;
        EXPECT_TRUE(std::isfinite(fromDictionary->GetUserTime())) << c.name;
    }
}

// The form a document holds for a plug-in that the test environment cannot make. All four fields
// are filled, so the loss of any one shows when the slot is written back.
AKDictionary UnknownPluginDictionary()
{
    AKDictionary plugin;
    plugin.SetValue("UID", AKValueSetasQVPluginDescUID(kUnknownPluginUID));
    plugin.SetValue("Name", AKValueSetasAKString(AKString("Vanished Reverb")));
    plugin.SetValue("Bypass", AKValueSetasBool(true));
    plugin.SetValue("State", AKValueSetasBinary(StateBytes()));
    AKDictionary dictionary;
    dictionary.SetValue("Plugin", AKValueSetasAKDictionary(plugin));
    return dictionary;
}

TEST(QVObjectPlayablePersist, AnUnknownPluginIsKeptAndWrittenBackUnchanged)
{
    AKDictionary const dictionary = UnknownPluginDictionary();
    PlayTestPtr<PlayTestAtomic> const player = NewPlayTest<PlayTestAtomic>();
    ASSERT_EQ(player->akmInitFromDictionary(dictionary, AKReadKind::Load), 0);
    EXPECT_EQ(player->GetPluginInstance(), nullptr);
    EXPECT_EQ(player->GetPluginUID(), kUnknownPluginUID);
    EXPECT_EQ(player->GetPluginName(), AKString("Vanished Reverb"));
    EXPECT_TRUE(player->IsPluginBypass());
    // With no instance there is nothing to switch: the call reports no change and the stored
    // bypass stays on, as the comparison of the written form below confirms.
    EXPECT_FALSE(player->SetPluginBypass(0));
    // Setting a parameter without an instance hands back the given value, but nothing keeps it, so
    // reading it gives 0.
    EXPECT_EQ(player->SetPluginParameter(0, 0.75), 0.75);
    EXPECT_EQ(player->GetPluginParameter(0), 0.0);
    EXPECT_FALSE(player->ShowPluginWindow(true));

    // Only the "Plugin" part is compared, because the save also writes the player's own values,
    // which the source dictionary does not have.
    AKDictionary const written = DictionaryOf(*player);
    EXPECT_EQ(XmlOf(AKValueGetasAKDictionary(written.GetValue("Plugin"))),
              XmlOf(AKValueGetasAKDictionary(dictionary.GetValue("Plugin"))));

    // Through the file form too, to the same bytes on a second save.
    std::vector<unsigned char> const bytes = FileFormOf(player.get());
    PlayTestPtr<PlayTestAtomic> const copy = ReadFileForm<PlayTestAtomic>(bytes);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPluginInstance(), nullptr);
    // The state is held by the player itself as long as no instance exists.
    EXPECT_EQ(copy->GetStoredPluginState(), StateBytes());
    EXPECT_TRUE(copy->GetStoredPluginBypass());
    EXPECT_EQ(FileFormOf(copy.get()), bytes);
}

TEST(QVObjectPlayablePersist, AttachingAnotherPluginForgetsTheUnknownOnesData)
{
    PlayTestPtr<PlayTestAtomic> const player = NewPlayTest<PlayTestAtomic>();
    ASSERT_EQ(player->akmInitFromDictionary(UnknownPluginDictionary(), AKReadKind::Load), 0);
    // Another plug-in that cannot be made either must not inherit the state.
    EXPECT_TRUE(player->AttachPlugin(kUnknownPluginUID + 1));
    EXPECT_TRUE(player->GetStoredPluginState().IsEmpty());
    EXPECT_FALSE(player->IsPluginBypass());
    AKDictionary const whole = DictionaryOf(*player);
    AKDictionary const& plugin = AKValueGetasAKDictionary(whole.GetValue("Plugin"));
    EXPECT_EQ(AKValueGetasQVPluginDescUID(plugin.GetValue("UID")), kUnknownPluginUID + 1);
    EXPECT_TRUE(AKValueGetasBinary(plugin.GetValue("State")).IsEmpty());

    // The null UID empties the slot, and a save then leaves the "Plugin" key out altogether.
    EXPECT_TRUE(player->AttachPlugin(kQVNullPluginDescUID));
    EXPECT_FALSE(DictionaryOf(*player).ContainsKey("Plugin"));
}

TEST(QVObjectPlayablePersist, AKnownPluginIsRestoredWithItsStateAndBypass)
{
    AKDictionary plugin;
    plugin.SetValue("UID", AKValueSetasQVPluginDescUID(kKnownPluginUID));
    // The document's name differs from the instance's on purpose: the save further down must write
    // the instance's name.
    plugin.SetValue("Name", AKValueSetasAKString(AKString("Old Name")));
    plugin.SetValue("Bypass", AKValueSetasBool(true));
    plugin.SetValue("State", AKValueSetasBinary(StateBytes()));
    AKDictionary dictionary;
    dictionary.SetValue("Plugin", AKValueSetasAKDictionary(plugin));

    SCOPED_TRACE("known plug-in");
    PlayTestPtr<PlayTestSequence> const sequence = NewPlayTest<PlayTestSequence>();
    PlayTestPtr<PlayTestAtomic> const player = NewPlayTest<PlayTestAtomic>();
    // The player joins the sequence before it loads, so that the plug-in made by the load is
    // counted in the sequence's carriers.
    sequence->AddPlayer(player.get());
    ASSERT_EQ(player->akmInitFromDictionary(dictionary, AKReadKind::Load), 0);
    auto* const effect = static_cast<PlayTestEffect*>(player->GetPluginInstance());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->mState, StateBytes());
    EXPECT_TRUE(effect->IsBypassed());
    EXPECT_TRUE(effect->IsAppliedBypass());
    EXPECT_TRUE(player->GetStoredPluginState().IsEmpty());  // the instance holds it now
    EXPECT_EQ(sequence->mPluginCarriers, 1);

    // Saving writes what the instance holds now.
    unsigned char const changed[] = {9, 9};
    // Changes the state on the instance alone, so a save that used the bytes read from the
    // document would be caught.
    effect->mState = AKMemoryBlock(changed, sizeof(changed));
    EXPECT_TRUE(player->SetPluginBypass(0));
    AKDictionary const whole = DictionaryOf(*player);
    AKDictionary const& written = AKValueGetasAKDictionary(whole.GetValue("Plugin"));
    EXPECT_EQ(AKValueGetasAKString(written.GetValue("Name")), effect->GetName());
    EXPECT_NE(effect->GetName(), AKString("Old Name"));
    EXPECT_FALSE(AKValueGetasBool(written.GetValue("Bypass"), false));
    EXPECT_EQ(AKValueGetasBinary(written.GetValue("State")), effect->mState);

    // Parameters go through the instance; a bad index changes nothing.
    player->SetModified(false);
    // 3.0 is limited and the call returns the value in force, 1.0. Index 5 below hands back its
    // 0.3 as given and leaves the player unmodified.
    EXPECT_EQ(player->SetPluginParameter(1, 3.0), 1.0);
    EXPECT_TRUE(player->IsModified());
    EXPECT_EQ(player->GetPluginParameter(1), 1.0);
    player->SetModified(false);
    EXPECT_EQ(player->SetPluginParameter(5, 0.3), 0.3);
    EXPECT_FALSE(player->IsModified());

    // A player in a sequence prepares its instance; the release reaches it.
    QVAudioInfo info;
    info.Setup(2, 256, 44100.0);
    EXPECT_EQ(player->PrepareAudioResources(info, 64), 0);
    // The block size of 256 in the audio info reaches the instance as its frame count.
    EXPECT_EQ(effect->mPrepared.frameCount, 256u);
    player->ReleaseAudioResources();
    EXPECT_EQ(effect->mReleaseCalls, 1);

    // Dropping the plug-in lowers the sequence's count of carriers.
    EXPECT_TRUE(player->AttachPlugin(kQVNullPluginDescUID));
    EXPECT_EQ(sequence->mPluginCarriers, 0);
}

// The plug-in slot through both forms, with every field set: a plug-in that
// cannot be made keeps what the document gave, a known one is written from
// its instance and comes back as an instance with the same state.
TEST(QVObjectPlayablePersist, ThePluginSlotRoundTripsThroughBothForms)
{
    struct Case {
        char const* name;
        bool known;
        bool bypass;
    };
    Case const cases[] = {
        {"unknown, bypassed", false, true},
        {"unknown, active", false, false},
        {"known, bypassed", true, true},
        {"known, active", true, false},
    };
    enum class Form { Dictionary, File };
    for (Case const& c : cases) {
        for (Form const form : {Form::Dictionary, Form::File}) {
            // Four cases in two forms make eight runs through the same checks; the trace names the
            // one that failed.
            SCOPED_TRACE(std::string(c.name) + (form == Form::Dictionary ? ", dictionary" : ", file"));
            PlayTestPtr<PlayTestAtomic> const original = NewPlayTest<PlayTestAtomic>();
            if (c.known) {
                ASSERT_TRUE(original->AttachPlugin(kKnownPluginUID));
                auto* const effect = static_cast<PlayTestEffect*>(original->GetPluginInstance());
                ASSERT_NE(effect, nullptr);
                // A known plug-in gets its state through the instance, since a save reads it from
                // there. The unknown one in the other branch can get it only through a dictionary.
                effect->mState = StateBytes();
                original->SetPluginBypass(c.bypass ? 1 : 0);
            } else {
                AKDictionary dictionary = UnknownPluginDictionary();
                AKDictionary plugin = AKValueGetasAKDictionary(dictionary.GetValue("Plugin"));
                plugin.SetValue("Bypass", AKValueSetasBool(c.bypass));
                // The changed plug-in part is set back under its key, so that the dictionary given
                // to the load carries this case's bypass.
                dictionary.SetValue("Plugin", AKValueSetasAKDictionary(plugin));
                ASSERT_EQ(original->akmInitFromDictionary(dictionary, AKReadKind::Load), 0);
            }
            QVPluginDescUID const uid = c.known ? kKnownPluginUID : kUnknownPluginUID;
            // A known plug-in is named by its instance, one that cannot be
            // made by what the document gave.
            AKString const name = original->GetPluginName();
            EXPECT_EQ(name, c.known ? original->GetPluginInstance()->GetName() : AKString("Vanished Reverb"));
            EXPECT_FALSE(name.IsEmpty());

            PlayTestPtr<PlayTestAtomic> copy;
            if (form == Form::Dictionary) {
                AKDictionary const written = DictionaryOf(*original);
                AKDictionary const& plugin = AKValueGetasAKDictionary(written.GetValue("Plugin"));
                EXPECT_EQ(AKValueGetasQVPluginDescUID(plugin.GetValue("UID")), uid);
                EXPECT_EQ(AKValueGetasAKString(plugin.GetValue("Name")), name);
                // The fallback is the opposite of the expected value, so a missing "Bypass" key
                // fails the check and cannot pass by chance.
                EXPECT_EQ(AKValueGetasBool(plugin.GetValue("Bypass"), !c.bypass), c.bypass);
                EXPECT_EQ(AKValueGetasBinary(plugin.GetValue("State")), StateBytes());
                copy = NewPlayTest<PlayTestAtomic>();
                ASSERT_EQ(copy->akmInitFromDictionary(written, AKReadKind::Load), 0);
                EXPECT_EQ(XmlOf(DictionaryOf(*copy)), XmlOf(written));
            } else {
                std::vector<unsigned char> const bytes = FileFormOf(original.get());
                copy = ReadFileForm<PlayTestAtomic>(bytes);
                ASSERT_NE(copy, nullptr);
                EXPECT_EQ(FileFormOf(copy.get()), bytes);
            }
            EXPECT_EQ(copy->GetPluginUID(), uid);
            EXPECT_EQ(copy->GetPluginName(), name);
            EXPECT_EQ(copy->IsPluginBypass(), c.bypass);
            auto const* const effect = static_cast<PlayTestEffect const*>(copy->GetPluginInstance());
            // An instance exists exactly when the plug-in is known. The next check takes the state
            // from whichever holds it, the instance or the player's stored copy.
            EXPECT_EQ(effect != nullptr, c.known);
            EXPECT_EQ(effect != nullptr ? effect->mState : copy->GetStoredPluginState(), StateBytes());
        }
    }
}

TEST(QVObjectPlayablePersist, AStandalonePlayersInstanceIsNotPreparedHere)
{
    PlayTestPtr<PlayTestAtomic> const player = NewPlayTest<PlayTestAtomic>();
    // Made standalone before the plug-in is attached, and in no sequence, unlike the player of the
    // known plug-in test, whose instance is prepared.
    player->MakeStandalone();
    ASSERT_TRUE(player->AttachPlugin(kKnownPluginUID));
    auto* const effect = static_cast<PlayTestEffect*>(player->GetPluginInstance());
    ASSERT_NE(effect, nullptr);
    QVAudioInfo info;
    info.Setup(2, 256, 44100.0);
    player->PrepareAudioResources(info, 0);
    // Preparing the player leaves its instance alone, even though the instance exists.
    EXPECT_EQ(effect->mPrepareCalls, 0);

    // The flag is cleared before each call, so each check sees the effect of that call only. A
    // window that opens marks the player as modified; one that fails to open returns false and
    // leaves the flag clear.
    player->SetModified(false);
    EXPECT_TRUE(player->ShowPluginWindow(true));
    EXPECT_TRUE(player->IsModified());
    player->SetModified(false);
    effect->mWindowWorks = false;
    EXPECT_FALSE(player->ShowPluginWindow(true));
    EXPECT_FALSE(player->IsModified());
}

}  // namespace

// The shared MIDI handler: its template table built from the parameter
// table, the handling of received packets and their log line, and the values
// a matching message sends to a parameter.

#include "tests/support/LogCapture.h"
#include "control/midi/QVMidiControlMapping.h"
#include "control/midi/QVMidiGandler.h"
#include "engine/documents/QVDocumentHold.h"
#include "engine/preferences/QVPrefs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <type_traits>
#include <utility>

namespace {

// A parameter table holding the mappable parameters with plausible ranges.
class FakeParams : public QVMidiParamSource
{
public:
    // The ranges fall on both sides of the templates' own default ranges, so that clamping and not
    // clamping can both be seen. Volume spans -60 to 12 here while its template keeps -12 to 6,
    // whereas Span starts at 0.05 and PresetDur ends at 3, which cut into their templates.
    // Changing a limit here can change the numbers expected in
    // TemplatesTakeTheParameterTableEntries.
    FakeParams()
    {
        Add(0, kQVMidiParamType_Action, "None", 0, 0);
        Add(3, kQVMidiParamType_Flag, "Play", 0, 1);
        Add(8, kQVMidiParamType_Action, "Rewind", 0, 0);
        Add(9, kQVMidiParamType_Action, "Forward", 0, 0);
        Add(10, kQVMidiParamType_Action, "ToBegin", 0, 0);
        Add(11, kQVMidiParamType_Action, "ToEnd", 0, 0);
        Add(17, kQVMidiParamType_Real, "Span", 0.05, 1);  // narrower than the template's default
        Add(19, kQVMidiParamType_Real, "Speed", 0.5, 8);
        Add(21, kQVMidiParamType_Real, "SpeedWow", -1, 1);
        Add(22, kQVMidiParamType_Real, "SpeedSubx", 0.25, 4);
        Add(23, kQVMidiParamType_Integer, "SpeedSens", 1, 10);
        Add(24, kQVMidiParamType_Action, "SpeedLess", 0, 0);
        Add(25, kQVMidiParamType_Action, "SpeedMore", 0, 0);
        Add(26, kQVMidiParamType_Flag, "Mute", 0, 1);
        Add(27, kQVMidiParamType_Flag, "Solo", 0, 1);
        Add(28, kQVMidiParamType_Real, "Volume", -60, 12);
        Add(30, kQVMidiParamType_Real, "Panora", -1, 1);
        Add(31, kQVMidiParamType_Real, "Fadio", 0, 1);
        Add(36, kQVMidiParamType_Action, "PresetCall", 0, 0);
        Add(37, kQVMidiParamType_Real, "PresetDur", 0, 3);  // below the template's default end
    }

    // Takes effect at the next InitializeWithParams call that is given this table; templates
    // already filled from it keep their values. An id that is not in the table is ignored.
    void Remove(uint32_t id) { mInfos.erase(id); }

    // Returns false and leaves info untouched for an unknown id. The handler answers that by
    // leaving the template's slot empty and logging one line, which the reinitialise test relies
    // on.
    bool GetMidiParamInfo(uint32_t paramID, QVMidiParamInfo& info) const override
    {
        auto const found = mInfos.find(paramID);
        if (found == mInfos.end())
            return false;
        info = found->second;
        return true;
    }

private:
    // The persistent name gets the suffix "Xml" so that it differs from the display name: a
    // template that took one for the other would fail the name checks. Adding the same id twice
    // would keep the later entry.
    void Add(uint32_t id, uint32_t type, char const* name, double minimum, double maximum)
    {
        QVMidiParamInfo info;
        info.mType = type;
        info.mDisplayName = name;
        info.mPersistentName = (std::string(name) + "Xml").c_str();
        info.mMinimum = minimum;
        info.mMaximum = maximum;
        mInfos[id] = info;
    }

    std::map<uint32_t, QVMidiParamInfo> mInfos;
};

// The handler and the preferences are shared by the whole process, so tests that fill the template
// table or switch on raw logging belong in this fixture, which undoes both. The value tests
// further down call a free function and need no fixture.
class QVMidiGandlerTest : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT as well, so a test that stops halfway still leaves an empty
    // template table and raw logging off for the next one.
    void TearDown() override
    {
        QVMidiGandler::sShared.Terminate();
        QVPrefs::sShared.SetMidiLogRawMessages(false);
    }
};

TEST_F(QVMidiGandlerTest, TemplatesTakeTheParameterTableEntries)
{
    QVMidiGandler& gandler = QVMidiGandler::sShared;
    // The temporary table is gone once this statement ends, so the checks below read what the
    // templates took from it, not the table itself.
    gandler.InitializeWithParams(FakeParams());

    struct Expected {
        uint32_t id;
        QVMidiParamTemplate const* tmpl;
        uint32_t type;
        char const* name;
        double begin, end;
        bool advanced;
        uint32_t extra;
    };
    // Each expected range is the overlap of the template's default range and the parameter's
    // range. Speed shows both sides: the parameter allows 0.5 to 8, so the begin is raised to 0.5,
    // while the end stays at the template's 4.
    Expected const table[] = {
        {3, &kQVMidiParamTemplate_Play, kQVMidiParamType_Flag, "Play", 0, 1, false, 0},
        {17, &kQVMidiParamTemplate_Span, kQVMidiParamType_Real, "Span", 0.05, 1, false, 0},   // begin clamped
        {19, &kQVMidiParamTemplate_Speed, kQVMidiParamType_Real, "Speed", 0.5, 4, false, 0},  // begin clamped
        {22, &kQVMidiParamTemplate_SpeedSubx, kQVMidiParamType_Real, "SpeedSubx", 0.5, 2, false, 0},
        {28, &kQVMidiParamTemplate_Volume, kQVMidiParamType_Real, "Volume", -12, 6, false, 0},
        {30, &kQVMidiParamTemplate_Panora, kQVMidiParamType_Real, "Panora", -1, 1, false, 0},  // whole range
        {36, &kQVMidiParamTemplate_PresetCall, kQVMidiParamType_Action, "PresetCall", 0, 0, false, 10},
        {37, &kQVMidiParamTemplate_PresetDur, kQVMidiParamType_Real, "PresetDur", 0, 3, false, 0},  // end clamped
        {10, &kQVMidiParamTemplate_ToBegin, kQVMidiParamType_Action, "ToBegin", 0, 0, true, 0},
        {23, &kQVMidiParamTemplate_SpeedSens, kQVMidiParamType_Integer, "SpeedSens", 1, 10, true, 0},
        {25, &kQVMidiParamTemplate_SpeedMore, kQVMidiParamType_Action, "SpeedMore", 0, 0, true, 0},
    };
    for (Expected const& e : table) {
        SCOPED_TRACE(e.name);
        QVMidiParamTemplate const* tmpl = gandler.GetTemplateByID(e.id);
        // Compares addresses: the lookup must return the global template object itself, not a
        // copy. A null result stops the test here, before the fields are read.
        ASSERT_EQ(tmpl, e.tmpl);
        EXPECT_EQ(tmpl->mParamID, e.id);
        EXPECT_EQ(tmpl->mParamType, e.type);
        EXPECT_STREQ(tmpl->mDisplayName.c_str(), e.name);
        EXPECT_EQ(std::string(tmpl->mPersistentName.c_str()), std::string(e.name) + "Xml");
        EXPECT_DOUBLE_EQ(tmpl->mDefaultValueBegin, e.begin);
        EXPECT_DOUBLE_EQ(tmpl->mDefaultValueEnd, e.end);
        EXPECT_EQ(tmpl->mAdvanced, e.advanced);
        EXPECT_EQ(tmpl->mExtraNumbers, e.extra);
    }

    // Twenty templates, the null one in slot 0, which the lookup never returns.
    EXPECT_EQ(kQVMidiParamTemplateDefCount, 20u);
    unsigned int filled = 0;
    for (uint32_t id = 0; id < QVMidiGandler::kTemplateSlotCount; ++id)
        filled += gandler.GetTemplateByID(id) != nullptr ? 1 : 0;
    // The null template fills a slot of its own, but the lookup gives nullptr for id 0, so 20
    // definitions yield 19 hits.
    EXPECT_EQ(filled, 19u);
    EXPECT_EQ(gandler.GetTemplateByID(0), nullptr);
    EXPECT_EQ(gandler.GetTemplateByID(1), nullptr);  // a parameter with no template
    EXPECT_EQ(gandler.GetTemplateByID(46), nullptr);
    EXPECT_EQ(gandler.GetTemplateByID(47), nullptr);  // past the table
    // The largest id checks that the bound is tested without sign; read as a signed number it
    // would be -1 and pass a plain upper limit.
    EXPECT_EQ(gandler.GetTemplateByID(0xFFFFFFFFu), nullptr);
}

TEST_F(QVMidiGandlerTest, TerminateAndReinitialiseRebuildTheTable)
{
    QVMidiGandler& gandler = QVMidiGandler::sShared;
    FakeParams params;
    gandler.InitializeWithParams(params);
    ASSERT_NE(gandler.GetTemplateByID(28), nullptr);
    // Terminate must empty each slot, or parameter 28 would still be found after the second
    // initialisation, whose table no longer has it.
    gandler.Terminate();
    for (uint32_t id = 0; id < QVMidiGandler::kTemplateSlotCount; ++id)
        EXPECT_EQ(gandler.GetTemplateByID(id), nullptr) << id;

    // A parameter the table lacks leaves its slot empty, with a log line; the
    // earlier table does not leak into the new one.
    params.Remove(28);
    // The capture starts just before the second initialisation, so the single line expected below
    // can only come from that call.
    LogCapture log;
    gandler.InitializeWithParams(params);
    EXPECT_EQ(gandler.GetTemplateByID(28), nullptr);
    EXPECT_NE(gandler.GetTemplateByID(30), nullptr);
    // An ASSERT, because the next line indexes the first log line.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("28"), std::string::npos);
}

TEST_F(QVMidiGandlerTest, HandlingDecodesAndLogsWhenAsked)
{
    QVMidiGandler& gandler = QVMidiGandler::sShared;
    LogCapture log;
    // Status 0x80 is a note off, 0x3C is number 60 and 0x40 a release velocity of 64, which the
    // decoded message replaces with 0.
    uint8_t const noteOff[] = {0x80, 0x3C, 0x40};
    QVMidiResult result;
    // A stale count shows whether the call resets the result it is given: 99 would spoil the zero
    // sum checked below.
    result.mMatchedCount = 99;
    // With no document held there are no patches to match, so the packet is decoded and may be
    // logged while all three counts stay 0. It still returns true, since the return value tells of
    // decoding, not of a match.
    QVDocumentHold const none(kQVNullDocumentID);

    QVPrefs::sShared.SetMidiLogRawMessages(false);
    EXPECT_TRUE(gandler.HandleReceivedMidiPacket(none, noteOff, 3, &result));
    EXPECT_EQ(int(result.mMessage.mType), int(kQVMidiMessageType_Note));
    EXPECT_EQ(int(result.mMessage.mNumber), 60);
    EXPECT_EQ(int(result.mMessage.mValue), 0);
    EXPECT_EQ(result.mLearnedCount + result.mMatchedCount + result.mActedCount, 0u);
    EXPECT_TRUE(log.Lines().empty());

    QVPrefs::sShared.SetMidiLogRawMessages(true);
    // The result argument is left out here; the log line is written without it.
    EXPECT_TRUE(gandler.HandleReceivedMidiPacket(none, noteOff, 3));
    ASSERT_EQ(log.Lines().size(), 1u);
    // The decoded part shows value 000 while the raw part keeps the received 064, so the log tells
    // a note off from a note on of velocity 0. Raw bytes are decimal: 0x80 prints as 128.
    EXPECT_EQ(log.Lines()[0], "# MIDI: Note         Cha:00 Num:060 Val:000    Raw:[128 060 064]    Match:0\n");

    // One byte: nothing decoded, nothing logged.
    log.Clear();
    uint8_t const lone[] = {0x90};
    EXPECT_FALSE(gandler.HandleReceivedMidiPacket(none, lone, 1, &result));
    // A packet that is refused still clears the result, so the note 60 of the earlier call does
    // not linger.
    EXPECT_EQ(result.mMessage, QVMidiMessage());
    EXPECT_FALSE(gandler.HandleReceivedMidiPacket(none, nullptr, 3));
    EXPECT_TRUE(log.Lines().empty());
}

// --- Values sent by a matching message ---

QVMidiMessage Msg(uint8_t type, uint8_t number, uint8_t value)
{
    // The channel keeps its default, because these tests call the value computation directly and
    // no matching by channel takes place.
    QVMidiMessage m;
    m.mType = type;
    m.mNumber = number;
    m.mValue = value;
    return m;
}

// Begin and end matter to numeric parameters only, so actions and flags leave them at 0. The
// number, the toggle flag and the extra numbers keep their defaults until a test sets them.
QVMidiControlMapping Mapping(uint32_t paramType, double begin = 0, double end = 0)
{
    QVMidiControlMapping mapping;
    mapping.mParamType = paramType;
    mapping.mValueBegin = begin;
    mapping.mValueEnd = end;
    return mapping;
}

TEST(QVMidiControlValue, NumericParametersScaleTheValue)
{
    QVMidiControlMapping const volume = Mapping(kQVMidiParamType_Real, -12, 6);
    // Value 127 lands exactly on the end of the range and 0 on its begin, so -12 to 6 gives 6 and
    // -12 with no rounding loss.
    QVMidiControlSend send = QVMidiComputeControlSend(volume, Msg(kQVMidiMessageType_Controller, 7, 127));
    EXPECT_TRUE(send.mSend);
    EXPECT_DOUBLE_EQ(send.mValue, 6.0);
    send = QVMidiComputeControlSend(volume, Msg(kQVMidiMessageType_Controller, 7, 0));
    EXPECT_TRUE(send.mSend);
    EXPECT_DOUBLE_EQ(send.mValue, -12.0);
    send =
        QVMidiComputeControlSend(Mapping(kQVMidiParamType_Integer, 10, 0), Msg(kQVMidiMessageType_PitchBend, 0, 127));
    EXPECT_DOUBLE_EQ(send.mValue, 0.0);  // reversed ranges work too

    // A note release leaves numeric parameters alone.
    EXPECT_FALSE(QVMidiComputeControlSend(volume, Msg(kQVMidiMessageType_Note, 60, 0)).mSend);
    send = QVMidiComputeControlSend(volume, Msg(kQVMidiMessageType_Note, 60, 127));
    EXPECT_DOUBLE_EQ(send.mValue, 6.0);
}

TEST(QVMidiControlValue, ActionsFireOnPressOnly)
{
    QVMidiControlMapping preset = Mapping(kQVMidiParamType_Action);
    preset.mNumber = 60;
    preset.mHasExtraNumbers = true;
    // The index is the distance from the first mapped number, 64 - 60 = 4. A velocity of 1 is
    // enough to count as a press of a note.
    QVMidiControlSend send = QVMidiComputeControlSend(preset, Msg(kQVMidiMessageType_Note, 64, 1));
    EXPECT_TRUE(send.mSend);
    EXPECT_EQ(send.mIndex, 4u);
    EXPECT_DOUBLE_EQ(send.mValue, 0.0);
    EXPECT_FALSE(QVMidiComputeControlSend(preset, Msg(kQVMidiMessageType_Note, 64, 0)).mSend);

    QVMidiControlMapping rewind = Mapping(kQVMidiParamType_Action);
    rewind.mNumber = 20;
    // Number 25 lies 5 above the mapped 20, yet the index stays 0. The value 64 is the lowest that
    // counts as a press for a controller; 63 below sends nothing.
    send = QVMidiComputeControlSend(rewind, Msg(kQVMidiMessageType_Controller, 25, 64));
    EXPECT_TRUE(send.mSend);
    EXPECT_EQ(send.mIndex, 0u);  // no extra numbers: always index 0
    EXPECT_FALSE(QVMidiComputeControlSend(rewind, Msg(kQVMidiMessageType_Controller, 20, 63)).mSend);
}

// A toggle sends 2, which is neither off nor on, so the computation needs no knowledge of the
// flag's current state. A push sends 1 or 0 and therefore must also send on release, where a
// toggle stays silent.
TEST(QVMidiControlValue, FlagsFollowTheBehaviour)
{
    struct Case {
        bool toggle;
        QVMidiMessage message;
        bool send;
        double value;
    };
    Case const cases[] = {
        {true, Msg(kQVMidiMessageType_Note, 60, 100), true, 2},
        {true, Msg(kQVMidiMessageType_Note, 60, 0), false, 0},  // note off ignored
        {true, Msg(kQVMidiMessageType_Controller, 1, 63), false, 0},
        {false, Msg(kQVMidiMessageType_Note, 60, 100), true, 1},
        {false, Msg(kQVMidiMessageType_Note, 60, 0), true, 0},  // note off releases
        {false, Msg(kQVMidiMessageType_Controller, 1, 64), true, 1},
        {false, Msg(kQVMidiMessageType_Controller, 1, 63), true, 0},
    };
    for (Case const& c : cases) {
        QVMidiControlMapping mute = Mapping(kQVMidiParamType_Flag);
        mute.mToggle = c.toggle;
        QVMidiControlSend const send = QVMidiComputeControlSend(mute, c.message);
        EXPECT_EQ(send.mSend, c.send) << c.toggle << " " << int(c.message.mType) << " " << int(c.message.mValue);
        // The value is compared only when something is sent; the 0 in the rows that send nothing
        // is filler.
        if (send.mSend) {
            EXPECT_DOUBLE_EQ(send.mValue, c.value);
        }
    }
}

// Whether the dispatch accepts the document as Arg.
template <class Arg, class = void>
struct TakesDocumentAs : std::false_type {};
// Chosen only if the call compiles with an Arg as its first argument; otherwise the false primary
// template is used. The call sits in decltype, so it is never run. A change to the method's other
// parameters would make the trait false for each type.
template <class Arg>
struct TakesDocumentAs<Arg, std::void_t<decltype(std::declval<QVMidiGandler&>().HandleReceivedMidiPacket(
                                std::declval<Arg>(), std::declval<uint8_t const*>(), 0))>> : std::true_type {};

// A thread other than the message thread cannot hand the dispatch a
// document it does not hold (the active one, looked up bare): the dispatch
// takes the document only through a hold.
TEST(QVMidiGandlerHoldTest, TheDispatchTakesTheDocumentOnlyThroughAHold)
{
    // This would turn true if a hold could be made implicitly from a bare document pointer, which
    // would let a caller skip taking the hold.
    EXPECT_FALSE((TakesDocumentAs<QVDocument*>::value));
    EXPECT_FALSE((TakesDocumentAs<std::nullptr_t>::value));
    // Proves that the trait can be true, so the two false results above come from the argument
    // type and not from a malformed call.
    EXPECT_TRUE((TakesDocumentAs<QVDocumentHold const&>::value));
}

}  // namespace

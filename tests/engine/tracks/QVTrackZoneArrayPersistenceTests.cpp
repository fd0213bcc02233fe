// Track zone arrays in their two persistent forms: the binary form (a count
// and 28-byte records) in both byte orders and the array of zone
// dictionaries, as value chunks and as an XML property list. A second save
// of what was read is byte-identical to the first; dictionary reads keep
// what a dictionary leaves out and convert only when asked.

#include "foundation/values/AKDictionary.h"
#include "foundation/files/AKFile.h"
#include "foundation/files/ATNumbersLow.h"
#include "foundation/system/AKLog.h"
#include "foundation/values/AKMemoryBlock.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/engine/tracks/QVTrackZoneFixtures.h"
#include "tests/engine/tracks/ZoneArrayStreams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

using zonefixtures::Describe;

// Sounds forwards and backwards, silence, odd and extreme numbers.
QVTrackZoneArray Mixed()
{
    // Five zones in all, and their order matters: the dictionary test looks up sound 70000 at
    // index 2, and the two extreme zones pushed below sit at 3 and 4 so that one Remove can drop
    // them. An ID of 0 makes the second zone a silence of 0.3 s.
    QVTrackZoneArray zones = zonefixtures::MakeArray({{1, 0, 1}, {0, 0, 0.3}, {70000, 0.1, 0.7, -0.3}});
    zones.Push(QVTrackZone::MakeSafe(0xFFFFFFFFu, 1e300, -2.5e-300, 1e-300));
    // Built with the constructor so that the source times are exactly these two numbers. The begin
    // of -0.0 equals 0.0 under ==, so only a comparison of bits shows whether the sign was kept.
    zones.Push(QVTrackZone(nullptr, 5, {-0.0, std::numeric_limits<double>::infinity()}, -7.25, kAKNullTimeIntv));
    return zones;
}

using ZoneArrayStreams::BinaryForm;
using ZoneArrayStreams::ReadBinary;
using ZoneArrayStreams::Stream;

AKMemoryBlock ChunkForm(AKValue const& value)
{
    Stream stream(kAKFileEndianLittle);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns a block. After a failed write the caller compares whatever
    // the stream holds.
    EXPECT_EQ(value.WriteToFile(stream.File()), 0);
    return stream.Bytes();
}

TEST(QVTrackZoneArrayPersistenceTest, BinaryFormRoundTrips)
{
    QVTrackZoneArray const zones = Mixed();
    for (unsigned int endianness : {kAKFileEndianLittle, kAKFileEndianBig}) {
        AKMemoryBlock const first = BinaryForm(zones, endianness);
        // The five zones take 4 + 5 * 28 = 144 bytes.
        ASSERT_EQ(first.Size(), 4u + zones.Count() * kQVTrackZoneRecordSize);

        QVTrackZoneArray read = zonefixtures::ThreeSounds();  // replaced by the read
        unsigned long long position = 0;
        ASSERT_EQ(ReadBinary(first, endianness, &read, kQVTrackZoneNoByteLimit, &position), 0);
        // The read has to stop exactly behind the last record, so bytes left over count as a
        // failure even when the zones come out right.
        EXPECT_EQ(position, first.Size());
        ASSERT_EQ(read.Count(), zones.Count());
        for (unsigned int index = 0; index < zones.Count(); ++index) {
            EXPECT_EQ(read[index].GetProviderID(), zones[index].GetProviderID());
            // Compares bits, not numbers: the last zone begins at -0.0, which a comparison with ==
            // would accept as 0.0.
            EXPECT_EQ(
                std::memcmp(&read[index].GetSourceTimeIntv(), &zones[index].GetSourceTimeIntv(), sizeof(AKTimeIntv)),
                0);
            EXPECT_EQ(read[index].GetScale(), zones[index].GetScale());
            EXPECT_EQ(read[index].GetLocalTimeIntv(), kAKNullTimeIntv);  // derived, never stored
        }
        EXPECT_EQ(BinaryForm(read, endianness), first);
    }

    // The record layout: ID, begin, end, scale in the file's order.
    QVTrackZoneArray one;
    // MakeSafe takes a begin and a duration while the record holds an end: 0.5 + 1.5 gives 2.0,
    // the bytes 0x40 0 ... below. The scale of -2.0 is the same pattern with the sign bit set,
    // 0xC0 0 ....
    one.Push(QVTrackZone::MakeSafe(0x01020304, 0.5, 1.5, -2.0));
    AKMemoryBlock const big = BinaryForm(one, kAKFileEndianBig);
    unsigned char const expected[] = {0,    0, 0, 1, 1, 2, 3, 4, 0x3F, 0xE0, 0, 0, 0, 0, 0, 0,
                                      0x40, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0,    0, 0, 0, 0, 0, 0};
    // Has to be fatal, since memcmp would read past the end of a shorter block.
    ASSERT_EQ(big.Size(), sizeof expected);
    EXPECT_EQ(std::memcmp(big.Data(), expected, sizeof expected), 0);

    QVTrackZoneArray empty;
    AKMemoryBlock const nothing = BinaryForm(empty, kAKFileEndianLittle);
    EXPECT_EQ(nothing.Size(), 4u);
    // Starts with three zones so that a read which appends, or returns early on a count of 0,
    // fails the check for emptiness.
    QVTrackZoneArray read = zonefixtures::ThreeSounds();
    EXPECT_EQ(ReadBinary(nothing, kAKFileEndianLittle, &read), 0);
    EXPECT_TRUE(read.IsEmpty());
}

TEST(QVTrackZoneArrayPersistenceTest, DictionaryFormRoundTrips)
{
    QVTrackZoneArray const zones = Mixed();
    AKValue first;
    zones.WriteToValue(&first);
    // Fatal because the next line follows the array pointer without a check.
    ASSERT_TRUE(first.IsAKValueArray());
    AKDictionary const& element = *(*first.GetasAKValueArray())[2].GetasAKDictionary();
    // ID, begin, end and scale are all that is stored. A key added to the form fails here before
    // it changes saved data unnoticed.
    EXPECT_EQ(element.Count(), 4u);
    EXPECT_EQ(AKValueGetasUInt(element.GetValue("pid"), false), 70000u);
    EXPECT_EQ(AKValueGetasFloat64(element.GetValue("beg"), false), 0.1);
    EXPECT_EQ(AKValueGetasFloat64(element.GetValue("end"), false), 0.7);
    EXPECT_EQ(AKValueGetasFloat64(element.GetValue("scale"), false), -0.3);

    // As value chunks.
    QVTrackZoneArray read;
    ASSERT_TRUE(read.ReadFromValue(first, false));
    AKValue second;
    read.WriteToValue(&second);
    EXPECT_EQ(ChunkForm(second), ChunkForm(first));
    // The chunks alone would also match if both writes dropped the same thing. The binary form is
    // written by other code and compares the zones read with the original ones.
    EXPECT_EQ(BinaryForm(read, kAKFileEndianLittle), BinaryForm(zones, kAKFileEndianLittle));

    // As an XML property list under a track's "Zones" key (which writes
    // reals with six decimals: ordinary times only).
    QVTrackZoneArray ordinary = zones;
    // Drops the zones at 3 and 4: a scale of 1e-300 would be written as 0.000000. The three that
    // stay need one decimal at most, such as 0.1 and -0.3, and survive the text.
    ordinary.Remove(3, 2);
    AKValue ordinaryValue;
    ordinary.WriteToValue(&ordinaryValue);
    AKDictionary track;
    track.SetValue("Zones", ordinaryValue);
    AKString text;
    ASSERT_EQ(track.SaveToXmlString(&text, true), 0);
    AKDictionary loaded;
    ASSERT_EQ(loaded.LoadFromXmlString(text, true), 0);
    QVTrackZoneArray fromXml;
    ASSERT_TRUE(fromXml.ReadFromValue(loaded.GetValue("Zones"), false));
    AKDictionary again;
    AKValue third;
    fromXml.WriteToValue(&third);
    // Holds nothing but "Zones", as the first dictionary did, so that the two texts can be
    // compared whole.
    again.SetValue("Zones", third);
    AKString secondText;
    ASSERT_EQ(again.SaveToXmlString(&secondText, true), 0);
    EXPECT_EQ(secondText, text);

    // Not an array: nothing changes.
    QVTrackZoneArray kept = zonefixtures::ThreeSounds();
    EXPECT_FALSE(kept.ReadFromValue(AKValueSetasFloat64(1.0), false));
    EXPECT_EQ(Describe(kept), "1:0-1 2:10-12 3:5-6");
}

// An empty list still gives a dictionary, one without keys, which reads differently from a value
// of another type only in how it gets to the same result: both leave the zone alone.
AKValue Element(std::initializer_list<std::pair<char const*, AKValue>> entries)
{
    AKDictionary dictionary;
    for (auto const& entry : entries)
        dictionary.SetValue(entry.first, entry.second);
    AKValue value;
    value.SetasAKDictionary(dictionary);
    return value;
}

TEST(QVTrackZoneArrayPersistenceTest, DictionaryReadsKeepWhatIsLeftOut)
{
    // Only compared, never followed: no provider lives at this address.
    QVProvider* const link = reinterpret_cast<QVProvider*>(0x1000);
    // The last four fields are what the zone must hold after the read. It starts as ID 4, {1, 2},
    // scale 3 and linked, so a row that repeats these values says that nothing was changed.
    struct Case {
        char const* what;
        AKValue element;
        bool convert;
        QVProviderID id;
        AKTimeIntv source;
        double scale;
        bool linked;
    } const cases[] = {
        {"empty dictionary", Element({}), false, 4, {1, 2}, 3, true},
        {"not a dictionary", AKValueSetasFloat64(5.0), true, 4, {1, 2}, 3, true},
        {"same ID keeps the link", Element({{"pid", AKValueSetasUInt(4)}}), false, 4, {1, 2}, 3, true},
        {"new ID drops the link", Element({{"pid", AKValueSetasUInt(9)}}), false, 9, {1, 2}, 3, false},
        {"reals only",
         Element({{"beg", AKValueSetasFloat64(0.5)}, {"scale", AKValueSetasFloat64(-1)}}),
         false,
         4,
         {0.5, 2},
         -1,
         true},
        {"strings without conversion",
         Element({{"beg", AKValueSetasAKString("0.25")}, {"end", AKValueSetasSInt(8)}}),
         false,
         4,
         {1, 2},
         3,
         true},
        {"strings and integers converted",
         Element(
             {{"beg", AKValueSetasAKString("0.25")}, {"end", AKValueSetasSInt(8)}, {"scale", AKValueSetasBool(true)}}),
         true,
         4,
         {0.25, 8},
         1,
         true},
        {"an ID is never converted", Element({{"pid", AKValueSetasAKString("9")}}), true, 4, {1, 2}, 3, true},
    };
    for (Case const& c : cases) {
        // Made anew for each case, so that no row depends on the one before it.
        QVTrackZone zone(link, 4, {1, 2}, 3.0, kAKNullTimeIntv);
        // The result is 0 even for a value that is no dictionary and for entries of the wrong
        // type, so the status does not tell a caller whether anything was taken over. The array
        // read differs and returns false for a value that is no array.
        EXPECT_EQ(zone.ReadFromValue(c.element, c.convert), 0) << c.what;
        EXPECT_EQ(zone.GetProviderID(), c.id) << c.what;
        EXPECT_EQ(zone.GetSourceTimeIntv(), c.source) << c.what;
        EXPECT_EQ(zone.GetScale(), c.scale) << c.what;
        EXPECT_EQ(zone.GetProvider(), c.linked ? link : nullptr) << c.what;
    }

    // An array read takes the array's length, each zone read over itself.
    QVTrackZoneArray zones = zonefixtures::ThreeSounds();
    AKValueArray elements;
    // Gives only an end, so sound 1 keeps its ID and its begin of 0 and becomes 1:0-0.5.
    elements.Push(Element({{"end", AKValueSetasFloat64(0.5)}}));
    elements.Push(Element({}));
    elements.Push(Element({{"pid", AKValueSetasUInt(3)}, {"end", AKValueSetasFloat64(6)}}));
    // The fourth element has no zone beneath it to fill gaps from, so it names its ID and times
    // itself. Its scale is left out and comes out as 1, since the expected text shows no "*".
    elements.Push(
        Element({{"pid", AKValueSetasUInt(8)}, {"beg", AKValueSetasFloat64(1)}, {"end", AKValueSetasFloat64(2)}}));
    AKValue value;
    value.SetasAKValueArray(elements);
    EXPECT_TRUE(zones.ReadFromValue(value, false));
    zones.UpdateZonesLocalTime(nullptr, nullptr);
    EXPECT_EQ(Describe(zones), "1:0-0.5 2:10-12 3:5-6 8:1-2");

    // A binary record read clears the link only when the ID changes.
    for (QVProviderID id : {4u, 9u}) {
        QVTrackZoneArray source;
        // Times and scale differ from those of the zone read into, so a read that does nothing
        // cannot pass.
        source.Push(QVTrackZone(nullptr, id, {0, 1}, 1.0, kAKNullTimeIntv));
        AKFile file(BinaryForm(source, kAKFileEndianLittle));
        ASSERT_EQ(file.OpenForRead(), 0);
        // Steps over the count, since a zone's own read begins at its record.
        ASSERT_EQ(file.Skip(4), 0);
        QVTrackZone zone(link, 4, {1, 2}, 3.0, kAKNullTimeIntv);
        EXPECT_EQ(zone.ReadFromFile(file), 0);
        EXPECT_EQ(zone.GetProvider(), id == 4 ? link : nullptr);
        EXPECT_EQ(zone.GetSourceTimeIntv(), (AKTimeIntv{0, 1}));
        // Nothing left: the zone stays as read.
        EXPECT_NE(zone.ReadFromFile(file), 0);
        EXPECT_EQ(zone.GetSourceTimeIntv(), (AKTimeIntv{0, 1}));
    }
}

}  // namespace

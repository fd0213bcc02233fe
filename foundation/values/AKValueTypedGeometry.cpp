// Typed access to values: geometry, time intervals and placements, each held
// as a dictionary.

#include "foundation/values/AKValueTyped.h"

#include <cstddef>

namespace {

// --- Dictionaries of reals, one per field in field order ---

template <size_t N>
AKValue* SetReals(AKValue* value, char const* const (&keys)[N], double const (&fields)[N])
{
    // A null target is handed straight back, so a setter called with an optional value needs no
    // test at the call site.
    if (value == nullptr)
        return value;
    // The fields are gathered in a fresh dictionary and put in with one call; nothing held in the
    // value before is looked at or merged.
    AKDictionary dictionary;
    // Both arrays share N in the signature, so a key table and a field array of different lengths
    // do not compile. The point (3, 4) becomes x = 3 and y = 4.
    for (size_t i = 0; i < N; ++i)
        dictionary.SetValue(AKString(keys[i]), AKValueSetasFloat64(fields[i]));
    value->SetasAKDictionary(dictionary);
    return value;
}

// Every key must be present and read as a real; other keys are ignored.
// Nothing is written unless all of them read.
template <size_t N>
bool GetReals(AKValue const& value, char const* const (&keys)[N], double (&fields)[N], bool convert)
{
    AKDictionary const* dictionary = value.GetasAKDictionary();
    // Without a dictionary, or with one that has no entries, the read fails before any key is
    // looked up.
    if (dictionary == nullptr || dictionary->IsEmpty())
        return false;
    // Reads collect here first: with "x" = 1 and no "y", read[0] is already 1 when the second key
    // fails, yet the caller's fields are as they were.
    double read[N] = {};
    for (size_t i = 0; i < N; ++i) {
        // The convert flag goes along with each key, so GetasFloat alone decides which kinds of
        // value count as a real.
        if (!dictionary->GetValue(AKString(keys[i])).GetasFloat(&read[i], convert))
            return false;
    }
    for (size_t i = 0; i < N; ++i)
        fields[i] = read[i];
    return true;
}

// The order is shared by three places: this table, the setter's list of fields and the getter's
// braces. Change one and coordinates swap. The words are also the stored form, so a renamed key
// stops dictionaries written under the old one from reading.
char const* const kPointKeys[] = {"x", "y"};
char const* const kSizeKeys[] = {"width", "height"};
// A rectangle is stored as two corners, not as a corner and a size, so it shares no key with the
// size table.
char const* const kRectKeys[] = {"x1", "y1", "x2", "y2"};
// Used for AGInterval and for AKTimeIntv, so a dictionary written from one reads as the other. A
// change here alters the stored form of both.
char const* const kIntervalKeys[] = {"beg", "end"};

// --- Placement words ---

char const kPlacementKeyH[] = "h";
// Each axis has its own key because "Stretch" and "Center" are words of both axes; only the key
// tells which one is meant.
char const kPlacementKeyV[] = "v";

char const* HorizontalWord(AGPlacement placement)
{
    // The order of the tests matters. HorizontalBits gives stretch together with centre, so
    // testing centre first would write "Center" and lose the stretch on a second writing.
    if ((placement & kAGPlacementHStretch) != 0)
        return "Stretch";
    if ((placement & kAGPlacementRight) != 0)
        return "Right";
    if ((placement & kAGPlacementHCenter) != 0)
        return "Center";
    // Left is what remains when none of the three bits is set; its own bit is not tested. A
    // placement without horizontal bits is therefore written as "Left" and comes back with the
    // left bit.
    return "Left";
}

char const* VerticalWord(AGPlacement placement)
{
    // Stretch comes first for the same reason as in HorizontalWord: VerticalBits sets the centre
    // bit along with it.
    if ((placement & kAGPlacementVStretch) != 0)
        return "Stretch";
    if ((placement & kAGPlacementTop) != 0)
        return "Top";
    if ((placement & kAGPlacementVCenter) != 0)
        return "Center";
    // Bottom is the vertical remainder, as left is the horizontal one.
    return "Bottom";
}

// A stretch word reads as stretch with centre (5, 0x50): stretch wins over
// centre when placing, so the pair places like stretch alone.
AGPlacement HorizontalBits(AKString const& word)
{
    if (word == "Stretch")
        return kAGPlacementHStretch | kAGPlacementHCenter;
    if (word == "Right")
        return kAGPlacementRight;
    if (word == "Center")
        return kAGPlacementHCenter;
    // An unknown word gives left rather than a failure, so a dictionary with such a word still
    // reads as a placement.
    return kAGPlacementLeft;
}

AGPlacement VerticalBits(AKString const& word)
{
    if (word == "Stretch")
        return kAGPlacementVStretch | kAGPlacementVCenter;
    if (word == "Top")
        return kAGPlacementTop;
    if (word == "Center")
        return kAGPlacementVCenter;
    // Unknown words fall to bottom, matching the fallback of VerticalWord.
    return kAGPlacementBottom;
}

}  // namespace

// --- AGPoint ---

AKValue* AKValueSetasAGPoint(AKValue* value, AGPoint const& point)
{
    double const fields[] = {point.x, point.y};
    return SetReals(value, kPointKeys, fields);
}

AKValue AKValueSetasAGPoint(AGPoint const& point)
{
    // The by-value setters fill a new value through the pointer form, which keeps the stored
    // layout in one place.
    AKValue value;
    AKValueSetasAGPoint(&value, point);
    return value;
}

bool AKValueGetasAGPoint(AKValue const& value, AGPoint* point, bool convert)
{
    double fields[2] = {};
    if (!GetReals(value, kPointKeys, fields, convert))
        return false;
    // A null out-parameter is allowed and turns the call into a test of whether the value reads as
    // a point.
    if (point != nullptr)
        *point = AGPoint{fields[0], fields[1]};
    return true;
}

AGPoint AKValueGetasAGPoint(AKValue const& value, bool convert)
{
    // Preset with the null point, which a failed read leaves in place. A caller that must tell
    // failure from a stored null point needs the bool form.
    AGPoint point = kAGNullPoint;
    AKValueGetasAGPoint(value, &point, convert);
    return point;
}

// --- AGSize ---

AKValue* AKValueSetasAGSize(AKValue* value, AGSize const& size)
{
    double const fields[] = {size.width, size.height};
    return SetReals(value, kSizeKeys, fields);
}

AKValue AKValueSetasAGSize(AGSize const& size)
{
    AKValue value;
    AKValueSetasAGSize(&value, size);
    return value;
}

bool AKValueGetasAGSize(AKValue const& value, AGSize* size, bool convert)
{
    double fields[2] = {};
    if (!GetReals(value, kSizeKeys, fields, convert))
        return false;
    // Written only after both fields were read, so the caller's size keeps its content on failure.
    if (size != nullptr)
        *size = AGSize{fields[0], fields[1]};
    return true;
}

AGSize AKValueGetasAGSize(AKValue const& value, bool convert)
{
    AGSize size = kAGNullSize;
    AKValueGetasAGSize(value, &size, convert);
    return size;
}

// --- AGRect ---

AKValue* AKValueSetasAGRect(AKValue* value, AGRect const& rect)
{
    // The corners are stored as they stand, with no sorting, so a rectangle with x1 above x2 keeps
    // that order.
    double const fields[] = {rect.x1, rect.y1, rect.x2, rect.y2};
    return SetReals(value, kRectKeys, fields);
}

AKValue AKValueSetasAGRect(AGRect const& rect)
{
    AKValue value;
    AKValueSetasAGRect(&value, rect);
    return value;
}

bool AKValueGetasAGRect(AKValue const& value, AGRect* rect, bool convert)
{
    double fields[4] = {};
    if (!GetReals(value, kRectKeys, fields, convert))
        return false;
    // The braces take the fields in the order of kRectKeys: x1, y1, x2, y2.
    if (rect != nullptr)
        *rect = AGRect{fields[0], fields[1], fields[2], fields[3]};
    return true;
}

AGRect AKValueGetasAGRect(AKValue const& value, bool convert)
{
    AGRect rect = kAGNullRect;
    AKValueGetasAGRect(value, &rect, convert);
    return rect;
}

// --- AGInterval ---

AKValue* AKValueSetasAGInterval(AKValue* value, AGInterval const& interval)
{
    // The ends go in unchecked: an interval whose end lies before its beginning is stored like
    // another.
    double const fields[] = {interval.beg, interval.end};
    return SetReals(value, kIntervalKeys, fields);
}

AKValue AKValueSetasAGInterval(AGInterval const& interval)
{
    AKValue value;
    AKValueSetasAGInterval(&value, interval);
    return value;
}

bool AKValueGetasAGInterval(AKValue const& value, AGInterval* interval, bool convert)
{
    double fields[2] = {};
    if (!GetReals(value, kIntervalKeys, fields, convert))
        return false;
    if (interval != nullptr)
        *interval = AGInterval{fields[0], fields[1]};
    return true;
}

AGInterval AKValueGetasAGInterval(AKValue const& value, bool convert)
{
    // The result when the read fails; the bool of the inner call is dropped here.
    AGInterval interval = kAGNullInterval;
    AKValueGetasAGInterval(value, &interval, convert);
    return interval;
}

// --- AKTimeIntv ---

AKValue* AKValueSetasAKTimeIntv(AKValue* value, AKTimeIntv const& intv)
{
    double const fields[] = {intv.beg, intv.end};
    return SetReals(value, kIntervalKeys, fields);
}

AKValue AKValueSetasAKTimeIntv(AKTimeIntv const& intv)
{
    AKValue value;
    AKValueSetasAKTimeIntv(&value, intv);
    return value;
}

bool AKValueGetasAKTimeIntv(AKValue const& value, AKTimeIntv* intv, bool convert)
{
    double fields[2] = {};
    // The keys are those of AGInterval, so nothing in the dictionary tells the two types apart;
    // the caller picks the type by the function called.
    if (!GetReals(value, kIntervalKeys, fields, convert))
        return false;
    if (intv != nullptr)
        *intv = AKTimeIntv{fields[0], fields[1]};
    return true;
}

AKTimeIntv AKValueGetasAKTimeIntv(AKValue const& value, bool convert)
{
    AKTimeIntv intv = kAKNullTimeIntv;
    AKValueGetasAKTimeIntv(value, &intv, convert);
    return intv;
}

// --- AGPlacement ---

AKValue* AKValueSetasAGPlacement(AKValue* value, AGPlacement placement)
{
    if (value == nullptr)
        return value;
    // Placements bypass SetReals because their fields are words, not reals. Both keys are written
    // each time, which the getter relies on.
    AKDictionary dictionary;
    dictionary.SetValue(AKString(kPlacementKeyH), AKValueSetasAKString(AKString(HorizontalWord(placement))));
    dictionary.SetValue(AKString(kPlacementKeyV), AKValueSetasAKString(AKString(VerticalWord(placement))));
    value->SetasAKDictionary(dictionary);
    return value;
}

AKValue AKValueSetasAGPlacement(AGPlacement placement)
{
    AKValue value;
    AKValueSetasAGPlacement(&value, placement);
    return value;
}

// The convert flag has no effect: the two entries must be held as strings whatever the caller
// asks.
bool AKValueGetasAGPlacement(AKValue const& value, AGPlacement* placement, bool /*convert*/)
{
    AKDictionary const* dictionary = value.GetasAKDictionary();
    if (dictionary == nullptr || dictionary->IsEmpty())
        return false;
    AKString const* h = dictionary->GetValue(AKString(kPlacementKeyH)).GetasAKString();
    AKString const* v = dictionary->GetValue(AKString(kPlacementKeyV)).GetasAKString();
    // One axis alone is not enough. A dictionary with only "h" = "Right" is refused, not completed
    // with bottom.
    if (h == nullptr || v == nullptr)
        return false;
    // The axes use separate bits and are joined by OR: "Stretch" with "Top" gives horizontal
    // stretch, horizontal centre and top.
    if (placement != nullptr)
        *placement = HorizontalBits(*h) | VerticalBits(*v);
    return true;
}

AGPlacement AKValueGetasAGPlacement(AKValue const& value, bool convert)
{
    // The preset is left and bottom, the same placement that unknown words give.
    AGPlacement placement = kAGPlacementLeft | kAGPlacementBottom;
    AKValueGetasAGPlacement(value, &placement, convert);
    return placement;
}

/*
 * Exercises a growable array template together with its companions for object pointers and for
 * numbers. A typical test fills a small array with known values, applies one operation and
 * compares the entire content with an expected list, so damage to neighbouring elements also
 * fails. Because indices and counts are unsigned and arguments may refer to the array's own
 * storage, wrap-around, clipping and aliasing are tested beside the ordinary results.
 */
#include "foundation/containers/ATArray.h"
#include "foundation/containers/ATNumberArray.h"
#include "foundation/containers/ATObjectArray.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Index reported by a failed search, either written through the output pointer or returned by
// FindItemIndex.
constexpr unsigned int kNone = 0xFFFFFFFFu;

using IntArray = ATArray<int>;

// Copies the elements into a vector so that they can be compared with the expected lists.
std::vector<int> Items(IntArray const& a) { return std::vector<int>(a.begin(), a.end()); }

// Gives 0, 1, ... count - 1. Each value equals its starting index, so a lost or moved element is
// easy to recognise.
IntArray Iota(unsigned int count)
{
    IntArray a;
    for (unsigned int i = 0; i < count; ++i)
        a.Push(static_cast<int>(i));
    return a;
}

// --- Remove ---

struct RemoveCase {
    unsigned int index, count;
    std::vector<int> expected;
};

// For an index below 6, the number removed is the smaller of count and 6 - index: index 5 with
// count 3 removes 1. Adding index and count first would go wrong, since 0xFFFFFFF0 + 0x20 wraps to
// 0x10 in 32 bits.
TEST(ATArrayRemove, RemovesUpToTheCountFromTheIndex)
{
    RemoveCase const cases[] = {
        {5, 3, {0, 1, 2, 3, 4}},     // only one element left from index 5
        {6, 1, {0, 1, 2, 3, 4, 5}},  // index at the count: nothing
        {2, 0, {0, 1, 2, 3, 4, 5}},  // count 0: nothing
        {2, 2, {0, 1, 4, 5}},
        {0, 100, {}},
        {0xFFFFFFF0u, 0x20, {0, 1, 2, 3, 4, 5}},  // index + count wraps around
        {3, 0xFFFFFFFFu, {0, 1, 2}},
    };
    for (RemoveCase const& c : cases) {
        IntArray a = Iota(6);
        a.Remove(c.index, c.count);
        EXPECT_EQ(Items(a), c.expected) << "Remove(" << c.index << ", " << c.count << ")";
    }
}

// --- Insert ---

TEST(ATArrayInsert, ArrayIsInsertedAtTheClippedIndex)
{
    IntArray const other{10, 11};
    struct Case {
        // An index above the count is treated as the count, so 99 on three elements appends just
        // as 3 does.
        unsigned int index;
        std::vector<int> expected;
    } const cases[] = {
        {0, {10, 11, 0, 1, 2}},
        {2, {0, 1, 10, 11, 2}},
        {3, {0, 1, 2, 10, 11}},
        {99, {0, 1, 2, 10, 11}},
    };
    for (Case const& c : cases) {
        IntArray a = Iota(3);
        a.Insert(c.index, other);
        EXPECT_EQ(Items(a), c.expected) << "index " << c.index;
    }
}

// Making room may move or overwrite the elements that are still to be read when the source shares
// the destination's storage. The array itself and a view of it therefore leave the content as it
// was.
TEST(ATArrayInsert, SelfAndEmptySourcesChangeNothing)
{
    IntArray a = Iota(3);
    a.Insert(1, a);
    EXPECT_EQ(Items(a), Items(Iota(3)));

    EXPECT_FALSE(a.Insert(1, ATArrayRange<int>()));
    EXPECT_FALSE(a.Insert(1, ATArrayRange<int>(a, 0, 2)));  // views this array
    EXPECT_EQ(Items(a), Items(Iota(3)));
}

TEST(ATArrayInsert, RangeOfAnotherArrayIsInserted)
{
    IntArray a = Iota(3);
    IntArray const b{10, 11, 12, 13};
    // The range arguments are a start and a count, so this view holds 11 and 12.
    EXPECT_TRUE(a.Insert(1, ATArrayRange<int>(b, 1, 2)));
    EXPECT_EQ(Items(a), (std::vector<int>{0, 11, 12, 1, 2}));

    // A view running past the end is clipped to the array.
    EXPECT_TRUE(a.Insert(99, ATArrayRange<int>(b, 3, 10)));
    // Only 13 is left from index 3 of the source, and index 99 is clipped to the end, so one
    // element is appended.
    EXPECT_EQ(Items(a), (std::vector<int>{0, 11, 12, 1, 2, 13}));
}

TEST(ATArrayInsert, SingleItemThatLivesInTheArray)
{
    IntArray a = Iota(3);
    // a[2] refers to storage that the insertion may shift or reallocate, so its value 2 must
    // survive that. The array becomes 2, 0, 1, 2 before the Push, which has the same hazard with
    // a[0].
    a.Insert(0, a[2]);
    a.Push(a[0]);
    EXPECT_EQ(Items(a), (std::vector<int>{2, 0, 1, 2, 2}));
}

// --- CopyPart ---

TEST(ATArrayCopyPart, OverwritesWithoutGrowing)
{
    IntArray const source{7, 8};
    struct Case {
        unsigned int index;
        // True when index plus source count stays within the count: 2 + 2 = 4 fits, 3 + 2 = 5 does
        // not. 0xFFFFFFFF + 2 wraps to 1 and must not pass as a fit.
        bool ok;
        std::vector<int> expected;
    } const cases[] = {
        {0, true, {7, 8, 2, 3}},
        {2, true, {0, 1, 7, 8}},             // exactly fits
        {3, false, {0, 1, 2, 3}},            // would grow
        {0xFFFFFFFFu, false, {0, 1, 2, 3}},  // index + count wraps around
    };
    for (Case const& c : cases) {
        IntArray a = Iota(4);
        EXPECT_EQ(a.CopyPart(c.index, source), c.ok) << "array, index " << c.index;
        EXPECT_EQ(Items(a), c.expected) << "array, index " << c.index;

        // The range overload starts from a fresh array and must match the array overload,
        // including unchanged content on refusal.
        IntArray r = Iota(4);
        EXPECT_EQ(r.CopyPart(c.index, ATArrayRange<int>(source)), c.ok) << "range, index " << c.index;
        EXPECT_EQ(Items(r), c.expected) << "range, index " << c.index;
    }
}

TEST(ATArrayCopyPart, RefusesEmptyAndSelfSources)
{
    IntArray a = Iota(4);
    EXPECT_FALSE(a.CopyPart(0, IntArray()));
    EXPECT_FALSE(a.CopyPart(0, ATArrayRange<int>()));
    EXPECT_FALSE(a.CopyPart(0, a));
    // This view of the last two elements would fit at index 0, so the refusal is due to the shared
    // storage, not the size.
    EXPECT_FALSE(a.CopyPart(0, ATArrayRange<int>(a, 2, 2)));
    EXPECT_EQ(Items(a), Items(Iota(4)));
}

// --- Searches ---

TEST(ATArraySearch, BinarySearchGivesTheFirstEqualElement)
{
    // The search relies on ascending order. The 3s occupy indices 1 to 3, and the result must be 1
    // whichever of them the search meets first.
    IntArray const a{1, 3, 3, 3, 5};
    struct Case {
        int value;
        bool found;
        unsigned int index;
    } const cases[] = {
        {1, true, 0}, {3, true, 1}, {5, true, 4}, {0, false, kNone}, {4, false, kNone}, {6, false, kNone},
    };
    for (Case const& c : cases) {
        // Preset to a value that no case expects, so an output left unwritten is noticed on
        // failure as well as on success.
        unsigned int index = 1234;
        EXPECT_EQ(a.BinarySearch(c.value, &index), c.found) << c.value;
        EXPECT_EQ(index, c.index) << c.value;
        EXPECT_EQ(a.BinarySearch(c.value), c.found) << c.value;
    }
    unsigned int index = 0;
    EXPECT_FALSE(IntArray().BinarySearch(1, &index));
    EXPECT_EQ(index, kNone);
}

// The value need not be present: searching for 2 in {1, 3, 5} gives index 1, where 3 stands. The
// search fails when every element is smaller, as for 6, and on an empty array.
TEST(ATArraySearch, BinarySearchBeforeGivesTheFirstNotLess)
{
    IntArray const a{1, 3, 5};
    struct Case {
        int value;
        bool found;
        unsigned int index;
    } const cases[] = {
        {0, true, 0}, {1, true, 0}, {2, true, 1}, {4, true, 2}, {5, true, 2}, {6, false, kNone},
    };
    for (Case const& c : cases) {
        unsigned int index = 1234;
        EXPECT_EQ(a.BinarySearchBefore(c.value, &index), c.found) << c.value;
        EXPECT_EQ(index, c.index) << c.value;
    }
    unsigned int index = 0;
    EXPECT_FALSE(IntArray().BinarySearchBefore(1, &index));
    EXPECT_EQ(index, kNone);
}

TEST(ATArraySearch, LinearSearches)
{
    IntArray const a{4, 7, 4, 9};
    // Shared by the searches below, so a miss has to replace the index of the previous hit with
    // kNone.
    unsigned int index = 0;
    EXPECT_TRUE(a.Find(4, &index));
    EXPECT_EQ(index, 0u);
    EXPECT_FALSE(a.Find(5, &index));
    EXPECT_EQ(index, kNone);
    EXPECT_EQ(a.FindItemIndex(9), 3u);
    EXPECT_EQ(a.FindItemIndex(1), kNone);
    EXPECT_TRUE(a.FindIf([](int x) { return x > 5; }, &index));
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(a.FindIf([](int x) { return x > 50; }, &index));
    EXPECT_EQ(index, kNone);
}

// --- Unique items and removals ---

TEST(ATArrayUnique, PushUniqueItems)
{
    struct Case {
        std::vector<int> destination, source;
        // True when something was added. With {1, 2} and {2, 3, 3, 4}, 2 is skipped, the first 3
        // makes the second a duplicate, and 4 is added. An empty destination takes the source as
        // it is, so its repeated 3 stays.
        bool pushed;
        std::vector<int> expected;
    } const cases[] = {
        {{1, 2}, {}, false, {1, 2}},       // empty source
        {{}, {3, 3, 1}, true, {3, 3, 1}},  // empty destination: plain copy
        {{1, 2}, {1, 2}, false, {1, 2}},   // equal arrays
        {{1, 2}, {2, 1}, false, {1, 2}},   // all present already
        {{1, 2}, {2, 3, 3, 4}, true, {1, 2, 3, 4}},
    };
    for (Case const& c : cases) {
        IntArray d, s;
        // data() may be null for an empty vector; with a count of 0 the array must simply come out
        // empty.
        d.AssignWithCast(c.destination.data(), static_cast<unsigned int>(c.destination.size()));
        s.AssignWithCast(c.source.data(), static_cast<unsigned int>(c.source.size()));
        EXPECT_EQ(d.PushUniqueItems(s), c.pushed);
        EXPECT_EQ(Items(d), c.expected);
    }
}

TEST(ATArrayUnique, PushAndRemoveUniqueItem)
{
    IntArray a{1, 2, 1};
    EXPECT_FALSE(a.PushUniqueItem(2));
    EXPECT_TRUE(a.PushUniqueItem(3));
    // Only the first match goes: {1, 2, 1, 3} becomes {2, 1, 3}, so the value may still be present
    // afterwards.
    EXPECT_TRUE(a.RemoveUniqueItem(1));
    EXPECT_FALSE(a.RemoveUniqueItem(9));
    EXPECT_EQ(Items(a), (std::vector<int>{2, 1, 3}));
}

TEST(ATArrayRemoveIf, RemovesMatchesKeepingOrder)
{
    IntArray a{0, 5, 0, 0, 6, 7, 0};
    // The result is the number removed, here the zeros at indices 0, 2, 3 and 6.
    EXPECT_EQ(a.RemoveIf(__RemoveZeroItems()), 4u);
    EXPECT_EQ(Items(a), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(a.RemoveIf([](int x) { return x % 2 == 1; }), 2u);
    EXPECT_EQ(Items(a), (std::vector<int>{6}));
    EXPECT_EQ(a.RemoveIf(__RemoveZeroItems()), 0u);

    int x = 1, y = 2;
    // For pointers the same predicate matches null entries.
    ATArray<int*> pointers{nullptr, &x, nullptr, &y};
    EXPECT_EQ(pointers.RemoveIf(__RemoveZeroItems()), 2u);
    EXPECT_EQ(pointers, (ATArray<int*>{&x, &y}));
}

TEST(ATArrayRemoveIf, RemoveItemsAndConsecutiveDuplicates)
{
    IntArray a{3, 1, 3, 3, 2, 3};
    // Closing the gaps writes 1 over slot 0, where the argument lives. Comparing against that
    // reference afterwards would look for 1 instead of 3.
    EXPECT_EQ(a.RemoveItems(a[0]), 4u);  // the value may live in the array
    EXPECT_EQ(Items(a), (std::vector<int>{1, 2}));

    IntArray b{1, 1, 2, 1, 1, 1, 3};
    // Only neighbours count as duplicates: one 1 goes before the 2 and two go after it, while a
    // single 1 remains on each side.
    EXPECT_EQ(b.RemoveConsecutiveDuplicates(), 3u);
    EXPECT_EQ(Items(b), (std::vector<int>{1, 2, 1, 3}));
}

// --- Value semantics and assignment ---

TEST(ATArrayValue, CopiesAreIndependentAndClearKeepsStorage)
{
    ATArray<std::string> a{"x", "y"};
    ATArray<std::string> b = a;
    b[0] = "z";
    EXPECT_EQ(a[0], "x");
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.IsEqual(a));

    a.Reserve(50);
    // Clear must keep this allocation for reuse; only the later Shrink on the empty array releases
    // it.
    unsigned int capacity = a.Capacity();
    a.Clear();
    EXPECT_EQ(a.Count(), 0u);
    EXPECT_EQ(a.Capacity(), capacity);
    a.Shrink();
    EXPECT_EQ(a.Capacity(), 0u);

    b.SetCapacity(10);
    EXPECT_EQ(b.Capacity(), 10u);
    b.SetCapacity(1);  // never below the count
    EXPECT_EQ(b.Count(), 2u);
    EXPECT_EQ(b.Capacity(), 2u);
}

TEST(ATArrayValue, SetupAndAssign)
{
    IntArray a{1, 2, 3};
    // The argument is an element of the array being reset, so 3 must be read before the old
    // content goes.
    a.SetupWithItems(a[2]);
    EXPECT_EQ(Items(a), (std::vector<int>{3}));
    // a[0] is also the slot that receives 8; writing it too early would give {8, 8}.
    a.SetupWithItems(8, a[0]);
    EXPECT_EQ(Items(a), (std::vector<int>{8, 3}));

    double const values[] = {1.9, -2.5, 3.0};
    // Conversion to int drops the fraction, so 1.9 becomes 1 and -2.5 becomes -2.
    a.AssignWithCast(values, 3);
    EXPECT_EQ(Items(a), (std::vector<int>{1, -2, 3}));
    a.AssignWithCast(values, 0);
    EXPECT_TRUE(a.IsEmpty());
    // Gives the next call something to clear: a null source empties the array even with a count of
    // 3.
    a.Push(1);
    a.AssignWithCast(static_cast<double const*>(nullptr), 3);
    EXPECT_TRUE(a.IsEmpty());
}

TEST(ATArrayValue, SortStableKeepsOrderOfEqualKeys)
{
    using P = std::pair<int, char>;
    ATArray<P> a{{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {0, 'e'}};
    // The comparator returns a negative, zero or positive difference. With a stable sort, b stays
    // before d for key 1 and a before c for key 2.
    a.Sort([](P const& x, P const& y) { return x.first - y.first; }, true);  // three-way form
    std::string order;
    for (P const& p : a)
        order += p.second;
    EXPECT_EQ(order, "ebdac");

    IntArray b{3, 1, 2};
    // Here the comparator returns a bool for "x goes before y", so x > y sorts in descending
    // order.
    b.Sort([](int x, int y) { return x > y; }, false);  // "less" form
    EXPECT_EQ(Items(b), (std::vector<int>{3, 2, 1}));
}

// --- Arrays of pointers ---

struct Tracked {
    explicit Tracked(std::vector<int>* log, int id) : fLog(log), fID(id) {}
    // Logging the id on destruction records both which objects ended and in what order.
    ~Tracked() { fLog->push_back(fID); }
    std::vector<int>* fLog;
    int fID;
};

TEST(ATArrayObjects, DeleteAllObjectsLastToFirst)
{
    std::vector<int> deleted;
    ATObjectArray<Tracked> a;
    for (int i = 0; i < 3; ++i)
        a.Push(new Tracked(&deleted, i));
    // A null entry must be tolerated and adds nothing to the log.
    a.Push(nullptr);
    a.DeleteAllObjects();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(deleted, (std::vector<int>{2, 1, 0}));
}

TEST(ATArrayObjects, ClearingDoesNotDeleteTheObjects)
{
    std::vector<int> deleted;
    {
        // Declared before the arrays, so it outlives them. A delete by Clear or by an array's
        // destructor would hit a stack object and log 7 too early.
        Tracked t(&deleted, 7);
        ATObjectArray<Tracked> a{&t, &t};
        a.Clear();
        ATObjectArray<Tracked> b{&t};
    }
    EXPECT_EQ(deleted, (std::vector<int>{7}));  // only the stack object's own end
}

// --- Number arrays ---

struct Point2 {
    double x, y;
};

TEST(ATNumberArray, AssignWithRawValuesStopsAtZero)
{
    ATNumberArray<unsigned int, unsigned int, 32> rates{1};
    unsigned int const list[] = {44100, 48000, 96000, 0, 5};
    // No length is passed: the 0 ends the list, the 5 behind it is not taken, and the earlier
    // content is replaced.
    rates.AssignWithRawValues(list);
    EXPECT_EQ(std::vector<unsigned int>(rates.begin(), rates.end()), (std::vector<unsigned int>{44100, 48000, 96000}));
    EXPECT_GE(rates.Capacity(), 10u);

    unsigned int const empty[] = {0, 3};
    rates.AssignWithRawValues(empty);
    EXPECT_TRUE(rates.IsEmpty());
    rates.Push(3);
    rates.AssignWithRawValues(nullptr);
    EXPECT_TRUE(rates.IsEmpty());

    ATNumberArray<Point2, double, 0> points;
    // An element ends the list only when it is zero as a whole: {1, 0} and {0, 2} are kept, {0, 0}
    // stops.
    Point2 const pts[] = {{1, 0}, {0, 2}, {0, 0}, {3, 3}};
    points.AssignWithRawValues(pts);
    EXPECT_EQ(points.Count(), 2u);
    EXPECT_EQ(points.ComponentCount(), 4u);
    // The two points read as the flat sequence 1, 0, 0, 2, so index 3 is the second point's y.
    EXPECT_EQ(points.ComponentData()[3], 2.0);
}

}  // namespace

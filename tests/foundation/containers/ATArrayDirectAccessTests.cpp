/*
 * Tests a table that keeps pointers at the index given by an identifier. SetAccess grows the table
 * or overwrites a slot, reads of unfilled slots give null, and a refused call must leave the count
 * as it was.
 */
#include "foundation/containers/ATArrayDirectAccess.h"

#include <gtest/gtest.h>

namespace {

struct Item {
    // The one-argument SetAccess is passed no index, so this value decides the slot.
    unsigned int fID;
    unsigned int GetDirectAccessID() const { return fID; }
};

TEST(ATArrayDirectAccess, GrowsToTheIdentifierWithNullSlots)
{
    ATArrayDirectAccess<Item*> table;
    // Items are locals here, so the table must not delete what it points to.
    Item ten{10};
    EXPECT_TRUE(table.SetAccess(&ten));
    // Identifier 10 needs slots 0 to 10, hence 11.
    EXPECT_EQ(table.Count(), 11u);
    for (unsigned int id = 0; id < 10; ++id)
        EXPECT_EQ(table.GetAccess(id), nullptr) << id;
    EXPECT_EQ(table.GetAccess(10), &ten);
    EXPECT_EQ(table.GetAccess(11), nullptr);
    EXPECT_EQ(table[12345], nullptr);
}

TEST(ATArrayDirectAccess, AppendsAndOverwrites)
{
    ATArrayDirectAccess<Item*> table;
    Item a{0}, b{1}, c{0};
    EXPECT_TRUE(table.SetAccess(&a));  // identifier equal to the count: appended
    EXPECT_TRUE(table.SetAccess(&b));
    EXPECT_EQ(table.Count(), 2u);
    EXPECT_TRUE(table.SetAccess(&c));  // below the count: overwritten
    EXPECT_EQ(table.Count(), 2u);
    EXPECT_EQ(table.GetAccess(0), &c);
    // Clearing nulls the slot without shifting the others, so b stays at index 1.
    table.ClearAccess(0);
    EXPECT_EQ(table.GetAccess(0), nullptr);
    EXPECT_EQ(table.GetAccess(1), &b);
}

TEST(ATArrayDirectAccess, IdentifiersAbove9999AreRefused)
{
    ATArrayDirectAccess<Item*> table;
    Item last{9999}, over{10000};
    EXPECT_FALSE(table.SetAccess(&over));
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_TRUE(table.SetAccess(&last));
    EXPECT_EQ(table.Count(), 10000u);
    EXPECT_EQ(table.GetAccess(9999), &last);
    // This overload takes the identifier explicitly. 0xFFFFFFFF + 1 wraps to 0 in 32 bits, so a
    // limit check on the new count would miss it.
    EXPECT_FALSE(table.SetAccess(0xFFFFFFFFu, &over));
    EXPECT_FALSE(table.SetAccess(nullptr));
    EXPECT_EQ(table.Count(), 10000u);
}

}  // namespace

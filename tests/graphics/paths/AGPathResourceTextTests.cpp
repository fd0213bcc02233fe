// The path resource text and compiled element lists: the grammar of one
// block (headers, rows, comments, stops), names, recovery across blocks, the
// writer's exact form and its round trip.

#include "graphics/paths/AGPathElement.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Tables of inputs are run through the path readers, and the result, name and element types of
// what comes back are compared. Text cases are put together by Block and read by ReadBlock, which
// hands back the path along with the success flag, so a failed read can be examined too. Compiled
// record arrays go straight to the list reader, with a log capture open around them. The last test
// closes the loop by writing a path as text, checking the exact characters and reading them back.
// The one-letter constants keep expected type lists short.
constexpr int32_t M = kAGPathMove, L = kAGPathLine, Q = kAGPathQuadBezier, C = kAGPathCubicBezier,
                  Z = kAGPathCloseSubPath;

// Copies the types into a standard vector, which gtest can compare with the expected list and
// print when they differ.
std::vector<int32_t> Types(AGPathGeneric const& path)
{
    return std::vector<int32_t>(path.GetTypes().begin(), path.GetTypes().end());
}

std::string Name(AGPathGeneric const& path) { return path.GetName().StdString(); }

// The path counts even when ok is false: a block that fails after its header still carries its
// name but has no elements.
struct Read {
    bool ok;
    AGPathGeneric path;
};

Read ReadBlock(std::string const& text)
{
    // Starts at false with an empty path, so nothing in the result can be left over from an
    // earlier case.
    Read read{false, AGPathGeneric()};
    read.ok = AGPathGenericHelpers::BuildPathFromTextExternalDescription(&read.path, AKString(text));
    return read;
}

// A block of the given rows under a header naming `name`.
std::string Block(std::string const& name, std::string const& rows)
{
    // Uses the integer header whatever the rows hold, and adds no separators: each row must bring
    // its own newline, or the closing line would run into it.
    return "static const AGPathElementInt kPathExtdesc_" + name + "[] = {\n" + rows + "};\n";
}

TEST(AGPathResourceText, OneBlock)
{
    struct Case {
        char const* what;
        std::string text;
        bool ok;
        char const* name;
        std::vector<int32_t> types;
    };
    // The name is what follows kPathExtdesc_ with blanks dropped and ".path" added, so "Arr ow"
    // gives "Arrow.path". A failure at the header leaves ".path" alone, while a failure in a row
    // keeps "A.path" with an empty type list, even when a valid move came before it. Input without
    // any block is not a failure: blanks alone leave the name empty, and comments alone give
    // ".path".
    Case const cases[] = {
        {"no header: a row first", "{ kAGPathMove, 0, 0 },\n};\n", false, ".path", {}},
        {"blanks and tabs anywhere in the header",
         "  static\tconst AGPathElement   kPath Extdesc_Arr ow [ ] =\t{\r\n{kAGPathMove,1,2},\n};",
         true,
         "Arrow.path",
         {M}},
        {"the float header",
         "static const AGPathElement kPathExtdesc_F[] = {\n{kAGPathMove,1.5,2e1},\n};",
         true,
         "F.path",
         {M}},
        {"something after the header on its line",
         "static const AGPathElementInt kPathExtdesc_A[] = { // arrow\n{kAGPathMove,1,2},\n};",
         false,
         ".path",
         {}},
        {"comments and empty lines anywhere",
         "// arrows\n\n" + Block("A", "// start\n{ kAGPathMove, 0, 0 },\n\n// then\n{ kAGPathLine, 3.5, -2 }\n"),
         true,
         "A.path",
         {M, L}},
        {"no trailing comma or braces",
         Block("A", "{ kAGPathMove, 0, 0 },\nkAGPathLine, 3.5, -2\n"),
         true,
         "A.path",
         {M, L}},
        {"one number only", Block("A", "{ kAGPathMove, 0, 0 },\n{ kAGPathLine, 3.5 },\n"), false, "A.path", {}},
        {"a number that is not one", Block("A", "{ kAGPathMove, 0, zero },\n"), false, "A.path", {}},
        {"an unknown word", Block("A", "{ kAGPathMove, 0, 0 },\n{ kAGPathArc, 1, 1 },\n"), false, "A.path", {}},
        {"a word of the wrong case", Block("A", "{ kagpathmove, 0, 0 },\n"), false, "A.path", {}},
        {"a number not a number", Block("A", "{ kAGPathMove, nan, 0 },\n"), false, "A.path", {}},
        {"text after a number is ignored", Block("A", "{ kAGPathMove, 4px, 5 }, extra, pieces\n"), true, "A.path", {M}},
        {"a stop ends the block",
         Block("A", "{ kAGPathMove, 0, 0 },\n{ kAGPathLine, 1, 0 },\n{ kAGPathStop, 0, 0 },\n{ kAGPathLine, 1, 1 },\n"),
         true,
         "A.path",
         {M, L}},
        {"a stop still needs its numbers",
         Block("A", "{ kAGPathMove, 0, 0 },\n{ kAGPathStop },\n"),
         false,
         "A.path",
         {}},
        {"two moves keep the second",
         Block("A", "{ kAGPathMove, 0, 0 },\n{ kAGPathMove, 4, 5 },\n{ kAGPathLine, 1, 0 },\n"),
         true,
         "A.path",
         {M, L}},
        {"a close's numbers are ignored but read",
         Block("A", "{ kAGPathMove, 1, 1 },\n{ kAGPathLine, 2, 1 },\n{ kAGPathCloseSubPath, 99, 99 },\n"),
         true,
         "A.path",
         {M, L, Z}},
        {"nothing after the end line is read",
         Block("A", "{ kAGPathMove, 0, 0 },\n") + "{ kAGPathLine, 1, 1 },\n",
         true,
         "A.path",
         {M}},
        {"only blanks", " \t \t", true, "", {}},
        {"only comments", "// nothing\n\n", true, ".path", {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Read const read = ReadBlock(c.text);
        EXPECT_EQ(c.ok, read.ok);
        EXPECT_EQ(c.name, Name(read.path));
        EXPECT_EQ(c.types, Types(read.path));
    }
    // The type list shows that one of two moves is left but not which one; the point (4, 5) proves
    // that the later move replaced the earlier.
    Read const moves = ReadBlock(Block("A", "{ kAGPathMove, 0, 0 },\n{ kAGPathMove, 4, 5 },\n"));
    EXPECT_EQ((AGPoint{4, 5}), moves.path.GetPoints()[0]);
    // The close is given 99, 99, yet its stored point must be (1, 1), where the subpath began.
    Read const closed =
        ReadBlock(Block("A", "{ kAGPathMove, 1, 1 },\n{ kAGPathLine, 2, 1 },\n{ kAGPathCloseSubPath, 99, 99 },\n"));
    EXPECT_EQ((AGPoint{1, 1}), closed.path.GetPoints().Last());
}

TEST(AGPathResourceText, EveryBlockThatReads)
{
    // Four blocks, of which "Two" breaks at an unknown word in its second row. It must vanish
    // whole, its valid move included, and reading must pick up again at "Three", which leaves
    // three paths. The word "static" in a comment and in the unfinished last line must not produce
    // a path.
    std::string const text = "// Buttons\n" + Block("One", "{ kAGPathMove, 0, 0 },\n{ kAGPathLine, 1, 0 },\n") +
                             "\n// a static comment before the next block\n" +
                             Block("Two", "{ kAGPathMove, 0, 0 },\n{ kAGPathBogus, 1, 0 },\n") +
                             Block("Three", "{ kAGPathMove, 0, 0 },\n{ kAGPathQuadBezier, 1, 1 },\n"
                                            "{ kAGPathQuadBezier, 2, 0 },\n") +
                             Block("One", "{ kAGPathMove, 5, 5 },\n{ kAGPathLine, 6, 6 },\n") + "static trailing";
    ATObjectArray<AGPathGeneric> paths;
    paths.Push(new AGPathGeneric());  // what the array held is deleted
    AGPathGenericHelpers::BuildPathsFromTextExternalDescription(&paths, AKString(text));
    // Fatal on a wrong count, because the lines below index up to paths[2].
    ASSERT_EQ(3u, paths.Count());
    EXPECT_EQ("One.path", Name(*paths[0]));
    EXPECT_EQ("Three.path", Name(*paths[1]));
    EXPECT_EQ((std::vector<int32_t>{M, Q, Q}), Types(*paths[1]));
    EXPECT_EQ("One.path", Name(*paths[2]));  // duplicates are all kept
    EXPECT_EQ((AGPoint{6, 6}), paths[2]->GetPoints().Last());

    // Empty text still empties the array, so the three paths from the first call must be gone.
    AGPathGenericHelpers::BuildPathsFromTextExternalDescription(&paths, AKString());
    EXPECT_EQ(0u, paths.Count());
    paths.DeleteAllObjects();
}

TEST(AGPathResourceText, CompiledLists)
{
    // Opened before any list is read, so the line count at the end covers every read in this test.
    LogCapture log;
    // With the count 0xFFFFFFFF the closing type 0 record is what ends the read; a list passed
    // that way must contain a stop.
    AGPathElementInt const arrow[] = {{M, 0, 0}, {L, 10, 5}, {L, 0, 10}, {Z, 0, 0}, {0, 0, 0}};
    // One cubic curve takes three records. The line to (9, 9) stands behind the negative type and
    // would show up as an extra L if the read ran past it.
    AGPathElement const curve[] = {{M, 0, 0}, {C, 0, 1.5f}, {C, 1, 1.5f}, {C, 1, 0}, {-1, 0, 0}, {L, 9, 9}};
    AGPathElementInt const stopFirst[] = {{0, 0, 0}};
    // Has no stop record, so it may be read only with its count of 3.
    AGPathElementInt const odd[] = {{M, 0, 0}, {7, 3, 3}, {L, 1, 1}};
    struct Case {
        char const* what;
        // A callable for each case, since the lists have two record types and one table column
        // could not hold both kinds of array.
        std::function<bool(AGPathGeneric*)> read;
        bool ok;
        std::vector<int32_t> types;
    };
    // Unlike the text reader, which accepts input with no block, the list reader returns false
    // when it gets no element: count 0, a stop first and a null list all fail.
    Case const cases[] = {
        {"ended by a stop",
         [&](AGPathGeneric* p) { return AGPathGenericHelpers::BuildPathFromExternalDescription(p, arrow, 0xFFFFFFFF); },
         true,
         {M, L, L, Z}},
        {"counted, stop not reached",
         [&](AGPathGeneric* p) { return AGPathGenericHelpers::BuildPathFromExternalDescription(p, arrow, 2); },
         true,
         {M, L}},
        {"float records ended by a negative type",
         [&](AGPathGeneric* p) { return AGPathGenericHelpers::BuildPathFromExternalDescription(p, curve, 0xFFFFFFFF); },
         true,
         {M, C, C, C}},
        {"count 0",
         [&](AGPathGeneric* p) { return AGPathGenericHelpers::BuildPathFromExternalDescription(p, arrow, 0); },
         false,
         {}},
        {"a stop first",
         [&](AGPathGeneric* p) {
             return AGPathGenericHelpers::BuildPathFromExternalDescription(p, stopFirst, 0xFFFFFFFF);
         },
         false,
         {}},
        {"no list",
         [&](AGPathGeneric* p) {
             // The cast gives the null pointer a record type; a bare nullptr would not say which
             // kind of list is meant.
             return AGPathGenericHelpers::BuildPathFromExternalDescription(
                 p, static_cast<AGPathElement const*>(nullptr), 3);
         },
         false,
         {}},
        {"an unknown type in a counted list is skipped",
         [&](AGPathGeneric* p) { return AGPathGenericHelpers::BuildPathFromExternalDescription(p, odd, 3); },
         true,
         {M, L}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        AGPathGeneric path;
        // The rectangle puts M, L, L, L, Z in the path beforehand. Cases expecting an empty list
        // thus show that a failed read also removes the old elements.
        path.AddRect(AGRect{0, 0, 1, 1}, false);  // cleared first
        EXPECT_EQ(c.ok, c.read(&path));
        EXPECT_EQ(c.types, Types(path));
    }
    AGPathGeneric path;
    AGPathGenericHelpers::BuildPathFromExternalDescription(&path, curve, 0xFFFFFFFF);
    EXPECT_EQ((AGPoint{0, 1.5}), path.GetPoints()[1]);
    // Exactly one line also means that the empty and null lists failed without logging. It is
    // fatal because the next line indexes the first entry.
    ASSERT_EQ(1u, log.Lines().size());  // the type 7 record
    EXPECT_NE(std::string::npos, log.Lines()[0].find("-2989"));
}

TEST(AGPathResourceText, WriterFormAndRoundTrip)
{
    AGPathGeneric path;
    path.AddRect(AGRect{0, 0, 10.4, 5}, false);
    path.StartSubPath(AGPoint{-3.5, 2.25});
    // 70000 does not fit in 16 bits, so the integer form shows it as 70000 - 65536 = 4464, while
    // -1 keeps its sign.
    path.AddCubicBezier(AGPoint{1, 70000}, AGPoint{2, -1}, AGPoint{3, 0.125});
    path.SetName("Shape.path");
    std::string const integerText = AGPathGenericHelpers::ConvertPathToTextExternalDescription(path, true).StdString();
    // Padding is part of the expected text. The ".path" ending is left out of the header, since
    // the reader adds it again. -3.5 is written as -3, and the close row holds zeros, which does
    // no harm because the reader ignores a close's numbers.
    EXPECT_EQ("static const AGPathElementInt kPathExtdesc_Shape[] = {\n"
              "{ kAGPathMove,              0,      0 },\n"
              "{ kAGPathLine,             10,      0 },\n"
              "{ kAGPathLine,             10,      5 },\n"
              "{ kAGPathLine,              0,      5 },\n"
              "{ kAGPathCloseSubPath,      0,      0 },\n"
              "{ kAGPathMove,             -3,      2 },\n"
              "{ kAGPathCubicBezier,       1,   4464 },\n"
              "{ kAGPathCubicBezier,       2,     -1 },\n"
              "{ kAGPathCubicBezier,       3,      0 },\n"
              "};\n",
              integerText);
    std::string const floatText = AGPathGenericHelpers::ConvertPathToTextExternalDescription(path, false).StdString();
    // Finding the text at position 0 makes this a prefix check: it fixes the header without "Int",
    // the three decimals and the column widths.
    EXPECT_EQ(0u, floatText.find("static const AGPathElement kPathExtdesc_Shape[] = {\n"
                                 "{ kAGPathMove,               0.000,       0.000 },\n"
                                 "{ kAGPathLine,              10.400,       0.000 },\n"));

    for (bool integer : {true, false}) {
        SCOPED_TRACE(integer ? "integer form" : "float form");
        Read const read =
            ReadBlock(AGPathGenericHelpers::ConvertPathToTextExternalDescription(path, integer).StdString());
        EXPECT_TRUE(read.ok);
        EXPECT_EQ("Shape.path", Name(read.path));
        EXPECT_EQ(Types(path), Types(read.path));
        std::vector<AGPathPartItem> const parts(path.GetParts().begin(), path.GetParts().end());
        EXPECT_EQ(parts, std::vector<AGPathPartItem>(read.path.GetParts().begin(), read.path.GetParts().end()));
        // The integer form has lost fractions, such as 10.4 written as 10, so points are compared
        // for the float form alone. Its three decimals are enough for each coordinate used here,
        // down to 0.125.
        if (!integer) {
            EXPECT_EQ(path.GetPoints(), read.path.GetPoints());
        }
    }

    // An unnamed path gets the placeholder NAME so that its header can still be read. The round
    // trip therefore does not restore the missing name but yields "NAME.path".
    AGPathGeneric unnamed;
    unnamed.AddSegment(AGPoint{0, 0}, AGPoint{1, 1});
    std::string const text = AGPathGenericHelpers::ConvertPathToTextExternalDescription(unnamed, true).StdString();
    EXPECT_EQ(0u, text.find("static const AGPathElementInt kPathExtdesc_NAME[] = {\n"));
    EXPECT_EQ("NAME.path", Name(ReadBlock(text).path));
}

}  // namespace

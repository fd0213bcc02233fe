// Document types: registration, look-ups, file versions and the allowed root
// classes of each type.

#include "tree/objects/AKClassArray.h"
#include "engine/documents/QVDocumentTypeInfo.h"
#include "engine/documents/QVDocumentTypeMgr.h"
#include "tests/tree/fixtures/TreeTestClasses.h"

#include <gtest/gtest.h>

namespace {

constexpr unsigned int kBinSignature = 0x5442494E;  // 'TBIN'

// A second type with one root class and three empty slots. Its number 2 matches its place when
// registered after the score type.
QVDocumentTypeInfo BinaryType()
{
    QVDocumentTypeInfo info(2, "Binary", "qvb", AKClassID("tstFold"), kAKNullClassID, kAKNullClassID, kAKNullClassID);
    // The binary signature comes on top of the text one: "Binary" still answers as the XML
    // signature.
    info.SetBinaryForm(kBinSignature);
    return info;
}

TEST(QVDocumentTypeInfoTest, ScoreIsTheXmlTypeWithThreeFolders)
{
    QVDocumentTypeInfo const& score = kQVDocumentInfoScore;
    EXPECT_EQ(score.GetType(), 1u);
    EXPECT_FALSE(score.IsBinary());
    EXPECT_EQ(score.GetBinSignature(), 0u);
    EXPECT_EQ(score.GetXmlSignature().StdString(), "Score");
    EXPECT_EQ(score.GetFileExtension().StdString(), "qvd");
    EXPECT_EQ(score.GetRootClassID(0), AKClassID("foldTmp"));
    EXPECT_EQ(score.GetRootClassID(1), AKClassID("foldCrs"));
    EXPECT_EQ(score.GetRootClassID(2), AKClassID("foldSeq"));
    EXPECT_TRUE(score.GetRootClassID(3).IsNull());
    // Slots run from 0 to 3. Slot 3 is merely empty, while index 4 lies past the end and must also
    // give a null class ID.
    EXPECT_TRUE(score.GetRootClassID(4).IsNull());

    QVDocumentTypeInfo const& empty = kQVNullDocumentTypeInfo;
    EXPECT_EQ(empty.GetType(), 0u);
    EXPECT_TRUE(empty.GetXmlSignature().IsEmpty());
    EXPECT_TRUE(empty.GetRootClassID(0).IsNull());
}

TEST(QVDocumentTypeInfoTest, RootClassesSkipEmptyAndUnknownSlots)
{
    QVDocumentTypeInfo info(1, "T", "t", AKClassID("tstItem"), kAKNullClassID, AKClassID("nope"), AKClassID("tstFold"));
    // Starts with a class that is not expected, so the comparison also proves that the call
    // replaces the content instead of adding to it.
    AKClassArray classes{AKObject::_Class()};
    info.GetAuthoChildClasses(&classes);
    // Of the four slots, the null one and the unregistered "nope" drop out, and the other two keep
    // their slot order.
    EXPECT_EQ(classes, (AKClassArray{TestItem::_Class(), TestFolder::_Class()}));

    // The engine's folders are not registered in this program.
    kQVDocumentInfoScore.GetAuthoChildClasses(&classes);
    EXPECT_TRUE(classes.IsEmpty());
}

TEST(QVDocumentTypeMgrTest, TypesAreNumberedInRegistrationOrder)
{
    // A local manager, so the registrations here do not reach the shared one that documents use.
    QVDocumentTypeMgr types;
    EXPECT_EQ(types.CountDocumentTypes(), 0u);
    EXPECT_FALSE(types.IsValidDocumentType(1));
    // Addresses are compared: a failed look-up returns a reference to the one null info, which
    // callers can recognise by its address.
    EXPECT_EQ(&types.GetDocumentTypeInfo(1), &kQVNullDocumentTypeInfo);

    types.RegisterDocumentTypeInfo(kQVDocumentInfoScore);
    types.RegisterDocumentTypeInfo(BinaryType());
    ASSERT_EQ(types.CountDocumentTypes(), 2u);
    EXPECT_FALSE(types.IsValidDocumentType(0));
    EXPECT_TRUE(types.IsValidDocumentType(2));
    EXPECT_FALSE(types.IsValidDocumentType(3));
    EXPECT_EQ(types.GetDocumentTypeInfo(2).GetXmlSignature().StdString(), "Binary");
    // Numbers start at 1, so 0 is as invalid as 3, the first number past the end. The -1 below
    // becomes the largest unsigned value and must not wrap into the valid range.
    EXPECT_EQ(&types.GetDocumentTypeInfo(0), &kQVNullDocumentTypeInfo);
    EXPECT_EQ(&types.GetDocumentTypeInfo(3), &kQVNullDocumentTypeInfo);
    EXPECT_EQ(&types.GetDocumentTypeInfo(static_cast<unsigned int>(-1)), &kQVNullDocumentTypeInfo);

    EXPECT_EQ(types.GetTypeFromXmlFileSignature("Score"), 1u);
    // Signatures and extensions are matched with their case, and an empty text finds no type.
    EXPECT_EQ(types.GetTypeFromXmlFileSignature("score"), 0u);
    EXPECT_EQ(types.GetTypeFromXmlFileSignature(""), 0u);
    EXPECT_EQ(types.GetTypeFromFileExtension("qvb"), 2u);
    EXPECT_EQ(types.GetTypeFromFileExtension("QVD"), 0u);
    EXPECT_EQ(types.GetTypeFromFileExtension(""), 0u);
    EXPECT_EQ(types.GetTypeFromBinFileSignature(kBinSignature), 2u);
    // The score type reports a binary signature of 0 because it has none, so a search for 0 must
    // not return it.
    EXPECT_EQ(types.GetTypeFromBinFileSignature(0), 0u);
    EXPECT_EQ(types.GetTypeFromBinFileSignature(0x58585858), 0u);

    // No test for duplicates: the first one answers.
    types.RegisterDocumentTypeInfo(kQVDocumentInfoScore);
    EXPECT_EQ(types.CountDocumentTypes(), 3u);
    EXPECT_EQ(types.GetTypeFromXmlFileSignature("Score"), 1u);

    AKClassArray classes;
    types.GetDocumentTypeInfo(2).GetAuthoChildClasses(&classes);
    EXPECT_EQ(classes, (AKClassArray{TestFolder::_Class()}));
    // Type 9 yields the null info, whose empty slots clear the folder class left in the array by
    // the previous call.
    types.GetDocumentTypeInfo(9).GetAuthoChildClasses(&classes);
    EXPECT_TRUE(classes.IsEmpty());
}

TEST(QVDocumentTypeMgrTest, FileVersions)
{
    QVDocumentTypeMgr types;
    // Nothing set up: every version is accepted.
    EXPECT_TRUE(types.CheckDocumentFileVersionSupported(0));
    // An arbitrary high number, to show that no upper limit applies before the setup either.
    EXPECT_TRUE(types.CheckDocumentFileVersionSupported(77));

    types.SetupDocumentsFileSignatureAndVersions(kQVDocumentsFileSignature, kQVDocumentsFileVersion,
                                                 kQVDocumentsFileOldestVersion);
    EXPECT_EQ(types.GetDocumentsFileSignature(), 0x504C5941u);
    // Versions are accepted from the oldest to the current one, both included. Here that leaves 2
    // alone: 0 and 1 are too old, and 3 is newer than the program knows.
    for (unsigned int version : {0u, 1u, 3u})
        EXPECT_FALSE(types.CheckDocumentFileVersionSupported(version)) << version;
    EXPECT_TRUE(types.CheckDocumentFileVersionSupported(2));

    // An oldest version of 0 means the current one.
    types.SetupDocumentsFileSignatureAndVersions(kQVDocumentsFileSignature, 5, 0);
    // With a current version of 5 and an oldest of 0, the stored oldest becomes 5, so 4 is
    // refused. Taken literally, 0 would have let it in.
    EXPECT_EQ(types.GetDocumentsFileOldestVersion(), 5u);
    EXPECT_FALSE(types.CheckDocumentFileVersionSupported(4));
    EXPECT_TRUE(types.CheckDocumentFileVersionSupported(5));
}

}  // namespace

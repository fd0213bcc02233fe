// QVDocumentTypeInfo: one document type and its allowed root classes.

#include "engine/documents/QVDocumentTypeInfo.h"

#include "tree/objects/AKClass.h"
#include "tree/objects/AKClassArray.h"

// Holds the facts of one document type and turns its root class IDs into classes on request. A
// description built here is in the XML form until SetBinaryForm changes it. The two shared
// descriptions are statics inside functions, built at the first call, so code that runs during
// program start can use them whatever order the globals are built in.
QVDocumentTypeInfo::QVDocumentTypeInfo(unsigned int type, AKString const& xmlSignature, AKString const& extension,
                                       AKClassID root1, AKClassID root2, AKClassID root3, AKClassID root4)
    : fType(type), fXmlSignature(xmlSignature), fExtension(extension), fRootClassIDs{root1, root2, root3, root4}
{}

AKClassID QVDocumentTypeInfo::GetRootClassID(unsigned int index) const
{
    return index < kQVDocumentTypeRootClassCount ? fRootClassIDs[index] : kAKNullClassID;
}

void QVDocumentTypeInfo::SetBinaryForm(unsigned int binSignature)
{
    fBinary = true;
    fBinSignature = binSignature;
}

void QVDocumentTypeInfo::GetAuthoChildClasses(AKClassArray* classes) const
{
    classes->Clear();
    for (AKClassID const& id : fRootClassIDs) {
        // Looked up at each call and not kept, so the result follows the classes known at that
        // moment.
        AKClass const* aClass = AKClassOfID(id);
        if (aClass != nullptr)
            classes->Push(aClass);
    }
}

QVDocumentTypeInfo const& QVNullDocumentTypeInfoShared()
{
    static QVDocumentTypeInfo const sEmpty;
    return sEmpty;
}

QVDocumentTypeInfo const& QVDocumentInfoScoreShared()
{
    static QVDocumentTypeInfo const sScore(1, "Score", "qvd", AKClassID("foldTmp"), AKClassID("foldCrs"),
                                           AKClassID("foldSeq"), kAKNullClassID);
    return sScore;
}

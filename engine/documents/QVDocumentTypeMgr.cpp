// QVDocumentTypeMgr: the registered document types and document file versions.

#include "engine/documents/QVDocumentTypeMgr.h"

namespace {

// Keeps the document types in registration order and translates between a type's number and its
// description. Numbers start at 1 so that 0 can stand for no type: GetDocumentTypeInfo takes 1 off
// to index the array, and the look-ups by signature or extension add 1 to the index they find. The
// array has no lock, so registration must be over before other threads look types up.
constexpr unsigned int kReservedTypes = 4;

}  // namespace

QVDocumentTypeMgr QVDocumentTypeMgr::sShared;

QVDocumentTypeMgr::QVDocumentTypeMgr() { fTypes.Reserve(kReservedTypes); }

void QVDocumentTypeMgr::SetupDocumentsFileSignatureAndVersions(unsigned int signature, unsigned int currentVersion,
                                                               unsigned int oldestVersion)
{
    fFileSignature = signature;
    fCurrentVersion = currentVersion;
    // With a current version of 2 and an oldest of 0, the accepted range becomes 2 to 2.
    fOldestVersion = oldestVersion != 0 ? oldestVersion : currentVersion;
}

bool QVDocumentTypeMgr::CheckDocumentFileVersionSupported(unsigned int version) const
{
    if (fCurrentVersion == 0)
        return true;
    return fOldestVersion <= version && version <= fCurrentVersion;
}

// The look-ups answer with the position, not with info.GetType(), so types have to be registered
// in the order of their own numbers: the score type, number 1, goes first.
void QVDocumentTypeMgr::RegisterDocumentTypeInfo(QVDocumentTypeInfo const& info) { fTypes.Push(info); }

QVDocumentTypeInfo const& QVDocumentTypeMgr::GetDocumentTypeInfo(unsigned int type) const
{
    return IsValidDocumentType(type) ? fTypes[type - 1] : kQVNullDocumentTypeInfo;
}

bool QVDocumentTypeMgr::IsValidDocumentType(unsigned int type) const { return type >= 1 && type <= fTypes.Count(); }

unsigned int QVDocumentTypeMgr::GetTypeFromBinFileSignature(unsigned int signature) const
{
    // A type that is not binary keeps a binary signature of 0, so without this test 0 would match
    // the first such type.
    if (signature == 0)
        return 0;
    unsigned int index;
    if (!fTypes.FindIf([signature](QVDocumentTypeInfo const& info) { return info.GetBinSignature() == signature; },
                       &index))
        return 0;
    return index + 1;
}

unsigned int QVDocumentTypeMgr::GetTypeFromXmlFileSignature(AKString const& signature) const
{
    if (signature.IsEmpty())
        return 0;
    unsigned int index;
    if (!fTypes.FindIf([&signature](QVDocumentTypeInfo const& info) { return info.GetXmlSignature() == signature; },
                       &index))
        return 0;
    return index + 1;
}

unsigned int QVDocumentTypeMgr::GetTypeFromFileExtension(AKString const& extension) const
{
    if (extension.IsEmpty())
        return 0;
    unsigned int index;
    if (!fTypes.FindIf([&extension](QVDocumentTypeInfo const& info) { return info.GetFileExtension() == extension; },
                       &index))
        return 0;
    return index + 1;
}

// AKObjectFolderRoot: the root folder and its allowed child classes.

#include "tree/objects/AKObjectFolderRoot.h"

#include "tree/AKEngineServices.h"

// Keeps the classes allowed under the root as a null-terminated array, which
// akmGetAuthoChildClasses hands out without copying. Both constructors and the document-type setup
// go through SetupRootAuthoChildClasses. Each setup rebuilds the array, so a pointer obtained
// earlier must not be used afterwards.
AKObjectFolderRoot::AKObjectFolderRoot() : AKObject(0)
{
    AKClassArray allowed;
    if (AKObject::_Class() != nullptr)
        allowed.Push(AKObject::_Class());
    SetupRootAuthoChildClasses(allowed);
}

AKObjectFolderRoot::AKObjectFolderRoot(AKClassArray const& allowed) : AKObject(0)
{
    SetupRootAuthoChildClasses(allowed);
}

void AKObjectFolderRoot::SetupRootAuthoChildClasses(AKClassArray const& allowed)
{
    // Null entries would end the null-terminated list early: they are left out.
    fAuthoChildClasses.Clear();
    // One extra place is for the closing null.
    fAuthoChildClasses.Reserve(allowed.Count() + 1);
    for (AKClass const* aClass : allowed) {
        if (aClass != nullptr)
            fAuthoChildClasses.Push(aClass);
    }
    fAuthoChildClasses.Push(nullptr);
}

void AKObjectFolderRoot::SetupRootAuthoChildClassesFromDocumentType(unsigned int documentType)
{
    AKClassArray allowed;
    AKEngineServices::Get().GetAuthoChildClasses(documentType, &allowed);
    SetupRootAuthoChildClasses(allowed);
}

AKClass const** AKObjectFolderRoot::akmGetAuthoChildClasses() const
{
    // A count of 1 is the closing null alone, so an empty list is reported as null.
    if (fAuthoChildClasses.Count() <= 1)
        return nullptr;
    return const_cast<AKClass const**>(fAuthoChildClasses.Data());
}

// AKClass: creating, copying, saving, re-reading and deleting objects
// through their class.

#include "tree/objects/AKClass.h"

#include "foundation/text/AKArgs.h"
#include "tree/objects/AKClassMgr.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/files/AKFile.h"
#include "foundation/files/ATNumbersLow.h"
#include "foundation/system/AKLog.h"
#include "tree/objects/AKObject.h"
#include "foundation/system/AKStatus.h"
#include "foundation/values/AKValueTyped.h"

namespace {

// Status of the last creation; meaningful on the main thread only.
int sErrorNew = 0;

// Written by WriteObjectToDictionary and read by NewObjectFromDictionary; a changed key would make
// stored dictionaries unreadable.
char const* const kClassKey = "Class";

}  // namespace

int AKClass::GetErrorNew() { return sErrorNew; }

// Lets a creator record its status and answer null in one statement. GetErrorNew then gives that
// status until the next creation fails or succeeds.
AKObject* AKClass::FailNew(int status)
{
    sErrorNew = status;
    return nullptr;
}

// Steps shared by the creators: the class of the ID, its creator, the context.
AKObject* AKClass::CreateObject(AKContextObject const* context, AKClassID id)
{
    // The null ID ends here too, so a dictionary whose class entry gives no string is reported as
    // an unknown class.
    AKClass const* aClass = AKClassMgr::sShared.GetClassOfID(id);
    if (aClass == nullptr)
        return FailNew(AKLogError(kAKErrorObjectNewUnknownClass, "Can't create object, class <%s> is unknown",
                                  id.GetName().c_str()));
    if (aClass->fCreator == nullptr)
        return FailNew(AKLogError(kAKErrorObjectNewAbstractClass, "Can't create object, class <%s> is abstract",
                                  id.GetName().c_str()));
    AKObject* object = aClass->fCreator();
    if (object == nullptr)
        return FailNew(AKLogError(kAKErrorNoMemory, "Can't create object of class <%s>", id.GetName().c_str()));
    // Set before the creators call any akmInit method, so the initialisation can already use the
    // context.
    object->_SetContext(context);
    return object;
}

namespace {

// A failed initialisation leaves nothing behind.
void DeleteUninitialised(AKObject* object)
{
    // Logged first, because the class ID is read from the object about to be deleted.
    AKLogWarning(kAKWarningObjectCantInit, "Can't init object of class <%s>", object->GetClassID().GetName().c_str());
    AKClass::DeleteObject(object);
}

}  // namespace

AKObject* AKClass::NewObjectWithArgs(AKContextObject const* context, AKClassID id, char const* format, va_list args)
{
    AKObject* object = CreateObject(context, id);
    if (object == nullptr)
        return nullptr;
    // The arguments start with the class name: ID "track" with format "-name:%s" and "A" gives
    // "track -name:A". A null format leaves just "track " and `args` is not read.
    AKString text;
    text.Assignf("%s ", id.GetName().c_str());
    if (format != nullptr) {
        va_list copy;
        // Formatting uses up a va_list, so it works on a copy and the caller's `args` stays
        // usable.
        va_copy(copy, args);
        text.Appendv(format, copy);
        va_end(copy);
    }
    int status = object->akmInitWithArgs(AKArgs(text, true));
    if (status != 0) {
        DeleteUninitialised(object);
        return FailNew(status);
    }
    // A name given in the arguments ("-name:") wins over the class's display name.
    object->akmSetDefaultName(object->GetClass()->GetDisplayName());
    sErrorNew = 0;
    return object;
}

// Reads what WriteObjectToFile wrote, in the same order: family ID, class ID, then the object's
// own data. The family ID is read to get past its 8 bytes; the class ID alone picks the class.
AKObject* AKClass::NewObjectFromFile(AKContextObject const* context, AKFile const& file, AKReadKind kind)
{
    AKClassID familyID;
    AKClassID classID;
    int status = AKFileReadAKClassID(file, &familyID);
    if (status == 0)
        status = AKFileReadAKClassID(file, &classID);
    if (status != 0)
        return FailNew(status);
    AKObject* object = CreateObject(context, classID);
    if (object == nullptr)
        return nullptr;
    status = object->akmInitFromFile(file, kind);
    if (status != 0) {
        DeleteUninitialised(object);
        return FailNew(status);
    }
    sErrorNew = 0;
    return object;
}

AKObject* AKClass::NewObjectFromDictionary(AKContextObject const* context, AKDictionary const& dictionary,
                                           AKReadKind kind)
{
    AKObject* object = CreateObject(context, AKValueGetasAKClassID(dictionary.GetValue(kClassKey)));
    if (object == nullptr)
        return nullptr;
    int status = object->akmInitFromDictionary(dictionary, kind);
    if (status != 0) {
        DeleteUninitialised(object);
        return FailNew(status);
    }
    sErrorNew = 0;
    return object;
}

// Copies by writing the object to a memory stream and reading it back, so the copy holds what
// akmWriteToFile saves and akmInitFromFile restores. AKReadKind::Copy tells the object that it is
// being copied.
AKObject* AKClass::NewObjectFromOriginal(AKContextObject const* context, AKObject const* source)
{
    if (source == nullptr)
        return FailNew(AKLogError(-1, "Can't copy a null object"));
    AKFile stream(kAKFileModeMemoryStream);
    int status = stream.CreateForReadWrite();
    if (status == 0)
        status = WriteObjectToFile(source, stream);
    // Back to the start, or the read would begin after the data just written.
    if (status == 0)
        status = stream.SetPos(0);
    AKObject* copy = status == 0 ? NewObjectFromFile(context, stream, AKReadKind::Copy) : FailNew(status);
    // Reached on failure as well, so the stream is closed on each path that opened it.
    stream.Close();
    return copy;
}

// Stops at the first error and does not take back bytes already written. Any change to the order
// of the two IDs must also be made in NewObjectFromFile and ReinitObjectFromFile.
int AKClass::WriteObjectToFile(AKObject const* object, AKFile& file)
{
    if (object == nullptr)
        return AKLogError(-1, "Can't write a null object");
    int status = AKFileWriteAKClassID(file, object->GetFamilyID());
    if (status == 0)
        status = AKFileWriteAKClassID(file, object->GetClassID());
    if (status == 0)
        status = object->akmWriteToFile(file);
    return status;
}

int AKClass::WriteObjectToDictionary(AKObject const* object, AKDictionary& dictionary)
{
    if (object == nullptr)
        return AKLogError(-1, "Can't write a null object");
    int status = dictionary.SetValue(kClassKey, AKValueSetasAKClassID(object->GetClassID()));
    if (status == 0)
        status = object->akmWriteToDictionary(dictionary);
    return status;
}

int AKClass::ReinitObjectFromFile(AKObject* object, AKFile const& file)
{
    if (object == nullptr)
        return AKLogError(-1, "Can't reinit a null object");
    AKClassID familyID;
    AKClassID classID;
    int status = AKFileReadAKClassID(file, &familyID);
    if (status == 0)
        status = AKFileReadAKClassID(file, &classID);
    // Both IDs must match before the object is touched: data of another class would be read in the
    // wrong layout. A mismatch leaves the object unchanged, but the file has moved on by 16 bytes.
    if (status == 0 && (familyID != object->GetFamilyID() || classID != object->GetClassID()))
        status = -1;
    if (status == 0)
        status = object->akmInitFromFile(file, AKReadKind::Reread);
    if (status == 0)
        return 0;
    // Unlike a failed creation, this keeps the object, which still belongs to the caller, and
    // leaves GetErrorNew unchanged. The name logged is the one read from the file, empty if that
    // read failed.
    AKLogWarning(kAKWarningObjectCantReinit, "Can't reinit object of class <%s>", classID.GetName().c_str());
    return status;
}

// A null object is accepted, as delete does nothing on null.
void AKClass::DeleteObject(AKObject* object) { delete object; }

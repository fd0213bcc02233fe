// AKTreeSelModelMgr: creating, finding, renaming and removing models.

#include "tree/selection/AKTreeSelModelMgr.h"

#include "foundation/values/AKStamps.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreeSelWithNode.h"

namespace {

constexpr unsigned int kReservedModels = 40;

}  // namespace

AKTreeSelModelMgr AKTreeSelModelMgr::sShared;

AKTreeSelModelMgr::AKTreeSelModelMgr() : fChangeStamp(kAKNullStampVers) { fModels.Reserve(kReservedModels); }

AKTreeSelModelMgr::~AKTreeSelModelMgr() { RemoveAllModels(); }

// Dropping the cached IDs makes GetModelIDs gather them again on its next call. Renaming leaves
// the IDs alone, so RenameModel moves the stamp without coming here.
void AKTreeSelModelMgr::ListChanged()
{
    fModelIDs.Clear();
    ++fChangeStamp;
}

void AKTreeSelModelMgr::RegisterDirectAccess(AKTreeSelModel* model)
{
    if (!fDirectAccess)
        return;
    if (!fDirectAccessTable.SetAccess(model->GetModelID(), model)) {
        // An ID beyond the table: look-ups walk the list from now on.
        fDirectAccess = false;
        fDirectAccessTable.Clear();
    }
}

AKTreeSelModel* AKTreeSelModelMgr::CreateModel(AKString const& name)
{
    AKTreeSelModel* model = new AKTreeSelModel(name);
    fModels.Push(model);
    RegisterDirectAccess(model);
    ListChanged();
    return model;
}

AKTreeSelModel* AKTreeSelModelMgr::DropModel(AKTreeSelModel* model)
{
    RemoveModel(model);
    return nullptr;
}

AKTreeSelModel* AKTreeSelModelMgr::CreateModelWithObject(AKTree* tree, AKObject const* object, AKString const& name)
{
    if (tree == nullptr || object == nullptr)
        return nullptr;
    AKTreeSelModel* model = CreateModel(name);
    // The model is already in the list here, so a failed copy has to take it out again; the stamp
    // then moves twice, once for the creation and once for the removal.
    if (tree->WriteTreeSelToCache(model, AKTreeSelWithObject(tree, object)) != 0)
        return DropModel(model);
    return model;
}

AKTreeSelModel* AKTreeSelModelMgr::CreateModelWithObjects(AKTree* tree, ATObjectArray<AKObject> const& objects,
                                                          AKString const& name)
{
    if (tree == nullptr || objects.IsEmpty())
        return nullptr;
    AKTreeSelModel* model = CreateModel(name);
    if (tree->WriteTreeSelToCache(model, AKTreeSelWithObjects(tree, objects)) != 0)
        return DropModel(model);
    return model;
}

AKTreeSelModel* AKTreeSelModelMgr::GetModelByID(AKModelID modelID) const
{
    // While the table is on, every listed model has been entered in it, so its answer is final and
    // the list is not walked.
    if (fDirectAccess)
        return fDirectAccessTable.GetAccess(modelID);
    if (modelID == kAKNullModelID)
        return nullptr;
    for (AKTreeSelModel* model : fModels) {
        if (model->GetModelID() == modelID)
            return model;
    }
    return nullptr;
}

AKModelIDArray const& AKTreeSelModelMgr::GetModelIDs() const
{
    // An empty cache stands for a stale one: when the list holds models, it is filled again in
    // list order.
    if (fModelIDs.IsEmpty() && !fModels.IsEmpty()) {
        fModelIDs.Reserve(fModels.Count());
        for (AKTreeSelModel const* model : fModels)
            fModelIDs.Push(model->GetModelID());
    }
    return fModelIDs;
}

bool AKTreeSelModelMgr::RenameModel(AKTreeSelModel* model, AKString const& name)
{
    // Looking the ID up and comparing addresses turns away a model that is not in this list. The
    // ID is read from the model first, so the pointer must still be alive.
    if (model == nullptr || GetModelByID(model->GetModelID()) != model)
        return false;
    if (!model->SetModelName(name))
        return false;
    ++fChangeStamp;
    return true;
}

bool AKTreeSelModelMgr::RemoveModel(AKTreeSelModel* model)
{
    unsigned int index;
    if (model == nullptr || !fModels.Find(model, &index))
        return false;
    fModels.Remove(index);
    // The table entry goes before the delete, since its ID is read from the model.
    if (fDirectAccess)
        fDirectAccessTable.ClearAccess(model->GetModelID());
    ListChanged();
    delete model;
    return true;
}

bool AKTreeSelModelMgr::RemoveAllModels()
{
    if (fModels.IsEmpty())
        return false;
    // Counting from Count() down to 1 and using i - 1 keeps the unsigned index from wrapping below
    // zero: three models are deleted as 2, 1, 0.
    for (unsigned int i = fModels.Count(); i > 0; --i)
        delete fModels[i - 1];
    fModels.Clear();
    fDirectAccessTable.Clear();
    ListChanged();
    return true;
}

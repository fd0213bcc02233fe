#pragma once

// A GL object name shared by reference count between the values that use
// it (paths share display lists, images share textures). The count starts
// at 1 with the maker's reference; the last Release deletes the object,
// whose destructor deletes the GL object. Main thread only: plain counts.

template <class T>
class AGLSharedObject
{
public:
    explicit AGLSharedObject(T name) : fName(name) {}
    AGLSharedObject(AGLSharedObject const&) = delete;
    AGLSharedObject& operator=(AGLSharedObject const&) = delete;
    virtual ~AGLSharedObject() = default;

    T GetName() const { return fName; }
    int GetRefCount() const { return fRefCount; }

    void Retain() { ++fRefCount; }
    void Release()
    {
        if (--fRefCount == 0)
            delete this;
    }

protected:
    T fName;
    int fRefCount = 1;
};

// Points `held` at `other` (either may be null): the new object retained
// before the old one is released, so that assigning a value's own object to
// it never deletes that object on the way.
template <class S>
void AGLSharedAssign(S*& held, S* other)
{
    if (held == other)
        return;
    if (other != nullptr)
        other->Retain();
    if (held != nullptr)
        held->Release();
    held = other;
}

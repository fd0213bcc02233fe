// Fuzz target: arbitrary bytes read as a binary dictionary file (one 'dict'
// chunk, in both byte orders), from a memory stream. Reading must fail cleanly,
// leaving the dictionary empty, or give a dictionary whose file form is
// stable and that survives walking, copying and keyed look-ups.

#include "foundation/values/AKDictionary.h"
#include "foundation/files/AKFile.h"
#include "foundation/system/AKLog.h"
#include "foundation/values/AKMemoryBlock.h"

#include <cstddef>
#include <cstdint>

namespace {

AKMemoryBlock FileBytes(AKDictionary const& dictionary, unsigned int endianness)
{
    AKFile stream(kAKFileModeMemoryStream);
    stream.SetEndianness(endianness);
    AKMemoryBlock bytes;
    if (stream.CreateForReadWrite() != 0 || dictionary.WriteToFile(stream) != 0)
        __builtin_trap();
    stream.GetMemoryStreamDataBlock(&bytes);
    return bytes;
}

void Exercise(AKDictionary const& dictionary)
{
    // Every stored key, valid path or not, goes through the keyed look-ups.
    AKKeyValueIterator it(dictionary);
    AKString const* key = nullptr;
    AKValue const* value = nullptr;
    unsigned int walked = 0;
    while (it.NextInPlace(&key, &value)) {
        ++walked;
        AKValue copy;
        bool found = dictionary.GetValueCopy(*key, &copy) == 0;
        if (found != (&dictionary.GetValue(*key) != &kAKNullValue) || (!found && !copy.IsEmpty()))
            __builtin_trap();
    }
    if (walked != dictionary.Count())
        __builtin_trap();

    AKDictionary copy(dictionary);
    copy.Merge(dictionary, false);
    if (copy.Count() != dictionary.Count())
        __builtin_trap();
}

// Read in one byte order: fails cleanly or gives a dictionary whose file
// form, written, read back and written again, stays the same.
void ReadAndCheck(uint8_t const* data, size_t size, unsigned int endianness)
{
    AKFile file(data, static_cast<unsigned int>(size));
    file.SetEndianness(endianness);
    if (file.OpenForRead() != 0)
        return;
    AKDictionary dictionary;
    if (dictionary.ReadFromFile(file) != 0) {
        if (!dictionary.IsEmpty())
            __builtin_trap();
        return;
    }
    Exercise(dictionary);

    AKMemoryBlock first = FileBytes(dictionary, endianness);
    AKFile again(first);
    again.SetEndianness(endianness);
    AKDictionary reread;
    if (again.OpenForRead() != 0 || reread.ReadFromFile(again) != 0)
        __builtin_trap();
    if (!FileBytes(reread, endianness).IsEqual(first))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static bool sMuted = (AKLogErrorMute(), true);
    (void)sMuted;
    if (size > 0xFFFFFFFFu)
        return 0;
    for (unsigned int endianness : {kAKFileEndianLittle, kAKFileEndianBig})
        ReadAndCheck(data, size, endianness);
    return 0;
}

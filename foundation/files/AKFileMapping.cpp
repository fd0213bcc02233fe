// Read-only mappings of regions of a file (AKFileMmap). Disk files are
// mapped by the system; memory streams only hand out addresses into their
// bytes. Every mapping is listed so that it can be found by its address and
// released with the file.

#include "foundation/files/AKFile.h"

#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

AKFileMmap::AKFileMmap(AKFile const& file) : fFile(file) {}

// UnmapAll asks fFile whether it is a memory stream, so the file must still exist when this runs.
AKFileMmap::~AKFileMmap() { UnmapAll(); }

unsigned long long AKFileMmap::GetSysPageSize()
{
    static unsigned long long const sPageSize = [] {
        long size = ::sysconf(_SC_PAGESIZE);
        return size > 0 ? static_cast<unsigned long long>(size) : 4096ull;
    }();
    return sPageSize;
}

// Looked up once per process. A file that can't be opened or parsed leaves 0, which is below a
// page and so gives the 2 MiB default. The mask test accepts 2097152 (ANDed with 2097151 it gives
// 0) and refuses 3145728.
unsigned long long AKFileMmap::GetLargePageSize()
{
    static unsigned long long const sLargePageSize = [] {
        unsigned long long size = 0;
        if (std::FILE* const f = std::fopen("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size", "r")) {
            if (std::fscanf(f, "%llu", &size) != 1)
                size = 0;
            std::fclose(f);
        }
        // Any power of two of at least a page serves; 2 MiB is the usual one.
        bool const usable = size >= GetSysPageSize() && (size & (size - 1)) == 0;
        return usable ? size : 2ull * 1024 * 1024;
    }();
    return sLargePageSize;
}

void AKFileMmap::PrepareForRead(void const* address, unsigned long long length)
{
    if (address == nullptr || length == 0)
        return;
    // madvise wants a start on a page boundary, so the start is rounded down and the length grows
    // to match. With 4096-byte pages, address 0x12345 and length 0x100 give start 0x12000, end
    // 0x12445 and an advised length of 0x445.
    auto const first = reinterpret_cast<std::uintptr_t>(address) & ~(GetSysPageSize() - 1);
    auto const end = reinterpret_cast<std::uintptr_t>(address) + length;
    void* const start = reinterpret_cast<void*>(first);
    // Systems older than the populating advice still read ahead on the other.
    if (::madvise(start, end - first, MADV_POPULATE_READ) != 0)
        ::madvise(start, end - first, MADV_WILLNEED);
}

// Matches only the exact address that Map returned; an address further inside a mapping is not
// found. On failure the index becomes 0xFFFFFFFF, for which GetItemLength answers 0.
bool AKFileMmap::FindItemByAddress(void const* address, unsigned int* index) const
{
    for (unsigned int i = 0; i < fItems.size(); ++i) {
        if (fItems[i].address == address) {
            if (index)
                *index = i;
            return true;
        }
    }
    if (index)
        *index = 0xFFFFFFFFu;
    return false;
}

unsigned long long AKFileMmap::GetItemLength(unsigned int index) const
{
    return index < fItems.size() ? fItems[index].length : 0;
}

void const* AKFileMmap::Map(unsigned long long offset, unsigned long long length)
{
    errno = 0;
    char const* name = fFile.GetLogName();
    void const* address = nullptr;

    if (fFile.IsMemoryStream()) {
        void const* data = nullptr;
        unsigned long long size = 0;
        fFile.GetMemoryStreamDataPtr(&data, &size);
        // Written as a subtraction because offset + length could wrap: with size 200, offset 100
        // and length 2^64 - 50 the sum would be 50 and pass, while here the length is compared
        // with 100 and refused.
        if (length == 0 || offset > size || length > size - offset) {
            Fail(AKLogErrorWithErrno(kAKErrorFileMmapOutOfBounds, "Can't mmap on file (out of bounds) \"%s\"", name));
            return nullptr;
        }
        // Nothing is copied: the address holds only while the stream's array stays where it is,
        // and a write that grows the stream may move it.
        address = static_cast<unsigned char const*>(data) + offset;
    } else {
        int fd = fFile.GetDescriptor();
        if (fd == -1) {
            Fail(AKLogErrorWithErrno(kAKErrorFileNotOpened, "The file \"%s\" is not opened", name));
            return nullptr;
        }
        // A mapping shows the file: bytes still in a buffered file's window go there first.
        if (int const flushed = fFile.Flush(); flushed != 0) {
            Fail(flushed);
            return nullptr;
        }
        // Flush may have left a value in errno even though it succeeded; the bounds and offset
        // errors below have no failed system call of their own.
        errno = 0;
        struct stat info;
        if (::fstat(fd, &info) != 0) {
            Fail(AKLogErrorWithErrno(kAKErrorFileCantGetInfo, "Can't get size of file \"%s\"", name));
            return nullptr;
        }
        unsigned long long size = static_cast<unsigned long long>(info.st_size);
        if (length == 0 || offset > size || length > size - offset) {
            Fail(AKLogErrorWithErrno(kAKErrorFileMmapOutOfBounds, "Can't mmap on file (out of bounds) \"%s\"", name));
            return nullptr;
        }
        // mmap takes only offsets that are multiples of the page size: with 4096-byte pages 8192
        // is accepted and 5000 refused. The length is free of this rule.
        if (offset % GetSysPageSize() != 0) {
            Fail(AKLogErrorWithErrno(kAKErrorFileMmapBadOffset, "Can't mmap on file (bad offset) \"%s\"", name));
            return nullptr;
        }
        void* mapped =
            ::mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_SHARED, fd, static_cast<off_t>(offset));
        if (mapped == MAP_FAILED) {
            Fail(AKLogErrorWithErrno(kAKErrorFileCantMmap, "Can't mmap on file \"%s\"", name));
            return nullptr;
        }
        address = mapped;
    }

    unsigned int index = 0;
    // Mapping a stream twice at one offset gives the same address, so both share one item that
    // keeps the latest length, and a single Unmap drops it.
    if (FindItemByAddress(address, &index))
        fItems[index].length = length;
    else
        fItems.push_back(Item{address, length});
    fLastError = 0;
    return address;
}

void const* AKFileMmap::MapAll(unsigned long long* size)
{
    errno = 0;
    // Set first, so that every failure below leaves the caller with a size of 0.
    if (size)
        *size = 0;
    char const* name = fFile.GetLogName();
    unsigned long long total = 0;

    if (fFile.IsMemoryStream()) {
        void const* data = nullptr;
        fFile.GetMemoryStreamDataPtr(&data, &total);
    } else {
        int fd = fFile.GetDescriptor();
        if (fd == -1) {
            Fail(AKLogErrorWithErrno(kAKErrorFileNotOpened, "The file \"%s\" is not opened", name));
            return nullptr;
        }
        // A mapping shows the file: bytes still in a buffered file's window go there first.
        if (int const flushed = fFile.Flush(); flushed != 0) {
            Fail(flushed);
            return nullptr;
        }
        errno = 0;
        struct stat info;
        if (::fstat(fd, &info) != 0) {
            Fail(AKLogErrorWithErrno(kAKErrorFileCantGetInfo, "Can't get size of file \"%s\"", name));
            return nullptr;
        }
        total = static_cast<unsigned long long>(info.st_size);
    }
    // An empty file is refused here, since a mapping of zero bytes can't be made.
    if (total == 0) {
        Fail(AKLogErrorWithErrno(kAKErrorFileMmapOutOfBounds, "Can't mmap on file (out of bounds) \"%s\"", name));
        return nullptr;
    }

    // Map measures the file again: if it shrank since the total was taken the call fails, and if
    // it grew only the first total bytes are mapped.
    void const* address = Map(0, total);
    if (address && size)
        *size = total;
    return address;
}

// An unknown address, null included, counts as already released and also returns 0.
int AKFileMmap::Unmap(void const* address)
{
    unsigned int index = 0;
    if (FindItemByAddress(address, &index)) {
        Item item = fItems[index];
        // Later items move down one place, so an index found before this call may now name another
        // item.
        fItems.erase(fItems.begin() + index);
        if (!fFile.IsMemoryStream())
            ::munmap(const_cast<void*>(item.address), static_cast<size_t>(item.length));
    }
    fLastError = 0;
    return 0;
}

// Every address handed out by Map or MapAll is gone from the list afterwards, and those of a disk
// file must no longer be read. For a memory stream only the list is emptied, as the bytes belong
// to the stream.
int AKFileMmap::UnmapAll()
{
    if (!fFile.IsMemoryStream()) {
        for (size_t i = fItems.size(); i > 0; --i)
            ::munmap(const_cast<void*>(fItems[i - 1].address), static_cast<size_t>(fItems[i - 1].length));
    }
    fItems.clear();
    fLastError = 0;
    return 0;
}

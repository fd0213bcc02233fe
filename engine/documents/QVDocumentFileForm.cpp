/*
 * Judges a file by its size and at most its first 512 bytes, so a refusal comes before any
 * parsing. The lead is read and the position reset, then the markup is tested, and the size last.
 */
#include "engine/documents/QVDocumentFileForm.h"

#include "foundation/files/AKFile.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"

#include <algorithm>

namespace {

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether the lead bytes, past a UTF-8 byte-order mark and blanks, reach
// the start of the markup.
bool StartsMarkup(unsigned char const* bytes, unsigned long long count)
{
    unsigned long long at = 0;
    if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        at = 3;
    while (at < count && IsBlank(bytes[at]))
        ++at;
    // After a byte-order mark, 508 blanks put "<" at index 511, the last byte looked at; one more
    // blank and the file is refused, as is an empty one.
    return at < count && bytes[at] == '<';
}

}  // namespace

int QVDocumentCheckXmlFileForm(AKFile const& file, char const* documentName)
{
    unsigned long long size = 0;
    int status = file.RewindGettingSize(&size);
    if (status != 0)
        return status;

    unsigned char lead[kQVDocumentXmlLeadMaxBytes];
    unsigned long long const count = std::min<unsigned long long>(size, sizeof(lead));
    if (count > 0)
        status = file.Read(lead, count);
    // Reset before the verdicts, so that a refused file is also left at its start.
    if (status == 0)
        status = file.SetPos(0);
    if (status != 0)
        return status;
    if (!StartsMarkup(lead, count))
        return AKLogError(kQVErrorDocumentFormatNotRecognized, "The document \"%s\" file-format is not recognized",
                          documentName);
    // An oversized file without markup was already reported as unrecognised; exactly 128 MB
    // passes.
    if (size > kQVDocumentXmlMaxFileSize)
        return AKLogError(kAKErrorFileDataTooBig,
                          "The document \"%s\" is too big to be read (%llu bytes; at most %llu bytes)", documentName,
                          size, kQVDocumentXmlMaxFileSize);
    return 0;
}

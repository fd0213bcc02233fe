#pragma once

// The first look at a document file, before it is read: the XML form is
// read whole and then parsed into a tree many times its size, so a file
// that cannot be a document is refused from its first bytes, and one too
// large to be read within a sensible memory is refused from its size.

class AKFile;

// The largest XML document file that is read (128 MB: tens of thousands of
// objects).
constexpr unsigned long long kQVDocumentXmlMaxFileSize = 128ull << 20;

// How many of its first bytes a file may spend on a byte-order mark and
// blanks before its first markup.
constexpr unsigned int kQVDocumentXmlLeadMaxBytes = 512;

// Checks an opened file before it is read as an XML document: 0 when its
// first bytes, after an optional UTF-8 byte-order mark and blanks, start
// the markup ("<") and it is not larger than kQVDocumentXmlMaxFileSize;
// otherwise kQVErrorDocumentFormatNotRecognized or kAKErrorFileDataTooBig,
// logged with the document's name. The file is left at its start.
int QVDocumentCheckXmlFileForm(AKFile const& file, char const* documentName);

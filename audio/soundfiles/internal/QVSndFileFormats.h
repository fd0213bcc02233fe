#pragma once

// What the libsndfile reader and writer share: the format words of
// libsndfile's major types, the raw sample layouts of its sub-types, and the
// measure of where raw samples start (over virtual I/O on a C stream).

#include "foundation/files/AKFilePath.h"
#include "audio/format/QVAudioFormat.h"
#include "audio/format/QVAudioInfo.h"
#include "audio/format/QVAudioPCMInfo.h"

#include <cstdio>
#include <sndfile.h>

// The format word of a libsndfile major type (the format masked with
// SF_FORMAT_TYPEMASK); the null format for a type the player does not name.
QVAudioFormat QVSndFileGetAudioFormat(int majorType);

// Bits per sample of a sub-type from SF_FORMAT_PCM_S8 to SF_FORMAT_DOUBLE;
// 0 for any other sub-type.
unsigned int QVSndFileGetSubtypeBits(int subtype);

// The raw layout of a WAV or AIFF file whose sub-type is one of the seven
// above, with the byte order of its endian field (the file type's own order
// when the field says "file"); 0 for every other file.
QVAudioPCMInfo QVSndFileGetRawPCMInfo(int format);

// The libsndfile format code that writes a description: major type from the
// format word ("wav", "aif", "aiff", "flac"), sub-type from the PCM info's
// flags and bits (8-bit WAV samples are always the format's unsigned ones;
// AIFF and FLAC keep signed 8-bit), endian field from its byte-order flag. False for an
// invalid description or any part that cannot be made.
bool QVSndFileBuildWriteFormat(QVAudioFileInfo const& info, int* format);

// The byte offset of the first sample of a file, as libsndfile positions its
// stream once seeked to frame 0; -1 when it cannot be measured, does not fit
// in 31 bits, or the `frames` frames of `frameBytes` bytes from there do not
// lie inside the file (a header may announce more than the file holds, and
// the samples are mapped as announced). Only a regular file is opened.
int QVSndFileMeasureRawDataOffset(AKFilePath const& path, unsigned long long frames, unsigned long long frameBytes);

// Whether the header of a raw PCM file opened with that info still announces
// no samples (the zero sizes a recorder writes first and sets at its end)
// while whole frames follow it: a file still being written.
bool QVSndFileHeaderUnfinished(AKFilePath const& path, SF_INFO const& info);

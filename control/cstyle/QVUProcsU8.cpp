// The UTF-8 twins of the C-style interface: each converts its texts to the
// engine's encoding (paths and names keeping every character), calls the
// plain function and converts the text it returns into a string of its own.

#include "foundation/files/AKFileSystemText.h"
#include "foundation/text/AKString.h"
#include "foundation/text/AKStringEncoding.h"
#include "control/cstyle/internal/QVUProcCall.h"
#include "control/cstyle/QVUniversalProcs.h"

namespace {

// An argument converted from UTF-8; null stays null.
class InText
{
public:
    explicit InText(char const* text)
        : mNull(text == nullptr),
          mText(mNull ? AKString()
                      : AKStringCopyWithEncoding(AKString(text), kAKStringEncodingUTF8, kAKStringEncodingMacRoman))
    {}
    char const* c_str() const { return mNull ? nullptr : mText.c_str(); }

private:
    bool mNull;
    AKString mText;
};

// A path or name argument: every character crosses, those Mac Roman lacks as
// path escapes, so the engine reaches the very file named and a name keeps
// the letters it was given.
class InPath
{
public:
    explicit InPath(char const* path)
        : mNull(path == nullptr), mText(mNull ? AKString() : AKEnginePathTextFromSystemText(path))
    {}
    char const* c_str() const { return mNull ? nullptr : mText.c_str(); }

private:
    bool mNull;
    AKString mText;
};

// A result converted to UTF-8 into the twin's own string. A path, or a name,
// comes back with its own characters.
void OutText(AKString* own, char const** output)
{
    if (output == nullptr)
        return;
    *own = AKString(AKSystemTextFromEnginePathText(AKString(*output != nullptr ? *output : "")));
    *output = own->c_str();
}

using InName = InPath;

}  // namespace

extern "C" {

int _QX_newProviderWithSoundU8(char const* path, int* provider)
{
    return _QX_newProviderWithSound(InPath(path).c_str(), provider);
}

int _QX_getProviderParamStringU8(int provider, char const* key, char const** value)
{
    static AKString sValue;
    sValue = AKString();
    int const status = _QX_getProviderParamString(provider, InText(key).c_str(), value);
    OutText(&sValue, value);
    return status;
}

int _QX_newDocumentU8(char const* name, int* document) { return _QX_newDocument(InName(name).c_str(), document); }

int _QX_openDocumentU8(char const* path, int* document) { return _QX_openDocument(InPath(path).c_str(), document); }

int _QX_saveAsDocumentU8(int document, char const* path, unsigned int overwrite)
{
    return _QX_saveAsDocument(document, InPath(path).c_str(), overwrite);
}

int _QX_getDocumentParamStringU8(int document, char const* key, char const** value)
{
    static AKString sValue;
    sValue = AKString();
    int const status = _QX_getDocumentParamString(document, InText(key).c_str(), value);
    OutText(&sValue, value);
    return status;
}

int _QX_setObjectParamStringU8(int document, int node, char const* key, char const* text)
{
    // "name" is the only text an object takes.
    return _QX_setObjectParamString(document, node, InText(key).c_str(), InName(text).c_str());
}

int _QX_getObjectParamStringU8(int document, int node, char const* key, char const** text)
{
    static AKString sText;
    sText = AKString();
    int const status = _QX_getObjectParamString(document, node, InText(key).c_str(), text);
    OutText(&sText, text);
    return status;
}

int _QX_createPlayerU8(int document, char const* name, unsigned int subCount, int* player)
{
    return _QX_createPlayer(document, InName(name).c_str(), subCount, player);
}

int _QX_createAndAttachPlayerU8(int document, int sequence, char const* name, unsigned int subCount, int* player)
{
    return _QX_createAndAttachPlayer(document, sequence, InName(name).c_str(), subCount, player);
}

int _QX_createSequenceU8(int document, char const* name, unsigned int withTrack, int* sequence)
{
    return _QX_createSequence(document, InName(name).c_str(), withTrack, sequence);
}

int _QX_createSequenceWithSoundU8(int document, char const* name, char const* path, int* sequence)
{
    return _QX_createSequenceWithSound(document, InName(name).c_str(), InPath(path).c_str(), sequence);
}

int _QX_createSequenceWithProviderU8(int document, char const* name, unsigned int provider, int* sequence)
{
    return _QX_createSequenceWithProvider(document, InName(name).c_str(), provider, sequence);
}

int _QX_createAndAddSubTrackU8(int document, int sequence, char const* name, int* track)
{
    return _QX_createAndAddSubTrack(document, sequence, InName(name).c_str(), track);
}

int _QX_setPasteboardNameU8(int pasteboard, char const* name)
{
    return _QX_setPasteboardName(pasteboard, InText(name).c_str());
}

int _QX_getPasteboardNameU8(int pasteboard, char const** name)
{
    static AKString sName;
    sName = AKString();
    int const status = _QX_getPasteboardName(pasteboard, name);
    OutText(&sName, name);
    return status;
}

int _QX_loadPasteboardsU8(char const* path) { return _QX_loadPasteboards(InPath(path).c_str()); }

int _QX_savePasteboardsU8(char const* path) { return _QX_savePasteboards(InPath(path).c_str()); }

int _QX_audioBounceU8(int document, char const* path, int channels, int bits, unsigned int overwrite, int blockFrames,
                      double duration, double sampleRate, QXBounceProgressProc progress, intptr_t user)
{
    return _QX_audioBounce(document, InPath(path).c_str(), channels, bits, overwrite, blockFrames, duration, sampleRate,
                           progress, user);
}

int _QX_commandBounceOnTracksU8(int document, int object, char const* path, QXBounceParam const* param)
{
    return _QX_commandBounceOnTracks(document, object, InPath(path).c_str(), param);
}

int _QX_reinitTrackWithSoundU8(int document, int object, char const* path)
{
    return _QX_reinitTrackWithSound(document, object, InPath(path).c_str());
}

int _QX_insertTrackWithSoundU8(int document, int object, char const* path, double soundBegin, double soundEnd,
                               double at)
{
    return _QX_insertTrackWithSound(document, object, InPath(path).c_str(), soundBegin, soundEnd, at);
}

}  // extern "C"

/*
 * Keeps a document's comment texts and master volume as plain fields and leaves loading, saving,
 * comparing, logging and text input to the registry, which the constructor fills with the fields'
 * addresses. Values from a dictionary or a parameters string go through CheckSettings afterwards.
 * The volume moves both ways between these preferences and the document's audio source. The
 * setters and GrabMasterVolume mark the registry modified on a change; defaults, loading and
 * parameters strings do not.
 */
#include "engine/preferences/QVDocPrefs.h"

#include "foundation/system/AKLog.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentAudioSource.h"
#include "engine/preferences/QVPrefsClamp.h"

namespace {

// Room for the members a document may carry one day.
constexpr unsigned int kDocPrefsMemberRoom = 30;

}  // namespace

QVDocPrefs::QVDocPrefs(QVDocument* document) : mDocument(document), mAudioMasterVolume(0.0)
{
    mMembers.Reserve(kDocPrefsMemberRoom);
    // Tag 0 means saved, compared and taken by every dictionary filter. Registration order is also
    // the order of comparison and logging.
    mMembers.RegisterMember("Comment_Title", "Comment.Title", &mCommentTitle, 0);
    mMembers.RegisterMember("Comment_Author", "Comment.Author", &mCommentAuthor, 0);
    mMembers.RegisterMember("Comment_Text", "Comment.Text", &mCommentText, 0);
    mMembers.RegisterMember("Audio_MasterVolume", "Audio.MasterVolume", &mAudioMasterVolume, 0);
}

int QVDocPrefs::SetupDefaults()
{
    mCommentTitle.Clear();
    mCommentAuthor.Clear();
    mCommentText.Clear();
    mAudioMasterVolume = 0.0;
    return CheckSettings();
}

int QVDocPrefs::CheckSettings()
{
    QVPrefsClampReal(&mAudioMasterVolume, kQVDocPrefsMasterVolumeMin, kQVDocPrefsMasterVolumeMax);
    return 0;
}

void QVDocPrefs::CopyFromDefaults(QVDocPrefs const& defaults)
{
    // The template is kept in the preferences file only; new documents use
    // the built-in defaults.
    (void)defaults;
}

bool QVDocPrefs::IsEqual(QVDocPrefs const& other) const { return mMembers.AreEqualMemberValues(other.mMembers); }

int QVDocPrefs::ReadFromDictionary(AKDictionary const& dictionary)
{
    // Defaults come first because a missing key or a value of the wrong kind leaves its field
    // alone, and an earlier value would survive. A stored volume of 20 ends as 12 after the
    // checks.
    SetupDefaults();
    mMembers.ReadFromDictionary(dictionary, 0);
    return CheckSettings();
}

int QVDocPrefs::WriteToDictionary(AKDictionary* dictionary) const
{
    // The registry's write leaves unrelated entries in place, so old keys would stay without this.
    dictionary->Clear();
    return mMembers.WriteToDictionary(dictionary, 0);
}

bool QVDocPrefs::GrabMasterVolume(double volumeDb)
{
    // Clamped before the comparison: with 12 stored, a source at 20 counts as unchanged and the
    // stamp stays put.
    QVPrefsClampReal(&volumeDb, kQVDocPrefsMasterVolumeMin, kQVDocPrefsMasterVolumeMax);
    if (volumeDb == mAudioMasterVolume)
        return false;
    mAudioMasterVolume = volumeDb;
    mMembers.MarkChanged();
    return true;
}

void QVDocPrefs::ApplySomePrefsToDocument() const
{
    // The template has no document, so its source is null and nothing is applied.
    QVDocumentAudioSource* const source = mDocument != nullptr ? mDocument->GetAudioSource() : nullptr;
    if (source != nullptr)
        source->SetMasterVolume(mAudioMasterVolume);
}

bool QVDocPrefs::GrabSomePrefsFromDocument()
{
    QVDocumentAudioSource const* const source = mDocument != nullptr ? mDocument->GetAudioSource() : nullptr;
    return source != nullptr && GrabMasterVolume(source->GetMasterVolume());
}

void QVDocPrefs::LogInfoPrefs() const
{
    AKLog("Document Prefs:\n");
    mMembers.LogDescriptions();
    AKLog("\n");
}

int QVDocPrefs::SetupFromParametersString(char const* text)
{
    if (mMembers.SetupFromParametersString(text))
        CheckSettings();
    return 0;
}

bool QVDocPrefs::SetText(AKString* field, AKString const& text)
{
    if (*field == text)
        return false;
    *field = text;
    mMembers.MarkChanged();
    return true;
}

bool QVDocPrefs::SetCommentTitle(AKString const& title) { return SetText(&mCommentTitle, title); }

bool QVDocPrefs::SetCommentAuthor(AKString const& author) { return SetText(&mCommentAuthor, author); }

bool QVDocPrefs::SetCommentText(AKString const& text) { return SetText(&mCommentText, text); }

#include "app/shell/JCSettingsFile.h"

#include "app/toolkit/JCStrings.h"
#include "foundation/files/AKFileKinds.h"
#include "foundation/files/AKFileReplacement.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"

namespace {

// The toolkit's options with its own saving off.
juce::PropertiesFile::Options WithoutToolkitSaving(juce::PropertiesFile::Options options)
{
    options.doNotSave = true;
    return options;
}

// The file's content, as the toolkit writes it: each value under its name,
// a value that reads as XML kept as an element.
std::string ContentOf(juce::PropertySet& values)
{
    juce::XmlElement doc("PROPERTIES");
    juce::StringPairArray const& properties = values.getAllProperties();
    for (int i = 0; i < properties.size(); ++i) {
        juce::XmlElement* const entry = doc.createNewChildElement("VALUE");
        entry->setAttribute("name", properties.getAllKeys()[i]);
        if (std::unique_ptr<juce::XmlElement> xml = juce::parseXML(properties.getAllValues()[i]))
            entry->addChildElement(xml.release());
        else
            entry->setAttribute("val", properties.getAllValues()[i]);
    }
    return doc.toString().toStdString();
}

// The file the toolkit reads the values from: the settings file, once a
// save of it cut short is completed, or the copy that save kept when it
// can't be. Saves always go to the settings file. An entry that is not a
// regular file is not handed over: the toolkit would open a named pipe and
// wait for a writer, or read a device without end.
juce::File FileToRead(AKFilePath const& path)
{
    if (path.IsEmpty())
        return juce::File();
    AKFilePath copy;
    AKFileCompleteInterruptedSave(path, &copy);
    AKFilePath const read = copy.IsEmpty() ? path : copy;
    char const* kind = nullptr;
    if (AKFileLookRegular(read, &kind) != 0 && kind != nullptr) {
        AKLogError(kAKErrorFileCantOpen, "Can't read the settings file \"%s\": it is %s, not a regular file",
                   read.c_str(), kind);
        return juce::File();
    }
    return AK2JCFilePath(read);
}

}  // namespace

// Saves once the values have stood still for the options' delay.
class JCSettingsFile::Delay : public juce::Timer
{
public:
    explicit Delay(JCSettingsFile& file) : mFile(file) {}
    void timerCallback() override
    {
        stopTimer();
        mFile.SaveIfNeeded();
    }

private:
    JCSettingsFile& mFile;
};

JCSettingsFile::JCSettingsFile(AKFilePath const& path, juce::PropertiesFile::Options options, bool neverSave)
    : juce::PropertiesFile(FileToRead(path), WithoutToolkitSaving(options)), mPath(path),
      mNeverSave(neverSave || path.IsEmpty()), mDelayMs(options.millisecondsBeforeSaving),
      mDelay(std::make_unique<Delay>(*this))
{}

JCSettingsFile::~JCSettingsFile()
{
    mDelay->stopTimer();
    SaveIfNeeded();
}

int JCSettingsFile::SaveIfNeeded()
{
    mDelay->stopTimer();
    if (!needsToBeSaved())
        return 0;
    if (mNeverSave)
        return kAKErrorFileCantWrite;
    std::string const content = ContentOf(*this);
    int const status = AKFileReplaceContent(mPath, content.data(), content.size());
    if (status == 0)
        setNeedsToBeSaved(false);
    return status;
}

void JCSettingsFile::propertyChanged()
{
    juce::PropertiesFile::propertyChanged();
    if (mDelayMs > 0)
        mDelay->startTimer(mDelayMs);
    else if (mDelayMs == 0)
        SaveIfNeeded();
}

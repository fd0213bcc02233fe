// QVLibEnv: the application properties and the welcome banner.

#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/values/AKValue.h"
#include "foundation/values/AKValueTyped.h"
#include "engine/environment/QVLibEnv.h"

#include <string>

// Supplies the program's identity to the log and to property requests. The banner, the name
// property and the version property read the same two constants, so changing one here changes it
// in both places. A request is matched by key, answered into a local value and copied out at the
// end, while the directory answer comes from the standard folder table and is therefore empty
// until that table is resolved.
char const kQVApplicationName[] = "Orvel-Player";
char const kQVApplicationVersion[] = "1.7.0";

namespace {

constexpr unsigned int kBannerReserve = 400;

// The system the program was built for and runs on, as the banner names it.
#if defined(__APPLE__)
constexpr char kPlatformName[] = "MacOS";
#elif defined(_WIN32)
constexpr char kPlatformName[] = "Windows";
#elif defined(__linux__)
constexpr char kPlatformName[] = "Linux";
#else
constexpr char kPlatformName[] = "Unix";
#endif

}  // namespace

void QVLibEnv::LogWelcome()
{
    std::string banner;
    banner.reserve(kBannerReserve);
    banner.append("# ").append(kQVApplicationName).append(" ").append(kQVApplicationVersion).append(" Starts (");
    banner.append(kPlatformName).append(" ");
    banner.append("64 bits Application / ");
    banner.append("64 bits Audio Treatments");
    banner.append(").\n");
    AKLog("\n%s\n", banner.c_str());
}

int QVLibEnv::GetApplicationProperty(AKString const& key, AKValue* value)
{
    AKValue answer;
    int status = 0;
    if (key == AKString("ApplicationName"))
        AKValueSetasAKString(&answer, AKString(kQVApplicationName));
    else if (key == AKString("ApplicationVersion"))
        AKValueSetasAKString(&answer, AKString(kQVApplicationVersion));
    else if (key == AKString("ApplicationDirPath"))
        AKValueSetasAKFilePath(&answer, GetStandardPath(kQVStandardFolderApplication));
    else
        status =
            AKLogError(kQVErrorApplicationUnknownProperty, "Application don't have the property \"%s\"", key.c_str());
    // A null value is accepted, and the caller then gets only the status. For an unknown key the
    // untouched answer is copied, so nothing from an earlier request stays in the caller's value.
    if (value != nullptr)
        *value = answer;
    return status;
}

int QVGetApplicationProperty(AKString const& key, AKValue* value)
{
    return QVLibEnv::GetApplicationProperty(key, value);
}

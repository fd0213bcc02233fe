#include "app/devices/CJackLibraryQuiet.h"

#include <dlfcn.h>

namespace {

using JackMessageFunction = void (*)(char const*);
using JackSetMessageFunction = void (*)(JackMessageFunction);

void IgnoreJackMessage(char const*) {}

void SetJackMessageFunction(void* library, char const* setterName)
{
    auto const setter = reinterpret_cast<JackSetMessageFunction>(dlsym(library, setterName));
    if (setter != nullptr)
        setter(IgnoreJackMessage);
}

}  // namespace

void CJackLibraryKeepQuiet()
{
    // The toolkit loads the same library by these names: the handle is shared,
    // so the functions set here hold for its clients too. It stays loaded.
    void* library = dlopen("libjack.so.0", RTLD_LAZY);
    if (library == nullptr)
        library = dlopen("libjack.so", RTLD_LAZY);
    if (library == nullptr)
        return;
    SetJackMessageFunction(library, "jack_set_error_function");
    SetJackMessageFunction(library, "jack_set_info_function");
}

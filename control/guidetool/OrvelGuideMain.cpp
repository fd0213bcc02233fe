// orvel_guide: writes the user's guide, the hand-written template with the
// reference tables filled in from the program's tables. Run by the build:
//   orvel_guide <template.html.in> <QVUniversalProcs.h> <output.html>
// Needs no display and no audio device.

#include "control/commands/QVCommands.h"
#include "control/guide/QVGuideReference.h"
#include "engine/params/QVParams.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool ReadWhole(char const* path, std::string* text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream content;
    content << file.rdbuf();
    *text = content.str();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <template> <c-style header> <output>\n", argv[0]);
        return 2;
    }
    std::string templateText;
    std::string header;
    if (!ReadWhole(argv[1], &templateText) || !ReadWhole(argv[2], &header)) {
        std::fprintf(stderr, "orvel_guide: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    QVCommands::BuildCommandInfoList();
    QVParams::BuildParamInfoList();
    std::string guide;
    if (QVGuideReference::Build(templateText, header, &guide) != 0) {
        std::fprintf(stderr, "orvel_guide: %s lacks a table marker\n", argv[1]);
        return 1;
    }
    // Written beside the output first, so that a failed run leaves no half guide.
    std::string const temporary = std::string(argv[3]) + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << guide;
        if (!file.flush()) {
            std::fprintf(stderr, "orvel_guide: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[3]) != 0) {
        std::fprintf(stderr, "orvel_guide: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

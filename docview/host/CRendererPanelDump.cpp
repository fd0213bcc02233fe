/*
 * Turns a tree of panels into text by a recursive walk that appends to one string, and writes such
 * a text to a file when it has changed. The writer compares the text with the caller's copy of the
 * last one written, so an unchanged tree costs no file access.
 */
#include "docview/host/CRendererPanelDump.h"

#include "widgets/panels/LPanel.h"
#include "widgets/slates/LPanelForSlate.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <typeinfo>

namespace {

std::string ClassName(LPanel const& panel)
{
    char const* raw = typeid(panel).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so the text is copied into the string
    // before it is freed; when demangling fails, the raw name stands in.
    char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : raw;
    std::free(demangled);
    return name;
}

void rDump(LPanel const* panel, int screenX, int screenY, double viewHeight, std::string* out)
{
    // A hidden panel ends the walk for its whole subtree.
    if (panel == nullptr || !panel->IsVisible())
        return;
    AGRect const& r = panel->GetWindowBounds();
    auto const* slatePanel = dynamic_cast<LPanelForSlate const*>(panel);
    AGRect const& local = panel->GetLocalBounds();
    AGPoint const centre{(local.x1 + local.x2) / 2.0, (local.y1 + local.y2) / 2.0};
    char line[512];
    // The vertical axis is flipped, so the top comes from y2: screenY 40, viewHeight 300 and y2
    // 250 give 90.
    std::snprintf(line, sizeof(line), "%s %d %u %ld %ld %ld %ld\n", ClassName(*panel).c_str(),
                  slatePanel != nullptr ? slatePanel->GetUserID() : 0, panel->GetTooltipID(centre),
                  std::lround(screenX + r.x1), std::lround(screenY + viewHeight - r.y2), std::lround(r.x2 - r.x1),
                  std::lround(r.y2 - r.y1));
    *out += line;
    for (unsigned int i = 0; i < panel->GetChildren().Count(); ++i)
        rDump(panel->GetChildren()[i], screenX, screenY, viewHeight, out);
}

}  // namespace

std::string CRendererPanelDumpText(LPanel const* root, int screenX, int screenY, double viewHeight)
{
    std::string text;
    rDump(root, screenX, screenY, viewHeight, &text);
    return text;
}

bool CRendererWritePanelDumpIfChanged(std::string const& path, std::string const& text, std::string* last)
{
    if (path.empty() || (last != nullptr && *last == text))
        return false;
    std::string const temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << text;
        if (!out.flush())
            return false;
    }
    // Readers never see a half-written file.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    // Updated only once the rename has worked, so the same text is tried again after a failure.
    if (last != nullptr)
        *last = text;
    return true;
}

#include "app/toolkit/JCComponentDump.h"

#include "app/toolkit/JCTableListBox.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace {

constexpr char kVariable[] = "ORVEL_TEST_PANEL_DUMP";

// Demangled once a class: the dump is made again at every tick of the
// main loop, and a demangle allocates.
std::string const& ClassName(juce::Component const& component)
{
    static std::unordered_map<std::type_index, std::string> sNames;
    std::type_info const& type = typeid(component);
    auto found = sNames.find(type);
    if (found != sNames.end())
        return found->second;
    char const* const mangled = type.name();
    int status = 0;
    char* const plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain != nullptr ? plain : mangled;
    std::free(plain);
    return sNames.emplace(type, std::move(name)).first->second;
}

void AddText(std::string* line, juce::String const& text)
{
    *line += " \"";
    // The string's own UTF-8 bytes: no copy of them.
    char const* const bytes = text.toRawUTF8();
    std::size_t const start = line->size();
    line->append(bytes, std::strlen(bytes));
    for (std::size_t i = start; i < line->size(); ++i)
        if ((*line)[i] == '\n')
            (*line)[i] = ' ';
    *line += '"';
}

void AddNumber(std::string* line, int value)
{
    char digits[16];
    int const length = std::snprintf(digits, sizeof(digits), " %d", value);
    line->append(digits, static_cast<std::size_t>(length));
}

void AddTexts(juce::Component const& component, std::string* line)
{
    if (auto const* label = dynamic_cast<juce::Label const*>(&component)) {
        AddText(line, label->getText());
    } else if (auto const* button = dynamic_cast<juce::Button const*>(&component)) {
        bool const toggle = dynamic_cast<juce::ToggleButton const*>(&component) != nullptr;
        AddText(line, (toggle && button->getToggleState() ? "[x] " : "") + button->getButtonText());
    } else if (auto const* editor = dynamic_cast<juce::TextEditor const*>(&component)) {
        AddText(line, editor->getText());
        // Why a field refused what was typed into it.
        juce::String const tooltip = const_cast<juce::TextEditor*>(editor)->getTooltip();
        if (tooltip.isNotEmpty())
            AddText(line, tooltip);
    } else if (auto const* combo = dynamic_cast<juce::ComboBox const*>(&component)) {
        AddText(line, combo->getText());
        for (int i = 0; i < combo->getNumItems(); ++i)
            AddText(line, combo->getItemText(i));
    } else if (ClassName(component).find("ItemComponent") != std::string::npos) {
        // The items of menus and of the menu bar are private classes of the
        // toolkit: their texts are read through their accessibility titles.
        if (auto* handler = const_cast<juce::Component&>(component).getAccessibilityHandler())
            AddText(line, handler->getTitle());
    } else if (auto const* table = dynamic_cast<juce::TableListBox const*>(&component)) {
        auto* const model = dynamic_cast<JCTableListBoxModel*>(table->getModel());
        if (model == nullptr)
            return;
        juce::TableHeaderComponent const& header = table->getHeader();
        for (int row = 0; row < model->getNumRows(); ++row) {
            for (int column = 0; column < header.getNumColumns(true); ++column) {
                int kind = 0;
                juce::String text;
                juce::Justification justification = juce::Justification::centredLeft;
                juce::Colour colour;
                model->getCellContent(row, header.getColumnIdOfIndex(column, true), &kind, &text, &justification,
                                      &colour);
                AddText(line, text);
            }
        }
    }
}

void rDump(juce::Component const& component, std::string* out)
{
    if (!component.isVisible())
        return;
    juce::Rectangle<int> const r = component.getScreenBounds();
    // Written straight into the dump: its buffer is kept from tick to tick.
    *out += ClassName(component);
    AddNumber(out, r.getX());
    AddNumber(out, r.getY());
    AddNumber(out, r.getWidth());
    AddNumber(out, r.getHeight());
    AddTexts(component, out);
    *out += '\n';
    // A combo box's label and a table's rows repeat what the line says.
    if (dynamic_cast<juce::ComboBox const*>(&component) != nullptr ||
        dynamic_cast<juce::TableListBox const*>(&component) != nullptr)
        return;
    for (juce::Component const* child : component.getChildren())
        rDump(*child, out);
}

}  // namespace

std::string JCComponentDumpText(juce::Component const& root)
{
    std::string text;
    rDump(root, &text);
    return text;
}

namespace {

void DumpDesktop(std::string* text)
{
    text->clear();
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (juce::Component const* window = desktop.getComponent(i))
            rDump(*window, text);
}

}  // namespace

std::string JCComponentDumpDesktopText()
{
    std::string text;
    DumpDesktop(&text);
    return text;
}

void JCComponentDumpTick()
{
    static char const* const sPath = std::getenv(kVariable);
    static std::string sLast;
    // Made again at every tick into the same buffer: a fresh string each
    // time cost the sanitized program fresh pages, and their faults, twenty
    // times a second.
    static std::string sText;
    if (sPath == nullptr || *sPath == 0)
        return;
    std::string& text = sText;
    DumpDesktop(&text);
    if (text == sLast)
        return;
    std::string const path = std::string(sPath) + ".toolkit";
    std::string const temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out || !(out << text) || !out.flush())
            return;
    }
    // Readers never see a half-written file.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return;
    }
    sLast.assign(text);
}

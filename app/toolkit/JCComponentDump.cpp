#include "app/toolkit/JCComponentDump.h"

#include "app/toolkit/JCTableListBox.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <typeinfo>

namespace {

constexpr char kVariable[] = "ORVEL_TEST_PANEL_DUMP";

std::string ClassName(juce::Component const& component)
{
    char const* const mangled = typeid(component).name();
    int status = 0;
    char* const plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain != nullptr ? plain : mangled;
    std::free(plain);
    return name;
}

void AddText(std::string* line, juce::String const& text)
{
    *line += " \"";
    for (char c : text.toStdString())
        *line += c == '\n' ? ' ' : c;
    *line += '"';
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
    std::string line = ClassName(component) + " " + std::to_string(r.getX()) + " " + std::to_string(r.getY()) + " " +
                       std::to_string(r.getWidth()) + " " + std::to_string(r.getHeight());
    AddTexts(component, &line);
    *out += line + "\n";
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

std::string JCComponentDumpDesktopText()
{
    std::string text;
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (juce::Component const* window = desktop.getComponent(i))
            text += JCComponentDumpText(*window);
    return text;
}

void JCComponentDumpTick()
{
    static char const* const sPath = std::getenv(kVariable);
    static std::string sLast;
    if (sPath == nullptr || *sPath == 0)
        return;
    std::string const text = JCComponentDumpDesktopText();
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
    sLast = text;
}

// The reference tables of the user's guide.

#include "control/guide/QVGuideReference.h"

#include "control/commands/QVCommandShortcut.h"
#include "control/commands/QVCommands.h"
#include "control/osc/QVOscVocabulary.h"
#include "control/scripts/QVWrapperClass.h"
#include "engine/params/QVParams.h"

#include <cctype>
#include <cstdio>
#include <sstream>

namespace {

// The command families by ID range, as the menus group them.
struct Family {
    // Both ends belong to the family: CommandsTable loops from `first` up to and including `last`.
    int first;
    int last;
    char const* title;
};
// The ranges follow each other without gap or overlap from 8196 to 8300. A command with an ID
// outside them does not appear in the guide, so adding commands means adjusting these numbers. The
// order here is the order of the headings.
Family const kFamilies[] = {
    {8196, 8218, "Application"}, {8219, 8231, "Document"},
    {8232, 8242, "Edit"},        {8243, 8255, "View"},
    {8256, 8266, "Sequence"},    {8267, 8271, "Player"},
    {8272, 8273, "Plug-in"},     {8274, 8276, "Smart actions"},
    {8277, 8281, "Track"},       {8282, 8300, "Track selection"},
};

// The label of the table's placeholder for commands reached by ID only.
char const kHiddenLabel[] = "xxxx";

// Escapes the text itself, so callers pass it raw; text escaped beforehand would show its entities
// to the reader.
std::string Code(std::string const& text) { return "<code>" + QVGuideReference::Escape(text) + "</code>"; }

char const* TypeName(QVPrmType type)
{
    switch (type) {
    case kQVPrmTypeTrigger:
        return "trigger";
    case kQVPrmTypeBoolean:
        return "boolean";
    case kQVPrmTypeInteger:
        return "integer";
    case kQVPrmTypeReal:
        return "real";
    case kQVPrmTypeInterval:
        return "two reals (begin, end)";
    // Other types leave the table cell empty.
    default:
        return "";
    }
}

std::string Number(double value)
{
    char text[32];
    // %g keeps six significant digits and drops trailing zeros: 0.5 gives "0.5", 100000 stays as
    // it is and 1000000 becomes "1e+06". The result fits well within 32 characters.
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

std::string ParameterRows(QVPrmGroup group)
{
    std::string rows;
    // ID 0 is skipped, so the rows start with parameter 1 and follow ID order.
    for (unsigned int id = 1; id < kQVPrmCount; ++id) {
        QVParamInfo const& info = QVParams::GetByID(id);
        // A parameter without a key cannot be addressed in a message, so it gets no row.
        if (info.GetGroup() != group || info.GetUnivKey().c_str()[0] == '\0')
            continue;
        std::string name = info.GuiNameWithUnit().c_str();
        // The XML name stands in for a parameter that has no name for the interface.
        if (name.empty())
            name = info.GetXmlName().c_str();
        // The order of the tests matters: a trigger is described as such even if it also has the
        // action flag, and an action parameter is read only whatever its remaining type. An
        // interval matches no branch and keeps an empty range. A real from -1 to 1 reads "-1 to
        // 1".
        std::string range;
        if (info.GetType() == kQVPrmTypeTrigger)
            range = "any value triggers it";
        else if (info.HasFlag(kQVPrmFlagAction))
            range = "read only";
        else if (info.GetType() == kQVPrmTypeBoolean)
            range = info.HasFlag(kQVPrmFlagToggle) ? "0, 1, or 2 to invert" : "0 or 1";
        else if (info.GetType() != kQVPrmTypeInterval)
            range = Number(info.GetMin()) + " to " + Number(info.GetMax());
        rows += "<tr><td>" + Code(info.GetUnivKey().c_str()) + "</td><td>" + QVGuideReference::Escape(name) +
                "</td><td>" + TypeName(info.GetType()) + "</td><td>" + QVGuideReference::Escape(range) + "</td></tr>\n";
    }
    return rows;
}

// Searching backwards from position 0 can match only at the very start, so the rest of the text is
// not scanned.
bool StartsWith(std::string const& text, char const* start) { return text.rfind(start, 0) == 0; }

std::string Trim(std::string const& text)
{
    size_t const first = text.find_first_not_of(" \t");
    // Text that is empty or all blanks has no first character to cut from, and substr would throw
    // on npos.
    if (first == std::string::npos)
        return {};
    // For two blanks, "ab" and one blank, the first kept position is 2 and the last 3, which gives
    // a length of 2.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The text of a comment "/* ... */" without its marks and leading stars.
std::string CommentText(std::string const& comment)
{
    std::string text;
    std::istringstream lines(comment);
    std::string line;
    while (std::getline(lines, line)) {
        line = Trim(line);
        if (StartsWith(line, "/*"))
            line = line.substr(2);
        // The closing mark is cut before the leading star is removed. The other way round, a last
        // line holding only the closing mark would lose its star and leave a stray slash in the
        // text.
        size_t const end = line.rfind("*/");
        if (end != std::string::npos)
            line = line.substr(0, end);
        line = Trim(line);
        if (StartsWith(line, "*"))
            line = Trim(line.substr(1));
        if (line.empty())
            continue;
        // Lines are joined by one space, and blank ones were skipped above, so paragraphs of the
        // comment run together into a single line.
        if (!text.empty())
            text += ' ';
        text += line;
    }
    return text;
}

}  // namespace

// Works in one pass over the input, so the ampersands it writes are not escaped again. Single
// quotes are left alone: the result suits element text and attributes in double quotes.
std::string QVGuideReference::Escape(std::string const& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string QVGuideReference::ShortcutText(std::string const& words)
{
    QVCommandShortcut const shortcut = QVCommandShortcut::Parse(AKString(words.c_str()));
    // Modifiers alone make no shortcut: without a key the result is empty rather than a dangling
    // "Ctrl+".
    if (!shortcut.HasKeystroke())
        return {};
    // On this system the command modifier is Ctrl and the option modifier Alt.
    std::string text;
    // The modifiers are added in a fixed order, whatever their order in `words`. Alt with function
    // key 4 gives "Alt+F4".
    if (shortcut.mModifiers & kQVShortcutModifierCommand)
        text += "Ctrl+";
    if (shortcut.mModifiers & kQVShortcutModifierShift)
        text += "Shift+";
    if (shortcut.mModifiers & kQVShortcutModifierAlt)
        text += "Alt+";
    switch (shortcut.mKeyKind) {
    case kQVShortcutKeyCharacter:
        // The cast is needed because toupper is undefined for negative values, which a plain char
        // may hold.
        text += char(std::toupper(static_cast<unsigned char>(shortcut.mCharacter)));
        break;
    case kQVShortcutKeyFunction:
        text += "F" + std::to_string(shortcut.mFunctionKey);
        break;
    case kQVShortcutKeyForwardDelete:
        text += "Delete";
        break;
    case kQVShortcutKeyNone:
        break;
    }
    return text;
}

std::string QVGuideReference::CommandsTable()
{
    std::string html;
    for (Family const& family : kFamilies) {
        std::string rows;
        for (int id = family.first; id <= family.last; ++id) {
            // The pointer is used without a test, so every ID covered by kFamilies needs an entry
            // in the built command list.
            QVCommandInfo const* const info = QVCommands::GetByID(id);
            std::string const label = info->GetMenuLabel().c_str();
            // Commands without a label, or with the placeholder one, are not in a menu and are
            // left out.
            if (label.empty() || label == kHiddenLabel)
                continue;
            // Parsed here for the toggle mark alone; ShortcutText parses the same words again for
            // the keystroke.
            QVCommandShortcut const shortcut = QVCommandShortcut::Parse(info->GetShortcutText());
            rows += "<tr><td>" + Escape(label) + "</td><td>" + Escape(ShortcutText(info->GetShortcutText().c_str())) +
                    "</td><td>" + (shortcut.mIsToggle ? "on / off" : "") + "</td></tr>\n";
        }
        // Rows are gathered before the heading so that a family with nothing to show leaves no
        // empty table.
        if (rows.empty())
            continue;
        html += "<h3>" + Escape(family.title) +
                "</h3>\n<table>\n<tr><th>Command</th><th>Shortcut</th><th>Kind</th>"
                "</tr>\n" +
                rows + "</table>\n";
    }
    return html;
}

std::string QVGuideReference::OscTable()
{
    std::string html = "<p>Every message goes to the address " + Code(kQVOscAddress) +
                       ". Its arguments are sections, one after the other, each starting with its key.</p>\n"
                       "<table>\n<tr><th>Section</th><th>Arguments</th><th>Keys</th><th>Effect</th></tr>\n";
    size_t count = 0;
    QVOscSectionInfo const* const sections = QVOscVocabulary::GetSections(&count);
    for (size_t i = 0; i < count; ++i) {
        QVOscSectionInfo const& section = sections[i];
        std::string keys;
        // The word list has no count: it ends at the entry whose key is null, so each section's
        // list needs that last entry.
        for (QVOscSectionInfo::Word const* word = section.mWords; word->mKey != nullptr; ++word)
            keys += Code(word->mKey) + " " + Escape(word->mValue) + "<br>";
        // Sections that take parameters point to the tables added at the end of this function
        // instead of repeating their keys. A section may have both its own words and such a
        // pointer.
        if (section.mParameterGroup == kQVPrmGroupPlayable)
            keys += "the playable parameter keys below";
        else if (section.mParameterGroup == kQVPrmGroupTrack)
            keys += "the track parameter keys below";
        html += "<tr><td>" + Code(section.mKey) + "</td><td>" + Code(section.mForm) + "</td><td>" + keys + "</td><td>" +
                Escape(section.mMeaning) + "</td></tr>\n";
    }
    html += "</table>\n";
    struct Group {
        QVPrmGroup group;
        char const* title;
    };
    // These two groups are the ones the sections above refer to. A section taking a further group
    // would need an entry here as well as its own pointer text.
    for (Group const& group : {Group{kQVPrmGroupPlayable, "Playable parameter keys (players and sequences)"},
                               Group{kQVPrmGroupTrack, "Track parameter keys"}}) {
        html += "<h3>" + Escape(group.title) +
                "</h3>\n<table>\n<tr><th>Key</th><th>Parameter</th><th>Value</th>"
                "<th>Range</th></tr>\n" +
                ParameterRows(group.group) + "</table>\n";
    }
    return html;
}

std::string QVGuideReference::ScriptsTable()
{
    size_t count = 0;
    QVWrapperClass::MethodEntry const* const methods = QVWrapperClass::GetMethods(&count);
    std::string html = "<ul class=\"columns\">\n";
    // Names are listed in the order GetMethods gives them, without sorting.
    for (size_t i = 0; i < count; ++i)
        html += "<li>" + Code(methods[i].mName) + "</li>\n";
    return html + "</ul>\n";
}

// Reads the header line by line with a small state machine, not a C parser. It relies on the
// layout: exports begin with "QX_EXPORT " and end at a semicolon, error codes are "#define
// QX_ERROR_" lines, and notes are block comments starting on their own line.
std::string QVGuideReference::CStyleTable(std::string const& header)
{
    std::string functions;
    std::string codes;
    std::string comment;
    std::string declaration;
    bool inComment = false;
    std::istringstream lines(header);
    std::string line;
    while (std::getline(lines, line)) {
        std::string const trimmed = Trim(line);
        // An open declaration takes precedence, so its further lines are joined to it with single
        // spaces, whatever they hold, until the semicolon comes.
        if (!declaration.empty()) {
            declaration += " " + trimmed;
        } else if (inComment || StartsWith(trimmed, "/*")) {
            // The line breaks are kept because CommentText strips the marks and stars line by
            // line.
            comment += trimmed + "\n";
            // A comment that closes on its first line never sets the state, so the next line is
            // read as code.
            inComment = trimmed.find("*/") == std::string::npos;
            continue;
        } else if (StartsWith(trimmed, "#define QX_ERROR_")) {
            // Dropping the 8 characters of "#define " leaves the name and the value as the first
            // two words; anything after them is ignored.
            std::istringstream words(trimmed.substr(8));
            std::string name;
            std::string value;
            words >> name >> value;
            codes += "<tr><td>" + Code(name) + "</td><td>" + Escape(value) + "</td></tr>\n";
        } else if (StartsWith(trimmed, "QX_EXPORT ")) {
            // Skips the 10 characters of "QX_EXPORT ", so the guide shows the declaration without
            // the macro.
            declaration = trimmed.substr(10);
        }
        if (declaration.empty()) {
            // Any other line, even a blank one, drops the comment gathered so far. Only a comment
            // directly above a declaration becomes its note, and a file comment at the top does
            // not end up on the first function.
            comment.clear();
            continue;
        }
        // A declaration spread over two lines passes here twice: the first time without a
        // semicolon, so it waits, the second time complete.
        if (declaration.find(';') == std::string::npos)
            continue;
        std::string const note = CommentText(comment);
        functions += "<tr><td>" + Code(declaration) + "</td><td>" + Escape(note) + "</td></tr>\n";
        // Both are emptied so that the next function starts afresh and one without a comment gets
        // an empty note.
        declaration.clear();
        comment.clear();
    }
    return "<table>\n<tr><th>Function</th><th>Notes</th></tr>\n" + functions +
           "</table>\n<h3>Error codes</h3>\n<table>\n<tr><th>Code</th><th>Value</th></tr>\n" + codes + "</table>\n";
}

int QVGuideReference::Build(std::string const& text, std::string const& cstyleHeader, std::string* out)
{
    struct Marker {
        char const* marker;
        std::string table;
    };
    // All four tables are built before the template is searched, so even a template lacking a
    // marker needs the command and parameter lists in place.
    Marker const markers[] = {
        {"<!-- @GUIDE:COMMANDS@ -->", CommandsTable()},
        {"<!-- @GUIDE:OSC@ -->", OscTable()},
        {"<!-- @GUIDE:SCRIPTS@ -->", ScriptsTable()},
        {"<!-- @GUIDE:CSTYLE@ -->", CStyleTable(cstyleHeader)},
    };
    *out = text;
    int status = 0;
    for (Marker const& marker : markers) {
        // Only the first occurrence of each marker is replaced, so a template should hold each one
        // once.
        size_t const at = out->find(marker.marker);
        if (at == std::string::npos) {
            // The loop goes on after a missing marker, so the others are still filled in and `out`
            // is as complete as it can be despite the -1.
            status = -1;
            continue;
        }
        out->replace(at, std::string(marker.marker).size(), marker.table);
    }
    return status;
}

// Fuzz target: bytes as the styles file of the appearance centre and as its
// path resource text.
//
// As styles: a read either fails and leaves no styles, or gives one
// resolved style per raw style, holding every key of the raw style as
// written (its "BaseStyle" followed and removed when it was a string), with
// base keys added. Every record kind reads every resolved style into fields
// within their clamps, and what a record writes reads back into the same
// dictionary.
//
// As path text: every path filed is named after its block with ".path",
// and converts into an off-screen path through the centre (or is refused,
// leaving that path empty).

#include "foundation/system/AKLog.h"
#include "foundation/text/AKString.h"
#include "foundation/values/AKDictionary.h"
#include "graphics/cairo/AGPath.h"
#include "graphics/cairo/AGPicture.h"
#include "graphics/paths/AGPathGeneric.h"
#include "widgets/appearance/LAppearRecords.h"
#include "widgets/appearance/LAppearenceCenter.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Traps rather than asserts, so a broken condition stops the process even in builds with NDEBUG,
// and the fuzzer keeps the input as a crash.
void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Both ends are allowed, so a value clamped exactly to a limit passes, while NaN and the
// infinities fail.
bool Within(double x, double low, double high) { return std::isfinite(x) && x >= low && x <= high; }

// The casts are separate tests and not an else chain, so a record deriving from several of these
// types has the limits of each layer checked. A kind that matches none of them passes unchecked.
void CheckClamps(LAppearence const& record)
{
    if (auto const* base = dynamic_cast<LAppearBase const*>(&record)) {
        Require(Within(base->fBorderSize, 0.0, 3.0));
        Require(Within(base->fNormalSize, 0.0, 3.0));
        // The inset has no upper limit here, only finite and not negative.
        Require(std::isfinite(base->fContentInset) && base->fContentInset >= 0.0);
        Require(Within(base->GetBorderRounding(), 0.0, 1.0));
    }
    if (auto const* text = dynamic_cast<LAppearWithText const*>(&record)) {
        Require(Within(text->fTextFontSize, 1.0, 256.0));
        Require(text->fTextFontName != AKString(kLAppearDefaultFontAlias));
    }
    if (auto const* text = dynamic_cast<LAppearStaticText const*>(&record))
        Require(text->fTextAlignHor >= -1 && text->fTextAlignHor <= 1 && text->fTextAlignVer >= -1 &&
                text->fTextAlignVer <= 1);
    if (auto const* slider = dynamic_cast<LAppearSlider const*>(&record)) {
        Require(Within(slider->fRampThickness, 1.0, 256.0));
        Require(Within(slider->fKnobSize, 2.0, 256.0));
    }
    if (auto const* scroller = dynamic_cast<LAppearSandwichScroller const*>(&record)) {
        Require(Within(scroller->fKnobMargin, 0.0, 64.0));
        Require(Within(scroller->fKnobThickness, 2.0, 64.0));
    }
    // The lower limit is above zero, so a style asking for 0 seconds must still leave a record
    // with at least 0.05.
    if (auto const* blink = dynamic_cast<LAppearSimpleBlink const*>(&record))
        Require(Within(blink->fSeconds, 0.05, 60.0));
    if (auto const* hilite = dynamic_cast<LAppearSimpleHilite const*>(&record))
        Require(Within(hilite->fSeconds, 0.05, 60.0));
}

// Factories and not ready records, because ReadStyles needs two fresh ones for each pair of style
// and kind. LAppearButton is listed once for each constructor argument from 1 to 3. A new record
// kind is exercised only once it has an entry here.
std::vector<std::function<std::unique_ptr<LAppearence>()>> const& Kinds()
{
    static std::vector<std::function<std::unique_ptr<LAppearence>()>> const sKinds = {
        [] { return std::make_unique<LAppearence>(); },
        [] { return std::make_unique<LAppearBase>(); },
        [] { return std::make_unique<LAppearWithText>(); },
        [] { return std::make_unique<LAppearButton>(1); },
        [] { return std::make_unique<LAppearButton>(2); },
        [] { return std::make_unique<LAppearButton>(3); },
        [] { return std::make_unique<LAppearPopupMenu>(); },
        [] { return std::make_unique<LAppearStaticText>(); },
        [] { return std::make_unique<LAppearNumericBox>(); },
        [] { return std::make_unique<LAppearStaticPicture>(); },
        [] { return std::make_unique<LAppearSlider>(); },
        [] { return std::make_unique<LAppearSandwichScroller>(); },
        [] { return std::make_unique<LAppearSimpleBlink>(); },
        [] { return std::make_unique<LAppearSimpleHilite>(); },
        [] { return std::make_unique<LAppearSlate>(); },
        [] { return std::make_unique<LAppearScrollbar>(); },
        [] { return std::make_unique<LAppearRulebar>(); },
        [] { return std::make_unique<LAppearSeparator>(); },
        [] { return std::make_unique<LAppearDrawer>(); },
    };
    return sKinds;
}

void ReadStyles(AKString const& text)
{
    LAppearenceCenter center;
    if (center.LoadSettingsFromPListText(text) != 0) {
        Require(center.GetRawStyles().IsEmpty() && center.GetResolvedStyles().IsEmpty());
        return;
    }
    AKDictionary const& raw = center.GetRawStyles();
    // Equal counts don't show that the contents match, so the loop below fetches the resolved
    // style of each raw name and compares them.
    Require(center.GetResolvedStyles().Count() == raw.Count());
    AKString const baseKey(kLAppearKey_BaseStyle);
    for (auto const& [name, value] : raw.Entries()) {
        AKDictionary const& resolved = center.GetAppearenceFromStyle(name, true);
        // A raw value that is no dictionary has no keys to compare, but its resolved style still
        // goes through the records below.
        if (AKDictionary const* own = value.GetasAKDictionary()) {
            for (auto const& [key, entry] : own->Entries()) {
                // Only a string is exempt. A "BaseStyle" of another type, such as a number, is
                // compared like any other key and must survive resolving.
                if (key == baseKey && entry.IsAKString())
                    continue;
                auto const found = resolved.Entries().find(key);
                // The style's own entry wins over its base's: if the style sets a key to 2 and the
                // base sets it to 1, the resolved style must hold 2.
                Require(found != resolved.Entries().end() && found->second == entry);
            }
        }
        // This also catches a string "BaseStyle" taken over from a base, which the loop over the
        // style's own keys doesn't see.
        Require(!resolved.GetValue(baseKey).IsAKString());
        for (auto const& make : Kinds()) {
            std::unique_ptr<LAppearence> record = make();
            record->SetAsDictionary(resolved);
            CheckClamps(*record);
            // The first writing isn't compared with the resolved style, as clamping may change
            // values: a border size of 5 cannot stay above 3 in the record. What must hold is that
            // a second round changes nothing more.
            AKDictionary written;
            record->GetAsDictionary(&written);
            std::unique_ptr<LAppearence> again = make();
            again->SetAsDictionary(written);
            AKDictionary rewritten;
            again->GetAsDictionary(&rewritten);
            Require(rewritten == written);
        }
    }
}

// Nothing is asked about how much of the text was taken: the loop examines the paths that were
// filed, and does nothing when there are none.
void ReadPaths(AKString const& text)
{
    LAppearenceCenter center;
    center.LoadGraphicPathsFromText(text);
    for (auto const& pair : center.GetGenericPaths().GetPairs()) {
        Require(pair.fKey == pair.fValue->GetName() && LAppearenceIsPathName(pair.fKey));
        // A new path for each pair, so that the emptiness asked for after a refusal can't be upset
        // by an earlier conversion.
        AGPath path;
        if (!center.GetPathFromResources(pair.fKey, &path))
            Require(path.IsEmpty());
        // This runs whether or not the conversion above succeeded, so even a refused path must
        // give a picture of the path kind.
        AGPicture picture;
        center.GetPictureFromResources(pair.fKey, &picture);
        Require(picture.GetKind() == kAGPictureKindPath);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    // The comma expression mutes the log while the static is initialised, so it happens once per
    // process, on the first input.
    static bool sMuted = (AKLogErrorMute(), true);
    (void)sMuted;
    // Exactly 65536 bytes are still read. The limit also keeps the narrowing of the size below
    // from losing bits.
    if (size > 0x10000)
        return 0;
    AKString const text(reinterpret_cast<char const*>(data), static_cast<unsigned int>(size));
    ReadStyles(text);
    ReadPaths(text);
    return 0;
}

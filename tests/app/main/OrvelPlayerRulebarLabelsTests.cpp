// The rule bar of a sequence slate as a person reads it during followed
// playback: the built Orvel-Player on X and JACK servers of the test's own
// plays "Strings" (twenty seconds, a stored page of four) with its player
// followed, and every grab of the rule bar while the page glides over four
// page lengths shows each label once, centred on its labelled tick.

#include "engine/objects/QVObjectAtomic.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tree/objects/AKObjectUIPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ProgramSessionDumps::ScreenRect;

// What a grab of a rule bar shows: the columns of its labelled ticks (five
// pixels down from the top edge) and the runs of columns its labels ink
// below them, in screen columns from the bar's left edge.
struct RulebarReading {
    std::vector<int> ticks;
    std::vector<std::pair<int, int>> labels;  // [first, last + 1)
};

RulebarReading ReadRulebar(std::vector<uint32_t> const& pixels, int width, int height)
{
    RulebarReading reading;
    if (width <= 0 || height < 16 || pixels.size() != size_t(width) * size_t(height))
        return reading;
    auto at = [&](int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFFu; };
    // The ground: the colour of the bar's middle row at most of its columns.
    std::vector<uint32_t> middle;
    for (int x = 0; x < width; ++x)
        middle.push_back(at(x, height - 2));
    std::sort(middle.begin(), middle.end());
    uint32_t ground = middle[0];
    size_t best = 0;
    for (size_t i = 0; i < middle.size();) {
        size_t j = i;
        while (j < middle.size() && middle[j] == middle[i])
            ++j;
        if (j - i > best) {
            best = j - i;
            ground = middle[i];
        }
        i = j;
    }
    auto ink = [&](int x, int y) {
        uint32_t const p = at(x, y);
        int d = 0;
        for (int shift : {0, 8, 16})
            d += std::abs(int((p >> shift) & 0xFF) - int((ground >> shift) & 0xFF));
        return d > 120;
    };
    // Clear of the border: a labelled tick inks rows 1 to 4, an unlabelled
    // one only the first two.
    for (int x = 1; x + 1 < width; ++x)
        if (ink(x, 3) && ink(x, 4))
            reading.ticks.push_back(x);
    // Labels below the ticks, above the bottom border; their letters lie a
    // pixel or two apart, labels tens of pixels.
    for (int x = 1; x + 1 < width; ++x) {
        bool any = false;
        for (int y = 7; y + 1 < height; ++y)
            any = any || ink(x, y);
        if (!any)
            continue;
        if (!reading.labels.empty() && x - reading.labels.back().second <= 4)
            reading.labels.back().second = x + 1;
        else
            reading.labels.push_back({x, x + 1});
    }
    return reading;
}

// What is wrong with a reading: a label away from every labelled tick, two
// labels at one tick, one half as wide again as the narrowest (two run
// together), or one cut by an end of the bar.
std::string RulebarFaults(RulebarReading const& reading, int width)
{
    constexpr int kEnd = 4;
    std::ostringstream faults;
    int narrowest = width;
    for (auto const& label : reading.labels)
        if (label.first > kEnd && label.second < width - kEnd)
            narrowest = std::min(narrowest, label.second - label.first);
    std::vector<int> used(reading.ticks.size(), 0);
    for (auto const& label : reading.labels) {
        // A label at an end of the bar: whole (one at an end of the whole
        // sequence slides in from its tick), never cut by the end ("3.0" for
        // "0:00:13.0"), which reads a time the bar does not show.
        if (label.first <= kEnd || label.second >= width - kEnd) {
            if (label.second - label.first < narrowest - 2)
                faults << "a label over columns " << label.first << " to " << label.second << " is cut by an end; ";
            continue;
        }
        double const centre = (label.first + label.second) / 2.0;
        size_t nearest = reading.ticks.size();
        for (size_t i = 0; i < reading.ticks.size(); ++i)
            if (nearest == reading.ticks.size() ||
                std::abs(reading.ticks[i] - centre) < std::abs(reading.ticks[nearest] - centre))
                nearest = i;
        // Its ink centred on its tick, give or take the glyphs' bearings.
        if (nearest == reading.ticks.size() || std::abs(reading.ticks[nearest] - centre) > 6.0) {
            faults << "a label over columns " << label.first << " to " << label.second << " stands at no tick";
            if (nearest != reading.ticks.size())
                faults << " (the nearest at " << reading.ticks[nearest] << ")";
            faults << "; ";
            continue;
        }
        if (++used[nearest] > 1)
            faults << "two labels at the tick of column " << reading.ticks[nearest] << "; ";
    }
    for (auto const& label : reading.labels)
        if (label.second - label.first > narrowest * 3 / 2)
            faults << "a label over columns " << label.first << " to " << label.second << " is two run together; ";
    return faults.str();
}

class OrvelPlayerRulebarLabels : public ProgramSequenceSession
{
protected:
    // The last panel of that class (and tooltip, unless -1) in the view.
    bool FindPanel(char const* name, long tip, PanelLine* found) const
    {
        bool any = false;
        for (PanelLine const& panel : Panels())
            if (panel.name == name && (tip < 0 || panel.tip == tip) && panel.rect.width > 0) {
                *found = panel;
                any = true;
            }
        return any;
    }
};

TEST_F(OrvelPlayerRulebarLabels, FollowedPlaybackShowsEachLabelOnceBesideItsTick)
{
    for (char const* tool : {"jackd", "jack_lsp"})
        if (!ProgramHarness::HasCommand(tool))
            ORVEL_SKIP_FOR_ENVIRONMENT() << tool << " is not installed";
    mPreferences.followOnlyWhenPlay = true;
    mMix = std::make_unique<MixDocument>();
    QVProvider* const sound = WriteSound("Strings.wav", 20.0);
    ASSERT_NE(sound, nullptr);
    QVObjectAtomic* player = nullptr;
    QVObjectSequence* const sequence = mMix->AddSequence(sound, 20.0, &player);
    ASSERT_NE(player, nullptr);
    sequence->akmSetName(AKString("Strings"), false);
    AKDictionary slate;
    slate.SetValue(AKString("PosX"), AKValueSetasFloat64(kLayerCentre));
    slate.SetValue(AKString("PosY"), AKValueSetasFloat64(kLayerCentre));
    AKDictionary peer;
    peer.SetValue(AKString("Slate"), AKValueSetasAKDictionary(slate));
    peer.SetValue(AKString("Page.Time"), AKValueSetasFloat64(0.0));
    peer.SetValue(AKString("Page.Duration"), AKValueSetasFloat64(4.0));
    AKDictionary holder;
    holder.SetValue(AKString("UIPeer"), AKValueSetasAKDictionary(peer));
    ASSERT_EQ(AKObjectUIPeerHelpers::UIPeerReadFromDictionary(sequence, holder), 0);
    ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 1.0);
    mDocument = SaveDocument(mMix->document, kTitle);
    Launch(mDocument, kTitle, true);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(WaitNudging([&] { return SoundsLoaded(1); }, 30s)) << ProgramHarness::Tail(mOutput);

    PanelLine rulebar, follow;
    ASSERT_TRUE(WaitNudging(
        [&] { return FindPanel("LRulebar", -1, &rulebar) && FindPanel("LButtonToggle", 40, &follow); }, 30s))
        << PanelsText();
    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    XDoTool("mousemove --sync " + std::to_string(follow.rect.CentreX()) + " " + std::to_string(follow.rect.CentreY()));
    std::vector<uint32_t> pointed;
    ASSERT_TRUE(WaitForRegionStill(follow.rect, &pointed));
    XDoTool("click 1");
    ASSERT_TRUE(WaitForRegionChange(follow.rect, pointed)) << "the follow button does not show itself pressed";
    // The pointer away from the bar, so that no tip covers it.
    XDoTool("mousemove --sync " + std::to_string(rulebar.rect.x + rulebar.rect.width / 2) + " " +
            std::to_string(std::max(0, rulebar.rect.y - 200)));

    std::vector<uint32_t> const first = GrabRegion(rulebar.rect);
    SaveSnapshot("rulebar-stopped.png");
    std::string const stopped =
        RulebarFaults(ReadRulebar(first, rulebar.rect.width, rulebar.rect.height), rulebar.rect.width);
    ASSERT_TRUE(stopped.empty()) << "the stopped page reads wrong: " << stopped;
    std::string failure;
    ASSERT_TRUE(SendOsc("sssi player :Strings:1 play 1", &failure)) << failure;
    ASSERT_TRUE(WaitForRegionChange(rulebar.rect, first)) << "the followed page does not move";

    // Grabs until the player stops at the sound's end and the page stands
    // still, sixteen seconds of the page later.
    int grabs = 0, faulty = 0, same = 0;
    std::string firstFault;
    std::vector<uint32_t> previous;
    bool const ended = WaitNudging(
        [&] {
            std::vector<uint32_t> const now = GrabRegion(rulebar.rect);
            same = now == previous ? same + 1 : 0;
            previous = now;
            ++grabs;
            std::string const faults =
                RulebarFaults(ReadRulebar(now, rulebar.rect.width, rulebar.rect.height), rulebar.rect.width);
            if (!faults.empty() && faulty++ == 0) {
                firstFault = faults;
                SaveSnapshot("rulebar-followed-fault.png");
            }
            if (grabs == 20)
                SaveSnapshot("rulebar-followed.png");
            std::this_thread::sleep_for(100ms);
            return same >= 10;
        },
        90s);
    EXPECT_TRUE(ended) << "the followed page never came to rest";
    EXPECT_EQ(faulty, 0) << faulty << " of " << grabs << " grabs read wrong; the first: " << firstFault;
    SaveSnapshot("rulebar-followed-end.png");
    QuitAndCheckNothingIsLeft();
}

}  // namespace

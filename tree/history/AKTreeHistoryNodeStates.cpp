// One node's saved state as bytes, and the three-way merge of undo and redo.

#include "tree/history/internal/AKTreeHistoryNodeStates.h"

#include "foundation/files/AKFile.h"
#include "foundation/files/AKFileChunk.h"
#include "foundation/system/AKStatus.h"
#include "tree/nodes/AKNode.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The 'NODE' chunk's header, node ID, four links and reserved word: the
// part of a state that no merge looks at (the class IDs and the object's
// own data follow).
constexpr std::size_t kNodeStateFixedPart = kAKFileChunkHeaderSize + 5 * 4 + 4;

using Bytes = AKNodeStateBytes;

std::size_t CommonPrefix(Bytes const& a, Bytes const& b)
{
    std::size_t const n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// Common suffix, not reaching into the common prefix of either.
std::size_t CommonSuffix(Bytes const& a, Bytes const& b, std::size_t prefix)
{
    std::size_t const n = std::min(a.size(), b.size()) - prefix;
    std::size_t i = 0;
    while (i < n && a[a.size() - 1 - i] == b[b.size() - 1 - i])
        ++i;
    return i;
}

Bytes Slice(Bytes const& bytes, std::size_t begin, std::size_t end)
{
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(begin), bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

void Append(Bytes* bytes, Bytes const& more, std::size_t begin, std::size_t end)
{
    bytes->insert(bytes->end(), more.begin() + static_cast<std::ptrdiff_t>(begin),
                  more.begin() + static_cast<std::ptrdiff_t>(end));
}

// A stretch of the base replaced in another state: base [b0, b1) became
// other [o0, o1).
struct Hunk {
    std::size_t b0, b1, o0, o1;
};

// Larger states than this are merged by their outer changes only.
constexpr std::size_t kDiffLimit = 1u << 16;

// The hunks that turn `base` into `other`, in order, from a shortest edit
// script (Myers) of the part between their common prefix and suffix.
std::vector<Hunk> Diff(Bytes const& base, Bytes const& other)
{
    std::size_t const prefix = CommonPrefix(base, other);
    std::size_t const suffix = CommonSuffix(base, other, prefix);
    long const n = static_cast<long>(base.size() - prefix - suffix);
    long const m = static_cast<long>(other.size() - prefix - suffix);
    std::vector<Hunk> hunks;
    if (n == 0 && m == 0)
        return hunks;
    auto a = [&](long i) { return base[prefix + static_cast<std::size_t>(i)]; };
    auto b = [&](long j) { return other[prefix + static_cast<std::size_t>(j)]; };
    long const max = n + m;
    long const offset = max + 1;
    std::vector<long> v(static_cast<std::size_t>(2 * max + 3), 0);
    std::vector<std::vector<long>> trace;
    bool done = false;
    for (long d = 0; d <= max && !done; ++d) {
        trace.push_back(v);
        for (long k = -d; k <= d; k += 2) {
            long x = (k == -d || (k != d && v[k - 1 + offset] < v[k + 1 + offset])) ? v[k + 1 + offset]
                                                                                    : v[k - 1 + offset] + 1;
            long y = x - k;
            while (x < n && y < m && a(x) == b(y)) {
                ++x;
                ++y;
            }
            v[k + offset] = x;
            if (x >= n && y >= m) {
                done = true;
                break;
            }
        }
    }
    // Back along the script: the matching runs, last first.
    std::vector<std::pair<long, long>> matches;  // (x, y) of matched bytes
    long x = n;
    long y = m;
    for (long d = static_cast<long>(trace.size()) - 1; d >= 0; --d) {
        std::vector<long> const& w = trace[static_cast<std::size_t>(d)];
        long const k = x - y;
        long const previousK = (k == -d || (k != d && w[k - 1 + offset] < w[k + 1 + offset])) ? k + 1 : k - 1;
        long const previousX = d == 0 ? 0 : w[previousK + offset];
        long const previousY = d == 0 ? 0 : previousX - previousK;
        while (x > previousX && y > previousY) {
            --x;
            --y;
            matches.emplace_back(x, y);
        }
        x = previousX;
        y = previousY;
    }
    long ai = 0;
    long bi = 0;
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        if (it->first != ai || it->second != bi)
            hunks.push_back(Hunk{prefix + static_cast<std::size_t>(ai), prefix + static_cast<std::size_t>(it->first),
                                 prefix + static_cast<std::size_t>(bi), prefix + static_cast<std::size_t>(it->second)});
        ai = it->first + 1;
        bi = it->second + 1;
    }
    if (ai != n || bi != m)
        hunks.push_back(Hunk{prefix + static_cast<std::size_t>(ai), prefix + static_cast<std::size_t>(n),
                             prefix + static_cast<std::size_t>(bi), prefix + static_cast<std::size_t>(m)});
    return hunks;
}

// Where a base position lies in the other state, the position being a
// bound of one of its hunks or outside them all.
std::size_t MapPosition(std::vector<Hunk> const& hunks, std::size_t position, bool end)
{
    long shift = 0;
    for (Hunk const& hunk : hunks) {
        if (hunk.b1 < position || (hunk.b1 == position && (hunk.b0 < position || end))) {
            shift += static_cast<long>(hunk.o1 - hunk.o0) - static_cast<long>(hunk.b1 - hunk.b0);
            continue;
        }
        if (hunk.b0 == position && !end)
            return hunk.o0;
        break;
    }
    return static_cast<std::size_t>(static_cast<long>(position) + shift);
}

// The merge of the object parts (class IDs and data, padding included):
// the base with both sides' changes, the step's where both change the same
// bytes.
Bytes MergeParts(Bytes const& base, Bytes const& current, Bytes const& target)
{
    if (current == base)
        return target;
    if (target == base)
        return current;
    std::size_t const nb = base.size();
    // Same layout on all three sides: byte by byte, the step's bytes first.
    if (nb == current.size() && nb == target.size()) {
        Bytes merged = current;
        for (std::size_t i = 0; i < nb; ++i) {
            if (target[i] != base[i])
                merged[i] = target[i];
        }
        return merged;
    }
    if (nb + current.size() > kDiffLimit || nb + target.size() > kDiffLimit)
        return target;

    std::vector<Hunk> const steps = Diff(base, target);
    std::vector<Hunk> const outside = Diff(base, current);
    Bytes merged;
    std::size_t position = 0;
    std::size_t s = 0;
    std::size_t o = 0;
    while (s < steps.size() || o < outside.size()) {
        // A block: the next hunk and every hunk of either side that
        // overlaps it, or starts where it starts.
        bool const stepFirst = o >= outside.size() || (s < steps.size() && steps[s].b0 <= outside[o].b0);
        std::size_t const begin = stepFirst ? steps[s].b0 : outside[o].b0;
        std::size_t end = begin;
        std::size_t const firstStep = s;
        std::size_t const firstOutside = o;
        bool grown = true;
        while (grown) {
            grown = false;
            if (s < steps.size() && (steps[s].b0 < end || steps[s].b0 == begin)) {
                end = std::max(end, steps[s].b1);
                ++s;
                grown = true;
            }
            if (o < outside.size() && (outside[o].b0 < end || outside[o].b0 == begin)) {
                end = std::max(end, outside[o].b1);
                ++o;
                grown = true;
            }
        }
        Append(&merged, base, position, begin);
        if (s > firstStep) {
            Append(&merged, target, MapPosition(steps, begin, false), MapPosition(steps, end, true));
        } else {
            Append(&merged, current, outside[firstOutside].o0, outside[o - 1].o1);
        }
        position = end;
    }
    Append(&merged, base, position, nb);
    return merged;
}

}  // namespace

int AKTreeHistoryReadNodeState(AKFile const& file, unsigned long long position, AKNodeStateBytes* state)
{
    state->clear();
    AKFileChunk chunk(kAKNodeChunkSignature);
    int status = file.SetPos(position);
    if (status == 0)
        status = AKFileCheckChunkHeader(file, &chunk);
    if (status == 0 && chunk.size < kNodeStateFixedPart - kAKFileChunkHeaderSize)
        status = kAKErrorMiscellaneous;
    if (status == 0)
        status = file.SetPos(position);
    if (status == 0) {
        state->resize(kAKFileChunkHeaderSize + chunk.size);
        status = file.Read(state->data(), state->size());
    }
    if (status != 0)
        state->clear();
    return status;
}

int AKTreeHistoryGrabNodeState(AKNode const& node, AKNodeStateBytes* state)
{
    state->clear();
    AKFile scratch(kAKFileModeMemoryStream);
    int status = scratch.CreateForReadWrite();
    if (status == 0)
        status = node.WriteNodeToFile(scratch, true);
    unsigned long long size = 0;
    if (status == 0)
        status = scratch.GetPos(&size);
    if (status == 0)
        status = scratch.SetPos(0);
    if (status == 0) {
        state->resize(static_cast<std::size_t>(size));
        status = scratch.Read(state->data(), size);
    }
    if (status != 0)
        state->clear();
    return status;
}

int AKTreeHistoryReinitNodeFromState(AKNode& node, AKNodeStateBytes const& state)
{
    AKFile scratch(state.data(), static_cast<unsigned int>(state.size()));
    int status = scratch.OpenForRead();
    if (status == 0)
        status = node.ReinitNodeFromFile(scratch);
    return status;
}

bool AKTreeHistorySameObjectState(AKNodeStateBytes const& a, AKNodeStateBytes const& b)
{
    std::size_t const fixed = kNodeStateFixedPart;
    return a.size() == b.size() && a.size() >= fixed && std::equal(a.begin() + fixed, a.end(), b.begin() + fixed);
}

void AKTreeHistoryMergeNodeStates(AKNodeStateBytes const& base, AKNodeStateBytes const& current,
                                  AKNodeStateBytes const& target, AKNodeStateBytes* merged)
{
    std::size_t const fixed = kNodeStateFixedPart;
    if (base.size() < fixed || current.size() < fixed || target.size() < fixed) {
        *merged = target;
        return;
    }
    Bytes const parts = MergeParts(Slice(base, fixed, base.size()), Slice(current, fixed, current.size()),
                                   Slice(target, fixed, target.size()));
    *merged = Slice(target, 0, fixed);
    merged->insert(merged->end(), parts.begin(), parts.end());
    // Zero bytes up to a multiple of 8, and the chunk's size (little-endian,
    // the byte order of the history's files).
    while (merged->size() % 8 != 0)
        merged->push_back(0);
    unsigned int const size = static_cast<unsigned int>(merged->size() - kAKFileChunkHeaderSize);
    for (unsigned int i = 0; i < 4; ++i)
        (*merged)[4 + i] = static_cast<unsigned char>(size >> (8 * i));
}

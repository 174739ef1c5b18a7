/*
 * Keeps a short list of dirty rectangles whose union covers every area added. Add drops an area
 * already held, else joins it to the listed rectangle it wastes least with among those Close
 * accepts, else appends it. A listed rectangle that grew is passed to Absorb to swallow any
 * neighbour it has now come close to. When appending overflows Capacity, the pair with least waste
 * is joined.
 */
#include "platform/linux/drawing/damage_list.h"

#include <algorithm>
#include <limits>

namespace standin {

namespace {

std::int64_t Area(const DirtyRect& rect) {
    // The multiply is done in 64 bits so that a large rectangle's area does not overflow int.
    return static_cast<std::int64_t>(rect.right - rect.left) * (rect.bottom - rect.top);
}

bool Holds(const DirtyRect& outer, const DirtyRect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Pixels one box around both would cover that neither does (less where they overlap).
std::int64_t Waste(const DirtyRect& a, const DirtyRect& b) {
    return Area(Union(a, b)) - Area(a) - Area(b);
}

// Each rectangle costs a pass of its own (a fill, a compare, a request to the X server), worth
// a few thousand pixels of copying; a box that wastes less than that, or little beside what
// the two hold, is the cheaper choice.
constexpr std::int64_t CloseSlack = 4096;

bool Close(const DirtyRect& a, const DirtyRect& b) {
    // Worked example: {0,0,10,10} and {20,0,30,10} give a union of 300 pixels, so waste is
    // 300-100-100 = 100, within 4096 + 200/4, so they count as close.
    return Waste(a, b) <= CloseSlack + (Area(a) + Area(b)) / 4;
}

}  // namespace

DirtyRect Union(const DirtyRect& a, const DirtyRect& b) {
    if (a.Empty()) {
        return b;
    }
    if (b.Empty()) {
        return a;
    }
    return DirtyRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                     std::max(a.bottom, b.bottom)};
}

DirtyRect Intersection(const DirtyRect& a, const DirtyRect& b) {
    // Disjoint inputs give right < left or bottom < top, which Empty() reports.
    return DirtyRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom)};
}

void DamageList::Add(const DirtyRect& area) {
    if (area.Empty()) {
        return;
    }
    int closest = -1;
    std::int64_t closestWaste = std::numeric_limits<std::int64_t>::max();
    for (int i = 0; i < count_; ++i) {
        // Already covered: the list stays as it is.
        if (Holds(rects_[i], area)) {
            return;
        }
        const std::int64_t waste = Waste(rects_[i], area);
        // Strict < keeps the earliest rectangle on a tie in waste.
        if (waste < closestWaste && Close(rects_[i], area)) {
            closest = i;
            closestWaste = waste;
        }
    }
    if (closest >= 0) {
        rects_[closest] = Union(rects_[closest], area);
        // The grown rectangle may now be close to others.
        Absorb(closest);
        return;
    }
    // rects_ has one spare slot, so count_ may reach Capacity + 1 here.
    rects_[count_++] = area;
    if (count_ <= Capacity) {
        return;
    }
    int first = 0;
    int second = 1;
    std::int64_t least = std::numeric_limits<std::int64_t>::max();
    for (int i = 0; i < count_; ++i) {
        for (int j = i + 1; j < count_; ++j) {
            const std::int64_t waste = Waste(rects_[i], rects_[j]);
            if (waste < least) {
                least = waste;
                first = i;
                second = j;
            }
        }
    }
    rects_[first] = Union(rects_[first], rects_[second]);
    // second > first, so removing it leaves index first unchanged.
    Remove(second);
    Absorb(first);
}

void DamageList::Add(const DamageList& other) {
    for (const DirtyRect& area : other) {
        Add(area);
    }
}

DirtyRect DamageList::Bounds() const {
    // The default rectangle is empty, so the first Union returns the first area as is.
    DirtyRect bounds;
    for (const DirtyRect& area : *this) {
        bounds = Union(bounds, area);
    }
    return bounds;
}

void DamageList::Absorb(int at) {
    bool joined = true;
    while (joined) {
        joined = false;
        for (int i = 0; i < count_; ++i) {
            if (i != at && Close(rects_[at], rects_[i])) {
                rects_[at] = Union(rects_[at], rects_[i]);
                Remove(i);
                // Removing an earlier entry shifts `at` down one.
                if (i < at) {
                    --at;
                }
                joined = true;
                // The scan restarts because indices shifted and the grown rectangle may now reach
                // entries already passed.
                break;
            }
        }
    }
}

void DamageList::Remove(int at) {
    for (int i = at + 1; i < count_; ++i) {
        rects_[i - 1] = rects_[i];
    }
    --count_;
}

}  // namespace standin

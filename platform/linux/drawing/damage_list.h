// What changed on a surface, as a short list of rectangles: a tick that draws a banner in one
// corner and a small picture in another touches two small areas, and one box around both would
// make every later clear, compare and present pay for the empty screen between them.
#pragma once

#include <array>
#include <cstdint>

namespace standin {

// A rectangle of a surface, right and bottom edges excluded; empty when right <= left or
// bottom <= top.
struct DirtyRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const DirtyRect&) const = default;
};

// The smallest rectangle that holds both (an empty one adds nothing).
DirtyRect Union(const DirtyRect& a, const DirtyRect& b);
// Whether the two share a pixel.
inline bool Overlap(const DirtyRect& a, const DirtyRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
// The pixels both hold (empty when they share none).
DirtyRect Intersection(const DirtyRect& a, const DirtyRect& b);

// At most Capacity rectangles whose union holds every area added. An area close to one already
// listed (little would be wasted by one box around both) joins it; when the list is full the
// two whose joining wastes least are joined. Rectangles may overlap.
class DamageList {
public:
    static constexpr int Capacity = 16;

    DamageList() = default;
    explicit DamageList(const DirtyRect& area) { Add(area); }

    void Add(const DirtyRect& area);
    void Add(const DamageList& other);
    void Clear() { count_ = 0; }
    bool Empty() const { return count_ == 0; }
    int size() const { return count_; }
    const DirtyRect* begin() const { return rects_.data(); }
    const DirtyRect* end() const { return rects_.data() + count_; }
    DirtyRect Bounds() const;

private:
    // Joins rectangle `at` with every other it has come close to, until none is.
    void Absorb(int at);
    void Remove(int at);

    // One spare place: an area that fits nowhere goes in first, then the closest pair joins.
    std::array<DirtyRect, Capacity + 1> rects_{};
    int count_ = 0;
};

// Calls `visit` with the pieces of `area` that lie outside every rectangle of [hole, end). The
// pieces never overlap; holes that overlap one another only cut the area into more of them.
template <class Visit>
void ForEachPieceOutside(const DirtyRect& area, const DirtyRect* hole, const DirtyRect* end, Visit&& visit) {
    if (area.Empty()) {
        return;
    }
    if (hole == end) {
        visit(area);
        return;
    }
    const DirtyRect& h = *hole;
    if (!Overlap(h, area)) {
        ForEachPieceOutside(area, hole + 1, end, visit);
        return;
    }
    const int top = area.top > h.top ? area.top : h.top;
    const int bottom = area.bottom < h.bottom ? area.bottom : h.bottom;
    ForEachPieceOutside(DirtyRect{area.left, area.top, area.right, top}, hole + 1, end, visit);
    ForEachPieceOutside(DirtyRect{area.left, top, h.left > area.left ? h.left : area.left, bottom}, hole + 1, end,
                        visit);
    ForEachPieceOutside(DirtyRect{h.right < area.right ? h.right : area.right, top, area.right, bottom}, hole + 1, end,
                        visit);
    ForEachPieceOutside(DirtyRect{area.left, bottom, area.right, area.bottom}, hole + 1, end, visit);
}

}  // namespace standin

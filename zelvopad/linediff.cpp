#include "linediff.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace zpad {

namespace {

using Index = std::ptrdiff_t;

// The search of one part: old lines [xoff, xlim) against new ones
// [yoff, ylim). fd and bd hold, for each diagonal k = x - y, the furthest
// x that the forward and the backward search have reached; they are
// indexed by k + offset.
class Diff {
public:
    // The diagonals of the part [x0, x1) x [y0, y1), which holds every
    // part that the search splits it into.
    Diff(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b, Index x0, Index x1, Index y0, Index y1)
        : a_(a), b_(b), offset_(y1 - x0 + 1) {
        const std::size_t diagonals = static_cast<std::size_t>((x1 - x0) + (y1 - y0) + 3);
        fd_.resize(diagonals);
        bd_.resize(diagonals);
        // About the square root of the diagonals, at least 4096.
        for (std::size_t d = diagonals; d != 0; d >>= 2) tooExpensive_ <<= 1;
        tooExpensive_ = std::max<Index>(4096, tooExpensive_);
    }

    // A point on the middle snake of the part (or, past the cost limit, the
    // furthest point reached): the part splits there into two.
    struct Point {
        Index x, y;
    };
    Point split(Index xoff, Index xlim, Index yoff, Index ylim) {
        Index* const fd = fd_.data() + offset_;
        Index* const bd = bd_.data() + offset_;
        const Index dmin = xoff - ylim, dmax = xlim - yoff;
        const Index fmid = xoff - yoff, bmid = xlim - ylim;
        Index fmin = fmid, fmax = fmid, bmin = bmid, bmax = bmid;
        const bool odd = ((fmid - bmid) & 1) != 0;
        fd[fmid] = xoff;
        bd[bmid] = xlim;
        for (Index c = 1;; ++c) {
            // One more step forward on each diagonal within reach.
            if (fmin > dmin)
                fd[--fmin - 1] = -1;
            else
                ++fmin;
            if (fmax < dmax)
                fd[++fmax + 1] = -1;
            else
                --fmax;
            for (Index d = fmax; d >= fmin; d -= 2) {
                const Index lo = fd[d - 1], hi = fd[d + 1];
                Index x = lo >= hi ? lo + 1 : hi;
                Index y = x - d;
                while (x < xlim && y < ylim && a_[static_cast<std::size_t>(x)] == b_[static_cast<std::size_t>(y)])
                    ++x, ++y;
                fd[d] = x;
                if (odd && bmin <= d && d <= bmax && bd[d] <= x) return {x, y};
            }
            // And backward.
            if (bmin > dmin)
                bd[--bmin - 1] = std::numeric_limits<Index>::max();
            else
                ++bmin;
            if (bmax < dmax)
                bd[++bmax + 1] = std::numeric_limits<Index>::max();
            else
                --bmax;
            for (Index d = bmax; d >= bmin; d -= 2) {
                const Index lo = bd[d - 1], hi = bd[d + 1];
                Index x = lo < hi ? lo : hi - 1;
                Index y = x - d;
                while (x > xoff && y > yoff &&
                       a_[static_cast<std::size_t>(x - 1)] == b_[static_cast<std::size_t>(y - 1)])
                    --x, --y;
                bd[d] = x;
                if (!odd && fmin <= d && d <= fmax && x <= fd[d]) return {x, y};
            }
            if (c < tooExpensive_) continue;
            // Too costly: the point furthest from the part's corners that
            // either search reached.
            Index fbest = -1, fxbest = 0;
            for (Index d = fmax; d >= fmin; d -= 2) {
                Index x = std::min(fd[d], xlim), y = x - d;
                if (ylim < y) x = ylim + d, y = ylim;
                if (fbest < x + y) fbest = x + y, fxbest = x;
            }
            Index bbest = std::numeric_limits<Index>::max(), bxbest = 0;
            for (Index d = bmax; d >= bmin; d -= 2) {
                Index x = std::max(xoff, bd[d]), y = x - d;
                if (y < yoff) x = yoff + d, y = yoff;
                if (x + y < bbest) bbest = x + y, bxbest = x;
            }
            if ((xlim + ylim) - bbest < fbest - (xoff + yoff)) return {fxbest, fbest - fxbest};
            return {bxbest, bbest - bxbest};
        }
    }

private:
    std::span<const std::uint64_t> a_, b_;
    Index offset_;
    std::vector<Index> fd_, bd_;
    Index tooExpensive_ = 1;
};

}  // namespace

std::vector<std::ptrdiff_t> follow_lines(std::span<const std::uint64_t> old, std::span<const std::uint64_t> now) {
    const Index n = static_cast<Index>(old.size()), m = static_cast<Index>(now.size());
    std::vector<std::ptrdiff_t> from(now.size(), -1);
    const auto same = [&](Index i, Index j) {
        return old[static_cast<std::size_t>(i)] == now[static_cast<std::size_t>(j)];
    };

    // The lines the texts begin and end with in common; the search, and its
    // memory, is only for the lines between.
    Index x0 = 0, y0 = 0, x1 = n, y1 = m;
    while (x0 < x1 && y0 < y1 && same(x0, y0)) from[static_cast<std::size_t>(y0++)] = x0++;
    while (x0 < x1 && y0 < y1 && same(x1 - 1, y1 - 1)) from[static_cast<std::size_t>(--y1)] = --x1;
    if (x0 < x1 && y0 < y1) {
        Diff diff(old, now, x0, x1, y0, y1);
        struct Part {
            Index xoff, xlim, yoff, ylim;
        };
        std::vector<Part> work{{x0, x1, y0, y1}};
        while (!work.empty()) {
            Part p = work.back();
            work.pop_back();
            while (p.xoff < p.xlim && p.yoff < p.ylim && same(p.xoff, p.yoff))
                from[static_cast<std::size_t>(p.yoff++)] = p.xoff++;
            while (p.xoff < p.xlim && p.yoff < p.ylim && same(p.xlim - 1, p.ylim - 1))
                from[static_cast<std::size_t>(--p.ylim)] = --p.xlim;
            if (p.xoff == p.xlim || p.yoff == p.ylim) continue;  // lines only added or only removed
            const Diff::Point s = diff.split(p.xoff, p.xlim, p.yoff, p.ylim);
            // A split at a corner would not make the part smaller: its lines
            // are taken as changed.
            if ((s.x == p.xoff && s.y == p.yoff) || (s.x == p.xlim && s.y == p.ylim)) continue;
            work.push_back({s.x, p.xlim, s.y, p.ylim});
            work.push_back({p.xoff, s.x, p.yoff, s.y});
        }
    }

    // The changed lines between two lines in common stand in order for the
    // old lines between them.
    Index nextOld = 0;  // the old line after the last one in common
    for (Index j = 0; j < m;) {
        if (from[static_cast<std::size_t>(j)] >= 0) {
            nextOld = from[static_cast<std::size_t>(j++)] + 1;
            continue;
        }
        Index end = j;
        while (end < m && from[static_cast<std::size_t>(end)] < 0) ++end;
        const Index oldEnd = end < m ? from[static_cast<std::size_t>(end)] : n;
        for (Index i = nextOld; j < end && i < oldEnd; ++i) from[static_cast<std::size_t>(j++)] = i;
        j = end;
    }
    return from;
}

}  // namespace zpad

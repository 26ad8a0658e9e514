// ge::FontFreeType::makeDistanceMap: signed distance fields of glyph coverage through the
// anti-aliased Euclidean distance transform (Gustavson and Strand). Any thread; no shared state.
#include <cmath>
#include <utility>
#include <vector>

#include "2d/labels/FontFreeType.h"

namespace ge {

namespace {

// Turns 8-bit glyph coverage into a one-byte signed distance map. makeDistanceMap copies the
// coverage into a padded field of doubles, then runs distanceMapGradient and distanceMapTransform
// on it twice: once as it is, for cells outside the glyph, and once inverted, for cells inside.
// The gradient has to come first, because the transform reads it to place the edge within partly
// covered cells. The transform seeds a DistanceMapField and sweeps it through tryNeighbour until a
// whole round changes nothing. The difference of the two results, scaled around 128, gives the
// bytes.
constexpr double kDistanceMapSqrt2 = 1.4142136;
constexpr double kDistanceMapFar = 1000000.0;
constexpr double kDistanceMapEpsilon = 1e-3;

// Gradient of the field at the cells on an edge (0 < value < 1), normalised; others keep 0.
void distanceMapGradient(const std::vector<double>& img, int w, int h, std::vector<double>& gx,
                         std::vector<double>& gy) {
    // The assign clears what an earlier pass left, as makeDistanceMap reuses both vectors for the
    // inverted field. The loops skip the outermost rows and columns, whose 3 x 3 neighbourhood
    // would leave the field; cells there keep a zero gradient.
    gx.assign(img.size(), 0.0);
    gy.assign(img.size(), 0.0);
    for (int i = 1; i < h - 1; ++i) {
        for (int j = 1; j < w - 1; ++j) {
            const int k = i * w + j;
            if (img[k] > 0.0 && img[k] < 1.0) {
                double x = -img[k - w - 1] - kDistanceMapSqrt2 * img[k - 1] - img[k + w - 1] + img[k - w + 1] +
                           kDistanceMapSqrt2 * img[k + 1] + img[k + w + 1];
                double y = -img[k - w - 1] - kDistanceMapSqrt2 * img[k - w] - img[k - w + 1] + img[k + w - 1] +
                           kDistanceMapSqrt2 * img[k + w] + img[k + w + 1];
                const double length = std::sqrt(x * x + y * y);
                if (length > 0.0) {
                    x /= length;
                    y /= length;
                }
                gx[k] = x;
                gy[k] = y;
            }
        }
    }
}

// Distance from the cell centre to the edge inside a cell of coverage a, seen along (gx, gy).
double distanceMapEdge(double gx, double gy, double a) {
    // For an edge parallel to a cell side the distance is linear in the coverage: 0.25 gives 0.25
    // and 0.75 gives -0.25, negative meaning that the centre is inside the glyph. The branch also
    // serves a zero gradient and keeps the division by gx below away from zero.
    if (gx == 0.0 || gy == 0.0) return 0.5 - a;
    const double length = std::sqrt(gx * gx + gy * gy);
    if (length > 0.0) {
        gx /= length;
        gy /= length;
    }
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    if (gx < gy) std::swap(gx, gy);
    // By symmetry the direction is folded into gx >= gy > 0. Below coverage a1 the edge cuts off a
    // corner triangle, up to 1 - a1 it crosses two opposite sides, and above that an uncovered
    // corner remains. On a diagonal gx = gy = 0.7071 and a1 = 0.5, so a = 0.125 gives 0.7071 -
    // 0.3536 = 0.3536.
    const double a1 = 0.5 * gy / gx;
    if (a < a1) return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    if (a < 1.0 - a1) return (0.5 - a) * gx;
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

// Working state of one transform. distx and disty hold, per cell, the offset from its closest
// known edge cell to the cell itself, and dist the distance that follows from it. Coverage and
// gradients are references, so the caller's vectors must outlive the struct.
struct DistanceMapField {
    const std::vector<double>& img;
    const std::vector<double>& gx;
    const std::vector<double>& gy;
    int w;
    std::vector<short> distx;
    std::vector<short> disty;
    std::vector<double> dist;

    // Distance of a cell to the edge cell that neighbour c points at, the cell lying at offset
    // (dx, dy) from that edge cell.
    double through(int c, int cx, int cy, int dx, int dy) const {
        const int closest = c - cx - cy * w;
        double a = img[closest];
        if (a > 1.0) a = 1.0;
        if (a < 0.0) a = 0.0;
        // An empty neighbour that no edge has reached yet has offset 0 and points at itself; the
        // far value it returns cannot win in tryNeighbour.
        if (a == 0.0) return kDistanceMapFar;
        const double di = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
        // Away from the edge cell the offset itself serves as the edge direction; the stored
        // gradient is used at offset zero. One step beside a fully covered cell, di = 1 and df =
        // 0.5 - 1 = -0.5, so the distance is 0.5.
        const double df = di == 0.0 ? distanceMapEdge(gx[closest], gy[closest], a) : distanceMapEdge(dx, dy, a);
        return di + df;
    }

    // Takes the neighbour c's closest edge, extended by (offX, offY), when that is nearer.
    bool tryNeighbour(int i, int c, int offX, int offY, double& olddist) {
        const int cdistx = distx[c];
        const int cdisty = disty[c];
        const int newdistx = cdistx + offX;
        const int newdisty = cdisty + offY;
        const double newdist = through(c, cdistx, cdisty, newdistx, newdisty);
        // Asking for a gain above the epsilon keeps rounding noise from reporting changes without
        // end, since the sweeps repeat while this returns true. olddist is updated for the caller,
        // so the next candidate competes with the best so far.
        if (newdist < olddist - kDistanceMapEpsilon) {
            distx[i] = static_cast<short>(newdistx);
            disty[i] = static_cast<short>(newdisty);
            dist[i] = newdist;
            olddist = newdist;
            return true;
        }
        return false;
    }
};

void distanceMapTransform(const std::vector<double>& img, const std::vector<double>& gx,
                          const std::vector<double>& gy, int w, int h, std::vector<double>& out) {
    DistanceMapField f{img, gx, gy, w, std::vector<short>(img.size(), 0), std::vector<short>(img.size(), 0),
                       std::vector<double>(img.size(), 0.0)};
    const int n = w * h;
    for (int i = 0; i < n; ++i) {
        if (img[i] <= 0.0) {
            f.dist[i] = kDistanceMapFar;
        } else if (img[i] < 1.0) {
            // The seed is negative above half coverage. The sweeps skip cells at 0 or below, so
            // such a cell keeps its seed.
            f.dist[i] = distanceMapEdge(gx[i], gy[i], img[i]);
        } else {
            f.dist[i] = 0.0;
        }
    }

    bool changed;
    do {
        changed = false;
        // Forward: rows 1..h-1 against the row above, then back along the row.
        for (int y = 1; y < h; ++y) {
            int i = y * w;
            double olddist = f.dist[i];
            if (olddist > 0) {
                changed |= f.tryNeighbour(i, i - w, 0, 1, olddist);
                changed |= f.tryNeighbour(i, i - w + 1, -1, 1, olddist);
            }
            // The first and last columns are handled apart from the loop because they lack a left
            // or a right neighbour. The padding makes w and h at least 7, so the indices stay
            // inside the field.
            ++i;
            for (int x = 1; x < w - 1; ++x, ++i) {
                olddist = f.dist[i];
                if (olddist <= 0) continue;
                changed |= f.tryNeighbour(i, i - 1, 1, 0, olddist);
                changed |= f.tryNeighbour(i, i - w - 1, 1, 1, olddist);
                changed |= f.tryNeighbour(i, i - w, 0, 1, olddist);
                changed |= f.tryNeighbour(i, i - w + 1, -1, 1, olddist);
            }
            olddist = f.dist[i];
            if (olddist > 0) {
                changed |= f.tryNeighbour(i, i - 1, 1, 0, olddist);
                changed |= f.tryNeighbour(i, i - w - 1, 1, 1, olddist);
                changed |= f.tryNeighbour(i, i - w, 0, 1, olddist);
            }
            i = y * w + w - 2;
            for (int x = w - 2; x >= 0; --x, --i) {
                olddist = f.dist[i];
                if (olddist <= 0) continue;
                changed |= f.tryNeighbour(i, i + 1, -1, 0, olddist);
            }
        }
        // Backward: rows h-2..0 against the row below, then forth along the row.
        for (int y = h - 2; y >= 0; --y) {
            int i = y * w + w - 1;
            double olddist = f.dist[i];
            if (olddist > 0) {
                changed |= f.tryNeighbour(i, i + w, 0, -1, olddist);
                changed |= f.tryNeighbour(i, i + w - 1, 1, -1, olddist);
            }
            --i;
            for (int x = w - 2; x > 0; --x, --i) {
                olddist = f.dist[i];
                if (olddist <= 0) continue;
                changed |= f.tryNeighbour(i, i + 1, -1, 0, olddist);
                changed |= f.tryNeighbour(i, i + w + 1, -1, -1, olddist);
                changed |= f.tryNeighbour(i, i + w, 0, -1, olddist);
                changed |= f.tryNeighbour(i, i + w - 1, 1, -1, olddist);
            }
            olddist = f.dist[i];
            if (olddist > 0) {
                changed |= f.tryNeighbour(i, i + 1, -1, 0, olddist);
                changed |= f.tryNeighbour(i, i + w + 1, -1, -1, olddist);
                changed |= f.tryNeighbour(i, i + w, 0, -1, olddist);
            }
            i = y * w + 1;
            for (int x = 1; x < w; ++x, ++i) {
                olddist = f.dist[i];
                if (olddist <= 0) continue;
                changed |= f.tryNeighbour(i, i - 1, 1, 0, olddist);
            }
        }
    } while (changed);
    out.swap(f.dist);
}

} // namespace

std::vector<unsigned char> FontFreeType::makeDistanceMap(const unsigned char* coverage, int width, int height) {
    std::vector<unsigned char> result;
    if (!coverage || width <= 0 || height <= 0) return result;
    // The transform keeps its offsets in 16 bits.
    if (width > 32767 - 2 * DistanceMapSpread || height > 32767 - 2 * DistanceMapSpread) return result;
    const int w = width + 2 * DistanceMapSpread;
    const int h = height + 2 * DistanceMapSpread;
    const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);

    // The glyph at columns spread.., rows 0..: every empty row lies below it.
    std::vector<double> field(cells, 0.0);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            field[static_cast<size_t>(row) * w + DistanceMapSpread + column] =
                coverage[static_cast<size_t>(row) * width + column] / 255.0;
        }
    }
    std::vector<double> gx;
    std::vector<double> gy;
    std::vector<double> outside;
    std::vector<double> inside;
    distanceMapGradient(field, w, h, gx, gy);
    distanceMapTransform(field, gx, gy, w, h, outside);
    for (double& v : outside) {
        // Cells more than half covered come out negative; they count as 0 here, and the inverted
        // pass supplies their distance.
        if (v < 0) v = 0;
    }
    for (double& v : field) v = 1.0 - v;
    distanceMapGradient(field, w, h, gx, gy);
    distanceMapTransform(field, gx, gy, w, h, inside);
    for (double& v : inside) {
        if (v < 0) v = 0;
    }

    result.resize(cells);
    for (size_t i = 0; i < cells; ++i) {
        // One pixel of distance is worth 16 steps. At a straight edge, coverage 0.75 has outside 0
        // and inside 0.25 and gives 132; coverage 0.25 gives 124. Cells 8 or more pixels outside
        // clamp to 0, as does the far value of a glyph without coverage.
        double value = 128.0 - 16.0 * (outside[i] - inside[i]);
        if (value < 0) value = 0;
        if (value > 255) value = 255;
        result[i] = static_cast<unsigned char>(value);
    }
    return result;
}

} // namespace ge

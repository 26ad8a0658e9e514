// Polyline-to-strip helpers.
#include "math/Vertex.h"

#include <algorithm>
#include <cmath>

namespace ge {

// Widens a polyline into the vertex pairs of a quad strip. The first loop offsets each point by
// half the stroke along a direction taken from its neighbours; the second tests the diagonals of
// the quads with vertexLineIntersect to find twisted ones. A swap there changes the pair the next
// quad starts from, so the quads must be walked in order. Nothing is written when first + count is
// below two.
void vertexLineToPolygon(const Vec2* points, float stroke, Vec2* vertices, unsigned int first,
                         unsigned int count) {
    const unsigned int last = first + count;
    if (last <= 1) return;
    const float h = stroke * 0.5f;
    for (unsigned int i = first; i < last; ++i) {
        const Vec2& p = points[i];
        Vec2 d;
        if (i == 0) {
            d = (p - points[1]).getNormalized().getPerp();
        } else if (i == last - 1) {
            d = (points[i - 1] - p).getNormalized().getPerp();
        } else {
            const Vec2 a = (points[i + 1] - p).getNormalized();
            const Vec2 b = (points[i - 1] - p).getNormalized();
            // Rounding can push the cosine just past +-1, where acos has no answer.
            const float angle = std::acos(std::max(-1.0f, std::min(1.0f, a.dot(b))));
            if (angle < 1.2217305f) {              // 70 degrees
                d = ((a + b) * 0.5f).getNormalized().getPerp();
            } else if (angle < 2.9670596f) {       // 170 degrees
                // For points (0,0), (10,0), (10,10) and stroke 2, the middle d is (-0.71, 0.71),
                // giving vertices (9.29, 0.71) and (10.71, -0.71).
                d = ((a + b) * 0.5f).getNormalized();
            } else {
                // Near a straight line a and b almost cancel and their sum has no usable
                // direction; the chord does.
                d = (points[i + 1] - points[i - 1]).getNormalized().getPerp();
            }
        }
        vertices[2 * i] = p + d * h;
        vertices[2 * i + 1] = p - d * h;
    }
    // Untwist: a quad whose diagonals do not cross inside it has its far pair swapped.
    for (unsigned int i = first == 0 ? 0 : first - 1; i + 1 < last; ++i) {
        // Starting one point before first also checks the quad that joins new points to earlier
        // ones.
        const Vec2& p1 = vertices[2 * i];
        const Vec2& p2 = vertices[2 * i + 1];
        const Vec2& p3 = vertices[2 * i + 2];
        const Vec2& p4 = vertices[2 * i + 3];
        float t = 0.0f;
        const bool hit = vertexLineIntersect(p1.x, p1.y, p4.x, p4.y, p2.x, p2.y, p3.x, p3.y, &t);
        if (!hit || t < 0.0f || t > 1.0f) std::swap(vertices[2 * i + 2], vertices[2 * i + 3]);
    }
}

bool vertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx, float Dy,
                         float* T) {
    if ((Ax == Bx && Ay == By) || (Cx == Dx && Cy == Dy)) return false;
    const float bx = Bx - Ax;
    const float by = By - Ay;
    const float L = std::sqrt(bx * bx + by * by);
    const float c = bx / L;
    const float s = by / L;
    // Rotate so that AB lies on the x axis, A at the origin.
    const float cy = (Cy - Ay) * c - (Cx - Ax) * s;
    const float dy = (Dy - Ay) * c - (Dx - Ax) * s;
    if (cy == dy) return false;
    const float cx = (Cx - Ax) * c + (Cy - Ay) * s;
    const float dx = (Dx - Ax) * c + (Dy - Ay) * s;
    // A(0,0), B(4,0), C(1,-1), D(3,1) cross at x = 2, so t = 0.5. Outside 0..1 the crossing lies
    // beyond A or B.
    const float t = (dx + (cx - dx) * dy / (dy - cy)) / L;
    if (T) *T = t;
    return true;
}

} // namespace ge

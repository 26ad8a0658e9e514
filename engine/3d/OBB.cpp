// ge::OBB: the box from points, its corners, transform and separating-axis test. Any thread.
#include "3d/OBB.h"

#include <cmath>

#include "3d/AABB.h"
#include "math/Mat4.h"

namespace ge {

namespace {

// Jacobi rotation of the pair (a[i][j], a[k][l]).
inline void jacobiRotate(float a[3][3], float s, float tau, int i, int j, int k, int l) {
    // Both old values are read first because each new value needs both. With tau = s / (1 + c),
    // the first line equals c * g - s * h, written as a small correction to g to lose less to
    // rounding.
    const float g = a[i][j];
    const float h = a[k][l];
    a[i][j] = g - s * (h + g * tau);
    a[k][l] = h + s * (g - h * tau);
}

// Eigenvectors of the symmetric matrix a (destroyed) as the columns of v, by cyclic Jacobi
// sweeps.
void jacobiEigenvectors(float a[3][3], float v[3][3]) {
    // d is the running diagonal, b the diagonal as the sweep began, and z the changes gathered
    // during the sweep.
    float d[3], b[3], z[3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) v[i][j] = i == j ? 1.0f : 0.0f;
        d[i] = b[i] = a[i][i];
        z[i] = 0.0f;
    }
    for (int sweep = 0; sweep < 50; ++sweep) {
        // Only the elements above the diagonal are read or updated, since the matrix is symmetric.
        // Their sum nears 0 as the matrix becomes diagonal, which ends the loop before its limit
        // of 50 sweeps.
        const float sum = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        if (sum < 1.1920929e-7f) break;
        // The first three sweeps leave small elements alone and spend rotations on the large ones:
        // a sum of 0.9 gives a threshold of 0.02.
        const float threshold = sweep < 3 ? 0.2f * sum / 9.0f : 0.0f;
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                const float g = 100.0f * std::fabs(a[p][q]);
                // From the fifth sweep on, an element so small that even 100 times its size does
                // not change either diagonal value in float precision is set to 0 without a
                // rotation.
                if (sweep > 3 && std::fabs(d[p]) + g == std::fabs(d[p]) && std::fabs(d[q]) + g == std::fabs(d[q])) {
                    a[p][q] = 0.0f;
                } else if (std::fabs(a[p][q]) > threshold) {
                    float h = d[q] - d[p];
                    float t;
                    if (std::fabs(h) + g == std::fabs(h)) {
                        t = a[p][q] / h;
                    } else {
                        // t is the tangent of the angle that brings a[p][q] to 0, taken as the
                        // smaller root so the turn is at most 45 degrees. With both diagonal
                        // values 2 and a[p][q] 1, theta is 0 and t is 1, and the diagonal becomes
                        // 1 and 3.
                        const float theta = 0.5f * h / a[p][q];
                        t = 1.0f / (std::fabs(theta) + std::sqrt(1.0f + theta * theta));
                        if (theta < 0.0f) t = -t;
                    }
                    const float c = 1.0f / std::sqrt(1.0f + t * t);
                    const float s = t * c;
                    const float tau = s / (1.0f + c);
                    h = t * a[p][q];
                    z[p] -= h;
                    z[q] += h;
                    d[p] -= h;
                    d[q] += h;
                    a[p][q] = 0.0f;
                    // The three loops split by where j lies relative to p and q, so that each
                    // index pair stays above the diagonal. In a 3x3 matrix exactly one of them
                    // runs, once, for each rotation.
                    for (int j = 0; j < p; ++j) jacobiRotate(a, s, tau, j, p, j, q);
                    for (int j = p + 1; j < q; ++j) jacobiRotate(a, s, tau, p, j, j, q);
                    for (int j = q + 1; j < 3; ++j) jacobiRotate(a, s, tau, p, j, q, j);
                    // The same rotation is applied to the columns of v, which gather the product
                    // of all rotations and end up as the eigenvectors.
                    for (int j = 0; j < 3; ++j) jacobiRotate(v, s, tau, j, p, j, q);
                }
            }
        }
        // The diagonal is rebuilt from its value at the start of the sweep plus the summed
        // changes, which keeps rounding errors from piling up in d.
        for (int p = 0; p < 3; ++p) {
            b[p] += z[p];
            d[p] = b[p];
            z[p] = 0.0f;
        }
    }
}

} // namespace

OBB::OBB(const AABB& box) {
    // Extents are half sizes, measured from the centre: corners (0, 0, 0) and (2, 4, 6) give
    // centre (1, 2, 3) and extents (1, 2, 3).
    _center = (box._min + box._max) * 0.5f;
    _xAxis.set(1, 0, 0);
    _yAxis.set(0, 1, 0);
    _zAxis.set(0, 0, 1);
    _extents = (box._max - box._min) * 0.5f;
}

OBB::OBB(const Vec3* points, int count) {
    // No point to fit: the zero box, never a read of a point that is not there.
    if (!points || count <= 0) return;

    // The sums are kept in double because the covariance is a difference of two values that can be
    // large and nearly equal when the points lie far from the origin.
    double sum[3] = {0, 0, 0};
    double products[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    for (int k = 0; k < count; ++k) {
        const double p[3] = {points[k].x, points[k].y, points[k].z};
        for (int i = 0; i < 3; ++i) {
            sum[i] += p[i];
            for (int j = 0; j < 3; ++j) products[i][j] += p[i] * p[j];
        }
    }
    float covariance[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            covariance[i][j] = static_cast<float>((products[i][j] - sum[i] * sum[j] / count) / count);

    float v[3][3];
    jacobiEigenvectors(covariance, v);
    Vec3 axes[3];
    for (int k = 0; k < 3; ++k) axes[k].set(v[0][k], v[1][k], v[2][k]);

    // Coordinates of a point along the fitted axes. The covariance only sets the directions; the
    // size comes from the smallest and largest of these coordinates.
    auto local = [&axes](const Vec3& p) { return Vec3(p.dot(axes[0]), p.dot(axes[1]), p.dot(axes[2])); };
    Vec3 minimum = local(points[0]);
    Vec3 maximum = minimum;
    for (int k = 1; k < count; ++k) {
        const Vec3 q = local(points[k]);
        minimum.set(std::fmin(minimum.x, q.x), std::fmin(minimum.y, q.y), std::fmin(minimum.z, q.z));
        maximum.set(std::fmax(maximum.x, q.x), std::fmax(maximum.y, q.y), std::fmax(maximum.z, q.z));
    }
    // The centre is the middle of the ranges, not the mean of the points, which would drift
    // towards dense clusters. It is in axis coordinates, so the next line turns it back into the
    // points' space.
    const Vec3 middle = (minimum + maximum) * 0.5f;
    _center = axes[0] * middle.x + axes[1] * middle.y + axes[2] * middle.z;
    _xAxis = axes[0].getNormalized();
    _yAxis = axes[1].getNormalized();
    _zAxis = axes[2].getNormalized();
    _extents = (maximum - minimum) * 0.5f;
}

void OBB::reset() { *this = OBB(); }

void OBB::set(const Vec3& center, const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis, const Vec3& extents) {
    _center = center;
    _xAxis = xAxis;
    _yAxis = yAxis;
    _zAxis = zAxis;
    _extents = extents;
}

bool OBB::containPoint(const Vec3& point) const {
    // The offset's length along each axis is compared with the half size, which holds only while
    // the axes have unit length.
    const Vec3 d = point - _center;
    return std::fabs(d.dot(_xAxis)) <= _extents.x && std::fabs(d.dot(_yAxis)) <= _extents.y &&
           std::fabs(d.dot(_zAxis)) <= _extents.z;
}

void OBB::getCorners(Vec3* corners) const {
    const Vec3 ex = _xAxis * _extents.x;
    const Vec3 ey = _yAxis * _extents.y;
    const Vec3 ez = _zAxis * _extents.z;
    // Corners 0 to 3 lie on the +z side and 4 to 7 on the -z side. edgeDirection and faceDirection
    // pick corners by number, so this order must not change without them.
    corners[0] = _center - ex + ey + ez;
    corners[1] = _center - ex - ey + ez;
    corners[2] = _center + ex - ey + ez;
    corners[3] = _center + ex + ey + ez;
    corners[4] = _center + ex + ey - ez;
    corners[5] = _center + ex - ey - ez;
    corners[6] = _center - ex - ey - ez;
    corners[7] = _center - ex + ey - ez;
}

// Projects the box passed in, not this one. The results carry a factor from the axis length, so
// compare only ranges taken on the same axis.
void OBB::projectOntoAxis(const OBB& box, const Vec3& axis, float* min, float* max) const {
    Vec3 corners[8];
    box.getCorners(corners);
    const float axisLength = axis.length();
    *min = *max = corners[0].dot(axis) * axisLength;
    for (int i = 1; i < 8; ++i) {
        const float value = corners[i].dot(axis) * axisLength;
        if (value < *min) *min = value;
        if (value > *max) *max = value;
    }
}

Vec3 OBB::edgeDirection(int index) const {
    Vec3 corners[8];
    getCorners(corners);
    switch (index) {
    // Corner 6 is the one at minus all three extents, so its neighbours 5, 7 and 1 give the x, y
    // and z edges in turn.
    case 0: return (corners[5] - corners[6]).getNormalized();
    case 1: return (corners[7] - corners[6]).getNormalized();
    case 2: return (corners[1] - corners[6]).getNormalized();
    default: return Vec3();
    }
}

Vec3 OBB::faceDirection(int index) const {
    Vec3 corners[8];
    getCorners(corners);
    Vec3 normal;
    switch (index) {
    // For right-handed axes the three cases give the z, x and reversed y directions. Neither the
    // order nor the sign affects whether an axis separates the boxes.
    case 0: Vec3::cross(corners[2] - corners[1], corners[0] - corners[1], &normal); break;
    case 1: Vec3::cross(corners[5] - corners[2], corners[3] - corners[2], &normal); break;
    case 2: Vec3::cross(corners[1] - corners[2], corners[5] - corners[2], &normal); break;
    default: return Vec3();
    }
    return normal.getNormalized();
}

bool OBB::intersects(const OBB& box) const {
    // One axis on which the ranges do not overlap proves the boxes apart. Ranges -1 to 1 and 1 to
    // 3 share an end and do not separate.
    auto separates = [this, &box](const Vec3& axis) {
        float min1, max1, min2, max2;
        projectOntoAxis(*this, axis, &min1, &max1);
        projectOntoAxis(box, axis, &min2, &max2);
        return max1 < min2 || max2 < min1;
    };
    for (int i = 0; i < 3; ++i)
        if (separates(faceDirection(i))) return false;
    for (int i = 0; i < 3; ++i)
        if (separates(box.faceDirection(i))) return false;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            Vec3 axis;
            // Parallel edges give a zero axis, on which both ranges are 0 to 0. It separates
            // nothing, so the face directions decide that case.
            Vec3::cross(edgeDirection(i), box.edgeDirection(j), &axis);
            if (separates(axis)) return false;
        }
    }
    return true;
}

void OBB::transform(const Mat4& matrix) {
    matrix.transformPoint(&_center);
    matrix.transformVector(&_xAxis);
    matrix.transformVector(&_yAxis);
    matrix.transformVector(&_zAxis);
    // The axes return to unit length because the stretch is carried by the extents: a uniform
    // scale of 2 turns extents (1, 2, 3) into (2, 4, 6).
    _xAxis.normalize();
    _yAxis.normalize();
    _zAxis.normalize();
    Vec3 scale;
    matrix.getScale(&scale);
    _extents.set(_extents.x * scale.x, _extents.y * scale.y, _extents.z * scale.z);
}

} // namespace ge

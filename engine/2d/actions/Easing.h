// The easing curves: pure functions mapping linear progress t to eased progress, and byType,
// which picks one by its easing-type number. Thread-free (no state).
#pragma once

namespace ge {
namespace easing {

// Type -1 is custom, 0 linear, 1..30 the curves below in order; any other type is sineInOut.
// params: for -1 eight floats (x, y of four points; only the y values are used); for 22..24
// element 0 is the period (0.3 without an array).
float byType(float t, int type, const float* params);
float custom(float t, const float* params);

float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float quadIn(float t);
float quadOut(float t);
float quadInOut(float t);
float cubicIn(float t);
float cubicOut(float t);
float cubicInOut(float t);
float quartIn(float t);
float quartOut(float t);
float quartInOut(float t);
float quintIn(float t);
float quintOut(float t);
float quintInOut(float t);
float expoIn(float t);
float expoOut(float t);
float expoInOut(float t);
float circIn(float t);
float circOut(float t);
float circInOut(float t);
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);

float rateIn(float t, float rate);
float rateOut(float t, float rate);
float rateInOut(float t, float rate);
float bezier(float a, float b, float c, float d, float t);

} // namespace easing
} // namespace ge

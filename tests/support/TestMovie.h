// A short test movie written by FFmpeg's encoders: a test pattern whose top strip shows the frame
// number in binary (eight blocks, white for a set bit), red on the left and blue on the right
// below it, and a steady sine tone. Tests read the frame shown from the pixels.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ge {
namespace test {

struct TestMovieClip {
    double seconds = 1.0;
    int framesPerSecond = 10;
    int width = 160;
    int height = 120;
    bool sound = true;
    double toneHz = 1000.0;
    double toneAmplitude = 0.5;  // of full scale
};

// Writes an MP4 (MPEG-4 video, AAC sound); false with a message in *error.
bool writeTestMovie(const std::string& path, const TestMovieClip& clip, std::string* error);

// The frame number a picture of the pattern shows; RGBA rows from the top, the picture being the
// pattern scaled into the rectangle (x, y, w, h) of it. -1 when the strip is unreadable.
int testMovieFrameNumber(const uint8_t* rgba, int stride, int x, int y, int w, int h);

} // namespace test
} // namespace ge

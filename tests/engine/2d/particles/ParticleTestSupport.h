// Helpers for the particle tests: a scripted rand sequence, PNG files and compressed bytes, and
// the GL fixture with the texture cache emptied afterwards.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "2d/particles/ParticleSystem.h"
#include "base/Director.h"
#include "engine/renderer/GLTestSupport.h"
#include "platform/Image.h"
#include "renderer/TextureCache.h"

namespace particletest {

// rand() values that give the draws R = 2 * v / 2^31 - 1; past the end every draw is R = 0.
struct ScriptedRand {
    static std::vector<int>& values() {
        static std::vector<int> v;
        return v;
    }
    static size_t& calls() {
        static size_t n = 0;
        return n;
    }
    static int next() {
        const size_t i = calls()++;
        return i < values().size() ? values()[i] : (1 << 30);
    }
    // The rand() value whose draw is r (exact for multiples of 1/32 in [-1, 1)).
    static int forDraw(float r) { return static_cast<int>((static_cast<double>(r) + 1.0) * (1 << 30)); }
    static void start(std::vector<int> sequence) {
        values() = std::move(sequence);
        calls() = 0;
        ge::ParticleSystem::setRandomFunction(&ScriptedRand::next);
    }
    static void stop() { ge::ParticleSystem::setRandomFunction(nullptr); }
};

inline std::vector<unsigned char> deflated(const std::vector<unsigned char>& raw, int windowBits) {
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> out(deflateBound(&s, raw.size()) + 64);
    s.next_in = const_cast<Bytef*>(raw.data());
    s.avail_in = static_cast<uInt>(raw.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Writes a w x h PNG of one colour; false when it cannot.
inline bool writePng(const std::string& path, int w, int h, unsigned char r, unsigned char g, unsigned char b,
                     unsigned char a = 255) {
    std::vector<unsigned char> pixels;
    for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), {r, g, b, a});
    auto* image = new ge::Image();
    const bool ok = image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), w, h, 8, false) &&
                    image->saveToFile(path, false);
    image->release();
    return ok;
}

inline std::vector<unsigned char> fileBytes(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (FILE* fp = fopen(path.c_str(), "rb")) {
        unsigned char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, fp)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        fclose(fp);
    }
    return bytes;
}

class ParticleGLTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::GLTest::SetUp();
        if (HasFatalFailure()) return;
        renderer = setUpRenderer();
    }
    void TearDown() override {
        ScriptedRand::stop();
        ge::Director::getInstance()->getTextureCache()->removeAllTextures();
        gltest::GLTest::TearDown();
    }
    ge::Renderer* renderer = nullptr;
};

} // namespace particletest

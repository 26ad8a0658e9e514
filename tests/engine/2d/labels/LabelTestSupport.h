// Fixture for font and label tests: a real GL context, a private resource folder, and small
// bitmap fonts and character maps written by the test (no binary fixtures).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/labels/FontAtlasCache.h"
#include "2d/labels/FontFNT.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/platform/ImageTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "renderer/TextureCache.h"

namespace labeltest {

struct Glyph {
    unsigned id;
    int x, y, width, height, xoffset, yoffset, xadvance;
};

// The DejaVu face of the Debian font package the build installs.
inline const char* dejaVuPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

class LabelGLTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::GLTest::SetUp();
        if (HasFatalFailure()) return;
        gatherGPUInfo();
        ge::Director::getInstance()->setContentScaleFactor(1.0f);
    }
    void TearDown() override {
        drainPool();
        ge::FontFNT::purgeCachedData();
        ge::Director::getInstance()->setContentScaleFactor(1.0f);
        ge::Director::getInstance()->getTextureCache()->removeAllTextures();
        gltest::GLTest::TearDown();
    }

    static void drainPool() { ge::PoolManager::getInstance()->getCurrentPool()->clear(); }

    // An opaque white RGBA image of w x h pixels.
    void writePng(const std::string& name, int w, int h) {
        const getest::Bytes png = getest::makeRgbaPng(w, h, getest::Bytes(static_cast<size_t>(w * h * 4), 255));
        ASSERT_TRUE(ge_test::writeFile(dir / name, std::string(png.begin(), png.end())));
    }

    // A text-form bitmap font whose glyphs sit on one image (written too, 256 x 256).
    std::string writeFont(const std::string& name, const std::vector<Glyph>& glyphs, int lineHeight,
                          const std::vector<std::string>& kernings = {}) {
        const std::string image = name + ".png";
        writePng(image, 256, 256);
        std::string text = "info face=\"test\" size=20 padding=0,0,0,0 spacing=1,1\n";
        text += "common lineHeight=" + std::to_string(lineHeight) + " base=16 scaleW=256 scaleH=256 pages=1\n";
        text += "page id=0 file=\"" + image + "\"\n";
        text += "chars count=" + std::to_string(glyphs.size()) + "\n";
        for (const Glyph& g : glyphs) {
            text += "char id=" + std::to_string(g.id) + " x=" + std::to_string(g.x) + " y=" + std::to_string(g.y) +
                    " width=" + std::to_string(g.width) + " height=" + std::to_string(g.height) +
                    " xoffset=" + std::to_string(g.xoffset) + " yoffset=" + std::to_string(g.yoffset) +
                    " xadvance=" + std::to_string(g.xadvance) + " page=0 chnl=15\n";
        }
        for (const std::string& k : kernings) text += k + "\n";
        EXPECT_TRUE(ge_test::writeFile(dir / name, text));
        return dir / name;
    }

    // Letters a-z and A-Z 10 pixels wide advancing 10, a space advancing 10, and the CJK
    // characters U+4E00..U+4E09 20 wide advancing 20; line height 20.
    std::string writeMetricsFont(const std::string& name = "metrics.fnt") {
        std::vector<Glyph> glyphs;
        int x = 0;
        for (unsigned c = 'a'; c <= 'z'; ++c, x += 10) glyphs.push_back({c, x % 250, 0, 10, 16, 0, 2, 10});
        for (unsigned c = 'A'; c <= 'Z'; ++c, x += 10) glyphs.push_back({c, x % 250, 20, 10, 16, 0, 2, 10});
        glyphs.push_back({' ', 0, 0, 0, 0, 0, 0, 10});
        for (unsigned c = 0x4E00; c <= 0x4E09; ++c) glyphs.push_back({c, static_cast<int>(c - 0x4E00) * 20, 40, 20, 18, 0, 1, 20});
        return writeFont(name, glyphs, 20);
    }

    ge_test::TempDir dir;
};

} // namespace labeltest

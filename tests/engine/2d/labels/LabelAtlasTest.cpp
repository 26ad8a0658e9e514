// Atlas node and character-map label: cell counting, colour with and without premultiplied alpha,
// the quads a label writes, and the pixels they draw in the off-screen context.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "2d/sprites/AtlasNode.h"
#include "2d/labels/LabelAtlas.h"
#include "2d/menus/Menu.h"
#include "2d/menus/MenuItem.h"
#include "base/Director.h"
#include "engine/2d/sprites/QuadCornerCheck.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/platform/ImageTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "platform/Image.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace {

using Rgba = std::array<unsigned char, 4>;

// A texture of w x h pixels; cells of cellW x cellH take their colour from the list, row by row
// from the top of the image.
ge::Texture2D* cellTexture(int w, int h, int cellW, int cellH, const std::vector<Rgba>& cellColours,
                           bool premultiplied = false) {
    // Zero-filled, so pixels that get no colour from the list stay transparent black.
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4, 0);
    const int perRow = w / cellW;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Integer division finds the cell. In an 8 x 8 texture with 4 x 4 cells, pixel (5, 6)
            // gives (6 / 4) * 2 + 5 / 4 = 3, the fourth colour.
            const size_t cell = static_cast<size_t>((y / cellH) * perRow + x / cellW);
            // The list may be shorter than the grid. Tests that look only at quads pass an empty
            // list and get a blank texture.
            if (cell >= cellColours.size()) continue;
            for (int c = 0; c < 4; ++c) pixels[(static_cast<size_t>(y) * w + x) * 4 + c] = cellColours[cell][c];
        }
    }
    auto* image = new ge::Image();
    // The flag only tells the image how to regard its pixels; the bytes are not multiplied here.
    // The tests below rely on it reaching the node through the texture.
    EXPECT_TRUE(image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), w, h, 8, premultiplied));
    auto* texture = new ge::Texture2D();
    EXPECT_TRUE(texture->initWithImage(image, ge::Texture2D::PixelFormat::RGBA8888));
    image->release();
    // The caller gets a texture it does not own, so it must not release it; a node that uses it
    // has to hold its own reference.
    texture->autorelease();
    return texture;
}

// Shows what the node hands the renderer.
class ProbeAtlasNode : public ge::AtlasNode {
public:
    static ProbeAtlasNode* create(ge::Texture2D* texture, int w, int h, int items) {
        auto* node = new ProbeAtlasNode();
        if (!node->initWithAtlasTexture(texture, w, h, items)) {
            // Not yet in the autorelease pool at this point, so a node whose init failed can be
            // deleted directly.
            delete node;
            return nullptr;
        }
        node->autorelease();
        return node;
    }
    // Returns the node's own command by reference, so what is read reflects the latest draw().
    const ge::QuadCommand& command() const { return quadCommand; }
};

// A label on a texture made by the test.
class ColourProbeLabelAtlas : public ge::LabelAtlas {
public:
    static ColourProbeLabelAtlas* create(ge::Texture2D* texture, const std::string& text) {
        auto* label = new ColourProbeLabelAtlas();
        // Cell size and first character are fixed, so textures passed in need 4 x 4 cells with '0'
        // in the first one.
        if (!label->initWithString(text, texture, 4, 4, '0')) {
            delete label;
            return nullptr;
        }
        label->autorelease();
        return label;
    }
};

std::string labelAtlasCharMapList(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
}

class LabelAtlasTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::GLTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be checked
        // before the renderer is set up on a context that may not exist.
        if (HasFatalFailure()) return;
        renderer = setUpRenderer();
    }
    void TearDown() override {
        // The scale lives in the shared Director. Resetting it here keeps it from leaking into the
        // next test, even when an ASSERT ended this one early.
        ge::Director::getInstance()->setContentScaleFactor(1.0f);
        gltest::GLTest::TearDown();
    }
    ge::Renderer* renderer = nullptr;
};

TEST_F(LabelAtlasTest, cellsAreCountedOnPointsOrPixels) {
    const struct Case {
        float contentScale;
        int texW, texH, item;
        bool ignoreScale;
        int perRow, perColumn;
    } cases[] = {
        {1, 256, 64, 32, false, 8, 2},
        {1, 256, 64, 30, false, 8, 2},  // truncated
        {2, 512, 128, 32, false, 8, 2},
        {2, 512, 128, 32, true, 16, 4},
        {1, 16, 16, 32, false, 0, 0},  // narrower than one cell
    };
    for (const Case& c : cases) {
        // The scale has to be in place before init, which counts the cells. At scale 2 a 512 pixel
        // width is 256 points, so 256 / 32 = 8 cells; with the scale ignored it is 512 / 32 = 16.
        ge::Director::getInstance()->setContentScaleFactor(c.contentScale);
        // One cell covers the whole texture, as only its size matters here.
        ge::Texture2D* texture = cellTexture(c.texW, c.texH, c.texW, c.texH, {{1, 2, 3, 4}});
        auto* node = new ProbeAtlasNode();
        // Set before init so that the count takes it into account. That is why the node is built
        // by hand instead of through create(), which runs init at once.
        node->setIgnoreContentScale(c.ignoreScale);
        ASSERT_TRUE(node->initWithAtlasTexture(texture, c.item, c.item, 3));
        EXPECT_EQ(node->getItemsPerRow(), c.perRow) << c.texW << " / " << c.item << " scale " << c.contentScale;
        EXPECT_EQ(node->getItemsPerColumn(), c.perColumn) << c.texW << " / " << c.item;
        // The last init argument sets both the number of quads to draw and the atlas capacity,
        // independently of how many cells fit: the 16 pixel texture has none and still gets 3.
        EXPECT_EQ(node->getQuadsToDraw(), 3);
        EXPECT_EQ(node->getTextureAtlas()->getCapacity(), 3);
        EXPECT_EQ(node->getTexture(), texture);
        node->release();
    }
    ge::Texture2D* texture = cellTexture(4, 4, 4, 4, {{1, 2, 3, 4}});
    // A cell size of zero or less is refused at creation, and so are a null texture and a file
    // that cannot be found.
    for (int size : {0, -4}) EXPECT_EQ(ProbeAtlasNode::create(texture, size, 4, 1), nullptr) << size;
    EXPECT_EQ(ProbeAtlasNode::create(nullptr, 4, 4, 1), nullptr);
    EXPECT_EQ(ge::AtlasNode::create("/no/such/map.png", 4, 4, 1), nullptr);
}

TEST_F(LabelAtlasTest, opacityPremultipliesTheColourOnlyForPremultipliedTextures) {
    ProbeAtlasNode* premultiplied = ProbeAtlasNode::create(cellTexture(4, 4, 4, 4, {}, true), 4, 4, 1);
    ASSERT_NE(premultiplied, nullptr);
    EXPECT_TRUE(premultiplied->isOpacityModifyRGB());
    EXPECT_EQ(premultiplied->getBlendFunc(), ge::BlendFunc::ALPHA_PREMULTIPLIED);
    premultiplied->setColor(ge::Color3B(255, 255, 255));
    premultiplied->setOpacity(128);
    // 255 * 128 / 255 = 128 in every channel. getColor() still has to report the colour that was
    // set, not the multiplied one.
    EXPECT_EQ(premultiplied->getDisplayedColor(), ge::Color3B(128, 128, 128));
    EXPECT_EQ(premultiplied->getColor(), ge::Color3B(255, 255, 255));

    ProbeAtlasNode* straight = ProbeAtlasNode::create(cellTexture(4, 4, 4, 4, {}, false), 4, 4, 1);
    ASSERT_NE(straight, nullptr);
    EXPECT_FALSE(straight->isOpacityModifyRGB());
    EXPECT_EQ(straight->getBlendFunc(), ge::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    straight->setColor(ge::Color3B(200, 100, 50));
    straight->setOpacity(128);
    // With straight alpha the opacity stays out of the colour channels, so displayed and given
    // colour agree.
    EXPECT_EQ(straight->getDisplayedColor(), ge::Color3B(200, 100, 50));
    EXPECT_EQ(straight->getColor(), ge::Color3B(200, 100, 50));

    // Switching the flag keeps the colour the node was given.
    straight->setOpacityModifyRGB(true);
    EXPECT_EQ(straight->getColor(), ge::Color3B(200, 100, 50));
    // At opacity 128: 200 * 128 / 255 = 100, 100 becomes 50 and 50 becomes 25, all truncated.
    EXPECT_EQ(straight->getDisplayedColor(), ge::Color3B(100, 50, 25));
}

TEST_F(LabelAtlasTest, drawQueuesTheCountItWasGivenButNeverMoreThanTheAtlasHolds) {
    ProbeAtlasNode* node = ProbeAtlasNode::create(cellTexture(8, 8, 4, 4, {{255, 0, 0, 255}}), 4, 4, 2);
    ASSERT_NE(node, nullptr);
    const struct Case {
        // The atlas holds 2 quads, so asking for 1000 queues 2, and a negative request queues 0.
        int64_t asked, queued;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {1000, 2}, {-5, 0}};
    for (const Case& c : cases) {
        node->setQuadsToDraw(c.asked);
        // The counters add up over draws, so they are cleared for every case.
        renderer->resetDrawCounters();
        node->draw(renderer, ge::Mat4::IDENTITY, 0);
        EXPECT_EQ(node->command().getQuadCount(), c.queued) << c.asked;
        // The same pointer, not equal contents: the command refers to the atlas's own array, which
        // must therefore stay alive and unchanged until render() has run.
        EXPECT_EQ(node->command().getQuads(), node->getTextureAtlas()->getQuads());
        EXPECT_EQ(node->command().getTextureId(), node->getTexture()->getName());
        // draw() only queues the command; the vertices are counted once the renderer works through
        // its queue.
        renderer->render();
        // A quad is drawn as two triangles, hence six vertices.
        EXPECT_EQ(renderer->getDrawnVertexCount(), c.queued * 6) << c.asked;
    }
}

TEST_F(LabelAtlasTest, eachByteBecomesTheQuadOfItsCell) {
    // Ten cells a row, the first one the digit zero.
    ge::Texture2D* texture = cellTexture(40, 8, 4, 4, {});
    ge::LabelAtlas* label = ge::LabelAtlas::create();
    // '1' is cell 1 and '0' is cell 0, so the text order differs from the cell order and a mix-up
    // of the two would show.
    ASSERT_TRUE(label->initWithString("10", texture, 4, 4, '0'));
    EXPECT_EQ(label->getItemsPerRow(), 10);
    EXPECT_EQ(label->getContentSize(), ge::Size(8, 4));
    EXPECT_EQ(label->getQuadsToDraw(), 2);
    // Kept for the checks up to the one-character text below, which fits the same array. It is not
    // used again once the longer text has grown the atlas.
    const ge::TexturedQuad* quads = label->getTextureAtlas()->getQuads();
    // Positions follow the character's place in the text, texture coordinates its cell. Quad 0
    // shows cell 1, so u runs from 4 / 40 = 0.1 to 8 / 40 = 0.2. The bottom corners have the
    // larger v, since v counts down from the top of the image.
    getest::expectCorners({
        {quads[0].bl, 0, 0, 0.1f, 0.5f},  {quads[0].tr, 4, 4, 0.2f, 0.0f},
        {quads[1].bl, 4, 0, 0.0f, 0.5f},  {quads[1].tr, 8, 4, 0.1f, 0.0f},
        {quads[1].tl, 4, 4, 0.0f, 0.0f},  {quads[1].br, 8, 0, 0.1f, 0.5f},
    });

    // A byte below the first character wraps: '/' is cell 255, column 5 of row 25, past the image.
    label->setString("/");
    // Column 5 starts at 5 * 4 / 40 = 0.5 across; row 25 starts at 25 * 4 / 8 = 12.5 down.
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.u, 0.5f);
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.v, 12.5f);

    // Longer texts grow the atlas; shorter ones keep it and draw fewer quads; empty draws none.
    label->setString("0123456");
    EXPECT_EQ(label->getTextureAtlas()->getCapacity(), 7);
    EXPECT_EQ(label->getQuadsToDraw(), 7);
    label->setString("01");
    // The capacity stays at 7, so the number of quads to draw is what hides the five left over
    // from the longer text.
    EXPECT_EQ(label->getTextureAtlas()->getCapacity(), 7);
    EXPECT_EQ(label->getQuadsToDraw(), 2);
    EXPECT_EQ(label->getContentSize(), ge::Size(8, 4));
    label->setString("");
    // An empty text has no width but keeps the height of one cell.
    EXPECT_EQ(label->getContentSize(), ge::Size(0, 4));
    renderer->resetDrawCounters();
    label->draw(renderer, pointsToPixels(), 0);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnVertexCount(), 0);
}

TEST_F(LabelAtlasTest, labelDrawsTheCellsOfItsCharacters) {
    // 2 x 2 cells of 4 x 4 pixels: '0' red, '1' green on the top row, '2' blue, '3' white below.
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    ge::Texture2D* texture = cellTexture(8, 8, 4, 4, {red, green, blue, white});
    ge::LabelAtlas* label = ge::LabelAtlas::create();
    // From left to right this gives white, green, blue and red, 4 pixels each over x 0 to 16.
    ASSERT_TRUE(label->initWithString("3120", texture, 4, 4, '0'));
    // Raised by 4, the text covers y 4 to 8, which leaves room for probes below it at y 2 and
    // above it at y 10.
    label->setPosition(ge::Vec2(0, 4));
    label->visit(renderer, pointsToPixels(), 0);
    renderer->render();
    // The four characters share one texture and one command, so they cost a single draw call.
    EXPECT_EQ(renderer->getDrawCallCount(), 1);

    const struct Probe {
        int x, y;
        std::array<int, 4> rgba;
    } probes[] = {
        {1, 5, {255, 255, 255, 255}}, {2, 7, {255, 255, 255, 255}}, {5, 6, {0, 255, 0, 255}},
        {10, 5, {0, 0, 255, 255}},    {14, 6, {255, 0, 0, 255}},    {6, 2, {0, 0, 0, 0}},
        {6, 10, {0, 0, 0, 0}},
    };
    // The two probes outside the text expect zeros, which shows that no quad spills over its cell
    // height.
    for (const Probe& p : probes) EXPECT_EQ(pixel(p.x, p.y), p.rgba) << p.x << "," << p.y;

    // The displayed colour tints every quad.
    glClear(GL_COLOR_BUFFER_BIT);
    // Tinting multiplies channel by channel: white becomes (0, 255, 255), while red keeps nothing
    // but its alpha.
    label->setColor(ge::Color3B(0, 255, 255));
    label->visit(renderer, pointsToPixels(), 0);
    renderer->render();
    EXPECT_EQ(pixel(1, 5), (std::array<int, 4>{0, 255, 255, 255}));
    EXPECT_EQ(pixel(14, 6), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST_F(LabelAtlasTest, filesAndPropertyListsMakeTheLabelOrNothing) {
    ge_test::TempDir dir;
    ASSERT_EQ(mkdir((dir / "maps").c_str(), 0755), 0);
    // An opaque white image of ten by two cells when read as 4 x 4, or ten by one as 4 x 8.
    const getest::Bytes png = getest::makeRgbaPng(40, 8, getest::Bytes(40 * 8 * 4, 255));
    ASSERT_TRUE(ge_test::writeFile(dir / "maps/digits.png", std::string(png.begin(), png.end())));
    // Writes a property list with the given entries into the temporary folder and returns its full
    // path for create().
    const auto list = [&](const std::string& name, const std::string& body) {
        EXPECT_TRUE(ge_test::writeFile(dir / name, labelAtlasCharMapList(body)));
        return dir / name;
    };
    // The image is found beside the list; the pixel sizes are divided by the content scale.
    const std::string good = list("maps/digits.plist",
                                  "<key>textureFilename</key><string>digits.png</string>"
                                  "<key>itemWidth</key><integer>8</integer><key>itemHeight</key><integer>8</integer>"
                                  "<key>firstChar</key><integer>48</integer>");
    // Scale 2 applies only while the list is loaded: its 8 pixel cells become 8 / 2 = 4 points.
    ge::Director::getInstance()->setContentScaleFactor(2.0f);
    ge::LabelAtlas* fromList = ge::LabelAtlas::create("10", good);
    // Restored before the assertions and before the next label, whose cell size is expected to
    // stay 4 x 8.
    ge::Director::getInstance()->setContentScaleFactor(1.0f);
    ASSERT_NE(fromList, nullptr);
    EXPECT_EQ(fromList->getItemWidth(), 4);
    EXPECT_EQ(fromList->getItemHeight(), 4);
    EXPECT_EQ(fromList->getStartCharMap(), '0');
    EXPECT_EQ(fromList->getString(), "10");

    ge::LabelAtlas* fromFile = ge::LabelAtlas::create("123", dir / "maps/digits.png", 4, 8, '0');
    ASSERT_NE(fromFile, nullptr);
    // Three characters of 4 x 8 give 12 x 8, and the atlas gets room for just those three.
    EXPECT_EQ(fromFile->getContentSize(), ge::Size(12, 8));
    EXPECT_EQ(fromFile->getTextureAtlas()->getCapacity(), 3);

    // The lambdas capture nothing, so they convert to plain function pointers; the folder reaches
    // them as an argument instead.
    const struct Refused {
        const char* name;
        ge::LabelAtlas* (*make)(const std::string& folder);
    } refused[] = {
        {"missing image", [](const std::string& d) { return ge::LabelAtlas::create("1", d + "none.png", 4, 4, 48); }},
        {"cell width 0", [](const std::string& d) { return ge::LabelAtlas::create("1", d + "maps/digits.png", 0, 4, 48); }},
        {"cell height 0", [](const std::string& d) { return ge::LabelAtlas::create("1", d + "maps/digits.png", 4, 0, 48); }},
        {"missing list", [](const std::string& d) { return ge::LabelAtlas::create("1", d + "none.plist"); }},
        {"list of a missing image", [](const std::string& d) { return ge::LabelAtlas::create("1", d + "maps/lost.plist"); }},
        {"list without a width", [](const std::string& d) { return ge::LabelAtlas::create("1", d + "maps/narrow.plist"); }},
        {"list of a tiny cell", [](const std::string& d) { return ge::LabelAtlas::create("1", d + "maps/tiny.plist"); }},
    };
    // Written after the table but before the loop. The lambdas open these lists only when the loop
    // calls them.
    list("maps/lost.plist", "<key>textureFilename</key><string>lost.png</string>"
                            "<key>itemWidth</key><integer>4</integer><key>itemHeight</key><integer>4</integer>");
    list("maps/narrow.plist", "<key>textureFilename</key><string>digits.png</string>"
                              "<key>itemHeight</key><integer>4</integer>");
    list("maps/tiny.plist", "<key>textureFilename</key><string>digits.png</string>"
                            "<key>itemWidth</key><integer>1</integer><key>itemHeight</key><integer>4</integer>");
    for (const Refused& r : refused) {
        // One pixel at content scale 2 is half a point: truncated to an empty cell.
        ge::Director::getInstance()->setContentScaleFactor(2.0f);
        // Refusal means a null result, so the caller gets no half-built label.
        EXPECT_EQ(r.make(dir.path()), nullptr) << r.name;
        ge::Director::getInstance()->setContentScaleFactor(1.0f);
    }
}

TEST_F(LabelAtlasTest, opacityPremultipliesTheQuadsOnceAndOnlyWithTheFlagAndDescriptionNamesTheText) {
    const struct Case {
        bool premultiplied;
        ge::Color3B colour;
        ge::Color4B expected;
    } cases[] = {
        {true, ge::Color3B(255, 255, 255), ge::Color4B(128, 128, 128, 128)},
        {true, ge::Color3B(200, 100, 50), ge::Color4B(100, 50, 25, 128)},
        {false, ge::Color3B(255, 255, 255), ge::Color4B(255, 255, 255, 128)},
        {false, ge::Color3B(200, 100, 50), ge::Color4B(200, 100, 50, 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.premultiplied << " " << int(c.colour.r));
        ColourProbeLabelAtlas* label = ColourProbeLabelAtlas::create(cellTexture(40, 8, 4, 4, {}, c.premultiplied), "01");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->isOpacityModifyRGB(), c.premultiplied);
        // Colour and opacity are set after the quads were first written, so both setters must
        // rewrite the corners. For a premultiplied map, 200 at opacity 128 has to end as 100.
        label->setColor(c.colour);
        label->setOpacity(128);
        const ge::TexturedQuad* quads = label->getTextureAtlas()->getQuads();
        for (int i = 0; i < 2; ++i) {
            for (const ge::TexturedVertex* corner : {&quads[i].tl, &quads[i].tr, &quads[i].bl, &quads[i].br}) {
                EXPECT_EQ(corner->colors, c.expected) << " quad " << i;
            }
        }
        // Writing the quads again takes the same displayed colour.
        label->updateAtlasValues();
        // Had the opacity been applied a second time, the 100 would have dropped to 50.
        EXPECT_EQ(quads[0].tl.colors, c.expected);
        // The multiplied values stay in the quads; the label still reports the colour it was
        // given.
        EXPECT_EQ(label->getColor(), c.colour);
    }
    ge::LabelAtlas* label = ColourProbeLabelAtlas::create(cellTexture(40, 8, 4, 4, {}), "42");
    label->setTag(7);
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = 7, Label = '42'>");
}

// Opacity from above (a cascading parent, a menu) counts once on a premultiplied map as the
// label's own does, and both together multiply.
TEST_F(LabelAtlasTest, opacityFromACascadingParentOrAMenuPremultipliesOnce) {
    const struct Case {
        const char* name;
        // The label's colour stays white, so colour and alpha are expected to be equal. Two halves
        // multiply: 128 * 128 / 255 = 64, truncated.
        uint8_t own, parent;
        bool throughMenu;
        ge::Color4B expected;
    } cases[] = {
        {"parent at half", 255, 128, false, ge::Color4B(128, 128, 128, 128)},
        {"parent at nothing", 255, 0, false, ge::Color4B(0, 0, 0, 0)},
        {"own and parent at half", 128, 128, false, ge::Color4B(64, 64, 64, 64)},
        {"menu at half", 255, 128, true, ge::Color4B(128, 128, 128, 128)},
        {"menu at nothing", 255, 0, true, ge::Color4B(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColourProbeLabelAtlas* label = ColourProbeLabelAtlas::create(cellTexture(40, 8, 4, 4, {}, true), "01");
        ASSERT_NE(label, nullptr);
        // The label's own opacity is set before it gets a parent, so the parent's value has to
        // combine with it rather than replace it.
        label->setOpacity(c.own);
        ge::Node* parent = nullptr;
        if (c.throughMenu) {
            ge::MenuItemLabel* item = ge::MenuItemLabel::create(label);
            ASSERT_NE(item, nullptr);
            // The null ends the variable argument list of items.
            parent = ge::Menu::create(item, nullptr);
        } else {
            parent = ge::Node::create();
            // A plain node passes its opacity on only with this flag; the menu branch gets by
            // without such a call.
            parent->setCascadeOpacityEnabled(true);
            parent->addChild(label);
        }
        ASSERT_NE(parent, nullptr);
        parent->setOpacity(c.parent);
        const ge::TexturedQuad* quads = label->getTextureAtlas()->getQuads();
        // Setting the parent's opacity alone must already have rewritten the quads, as nothing has
        // asked the label to update yet.
        for (int i = 0; i < 2; ++i) EXPECT_EQ(quads[i].tl.colors, c.expected) << " quad " << i;
        // An explicit rewrite starts from the same displayed colour and must not multiply it by
        // the opacity again.
        label->updateAtlasValues();
        EXPECT_EQ(quads[1].br.colors, c.expected);
        // Back to full opacity above, the label shows only its own.
        parent->setOpacity(255);
        // This also covers the way back from zero: 255 or 128 returns only if the label's own
        // opacity was kept apart from the displayed one.
        EXPECT_EQ(quads[0].tr.colors.a, c.own);
        EXPECT_EQ(quads[0].tr.colors.r, c.own);
    }
}

} // namespace

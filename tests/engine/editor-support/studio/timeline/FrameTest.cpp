// The key frame kinds: what each sets on its node when a timeline enters it, the linear
// interpolation towards the next key frame, their first values, events, textures and clones.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "2d/sprites/Sprite.h"
#include "base/Create.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "engine/editor-support/studio/StudioTestFixture.h"
#include "engine/editor-support/studio/timeline/TimelineTestSupport.h"
#include "engine/platform/ImageTestSupport.h"
#include "studio/timeline/ActionTimeline.h"

namespace frame_test {

using namespace studio::timeline;
using tltest::frameAt;

// Checks key frames one kind at a time, mostly through a bare timeline and without a running
// action. Small helpers build a frame with its index and value; the tests put such frames into a
// timeline, give it a node, and move it with gotoFrame() or stepToFrame(), then read the node
// back. Events need one link more, since a frame reaches the listener through its timeline and
// that timeline's action. The last test clones a frame of each kind used here and checks that the
// copy keeps its settings but not its ties.
template <class F>
F* rotationAt(unsigned int index, float degrees, bool tween = true) {
    F* frame = frameAt<F>(index, tween);
    frame->setRotation(degrees);
    return frame;
}

PositionFrame* positionAt(unsigned int index, float x, float y) {
    PositionFrame* frame = frameAt<PositionFrame>(index);
    frame->setPosition(ge::Vec2(x, y));
    return frame;
}

ColorFrame* colorAt(unsigned int index, uint8_t alpha, ge::Color3B color) {
    ColorFrame* frame = frameAt<ColorFrame>(index);
    frame->setAlpha(alpha);
    frame->setColor(color);
    return frame;
}

// Serves both SkewFrame and RotationSkewFrame, which share these setters but write to different
// properties of the node.
template <class F>
F* pairAt(unsigned int index, float x, float y) {
    F* frame = frameAt<F>(index);
    frame->setSkewX(x);
    frame->setSkewY(y);
    return frame;
}

ScaleFrame* scaleAt(unsigned int index, float x, float y) {
    ScaleFrame* frame = frameAt<ScaleFrame>(index);
    frame->setScaleX(x);
    frame->setScaleY(y);
    return frame;
}

VisibleFrame* visibleAt(unsigned int index, bool visible) {
    VisibleFrame* frame = frameAt<VisibleFrame>(index);
    frame->setVisible(visible);
    return frame;
}

AnchorPointFrame* anchorAt(unsigned int index, float x, float y) {
    AnchorPointFrame* frame = frameAt<AnchorPointFrame>(index);
    frame->setAnchorPoint(ge::Vec2(x, y));
    return frame;
}

ZOrderFrame* zOrderAt(unsigned int index, int z) {
    ZOrderFrame* frame = frameAt<ZOrderFrame>(index);
    frame->setZOrder(z);
    return frame;
}

// Records what a texture frame asks of its sprite.
class TextureRecordingSprite : public ge::Sprite {
public:
    static TextureRecordingSprite* create() { return ge::createAutoreleased(new TextureRecordingSprite()); }
    using ge::Sprite::setSpriteFrame;
    using ge::Sprite::setTexture;
    // Only notes the request and loads nothing, so a test may name an image that does not exist.
    void setTexture(const std::string& file) override { calls.push_back("texture " + file); }
    // A null frame is noted separately, so a failed lookup handed on to the sprite would show up
    // in the list.
    void setSpriteFrame(ge::SpriteFrame* frame) override { calls.push_back(frame ? "frame" : "no frame"); }
    std::vector<std::string> calls;
};

using TimelineFrameTest = StudioTest;

TEST_F(TimelineFrameTest, keyFramesSetTheirNodeAndTweenedOnesInterpolateLinearly) {
    using Frames = std::function<std::vector<Frame*>()>;
    // One row of the table: the frames to build, the frame number to reach, how to read the node,
    // and the value expected there.
    struct Case {
        const char* what;
        Frames frames;
        int at;
        std::function<float(ge::Node*)> read;
        float expected;
    };
    // Returns a function that makes the frames, not the frames themselves: each case runs twice,
    // and each run needs new frames that belong to no timeline yet. The flag is captured by value
    // because the inner lambda outlives this call.
    auto rotations = [](bool firstTweened) -> Frames {
        return [=] {
            return std::vector<Frame*>{rotationAt<RotationFrame>(0, 0, firstTweened), rotationAt<RotationFrame>(10, 90)};
        };
    };
    // The same idea for any two makers: both are copied into the returned function and called anew
    // for each run.
    auto two = [](auto makeFirst, auto makeSecond) -> Frames {
        return [=] { return std::vector<Frame*>{makeFirst(), makeSecond()}; };
    };
    // At frame 2 of 10 the share is 0.2, which gives x 20 and y 10. The different ends keep a
    // mix-up of the axes from passing.
    Frames positions = two([] { return positionAt(0, 0, 0); }, [] { return positionAt(10, 100, 50); });
    // Halfway is 127.5, and the fraction is cut off, so the opacity is 127 and not 128.
    Frames alphas = two([] { return colorAt(0, 0, {0, 0, 0}); }, [] { return colorAt(10, 255, {0, 0, 0}); });
    // A channel that falls: a quarter of the way from 200 to 100 is 175. The difference is -100,
    // so it has to be worked out in a signed type.
    Frames reds = two([] { return colorAt(0, 255, {200, 0, 0}); }, [] { return colorAt(4, 255, {100, 0, 0}); });
    // Halfway, y is 1 + 4 * 0.5 = 3 while x would be 2, so reading or setting the wrong axis
    // fails.
    Frames scales = two([] { return scaleAt(0, 1, 1); }, [] { return scaleAt(10, 3, 5); });
    Frames skews = two([] { return pairAt<SkewFrame>(0, 0, 0); }, [] { return pairAt<SkewFrame>(10, 10, 20); });
    // Halfway, the rotation skew is 5 and 10. A second row reads the plain skew of the same node,
    // which must stay 0.
    Frames rotationSkews = two([] { return pairAt<RotationSkewFrame>(0, 0, 0); },
                               [] { return pairAt<RotationSkewFrame>(10, 10, 20); });
    Frames visibility = two([] { return visibleAt(0, false); }, [] { return visibleAt(10, true); });
    // Interpolating would give x 0.5 at frame 5; the expected 0.1 shows that the first key frame's
    // value is held.
    Frames anchors = two([] { return anchorAt(0, 0.1f, 0.2f); }, [] { return anchorAt(10, 0.9f, 0.8f); });
    // Held at 3 until frame 10, where interpolating would give 5 halfway.
    Frames zOrders = two([] { return zOrderAt(0, 3); }, [] { return zOrderAt(10, 7); });
    auto rotation = [](ge::Node* n) { return n->getRotation(); };
    // Without a tween the first key frame's value holds up to frame 9 and the next one takes over
    // at 10. Past the last key frame, as at 25, the last value stays.
    const Case cases[] = {
        {"rotation halfway", rotations(true), 5, rotation, 45},
        {"untweened rotation stays", rotations(false), 9, rotation, 0},
        {"untweened rotation at the next key", rotations(false), 10, rotation, 90},
        {"past the last key frame", rotations(true), 25, rotation, 90},
        {"position x at 0.2", positions, 2, [](ge::Node* n) { return n->getPositionX(); }, 20},
        {"position y at 0.2", positions, 2, [](ge::Node* n) { return n->getPositionY(); }, 10},
        {"opacity at 0.5 truncated", alphas, 5, [](ge::Node* n) { return float(n->getOpacity()); }, 127},
        {"red down at 0.25", reds, 1, [](ge::Node* n) { return float(n->getColor().r); }, 175},
        {"scale y", scales, 5, [](ge::Node* n) { return n->getScaleY(); }, 3},
        {"skew x", skews, 5, [](ge::Node* n) { return n->getSkewX(); }, 5},
        {"rotation skew y", rotationSkews, 5, [](ge::Node* n) { return n->getRotationSkewY(); }, 10},
        {"rotation skew leaves skew", rotationSkews, 5, [](ge::Node* n) { return n->getSkewX(); }, 0},
        {"visibility does not tween", visibility, 9, [](ge::Node* n) { return float(n->isVisible()); }, 0},
        {"visibility at its key", visibility, 10, [](ge::Node* n) { return float(n->isVisible()); }, 1},
        {"anchor point does not tween", anchors, 5, [](ge::Node* n) { return n->getAnchorPoint().x; }, 0.1f},
        {"z order does not tween", zOrders, 5, [](ge::Node* n) { return float(n->getLocalZOrder()); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A jump to the frame, and the same frame reached by playing every frame up to it.
        for (bool played : {false, true}) {
            // A new node for each run, so a value left by the jump cannot make the played run
            // pass.
            ge::Node* node = ge::Node::create();
            Timeline* timeline = Timeline::create();
            for (Frame* frame : c.frames()) timeline->addFrame(frame);
            timeline->setNode(node);
            if (played) {
                // Starts at 0 and includes the target frame, so the key frames on the way are
                // entered by the walk itself.
                for (int f = 0; f <= c.at; ++f) timeline->stepToFrame(f);
            } else {
                timeline->gotoFrame(c.at);
            }
            // Both ways have to end at the same value; the message tells which of them went wrong.
            EXPECT_FLOAT_EQ(c.expected, c.read(node)) << (played ? "played" : "jumped");
        }
    }
}

TEST_F(TimelineFrameTest, newFramesStartFromANewNodesValues) {
    // A scale frame that is never given a value must not shrink its node to nothing, hence 1 and
    // not 0.
    EXPECT_FLOAT_EQ(1.0f, ScaleFrame::create()->getScaleX());
    EXPECT_FLOAT_EQ(1.0f, ScaleFrame::create()->getScaleY());
    EXPECT_TRUE(AnchorPointFrame::create()->getAnchorPoint().equals(ge::Vec2(0.5f, 0.5f)));
    EXPECT_EQ(255, ColorFrame::create()->getAlpha());
    EXPECT_EQ(ge::Color3B(255, 255, 255), ColorFrame::create()->getColor());
    EXPECT_TRUE(VisibleFrame::create()->isVisible());
    PositionFrame* position = PositionFrame::create();
    EXPECT_TRUE(position->getPosition().equals(ge::Vec2(0, 0)));
    EXPECT_TRUE(position->isTween());
    EXPECT_EQ(0u, position->getFrameIndex());
    EXPECT_FALSE(position->isEnterWhenPassed());
    // An event is a moment and not a state: a long step that jumps over it must still send it,
    // while a position that was passed is simply replaced by the newer one.
    EXPECT_TRUE(EventFrame::create()->isEnterWhenPassed());
}

TEST_F(TimelineFrameTest, eventFrameSendsOnceTheTimelineHasReachedItsIndex) {
    // Not run on any node; it is here to hold the listener that the event frame finds through its
    // timeline.
    ActionTimeline* action = ActionTimeline::create();
    std::vector<std::string> heard;
    action->setFrameEventCallFunc(
        [&heard](Frame* frame) { heard.push_back(static_cast<EventFrame*>(frame)->getEvent()); });
    EventFrame* boom = frameAt<EventFrame>(10);
    boom->setEvent("boom");
    Timeline* timeline = tltest::timelineOf(0, {boom});
    action->addTimeline(timeline);
    // The index is reached and the listener is set, but the timeline has no node yet, so the frame
    // stays silent.
    boom->enterFrame(boom, 10);
    EXPECT_TRUE(heard.empty()) << "a timeline that matched no node sends nothing";
    ge::Node* node = ge::Node::create();
    timeline->setNode(node);
    // Now the node is there but 5 is before the event's index 10, so nothing is sent.
    boom->enterFrame(boom, 5);
    EXPECT_TRUE(heard.empty());
    boom->enterFrame(boom, 10);
    // Entering again sends again. The frame does not remember that it has fired, so avoiding
    // repeats is up to whoever enters it.
    boom->enterFrame(boom, 11);
    EXPECT_EQ((std::vector<std::string>{"boom", "boom"}), heard);

    EventFrame* loose = frameAt<EventFrame>(0);
    // Has a node but belongs to no timeline. Both entering it and raising the event directly must
    // cope with the missing links, and the count stays at 2.
    loose->setNode(node);
    loose->enterFrame(loose, 3); // no timeline, no action: nowhere to send
    loose->raiseEvent();
    EXPECT_EQ(2u, heard.size());
}

TEST_F(TimelineFrameTest, textureFrameShowsASpriteFrameByNameOrElseAnImageFile) {
    // Two by two pixels of four bytes each, so 16 bytes, all with the same value.
    getest::Bytes png = getest::makeRgbaPng(2, 2, getest::Bytes(2 * 2 * 4, 90));
    std::string image = put("hero.png", std::string(png.begin(), png.end()));
    ge::SpriteFrameCache::getInstance()->addSpriteFrame(ge::SpriteFrame::create(image, ge::Rect(0, 0, 2, 2)),
                                                        "hero_0.png");
    TextureRecordingSprite* sprite = TextureRecordingSprite::create();
    TextureFrame* known = frameAt<TextureFrame>(0);
    known->setTextureName("hero_0.png");
    TextureFrame* file = frameAt<TextureFrame>(5);
    // No sprite frame is cached under this name, so the name is used as an image file instead.
    file->setTextureName("images/other.png");
    Timeline* timeline = tltest::timelineOf(0, {known, file});
    timeline->setNode(sprite);
    timeline->gotoFrame(0);
    // Frame 7 has no key frame of its own; the one at 5 is in force there, so the jump enters that
    // one.
    timeline->gotoFrame(7);
    EXPECT_EQ((std::vector<std::string>{"frame", "texture images/other.png"}), sprite->calls);

    // A node that is no sprite is left alone, also after it had been a sprite.
    ge::Node* plain = ge::Node::create();
    known->setNode(plain);
    // Had the frame kept the sprite from before, this would add a third call to the list.
    known->enterFrame(known, 0);
    EXPECT_EQ(2u, sprite->calls.size());
}

TEST_F(TimelineFrameTest, cloneKeepsIndexTweenAndValueButNotTimelineOrNode) {
    // Pairs a frame with a check of its own value. The check takes the base type and casts, so one
    // loop can serve all kinds.
    struct Case {
        Frame* original;
        std::function<bool(Frame*)> sameValue;
    };
    // These three kinds have no helper above, so they are built here before the table.
    auto texture = TextureFrame::create();
    texture->setTextureName("a.png");
    auto inner = InnerActionFrame::create();
    inner->setInnerActionType(2);
    inner->setStartFrameIndex(9);
    auto event = EventFrame::create();
    event->setEvent("go");
    const Case cases[] = {
        {visibleAt(0, false), [](Frame* f) { return !static_cast<VisibleFrame*>(f)->isVisible(); }},
        {texture, [](Frame* f) { return static_cast<TextureFrame*>(f)->getTextureName() == "a.png"; }},
        {rotationAt<RotationFrame>(0, 30),
         [](Frame* f) { return static_cast<RotationFrame*>(f)->getRotation() == 30; }},
        {pairAt<SkewFrame>(0, 1, 2), [](Frame* f) { return static_cast<SkewFrame*>(f)->getSkewY() == 2; }},
        {pairAt<RotationSkewFrame>(0, 3, 4), [](Frame* f) { return static_cast<SkewFrame*>(f)->getSkewX() == 3; }},
        {positionAt(0, 5, 6), [](Frame* f) { return static_cast<PositionFrame*>(f)->getY() == 6; }},
        {scaleAt(0, 7, 8), [](Frame* f) { return static_cast<ScaleFrame*>(f)->getScaleX() == 7; }},
        {anchorAt(0, 0.1f, 0.2f),
         [](Frame* f) { return static_cast<AnchorPointFrame*>(f)->getAnchorPoint().y == 0.2f; }},
        {inner,
         [](Frame* f) {
             auto* i = static_cast<InnerActionFrame*>(f);
             return i->getInnerActionType() == 2 && i->getStartFrameIndex() == 9;
         }},
        {colorAt(0, 10, {1, 2, 3}),
         [](Frame* f) {
             auto* c = static_cast<ColorFrame*>(f);
             return c->getAlpha() == 10 && c->getColor() == ge::Color3B(1, 2, 3);
         }},
        {event, [](Frame* f) { return static_cast<EventFrame*>(f)->getEvent() == "go" && f->isEnterWhenPassed(); }},
        {zOrderAt(0, 11), [](Frame* f) { return static_cast<ZOrderFrame*>(f)->getZOrder() == 11; }},
    };
    ge::Node* node = ge::Node::create();
    for (const Case& c : cases) {
        SCOPED_TRACE(typeid(*c.original).name());
        // Index 12 and no tween both differ from what a new frame starts with, 0 and true, so a
        // clone that merely creates a frame of the right kind fails.
        c.original->setFrameIndex(12);
        c.original->setTween(false);
        Timeline* timeline = tltest::timelineOf(0, {c.original});
        // The original gets a timeline and a node first; without them, the null checks on the copy
        // would prove nothing.
        timeline->setNode(node);
        ASSERT_EQ(timeline, c.original->getTimeline());
        Frame* copy = c.original->clone();
        ASSERT_NE(nullptr, copy);
        EXPECT_NE(c.original, copy);
        // Compares the dynamic types. A RotationSkewFrame cloned as a plain SkewFrame would still
        // pass its value check, which reads through SkewFrame, and is caught only here.
        EXPECT_EQ(typeid(*c.original), typeid(*copy));
        EXPECT_EQ(12u, copy->getFrameIndex());
        EXPECT_FALSE(copy->isTween());
        // A copy that kept these links would act on the original's node without belonging to its
        // timeline.
        EXPECT_EQ(nullptr, copy->getTimeline());
        EXPECT_EQ(nullptr, copy->getNode());
        EXPECT_TRUE(c.sameValue(copy));
    }
}

} // namespace frame_test

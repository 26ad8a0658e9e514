// ge::ui::Scale9Sprite: slicing by cap insets (trimmed and rotated sheet frames included), the
// lazy layout of the slices, flipping through the scale's sign and the node's own visit.
// Main thread only.
// Sections: Creation; Initialisers; Updating; Layout; Insets and size; Flipping and scale; Life
// cycle, colour and opacity; Drawing.
#include "ui/UIScale9Sprite.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteBatchNode.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Log.h"
#include "math/AffineTransform.h"
#include "renderer/Texture2D.h"

namespace ge {
namespace ui {

namespace {

// A quarter turn, as the sheet tools store rotated frames.
constexpr float kScale9QuarterTurn = 1.5707964f;

// Owns the fresh node until init succeeds, then hands it to the autorelease pool, so callers of
// the create functions must retain what they want to keep. A null node or a failed init ends in
// the delete, which does nothing for null, and the caller gets null.
template <class Init>
Scale9Sprite* makeScale9Sprite(Scale9Sprite* node, Init init) {
    if (node && init(node)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

// Larger origins, smaller far edges; a negative extent becomes 0.
Rect scale9Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.origin.x, b.origin.x);
    const float y0 = std::max(a.origin.y, b.origin.y);
    const float x1 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const float y1 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    // Ranges that don't overlap keep the larger origin with an extent of 0: 0..20 against 25..85
    // gives origin 25 and width 0. createSlicedSprites counts on that to drop slices without
    // pixels.
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

// A stretch factor for an extent that may be empty: an empty centre stretches to nothing.
float scale9Stretch(float available, float extent) { return extent == 0.0f ? 0.0f : available / extent; }

} // namespace

// [SECTION] Creation

Scale9Sprite::Scale9Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

// The slices are not in the ordinary child list, so those still running are taken through onExit
// here before they are released.
Scale9Sprite::~Scale9Sprite() {
    cleanupSlicedSprites();
}

// Gives a node without an image; updateWithSprite or setSpriteFrame can supply one later.
Scale9Sprite* Scale9Sprite::create() {
    return makeScale9Sprite(new (std::nothrow) Scale9Sprite(), [](Scale9Sprite* s) { return s->init(); });
}

// A zero rect stands for the whole texture, and zero insets for a split into thirds; both are
// resolved during the update, not here.
Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    return makeScale9Sprite(new (std::nothrow) Scale9Sprite(),
                            [&](Scale9Sprite* s) { return s->initWithFile(file, rect, capInsets); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect) {
    return makeScale9Sprite(new (std::nothrow) Scale9Sprite(), [&](Scale9Sprite* s) { return s->initWithFile(file, rect); });
}

// Insets for the whole image come before the file name. The argument order is what tells this
// overload from the one taking a file and a texture rect, so swapping the arguments changes the
// meaning and still compiles.
Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    return makeScale9Sprite(new (std::nothrow) Scale9Sprite(),
                            [&](Scale9Sprite* s) { return s->initWithFile(capInsets, file); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    return makeScale9Sprite(new (std::nothrow) Scale9Sprite(), [&](Scale9Sprite* s) { return s->initWithFile(file); });
}

// A null frame makes the initialiser fail, so the result is null, not an empty node.
Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    return makeScale9Sprite(new (std::nothrow) Scale9Sprite(),
                            [&](Scale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    return makeScale9Sprite(new (std::nothrow) Scale9Sprite(),
                            [&](Scale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

// Null when the frame cache has no frame of that name.
Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return makeScale9Sprite(new (std::nothrow) Scale9Sprite(),
                            [&](Scale9Sprite* s) { return s->initWithSpriteFrameName(name, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
    Scale9Sprite* node = makeScale9Sprite(new (std::nothrow) Scale9Sprite(),
                                          [&](Scale9Sprite* s) { return s->initWithSpriteFrameName(name); });
    if (!node) logWarning("Could not allocate Scale9Sprite()");
    return node;
}

// The new node is given the same Sprite object, not a second one, with this node's rect, rotation
// and trim data; just the insets differ. From a node without an image the result is an empty node.
Scale9Sprite* Scale9Sprite::resizableSpriteWithCapInsets(const Rect& insets) const {
    return makeScale9Sprite(new (std::nothrow) Scale9Sprite(), [&](Scale9Sprite* s) {
        return s->init(scale9Image, spriteRect, spriteFrameRotated, offset, originalSize, insets);
    });
}

// [SECTION] Initialisers

bool Scale9Sprite::init() { return init(nullptr, Rect::ZERO, Rect::ZERO); }

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& insets) {
    return init(Sprite::create(file), rect, insets);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect) {
    return initWithFile(file, rect, Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const Rect& insets, const std::string& file) {
    return initWithFile(file, Rect::ZERO, insets);
}

bool Scale9Sprite::initWithFile(const std::string& file) { return initWithFile(file, Rect::ZERO); }

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& insets) {
    if (!spriteFrame) {
        logWarning("Scale9Sprite: no sprite frame given");
        return false;
    }
    Sprite* sprite = Sprite::createWithSpriteFrame(spriteFrame);
    if (!sprite) return false;
    // The frame's offset and original size go along so that a trimmed frame is laid out as if its
    // cut-off transparent border were still there.
    return init(sprite, spriteFrame->getRect(), spriteFrame->isRotated(), spriteFrame->getOffset(),
                spriteFrame->getOriginalSize(), insets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) { return initWithSpriteFrame(spriteFrame, Rect::ZERO); }

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& insets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) return false;
    return initWithSpriteFrame(frame, insets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name) { return initWithSpriteFrameName(name, Rect::ZERO); }

// Without frame data the image counts as untrimmed: no offset, and an original size equal to the
// rect's. A zero rect therefore passes a zero size too, and updateWithSprite fills in both.
bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& insets) {
    return init(sprite, rect, rotated, Vec2::ZERO, rect.size, insets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, const Rect& insets) { return init(sprite, rect, false, insets); }

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& frameOffset, const Size& size,
                        const Rect& insets) {
    // A null sprite still counts as success, which the plain init() relies on. The result of the
    // update is not passed on either.
    if (sprite) updateWithSprite(sprite, rect, rotated, frameOffset, size, insets);
    return true;
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& insets) {
    if (!batchNode) {
        logWarning("Scale9Sprite: no batch node given");
        return false;
    }
    // Just the batch node's texture is used; this node does not become part of the batch.
    Sprite* sprite = Sprite::createWithTexture(batchNode->getTexture());
    if (!sprite) return false;
    return init(sprite, rect, rotated, insets);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& insets) {
    return initWithBatchNode(batchNode, rect, false, insets);
}

// [SECTION] Updating

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& insets) {
    return updateWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, insets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& textureRect, bool rotated, const Vec2& frameOffset,
                                    const Size& size, const Rect& insets) {
    // Read before anything is rebuilt, because the slices that will replace the present ones are
    // new sprites without this node's colour and opacity.
    const uint8_t savedOpacity = getOpacity();
    const Color3B savedColor = getColor();

    // The old slices go even when the update fails further down, so after a false result none are
    // left.
    cleanupSlicedSprites();

    // The current sprite may be passed again: setCapInsets and setScale9Enabled do so to rebuild
    // the slices with other settings.
    if (sprite != scale9Image) {
        // The handle holds the new one before it lets the old go: the old sprite may be the new
        // one's last owner.
        scale9Image = sprite;
        if (!sprite) return false;
    }
    if (!scale9Image || !scale9Image->getSpriteFrame()) return false;

    // Local copies, since zero values are replaced below and the arguments may be references to
    // this node's own spriteRect and originalSize.
    Rect rect = textureRect;
    Size untrimmed = size;
    // capInsets keeps the insets as they were asked for. capInsetsInternal, set below, is the
    // working copy in which zero insets get replaced by thirds, so a later rebuild from capInsets
    // starts from the request again.
    capInsets = insets;
    if (rect.equals(Rect::ZERO)) {
        Texture2D* texture = scale9Image->getTexture();
        const Size textureSize = texture ? texture->getContentSize() : Size::ZERO;
        rect = Rect(0, 0, textureSize.width, textureSize.height);
    }
    // Must follow the rect's own default: with both zero on a 90 by 60 texture, the rect becomes
    // the full texture first and the original size then takes 90 by 60 from it.
    if (untrimmed.equals(Size::ZERO)) untrimmed = rect.size;

    spriteRect = rect;
    offset = frameOffset;
    spriteFrameRotated = rotated;
    originalSize = untrimmed;
    preferredSize = untrimmed;
    capInsetsInternal = insets;

    // Has to come after the fields above are stored, as the slicing takes its whole input from
    // them and from scale9Image.
    if (scale9Enabled) createSlicedSprites();

    // Every successful update puts the node back to the untrimmed size. A caller that wants to
    // keep a stretched size must save and restore it, as setCapInsets does.
    setContentSize(untrimmed);

    // Skipped on the first successful update; from the second on, the colour and opacity read at
    // the top are set again for the new slices.
    if (spritesGenerated) {
        setOpacity(savedOpacity);
        setColor(savedColor);
    }
    spritesGenerated = true;
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* spriteFrame, const Rect& insets) {
    if (!spriteFrame) {
        logWarning("Scale9Sprite: no sprite frame given");
        return;
    }
    Sprite* sprite = Sprite::createWithTexture(spriteFrame->getTexture());
    updateWithSprite(sprite, spriteFrame->getRect(), spriteFrame->isRotated(), spriteFrame->getOffset(),
                     spriteFrame->getOriginalSize(), insets);
    // After the update, because the right and bottom margins are measured against the originalSize
    // it has just stored.
    updateCapInsetMargins(insets);
}

void Scale9Sprite::cleanupSlicedSprites() {
    for (Sprite* slice : {topLeftSprite, topSprite, topRightSprite, leftSprite, centerSprite, rightSprite,
                          bottomLeftSprite, bottomSprite, bottomRightSprite}) {
        // Slices made before the node entered the scene are not running, and onExit must not be
        // called on those.
        if (slice && slice->isRunning()) slice->onExit();
    }
    // The named pointers and protectedChildren refer to the same sprites, so they are reset
    // together; layout and getSlice would otherwise reach slices that are gone.
    topLeftSprite = topSprite = topRightSprite = nullptr;
    leftSprite = centerSprite = rightSprite = nullptr;
    bottomLeftSprite = bottomSprite = bottomRightSprite = nullptr;
    protectedChildren.clear();
}

// Cuts the untrimmed image into a 3 by 3 grid, clips the cells to the pixels the sheet really
// holds, moves them into texture coordinates and makes a sprite for each cell that isn't empty.
// Positions and scales are left to updatePositions.
void Scale9Sprite::createSlicedSprites() {
    const float w = originalSize.width;
    const float h = originalSize.height;

    // Turns the frame's offset, measured between centres, into the distance from the image's edge
    // to its first stored pixel. An image 100 wide trimmed to 60 with an offset of 5 gives 5 + 40
    // / 2 = 25. ceil keeps the result on whole pixels.
    Vec2 offsetPosition(std::ceil(offset.x + (w - spriteRect.size.width) / 2),
                        std::ceil(offset.y + (h - spriteRect.size.height) / 2));

    // Zero insets mean equal thirds: a 90 by 60 image gets Rect(30, 20, 30, 20), so its corners
    // are 30 by 20.
    if (capInsetsInternal.equals(Rect::ZERO)) capInsetsInternal = Rect(w / 3, h / 3, w / 3, h / 3);
    const Rect& caps = capInsetsInternal;

    // Where the untrimmed image would start inside the texture.
    Rect originalRect = spriteFrameRotated
                            ? Rect(spriteRect.origin.x - offsetPosition.y, spriteRect.origin.y - offsetPosition.x, w, h)
                            : Rect(spriteRect.origin.x - offsetPosition.x, spriteRect.origin.y - offsetPosition.y, w, h);

    // The inset rect describes the centre cell, and the outer columns and rows are what remains
    // around it. With w = 100, an inset x of 20 and a width of 50, the columns are 20, 50 and 30
    // wide.
    const float leftW = caps.origin.x;
    const float centerW = caps.size.width;
    const float rightW = originalRect.size.width - (leftW + centerW);
    const float topH = caps.origin.y;
    const float centerH = caps.size.height;
    const float bottomH = originalRect.size.height - (topH + centerH);

    // Image coordinates: origin at the untrimmed image's top left, y downwards.
    Rect centerBounds(leftW, topH, centerW, centerH);
    Rect topBounds(leftW, 0, centerW, topH);
    Rect bottomBounds(leftW, topH + centerH, centerW, bottomH);
    Rect leftBounds(0, topH, leftW, centerH);
    Rect rightBounds(leftW + centerW, topH, rightW, centerH);
    Rect topLeftBounds(0, 0, leftW, topH);
    Rect topRightBounds(leftW + centerW, 0, rightW, topH);
    Rect bottomLeftBounds(0, topH + centerH, leftW, bottomH);
    Rect bottomRightBounds(leftW + centerW, topH + centerH, rightW, bottomH);
    // Copied before clipping. Layout has to measure the corners and the centre by the untrimmed
    // image, while the sprites may read just the clipped parts.
    Rect topLeftUnclipped = topLeftBounds;
    Rect centerUnclipped = centerBounds;
    Rect bottomRightUnclipped = bottomRightBounds;

    Rect* clipped[] = {&centerBounds,   &topBounds,     &bottomBounds,       &leftBounds,       &rightBounds,
                       &topLeftBounds,  &topRightBounds, &bottomLeftBounds, &bottomRightBounds};
    Rect* unclipped[] = {&topLeftUnclipped, &centerUnclipped, &bottomRightUnclipped};

    // A trimmed texture holds only part of the image: no slice may read past its pixels.
    const Rect pixelRect(offsetPosition.x, offsetPosition.y, spriteRect.size.width, spriteRect.size.height);
    if (caps.origin.x + caps.size.width <= w || caps.origin.y + caps.size.height <= h) {
        // With pixels stored from 25 to 85, a left column of 0..40 shrinks to 25..40, 15 wide. A
        // left column of 0..20 holds no pixels, becomes 0 wide and gets no sprite.
        for (Rect* r : clipped) *r = scale9Intersect(*r, pixelRect);
    }

    if (!spriteFrameRotated) {
        // Adds the untrimmed image's start in the texture. If the stored pixels begin at texture x
        // 200 and at image x 25, that start is 175, so a slice at image x 25 reads from 200 as it
        // should.
        for (Rect* r : clipped) r->origin += originalRect.origin;
        for (Rect* r : unclipped) r->origin += originalRect.origin;
    } else {
        // In a rotated frame, image x runs along texture y, and image y runs against texture x.
        // The quarter turn swaps the axes, and the shift by the image's height brings the turned
        // picture back to the right of the frame's start.
        AffineTransform t = affineTransformTranslate(AffineTransform::IDENTITY,
                                                     originalRect.size.height + originalRect.origin.x,
                                                     originalRect.origin.y);
        t = affineTransformRotate(t, kScale9QuarterTurn);
        // Rotated sprites take the unrotated size with the rotated origin.
        auto mapRotated = [&t](Rect* r) { r->origin = rectApplyAffineTransform(*r, t).origin; };
        for (Rect* r : clipped) mapRotated(r);
        for (Rect* r : unclipped) mapRotated(r);
    }

    // Three cells are enough for the whole layout: the top left one gives the left column and top
    // row, the bottom right one the right column and bottom row, and the centre is the base for
    // stretching.
    topLeftSize = topLeftUnclipped.size;
    centerSize = centerUnclipped.size;
    bottomRightSize = bottomRightUnclipped.size;

    const Rect& cb = centerBounds;
    const Rect& co = centerUnclipped;
    if (!spriteFrameRotated) {
        // How far trimming has moved the middle of the centre cell, before stretching. A centre of
        // 20..70 clipped to 25..70 has its middle at 47.5 instead of 45, so x is 2.5.
        centerOffset.x = (cb.origin.x + cb.size.width / 2) - (co.origin.x + co.size.width / 2);
        // The operands are the other way round than for x, because texture y grows downwards and
        // node y upwards.
        centerOffset.y = (co.origin.y + co.size.height / 2) - (cb.origin.y + cb.size.height / 2);
    } else {
        // The origins are turned but the sizes are not, so image x pairs origin.y with the width,
        // and image y pairs origin.x with the height. Texture x already grows towards the image's
        // top here, so y needs no change of sign.
        centerOffset.x = (cb.origin.y + cb.size.width / 2) - (co.origin.y + co.size.width / 2);
        centerOffset.y = (cb.origin.x + cb.size.height / 2) - (co.origin.x + co.size.height / 2);
    }

    Texture2D* texture = scale9Image->getTexture();
    auto makeSlice = [&](const Rect& r) -> Sprite* {
        // Written as a negated test so that NaN extents are refused as well as zero and negative
        // ones. The slice's pointer then stays null, which the layout and cleanup check for.
        if (!(r.size.width > 0 && r.size.height > 0)) return nullptr;
        Sprite* slice = Sprite::createWithTexture(texture, r, spriteFrameRotated);
        if (!slice) return nullptr;
        // Slices go straight into this list and not through the ordinary children, which is why
        // this class passes life cycle calls, colour, opacity and visits on to them itself.
        protectedChildren.pushBack(slice);
        reorderProtectedChildDirty = true;
        return slice;
    };
    // The order of creation matters for drawing: the sort is stable, so slices that compare equal
    // are drawn in this order, centre first and corners last.
    centerSprite = makeSlice(centerBounds);
    topSprite = makeSlice(topBounds);
    bottomSprite = makeSlice(bottomBounds);
    leftSprite = makeSlice(leftBounds);
    rightSprite = makeSlice(rightBounds);
    topLeftSprite = makeSlice(topLeftBounds);
    topRightSprite = makeSlice(topRightBounds);
    bottomLeftSprite = makeSlice(bottomLeftBounds);
    bottomRightSprite = makeSlice(bottomRightBounds);
}

// [SECTION] Layout

void Scale9Sprite::updatePositions() {
    const Size size = contentSize;
    // A node smaller than its caps gets negative factors: the middle is drawn mirrored.
    const float hScale = scale9Stretch(size.width - topLeftSize.width - bottomRightSize.width, centerSize.width);
    const float vScale = scale9Stretch(size.height - topLeftSize.height - bottomRightSize.height, centerSize.height);

    // The centre stretches both ways. Edges stretch along one axis, and corners keep their size.
    if (centerSprite) {
        centerSprite->setScaleX(hScale);
        centerSprite->setScaleY(vScale);
    }

    // Equals the room between the outer columns: with columns of 20, 50 and 30 in a node 200 wide,
    // the factor is 150 / 50 = 3 and the result 150. For a centre of no width it is 0, and the
    // right column directly follows the left one.
    const float rescaledW = centerSize.width * hScale;
    const float rescaledH = centerSize.height * vScale;
    const float leftW = topLeftSize.width;
    const float bottomH = bottomRightSize.height;
    // The trimming shift grows with the slice it belongs to: 2.5 at a factor of 3 becomes 7.5.
    const Vec2 off(centerOffset.x * hScale, centerOffset.y * vScale);

    auto place = [](Sprite* slice, const Vec2& anchor, const Vec2& pos) {
        if (!slice) return;
        slice->setAnchorPoint(anchor);
        slice->setPosition(pos);
    };
    // Node coordinates, with y upwards. Each corner is anchored at the point where it touches the
    // centre area, so a corner made smaller by trimming still meets its neighbours and the gap
    // falls on the outer side, where the cut-off border was.
    place(bottomLeftSprite, Vec2(1, 1), Vec2(leftW, bottomH));
    place(bottomRightSprite, Vec2(0, 1), Vec2(leftW + rescaledW, bottomH));
    place(topLeftSprite, Vec2(1, 0), Vec2(leftW, bottomH + rescaledH));
    place(topRightSprite, Vec2(0, 0), Vec2(leftW + rescaledW, bottomH + rescaledH));
    // Edges hang from the centre area's side and are centred along it. The offset applies just to
    // the axis that stretches; across it, the anchor already closes the seam.
    place(leftSprite, Vec2(1, 0.5f), Vec2(leftW, bottomH + rescaledH / 2 + off.y));
    if (leftSprite) leftSprite->setScaleY(vScale);
    place(rightSprite, Vec2(0, 0.5f), Vec2(leftW + rescaledW, bottomH + rescaledH / 2 + off.y));
    if (rightSprite) rightSprite->setScaleY(vScale);
    place(topSprite, Vec2(0.5f, 0), Vec2(leftW + rescaledW / 2 + off.x, bottomH + rescaledH));
    if (topSprite) topSprite->setScaleX(hScale);
    place(bottomSprite, Vec2(0.5f, 1), Vec2(leftW + rescaledW / 2 + off.x, bottomH));
    if (bottomSprite) bottomSprite->setScaleX(hScale);
    place(centerSprite, Vec2(0.5f, 0.5f), Vec2(leftW + rescaledW / 2 + off.x, bottomH + rescaledH / 2 + off.y));
}

void Scale9Sprite::adjustScale9ImagePosition() {
    if (!scale9Image) return;
    const Vec2& anchor = scale9Image->getAnchorPoint();
    scale9Image->setPosition(contentSize.width * anchor.x, contentSize.height * anchor.y);
}

// Does the layout that setters have merely marked as due, so several size changes before a visit
// cost one pass. Until then the slices keep their former positions and scales.
void Scale9Sprite::sortAllProtectedChildren() {
    if (positionsAreDirty) {
        updatePositions();
        adjustScale9ImagePosition();
        positionsAreDirty = false;
    }
    if (reorderProtectedChildDirty) {
        std::stable_sort(protectedChildren.begin(), protectedChildren.end(), &Node::drawnBefore);
        reorderProtectedChildDirty = false;
    }
}

// Null for a slice that was empty or fully trimmed away, and for every slice while slicing is off.
Sprite* Scale9Sprite::getSlice(Slice slice) const {
    switch (slice) {
    case Slice::TopLeft: return topLeftSprite;
    case Slice::Top: return topSprite;
    case Slice::TopRight: return topRightSprite;
    case Slice::Left: return leftSprite;
    case Slice::Center: return centerSprite;
    case Slice::Right: return rightSprite;
    case Slice::BottomLeft: return bottomLeftSprite;
    case Slice::Bottom: return bottomSprite;
    case Slice::BottomRight: return bottomRightSprite;
    }
    return nullptr;
}

// [SECTION] Insets and size

void Scale9Sprite::updateCapInsetMargins(const Rect& insets) {
    // The inverse of the rect built in applyInsetMargins: with an original width of 100, an inset
    // x of 20 and a width of 50, the right margin is 30.
    insetLeft = insets.origin.x;
    insetTop = insets.origin.y;
    insetRight = originalSize.width - insetLeft - insets.size.width;
    insetBottom = originalSize.height - insetTop - insets.size.height;
}

void Scale9Sprite::setCapInsets(const Rect& insets) {
    // The update below sets the content size to the original size, so a stretched node would
    // shrink back without this copy.
    const Size keptSize = contentSize;
    updateWithSprite(scale9Image, spriteRect, spriteFrameRotated, offset, originalSize, insets);
    updateCapInsetMargins(insets);
    setContentSize(keptSize);
}

void Scale9Sprite::applyInsetMargins() {
    Rect insets;
    // With no margin set, the rect is left as constructed. Computing it would give a centre
    // covering the whole image, with no corners or edges.
    if (insetLeft != 0 || insetTop != 0 || insetRight != 0 || insetBottom != 0) {
        // Margins are distances from the four sides, while the insets need the centre's extent:
        // 100 wide with margins of 20 and 30 leaves 50.
        insets = Rect(insetLeft, insetTop, originalSize.width - insetLeft - insetRight,
                      originalSize.height - insetTop - insetBottom);
    }
    setCapInsets(insets);
}

// Like the other three margin setters, this rebuilds the slices at once. To change several margins
// together, a single setCapInsets call does the work once.
void Scale9Sprite::setInsetLeft(float value) {
    insetLeft = value;
    applyInsetMargins();
}

void Scale9Sprite::setInsetTop(float value) {
    insetTop = value;
    applyInsetMargins();
}

void Scale9Sprite::setInsetRight(float value) {
    insetRight = value;
    applyInsetMargins();
}

void Scale9Sprite::setInsetBottom(float value) {
    insetBottom = value;
    applyInsetMargins();
}

void Scale9Sprite::setPreferredSize(const Size& size) {
    setContentSize(size);
    preferredSize = size;
}

// A new size needs no new slices, just another pass of updatePositions at the next visit.
void Scale9Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    positionsAreDirty = true;
}

void Scale9Sprite::setAnchorPoint(const Vec2& point) {
    Node::setAnchorPoint(point);
    // With slicing on, the slices are placed from the content size and don't depend on the anchor,
    // so nothing more is needed. The unsliced image takes its position from its own anchor and
    // must follow.
    if (!scale9Enabled && scale9Image) {
        scale9Image->setAnchorPoint(point);
        positionsAreDirty = true;
    }
}

void Scale9Sprite::setScale9Enabled(bool enabled) {
    if (scale9Enabled == enabled) return;
    scale9Enabled = enabled;
    cleanupSlicedSprites();
    markTransformDirty();
    if (scale9Enabled && scale9Image) {
        // Goes through the full update, so turning slicing on also sets the content size to
        // originalSize. Turning it off drops the slices and leaves the size as it is.
        updateWithSprite(scale9Image, spriteRect, spriteFrameRotated, offset, originalSize, capInsets);
    }
    positionsAreDirty = true;
}

// [SECTION] Flipping and scale

void Scale9Sprite::setScaleX(float value) { Node::setScaleX(flippedX ? -value : value); }

// Takes the flip's sign out again: setScaleX(2) on a flipped node stores -2, and this returns 2.
// Callers see the scale they set, whatever the flip.
float Scale9Sprite::getScaleX() const { return flippedX ? -Node::getScaleX() : Node::getScaleX(); }

void Scale9Sprite::setScaleY(float value) { Node::setScaleY(flippedY ? -value : value); }

float Scale9Sprite::getScaleY() const { return flippedY ? -Node::getScaleY() : Node::getScaleY(); }

// Uses this class's own X and Y setters so that a flip survives; Z has no flip.
void Scale9Sprite::setScale(float value) {
    setScaleX(value);
    setScaleY(value);
    setScaleZ(value);
}

float Scale9Sprite::getScale() const { return getScaleX(); }

void Scale9Sprite::setScale(float x, float y) {
    setScaleX(x);
    setScaleY(y);
}

void Scale9Sprite::setFlippedX(bool flipped) {
    // Must be read under the old flag and written back under the new one. From unflipped with
    // scale 2, this reads 2, sets the flag and stores -2. Setting the same flag again changes
    // nothing.
    const float current = getScaleX();
    flippedX = flipped;
    setScaleX(current);
}

void Scale9Sprite::setFlippedY(bool flipped) {
    const float current = getScaleY();
    flippedY = flipped;
    setScaleY(current);
}

// [SECTION] Life cycle, colour and opacity

void Scale9Sprite::onEnter() {
    Node::onEnter();
    for (Node* slice : protectedChildren) slice->onEnter();
}

void Scale9Sprite::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    for (Node* slice : protectedChildren) slice->onEnterTransitionDidFinish();
}

void Scale9Sprite::onExit() {
    Node::onExit();
    for (Node* slice : protectedChildren) slice->onExit();
}

void Scale9Sprite::onExitTransitionDidStart() {
    Node::onExitTransitionDidStart();
    for (Node* slice : protectedChildren) slice->onExitTransitionDidStart();
}

void Scale9Sprite::cleanup() {
    Node::cleanup();
    for (Node* slice : protectedChildren) slice->cleanup();
}

// Node's version runs first because it brings displayedColor up to date, which is then passed on.
// The unsliced image gets it even while slices are drawn, so it has the right tint when slicing is
// turned off.
void Scale9Sprite::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    if (scale9Image) scale9Image->updateDisplayedColor(displayedColor);
    for (Node* slice : protectedChildren) slice->updateDisplayedColor(displayedColor);
}

void Scale9Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    if (scale9Image) scale9Image->updateDisplayedOpacity(displayedOpacity);
    for (Node* slice : protectedChildren) slice->updateDisplayedOpacity(displayedOpacity);
}

void Scale9Sprite::disableCascadeColor() {
    Node::disableCascadeColor();
    // White leaves the texture's own colours unchanged, so the tint handed down earlier disappears
    // from the slices.
    for (Node* slice : protectedChildren) slice->updateDisplayedColor(Color3B::WHITE);
    if (scale9Image) scale9Image->updateDisplayedColor(Color3B::WHITE);
}

void Scale9Sprite::disableCascadeOpacity() {
    Node::disableCascadeOpacity();
    // Removes the opacity handed down earlier; 255 is fully opaque.
    for (Node* slice : protectedChildren) slice->updateDisplayedOpacity(255);
}

// [SECTION] Drawing

void Scale9Sprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // A hidden node also skips its pending layout, which waits until the node is visited while
    // visible.
    if (!visible) return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    Director* director = Director::getInstance();
    // Paired with the popMatrix at the end. A return added in between would leave the stack
    // unbalanced for whatever is drawn next.
    director->pushMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW, modelViewTransform);

    sortAllChildren();
    // Has to run before the loops below, which take the lists as sorted and stop at the first
    // entry whose z order isn't negative.
    sortAllProtectedChildren();

    // Drawing order is children below zero, then slices or image below zero, the node itself, the
    // remaining slices or image, and last the remaining children. Ordinary children with a z order
    // of 0 or more therefore cover the background.
    size_t i = 0;
    for (; i < children.size(); ++i) {
        Node* child = children.at(i);
        if (child->getLocalZOrder() >= 0) break;
        child->visit(renderer, modelViewTransform, flags);
    }

    // Kept outside the loop, like i, so that the second pass resumes where this one stopped and no
    // slice is visited twice.
    size_t j = 0;
    if (scale9Enabled) {
        for (; j < protectedChildren.size(); ++j) {
            Node* slice = protectedChildren.at(j);
            if (slice->getLocalZOrder() >= 0) break;
            slice->visit(renderer, modelViewTransform, flags);
        }
    } else if (scale9Image && scale9Image->getLocalZOrder() < 0) {
        // With slicing off, the whole image stands in for the slices and follows the same rule
        // about z order.
        scale9Image->visit(renderer, modelViewTransform, flags);
    }

    if (isVisitableByVisitingCamera()) draw(renderer, modelViewTransform, flags);

    if (scale9Enabled) {
        for (; j < protectedChildren.size(); ++j) protectedChildren.at(j)->visit(renderer, modelViewTransform, flags);
    } else if (scale9Image && scale9Image->getLocalZOrder() >= 0) {
        scale9Image->visit(renderer, modelViewTransform, flags);
    }

    for (; i < children.size(); ++i) children.at(i)->visit(renderer, modelViewTransform, flags);

    director->popMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
}

} // namespace ui
} // namespace ge

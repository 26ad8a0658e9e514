// The shared start-up picture. Main thread only.
#include "client/ui/StartupArtwork.h"

#include <string>

#include "2d/sprites/Sprite.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/WidgetHelpers.h"
#include "ui/UILayout.h"
#include "ui/UILoadingBar.h"

namespace {

// Offsets from the centre of the visible area.
constexpr float kLogoDy = 56, kCaptionDy = -205, kBarDy = -238;

// Half the visible size, so 1280 x 720 gives (640, 360). The pictures and the progress bar both
// start from this point, which keeps them in line.
ge::Vec2 startupCentre() {
    float w = 0, h = 0;
    CAppSettings::GetInstance()->GetVisibleSize(w, h);
    return ge::Vec2(w / 2, h / 2);
}

} // namespace

tagStartupArtwork AddStartupArtwork(ge::Node* parent, const char* caption) {
    tagStartupArtwork art{nullptr, nullptr};
    art.background = AddImageLayout(parent, "bg1.png", 1);
    // Both fields are still null here, and no other picture is made without a background to carry
    // it.
    if (!art.background) return art;
    CAppSettings* settings = CAppSettings::GetInstance();
    const ge::Vec2 centre = startupCentre();
    art.background->setPosition(ge::Vec2(settings->GetPosX(centre.x, 0), settings->GetPosY(centre.y, 0)));
    const struct {
        const char* name;
        float dy;
    } pictures[] = {{"logo.png", kLogoDy}, {caption, kCaptionDy}, {"fillbg.png", kBarDy}};
    for (const auto& picture : pictures) {
        ge::Sprite* sprite = AddSprite(art.background, picture.name, true);
        // A missing picture is skipped, and the remaining ones are still placed.
        if (!sprite) continue;
        sprite->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        sprite->setPosition(centre.x, centre.y + picture.dy);
        // The caption is recognised by its offset. The comparison is exact because both sides are
        // the same constant, but the three offsets must stay different.
        if (picture.dy == kCaptionDy) art.caption = sprite;
    }
    return art;
}

ge::ui::LoadingBar* AddStartupProgressBar(ge::ui::Layout* background) {
    ge::ui::LoadingBar* bar = AddLoadingBar(background, "fill.png", 1);
    if (!bar) return nullptr;
    const ge::Vec2 centre = startupCentre();
    // The same offset as "fillbg.png", so the bar lies over its frame: a centre height of 360 puts
    // both at 122. They share coordinates only if this background is the one AddStartupArtwork
    // returned.
    bar->setPosition(ge::Vec2(centre.x, centre.y + kBarDy));
    return bar;
}

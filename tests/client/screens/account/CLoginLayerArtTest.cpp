// The login screen over the build's generated sprite sheets (headless GL context for the
// textures): every button, check box and sprite it builds takes the size of its frame, so
// nothing is drawn empty and every button can be tapped.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "client/support/LoginLayerFixture.h"
#include "client/support/HeadlessGL.h"
#include "engine/platform/host/HostFixture.h"
#include "platform/host/Backend.h"
#include "renderer/TextureCache.h"
#include "support/TestPaths.h"
#include "ui/UIButton.h"
#include "ui/UICheckBox.h"

namespace {

// Loads the real sheets into the frame cache before the base fixture builds the login layer, so
// the widgets find their frames while they are being made.
class CLoginLayerArt : public logintest::LoginLayerFixture {
protected:
    void SetUp() override {
        host::Environment::reset();
        host::resetHost(host::ClockMode::Virtual);
        // The GL context has to run before the sheets are loaded, because their pictures become
        // textures.
        ASSERT_TRUE(gl.Start());
        const std::string imgs = ge::test::binaryDir() + "/client/Resources/platform/imgs/";
        for (const char* sheet : {"base", "comm", "login"}) {
            ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(imgs + sheet + ".plist",
                                                                         imgs + sheet + ".png");
        }
        // Stops with a hint when the generated sheets are missing; otherwise the test would fail
        // later on sizes, with nothing pointing at the build.
        ASSERT_NE(ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("loginbox.png"), nullptr)
            << "run the build first (target plaza_resources)";
        LoginLayerFixture::SetUp();
    }
    // Undoes SetUp in reverse: the layer goes while the GL context still runs, then the context,
    // and the host state is reset last.
    void TearDown() override {
        LoginLayerFixture::TearDown();
        gl.Stop();
        hosttest::resetHostAsANewProcessHasIt();
    }

    clienttest::HeadlessGL gl;
};

// Visits the node itself first and then its children, depth first. The callback must not add or
// remove siblings of the node it gets, because the parent's child list is being iterated at that
// moment.
void forEachNode(ge::Node* node, const std::function<void(ge::Node*)>& visit) {
    visit(node);
    for (ge::Node* child : node->getChildren()) forEachNode(child, visit);
}

// Compares texture and rectangle together, since frames of one sheet share a texture and differ
// only by rectangle. A name missing from the cache gives false, so it counts as not shown.
bool showsFrame(ge::Node* root, const char* name) {
    ge::SpriteFrame* frame = ge::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) return false;
    bool found = false;
    forEachNode(root, [&](ge::Node* node) {
        auto* sprite = dynamic_cast<ge::Sprite*>(node);
        found = found || (sprite && sprite->getTexture() == frame->getTexture() &&
                          sprite->getTextureRect().equals(frame->getRect()));
    });
    return found;
}

TEST_F(CLoginLayerArt, buttonsCheckBoxesAndPicturesTakeTheirFramesSizes) {
    int buttons = 0;
    forEachNode(layer, [&](ge::Node* node) {
        if (!dynamic_cast<ge::ui::Button*>(node)) return;
        ++buttons;
        const ge::Size size = node->getContentSize();
        EXPECT_TRUE(size.width > 0 && size.height > 0) << "a button of size zero cannot be tapped";
    });
    // The size check above passes when no button is found at all, so the count is what proves that
    // it ran.
    EXPECT_EQ(buttons, 3);  // login, visitor, register
    EXPECT_TRUE(layer->GetRememberBox()->getContentSize().equals(ge::Size(36, 36)));
    EXPECT_TRUE(layer->GetAutoLoginBox()->getContentSize().equals(ge::Size(36, 36)));
    EXPECT_TRUE(layer->GetAgreementBox()->getContentSize().equals(ge::Size(30, 30)));
    // Asserted first because at(0) needs a child. The background is expected as the first one,
    // with the full 960 by 640.
    ASSERT_FALSE(layer->getChildren().empty());
    EXPECT_TRUE(layer->getChildren().at(0)->getContentSize().equals(ge::Size(960, 640))) << "background";
    for (const char* name : {"noticeflag.png", "broadcast.png", "login_logo.png", "loginbox.png", "dropbtn1.png"}) {
        EXPECT_TRUE(showsFrame(layer, name)) << name;
    }
}

} // namespace

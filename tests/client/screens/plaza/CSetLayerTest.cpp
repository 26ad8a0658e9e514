// Settings dialog: the stored switch states shown without an event or a write, each change
// acting at once (music, vibration, click sound) and written to cfg.json, the buttons to the
// rules and the feedback form, switching account, and taps inside and outside the panel.
#include <gtest/gtest.h>

#include <string>

#include "client/screens/plaza/CGameIntroLayer.h"
#include "client/screens/plaza/CSetLayer.h"
#include "client/screens/plaza/CSuggestLayer.h"
#include "2d/labels/Label.h"
#include "client/support/PlazaFixture.h"
#include "extensions/controls/ControlSwitch.h"
#include "platform/host/SystemSound.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"

namespace {

// Drives a CSetLayer by its switches and buttons and compares what it shows with four places: the
// CAppSettings singleton, cfg.json in the scratch folder, the recorded audio calls and the host's
// vibration counter. Tests set the stored states first and then open the dialog, because it shows
// the states it finds on opening. The settings and the plaza status are shared beyond one dialog,
// so TearDown puts them back.
class CSetLayerTest : public plazatest::PlazaFixture {
protected:
    void SetUp() override {
        PlazaFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone. Stopping here
        // leaves settings null, which TearDown checks before using it.
        if (HasFatalFailure()) return;
        settings = CAppSettings::GetInstance();
        settings->LoadConfig();   // cfg.json in the test's writable folder, not there yet
        // With status 1 the music switch is expected to start bg_plaza.mp3.
        data->SetPlazaStatus(1);
        // The tests compare the vibration count with plain 0 and 1, so it has to start from zero.
        host::SystemSound::reset();
    }
    void TearDown() override {
        if (settings) {
            settings->SetMusicOn(true);
            settings->SetEffectOn(true);
            settings->SetShakeOn(true);
        }
        if (data) data->SetPlazaStatus(0);
        PlazaFixture::TearDown();
    }
    // Returns null when creation fails, so callers assert on the result. The audio log is cleared
    // last, which means later counts begin with the dialog already open.
    CSetLayer* openSettings() {
        CSetLayer* dialog = CSetLayer::create();
        if (dialog) scene->addChild(dialog);
        audio.calls.clear();
        return dialog;
    }
    std::string configPath() const { return scratch + "cfg.json"; }
    bool configExists() const { return ge::FileUtils::getInstance()->isFileExist(configPath()); }
    // The stored login switch as the file holds it; -1 when absent.
    int stored(const char* key) {
        // Drops cached lookups so that the file is read as the dialog has just left it.
        files->purgeCachedEntries();
        const ge::ValueMap map = ge::FileUtils::getInstance()->getValueMapFromFile(configPath());
        auto login = map.find("login");
        // Keeping "absent" apart from "off" matters: a switch that was not written gives -1 and
        // fails a comparison with 0.
        if (login == map.end() || login->second.getType() != ge::Value::Type::MAP) return -1;
        auto value = login->second.asValueMap().find(key);
        return value == login->second.asValueMap().end() ? -1 : value->second.asBool();
    }
    // An empty file name matches every file: count("effect") counts all effect sounds,
    // count("music", "bg_room.mp3") one track.
    int count(const std::string& what, const std::string& file = "") const {
        int n = 0;
        for (const plazatest::AudioCall& c : audio.calls) n += c.what == what && (file.empty() || c.file == file);
        return n;
    }

    CAppSettings* settings = nullptr;
};

TEST_F(CSetLayerTest, openingShowsTheStoredStatesWithoutAnEventOrAWrite) {
    // Off, on, off: the mix makes a dialog that showed one default for all three switches fail.
    settings->SetMusicOn(false);
    settings->SetEffectOn(true);
    settings->SetShakeOn(false);
    CSetLayer* dialog = openSettings();
    ASSERT_NE(dialog, nullptr);
    for (int tag = 0; tag < 3; ++tag) ASSERT_NE(dialog->GetSwitch(tag), nullptr) << tag;
    EXPECT_FALSE(dialog->GetSwitch(CSetLayer::SWITCH_MUSIC)->isOn());
    EXPECT_TRUE(dialog->GetSwitch(CSetLayer::SWITCH_EFFECT)->isOn());
    EXPECT_FALSE(dialog->GetSwitch(CSetLayer::SWITCH_SHAKE)->isOn());
    EXPECT_EQ(dialog->GetSwitch(CSetLayer::SWITCH_EFFECT)->getTag(), 1);
    // Gives anything put off until the next frame the chance to happen before the checks that
    // nothing did.
    getest::runFrame();
    EXPECT_FALSE(configExists()) << "nothing written";
    EXPECT_TRUE(audio.calls.empty()) << "no music change, no click";
    EXPECT_EQ(host::SystemSound::playCount(host::SystemSound::kVibrate), 0);
    EXPECT_EQ(dialog->GetPanel()->getContentSize(), ge::Size(621, 417));
    const int last = static_cast<int>(CAppSettings::GetSwitchRecords().size()) - 1;
    EXPECT_EQ(dialog->GetSwitch(last)->getPosition(), ge::Vec2(238, CSetLayer::kLastRowY)) << "the last row at the bottom";
}

TEST_F(CSetLayerTest, eachSwitchRecordHasARowWithItsCaptionDrawnBesideItsSwitch) {
    CSetLayer* dialog = openSettings();
    ASSERT_NE(dialog, nullptr);
    const auto& records = CAppSettings::GetSwitchRecords();
    // The loop indexes both lists with the same i, so unequal sizes must stop the test here.
    ASSERT_EQ(dialog->GetCaptions().size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(records[i].key);
        ge::Label* caption = dialog->GetCaptions()[i];
        // The row comes from the record's place i, the switch from its own which value; the two
        // need not be the same number.
        ge::extension::ControlSwitch* control = dialog->GetSwitch(static_cast<int>(records[i].which));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(caption->getString(), records[i].caption);
        EXPECT_FLOAT_EQ(caption->getPositionY(), control->getPositionY());
        EXPECT_FLOAT_EQ(control->getPositionY(), CSetLayer::GetRowY(static_cast<int>(i), static_cast<int>(records.size())));
        // Half the width is added because x is taken as the caption's centre: a caption 60 wide at
        // x 100 ends at 130, and that edge must lie left of the switch's x.
        EXPECT_LT(caption->getPositionX() + caption->getContentSize().width / 2, control->getPositionX())
            << "the caption stands left of its switch";
        EXPECT_TRUE(caption->isVisible());
    }
}

TEST_F(CSetLayerTest, eachSwitchActsAtOnceAndIsWrittenToTheSettingsFile) {
    CSetLayer* dialog = openSettings();
    ASSERT_NE(dialog, nullptr);
    ge::extension::ControlSwitch* music = dialog->GetSwitch(CSetLayer::SWITCH_MUSIC);
    ge::extension::ControlSwitch* effect = dialog->GetSwitch(CSetLayer::SWITCH_EFFECT);
    ge::extension::ControlSwitch* shake = dialog->GetSwitch(CSetLayer::SWITCH_SHAKE);

    // The second argument turns the animation off, so the effects can be checked on the very next
    // line.
    music->setOn(false, false);
    EXPECT_FALSE(settings->IsMusicOn());
    EXPECT_EQ(count("stopMusic"), 1) << "the plaza music stops at once";
    EXPECT_EQ(stored("music"), 0);
    struct Case { int status; const char* file; };
    for (const Case& c : {Case{1, "bg_plaza.mp3"}, Case{2, "bg_room.mp3"}}) {
        // The status is set before switching on, because it decides which track starts.
        data->SetPlazaStatus(c.status);
        audio.calls.clear();
        music->setOn(true, false);
        EXPECT_EQ(count("music", c.file), 1) << c.file;
        EXPECT_TRUE(settings->IsMusicOn());
        EXPECT_EQ(stored("music"), 1);
        // Off again, so that switching on in the next round is a real change.
        music->setOn(false, false);
    }

    effect->setOn(false, false);
    EXPECT_FALSE(settings->IsEffectOn());
    EXPECT_EQ(stored("effect"), 0);
    // Without this the sounds of the earlier switching would be in the count of one click.
    audio.calls.clear();
    effect->setOn(true, false);
    EXPECT_EQ(stored("effect"), 1);
    EXPECT_EQ(count("effect", "effect_click_1.mp3"), 1) << "switching effects on clicks";

    shake->setOn(false, false);
    // The counter is not reset between the two checks: 0 after switching off, then 1 in total
    // after switching on.
    EXPECT_EQ(host::SystemSound::playCount(host::SystemSound::kVibrate), 0) << "off does not vibrate";
    EXPECT_EQ(stored("shake"), 0);
    EXPECT_FALSE(settings->IsShakeOn());
    shake->setOn(true, false);
    EXPECT_EQ(host::SystemSound::playCount(host::SystemSound::kVibrate), 1) << "on vibrates once";
    EXPECT_EQ(stored("shake"), 1);
    EXPECT_TRUE(settings->IsShakeOn());
}

TEST_F(CSetLayerTest, effectsOffMakeTheSwitchesSilent) {
    // Set before opening; the count below names no file, so any effect sound at all fails the
    // test, not just the click.
    settings->SetEffectOn(false);
    CSetLayer* dialog = openSettings();
    ASSERT_NE(dialog, nullptr);
    dialog->GetSwitch(CSetLayer::SWITCH_SHAKE)->setOn(false, false);
    EXPECT_EQ(count("effect"), 0);
}

TEST_F(CSetLayerTest, theButtonsOpenTheRulesAndTheFeedbackFormOnTheDialog) {
    CSetLayer* dialog = openSettings();
    ASSERT_NE(dialog, nullptr);
    tapNode(dialog->GetButton(CSetLayer::BTN_GAME_INTRO));
    EXPECT_EQ(countChildren<CGameIntroLayer>(dialog), 1);
    for (ge::Node* child : dialog->getChildren()) {
        if (dynamic_cast<CGameIntroLayer*>(child)) child->removeFromParent();
    }
    tapNode(dialog->GetButton(CSetLayer::BTN_SUGGEST));
    ASSERT_EQ(countChildren<CSuggestLayer>(dialog), 1);
    // The count of 1 asserted above guarantees that the loop finds a form, so the pointer is not
    // null when used below.
    CSuggestLayer* form = nullptr;
    for (ge::Node* child : dialog->getChildren()) {
        if (auto* f = dynamic_cast<CSuggestLayer*>(child)) form = f;
    }
    EXPECT_TRUE(form->GetPage(0)->isVisible()) << "opened on the question tab";
    EXPECT_FALSE(form->GetPage(1)->isVisible());
}

TEST_F(CSetLayerTest, switchingAccountLeavesThePlazasSceneForTheOneBelow) {
    ge::Scene* plazaScene = ge::Scene::create();
    // Leaving a scene needs one beneath it, so a second scene is pushed over the fixture's. The
    // change takes effect as frames run, which the assertion confirms before the dialog is used.
    director()->pushScene(plazaScene);
    getest::runFrame();
    getest::runFrame();
    ASSERT_EQ(director()->getRunningScene(), plazaScene);
    // Created here and not by openSettings, which would add the dialog to the fixture's scene, the
    // one below.
    CSetLayer* dialog = CSetLayer::create();
    ASSERT_NE(dialog, nullptr);
    plazaScene->addChild(dialog);
    tapNode(dialog->GetButton(CSetLayer::BTN_SWITCH_ACCOUNT));
    getest::runFrame();
    getest::runFrame();
    EXPECT_EQ(director()->getRunningScene(), scene);
}

TEST_F(CSetLayerTest, aTapOnThePanelKeepsTheDialogAndATapOutsideClosesIt) {
    CSetLayer* dialog = openSettings();
    ASSERT_NE(dialog, nullptr);
    // Closing takes the dialog out of the scene and drops the scene's reference. This extra one
    // keeps the object alive for the getParent check, and the release at the end balances it.
    dialog->retain();
    // The panel's empty corner between the switch area and the buttons.
    const ge::Vec2 inside = dialog->GetPanel()->convertToWorldSpace(ge::Vec2(400, 20));
    getest::runFrame();
    tap(inside.x, inside.y);
    // As many ticks as after the tap outside, so a dialog that closed wrongly would have had the
    // same time to do so.
    tick();
    tick();
    EXPECT_EQ(dialog->getParent(), scene);
    tap(5, 5);
    tick();
    tick();
    EXPECT_EQ(dialog->getParent(), nullptr);
    dialog->release();
}

} // namespace

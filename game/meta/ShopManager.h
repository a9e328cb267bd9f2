// The shop scene: a preview runner on a podium wearing the skin looked at, the carousel of skin
// buttons below it, and the controls for the skin looked at: select (wear an owned skin), buy (a
// skin sold for gems, or watched for with a rewarded video when the gems fall short), or a notice
// of when it opens. After a boss win ("New Skin" = 1) the shop opens on the new skin with its
// reveal, and no input is taken until the reveal is over. The back button returns to the game
// scene through the cloud curtain.
//
// The skins themselves and what is worn live in the skin manager, which the shop finds from the
// game scene (it survives scene loads); the shop hands it its preview runner.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"

namespace eng {
class Animator;
class Button;
class ClipPlayer;
class Text;
}  // namespace eng

class FaceManager;
class PersSkinScript;
class ScrollScript;
class ShopButtonScript;

class ShopManager : public eng::Component {
  ENG_COMPONENT(ShopManager)
 public:
  static constexpr int kLoadingScene = 0;
  static constexpr int kGameScene = 1;
  // Seconds before input comes back after a reveal.
  static constexpr double kInputReleaseSeconds = 5.0;
  // The preview face's atlas entry for the happy face, and how long it shows.
  static constexpr int kHappyFace = 2;
  static constexpr double kHappySeconds = 2.5;

  static inline eng::Ref<ShopManager> shopManager;

  eng::Ref<ScrollScript> scrollScript;
  // The preview runner's animator and accessory switcher.
  eng::Ref<eng::Animator> persAnimator;
  eng::Ref<PersSkinScript> persSkinScript;
  // "CloudClose" before the scene changes.
  eng::Ref<eng::ClipPlayer> cloudsAnimations;
  // The new skin's reveal.
  eng::Ref<eng::ClipPlayer> newSkinAnimation;
  // Small preview figures, one per skin, each named by the skin's key name (none in this shop).
  eng::Ref<eng::Object> buttonsParent;
  // The figures' material template, and the name their materials take.
  std::string defaultMaterial;
  std::string refMaterial;
  // The material the preview runner is drawn with; the skin manager writes skins into it.
  std::string previewMaterial;
  eng::Ref<eng::Object> selectButton;
  eng::Ref<eng::Object> lockedButton;
  // Shown in the select button's place while the skin looked at is the one worn.
  eng::Ref<eng::Object> appliedLabel;
  // The preview runner's face: happy (kHappyFace) for a moment when a skin is put on.
  eng::Ref<FaceManager> previewFace;
  // Its parent is the notice "opens at level N".
  eng::Ref<eng::Text> unlockAtLevelText;
  eng::Ref<eng::Object> unlockTomorrow;
  eng::Ref<eng::Text> skinNameText;
  eng::Ref<eng::ClipPlayer> skinNameAnimation;
  std::vector<std::string> skinIcons;
  // Input for the whole scene; off while the reveal plays.
  eng::Ref<eng::Object> eventSystem;

  // Selling skins: the buy button with its price, the video offer, and the gem counter.
  eng::Ref<eng::Object> buyButton;
  eng::Ref<eng::Text> buyPriceText;
  eng::Ref<eng::Object> videoButton;
  eng::Ref<eng::Text> gemCountText;
  // The back button (bound to LoadNextScene); the select, buy and video buttons are the objects
  // above.
  eng::Ref<eng::Button> backButton;
  // A rewarded video has been asked for and its answer has not come; one was watched this visit.
  bool videoCalled = false;
  bool videoWatched = false;

  // The select button: the skin looked at becomes the one worn.
  void SaveSkin();
  // The buy button: the skin looked at is bought with gems and worn. Nothing happens when the
  // gems do not cover its price.
  void BuySkin();
  // The video button: a rewarded video watched to the end gives the skin looked at.
  void WatchVideoForSkin();
  // The back button: through the clouds to the game scene.
  void LoadNextScene();

  // What the select, buy, video and notice area shows for the skin looked at.
  void ShowOffer(const ShopButtonScript& button);
  void ShowGemCount();

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_create() override;
  void on_start() override;

 private:
  bool leaving_ = false;
  bool leavingForStartUp_ = false;

  void BindButton(eng::Object* holder, void (ShopManager::*action)());
  void DressFigures();
  void GiveSkin(ShopButtonScript& button);
  eng::Routine ReleaseInput();
  eng::Routine SmileAWhile();
  eng::RoutineHandle smile_;
  eng::Routine LoadGameSceneDelayed();
};

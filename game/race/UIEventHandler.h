// Routes every button of the overlay screens to the race controller or to
// the upgrade manager. One instance per scene, in UIEventHandler::Instance.
#pragma once

#include "engine/core/component.h"
#include "game/meta/UpgradeKind.h"

class UIEventHandler : public eng::Component {
  ENG_COMPONENT(UIEventHandler)
 public:
  static inline eng::Ref<UIEventHandler> Instance;

  void OnWinRestartClicked();
  void OnWinHomeClicked();
  void OnWinNextClicked();
  void OnWinShopClicked();
  void OnLoseRestartClicked();
  void OnLoseHomeClicked();
  void OnInGameRestartClicked();
  void OnInGameHomeClicked();
  void OnUpgradeButtonClicked(UpgradeKind kind);
  void OnDoubleEarningsClicked();

 protected:
  void on_create() override { Instance = this; }
};

#include "game/meta/UpgradesVariansManager.h"

#include "engine/core/world.h"
#include "game/meta/UpgradeManager.h"

void UpgradesVariansManager::SetGameEconomyVariants() {
  if (reviveTimeVariants.empty()) return;
  UpgradeManager* m = UpgradeManager::upgradeManager.get();
  // Before the race controller activates it, the manager is only found
  // among the inactive objects.
  if (!m) m = world().find_first<UpgradeManager>(true);
  if (!m) return;
  const ReviveTimeVariant& v = reviveTimeVariants.front();
  m->reviveUpgradesCount = v.reviveUpgradesCount;
  m->minReviveTimeValue = v.minReviveTimeValue;
  m->maxReviveTimeValue = v.maxReviveTimeValue;
  m->minReviveTimePrice = v.minReviveTimePrice;
  m->maxReviveTimePrice = v.maxReviveTimePrice;
}

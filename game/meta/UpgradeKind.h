// The two upgrades bought between races. Their buttons, the event handler and the upgrade
// manager tell them apart by this.
#pragma once

enum class UpgradeKind { Speed, ReviveTime };

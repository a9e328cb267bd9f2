#include "game/obstacles/ObstacleScript.h"

void ObstacleScript::StopAnimation() {}

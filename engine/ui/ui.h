// Every UI model header at once, for code that builds or inspects whole screens.
#pragma once

#include "engine/ui/alignment.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/control.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/listeners.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/tap_area.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

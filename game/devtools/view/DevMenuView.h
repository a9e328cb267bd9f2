// The developer menu's panel on the engine's ImGui layer (native builds only): the window over
// DebugDevMenu's panel rectangle with every section of the menu, and the shared colour picker.
// It reads the menu's control values and calls its handlers; the menu itself knows nothing of
// ImGui, so the game builds and runs the same without this view (the browser build).
#pragma once

namespace eng {
class DevUi;
}

// Adds the panel to the layer and tells it when to run: while DebugDevMenu::Instance shows its
// panel or its picker. The font follows the menu canvas's scale and the language.
void InstallDevMenuView(eng::DevUi& ui);

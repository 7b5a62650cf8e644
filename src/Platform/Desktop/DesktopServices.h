#pragma once
// The phone services' desktop faces: the rewarded video as a full-window overlay with a countdown,
// haptics as a game controller's rumble, and the debug console's popup. Installed once the window
// is open; drawn with ImGui after the screen UI.
void InstallDesktopServices();
void RemoveDesktopServices();

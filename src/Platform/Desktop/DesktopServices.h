#pragma once
// The phone services' desktop faces: the rewarded video as a full-window overlay with a countdown,
// haptics as a game controller's rumble, and the debug console's popup. Installed once the window
// is open; drawn with ImGui after the screen UI. The game controller (the first one plugged in, and
// the next when it is unplugged) is kept here too: its buttons become keys, its left stick the
// input's stick.
union SDL_Event;

class InputSystem;

void InstallDesktopServices();
void RemoveDesktopServices();
// The front end hands on SDL's controller events (plugged in, unplugged, buttons, axes).
void HandleControllerEvent(const SDL_Event& ev, InputSystem& input);
bool DesktopHasRumble(); // a controller is open and can rumble

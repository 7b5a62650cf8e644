#pragma once
// The web page's front end: the desktop front end's SDL2 window, WebGL2 picture, sound and pointer,
// as emscripten runs them in a canvas, plus what only a browser has:
// - touch is the pointer: the first finger on the screen aims, further fingers are ignored until
//   it lifts; the mouse works as on the desktop;
// - the browser's safe-area insets (the page keeps them in Module.kickrangeInsets) feed the safe area;
// - the player data folder lives in the browser's IndexedDB: every atomic write is copied there;
// - vibration through navigator.vibrate where the browser has it;
// - the page hears when the first frame is drawn (Module.kickrangeFirstFrame).
// Sound starts with the first touch, click or key: the page resumes SDL's audio context then
// (browsers keep sound off until the player does something).
#include "Platform/FrontEnd.h"

#include <memory>
#include <string>

// Null when WebGL2 or the renderer cannot start; `whyNot` says why.
std::unique_ptr<FrontEnd> CreateWebFrontEnd(std::string* whyNot);

// Vibration and the browser store's copy of each save; call after InstallDesktopServices.
void InstallWebServices();

// The folder the page mounted on IndexedDB before the program started.
inline constexpr const char* WebSaveFolder = "/save";

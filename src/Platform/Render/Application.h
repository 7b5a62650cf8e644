#pragma once
// Application-wide frame pacing. The desktop front end waits out the rest of a frame when the game
// asks for fewer frames than the display shows.
class Application {
public:
    // Frames per second the game wants; -1 (the default) means as fast as the display refreshes.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
};

#pragma once
// What shows the game: a desktop window with sound, or nothing at all (headless). The engine calls it
// at fixed points of the frame.
class Engine;

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // Before the frame: gather window and input events into the engine's input queue. False = quit.
    virtual bool PollEvents(Engine&) { return true; }
    // After the frame's updates: draw the scene and the screen UI.
    virtual void Render(Engine&) {}
    virtual bool IsHeadless() const { return true; }
};

/*
 * Turns raw pointer events into handler calls and remembers, per pointer, who took the press. Get
 * creates the system on demand and ties it to the engine's input, which then calls Route. A Down
 * finds the taker and stores a Press; Move and Up look that Press up by pointer id, so a drag
 * stays with its handler even when the pointer leaves it. Handler calls pass through Deliver,
 * which checks the component again each time.
 */
#include "Platform/UI/EventSystem.h"

#include "Platform/Component.h"
#include "Platform/Engine.h"
#include "Platform/GameObject.h"
#include "Platform/Log.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/IPointerHandler.h"

#include <algorithm>
#include <memory>

namespace {
// Weak, so that this does not keep the event system alive after the router holding it is gone. The
// engine pointer is compared as well, so a system made for one engine is not returned for another.
std::weak_ptr<EventSystem> current;
Engine* currentEngine = nullptr;
} // namespace

EventSystem& EventSystem::Get() {
    Engine& e = Engine::Current();
    if (auto s = current.lock(); s && currentEngine == &e) return *s;
    auto s = std::make_shared<EventSystem>();
    s->engine = &e;
    // The router owns the event system, so it lives exactly as long as this engine's input.
    e.GetInput().SetRouter([s](const PointerEvent& ev) { s->Route(ev); });
    current = s;
    currentEngine = &e;
    return *s;
}

EventSystem* EventSystem::CurrentOrNull() {
    auto s = current.lock();
    return s && currentEngine == Engine::CurrentOrNull() ? s.get() : nullptr;
}

// The enabled check is repeated for every event because a component may be disabled between its
// press and a later drag or release. A std::exception is logged here, so one failing handler does
// not stop the fallbacks after it.
template <class F> void EventSystem::Deliver(Component* c, const char* what, F&& f) {
    if (!c || !c->IsActiveAndEnabled()) return;
    auto* h = dynamic_cast<IPointerHandler*>(c);
    if (!h) return;
    try {
        f(*h);
    } catch (const std::exception& ex) {
        Log::Error("{}.{} on '{}' failed: {}", c->TypeName(), what, c->gameObject()->Path(), ex.what());
    }
}

GameObject* EventSystem::HitTest(const Vec2& pixels) {
    return walker.HitTest(pixels);
}

// Climbs from the hit element and tries each object's components in order. A disabled handler is
// passed over, so the press can go to one further up.
Component* EventSystem::HandlerFor(GameObject* hit) {
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->Parent()) {
        GameObject* o = t->Owner();
        for (auto& c : o->Components())
            if (c->IsAlive() && c->IsActiveAndEnabled() && dynamic_cast<IPointerHandler*>(c.get()))
                return c.get();
        // Checked after the canvas object's own components: a handler beside the Canvas can take
        // the press, one above it cannot.
        if (o->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

EventSystem::Press* EventSystem::FindPress(int pointerId) {
    for (Press& p : presses)
        if (p.PointerId == pointerId) return &p;
    return nullptr;
}

void EventSystem::Route(const PointerEvent& e) {
    switch (e.Phase) {
    case PointerPhase::Down: {
        // Recorded before listeners and handlers run, so PointerWentDown already answers true
        // inside them. Each pointer id has one entry, overwritten by its next press.
        uint64_t frame = engine ? engine->GetTime().FrameCount : 0;
        auto d = std::find_if(downFrames.begin(), downFrames.end(),
                              [&](auto& p) { return p.first == e.PointerId; });
        if (d == downFrames.end())
            downFrames.emplace_back(e.PointerId, frame);
        else
            d->second = frame;

        Press press;
        press.PointerId = e.PointerId;
        if (GameObject* hit = HitTest(e.Position)) {
            press.Handler.Reset(HandlerFor(hit));
            // A handle rather than a pointer, because a listener may destroy the element; the loop
            // condition then ends the round.
            Handle<GameObject> element(press.Handler ? press.Handler->gameObject() : hit);
            for (size_t i = 0; i < pressListeners.size() && element; ++i)
                pressListeners[i].second(*element);
        } else {
            press.Fallback = true;
        }
        // A press without a release (a lost event) is replaced.
        presses.erase(std::remove_if(presses.begin(), presses.end(),
                                     [&](auto& p) { return p.PointerId == e.PointerId; }),
                      presses.end());
        // Stored before OnPointerDown is delivered, so a handler that asks for PressedObject
        // during that call finds its own object.
        presses.push_back(press);
        if (press.Fallback) {
            // Indexed, with the size read anew each turn, because a handler may add or remove
            // fallbacks and so invalidate iterators.
            for (size_t i = 0; i < fallbacks.size(); ++i)
                Deliver(fallbacks[i].Get(), "OnPointerDown", [&](IPointerHandler& h) { h.OnPointerDown(e); });
        } else {
            // For a blocking element without a handler this is null and Deliver does nothing; the
            // press is still used up and does not reach the fallbacks.
            Deliver(press.Handler.Get(), "OnPointerDown", [&](IPointerHandler& h) { h.OnPointerDown(e); });
        }
        break;
    }
    case PointerPhase::Move: {
        Press* p = FindPress(e.PointerId);
        if (!p) return; // hovering: nothing listens
        if (p->Fallback) {
            for (size_t i = 0; i < fallbacks.size(); ++i)
                Deliver(fallbacks[i].Get(), "OnDrag", [&](IPointerHandler& h) { h.OnDrag(e); });
        } else {
            Deliver(p->Handler.Get(), "OnDrag", [&](IPointerHandler& h) { h.OnDrag(e); });
        }
        break;
    }
    case PointerPhase::Up: {
        Press* p = FindPress(e.PointerId);
        if (!p) return;
        // Copied and erased before any delivery: p dangles after the erase, and handlers called
        // below already see the pointer as released.
        Press press = *p;
        presses.erase(presses.begin() + (p - presses.data()));
        // Hit-tested once, before OnPointerUp runs, so all fallbacks get the same answer on
        // whether the release was over the UI.
        GameObject* over = HitTest(e.Position);
        if (press.Fallback) {
            for (size_t i = 0; i < fallbacks.size(); ++i) {
                Component* c = fallbacks[i].Get();
                Deliver(c, "OnPointerUp", [&](IPointerHandler& h) { h.OnPointerUp(e); });
                // A press on empty space that is released over a UI element ends with OnPointerUp
                // but is no click.
                if (!over) Deliver(c, "OnPointerClick", [&](IPointerHandler& h) { h.OnPointerClick(e); });
            }
        } else if (Component* c = press.Handler.Get()) {
            Deliver(c, "OnPointerUp", [&](IPointerHandler& h) { h.OnPointerUp(e); });
            // Compares handlers, not elements: pressing a button's label and releasing on its icon
            // is still a click when both lead to the same button.
            if (over && HandlerFor(over) == c)
                Deliver(c, "OnPointerClick", [&](IPointerHandler& h) { h.OnPointerClick(e); });
        }
        break;
    }
    }
    // Dead fallbacks leave quietly.
    fallbacks.erase(std::remove_if(fallbacks.begin(), fallbacks.end(), [](auto& h) { return !h; }),
                    fallbacks.end());
}

// Ids count up from 1 and are not handed out again after a removal, so removing an old id leaves
// later listeners alone.
int EventSystem::AddPressListener(PressListener listener) {
    pressListeners.emplace_back(++lastListenerId, std::move(listener));
    return lastListenerId;
}

void EventSystem::RemovePressListener(int id) {
    std::erase_if(pressListeners, [id](auto& l) { return l.first == id; });
}

GameObject* EventSystem::PressedObject(int pointerId) const {
    for (const Press& p : presses)
        if (p.PointerId == pointerId && !p.Fallback) {
            Component* c = p.Handler.Get();
            return c ? c->gameObject() : nullptr;
        }
    return nullptr;
}

// Entries of earlier frames stay in the list and simply fail to match the current frame number.
bool EventSystem::PointerWentDown(int pointerId) const {
    uint64_t frame = engine ? engine->GetTime().FrameCount : 0;
    for (auto& [id, f] : downFrames)
        if (id == pointerId) return f == frame;
    return false;
}

void EventSystem::AddFallbackHandler(Component& handler) {
    if (!dynamic_cast<IPointerHandler*>(&handler)) {
        Log::Error("{} on '{}' is no pointer handler", handler.TypeName(), handler.gameObject()->Path());
        return;
    }
    // A second registration is ignored; otherwise the handler would get every fallback event
    // twice.
    for (auto& h : fallbacks)
        if (h.Get() == &handler) return;
    fallbacks.emplace_back(&handler);
}

void EventSystem::RemoveFallbackHandler(Component& handler) {
    fallbacks.erase(
        std::remove_if(fallbacks.begin(), fallbacks.end(), [&](auto& h) { return h.Get() == &handler; }),
        fallbacks.end());
}

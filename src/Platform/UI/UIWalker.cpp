/*
 * Goes through the object trees of the canvases for two jobs: Collect lists the graphics in
 * drawing order, and HitTest finds the frontmost object that catches touches at a pixel. Collect
 * walks the live objects, while HitTest searches a flattened copy of each tree, rebuilt when the
 * tree's version changes, and works out rectangles only for candidates. Both must skip the same
 * objects and agree on order, or touches would land on something other than what is drawn on top.
 */
#include "Platform/UI/UIWalker.h"

#include "Platform/GameObject.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/UIState.h"

#include <algorithm>
#include <cmath>

void UIWalker::Collect(std::vector<UIElement>& out) {
    out.clear();
    selectables.clear();
    Canvas::DrawOrder(canvases);
    for (Canvas* c : canvases) {
        UIRect rect;
        UIMatrix m;
        RectTransform::CanvasLayout(*c, rect, m);
        Walk(*c->gameObject(), rect, m, UIState{}, out);
    }
    // Controls tint their target graphic wherever it sits in the tree.
    for (Selectable* s : selectables) {
        // Tinting waits until the walk is over because a target may come later in the list than
        // its control. If two controls share a target, the one walked last decides the tint.
        Graphic* target = s->Target();
        if (!target) continue;
        for (UIElement& e : out)
            if (e.Source == target) e.Tint = s->CurrentTint();
    }
}

// The state is passed by value, so a group affects its own object and those below it but not its
// siblings. An object's graphics are added before its children's, which puts the children on top.
void UIWalker::Walk(const GameObject& o, const UIRect& rect, const UIMatrix& toScreen, UIState state,
                    std::vector<UIElement>& out) {
    if (!o.ActiveInHierarchy()) return;
    if (const CanvasGroup* g = o.GetComponent<CanvasGroup>()) state.Enter(*g);
    for (auto& c : o.Components()) {
        // A disabled control is not gathered either, so its target keeps the element's default
        // tint.
        if (!c->IsAlive() || !c->Enabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get())) {
            UIElement e;
            e.Source = g;
            e.Rect = rect;
            e.ToScreen = toScreen;
            e.Alpha = state.Alpha;
            e.CatchesTouches = g->RaycastTarget && state.BlocksTouches;
            out.push_back(e);
        } else if (auto* s = dynamic_cast<Selectable*>(c.get())) {
            selectables.push_back(s);
        }
    }
    for (const Transform* t : o.transform().Children()) {
        const GameObject& child = *t->Owner();
        if (!child.ActiveSelf() || !child.IsAlive()) continue;
        UIRect r;
        UIMatrix m;
        RectTransform::ChildLayout(child, rect, toScreen, r, m);
        Walk(child, r, m, state, out);
    }
}

bool UIWalker::Covers(const UIRect& rect, const UIMatrix& toScreen, const Vec2& pixels) {
    // An element scaled to nothing covers no point, and its matrix has no inverse.
    if (std::fabs(glm::determinant(toScreen)) < 1e-12f) return false;
    const Vec2 local = Vec2(glm::inverse(toScreen) * glm::vec3(pixels, 1.0f));
    return rect.Contains(local);
}

GameObject* UIWalker::HitTest(const Vec2& pixels) {
    Canvas::DrawOrder(canvases);
    // The new count makes the rectangles of earlier tests stale at once, without clearing
    // anything: LayOut trusts only entries stamped with the current number.
    ++hitTests;
    // The canvas drawn last lies on top, so it is asked first.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
        if (GameObject* hit = HitInTree(TreeOf(**it), pixels)) return hit;
    return nullptr;
}

UIWalker::HitTree& UIWalker::TreeOf(const Canvas& canvas) {
    const uint64_t version = canvas.transform()->TreeVersion();
    HitTree* tree = nullptr;
    for (HitTree& t : hitTrees)
        if (t.Root == &canvas) tree = &t;
    if (!tree) {
        // A canvas that went away leaves its slot to the next one.
        for (HitTree& t : hitTrees)
            if (std::find(canvases.begin(), canvases.end(), t.Root) == canvases.end()) tree = &t;
        if (!tree) tree = &hitTrees.emplace_back();
        tree->Root = &canvas;
        tree->Version = 0;
    }
    if (tree->Version != version || tree->Nodes.empty()) {
        tree->Nodes.clear();
        tree->Parts.clear();
        Build(*tree, *canvas.gameObject(), -1);
        // Objects the pools hand out under the canvas (popups) make its tree grow and shrink in play;
        // the room for twice the most met so far saves growing it then.
        const size_t room = 2 * tree->Nodes.size();
        if (tree->Nodes.capacity() < room) {
            tree->Nodes.reserve(room);
            tree->Parts.reserve(2 * tree->Parts.size());
            tree->Rects.reserve(room);
            tree->ToScreen.reserve(room);
            tree->LaidOut.reserve(room);
        }
        // These arrays run parallel to Nodes and share its indices, so they are resized with it.
        tree->Rects.resize(tree->Nodes.size());
        tree->ToScreen.resize(tree->Nodes.size());
        // HitTest counts up before it asks for a tree, so 0 marks a node as not laid out yet.
        tree->LaidOut.assign(tree->Nodes.size(), 0);
        tree->Version = version;
    }
    return *tree;
}

// Writes an object before its children, so a parent's index is always lower than theirs. Inactive
// and disabled things are recorded as well, since those flags are checked at each hit test rather
// than stored here.
void UIWalker::Build(HitTree& tree, const GameObject& o, int parent) {
    // The object's parts are pushed before any child's, so they form one run from First up to but
    // not including End: two parts starting at 5 give 5 and 7.
    HitNode node{&o, parent, static_cast<uint32_t>(tree.Parts.size()), 0, false};
    for (auto& c : o.Components()) {
        if (dynamic_cast<const RectTransform*>(c.get())) {
            tree.Parts.push_back({c.get(), PartKind::Rect});
        } else if (dynamic_cast<const CanvasGroup*>(c.get())) {
            tree.Parts.push_back({c.get(), PartKind::Group});
        } else if (dynamic_cast<const Graphic*>(c.get())) {
            tree.Parts.push_back({c.get(), PartKind::Graphic});
            node.HasGraphic = true;
        }
    }
    node.End = static_cast<uint32_t>(tree.Parts.size());
    const int index = static_cast<int>(tree.Nodes.size());
    tree.Nodes.push_back(node);
    for (const Transform* t : o.transform().Children())
        Build(tree, *t->Owner(), index);
}

void UIWalker::LayOut(HitTree& tree, int node) {
    // Elements with common ancestors reuse their layout, so each node is worked out at most once
    // per test.
    if (tree.LaidOut[node] == hitTests) return;
    const HitNode& n = tree.Nodes[node];
    if (n.Parent < 0) {
        RectTransform::CanvasLayout(*tree.Root, tree.Rects[node], tree.ToScreen[node]);
    } else {
        LayOut(tree, n.Parent);
        const RectTransform* rect = nullptr;
        // The first living RectTransform counts; with none, ChildLayout gets null and hands down
        // the parent's rectangle.
        for (uint32_t i = n.First; i < n.End && !rect; ++i)
            if (tree.Parts[i].Kind == PartKind::Rect && tree.Parts[i].Part->IsAlive())
                rect = static_cast<const RectTransform*>(tree.Parts[i].Part);
        RectTransform::ChildLayout(rect, n.Object->transform(), tree.Rects[n.Parent], tree.ToScreen[n.Parent],
                                   tree.Rects[node], tree.ToScreen[node]);
    }
    tree.LaidOut[node] = hitTests;
}

// Walk's order backwards: the children from the last, each before the object's own graphics, which
// is the list read from its end.
GameObject* UIWalker::HitInTree(HitTree& tree, const Vec2& pixels) {
    for (int node = static_cast<int>(tree.Nodes.size()) - 1; node >= 0; --node) {
        const HitNode& n = tree.Nodes[node];
        if (!n.HasGraphic || !n.Object->ActiveInHierarchy()) continue;
        // Every object above it up to the canvas's own must still be there, as Walk only enters
        // children alive and active; the groups on the way fold in from the top.
        chain.clear();
        bool alive = true;
        for (int up = node; up >= 0; up = tree.Nodes[up].Parent) {
            // The canvas's own object is exempt, as Walk does not check it for being alive either.
            if (tree.Nodes[up].Parent >= 0 && !tree.Nodes[up].Object->IsAlive()) alive = false;
            chain.push_back(up);
        }
        if (!alive) continue;
        UIState state;
        // The chain starts at the node and ends at the canvas, so it is read from its end to enter
        // the groups in Walk's order.
        for (int i = static_cast<int>(chain.size()) - 1; i >= 0; --i) {
            const HitNode& above = tree.Nodes[chain[i]];
            for (uint32_t k = above.First; k < above.End; ++k)
                if (tree.Parts[k].Kind == PartKind::Group && tree.Parts[k].Part->IsAlive()) {
                    state.Enter(*static_cast<const CanvasGroup*>(tree.Parts[k].Part));
                    // One group per object counts, matching the single GetComponent in Walk.
                    break;
                }
        }
        if (!state.BlocksTouches) continue;
        // Every graphic of an object shares its rectangle: one that catches touches is enough.
        for (uint32_t k = n.First; k < n.End; ++k) {
            const HitPart& p = tree.Parts[k];
            if (p.Kind != PartKind::Graphic || !p.Part->IsAlive() || !p.Part->Enabled()) continue;
            if (!static_cast<const Graphic*>(p.Part)->RaycastTarget) continue;
            // Layout comes after the cheaper flag checks, so objects that cannot catch the touch
            // cost no matrix work.
            LayOut(tree, node);
            if (Covers(tree.Rects[node], tree.ToScreen[node], pixels)) return p.Part->gameObject();
            break;
        }
    }
    return nullptr;
}

#include "Targets/AutoDespawner.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Physics.h"
#include "Platform/Scene.h"
#include "Platform/Time.h"
#include "Targets/RBIndex.h"

#include <vector>

KR_COMPONENT(AutoDespawner);

namespace {
// Loose pieces, the longest loose first.
std::vector<Handle<AutoDespawner>>& LoosePieces() {
    static std::vector<Handle<AutoDespawner>> pieces = [] {
        std::vector<Handle<AutoDespawner>> v;
        v.reserve(4 * AutoDespawner::MaxLoosePieces);
        return v;
    }();
    return pieces;
}
} // namespace

void AutoDespawner::Arm() {
    waitsForOwner = false;
    armed = true;
    SetEnabled(true);
    if (recycler.Get()) NoteLoose();
}

void AutoDespawner::NoteLoose() {
    auto& pieces = LoosePieces();
    std::erase_if(pieces, [this](const Handle<AutoDespawner>& h) {
        AutoDespawner* d = h.Get();
        return !d || d == this || !d->Loose();
    });
    pieces.emplace_back(this);
    // Retired at their next update, as if their time were up.
    const size_t over = pieces.size() > MaxLoosePieces ? pieces.size() - MaxLoosePieces : 0;
    for (size_t i = 0; i < over; ++i)
        pieces[i]->totalTimeRemaining = -1;
    pieces.erase(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(over));
}

void AutoDespawner::Awake() {
    body = GetComponent<Rigidbody>();
    madeTotal = totalTimeRemaining;
    madeSleep = sleepTimeRemaining;
}

void AutoDespawner::OnReuse() {
    recycler.Reset();
    waitsForOwner = armed = false;
    madeTotal = 5;
    madeSleep = 1;
    body = nullptr;
}

void AutoDespawner::OnDestroy() {
    // A loose piece destroyed by someone else: its model cannot be made whole again.
    if (RBIndex* model = recycler.Get(); armed && model) model->PieceLost();
}

void AutoDespawner::Start() {
    if (waitsForOwner) SetEnabled(false);
}

void AutoDespawner::Update() {
    const float dt = Time::DeltaTime();
    if (body && body->IsAlive() && body->IsSleeping()) sleepTimeRemaining -= dt;
    totalTimeRemaining -= dt;
    if (totalTimeRemaining < 0 || sleepTimeRemaining < 0) {
        SetEnabled(false); // once is enough; the object reads as dead from here on
        if (RBIndex* model = recycler.Get()) {
            model->PieceDone(*this);
            return;
        }
        GetScene()->Destroy(gameObject());
    }
}

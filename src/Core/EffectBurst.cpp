#include "Core/EffectBurst.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Math.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Scene.h"
#include "Platform/Time.h"

KR_COMPONENT(EffectBurst);

void EffectBurst::Awake() {
    gameObject()->GetComponentsInChildren<Renderer>(renderers, true);
    // Each copy fades on its own material, not on the template's.
    for (Renderer* r : renderers)
        r->GetMaterial();
    Apply(0);
}

void EffectBurst::Update() {
    elapsed += Time::DeltaTime();
    if (length <= 0 || elapsed >= length) {
        // A burst inside a bigger effect (the blast's fireball) is switched off; the effect's own
        // despawner ends the whole copy.
        if (gameObject()->IsPartOfSpawnedCopy())
            gameObject()->SetActive(false);
        else
            GetScene()->Destroy(gameObject());
        return;
    }
    Apply(elapsed / length);
}

void EffectBurst::Apply(float f) {
    // Grows fast at first and eases out: a pop rather than a slow balloon; fades evenly.
    const float s = Mathf::Lerp(startScale, endScale, 1 - (1 - f) * (1 - f));
    transform()->SetLocalScale({s, s, s});
    const float alpha = startAlpha * (1 - f);
    for (Renderer* r : renderers) {
        Material& m = r->GetMaterial();
        Color c = m.Color();
        c.a = alpha;
        m.SetColor(c);
    }
}

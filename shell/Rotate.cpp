#include "shell/Rotate.h"

#include "engine/core/Time.h"

void Rotate::Start() {
    angle = transform()->eulerAngles();
}

void Rotate::Update() {
    angle.y += 100.0f * static_cast<float>(engine::Time::deltaTime());
    // The angles are world angles; the transform keeps local ones.
    engine::Transform* parent = transform()->parent();
    transform()->SetLocalEulerAngles(parent ? angle - parent->eulerAngles() : angle);
}

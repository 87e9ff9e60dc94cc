#include "core/set.h"
#include "engine/CMini3D.h"
#include "engine/CSimpleModel.h"

// Passes whose modules are not built yet. Each view mode still draws the ordinary world pass so
// that a frame is never left empty; mirrors, shadows and spot lights draw nothing.

void CBraskSet::renderShadows() {
}

void CBraskSet::renderSpotLights() {
}

void CBraskSet::renderAuraView() {
    renderWorldPass();
    renderBrightnessPass();
}

void CBraskSet::renderZoomView() {
    renderWorldPass();
    renderBrightnessPass();
}

void CBraskSet::renderBlurView(bool) {
    renderWorldPass();
}

void CBraskSet::renderDoridOredTint() {
}

void CBraskSet::setupAuraLighting(CBraskActor*) {
}

CPortalLight* gProjectingLight = nullptr;

// Meshes are drawn plainly until the set's passes are built.
void CBraskSet::renderMesh(STextureRef* const texture, SVertex* const vertices, const int32_t vertexCount,
                           uint16_t* const faces, const int32_t faceCount) {
    (void)texture;
    CMini3D::polyList(vertices, vertexCount, faces, faceCount);
}

void CBraskSet::renderMesh(CSimpleModel* const model) {
    model->render();
}

void CBraskSet::renderMesh(CSimpleModel** const models, const int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        models[i]->render();
    }
}

void CBraskSet::renderMesh(C3DModel*) {
}

void CBraskSet::renderShadow(CBraskActor*, CPortalLight*) {
}


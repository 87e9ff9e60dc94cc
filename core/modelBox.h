#pragma once

class CBraskActor;
class CKeyFramedModelInstance;
class CSimpleModel;

// The model's first mesh; null for a model without meshes. The model must be fetched.
CSimpleModel* firstModelMesh(CKeyFramedModelInstance& model);
// The actor's box from the whole model's bounds; an empty box for a model without meshes.
void setBoxFromModel(CBraskActor& actor, CKeyFramedModelInstance& model);
// The actor's box from the mesh's bounds; an empty box when there is no mesh.
void setBoxFromMesh(CBraskActor& actor, const CSimpleModel* mesh);

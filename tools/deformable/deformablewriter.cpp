// Deformable models in the engine's form built from plain descriptions, and the shared test rigs.
#include "tools/deformable/deformablewriter.h"

#include "tools/package/CPackageWriter.h"

namespace deformablewriter {

using modelwriter::appendFloat;
using modelwriter::appendInt;

namespace {

// Serialises model descriptions into a binary layout and supplies ready-made skeletons and models
// to feed it. Descriptions are plain values: a builder fills parts, per-bone lists and box
// packets, and deformableFile writes them in a fixed order. Skeletons and models are built apart,
// so their bone numbers have to agree. The damaged variants start from an intact rig, change one
// thing and go through the same writer, paired with the message expected for them.
void appendVec(std::string& out, const SVec& v) {
    for (const float f : v) {
        appendFloat(out, f);
    }
}

void appendBox(std::string& out, const SBox& b) {
    for (const float f : b) {
        appendFloat(out, f);
    }
}

// Writes exactly size bytes: a longer name is cut, a shorter one is filled with zeros. A name of
// size characters or more leaves no terminating zero in the field.
void appendName(std::string& out, const std::string& name, const size_t size) {
    std::string field = name.substr(0, size);
    field.resize(size, '\0');
    out += field;
}

}  // namespace

// The overrides change only the counts written in the header; the loops below still run over the
// real lists. That is how a file can claim 101 parts while holding two.
std::string deformableFile(const SDeformableDesc& model) {
    std::string out;
    // The offsets decide how many bones there are. The other per-bone lists may be shorter and are
    // filled up to this count, while entries beyond it are not written.
    const auto bones = static_cast<int32_t>(model.boneOffsets.size());
    appendInt(out, model.version);
    appendInt(out, model.lodCount);
    appendInt(out, model.partCountOverride.value_or(static_cast<int32_t>(model.parts.size())));
    appendInt(out, model.boneCountOverride.value_or(bones));
    // A negative level count writes no pairs, and a large one stops at four.
    for (int32_t i = 0; i < model.lodCount && i < 4; ++i) {
        appendInt(out, 1);
        appendInt(out, 0);
    }
    appendName(out, model.skeletonName, 80);
    for (const SModelPartDesc& part : model.parts) {
        appendName(out, part.name, 30);
        appendInt(out, part.bone);
        appendBox(out, part.bounds);
    }
    out += modelwriter::materialBinary(model.material);
    for (int32_t i = 0; i < bones; ++i) {
        appendVec(out, model.boneOffsets[static_cast<size_t>(i)]);
    }
    for (int32_t i = 0; i < bones; ++i) {
        // A bone without bounds gets an empty box, so the block keeps one box per bone and what
        // follows stays in place.
        appendBox(out, i < static_cast<int32_t>(model.boneBounds.size()) ? model.boneBounds[static_cast<size_t>(i)]
                                                                          : SBox{0, 0, 0, 0, 0, 0});
    }
    for (int32_t i = 0; i < bones; ++i) {
        appendInt(out, i < static_cast<int32_t>(model.boneWords.size()) ? model.boneWords[static_cast<size_t>(i)] : 0);
    }
    for (int32_t i = 0; i < bones; ++i) {
        // The filler is -1, meaning no child, because 0 would name the root bone.
        appendInt(out, i < static_cast<int32_t>(model.childBones.size()) ? model.childBones[static_cast<size_t>(i)] : -1);
    }
    appendVec(out, model.extra);
    // Without a level there is neither a packet count nor packets, and the file ends after the
    // extra vector.
    if (model.lodCount > 0) {
        appendInt(out, model.packetCountOverride.value_or(static_cast<int32_t>(model.packets.size())));
        for (const SBonePacketDesc& packet : model.packets) {
            appendInt(out, packet.part);
            appendInt(out, packet.capPart);
            out += modelwriter::packetBinary(packet.packet);
        }
    }
    // Cutting comes last, so the header still promises the full content. A length at or beyond the
    // real size changes nothing, so this never pads.
    if (model.truncateTo && *model.truncateTo < out.size()) {
        out.resize(*model.truncateTo);
    }
    return out;
}

// Skeletons are added before the models that refer to them by name, and the end is added before
// the bytes are taken.
std::string deformablePackage(const std::vector<std::pair<std::string, std::string>>& skeletons,
                              const std::vector<std::pair<std::string, std::string>>& models) {
    CPackageWriter package;
    for (const auto& [name, bytes] : skeletons) {
        package.addChunk(CPackageWriter::tag("_skl"), name, bytes);
    }
    for (const auto& [name, bytes] : models) {
        package.addChunk(CPackageWriter::tag("_dfm"), name, bytes);
    }
    package.addEnd();
    return package.bytes();
}

// Maps the box from -1..1 onto b by its half sizes and centre. With y from 3.5 to 4 the half size
// is 0.25 and the centre 3.75, so -1 becomes 3.5 and 1 becomes 4.
modelwriter::SPacketDesc boneBoxPacket(const SBox& b, const int32_t bone) {
    const float half[3] = {(b[3] - b[0]) / 2, (b[4] - b[1]) / 2, (b[5] - b[2]) / 2};
    const float centre[3] = {(b[3] + b[0]) / 2, (b[4] + b[1]) / 2, (b[5] + b[2]) / 2};
    const modelwriter::SMeshDesc unit = modelwriter::boxMesh(1.0f, "white");
    modelwriter::SPacketDesc packet;
    packet.vertexType = 4;
    for (modelwriter::SVertexDesc v : unit.frames[0]) {
        v.x = centre[0] + v.x * half[0];
        v.y = centre[1] + v.y * half[1];
        v.z = centre[2] + v.z * half[2];
        // One influence of full weight ties the vertex rigidly to the bone; the three unused slots
        // have weight 0. The bone number is not checked here, which damagedRigModels relies on.
        packet.vertexBytes += modelwriter::boneVertexBytes(v, 1, {1.0f, 0.0f, 0.0f, 0.0f}, {bone, 0, 0, 0});
    }
    packet.faces = unit.faces;
    return packet;
}

skeletonwriter::SSkeletonDesc rigSkeleton() {
    skeletonwriter::SSkeletonDesc s;
    s.bones = {{"Root", -1}, {"Upper", 0}, {"Lower", 1}};
    s.states = {"stand", "bend"};
    skeletonwriter::SAnimationDesc stand;
    stand.motion.name = "stand";
    stand.motion.state = 0;
    stand.motion.frameCount = 10;
    stand.motion.endFrame = 10;
    stand.motion.endTransition.command = 2;
    skeletonwriter::SAnimationDesc bend;
    bend.motion.name = "bend";
    bend.motion.state = 1;
    bend.motion.frameCount = 10;
    bend.motion.endFrame = 10;
    bend.motion.endTransition.command = 2;
    // One track for each of the three bones, so index 2 is "Lower". It alone turns, reaching its
    // quarter turn at frame 9, the last of the ten.
    bend.tracks.resize(3);
    // Pitch words: a quarter turn is 16384.
    bend.tracks[2].rotation = {{0, 0, 0, 0}, {9, 16384, 0, 0}};
    // The root moves 10 along z over the motion, one unit a frame, with its last key on the end
    // frame 10 and not on 9.
    bend.root = {{0, 0.0f, 0.0f, 0.0f}, {10, 0.0f, 0.0f, 10.0f}};
    s.motions = {stand, bend};
    return s;
}

// Made to fit rigSkeleton: three bones in a chain, with the torso on bone 1 and the head on bone
// 2. A change to the bones there has to be repeated in the four per-bone lists here.
SDeformableDesc rigModel() {
    SDeformableDesc m;
    m.parts = {{"torso", 1, {-2, 0, -2, 2, 4, 2}}, {"head", 2, {-1, 0, -1, 1, 2, 1}}};
    m.boneOffsets = {{0, 0, 0}, {0, 1, 0}, {0, 4, 0}};
    m.boneBounds = {{0, 0, 0, 0, 0, 0}, {-2, 0, -2, 2, 4, 2}, {-1, 0, -1, 1, 2, 1}};
    m.boneWords = {0, 0, 0};
    m.childBones = {1, 2, -1};
    // The second number is the cap part, -1 for none. The third packet belongs to the torso but
    // names part 1, the head, as its cap part; it is a slab across the torso's top, y from 3.5 to
    // 4.
    m.packets = {{0, -1, boneBoxPacket({-2, 0, -2, 2, 4, 2}, 1)},
                 {1, -1, boneBoxPacket({-1, 0, -1, 1, 2, 1}, 2)},
                 {0, 1, boneBoxPacket({-1, 3.5f, -1, 1, 4, 1}, 1)}};
    return m;
}

// Without face bones the head goes too, leaving only the root, and secondNames then has no effect.
// Otherwise there are six bones, with the four face bones as children of the head, bone 1.
skeletonwriter::SSkeletonDesc characterSkeleton(const bool secondNames, const bool withoutFaceBones) {
    skeletonwriter::SSkeletonDesc s;
    s.bones = {{"bip01", -1}};
    if (!withoutFaceBones) {
        s.bones.push_back({"bip01 head", 0});
        const char* const first[4] = {"bip01 lowlip", "bip01 uplip", "bip01 corners", "bip01 mandible"};
        const char* const second[4] = {"bip01 llip", "bip01 ulip", "bip01 cornerlip", "bip01 jaw"};
        for (int32_t i = 0; i < 4; ++i) {
            s.bones.push_back({secondNames ? second[i] : first[i], 1});
        }
    }
    s.states = {"STAND", "DIE", "DEAD"};
    // "phonemes" shares state 0 with "stand", so there are four motions for three states and a
    // state number does not identify a motion here.
    const std::pair<const char*, int32_t> motions[] = {{"stand", 0}, {"die", 1}, {"dead", 2}, {"phonemes", 0}};
    for (const auto& [name, state] : motions) {
        skeletonwriter::SAnimationDesc a;
        a.motion.name = name;
        a.motion.state = state;
        a.motion.frameCount = 10;
        a.motion.endFrame = 10;
        a.motion.endTransition.command = 2;
        s.motions.push_back(a);
    }
    return s;
}

// Pass the same withoutFaceBones as to characterSkeleton, or the bone counts differ: one bone
// without them, six with them.
SDeformableDesc characterModel(const std::string& skeletonName, const bool withoutFaceBones) {
    SDeformableDesc m;
    m.skeletonName = skeletonName;
    const SBox body = {-1, 0, -1, 1, 5, 1};
    const SBox head = {-0.5f, 0, -0.5f, 0.5f, 1, 0.5f};
    m.parts = {{"body", 0, body}};
    m.boneOffsets = {{0, 0, 0}};
    m.boneBounds = {body};
    m.boneWords = {0};
    m.childBones = {withoutFaceBones ? -1 : 1};
    m.packets = {{0, -1, boneBoxPacket(body, 0)}};
    if (!withoutFaceBones) {
        m.parts.push_back({"head", 1, head});
        m.boneOffsets.push_back({0, 5, 0});
        m.boneBounds.push_back(head);
        m.boneWords.push_back(0);
        // Bone 2 is the first of the four face bones added next; only one child is recorded,
        // though the head has four.
        m.childBones.push_back(2);
        // The face bones have neither a part nor a packet, just an offset within the head, an
        // empty box and no child, so that the per-bone lists stay equally long.
        for (int32_t i = 0; i < 4; ++i) {
            m.boneOffsets.push_back({0, 0.5f, 0.5f});
            m.boneBounds.push_back({0, 0, 0, 0, 0, 0});
            m.boneWords.push_back(0);
            m.childBones.push_back(-1);
        }
        m.packets.push_back({1, -1, boneBoxPacket(head, 1)});
    }
    return m;
}

skeletonwriter::SSkeletonDesc bipedSkeleton() {
    skeletonwriter::SSkeletonDesc s;
    s.bones = {{"bip01", -1}, {"torso", 0}, {"l arm", 1}, {"l hand", 2}, {"r arm", 1}, {"r hand", 4}, {"head", 1}};
    const std::pair<const char*, const char*> states[] = {
        {"STAND", "stand"},     {"DIE_FRONT", "die_front"}, {"DEAD", "dead"}, {"DEAD_POSSUM", "dead_possum"},
        {"die_back", "die_back"}, {"DI", "short"},          {"", "unnamed"},  {"Dying", "dying"}};
    // Numbers the motions in step with the state list, so each motion's state is the index of the
    // name pushed beside it.
    int32_t state = 0;
    for (const auto& [stateName, motionName] : states) {
        s.states.push_back(stateName);
        skeletonwriter::SAnimationDesc a;
        a.motion.name = motionName;
        a.motion.state = state++;
        a.motion.frameCount = 10;
        a.motion.endFrame = 10;
        a.motion.endTransition.command = 2;
        s.motions.push_back(a);
    }
    return s;
}

SDeformableDesc bipedModel(const std::string& skeletonName) {
    SDeformableDesc m;
    m.skeletonName = skeletonName;
    const SBox torso = {-1, 0, -1, 1, 4, 1};
    const SBox limb = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    const SBox head = {-0.5f, 0, -0.5f, 0.5f, 1, 0.5f};
    m.parts = {{"torso", 1, torso}, {"l arm", 2, limb}, {"l hand", 3, limb},
               {"r arm", 4, limb},  {"r hand", 5, limb}, {"head", 6, head}};
    // Offsets are relative to the parent bone: the left hand lies at (0, 1, 0) + (-1.5, 3, 0) +
    // (-1, 0, 0) = (-2.5, 4, 0) from the root.
    m.boneOffsets = {{0, 0, 0}, {0, 1, 0}, {-1.5f, 3, 0}, {-1, 0, 0}, {1.5f, 3, 0}, {1, 0, 0}, {0, 4, 0}};
    m.boneBounds = {{0, 0, 0, 0, 0, 0}, torso, limb, limb, limb, limb, head};
    m.boneWords = {0, 0, 0, 0, 0, 0, 0};
    // Holds each bone's first child only: the torso has bones 2, 4 and 6 below it and records 2.
    m.childBones = {1, 2, 3, -1, 5, -1, -1};
    for (int32_t part = 0; part < static_cast<int32_t>(m.parts.size()); ++part) {
        // Box and bone come from the part itself, so the geometry cannot drift from the part's
        // bounds.
        m.packets.push_back({part, -1, boneBoxPacket(m.parts[part].bounds, m.parts[part].bone)});
    }
    return m;
}

std::vector<SDamagedModel> damagedRigModels() {
    std::vector<SDamagedModel> out;
    // Serialises at once, so m can be reset and reused for the next case without touching the ones
    // already stored. Each case starts from a fresh rigModel, which keeps its damage the only one.
    auto add = [&](const std::string& what, const SDeformableDesc& m, const std::string& message) {
        out.push_back({what, deformableFile(m), message});
    };
    SDeformableDesc m = rigModel();
    m.version = 3;
    add("version 3", m, "Incorrect .BFM version");
    m = rigModel();
    m.lodCount = 2;
    add("two levels", m, "Too many LODs in CDeformableModel::allocMemory.  Max is 1, requested 2.");
    m = rigModel();
    m.partCountOverride = 101;
    add("101 parts", m, "Too many parts in CDeformableModel::allocMemory.  Max is 100, requested 101.");
    m = rigModel();
    m.partCountOverride = -1;
    add("negative parts", m, "Incorrect .BFM");
    m = rigModel();
    m.lodCount = -1;
    add("negative levels", m, "Incorrect .BFM");
    m = rigModel();
    m.boneCountOverride = 106;
    add("106 bones", m, "Incorrect .BFM");
    m = rigModel();
    m.packetCountOverride = 301;
    add("301 packets", m, "Incorrect .BFM");
    m = rigModel();
    // The rig has bones 0..2, so 3 is the first number out of range.
    m.parts[1].bone = 3;
    add("part bone past the bones", m, "Incorrect .BFM");
    m = rigModel();
    m.childBones[0] = 7;
    add("child bone past the bones", m, "Incorrect .BFM");
    m = rigModel();
    m.packets[1].part = 2;
    add("packet part past the parts", m, "Incorrect .BFM");
    m = rigModel();
    // Since -1 is the valid value for no cap part, -2 is the nearest wrong one.
    m.packets[2].capPart = -2;
    add("cap part below -1", m, "Incorrect .BFM");
    m = rigModel();
    // The same head box as in the intact model, so only the bone number in its vertices is wrong.
    m.packets[1].packet = boneBoxPacket({-1, 0, -1, 1, 2, 1}, 3);
    add("vertex bone past the bones", m, "Incorrect .BFM");
    const std::string whole = deformableFile(rigModel());
    m = rigModel();
    // Packets are written last, so losing 10 bytes damages only the final one and leaves the
    // header and bone lists whole.
    m.truncateTo = whole.size() - 10;
    add("short packet", m, "CRenderPacket::loadData");
    m = rigModel();
    // The four leading counts take 16 bytes, so the cut falls before the parts and bones they
    // announce.
    m.truncateTo = 20;
    add("short header", m, "Incorrect .BFM");
    return out;
}

}  // namespace deformablewriter

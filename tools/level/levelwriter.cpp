// Level files built from plain descriptions, and grid levels for tests, benchmarks and demo data.
#include "tools/level/levelwriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace levelwriter {

namespace {

using modelwriter::appendFloat;
using modelwriter::appendInt;

// Where levelBinary cuts a packet: the first 28 bytes go to the block of headers, the rest to the
// block of data. A packet shorter than this makes the second substr throw std::out_of_range.
constexpr size_t kPacketHeaderBytes = 28;

void appendVec(std::string& out, const Vec3& v) {
    for (const float f : v) {
        appendFloat(out, f);
    }
}

void appendBox(std::string& out, const SBox& box) {
    appendVec(out, box.min);
    appendVec(out, box.max);
}

// A fixed field: the text cut to the field (so a full-length name has no terminator), zero padded.
void appendField(std::string& out, const std::string& text, const size_t size) {
    std::string field = text.substr(0, std::min(text.size(), size));
    // Padding keeps records the same size whatever the text: an empty name still takes the whole
    // field.
    field.resize(size, '\0');
    out += field;
}

// Writes tag, index and name even for an empty name, so the fields after a reference stay at fixed
// distances.
void appendTextureRef(std::string& out, const std::string& name, const int32_t index) {
    appendInt(out, modelwriter::kTextureRefTag);
    appendInt(out, index);
    appendField(out, name, 64);
}

// Low byte first. Taking an int32_t lets signed vertex coordinates and unsigned triangle indices
// share this: -2 becomes FE FF, and 40000 (0x9C40) becomes 40 9C.
void appendInt16(std::string& out, const int32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Writes one room record. Its length depends on the lists inside it, so a reader can find the next
// room just by walking this one; levelBinary therefore notes where each record starts. The order
// of the calls is the format.
void appendRoom(std::string& out, const SRoomDesc& room) {
    appendField(out, room.name, 64);
    appendInt(out, room.outdoors);
    appendInt(out, room.environment);
    appendInt(out, room.reserved);
    appendTextureRef(out, room.lightMap, room.storedTextureIndex);
    appendTextureRef(out, room.secondTexture, room.storedTextureIndex);
    // Both counts come before either list, so a reader knows the two sizes before it meets the
    // first part.
    appendInt(out, static_cast<int32_t>(room.renderParts.size()));
    appendInt(out, static_cast<int32_t>(room.collisionParts.size()));
    for (const SRenderPartDesc& part : room.renderParts) {
        appendInt(out, part.material);
        // The part's packet is not written here. levelBinary puts the packets behind the path
        // cells, in the same room and part order, and that order is what ties a packet to its
        // part.
        appendField(out, part.name, 32);
        appendInt(out, static_cast<int32_t>(part.flags));
        appendBox(out, part.box);
    }
    for (const SCollisionPartDesc& part : room.collisionParts) {
        appendField(out, part.name, 32);
        appendInt(out, static_cast<int32_t>(part.triangles.size()));
        appendInt(out, static_cast<int32_t>(part.vertices.size()));
        // A part without triangles writes no vertex data either, even when the vertex count just
        // written is above zero. A reader has to test the triangle count before it reads vertices.
        if (!part.triangles.empty()) {
            for (const auto& v : part.vertices) {
                for (const int16_t c : v) {
                    appendInt16(out, c);
                }
            }
            for (const auto& t : part.triangles) {
                for (const uint16_t i : t) {
                    // The index widens to int32_t without a sign change, so values up to 65535
                    // keep their bits.
                    appendInt16(out, i);
                }
            }
        }
        appendInt(out, part.groundType);
        appendInt(out, static_cast<int32_t>(part.flags));
        appendBox(out, part.box);
    }
    appendInt(out, static_cast<int32_t>(room.visibility.size()));
    for (const SVisibilityEntryDesc& e : room.visibility) {
        appendInt(out, e.kind);
        appendInt(out, e.index);
        // In the grid levels the parent is a position in this same list, or -1 for an entry at the
        // top, so entries must be written in list order.
        appendInt(out, e.parent);
    }
    appendInt(out, static_cast<int32_t>(room.lights.size()));
    for (const int32_t light : room.lights) {
        appendInt(out, light);
    }
    appendInt(out, static_cast<int32_t>(room.adjacent.size()));
    for (const int32_t other : room.adjacent) {
        appendInt(out, other);
    }
    appendInt(out, room.streamOffset);
    appendInt(out, room.streamSize);
    appendVec(out, room.origin);
}

// Writes one light record, which ends in a counted list of room and flag pairs. The angles go out
// in their stored order here, while lightText swaps two of them.
void appendLight(std::string& out, const SLightDesc& light) {
    appendField(out, light.name, 32);
    appendVec(out, light.position);
    appendVec(out, light.angles);
    appendFloat(out, light.fieldOfView);
    appendInt(out, light.lightsActors);
    appendInt(out, light.noShadows);
    appendInt(out, static_cast<int32_t>(light.colour));
    appendFloat(out, light.range);
    appendInt(out, light.lightsWorld);
    appendInt(out, light.auxFlag);
    appendFloat(out, light.intensity);
    appendInt(out, static_cast<int32_t>(light.rooms.size()));
    for (const auto& [room, flag] : light.rooms) {
        appendInt(out, room);
        appendInt(out, flag);
    }
}

// Writes a doorway as a record of constant size: eight corner slots are filled whatever the
// polygon holds, with zero vectors after its last corner.
void appendDoorway(std::string& out, const SDoorwayDesc& doorway) {
    appendInt(out, doorway.roomA);
    appendInt(out, doorway.roomB);
    // A negative vertexCount means "take it from the polygon": -1 with four corners writes 4. A
    // value of zero or more is written as given, without a check against the corners.
    appendInt(out, doorway.vertexCount >= 0 ? doorway.vertexCount : static_cast<int32_t>(doorway.polygon.size()));
    for (size_t i = 0; i < 8; ++i) {
        appendVec(out, i < doorway.polygon.size() ? doorway.polygon[i] : Vec3{0.0f, 0.0f, 0.0f});
    }
    // Screen rectangle, side planes and distances: working storage, written as zero.
    out.append(16 + 48 + 16, '\0');
}

}  // namespace

// Builds the file in one string, section after section, and notes the length reached before each
// section as that section's offset. The offsets are thus byte positions in the returned string.
// Pass null for layout when they are not wanted.
std::string levelBinary(const SLevelDesc& level, SLevelLayout* const layout) {
    SLevelLayout where;
    std::string out;
    // The version stands before the header offset, so the header section does not include it.
    appendInt(out, level.version);
    where.header = out.size();
    const SHeaderDesc& h = level.header;
    appendFloat(out, h.ambient);
    appendVec(out, h.sunDirection);
    for (const int32_t c : h.sunColour) {
        appendInt(out, c);
    }
    appendInt(out, h.fogEnabled);
    for (const int32_t c : h.fogColour) {
        appendInt(out, c);
    }
    appendFloat(out, h.fogNear);
    appendFloat(out, h.fogFar);
    appendInt(out, h.volumetricFog);
    appendInt(out, h.fogParticleCount);
    appendFloat(out, h.fogParticleSize);
    appendFloat(out, h.fogParticleDensity);
    appendVec(out, h.fogDrift);
    appendInt(out, h.waterPresent);
    appendFloat(out, h.waterLevel);
    for (const int32_t c : h.waterColour) {
        appendInt(out, c);
    }
    appendFloat(out, h.waterOpacity);

    where.materials = out.size();
    appendInt(out, static_cast<int32_t>(level.materials.size()));
    for (const auto& material : level.materials) {
        out += modelwriter::materialBinary(material);
    }
    where.rooms = out.size();
    appendInt(out, static_cast<int32_t>(level.rooms.size()));
    for (const SRoomDesc& room : level.rooms) {
        where.roomRecords.push_back(out.size());
        // The offset has to be taken before this call, since rooms differ in length and their
        // positions can't be computed from an index.
        appendRoom(out, room);
    }
    where.lights = out.size();
    appendInt(out, static_cast<int32_t>(level.lights.size()));
    for (const SLightDesc& light : level.lights) {
        appendLight(out, light);
    }
    where.doorways = out.size();
    appendInt(out, static_cast<int32_t>(level.doorways.size()));
    for (const SDoorwayDesc& doorway : level.doorways) {
        appendDoorway(out, doorway);
    }
    where.bsp = out.size();
    // The node count and the root index both come before the nodes, so the root need not be node
    // 0.
    appendInt(out, static_cast<int32_t>(level.bsp.size()));
    appendInt(out, level.bspRoot);
    for (const SBspNodeDesc& node : level.bsp) {
        appendVec(out, node.normal);
        appendFloat(out, node.distance);
        appendInt(out, node.leafRoom);
        appendInt(out, node.front);
        appendInt(out, node.back);
        appendInt(out, node.nextLeaf);
    }
    where.cells = out.size();
    // This section brings its own cell count, so none is written here.
    out += pathGraphBinary(level.cells);
    // Packet headers, then the packets' data, rooms and parts in file order.
    std::vector<std::string> packets;
    // Packets are built once and kept, because their bytes are needed in two passes. Walking rooms
    // and then parts matches the order in which appendRoom wrote the parts.
    for (const SRoomDesc& room : level.rooms) {
        for (const SRenderPartDesc& part : room.renderParts) {
            packets.push_back(modelwriter::packetBinary(part.packet));
        }
    }
    where.packetHeaders = out.size();
    for (const std::string& packet : packets) {
        // Headers of all packets stand together. Two packets of 100 and 60 bytes give a header
        // block of 56 bytes, then a data block of 72 + 32 = 104 bytes.
        out += packet.substr(0, kPacketHeaderBytes);
    }
    where.packetData = out.size();
    for (const std::string& packet : packets) {
        out += packet.substr(kPacketHeaderBytes);
    }
    where.end = out.size();
    // The caller's layout is replaced in one step at the end, when every offset is known.
    if (layout != nullptr) {
        *layout = where;
    }
    return out;
}

namespace {

// Nine significant digits are enough to read back the same 32-bit float: 0.1f is written as
// 0.100000001, and 0.5f as plain 0.5.
std::string formatFloat(const float value) {
    char text[48];
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    return text;
}

// Writes two lines: a comment line that starts with a semicolon, then the value on a line of its
// own.
void valueLine(std::string& out, const char* comment, const std::string& value) {
    out += "; ";
    out += comment;
    out += "\n";
    out += value;
    out += "\n";
}

// A count of zero or less adds nothing.
void fillerLines(std::string& out, const int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        out += "; unused\n";
    }
}

}  // namespace

// Writes a light in the text layout of the given version. The tests below run in file order, and
// each version range adds or drops entries at its own place, so moving a block changes the layout.
// noRoomList has an effect in versions 12 to 19, where the switch exists.
std::string lightText(const SLightDesc& light, const int32_t version, const bool noRoomList) {
    std::string out = "; light\n";
    out += std::to_string(version) + "\n";
    valueLine(out, "name", light.name);
    if (version >= 3 && version <= 21) {
        fillerLines(out, 2);
    }
    const Vec3& p = light.position;
    valueLine(out, "position", formatFloat(p[0]) + "," + formatFloat(p[1]) + "," + formatFloat(p[2]));
    // Pitch, roll, yaw.
    const Vec3& a = light.angles;
    // The second and third angles change places against appendLight: stored {10, 20, 30} is
    // written as 10,30,20.
    valueLine(out, "angles", formatFloat(a[0]) + "," + formatFloat(a[2]) + "," + formatFloat(a[1]));
    valueLine(out, "field of view", formatFloat(light.fieldOfView));
    if (version >= 4) {
        valueLine(out, "lights actors", std::to_string(light.lightsActors));
    }
    if (version >= 6 && version <= 19) {
        valueLine(out, "unused", "0");
    }
    if (version >= 8) {
        valueLine(out, "no shadows", std::to_string(light.noShadows));
    }
    if (version >= 10 && version <= 19) {
        valueLine(out, "unused", "0");
    }
    const bool hasSwitch = version >= 12 && version <= 19;
    if (hasSwitch) {
        valueLine(out, "no room list", noRoomList ? "1" : "0");
    }
    // Outside versions 12 to 19 this stays false whatever the caller asked for, so version 20 with
    // noRoomList set still writes its room list.
    const bool switchSet = hasSwitch && noRoomList;
    if (version >= 19 && version <= 21) {
        // Versions 19 and 20 get two lines here, version 21 gets four.
        fillerLines(out, version == 21 ? 4 : 2);
    }
    if (version >= 13) {
        valueLine(out, "colour", std::to_string(static_cast<int32_t>(light.colour)));
    }
    if (version >= 14) {
        valueLine(out, "range", formatFloat(light.range));
    }
    if (version >= 15) {
        valueLine(out, "lights world", std::to_string(light.lightsWorld));
        valueLine(out, "aux", std::to_string(light.auxFlag));
    }
    if (version >= 17) {
        // Versions 17 to 21 have two filler lines before the intensity; from 22 on it follows the
        // aux value directly.
        if (version < 22) {
            fillerLines(out, 2);
        }
        valueLine(out, "intensity", formatFloat(light.intensity));
    }
    if (version >= 18 && version <= 21) {
        // With the lines before the intensity, versions 18 to 21 have filler on both sides of it,
        // while version 17 has it in front only.
        fillerLines(out, 2);
    }
    // The count comes first, then one "room,flag" line per pair without a comment line between. An
    // empty list still writes its count of 0.
    if (!switchSet && version >= 9) {
        valueLine(out, "rooms", std::to_string(light.rooms.size()));
        for (const auto& [room, flag] : light.rooms) {
            out += std::to_string(room) + "," + std::to_string(flag) + "\n";
        }
    }
    // A set switch drops this block as well as the room list. A clear one gives line counts and
    // seven filler lines below version 12, two models in versions 12 to 15, and nothing from 16
    // on.
    if (!switchSet) {
        if (version < 12) {
            valueLine(out, "line counts", "1,0,2,0");
            fillerLines(out, 3 + 4);
        } else if (version <= 15) {
            // The first model holds one quad part, the second has no parts but is still written,
            // so two models follow each other in the text.
            modelwriter::SModelDesc model;
            model.parts.push_back({"projector", 1, modelwriter::quadMesh(1.0f, 0.0f, "white")});
            out += modelwriter::modelText(model, 3, 1);
            out += modelwriter::modelText(modelwriter::SModelDesc{}, 3, 1);
        }
    }
    // These closing lines don't depend on the switch: version 12 with the switch set has neither
    // rooms nor models, but still ends with them.
    if (version < 17) {
        fillerLines(out, 2);
    }
    return out;
}

// Writes the node count and root, then one line per node in index order. The line order matters
// because front, back and nextLeaf are indices into it.
std::string bspText(const SLevelDesc& level, const int32_t version) {
    std::string out = "// BSP\n";
    char line[256];
    std::snprintf(line, sizeof(line), "%d, %d\n", static_cast<int>(level.bsp.size()), level.bspRoot);
    out += line;
    for (const SBspNodeDesc& node : level.bsp) {
        // Room 0 is a valid leaf, so the test is for zero or more. Splits have a negative leafRoom
        // and start their line with -1, which tells the two kinds apart.
        if (node.leafRoom >= 0) {
            if (version >= 7) {
                std::snprintf(line, sizeof(line), "%d , %d\n", node.leafRoom, node.nextLeaf);
            } else {
                // Before version 7 a leaf line has the word "leaf" in place of the next leaf's
                // index, so the chain between leaves of one room is not in the text.
                std::snprintf(line, sizeof(line), "%d , leaf\n", node.leafRoom);
            }
        } else {
            std::snprintf(line, sizeof(line), "-1 , %.9g,%.9g,%.9g, %.9g, %d,%d\n", node.normal[0], node.normal[1],
                          node.normal[2], node.distance, node.front, node.back);
        }
        out += line;
    }
    return out;
}

namespace {

// The smallest column count whose square holds the rooms: 5 rooms give 3 columns, as do 9. The
// lower bound of 1 covers zero rooms, since callers divide by the result.
int32_t gridColumns(const SGridOptions& options) {
    return std::max(1, static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(options.rooms)))));
}

// Rooms are numbered row by row. The result is -1 outside the grid and for the empty cells after
// the last room: with 5 rooms in 3 columns, column 2 of row 1 would be room 5, so it gives -1.
int32_t roomAt(const SGridOptions& options, const int32_t column, const int32_t row) {
    const int32_t columns = gridColumns(options);
    // Without the column test, column 3 of row 0 in a grid of 3 columns would pass as room 3,
    // which lies in the next row.
    if (column < 0 || column >= columns || row < 0) {
        return -1;
    }
    const int32_t index = row * columns + column;
    return index < options.rooms ? index : -1;
}

// Appends the subtree over grid cells [c0, c1) x [r0, r1); the index of its top, -1 when empty.
int32_t buildGridBsp(const SGridOptions& options, std::vector<SBspNodeDesc>& nodes, const int32_t c0,
                     const int32_t c1, const int32_t r0, const int32_t r1) {
    // Counts the rooms in the range and keeps the last one found, which is the only one when the
    // count is 1.
    int32_t count = 0;
    int32_t only = -1;
    for (int32_t r = r0; r < r1; ++r) {
        for (int32_t c = c0; c < c1; ++c) {
            const int32_t room = roomAt(options, c, r);
            if (room >= 0) {
                ++count;
                only = room;
            }
        }
    }
    if (count == 0) {
        return -1;
    }
    // The node takes its slot before its children, so its index is known and lower than theirs.
    // Later pushes can move the vector's storage, so nodes are reached by index and not through a
    // kept reference.
    const int32_t index = static_cast<int32_t>(nodes.size());
    nodes.emplace_back();
    // One room ends the recursion even if the range has empty cells too. With 3 rooms in 2
    // columns, column 1 holds room 1 and an empty cell, and both fall to the leaf of room 1.
    if (count == 1) {
        if (only == 0 && options.splitFirstRoom) {
            // Room 0 under two leaves: x below and above the room's middle.
            nodes[index].normal = {1.0f, 0.0f, 0.0f};
            // Room 0 starts at x = 0, so half a room size is also the plane's distance in level
            // coordinates.
            nodes[index].distance = options.roomSize * 0.5f;
            SBspNodeDesc leaf;
            leaf.leafRoom = 0;
            // The back leaf goes in first and the front leaf right behind it, so the back leaf can
            // already name the next index. For a split at index 2 the back leaf is 3 with nextLeaf
            // 4, and the front leaf 4 ends the chain with -1.
            nodes[index].back = static_cast<int32_t>(nodes.size());
            leaf.nextLeaf = nodes[index].back + 1;
            nodes.push_back(leaf);
            nodes[index].front = static_cast<int32_t>(nodes.size());
            leaf.nextLeaf = -1;
            nodes.push_back(leaf);
        } else {
            nodes[index].leafRoom = only;
        }
        return index;
    }
    // The split is filled in a local and stored after both recursive calls, since those calls grow
    // the vector.
    SBspNodeDesc split;
    int32_t back = -1;
    int32_t front = -1;
    // Cuts the longer side, and x on a tie. At least two rooms are left here, so that side spans
    // two cells or more and both halves are smaller than the range, which makes the recursion end.
    if (c1 - c0 >= r1 - r0) {
        // Rounds down: columns 0 to 3 split at 1, with the plane at x = 1 * roomSize. Cells below
        // the plane go to the back, the others to the front.
        const int32_t middle = (c0 + c1) / 2;
        split.normal = {1.0f, 0.0f, 0.0f};
        split.distance = static_cast<float>(middle) * options.roomSize;
        back = buildGridBsp(options, nodes, c0, middle, r0, r1);
        front = buildGridBsp(options, nodes, middle, c1, r0, r1);
    } else {
        const int32_t middle = (r0 + r1) / 2;
        split.normal = {0.0f, 0.0f, 1.0f};
        split.distance = static_cast<float>(middle) * options.roomSize;
        back = buildGridBsp(options, nodes, c0, c1, r0, middle);
        front = buildGridBsp(options, nodes, c0, c1, middle, r1);
    }
    split.back = back;
    split.front = front;
    nodes[index] = split;
    return index;
}

// Makes a level square of two triangles. Size, height and vertices are in sixteenths of a unit,
// relative to the room, while the box is in level units with the origin added. Size 160 is thus a
// square 10 units wide.
SCollisionPartDesc flatPart(const std::string& name, const int16_t size, const int16_t height, const Vec3& origin,
                            const int32_t groundType) {
    SCollisionPartDesc part;
    part.name = name;
    part.vertices = {{0, height, 0}, {size, height, 0}, {size, height, size}, {0, height, size}};
    // This order makes the normals point up by the right-hand rule. generateGridLevel reverses it
    // for ceilings.
    part.triangles = {{0, 3, 2}, {0, 2, 1}};
    part.groundType = groundType;
    const float s = size / 16.0f;
    const float y = height / 16.0f;
    part.box.min = {origin[0], origin[1] + y, origin[2]};
    part.box.max = {origin[0] + s, origin[1] + y, origin[2] + s};
    return part;
}

// Makes a floor with exactly the requested number of triangles, laid out as rows of 100 cells with
// two triangles each. The 16-bit indices hold for up to 647 rows, which is 129400 triangles: the
// last vertex is then 647 * 101 + 100 = 65447.
SCollisionPartDesc bigPart(const int32_t triangles, const int16_t size, const Vec3& origin) {
    SCollisionPartDesc part;
    part.name = "big";
    part.groundType = 13;
    constexpr int32_t kColumns = 100;
    // Rounds up to whole rows: 450 triangles need (450 + 199) / 200 = 3 rows.
    const int32_t rows = (triangles + 2 * kColumns - 1) / (2 * kColumns);
    for (int32_t r = 0; r <= rows; ++r) {
        for (int32_t c = 0; c <= kColumns; ++c) {
            // Integer division spreads the vertices from 0 to exactly size, so the last column and
            // row meet the room's edge. Height 8 is half a unit, the same 0.5 that the box uses.
            part.vertices.push_back({static_cast<int16_t>(c * size / kColumns), 8,
                                     static_cast<int16_t>(rows > 0 ? r * size / rows : 0)});
        }
    }
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < kColumns; ++c) {
            // A row has 101 vertices for its 100 cells, hence the + 1 in the stride.
            const auto at = [&](int32_t rr, int32_t cc) { return static_cast<uint16_t>(rr * (kColumns + 1) + cc); };
            for (const std::array<uint16_t, 3>& t :
                 {std::array<uint16_t, 3>{at(r, c), at(r + 1, c), at(r + 1, c + 1)},
                  std::array<uint16_t, 3>{at(r, c), at(r + 1, c + 1), at(r, c + 1)}}) {
                // Stops the last row early: with 450 triangles the third row takes 50, which is 25
                // cells.
                if (static_cast<int32_t>(part.triangles.size()) < triangles) {
                    part.triangles.push_back(t);
                }
            }
        }
    }
    const float s = size / 16.0f;
    part.box.min = {origin[0], origin[1] + 0.5f, origin[2]};
    part.box.max = {origin[0] + s, origin[1] + 0.5f, origin[2] + s};
    return part;
}

}  // namespace

// Turns quads, given as four corners of x, y and z, into collision triangles. Coordinates are
// stored in sixteenths and cut toward zero: 1.5 becomes 24, and 0.1 becomes 1. They must fit 16
// bits, so they have to stay between -2048 and just under 2048.
SCollisionPartDesc quadCollisionPart(const std::string& name, const std::vector<std::array<float, 12>>& quads,
                                     const int32_t groundType) {
    SCollisionPartDesc part;
    part.name = name;
    part.groundType = groundType;
    for (const auto& q : quads) {
        // Quads don't share vertices; this is where the current quad's four corners start, so the
        // second quad uses indices 4 to 7.
        const auto base = static_cast<uint16_t>(part.vertices.size());
        for (int32_t c = 0; c < 4; ++c) {
            part.vertices.push_back({static_cast<int16_t>(q[3 * c] * 16.0f), static_cast<int16_t>(q[3 * c + 1] * 16.0f),
                                     static_cast<int16_t>(q[3 * c + 2] * 16.0f)});
        }
        // Both triangles start at the first corner and keep the caller's corner order, so that
        // order decides which side the quad faces.
        part.triangles.push_back({base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2)});
        part.triangles.push_back({base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)});
    }
    // Starts inside out, so the first vertex sets both ends. With no quads the box stays that way.
    part.box.min = {1e9f, 1e9f, 1e9f};
    part.box.max = {-1e9f, -1e9f, -1e9f};
    for (const auto& v : part.vertices) {
        for (int32_t k = 0; k < 3; ++k) {
            // Measured on the stored vertices, so the box fits the cut coordinates and not the
            // input. No origin is added, so it lies in the same frame as the quads.
            part.box.min[k] = std::min(part.box.min[k], v[k] / 16.0f);
            part.box.max[k] = std::max(part.box.max[k], v[k] / 16.0f);
        }
    }
    return part;
}

// The room's box in level coordinates, with columns along x and rows along z. In a grid of 5 rooms
// of size 10, room 4 is in column 1 and row 1, so x and z both run from 10 to 20.
SBox gridRoomBox(const SGridOptions& options, const int32_t room) {
    const int32_t columns = gridColumns(options);
    const float x = static_cast<float>(room % columns) * options.roomSize;
    const float z = static_cast<float>(room / columns) * options.roomSize;
    return SBox{{x, 0.0f, z}, {x + options.roomSize, options.roomHeight, z + options.roomSize}};
}

// Builds the doorways first, since the rooms take their visibility and adjacency lists from them,
// then one room, one light and one path cell per grid cell, and last the tree. Room r, light r and
// cell r share their index, and the lists below rely on that.
SLevelDesc generateGridLevel(const SGridOptions& options) {
    SLevelDesc level;
    modelwriter::SMaterialDesc material;
    material.baseTexture = "floor.tga";
    level.materials.push_back(material);
    const int32_t columns = gridColumns(options);
    const float size = options.roomSize;
    const float height = options.roomHeight;
    // Sixteenths of a unit in 16 bits, so room size and height must stay below 2048.
    const int16_t quantSize = static_cast<int16_t>(size * 16.0f);
    const int16_t quantHeight = static_cast<int16_t>(height * 16.0f);

    // Doorways to the east and south neighbours.
    for (int32_t r = 0; r < options.rooms; ++r) {
        const int32_t column = r % columns;
        const int32_t row = r / columns;
        const SBox box = gridRoomBox(options, r);
        // Looking only east and south gives each shared side one doorway, with the lower room
        // number as roomA. The opening covers the whole side.
        const int32_t east = roomAt(options, column + 1, row);
        if (east >= 0) {
            const float x = box.max[0];
            level.doorways.push_back({r, east,
                                      {{x, 0.0f, box.min[2]}, {x, height, box.min[2]}, {x, height, box.max[2]},
                                       {x, 0.0f, box.max[2]}}});
        }
        const int32_t south = roomAt(options, column, row + 1);
        if (south >= 0) {
            const float z = box.max[2];
            level.doorways.push_back({r, south,
                                      {{box.min[0], 0.0f, z}, {box.min[0], height, z}, {box.max[0], height, z},
                                       {box.max[0], 0.0f, z}}});
        }
    }

    for (int32_t r = 0; r < options.rooms; ++r) {
        const SBox box = gridRoomBox(options, r);
        SRoomDesc room;
        char name[32];
        std::snprintf(name, sizeof(name), "room%03d", r);
        room.name = name;
        // The room's render and collision vertices are relative to this corner.
        room.origin = box.min;
        room.outdoors = r % 2;
        room.environment = r % 5;
        if (options.renderParts) {
            SRenderPartDesc part;
            part.material = 0;
            part.name = "floor";
            // This box is relative to the room, unlike the collision part boxes, which have the
            // origin added.
            part.box = {{0.0f, 0.0f, 0.0f}, {size, 0.0f, size}};
            part.packet.vertexBytes = modelwriter::plainVertexBytes({{0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
                                                                     {size, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f},
                                                                     {size, 0.0f, size, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f},
                                                                     {0.0f, 0.0f, size, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f}});
            // The same corner and triangle order as flatPart, so the drawn floor faces the same
            // way as the collision floor.
            part.packet.faces = {{0, 3, 2}, {0, 2, 1}};
            room.renderParts.push_back(part);
        }
        // Ground types run from 1 to 18 and repeat: room 17 gets 18, and room 18 gets 1 again.
        room.collisionParts.push_back(flatPart("floor", quantSize, 0, room.origin, 1 + r % 18));
        SCollisionPartDesc ceiling = flatPart("ceiling", quantSize, quantHeight, room.origin, 2);
        // A ceiling faces down into its room: collision faces are one-sided.
        for (auto& triangle : ceiling.triangles) {
            // Turns {0, 3, 2} into {0, 2, 3}, which flips the normal.
            std::swap(triangle[1], triangle[2]);
        }
        room.collisionParts.push_back(ceiling);
        if (r == 0 && options.bigPartTriangles > 0) {
            room.collisionParts.push_back(bigPart(options.bigPartTriangles, quantSize, room.origin));
        }
        for (int32_t d = 0; d < static_cast<int32_t>(level.doorways.size()); ++d) {
            const SDoorwayDesc& doorway = level.doorways[d];
            if (doorway.roomA != r && doorway.roomB != r) {
                continue;
            }
            const int32_t other = doorway.roomA == r ? doorway.roomB : doorway.roomA;
            // Taken before the two pushes, so it is the index of the doorway entry that the room
            // entry behind it names as its parent. For a room's second doorway this is 2, with the
            // neighbour at 3.
            const int32_t parent = static_cast<int32_t>(room.visibility.size());
            room.visibility.push_back({0, d, -1});
            room.visibility.push_back({1, other, parent});
            room.adjacent.push_back(other);
        }
        room.lights.push_back(r);
        level.rooms.push_back(room);

        SLightDesc light;
        std::snprintf(name, sizeof(name), "light%03d", r);
        light.name = name;
        light.position = {(box.min[0] + box.max[0]) * 0.5f, height * 0.5f, (box.min[2] + box.max[2]) * 0.5f};
        light.range = size;
        light.rooms = {{r, 1}};
        level.lights.push_back(light);

        SPathCellDesc cell;
        // One unit above the floor, in the middle of the room.
        cell.position = {light.position[0], 1.0f, light.position[2]};
        std::snprintf(name, sizeof(name), "c%d", r);
        cell.name = name;
        level.cells.push_back(cell);
    }
    for (int32_t r = 0; r < options.rooms; ++r) {
        const auto& adjacent = level.rooms[r].adjacent;
        // Room numbers serve directly as cell indices here because there is one cell per room. A
        // grid room has at most four neighbours, so the eight slots are enough.
        for (size_t k = 0; k < adjacent.size() && k < 8; ++k) {
            level.cells[r].neighbours[k] = adjacent[k];
        }
    }

    // Below the floor and above the ceiling is outside; between rooms the tree splits the grid.
    level.bsp.push_back({{0.0f, 1.0f, 0.0f}, 0.0f, -1, 1, -1, -1});
    // The normal points down, so the front side is -y >= -height, the space at or below the
    // ceiling. Its front child is filled in below, once the grid's tree exists.
    level.bsp.push_back({{0.0f, -1.0f, 0.0f}, -height, -1, -1, -1, -1});
    // Rounds up so that a partly filled last row counts: 5 rooms in 3 columns give 2 rows.
    const int32_t rows = (options.rooms + columns - 1) / columns;
    // The call appends to the same vector that is indexed on the left. Since C++17 the right side
    // of an assignment is evaluated first, so bsp[1] is looked up after the vector has grown.
    level.bsp[1].front = buildGridBsp(options, level.bsp, 0, columns, 0, rows);
    level.bspRoot = 0;
    return level;
}

// Writes the cell count, then records of one size. Every neighbour slot is written, used or not,
// so no count per cell is needed. levelBinary uses this for its cell section.
std::string pathGraphBinary(const std::vector<SPathCellDesc>& cells) {
    std::string out;
    appendInt(out, static_cast<int32_t>(cells.size()));
    for (const SPathCellDesc& cell : cells) {
        appendVec(out, cell.position);
        for (const int32_t n : cell.neighbours) {
            appendInt(out, n);
        }
        appendVec(out, cell.normal);
        appendInt(out, cell.flags);
        appendField(out, cell.name, 8);
    }
    return out;
}

// Writes one line per cell. Newer versions add fields: from 10 the normal, from 16 the flags, from
// 18 the name. Version 9 has a 0 where the normal later stands, and older ones go from position
// straight to the neighbour count.
std::string pathGraphText(const std::vector<SPathCellDesc>& cells, const int32_t version) {
    std::string out = "// Path graph\n";
    char line[512];
    std::snprintf(line, sizeof(line), "%d\n", static_cast<int>(cells.size()));
    out += line;
    for (const SPathCellDesc& cell : cells) {
        int32_t adjacent = 0;
        // The first negative slot ends the list: {4, -1, 7} counts as one neighbour, and the 7 is
        // not written.
        while (adjacent < 8 && cell.neighbours[adjacent] >= 0) {
            ++adjacent;
        }
        const Vec3& p = cell.position;
        const Vec3& n = cell.normal;
        if (version >= 18) {
            // The name is cut to seven characters, one fewer than the binary field holds, which
            // also keeps the line within the buffer.
            std::snprintf(line, sizeof(line), "%.9g,%.9g,%.9g, %.9g,%.9g,%.9g, %d, %d, %s", p[0], p[1], p[2], n[0], n[1],
                          n[2], adjacent, cell.flags, cell.name.substr(0, 7).c_str());
        } else if (version >= 16) {
            std::snprintf(line, sizeof(line), "%.9g,%.9g,%.9g, %.9g,%.9g,%.9g, %d, %d", p[0], p[1], p[2], n[0], n[1], n[2],
                          adjacent, cell.flags);
        } else if (version >= 10) {
            std::snprintf(line, sizeof(line), "%.9g,%.9g,%.9g, %.9g,%.9g,%.9g, %d", p[0], p[1], p[2], n[0], n[1], n[2],
                          adjacent);
        } else if (version == 9) {
            std::snprintf(line, sizeof(line), "%.9g,%.9g,%.9g, 0, %d", p[0], p[1], p[2], adjacent);
        } else {
            std::snprintf(line, sizeof(line), "%.9g,%.9g,%.9g, %d", p[0], p[1], p[2], adjacent);
        }
        out += line;
        // The neighbours end the line in every version, as many as the count before them says.
        for (int32_t k = 0; k < adjacent; ++k) {
            std::snprintf(line, sizeof(line), ", %d", cell.neighbours[k]);
            out += line;
        }
        out += "\n";
    }
    return out;
}

namespace {

// Compares positions from the given axis on, wrapping round: axis 1 compares y, then z, then x.
// Equal positions give false both ways, as a sort needs, and the stable sort then keeps their
// earlier order.
bool cellBefore(const SPathCellDesc& a, const SPathCellDesc& b, const int32_t axis) {
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t c = (axis + k) % 3;
        if (a.position[c] != b.position[c]) {
            return a.position[c] < b.position[c];
        }
    }
    return false;
}

// Sorts [first, last] on the axis, then orders both halves around the middle on the next axis.
void orderRange(std::vector<int32_t>& order, const std::vector<SPathCellDesc>& cells, const int32_t first,
                const int32_t last, const int32_t axis) {
    // Covers ranges of one cell and empty ones, where last is first - 1.
    if (first >= last) {
        return;
    }
    std::stable_sort(order.begin() + first, order.begin() + last + 1,
                     [&](const int32_t a, const int32_t b) { return cellBefore(cells[a], cells[b], axis); });
    // The middle cell is now in its final place, and the calls below reorder just the cells on
    // either side of it. That makes the array a balanced tree without stored links: for 0 to 6 the
    // top is 3 and its children are 1 and 5.
    const int32_t middle = (first + last) / 2;
    orderRange(order, cells, first, middle - 1, (axis + 1) % 3);
    orderRange(order, cells, middle + 1, last, (axis + 1) % 3);
}

}  // namespace

// Reorders the cells into the tree order of orderRange and corrects their neighbour indices. The
// returned vector maps old index to new, so callers can fix references of their own.
std::vector<int32_t> orderPathCells(std::vector<SPathCellDesc>& cells) {
    const int32_t count = static_cast<int32_t>(cells.size());
    std::vector<int32_t> order(cells.size());
    for (int32_t i = 0; i < count; ++i) {
        order[i] = i;
    }
    orderRange(order, cells, 0, count - 1, 0);
    std::vector<int32_t> newIndex(cells.size());
    for (int32_t i = 0; i < count; ++i) {
        // order maps new to old, and this is its inverse: order {2, 0, 1} gives newIndex {1, 2,
        // 0}, so a link to cell 2 becomes a link to cell 0.
        newIndex[order[i]] = i;
    }
    std::vector<SPathCellDesc> ordered(cells.size());
    for (int32_t i = 0; i < count; ++i) {
        ordered[i] = cells[order[i]];
        for (int32_t& n : ordered[i].neighbours) {
            // Unused slots and indices outside the list pass through unchanged.
            if (n >= 0 && n < count) {
                n = newIndex[n];
            }
        }
    }
    cells = std::move(ordered);
    return newIndex;
}

// Starts from the grid level, adds walls to the chosen rooms and replaces the single path cell of
// each room with cellsPerSide squared cells. newIndex is filled only when options.order is set and
// the pointer isn't null; otherwise it is left as it was.
SLevelDesc generatePathLevel(const SPathLevelOptions& options, std::vector<int32_t>* const newIndex) {
    SLevelDesc level = generateGridLevel(options.grid);
    const int32_t rooms = options.grid.rooms;
    const int32_t n = std::max(1, options.cellsPerSide);
    const float size = options.grid.roomSize;
    const float spacing = size / static_cast<float>(n);
    // The wall covers three quarters of the room's depth and leaves a gap at the high z end: with
    // size 16 it runs from 0 to 12.
    const float wallEnd = size * 0.75f;
    const int32_t columns = gridColumns(options.grid);
    const auto hasWall = [&](const int32_t room) {
        return std::find(options.wallRooms.begin(), options.wallRooms.end(), room) != options.wallRooms.end();
    };
    for (const int32_t room : options.wallRooms) {
        // Room numbers outside the grid are skipped, so wallRooms may name rooms that a smaller
        // grid lacks.
        if (room < 0 || room >= rooms) {
            continue;
        }
        SRoomDesc& desc = level.rooms[room];
        // Vertices are in sixteenths relative to the room: size 16 puts the wall at x = 128,
        // halfway across.
        const int16_t x = static_cast<int16_t>(size * 0.5f * 16.0f);
        const int16_t top = static_cast<int16_t>(options.grid.roomHeight * 16.0f);
        const int16_t end = static_cast<int16_t>(wallEnd * 16.0f);
        SCollisionPartDesc wall;
        wall.name = "wall";
        wall.vertices = {{x, 0, 0}, {x, top, 0}, {x, top, end}, {x, 0, end}};
        // Faces on both sides: a free-standing wall blocks from either side.
        wall.triangles = {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}};
        wall.groundType = 3;
        // The wall itself has no thickness, so its box is widened by a quarter unit on both sides
        // in x. The box is in level coordinates.
        wall.box.min = {desc.origin[0] + size * 0.5f - 0.25f, desc.origin[1], desc.origin[2]};
        wall.box.max = {desc.origin[0] + size * 0.5f + 0.25f, desc.origin[1] + options.grid.roomHeight,
                        desc.origin[2] + wallEnd};
        desc.collisionParts.push_back(wall);
    }
    const auto index = [&](const int32_t room, const int32_t row, const int32_t column) {
        // Cells are numbered by room, then row, then column: with n = 4, column 3 of row 1 in room
        // 2 is 32 + 4 + 3 = 39. This holds until orderPathCells runs.
        return room * n * n + row * n + column;
    };
    // Drops the grid's cells, whose links were room numbers and mean nothing in the new numbering.
    level.cells.assign(static_cast<size_t>(rooms * n * n), SPathCellDesc{});
    for (int32_t r = 0; r < rooms; ++r) {
        const SBox box = gridRoomBox(options.grid, r);
        for (int32_t row = 0; row < n; ++row) {
            for (int32_t column = 0; column < n; ++column) {
                SPathCellDesc& cell = level.cells[index(r, row, column)];
                // The centre of the cell's square: with size 16 and n = 4 the spacing is 4, and
                // column 0 sits 2 units from the room's edge.
                cell.position = {box.min[0] + (static_cast<float>(column) + 0.5f) * spacing, 1.0f,
                                 box.min[2] + (static_cast<float>(row) + 0.5f) * spacing};
                // One cell per room gets a name, the one in the first corner; the opposite corner
                // gets the second flag. With n = 1 both tests hit the same cell.
                if (row == 0 && column == 0) {
                    cell.name = "pt" + std::to_string(r);
                    cell.flags |= 0x01;
                }
                if (row == n - 1 && column == n - 1) {
                    cell.flags |= 0x02;
                }
                // Counts the slots filled so far. Inner cells use all eight within the room;
                // border cells have at most five there, which leaves space for links to other
                // rooms.
                int32_t k = 0;
                for (int32_t dr = -1; dr <= 1; ++dr) {
                    for (int32_t dc = -1; dc <= 1; ++dc) {
                        const int32_t rr = row + dr;
                        const int32_t cc = column + dc;
                        if ((dr == 0 && dc == 0) || rr < 0 || rr >= n || cc < 0 || cc >= n) {
                            continue;
                        }
                        if (hasWall(r)) {
                            // Drop edges whose crossing of the wall's plane lies along the wall.
                            const float mid = box.min[0] + size * 0.5f;
                            const float xa = cell.position[0];
                            const float xb = box.min[0] + (static_cast<float>(cc) + 0.5f) * spacing;
                            const float za = cell.position[2];
                            const float zb = box.min[2] + (static_cast<float>(rr) + 0.5f) * spacing;
                            // Negative when the two ends lie strictly on opposite sides of the
                            // wall's plane. That also means xb and xa differ, so the division
                            // below is never by zero.
                            if ((xa - mid) * (xb - mid) < 0.0f) {
                                // The z at which the edge crosses the plane. With size 16 and n =
                                // 4, the diagonal from (6, 10) to (10, 14) crosses at z = 12.
                                const float z = za + (zb - za) * (mid - xa) / (xb - xa);
                                // The extra unit keeps paths clear of the wall's end. With the
                                // wall ending at 12, crossings up to 13 are dropped, so the
                                // straight edge at z = 14 stays.
                                if (z <= box.min[2] + wallEnd + 1.0f) {
                                    continue;
                                }
                            }
                        }
                        cell.neighbours[k++] = index(r, rr, cc);
                    }
                }
                const int32_t roomColumn = r % columns;
                const int32_t roomRow = r / columns;
                // Links a border cell to the cell facing it in the next room, if that room exists.
                // The neighbour makes the matching link when its own turn comes, so these links
                // run both ways.
                const auto across = [&](const int32_t otherColumn, const int32_t otherRow, const int32_t cellRow,
                                        const int32_t cellColumn) {
                    if (otherColumn < 0 || otherColumn >= columns || otherRow < 0) {
                        return;
                    }
                    const int32_t other = otherRow * columns + otherColumn;
                    // The last row may be partly empty, so the room number needs its own test
                    // besides the column and row tests.
                    if (other < rooms && k < 8) {
                        cell.neighbours[k++] = index(other, cellRow, cellColumn);
                    }
                };
                // The four tests are separate because a corner cell borders two rooms, and with n
                // = 1 the single cell borders up to four.
                if (column == n - 1) {
                    across(roomColumn + 1, roomRow, row, 0);
                }
                if (column == 0) {
                    across(roomColumn - 1, roomRow, row, n - 1);
                }
                if (row == n - 1) {
                    across(roomColumn, roomRow + 1, 0, column);
                }
                if (row == 0) {
                    across(roomColumn, roomRow - 1, n - 1, column);
                }
            }
        }
    }
    // Must come last: the links above are built with index(), which stops matching the cells once
    // they are reordered.
    if (options.order) {
        std::vector<int32_t> map = orderPathCells(level.cells);
        if (newIndex != nullptr) {
            *newIndex = std::move(map);
        }
    }
    return level;
}

}  // namespace levelwriter

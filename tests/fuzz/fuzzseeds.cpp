// Writes the seed inputs of the LZW, package, data file, archive, settings and ".smb" fuzz
// targets (and the sound readers') into <folder>/<target>_seeds, made by the project's own writers.
#include "engine/podwriter.h"
#include "support/CInStreamMemory.h"
#include "support/CLZWCompress.h"
#include "support/COutStreamMemory.h"
#include "tools/datafile/datafilewriter.h"
#include "tools/models/modelwriter.h"
#include "tools/package/CPackageWriter.h"
#include "tools/sound/CSoundWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string sampleText(const int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text += "the room " + std::to_string(i % 13) + " behind the portal\n";
    }
    return text;
}

std::string compressed(const std::string& text, const int32_t capacity, const int32_t literalWidth) {
    CLZWCompress compress(capacity, literalWidth);
    compress.reset();
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    COutStreamMemory out;
    compress.process(in, out);
    compress.finish(out);
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
}

bool writeSeed(const std::filesystem::path& folder, const char* const name, const std::string& bytes) {
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(const int argc, char** const argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzzseeds <folder>\n");
        return 2;
    }
    const std::filesystem::path base = argv[1];
    bool ok = true;

    // LZW input: literal width - 1, capacity step (capacity = 2^width + 61 x step), split point,
    // then the stream.
    const std::filesystem::path lzw = base / "lzw_seeds";
    const std::string text = sampleText(40);
    ok &= writeSeed(lzw, "text8", std::string("\x07\x40\x10", 3) + compressed(text, 256 + 0x40 * 61, 8));
    ok &= writeSeed(lzw, "small8", std::string("\x07\x00\x05", 3) + compressed(text, 256, 8));
    ok &= writeSeed(lzw, "text7", std::string("\x06\x10\x33", 3) + compressed(text, 128 + 0x10 * 61, 7));
    ok &= writeSeed(lzw, "run", std::string("\x07\x20\x01", 3) + compressed(std::string(2000, 'a'), 256 + 0x20 * 61, 8));

    const std::filesystem::path package = base / "package_seeds";
    ok &= writeSeed(package, "all",
                    CPackageWriter()
                        .addChunk(CPackageWriter::tag("1tex"), "wall.tex", "texture bytes")
                        .addChunk(CPackageWriter::tag("_smf"), "door.smb", std::string(100, 'm'))
                        .addChunk(CPackageWriter::tag("_skl"), "kessa.skb", "bones")
                        .addChunk(CPackageWriter::tag("smpl"), "step.wav", "RIFF")
                        .addEnd()
                        .bytes());
    ok &= writeSeed(package, "end", CPackageWriter().addEnd().bytes());
    ok &= writeSeed(package, "unknown", CPackageWriter().addChunk(CPackageWriter::tag("zzzz"), "z", "").addEnd().bytes());

    const std::filesystem::path datafile = base / "datafile_seeds";
    const std::string leaves = dataInts(dataTag("ints"), {1, 2, 3}) + dataFloats(dataTag("flts"), {0.5f}) +
                               dataVectors(dataTag("vecs"), {{1, 2, 3}}) + dataText(dataTag("text"), "hello") +
                               dataString(dataTag("strs"), "abc", 8) + dataRaw(dataTag("raws"), "raw bytes");
    ok &= writeSeed(datafile, "leaves", dataFile(leaves));
    ok &= writeSeed(datafile, "nested", dataFile(dataBlock(dataTag("blk1"), leaves + dataBlock(dataTag("blk2"), leaves)) + leaves));
    std::string deep = leaves;
    for (int i = 0; i < 8; ++i) {
        deep = dataBlock(dataTag(i % 2 == 0 ? "blk1" : "blk2"), deep);
    }
    ok &= writeSeed(datafile, "deep", dataFile(deep));

    // Archives in every layout, with a dependency, an audit record and members, and empty ones.
    const std::filesystem::path pod = base / "pod_seeds";
    const std::vector<SPodWriterMember> members = {
        {"art\\rock.tga", "rock texels", 100}, {"msglist.txt", "x\n0\n", 200}, {"Models\\A.SMB", "", 300}};
    for (const EPodLayout layout : {EPodLayout::Version1, EPodLayout::Pod2, EPodLayout::Pod3, EPodLayout::Epd}) {
        SPodWriterOptions options;
        options.layout = layout;
        options.comment = "seed";
        options.auditRecords = {"audit"};
        options.dependencies.resize(1);
        options.dependencies[0].order = -1;
        options.dependencies[0].required = 1;
        std::snprintf(options.dependencies[0].path, sizeof(options.dependencies[0].path), "input.pod");
        const std::string suffix = std::to_string(static_cast<int>(layout));
        ok &= writeSeed(pod, ("layout" + suffix).c_str(), buildPodArchive(options, members));
        ok &= writeSeed(pod, ("empty" + suffix).c_str(), buildPodArchive(options, {}));
    }

    const std::filesystem::path ini = base / "ini_seeds";
    ok &= writeSeed(ini, "main",
                    "[Graphics]\r\ngamePIXX=640\r\ngameBrightness=0.5\r\nrendererDLLPath=vyxgl.dll\r\n"
                    "[Control]\r\nkeyButton3=57\r\n[game]\r\nlanguage=DE\r\n");
    ok &= writeSeed(ini, "odd", " [A]\nkey\n=value\n[A]\nkey==x\r\n[B]");
    ok &= writeSeed(ini, "empty", "");

    // ".smb" input: a first byte choosing bump mapping (bit 0), then the file.
    const std::filesystem::path smb = base / "smb_seeds";
    modelwriter::SModelDesc lod;
    for (const char* const name : {"OPAQUE", "OPAQUEL", "TRANSP", "TRANSPL"}) {
        modelwriter::SPartDesc part;
        part.name = name;
        part.mesh = modelwriter::quadMesh(1.0f, 5.0f, "white");
        lod.parts.push_back(part);
    }
    ok &= writeSeed(smb, "lod", "\x01" + modelwriter::smbBinary(lod));
    modelwriter::SModelDesc keyed;
    keyed.parts.push_back({"box", 1, modelwriter::boxMesh(1.0f, "crate", 3, 2.0f)});
    keyed.parts.push_back({"hull_collision", 0, modelwriter::boxMesh(2.0f, "none")});
    keyed.parts.back().mesh.isCollision = 1;
    ok &= writeSeed(smb, "keyed", std::string(1, '\0') + modelwriter::smbBinary(keyed));
    modelwriter::SModelDesc basis;
    basis.parts.push_back({"shiny", 1, modelwriter::quadMesh(2.0f, 3.0f, "metal")});
    basis.parts.back().mesh.packetType = 6;
    basis.parts.back().mesh.material.bumpTexture = "metal_b";
    ok &= writeSeed(smb, "basis", "\x01" + modelwriter::smbBinary(basis));

    // Sound: WAVE files, sample tables and sample option files.
    const std::filesystem::path wav = base / "wav_seeds";
    SWaveSpec wave;
    wave.data = pcm16Ramp(16);
    ok &= writeSeed(wav, "mono16", makeWave(wave));
    wave.extraChunks = {makeChunk("LIST", "odd", true)};
    wave.bits = 8;
    wave.channels = 2;
    ok &= writeSeed(wav, "stereo8_list", makeWave(wave));
    wave.tag = 0x69;
    wave.bits = 4;
    wave.data = std::string(72, '\x11');
    ok &= writeSeed(wav, "adpcm", makeWave(wave));
    STableRow tableRow;
    tableRow.name = "door";
    STableRow looped = tableRow;
    looped.name = "Wind";
    looped.loop = 1;
    looped.cacheControl = 2;
    ok &= writeSeed(base / "sampletable_seeds", "two", makeSampleTable({tableRow, looped}));
    const std::filesystem::path sfx = base / "sfxoptions_seeds";
    ok &= writeSeed(sfx, "distances", "refDist = 40 // near\nmaxVol = 2\nmaxDist = 500\npriority = 3\n");
    ok &= writeSeed(sfx, "words", "length = 100\nLOOP\ncacheControl = Stream\n");
    return ok ? 0 : 1;
}

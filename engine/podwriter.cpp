// Writing pod archives.
#include "engine/podwriter.h"

#include "support/crc32.h"
#include "support/endian.h"

#include <algorithm>
#include <cstring>

namespace {

// Builds a complete archive in memory as one byte string, in the layout named by the options. Each
// builder starts from a zeroed header, adds data, names and directory in the order of its layout,
// and fills in offsets and checksums once the parts they describe are there. A checksum has to be
// written after all the bytes it covers. Sizes and offsets are stored in 32 bits, so an archive
// has to stay below 4 GB.
void putLE32(std::string& bytes, const size_t offset, const uint32_t value) {
    uint8_t word[4];
    writeLE32(word, value);
    // Replaces four bytes by four, so the length stays the same; the string must already reach
    // offset + 4.
    bytes.replace(offset, 4, reinterpret_cast<const char*>(word), 4);
}

void appendLE32(std::string& bytes, const uint32_t value) {
    bytes.append(4, '\0');
    putLE32(bytes, bytes.size() - 4, value);
}

// A text in a fixed field: cut to the field, the rest zeros.
void appendField(std::string& bytes, const std::string& text, const size_t fieldSize) {
    // A text as long as the field or longer fills it completely and leaves no terminating zero.
    const size_t length = std::min(text.size(), fieldSize);
    bytes.append(text, 0, length);
    bytes.append(fieldSize - length, '\0');
}

void putField(std::string& bytes, const size_t offset, const std::string& text, const size_t fieldSize) {
    std::string field;
    appendField(field, text, fieldSize);
    bytes.replace(offset, fieldSize, field);
}

uint32_t memberChecksum(const SPodWriterMember& member) {
    return podChecksum(member.data, 0, member.data.size());
}

void appendData(std::string& bytes, const std::vector<SPodWriterMember>& members, std::vector<uint32_t>& offsets) {
    for (const SPodWriterMember& member : members) {
        // Taken before the data is added, so it is the member's distance from the start of bytes.
        // All that precedes the data in the archive must already be in there.
        offsets.push_back(static_cast<uint32_t>(bytes.size()));
        bytes += member.data;
    }
}

void appendAuditRecords(std::string& bytes, const std::vector<std::string>& records) {
    for (const std::string& record : records) {
        appendField(bytes, record, kPodAuditRecordSize);
    }
}

// Fixed-name layouts: version 1 and ".epd".
std::string buildFixedNameArchive(const SPodWriterOptions& options, const std::vector<SPodWriterMember>& members) {
    const bool epd = options.layout == EPodLayout::Epd;
    const size_t headerSize = epd ? kEpdHeaderSize : kPod1HeaderSize;
    const size_t entrySize = epd ? kEpdEntrySize : kPod1EntrySize;
    const size_t nameSize = epd ? kEpdNameSize : kPod1NameSize;
    // The directory's room is reserved together with the header, so the offsets noted by
    // appendData are final and the entries can be filled in afterwards.
    std::string bytes(headerSize + entrySize * members.size(), '\0');
    if (epd) {
        putField(bytes, 4, options.comment, 256);
        putLE32(bytes, 260, static_cast<uint32_t>(members.size()));
    } else {
        putLE32(bytes, 0, static_cast<uint32_t>(members.size()));
        putField(bytes, 4, options.comment, 76);
    }
    std::vector<uint32_t> offsets;
    appendData(bytes, members, offsets);
    for (size_t i = 0; i < members.size(); ++i) {
        const size_t entry = headerSize + i * entrySize;
        putField(bytes, entry, members[i].name, nameSize);
        putLE32(bytes, entry + nameSize, static_cast<uint32_t>(members[i].data.size()));
        putLE32(bytes, entry + nameSize + 4, offsets[i]);
        if (epd) {
            putLE32(bytes, entry + nameSize + 12, memberChecksum(members[i]));
        }
    }
    if (!epd) {
        // This checksum covers the directory and the data but not the header, so it waits until
        // the entries are complete.
        putLE32(bytes, 80, podChecksum(bytes, kPod1HeaderSize, bytes.size() - kPod1HeaderSize));
    }
    return bytes;
}

// The names one after another, and where each starts.
std::string buildNameTable(const std::vector<SPodWriterMember>& members, std::vector<uint32_t>& nameOffsets) {
    std::string table;
    for (const SPodWriterMember& member : members) {
        nameOffsets.push_back(static_cast<uint32_t>(table.size()));
        table += member.name;
        // Each name keeps a terminating zero, which counts towards the next offset: "a.tif" and
        // "b" start at 0 and 6.
        table += '\0';
    }
    return table;
}

std::string buildDirectory(const std::vector<SPodWriterMember>& members, const std::vector<uint32_t>& nameOffsets,
                           const std::vector<uint32_t>& offsets) {
    // Each entry is five 32-bit words, 20 bytes. buildPod2 works out its data offsets from
    // kPodEntrySize, which therefore has to match what is appended here.
    std::string directory;
    for (size_t i = 0; i < members.size(); ++i) {
        appendLE32(directory, nameOffsets[i]);
        appendLE32(directory, static_cast<uint32_t>(members[i].data.size()));
        appendLE32(directory, offsets[i]);
        appendLE32(directory, static_cast<uint32_t>(members[i].time));
        appendLE32(directory, memberChecksum(members[i]));
    }
    return directory;
}

std::string buildPod2(const SPodWriterOptions& options, const std::vector<SPodWriterMember>& members) {
    std::vector<uint32_t> nameOffsets;
    const std::string names = buildNameTable(members, nameOffsets);
    std::string bytes(kPod2HeaderSize, '\0');
    bytes.replace(0, 4, "POD2");
    putField(bytes, 8, options.comment, 80);
    putLE32(bytes, 88, static_cast<uint32_t>(members.size()));
    putLE32(bytes, 92, static_cast<uint32_t>(options.auditRecords.size()));
    // Data follows the name table, which follows the directory.
    std::vector<uint32_t> offsets;
    // The directory stands before the data yet holds its offsets, so the data is gathered apart
    // and its start computed in advance. Members of 10 and 5 bytes get dataStart and dataStart +
    // 10.
    std::string data;
    const size_t dataStart = kPod2HeaderSize + kPodEntrySize * members.size() + names.size();
    for (const SPodWriterMember& member : members) {
        offsets.push_back(static_cast<uint32_t>(dataStart + data.size()));
        data += member.data;
    }
    bytes += buildDirectory(members, nameOffsets, offsets);
    bytes += names;
    bytes += data;
    appendAuditRecords(bytes, options.auditRecords);
    // Covers everything from byte 8 to the end, audit records included, so it comes last; the
    // first 8 bytes hold the mark and this checksum itself.
    putLE32(bytes, 4, podChecksum(bytes, 8, bytes.size() - 8));
    return bytes;
}

std::string buildPod3(const SPodWriterOptions& options, const std::vector<SPodWriterMember>& members) {
    std::string bytes(kPod3HeaderSize, '\0');
    bytes.replace(0, 4, "POD3");
    putField(bytes, 8, options.comment, 80);
    putLE32(bytes, 88, static_cast<uint32_t>(members.size()));
    putLE32(bytes, 92, static_cast<uint32_t>(options.auditRecords.size()));
    putLE32(bytes, 96, static_cast<uint32_t>(options.secondPriority));
    putLE32(bytes, 100, static_cast<uint32_t>(options.priority));
    putField(bytes, 104, options.secondText, 80);
    putField(bytes, 184, options.thirdText, 80);
    std::vector<uint32_t> offsets;
    // Here the data directly follows the header, so its offsets are known before the directory is
    // built and no start has to be computed in advance.
    appendData(bytes, members, offsets);

    std::vector<uint32_t> nameOffsets;
    const std::string names = buildNameTable(members, nameOffsets);
    const size_t directoryOffset = bytes.size();
    bytes += buildDirectory(members, nameOffsets, offsets);
    bytes += names;
    const size_t dependencyOffset = bytes.size();
    for (const SPodDependency& dependency : options.dependencies) {
        // The path may fill its array without a terminating zero, so its length is bounded by the
        // array. A dependency record takes 256 + 4 + 4 = 264 bytes.
        appendField(bytes, std::string(dependency.path, strnlen(dependency.path, sizeof(dependency.path))), 256);
        appendLE32(bytes, static_cast<uint32_t>(dependency.order));
        appendLE32(bytes, static_cast<uint32_t>(dependency.required));
    }
    const size_t auditOffset = bytes.size();
    appendAuditRecords(bytes, options.auditRecords);

    putLE32(bytes, 264, static_cast<uint32_t>(directoryOffset));
    // dependencyOffset is also where the names end, so this checksum covers the directory and the
    // name table together.
    putLE32(bytes, 268, podChecksum(bytes, directoryOffset, dependencyOffset - directoryOffset));
    putLE32(bytes, 272, static_cast<uint32_t>(names.size()));
    putLE32(bytes, 276, static_cast<uint32_t>(options.dependencies.size()));
    putLE32(bytes, 280, podChecksum(bytes, dependencyOffset, auditOffset - dependencyOffset));
    putLE32(bytes, 284, podChecksum(bytes, auditOffset, bytes.size() - auditOffset));
    // Covers the header from byte 8 on, including the part offsets and the three checksums just
    // stored, so it has to be the last one written.
    putLE32(bytes, 4, podChecksum(bytes, 8, kPod3HeaderSize - 8));
    return bytes;
}

}  // namespace

uint32_t podChecksum(const std::string& bytes, const size_t start, const size_t length) {
    SCrc32 crc;
    // The sum starts from all ones and is returned as it stands, with no final inversion here.
    // start + length must lie within bytes.
    crc.value = 0xFFFFFFFF;
    crc.addBytes(bytes.data() + start, static_cast<int64_t>(length));
    return crc.value;
}

std::string buildPodArchive(const SPodWriterOptions& options, const std::vector<SPodWriterMember>& members) {
    switch (options.layout) {
        case EPodLayout::Pod2:
            return buildPod2(options, members);
        case EPodLayout::Pod3:
            return buildPod3(options, members);
        // Both fixed-name layouts share one builder, which tells them apart by options.layout; the
        // call after the switch also gives every path a result.
        case EPodLayout::Version1:
        case EPodLayout::Epd:
            break;
    }
    return buildFixedNameArchive(options, members);
}

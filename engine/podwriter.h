#pragma once
#include "engine/CPodFile.h"

#include <cstdint>
#include <string>
#include <vector>

// Builds pod archives in every layout the reader knows, for tests and data tools.

enum class EPodLayout { Version1, Pod2, Pod3, Epd };

struct SPodWriterMember {
    std::string name;  // stored as given; names too long for a fixed field are cut without terminator
    std::string data;
    int32_t time = 0;  // seconds since 1970 (POD2 and POD3)
};

struct SPodWriterOptions {
    EPodLayout layout = EPodLayout::Pod3;
    std::string comment;
    std::string secondText;  // POD3
    std::string thirdText;   // POD3
    int32_t priority = kPodDefaultPriority;        // POD3
    int32_t secondPriority = kPodDefaultPriority;  // POD3
    std::vector<SPodDependency> dependencies;      // POD3
    std::vector<std::string> auditRecords;         // POD2 and POD3; each cut or padded to its record size
};

// The archive's bytes, with every checksum its layout carries (the stamp of version 1 and POD2
// archives included). Members are stored in the given order.
std::string buildPodArchive(const SPodWriterOptions& options, const std::vector<SPodWriterMember>& members);

// The checksum of a range of an archive's bytes, as archives store it.
uint32_t podChecksum(const std::string& bytes, size_t start, size_t length);
